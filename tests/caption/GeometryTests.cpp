// The caption's rectangles, buttons and band colours from documented metrics, and the wrapper
// that reads the system's, at the form's DPI.
#include "CaptionSupport.h"
#include "vcl/Dpi.h"
#include "vcl/Draw.h"

namespace {

// Metrics of the classic look, passed in instead of the system's.
TCaptionMetrics ClassicMetrics() {
    TCaptionMetrics M;
    M.DialogFrameX = M.DialogFrameY = 3;
    M.SizingFrameX = M.SizingFrameY = 4;
    M.CaptionHeight = 19;
    M.SmallCaptionHeight = 16;
    M.ButtonWidth = M.ButtonHeight = 18;
    M.SmallButtonWidth = 12;
    return M;
}

using P = TCaptionButtonPlace;

// One form and the geometry expected for it. The arrays are indexed by button in the order given
// below. Disabled and Lefts count only where the action is paShow; the zeros of other buttons are
// fillers.
struct TPlaceCase {
    const char* Name;
    TCaptionFormState Form;
    TRect Caption, Icon, Buttons, Text;
    TBorderIcons Shown;
    // close, minimize, maximize, help
    P::TAction Actions[4];
    bool Disabled[4];
    int Lefts[4];
};

const TBorderIcons Normal{biSystemMenu, biMinimize, biMaximize};

// The first case worked through: a frame of 4 on a width of 400 leaves 4 to 396, and the caption
// height of 19 less 1 puts the bottom at 22. Buttons are 18 - 2 = 16 wide. Close starts at 396 - 2
// - 16 = 378, maximize at 378 - 2 - 16 = 360 and minimize at 360 - 16 = 344. The text runs from 2
// pixels past the icon, 24, to 344.
const TPlaceCase PlaceCases[] = {
    {"sizeable",
     {bsSizeable, Normal, false, 400},
     {4, 4, 396, 22},
     {4, 4, 22, 22},
     {346, 6, 396, 20},
     {24, 6, 344, 20},
     Normal,
     {P::paShow, P::paShow, P::paShow, P::paHide},
     {},
     {378, 344, 360, 0}},
    {"sizeable never shows help",
     {bsSizeable, Normal + TBorderIcons{biHelp}, false, 400},
     {4, 4, 396, 22},
     {4, 4, 22, 22},
     {346, 6, 396, 20},
     {24, 6, 344, 20},
     Normal,
     {P::paShow, P::paShow, P::paShow, P::paHide},
     {},
     {378, 344, 360, 0}},
    {"dialog with help: close and help, no icon",
     {bsDialog, {biSystemMenu, biHelp, biMinimize}, false, 400},
     {3, 3, 397, 21},
     {3, 3, 3, 21},
     {363, 5, 397, 19},
     {5, 5, 361, 19},
     {biSystemMenu, biHelp},
     {P::paShow, P::paHide, P::paHide, P::paShow},
     {},
     {379, 0, 0, 361}},
    {"minimize without maximize: both, maximize disabled",
     {bsSingle, {biSystemMenu, biMinimize}, false, 300},
     {3, 3, 297, 21},
     {3, 3, 21, 21},
     {247, 5, 297, 19},
     {23, 5, 245, 19},
     Normal,
     {P::paShow, P::paShow, P::paShow, P::paHide},
     {false, false, true, false},
     {279, 245, 261, 0}},
    {"tool window: one close button filling the buttons less 2 pixels a side",
     {bsToolWindow, Normal, false, 200},
     {3, 3, 197, 18},
     {3, 3, 3, 18},
     {183, 5, 197, 16},
     {5, 5, 181, 16},
     {biSystemMenu},
     {P::paShow, P::paKeep, P::paKeep, P::paKeep},
     {},
     {185, 0, 0, 0}},
    {"minimized sizeable form: dialog frame",
     {bsSizeable, Normal, true, 160},
     {3, 3, 157, 21},
     {3, 3, 21, 21},
     {107, 5, 157, 19},
     {23, 5, 105, 19},
     Normal,
     {P::paShow, P::paShow, P::paShow, P::paHide},
     {},
     {139, 105, 121, 0}},
    {"no system menu: no buttons, no icon",
     {bsSizeable, {biMinimize, biMaximize}, false, 400},
     {4, 4, 396, 22},
     {4, 4, 4, 22},
     {396, 6, 396, 20},
     {6, 6, 394, 20},
     {},
     {P::paHide, P::paHide, P::paHide, P::paHide},
     {},
     {}},
    {"no border: no caption",
     {bsNone, Normal, false, 400},
     {0, 0, 400, 0},
     {0, 0, 0, 0},
     {400, 2, 400, -2},
     {2, 2, 398, -2},
     {},
     {P::paHide, P::paHide, P::paHide, P::paHide},
     {},
     {}},
};

} // namespace

TEST(CaptionGeometry, RectanglesAndButtonsByBorderStyle) {
    for (const TPlaceCase& C : PlaceCases) {
        SCOPED_TRACE(C.Name);
        const TCaptionGeometry G = CalculateCaptionGeometry(C.Form, ClassicMetrics());
        EXPECT_EQ(G.CaptionRect, C.Caption);
        EXPECT_EQ(G.IconRect, C.Icon);
        EXPECT_EQ(G.ButtonsRect, C.Buttons);
        EXPECT_EQ(G.TextRect, C.Text);
        EXPECT_EQ(G.Buttons, C.Shown);
        for (int K = 0; K < 4; ++K) {
            SCOPED_TRACE(K);
            EXPECT_EQ(G.Places[K].Action, C.Actions[K]);
            // A button that is hidden or kept has no expected place, so its Disable and Bounds
            // aren't compared.
            if (C.Actions[K] != P::paShow) continue;
            EXPECT_EQ(G.Places[K].Disable, C.Disabled[K]);
            EXPECT_EQ(G.Places[K].Bounds.Left, C.Lefts[K]);
            EXPECT_EQ(G.Places[K].Bounds.Top, G.ButtonsRect.Top);
        }
    }
}

TEST(CaptionGeometry, ButtonSizesAndSensitiveRectangles) {
    const TCaptionGeometry G =
        CalculateCaptionGeometry({bsSizeable, Normal, false, 400}, ClassicMetrics());
    for (int K : {sbClose, sbMinimize, sbMaximize}) {
        // The metrics' 18 x 18, less 2 in width and 4 in height.
        EXPECT_EQ(G.Places[K].Bounds.Width(), 16);
        EXPECT_EQ(G.Places[K].Bounds.Height(), 14);
    }
    // Close stands apart by 2 pixels, maximize and minimize touch.
    EXPECT_EQ(G.Places[sbClose].Bounds.Left - G.Places[sbMaximize].Bounds.Right, 2);
    EXPECT_EQ(G.Places[sbMaximize].Bounds.Left, G.Places[sbMinimize].Bounds.Right);
    // The sensitive rectangle reaches 2 pixels further up and down, from 6 to 4 and from 20 to 22.
    // Close also gains 2 on the right, 116 to 118, which covers its gap to the caption's edge;
    // maximize stays at 116.
    const TRect B = Bounds(100, 6, 16, 14);
    EXPECT_EQ(CaptionButtonHitRect(sbClose, B), Rect(100, 4, 118, 22));
    EXPECT_EQ(CaptionButtonHitRect(sbMaximize, B), Rect(100, 4, 116, 22));
}

// At 192 DPI the caption's gaps double and the buttons' sensitive rectangles still reach the
// caption's top edge, the close button's also its right edge.
TEST(CaptionGeometry, SensitiveRectanglesReachTheCaptionsEdgesAtTwiceTheDpi) {
    TCaptionMetrics M;
    M.DialogFrameX = M.DialogFrameY = 6;
    M.SizingFrameX = M.SizingFrameY = 8;
    M.CaptionHeight = 38;
    M.SmallCaptionHeight = 32;
    M.ButtonWidth = 36;
    M.ButtonHeight = 40;
    M.SmallButtonWidth = 24;
    M.Dpi = 192;
    const TCaptionGeometry G = CalculateCaptionGeometry({bsSizeable, Normal, false, 400}, M);
    const TRect& C = G.CaptionRect;
    // The frame of 8 and a doubled gap of 4 put the button's top at 12. Only a margin scaled by
    // M.Dpi, 2 x 192 / 96 = 4, leads back to 8; an unscaled one would stop at 10.
    const TRect Close = CaptionButtonHitRect(sbClose, G.Places[sbClose].Bounds, M.Dpi);
    EXPECT_EQ(Close.Top, C.Top);
    EXPECT_EQ(Close.Right, C.Right);
    const TRect Maximize = CaptionButtonHitRect(sbMaximize, G.Places[sbMaximize].Bounds, M.Dpi);
    EXPECT_EQ(Maximize.Top, C.Top);
    EXPECT_EQ(Maximize.Right, G.Places[sbMaximize].Bounds.Right);
}

// A channel moves by its whole difference times index / (count - 1), so the first band has the
// begin colour and the last the end colour. Band 32 of 64 has blue 128 + 127 x 32 / 63, about
// 192.5, rounded to 193.
TEST(CaptionGradient, BandColoursAndEdges) {
    // 64 bands from navy to blue: the blue channel of some bands.
    const std::pair<int, COLORREF> Blue[] = {{0, 128},  {1, 130},  {2, 132}, {31, 190},
                                             {32, 193}, {62, 253}, {63, 255}};
    // A COLORREF holds blue in bits 16 to 23, hence the shift.
    for (auto [Index, Value] : Blue)
        EXPECT_EQ(GradientBandColor(clNavy, clBlue, Index, 64), Value << 16) << Index;
    // Three bands over 100 pixels; a channel going down from 10 to 5 rounds -2.5 away from 0.
    const struct {
        int Left, Right;
        COLORREF Red;
    } Three[] = {{0, 33, 10}, {33, 67, 7}, {67, 100, 5}};
    // The edges are rounded shares of the width: 100 / 3 gives 33 and 200 / 3 gives 67. A band
    // starts where the one before it ends, so no column is left out or painted twice.
    for (int I = 0; I < 3; ++I) {
        const TRect Band = GradientBandRect(Rect(0, 0, 100, 18), I, 3, gdHorizontal);
        EXPECT_EQ(Band.Left, Three[I].Left);
        EXPECT_EQ(Band.Right, Three[I].Right);
        EXPECT_EQ(GradientBandColor(10, 5, I, 3), Three[I].Red);
    }
    // One band is the begin colour over the whole width.
    EXPECT_EQ(GradientBandRect(Rect(4, 4, 396, 22), 0, 1, gdHorizontal), Rect(4, 4, 396, 22));
    // With a single band count - 1 is 0, so the division used for several bands can't serve here.
    EXPECT_EQ(GradientBandColor(0x123456, 0xFFFFFF, 0, 1), 0x123456u);
    // Channels interpolate independently, both ways.
    EXPECT_EQ(GradientBandColor(0x00FF00, 0xFF0000, 1, 3), 0x807F00u);
}

// The expected values are computed from the running system's metrics, as these differ with the
// machine's settings. The deductions match the fixed cases: 1 from the caption height, 2 from a
// button's width and 4 from its height.
TEST_F(CaptionTest, GeometryFromTheSystemMetricsOnARealForm) {
    TVeskCaption* Caption = Wear(Form);
    const int Frame = GetSystemMetrics(SM_CYFRAME);
    const int Top = GetSystemMetrics(SM_CXFRAME);
    EXPECT_EQ(Caption->CaptionRect(),
              Rect(Frame, Top, Form->Width() - Frame, Top + GetSystemMetrics(SM_CYCAPTION) - 1));
    EXPECT_EQ(Caption->IconRect().Width(), GetSystemMetrics(SM_CXSIZE));
    EXPECT_EQ(Caption->Buttons(), Normal);
    TVeskCaptionSystemButton* Close = Caption->Button(sbClose);
    EXPECT_TRUE(Close->Visible());
    EXPECT_EQ(Close->DWidth(), GetSystemMetrics(SM_CXSIZE) - 2);
    EXPECT_EQ(Close->DHeight(), GetSystemMetrics(SM_CYSIZE) - 4);
    EXPECT_EQ(Close->BoundsRect(), Rect(0, 0, 0, 0)) << "drawn only through DLeft..DHeight";
    EXPECT_FALSE(Caption->Button(sbHelp)->Visible());
}

TEST_F(CaptionTest, MetricsReadAgainAtTheDpiTheFormIsToldOf) {
    TVeskCaption* Caption = Wear(Form);
    // Held by value, because the caption calculates its rectangle again below and the first result
    // is needed at the end.
    const TRect AtSystemDpi = Caption->CaptionRect();
    // Sends what the system sends on a DPI change: the DPI in both halves of wParam and a
    // suggested rectangle in lParam. Suggesting the window's present rectangle asks for no new
    // size, so the caption should change through its metrics alone.
    auto Announce = [this](int Dpi) {
        RECT R;
        GetWindowRect(Form->Handle(), &R);
        SendMessageA(Form->Handle(), WM_DPICHANGED, MAKEWPARAM(Dpi, Dpi),
                     reinterpret_cast<LPARAM>(&R));
        PumpMessages();
    };
    // Twice the system's DPI is a different value on whatever machine the test runs.
    const int Twice = 2 * SystemDpi();
    Announce(Twice);
    const int Frame = SystemMetricForDpi(SM_CYFRAME, Twice);
    const int Top = SystemMetricForDpi(SM_CXFRAME, Twice);
    EXPECT_EQ(Caption->CaptionRect(),
              Rect(Frame, Top, Form->Width() - Frame,
                   Top + SystemMetricForDpi(SM_CYCAPTION, Twice) - 1));
    EXPECT_EQ(Caption->IconRect().Width(), SystemMetricForDpi(SM_CXSIZE, Twice));
    // Going back has to give exactly the first rectangle, with no trace of the doubled metrics
    // left.
    Announce(SystemDpi());
    EXPECT_EQ(Caption->CaptionRect(), AtSystemDpi);
}

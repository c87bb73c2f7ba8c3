// The docking package in high contrast, by pixels: a hot button's ring in the scheme's
// highlight, grips in its text colour and no dock picture. Wine keeps high contrast off
// (SPI_SETHIGHCONTRAST fails there with ERROR_INVALID_SPI_VALUE), so the checks switch it
// through the class library's override.
#include "ButtonBarSupport.h"
#include "vcl/Draw.h"

namespace {

class HighContrastTest : public ButtonBarTest {
protected:
    void SetUp() override {
        // The system makes a colour's brush on its first use and keeps it: made before the
        // leak check begins.
        for (int Colour : {COLOR_HIGHLIGHT, COLOR_BTNTEXT})
            GetSysColorBrush(Colour);
        ButtonBarTest::SetUp();
    }
    void TearDown() override {
        OverrideHighContrast(std::nullopt);
        ButtonBarTest::TearDown();
    }
    // Turns high contrast on or off and repaints everything on the form.
    void Contrast(bool On) {
        OverrideHighContrast(On);
        RedrawWindow(Form->Handle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpMessages();
    }
    // The pixel at a point of Window's window coordinates (its frame included).
    static TColor WindowPixel(TWinControl* Window, int X, int Y) {
        return PixelAt(*CaptureWindow(Window->Handle()), X, Y);
    }
    // A point of Control's client area in its parent window's window coordinates.
    static TPoint InParentWindow(TControl* Control, TPoint Client) {
        RECT W;
        GetWindowRect(Control->Parent()->Handle(), &W);
        const TPoint P = Control->ClientToScreen(Client);
        return {P.X - W.left, P.Y - W.top};
    }
};

COLORREF System(int Index) {
    return GetSysColor(Index);
}

} // namespace

TEST_F(HighContrastTest, HotButtonWearsARingOfTheHighlight) {
    TToolbarKel* Bar = MakeBar("PP", Top);
    EnterBars(); // the first button is the keyboard's
    const COLORREF Highlight = System(COLOR_HIGHLIGHT);
    auto RingAt = [&](int Index) {
        const TPoint P = InParentWindow(ButtonAt(Bar, Index), {1, 10});
        return static_cast<COLORREF>(WindowPixel(Bar, P.X, P.Y));
    };
    Contrast(false);
    EXPECT_NE(RingAt(0), Highlight) << "the usual raised edge";
    Contrast(true);
    EXPECT_EQ(RingAt(0), Highlight);
    EXPECT_NE(RingAt(1), Highlight) << "not hot";

    ButtonAt(Bar, 1)->MouseEntered();
    PumpMessages();
    EXPECT_EQ(RingAt(1), Highlight) << "the mouse's hot button too";
    ButtonAt(Bar, 1)->MouseLeft();
}

TEST_F(HighContrastTest, GripsTakeTheSchemesTextColour) {
    TToolbarKel* Bar = MakeBar("P", Top);
    const COLORREF Text = System(COLOR_BTNTEXT);
    // The grips lie in the handle at the bar's left, left of the first control.
    auto TextPixelsInHandle = [&] {
        auto Shot = CaptureWindow(Bar->Handle());
        const int HandleRight = InParentWindow(ButtonAt(Bar, 0), {0, 0}).X;
        int Count = 0;
        for (int X = 0; X < HandleRight; ++X)
            for (int Y = 3; Y < Bar->Height() - 3; ++Y)
                if (static_cast<COLORREF>(PixelAt(*Shot, X, Y)) == Text) ++Count;
        return Count;
    };
    Contrast(false);
    EXPECT_EQ(TextPixelsInHandle(), 0);
    Contrast(true);
    EXPECT_GT(TextPixelsInHandle(), 2 * 10) << "two grips down the handle";
}

TEST_F(HighContrastTest, DockLeavesItsPictureOut) {
    TBitmap Picture(8, 8, pf24bit);
    Picture.Canvas()->Brush()->SetColor(clRed);
    Picture.Canvas()->FillRect(Rect(0, 0, 8, 8));
    Top->SetBackground(&Picture);
    MakeBar("P", Top);
    auto DockPixel = [&] {
        const int X = Top->Width() - 5;
        return PixelAt(*CaptureWindow(Top->Handle()), X, Top->Height() / 2);
    };
    Contrast(false);
    EXPECT_EQ(DockPixel(), clRed);
    Contrast(true);
    Top->InvalidateBackgrounds();
    PumpMessages();
    EXPECT_EQ(static_cast<COLORREF>(DockPixel()), System(COLOR_BTNFACE));
}

// The docking package at the DPI the system runs at: CTest runs this program at 96, 144 and
// 192 DPI, and every expectation is the documented 96-DPI length scaled to that DPI. Bars that
// move between a dock and floating, or are told of another DPI and back, keep their sizes.
#include "BarTestSupport.h"
#include "KelCtls.h"
#include "KelTlwn.h"
#include "VclTestSupport.h"
#include "vcl/Dialogs.h"
#include "vcl/Dpi.h"
#include "vcl/WinUtils.h"

#include <map>

namespace {

int Scaled(int Length) {
    return MulDiv(Length, SystemDpi(), DefaultDpi);
}

// What a bar looks like: the sizes a drift would change.
struct TBarLook {
    TPoint Docked;   // outer size on the dock
    TPoint Floating; // outer size floating
    int DockThickness;
    int FontHeight;
    bool operator==(const TBarLook&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const TBarLook& L) {
    return Out << "docked " << L.Docked.X << "x" << L.Docked.Y << ", floating " << L.Floating.X
               << "x" << L.Floating.Y << ", dock " << L.DockThickness << ", font "
               << L.FontHeight;
}

// Entries in memory, as a saved layout keeps them.
struct TStore {
    std::map<std::pair<std::string, std::string>, int> Numbers;
    std::map<std::pair<std::string, std::string>, std::string> Texts;
    static TStore& Of(void* C) { return *static_cast<TStore*>(C); }
    static int ReadInt(const std::string& Bar, const std::string& Entry, int Default, void* C) {
        auto It = Of(C).Numbers.find({Bar, Entry});
        return It == Of(C).Numbers.end() ? Default : It->second;
    }
    static std::string ReadString(const std::string& Bar, const std::string& Entry,
                                  const std::string& Default, void* C) {
        auto It = Of(C).Texts.find({Bar, Entry});
        return It == Of(C).Texts.end() ? Default : It->second;
    }
    static void WriteInt(const std::string& Bar, const std::string& Entry, int Value, void* C) {
        Of(C).Numbers[{Bar, Entry}] = Value;
    }
    static void WriteString(const std::string& Bar, const std::string& Entry,
                            const std::string& Value, void* C) {
        Of(C).Texts[{Bar, Entry}] = Value;
    }
};

class DpiTest : public BarTest {
protected:
    void SetUp() override {
        BarTest::SetUp();
        Form->Show();
        PumpMessages();
    }
    // A toolbar of two new toolbar buttons (their own default size) around a separator.
    TToolbarKel* ButtonBar(TDockKel* Dock) {
        auto* B = new TToolbarKel(Form);
        B->SetName("Buttons");
        B->SetHideWhenInactive(false);
        for (int I = 0; I < 2; ++I) {
            auto* Button = new TToolbarButtonKel(Form);
            Button->SetCaption("B");
            Button->SetParent(B);
            if (I == 0) Separator(B);
        }
        if (Dock)
            B->SetDockedTo(Dock);
        else
            B->SetParent(Form);
        PumpMessages();
        return B;
    }
    TBarLook LookOf(TToolbarKel* B) {
        TBarLook L{};
        B->SetDockedTo(Top);
        PumpMessages();
        L.Docked = {B->Width(), B->Height()};
        L.DockThickness = Top->Height();
        B->SetDockedTo(nullptr);
        PumpMessages();
        L.Floating = {B->Width(), B->Height()};
        L.FontHeight = B->Font()->Height();
        return L;
    }
    static void AnnounceDpi(TWinControl* TopLevel, int Dpi) {
        RECT R;
        GetWindowRect(TopLevel->Handle(), &R);
        SendMessageA(TopLevel->Handle(), WM_DPICHANGED, MAKEWPARAM(Dpi, Dpi),
                     reinterpret_cast<LPARAM>(&R));
        PumpMessages();
    }
};

TEST_F(DpiTest, TheProcessIsAwareAndItsWindowsAreAtTheSystemDpi) {
    // Declared once more, the awareness stays what it is; this system offers it per monitor.
    const TDpiAwareness Before = DpiAwareness();
    EXPECT_EQ(EnableDpiAwareness(), Before);
    EXPECT_EQ(Before, daPerMonitor);
    EXPECT_EQ(WindowDpi(Form->Handle()), SystemDpi());
    EXPECT_EQ(Form->CurrentDpi(), SystemDpi());
    // A control without a window asks its parent; one without a parent, the system.
    auto* Loose = new TToolbarButtonKel(Form);
    EXPECT_EQ(Loose->CurrentDpi(), SystemDpi());
    Loose->SetParent(Top);
    EXPECT_EQ(Loose->CurrentDpi(), Form->CurrentDpi());
}

TEST_F(DpiTest, DocumentedLengthsAreScaledToTheSystemDpi) {
    TToolbarKel* B = ButtonBar(Top);
    auto* Button = static_cast<TToolbarButtonKel*>(B->Controls(0));
    auto* Sep = dynamic_cast<TToolbarSepKel*>(B->Controls(1));
    ASSERT_NE(Sep, nullptr);

    // The 23 x 22 button, the 6-pixel separator and the docked frame: a 2-pixel border and
    // the 9-pixel double handle.
    EXPECT_EQ(Button->Width(), Scaled(23));
    EXPECT_EQ(Button->Height(), Scaled(22));
    EXPECT_EQ(Sep->Width(), Scaled(6));
    TPoint TopLeft, BottomRight;
    DockedNCArea(B->FrameOptions(), false, TopLeft, BottomRight);
    EXPECT_EQ(TopLeft, (TPoint{Scaled(2) + Scaled(9), Scaled(2)}));
    EXPECT_EQ(BottomRight, (TPoint{Scaled(2), Scaled(2)}));
    EXPECT_EQ(B->State().FrameWidth, 2 * Scaled(2) + Scaled(9));
    EXPECT_EQ(B->ClientHeight(), Scaled(22));
    // A row holds the bar and its frame; the dock is as thick as its one row.
    EXPECT_EQ(Top->Height(), Scaled(22) + 2 * Scaled(2));
    // The row's leading 5 pixels insert a row before it, the rest joins it.
    bool Before = false;
    EXPECT_EQ(Top->GetRowOf(Scaled(5) - 1, Before), 0);
    EXPECT_TRUE(Before);
    EXPECT_EQ(Top->GetRowOf(Scaled(5), Before), 0);
    EXPECT_FALSE(Before);

    // With a docked close button the handle is 14 and the button 11 square, 3 from its edge.
    B->SetCloseButtonWhenDocked(true);
    PumpMessages();
    EXPECT_EQ(DockedCloseRect(B, false), Bounds(Scaled(3), Scaled(2), Scaled(14) - Scaled(3),
                                                Scaled(14) - Scaled(3)));

    // Floating: the system's frame and small caption at this DPI around the client area,
    // which has the floating margins (2 above, 1 below, 4 on each side).
    B->SetDockedTo(nullptr);
    PumpMessages();
    const int Dpi = SystemDpi();
    const int Frame = SystemMetricForDpi(SM_CXSIZEFRAME, Dpi);
    EXPECT_EQ(B->GetFloatingBorderSize(), (TPoint{Frame, SystemMetricForDpi(SM_CYSIZEFRAME, Dpi)}));
    EXPECT_EQ(B->ClientWidth(), Scaled(4) + 2 * Scaled(23) + Scaled(6) + Scaled(4));
    EXPECT_EQ(B->ClientHeight(), Scaled(2) + Scaled(22) + Scaled(1));
}

TEST_F(DpiTest, FloatingToolbarsEndAndWrapAtTheLengthsOfThisDpi) {
    // Without controls a toolbar is 8 long between its floating margins, and 8 thick.
    auto* Empty = new TToolbarKel(Form);
    Empty->SetHideWhenInactive(false);
    Empty->SetParent(Form);
    PumpMessages();
    EXPECT_EQ(Empty->ClientWidth(), Scaled(4) + Scaled(8) + Scaled(4));
    EXPECT_EQ(Empty->ClientHeight(), Scaled(2) + Scaled(8) + Scaled(1));

    // A wrap width narrower than any button leaves one button a row, none empty: a row is
    // always as wide as the widest control and 8 more.
    auto* Narrow = new TToolbarKel(Form);
    Narrow->SetHideWhenInactive(false);
    for (int I = 0; I < 2; ++I)
        (new TToolbarButtonKel(Form))->SetParent(Narrow);
    Narrow->SetParent(Form);
    Narrow->SetFloatingWidth(1);
    PumpMessages();
    EXPECT_EQ(Narrow->ClientWidth(), Scaled(4) + Scaled(23) + Scaled(4));
    EXPECT_EQ(Narrow->ClientHeight(), Scaled(2) + 2 * Scaled(22) + Scaled(1));
    EXPECT_EQ(Narrow->Controls(0)->Top(), Scaled(2));
}

TEST_F(DpiTest, ADockedBarsBorderIsPaintedAllThrough) {
    TToolbarKel* B = ButtonBar(Top);
    const TColor Colour = static_cast<TColor>(RGB(20, 160, 40));
    B->SetColor(Colour);
    PumpMessages();
    // Inside its outer edge the border is in the bar's colour on the sides without the handle.
    const std::unique_ptr<TBitmap> Shot = CaptureWindow(B->Handle());
    const int W = Shot->Width(), H = Shot->Height();
    for (int Ring = 1; Ring < Scaled(2); ++Ring) {
        SCOPED_TRACE(Ring);
        EXPECT_EQ(PixelAt(*Shot, W - 1 - Ring, H / 2), Colour) << "right";
        EXPECT_EQ(PixelAt(*Shot, W / 2, Ring), Colour) << "top";
        EXPECT_EQ(PixelAt(*Shot, W / 2, H - 1 - Ring), Colour) << "bottom";
    }
}

TEST_F(DpiTest, AToolWindowsSizesAreAtThisDpi) {
    // A new one is 32 square and can be sized down to its minimum client size, 32 unless set.
    auto* W = new TToolWindowKel(Form);
    EXPECT_EQ(W->ClientAreaWidth(), Scaled(32));
    EXPECT_EQ(W->ClientAreaHeight(), Scaled(32));
    int MinWidth = 0, MinHeight = 0;
    W->GetMinimumSize(MinWidth, MinHeight);
    EXPECT_EQ((TPoint{MinWidth, MinHeight}), (TPoint{Scaled(32), Scaled(32)}));
    W->SetMinClientWidth(50);
    W->GetMinimumSize(MinWidth, MinHeight);
    EXPECT_EQ(MinWidth, Scaled(50));
    EXPECT_EQ(W->MinClientWidth(), 50) << "the property stays the 96-DPI figure";
}

// Buttons the system's box does not offer: the class library lays out its own dialog.
TEST_F(DpiTest, TheLibrarysMessageDialogIsLaidOutAtThisDpi) {
    TRect Icon, Button;
    TInputScript Answer(TInputScript::imPosted, 100);
    Answer.WaitFor([] { return FindThreadWindow("#32770") != nullptr; })
        .Call([&] {
            HWND Dlg = FindThreadWindow("#32770");
            auto ClientRectOf = [Dlg](HWND Child) {
                RECT R;
                GetWindowRect(Child, &R);
                MapWindowPoints(nullptr, Dlg, reinterpret_cast<POINT*>(&R), 2);
                return TRect{R.left, R.top, R.right, R.bottom};
            };
            Icon = ClientRectOf(FindWindowExA(Dlg, nullptr, "Static", nullptr));
            Button = ClientRectOf(FindWindowExA(Dlg, nullptr, "Button", nullptr));
        })
        .Key(VK_ESCAPE);
    Answer.Start();
    MessageDlg("Overwrite the file?", mtWarning, {mbYes, mbAll}, 0);
    EXPECT_TRUE(Answer.Run());
    // An 11-pixel margin around the system's icon, buttons 75 x 23.
    const int IconSize = SystemMetricForDpi(SM_CXICON, SystemDpi());
    EXPECT_EQ(Icon, Bounds(Scaled(11), Scaled(11), IconSize, IconSize));
    EXPECT_EQ(Button.Width(), Scaled(75));
    EXPECT_EQ(Button.Height(), Scaled(23));
}

TEST_F(DpiTest, FontsAndTheFlatEditFollowTheDpi) {
    // The default font is 8 points: 11 pixels at 96 DPI.
    TFont Default;
    EXPECT_EQ(Default.Height(), -MulDiv(8, SystemDpi(), 72));
    // The flat edit is 19 high until it measures its font.
    auto* Edit = new TEditKel(Form);
    EXPECT_EQ(Edit->Height(), Scaled(19));

    LOGFONTA Font{};
    const TFontHandle Small = CreateSmallCaptionFont(SystemDpi());
    ASSERT_TRUE(GetObjectA(Small.Handle(), sizeof Font, &Font));
    EXPECT_EQ(Font.lfHeight, -Scaled(11));

    NONCLIENTMETRICSA AtSystem{}, At96{};
    ASSERT_TRUE(NonClientMetricsForDpi(AtSystem, SystemDpi()));
    ASSERT_TRUE(NonClientMetricsForDpi(At96, DefaultDpi));
    EXPECT_EQ(AtSystem.lfStatusFont.lfHeight, MulDiv(At96.lfStatusFont.lfHeight, SystemDpi(), 96));
}

TEST_F(DpiTest, TwentyMovesBetweenDockAndFloatingLeaveSizesAndFontsAlone) {
    TToolbarKel* B = ButtonBar(Top);
    const TBarLook First = LookOf(B);
    for (int Move = 1; Move <= 20; ++Move)
        ASSERT_EQ(LookOf(B), First) << "after move " << Move;
}

TEST_F(DpiTest, AnotherDpiAnnouncedAndBackLeavesNoDrift) {
    TToolbarKel* B = ButtonBar(nullptr);
    const TPoint Floating{B->Width(), B->Height()};
    TWinControl* FloatingForm = B->Parent();
    ASSERT_NE(FloatingForm, nullptr);

    // The same DPI again changes nothing.
    AnnounceDpi(FloatingForm, SystemDpi());
    EXPECT_EQ((TPoint{B->Width(), B->Height()}), Floating);

    // At twice the DPI the frame's own lengths double (the system metrics are the system's at
    // that DPI); back at the system's DPI everything is as it was, after any number of trips.
    const int Twice = 2 * SystemDpi();
    for (int Trip = 0; Trip < 5; ++Trip) {
        AnnounceDpi(FloatingForm, Twice);
        EXPECT_EQ(B->CurrentDpi(), Twice);
        const auto AtTwice = [Twice](int Length) { return MulDiv(Length, Twice, DefaultDpi); };
        EXPECT_EQ(B->FrameOptions().Scale(2), AtTwice(2));
        EXPECT_EQ(B->ClientHeight(), AtTwice(2) + B->Controls(0)->Height() + AtTwice(1))
            << "the margins at twice the DPI";
        AnnounceDpi(FloatingForm, SystemDpi());
        EXPECT_EQ((TPoint{B->Width(), B->Height()}), Floating) << "trip " << Trip;
    }
}

TEST_F(DpiTest, ADockedBarFollowsItsFormToAnotherDpiAndBack) {
    TToolbarKel* B = ButtonBar(Top);
    const TPoint Docked{B->Width(), B->Height()};
    const int Thickness = Top->Height();
    const int ButtonHeight = B->Controls(0)->Height();

    // The dock's rows hold the frame at the new DPI; the buttons keep their own size.
    const int Twice = 2 * SystemDpi();
    const auto AtTwice = [Twice](int Length) { return MulDiv(Length, Twice, DefaultDpi); };
    AnnounceDpi(Form, Twice);
    EXPECT_EQ(B->CurrentDpi(), Twice);
    EXPECT_EQ(Top->Height(), ButtonHeight + 2 * AtTwice(2));
    EXPECT_EQ(B->State().FrameWidth, 2 * AtTwice(2) + AtTwice(9));

    AnnounceDpi(Form, SystemDpi());
    EXPECT_EQ(Top->Height(), Thickness);
    EXPECT_EQ((TPoint{B->Width(), B->Height()}), Docked);
}

TEST_F(DpiTest, LayoutSavedAt96RestoresTheSameLookHere) {
    TToolbarKel* Docked = ButtonBar(Top);
    auto* Wrapped = new TToolbarKel(Form);
    Wrapped->SetName("Wrapped");
    Wrapped->SetHideWhenInactive(false);
    Button(Wrapped);
    Wrapped->SetParent(Form);
    PumpMessages();

    // As a program at 96 DPI saved it, before layouts knew their DPI.
    TStore Old;
    auto Put = [&Old](const std::string& Bar, const std::string& Entry, int Value) {
        Old.Numbers[{Bar, Entry}] = Value;
    };
    for (const char* Name : {"Buttons", "Wrapped"}) {
        Put(Name, "Rev", 3);
        Put(Name, "Visible", 1);
        Put(Name, "DockRow", 0);
    }
    Old.Texts[{"Buttons", "DockedTo"}] = "Top";
    Put("Buttons", "DockPos", 40);
    Old.Texts[{"Wrapped", "DockedTo"}] = "+";
    Put("Wrapped", "FloatLeft", 300);
    Put("Wrapped", "FloatTop", 200);
    Put("Wrapped", "FloatRightX", 60);
    CustomLoadToolbarPositions(Form, TStore::ReadInt, TStore::ReadString, &Old);
    PumpMessages();
    EXPECT_EQ(Docked->DockedTo(), Top);
    EXPECT_EQ(Docked->DockPos(), Scaled(40));
    EXPECT_EQ(Wrapped->FloatingWidth(), Scaled(60));
    // Screen positions are the screen's own.
    EXPECT_EQ(Wrapped->FloatPosition(), (TPoint{300, 200}));

    // Saved here and read back here: the same numbers, and the DPI they were saved at.
    TStore Here;
    CustomSaveToolbarPositions(Form, TStore::WriteInt, TStore::WriteString, &Here);
    EXPECT_EQ(TStore::ReadInt("Buttons", "PixelsPerInch", 0, &Here), SystemDpi());
    CustomLoadToolbarPositions(Form, TStore::ReadInt, TStore::ReadString, &Here);
    PumpMessages();
    EXPECT_EQ(Docked->DockPos(), Scaled(40));
    EXPECT_EQ(Wrapped->FloatingWidth(), Scaled(60));

    // Saved at twice this DPI: half the lengths here.
    TStore Twice = Here;
    Twice.Numbers[{"Wrapped", "PixelsPerInch"}] = 2 * SystemDpi();
    Twice.Numbers[{"Wrapped", "FloatRightX"}] = 2 * Scaled(60);
    CustomLoadToolbarPositions(Form, TStore::ReadInt, TStore::ReadString, &Twice);
    EXPECT_EQ(Wrapped->FloatingWidth(), Scaled(60));
}

} // namespace

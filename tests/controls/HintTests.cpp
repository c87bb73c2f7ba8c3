// Hints: the hint window after the application's pause over a control with ShowHint, its short
// text, the long one in Application->Hint, what puts it away, and what lets a control change it.
#include "FormFixture.h"
#include "LanguageTexts.h"

#include "vcl/Dpi.h"
#include "vcl/WinUtils.h"

namespace {

class TSpot : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    // What CM_HINTSHOW does to the hint: nothing, a text of its own, or refuse it.
    enum { hsLeave, hsChange, hsRefuse } ShowMode = hsLeave;

protected:
    void CMHintShow(TCMHintShow& Message) override {
        if (ShowMode == hsChange) Message.HintInfo->HintStr = "Changed";
        if (ShowMode == hsRefuse) Message.Result = 1;
    }
};

// The system keeps what it makes for the first window of the kind and its font.
void WarmUpHintWindow() {
    static bool Done = false;
    if (Done) return;
    Done = true;
    THintWindow Hint(nullptr);
    TRect R = Hint.CalcHintRect(200, "Warm up");
    Hint.ActivateHint(Bounds(10, 10, R.Width(), R.Height()), "Warm up");
    PumpFor(50);
}

HWND HintWindow() {
    return FindThreadWindow("THintWindow");
}

std::string HintText() {
    char Text[256] = {};
    if (HWND W = HintWindow()) GetWindowTextA(W, Text, sizeof Text);
    return Text;
}

// A spot with a hint on the form and a plain area beside it; the application's hint settings
// come back after the test.
class Hints : public FormTest {
protected:
    void SetUp() override {
        WarmUpHintWindow();
        FormTest::SetUp();
        Application->SetHintPause(150);
        Application->SetHintHidePause(20000);
        Spot = MakeChild<TSpot>(Form, 20, 20, 60, 40);
        Spot->SetHint("Open|Opens a file");
        Spot->SetShowHint(true);
        Application->OnHint = [this](TObject*) { LongHints.push_back(Application->Hint()); };
    }
    void TearDown() override {
        Application->CancelHint();
        Application->OnHint = nullptr;
        Application->SetHintPause(500);
        Application->SetHintHidePause(2500);
        Application->SetShowHint(true);
        FormTest::TearDown();
    }
    // Moves onto the spot and waits for its hint; false when none showed.
    bool ShowSpotHint() {
        TInputScript Script;
        Script.MoveTo(ScreenPointOf(Spot, {5, 5})).MoveTo(ScreenPointOf(Spot));
        Script.Run();
        return PumpUntil([] { return HintWindow() != nullptr; }, 1500);
    }

    TSpot* Spot = nullptr;
    std::vector<std::string> LongHints;
};

} // namespace

TEST_F(Hints, ShowTheShortPartAfterThePauseBelowTheCursor) {
    TInputScript Script;
    DWORD Moved = 0;
    Script.MoveTo(ScreenPointOf(Spot)).Call([&] { Moved = GetTickCount(); });
    Script.Run();
    ASSERT_TRUE(PumpUntil([] { return HintWindow() != nullptr; }, 1500));
    EXPECT_GE(GetTickCount() - Moved, 120u) << "not before the pause";
    EXPECT_EQ(HintText(), "Open");
    EXPECT_TRUE(IsWindowVisible(HintWindow()));
    RECT R;
    GetWindowRect(HintWindow(), &R);
    EXPECT_GT(R.top, ScreenPointOf(Spot).Y);
    EXPECT_EQ(LongHints.back(), "Opens a file");
    EXPECT_EQ(Application->Hint(), "Opens a file");
}

TEST_F(Hints, GoOnAClickAKeyAndWhenTheMouseLeaves) {
    auto* Plain = MakeChild<TCustomControl>(Form, 200, 20, 60, 40);
    const std::vector<std::function<void(TInputScript&)>> Ends = {
        [](TInputScript& S) { S.Press().Release(); },
        [](TInputScript& S) { S.Key(VK_SHIFT); },
        [&](TInputScript& S) { S.MoveTo(ScreenPointOf(Plain)); },
        [&](TInputScript& S) {
            S.MoveTo(ScreenPointOf(Form, {380, 280}));
        },
        [](TInputScript& S) {
            S.MoveTo({1, 1});
        },
    };
    for (std::size_t I = 0; I < Ends.size(); ++I) {
        SCOPED_TRACE(I);
        ASSERT_TRUE(ShowSpotHint());
        TInputScript Script;
        Ends[I](Script);
        Script.Run();
        EXPECT_TRUE(PumpUntil([] { return HintWindow() == nullptr; }, 500));
    }
    EXPECT_EQ(Application->Hint(), "") << "away from the spot no hint is under the mouse";
}

TEST_F(Hints, ShowOnlyWhereShowHintHolds) {
    auto* Panel = MakeChild<TCustomControl>(Form, 150, 100, 150, 100);
    Panel->SetControlStyle(Panel->ControlStyle() + TControlStyle{csAcceptsControls});
    auto* Child = MakeChild<TSpot>(Panel, 10, 10, 40, 30);
    Child->SetHint("Child");
    // ShowHint of the parent reaches the child through ParentShowHint; the application's
    // ShowHint switches every hint off.
    struct TCase {
        bool PanelShowHint;
        bool ApplicationShowHint;
        bool Shown;
    };
    for (TCase C :
         {TCase{false, true, false}, TCase{true, true, true}, TCase{true, false, false}}) {
        SCOPED_TRACE(std::to_string(C.PanelShowHint) + std::to_string(C.ApplicationShowHint));
        Panel->SetShowHint(C.PanelShowHint);
        Application->SetShowHint(C.ApplicationShowHint);
        TInputScript Script;
        Script.MoveTo(ScreenPointOf(Child, {5, 5})).MoveTo(ScreenPointOf(Child));
        Script.Run();
        EXPECT_EQ(PumpUntil([] { return HintWindow() != nullptr; }, 600), C.Shown);
        if (C.Shown) {
            EXPECT_EQ(HintText(), "Child");
        }
        Application->CancelHint();
        TInputScript Away;
        Away.MoveTo(ScreenPointOf(Form, {380, 10}));
        Away.Run();
    }
}

TEST_F(Hints, ControlMayChangeOrRefuseItsHint) {
    Spot->ShowMode = TSpot::hsChange;
    ASSERT_TRUE(ShowSpotHint());
    EXPECT_EQ(HintText(), "Changed");
    Application->CancelHint();
    Spot->ShowMode = TSpot::hsRefuse;
    EXPECT_FALSE(ShowSpotHint());
}

TEST_F(Hints, GoByThemselvesAfterTheHidePauseAndStayAway) {
    Application->SetHintHidePause(300);
    ASSERT_TRUE(ShowSpotHint());
    EXPECT_TRUE(PumpUntil([] { return HintWindow() == nullptr; }, 1500));
    TInputScript Script;
    Script.MoveTo(ScreenPointOf(Spot, {30, 25}));
    Script.Run();
    PumpFor(400);
    EXPECT_EQ(HintWindow(), nullptr) << "not again while the mouse stays on the control";
}

TEST_F(Hints, ControlFreedWhileItsHintShowsTakesTheHintAlong) {
    ASSERT_TRUE(ShowSpotHint());
    delete Spot;
    Spot = nullptr;
    EXPECT_EQ(HintWindow(), nullptr);
    PumpFor(300);
    EXPECT_EQ(HintWindow(), nullptr);
}

TEST(HintText, ShortAndLongPartsSplitAtTheFirstBar) {
    struct TCase {
        const char* Hint;
        const char* Short;
        const char* Long;
    };
    for (TCase C :
         {TCase{"Open|Opens a file", "Open", "Opens a file"}, TCase{"Open", "Open", "Open"},
          TCase{"|Only long", "", "Only long"}, TCase{"Only short|", "Only short", ""},
          TCase{"a|b|c", "a", "b|c"}, TCase{"", "", ""}}) {
        SCOPED_TRACE(C.Hint);
        EXPECT_EQ(GetShortHint(C.Hint), C.Short);
        EXPECT_EQ(GetLongHint(C.Hint), C.Long);
    }
}

namespace {

// The pixels of R in Bitmap that are not Background.
int InkIn(const TBitmap& Bitmap, const TRect& R, TColor Background) {
    const auto Pixels = Bitmap.ColorPixels();
    int Ink = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
        for (int X = R.Left; X < R.Right; ++X)
            Ink += Pixels[static_cast<std::size_t>(Y) * Bitmap.Width() + X] != Background;
    return Ink;
}

// Every pixel of Text shows inside the hint's border, with air around it, in the hint's font.
void ExpectTextWholeWithRoom(THintWindow& Hint, const char* Text) {
    const TColor Background = ColorToRGB(clInfoBk);

    // The same text drawn with all the room it wants, in the hint's font.
    TBitmap Reference(400, 200, pf24bit);
    Reference.Canvas()->Brush()->SetColor(Background);
    Reference.Canvas()->FillRect(Rect(0, 0, 400, 200));
    Reference.Canvas()->SetFont(Hint.Font());
    Reference.Canvas()->Brush()->SetStyle(bsClear);
    TRect Room = Rect(10, 10, 390, 190);
    Reference.Canvas()->DrawText(Text, Room, DT_LEFT | DT_NOPREFIX);
    const int Expected = InkIn(Reference, Rect(0, 0, 400, 200), Background);
    ASSERT_GT(Expected, 0);

    std::unique_ptr<TBitmap> Shot = CaptureWindow(Hint.Handle());
    const TRect Client = Rect(1, 1, Shot->Width() - 1, Shot->Height() - 1);
    EXPECT_EQ(InkIn(*Shot, Client, Background), Expected) << "every pixel of the text";
    // A pixel of air inside the border on every side.
    const TRect Air = Rect(Client.Left + 1, Client.Top + 1, Client.Right - 1, Client.Bottom - 1);
    EXPECT_EQ(InkIn(*Shot, Air, Background), Expected) << "none on the border's edge";
}

} // namespace

TEST_F(Hints, ShowTheirTextWholeWithRoomAroundIt) {
    for (const char* Text : {"gjpqy", "gjpqy\r\ngjpqy\r\ngjpqy"}) {
        SCOPED_TRACE(Text);
        THintWindow Hint(nullptr);
        const TRect R = Hint.CalcHintRect(300, Text);
        Hint.ActivateHint(Bounds(50, 50, R.Width(), R.Height()), Text);
        PumpMessages();
        ExpectTextWholeWithRoom(Hint, Text);
    }
}

namespace {

TRect WindowRectOf(HWND Wnd) {
    RECT R;
    GetWindowRect(Wnd, &R);
    return {R.left, R.top, R.right, R.bottom};
}

int StatusFontHeightAt(int Dpi) {
    NONCLIENTMETRICSA Metrics{};
    return NonClientMetricsForDpi(Metrics, Dpi) ? Metrics.lfStatusFont.lfHeight : 0;
}

} // namespace

// The system tells a window moved to a monitor of another DPI with WM_DPICHANGED; the hint
// takes that DPI's font and room and measures itself again where it is, whatever rectangle
// the system suggests, and comes back to the same size at the first DPI.
TEST_F(Hints, FollowTheDpiOfTheMonitorTheyShowOn) {
    ASSERT_TRUE(ShowSpotHint());
    auto* Hint = dynamic_cast<THintWindow*>(FindControl(HintWindow()));
    ASSERT_NE(Hint, nullptr);
    const TRect First = WindowRectOf(Hint->Handle());
    EXPECT_EQ(Hint->CurrentDpi(), DpiAtPoint({First.Left, First.Top}));
    const int FirstDpi = Hint->CurrentDpi();
    const int FirstFont = Hint->Font()->Height();
    EXPECT_EQ(FirstFont, StatusFontHeightAt(FirstDpi));

    auto Announce = [Hint](int Dpi) {
        RECT Suggested{0, 0, 7, 7};
        SendMessageA(Hint->Handle(), WM_DPICHANGED, MAKEWPARAM(Dpi, Dpi),
                     reinterpret_cast<LPARAM>(&Suggested));
        PumpMessages();
    };
    const int Twice = 2 * FirstDpi;
    Announce(Twice);
    EXPECT_EQ(Hint->CurrentDpi(), Twice);
    EXPECT_EQ(Hint->Font()->Height(), StatusFontHeightAt(Twice));
    const TRect Moved = WindowRectOf(Hint->Handle());
    EXPECT_EQ(Moved.TopLeft(), First.TopLeft());
    // As large as a hint measured there from the start.
    THintWindow Fresh(nullptr);
    Fresh.SetDpi(Twice);
    const TRect Measured = Fresh.CalcHintRect(Screen->Width(), "Open");
    EXPECT_EQ(Moved.Width(), Measured.Width());
    EXPECT_EQ(Moved.Height(), Measured.Height());
    EXPECT_GT(Moved.Height(), First.Height() * 3 / 2);
    EXPECT_TRUE(IsWindowVisible(Hint->Handle()));
    ExpectTextWholeWithRoom(*Hint, "Open");

    Announce(FirstDpi);
    EXPECT_EQ(WindowRectOf(Hint->Handle()), First);
    EXPECT_EQ(Hint->Font()->Height(), FirstFont);
}

// Hints in any language: split at '|' and shown as written.
TEST_F(Hints, TextInAnyLanguageIsSplitAndShown) {
    for (const TLanguageText& T : LanguageTexts()) {
        const std::string Both = T.Text + "|" + T.Text + " (long)";
        EXPECT_EQ(GetShortHint(Both), T.Text) << T.Script;
        EXPECT_EQ(GetLongHint(Both), T.Text + " (long)") << T.Script;
        THintWindow Hint(nullptr);
        const TRect Size = Hint.CalcHintRect(400, T.Text);
        EXPECT_GT(Size.Width(), 0) << T.Script;
        Hint.ActivateHint(Bounds(100, 100, Size.Width(), Size.Height()), T.Text);
        EXPECT_EQ(HintText(), T.Text) << T.Script;
    }
}

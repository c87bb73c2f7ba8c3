// The keyboard in a form's toolbars on real windows, driven by posted keys: entering the bars,
// moving over buttons that cannot take it, pressing every kind of button, dropping menus down,
// the flat edit's place in the order, moving between bars and back to the form, and the focus
// cue under the system's keyboard-cue setting.
#include "ButtonBarSupport.h"

#include <algorithm>

namespace {
// Each letter of a MakeBar pattern is one item, and the number in a name such as "P4" is its place
// in the pattern, counting the items the keyboard passes over. Log names clicked buttons the same
// way.
class KeyboardTest : public ButtonBarTest {};
} // namespace

// ---- entering and moving ----

TEST_F(KeyboardTest, F10EntersTheFirstToolbarAndArrowsSkipAndWrap) {
    TToolbarKel* Bar = MakeBar("PSHDPP", Top);
    EnterBars();
    EXPECT_EQ(Hot(Bar), "P0");
    EXPECT_EQ(GetFocus(), Bar->Handle());
    EXPECT_TRUE(ButtonAt(Bar, 0)->State().KeyboardFocused);

    struct TStep {
        WORD Key;
        const char* Expected;
    };
    // Each step starts where the one before it ended, so their order matters: from P0 the hot
    // button goes P4, P5, P0, P5, P0, P5, and Tab then wraps to P0 as the right arrow does.
    const TStep Steps[] = {
        {VK_RIGHT, "P4"}, // over the separator, the hidden and the disabled button
        {VK_RIGHT, "P5"}, {VK_RIGHT, "P0"}, // wraps at the end
        {VK_LEFT, "P5"},                    // and at the start
        {VK_HOME, "P0"},  {VK_END, "P5"},   {VK_TAB, "P0"},
        {VK_UP, "P0"}, // across a horizontal bar: nothing
    };
    for (const TStep& S : Steps) {
        Keys({S.Key});
        EXPECT_EQ(Hot(Bar), S.Expected) << "after key " << S.Key;
    }
    EXPECT_FALSE(ButtonAt(Bar, 5)->State().KeyboardFocused);
    EXPECT_TRUE(ButtonAt(Bar, 0)->State().KeyboardFocused);
    EXPECT_TRUE(Log.empty());
}

TEST_F(KeyboardTest, AltAloneEntersAndAVerticalBarMovesUpAndDown) {
    auto* Left = new TDockKel(Form);
    Left->SetPosition(dpLeft);
    Left->SetParent(Form);
    // The items are P0, P1, a separator at 2 and P3, so the second Down goes from P1 straight to
    // P3. Right, which moves along a horizontal bar, does nothing here.
    TToolbarKel* Bar = MakeBar("PPSP", Left);
    Keys({VK_MENU});
    EXPECT_EQ(Hot(Bar), "P0");
    Keys({VK_DOWN});
    EXPECT_EQ(Hot(Bar), "P1");
    Keys({VK_DOWN});
    EXPECT_EQ(Hot(Bar), "P3");
    Keys({VK_RIGHT});
    EXPECT_EQ(Hot(Bar), "P3") << "along the row only";
    Keys({VK_UP});
    EXPECT_EQ(Hot(Bar), "P1");
}

TEST_F(KeyboardTest, EscapeGivesTheFocusBack) {
    TToolbarKel* Bar = MakeBar("PP", Top);
    EnterBars();
    Keys({VK_RIGHT, VK_ESCAPE});
    EXPECT_EQ(GetFocus(), Field->Handle());
    EXPECT_EQ(Bar->KeyboardItem(), nullptr);
    EXPECT_FALSE(ButtonAt(Bar, 1)->State().KeyboardFocused);
    EXPECT_EQ(KeyboardBar(), nullptr);
}

TEST_F(KeyboardTest, TheFocusLeavingByOtherMeansEndsTheVisit) {
    TToolbarKel* Bar = MakeBar("PP", Top);
    EnterBars();
    // The focus is taken away directly, with no key the bar could act on; the bar's item, the
    // button's flag and the current keyboard bar must still be cleared, as they are after Escape.
    Field->SetFocus();
    PumpMessages();
    EXPECT_EQ(Bar->KeyboardItem(), nullptr);
    EXPECT_FALSE(ButtonAt(Bar, 0)->State().KeyboardFocused);
    EXPECT_EQ(KeyboardBar(), nullptr);
}

// ---- pressing ----

TEST_F(KeyboardTest, EnterAndSpacePressEveryKindOfButton) {
    TToolbarKel* Bar = MakeBar("PTGGX", Top);
    auto* Toggle = ButtonAt(Bar, 1);
    auto* GroupFirst = ButtonAt(Bar, 2);
    auto* GroupSecond = ButtonAt(Bar, 3);
    EnterBars();

    Keys({VK_RETURN});
    EXPECT_EQ(Log, (TLog{"P0"}));
    // The press shows until the key comes up.
    TInputScript Held;
    Held.KeyDown(VK_SPACE).Call([&] {
        EXPECT_EQ(ButtonAt(Bar, 0)->State().ButtonState, bsDown);
        EXPECT_EQ(Log.size(), 1u) << "no click before the key comes up";
    });
    Held.KeyUp(VK_SPACE);
    ASSERT_TRUE(Held.Run());
    EXPECT_EQ(Log, (TLog{"P0", "P0"}));
    EXPECT_EQ(ButtonAt(Bar, 0)->State().ButtonState, bsUp);

    Keys({VK_RIGHT, VK_SPACE});
    EXPECT_TRUE(Toggle->Down());
    Keys({VK_RETURN});
    EXPECT_FALSE(Toggle->Down()) << "a toggle toggles";

    Keys({VK_RIGHT, VK_RETURN});
    EXPECT_TRUE(GroupFirst->Down());
    Keys({VK_RIGHT, VK_SPACE});
    EXPECT_TRUE(GroupSecond->Down());
    EXPECT_FALSE(GroupFirst->Down()) << "one of the group is down";

    Log.clear();
    Keys({VK_RIGHT, VK_RETURN});
    EXPECT_EQ(Log, (TLog{"X4"})) << "a split button's main part clicks";
    EXPECT_FALSE(MenuShown());
}

TEST_F(KeyboardTest, HeldKeyRepeatsARepeatingButtonUntilItComesUp) {
    TToolbarKel* Bar = MakeBar("R", Top);
    EnterBars();
    TInputScript Held;
    // A repeating button clicks while the key is still down, unlike the plain button, which clicks
    // when it comes up; so three clicks can gather before Space is released.
    Held.KeyDown(VK_SPACE).WaitFor([this] { return Log.size() >= 3; }).KeyUp(VK_SPACE);
    ASSERT_TRUE(Held.Run()) << "one click at once, more after the delay";
    // The count is read after the release because more than three clicks may have arrived by then;
    // a timer still running would raise it during the wait.
    const std::size_t Clicks = Log.size();
    PumpFor(200);
    EXPECT_EQ(Log.size(), Clicks) << "no repeat once the key is up";
    EXPECT_EQ(ButtonAt(Bar, 0)->State().ButtonState, bsUp);
    EXPECT_EQ(ButtonAt(Bar, 0)->AutoRepeatTimer(), nullptr);
}

TEST_F(KeyboardTest, DownAltDownAndF4DropTheMenuDown) {
    struct TCase {
        const char* Pattern;
        WORD Modifier; // 0: none
        WORD Key;
        const char* Expected;
    };
    // "X0 menu" as the first entry means that the menu part opened with no click before it, while
    // a plain drop-down logs its click, "M0", and opens its menu as well.
    const TCase Cases[] = {
        {"X", 0, VK_DOWN, "X0 menu"},
        {"X", VK_MENU, VK_DOWN, "X0 menu"},
        {"X", 0, VK_F4, "X0 menu"},
        {"M", 0, VK_DOWN, "M0"}, // a plain drop-down clicks as it drops
        {"M", 0, VK_RETURN, "M0"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string(C.Pattern) + " key " + std::to_string(C.Key));
        TToolbarKel* Bar = MakeBar(C.Pattern, Top);
        EnterBars();
        Log.clear();
        TInputScript Script;
        if (C.Modifier) Script.KeyDown(C.Modifier);
        Script.Key(C.Key);
        if (C.Modifier) Script.KeyUp(C.Modifier);
        Script.WaitFor(MenuShown).Key(VK_ESCAPE).WaitFor(MenuGone);
        // Ends a stuck menu at 8000, before the script's own limit of 10000, so that Run can
        // return and the test fail instead of hanging.
        TDeadline Rescue(8000, [] { EndMenu(); });
        ASSERT_TRUE(Script.Run(10000));
        ASSERT_FALSE(Log.empty());
        EXPECT_EQ(Log.front(), C.Expected);
        EXPECT_FALSE(ButtonAt(Bar, 0)->State().MenuPress);
        // The script's Escape closed the menu; this one takes the keyboard out of the bar before
        // the bar is deleted and the next case makes its own.
        Keys({VK_ESCAPE});
        delete Bar;
    }
}

TEST_F(KeyboardTest, CaptionAcceleratorClicksWhileInTheToolbar) {
    TToolbarKel* Bar = MakeBar("PP", Top);
    ButtonAt(Bar, 1)->SetCaption("&Save");
    // The keyboard is on button 0, so a click on button 1 can come only from Alt+S matching the
    // letter marked by the ampersand in its caption.
    ButtonAt(Bar, 1)->OnClick = [this](TObject*) { Log.push_back("save"); };
    EnterBars();
    WithModifier(VK_MENU, 'S');
    EXPECT_EQ(Log, (TLog{"save"}));
}

// ---- the flat edit and other bars ----

TEST_F(KeyboardTest, FlatEditTakesItsTurnAndTabLeavesIt) {
    TToolbarKel* Bar = MakeBar("PEP", Top);
    auto* Edit = dynamic_cast<TEditKel*>(Bar->ItemsInOrder().at(1));
    EnterBars();
    Keys({VK_RIGHT});
    EXPECT_EQ(Bar->KeyboardItem(), Edit);
    // During the edit's turn the focus is in its own window, not in the bar's as it is with
    // buttons, so the arrows go to the edit and Tab is needed to move on.
    EXPECT_EQ(GetFocus(), Edit->Handle());
    Keys({VK_LEFT, VK_RIGHT});
    EXPECT_EQ(Bar->KeyboardItem(), Edit) << "the arrows are the edit's own";
    Keys({VK_TAB});
    EXPECT_EQ(Hot(Bar), "P2");
    WithModifier(VK_SHIFT, VK_TAB);
    EXPECT_EQ(GetFocus(), Edit->Handle());
    Keys({VK_ESCAPE});
    EXPECT_EQ(GetFocus(), Field->Handle());
    EXPECT_EQ(Bar->KeyboardItem(), nullptr);
}

TEST_F(KeyboardTest, CtrlTabCyclesDockedAndFloatingBars) {
    // The docked bars are made in the reverse of the expected order, so a list in creation order
    // would fail.
    TToolbarKel* Second = MakeBar("PP", Top, 1);
    TToolbarKel* First = MakeBar("P", Top, 0);
    TToolbarKel* Floating = MakeBar("SP", nullptr);
    const std::vector<TCustomToolWindowKel*> Order{First, Second, Floating};
    EXPECT_EQ(KeyboardBarsOf(Form), Order) << "row by row, then the floating bars";

    EnterBars();
    EXPECT_EQ(KeyboardBar(), First);
    TCustomToolWindowKel* Forward[] = {Second, Floating, First};
    for (TCustomToolWindowKel* Expected : Forward) {
        WithModifier(VK_CONTROL, VK_TAB);
        EXPECT_EQ(KeyboardBar(), Expected);
        EXPECT_EQ(GetFocus(), Expected->Handle());
    }
    TInputScript Back;
    // Going back from First wraps to the floating bar, whose hot button is P1 because item 0 is a
    // separator.
    Back.KeyDown(VK_CONTROL).KeyDown(VK_SHIFT).Key(VK_TAB).KeyUp(VK_SHIFT).KeyUp(VK_CONTROL);
    ASSERT_TRUE(Back.Run());
    EXPECT_EQ(KeyboardBar(), Floating);
    EXPECT_EQ(Hot(Floating), "P1");
    EXPECT_EQ(First->KeyboardItem(), nullptr);

    Keys({VK_RETURN});
    EXPECT_EQ(Log, (TLog{"P1"})) << "a floating bar's button presses too";
    Keys({VK_ESCAPE});
    EXPECT_EQ(GetFocus(), Field->Handle());
    EXPECT_EQ(Floating->KeyboardItem(), nullptr);
}

// ---- the focus cue ----

// The window's UI state (WM_CHANGEUISTATE, WM_QUERYUISTATE), which hides the cue until the
// keyboard is used where the system does not always show cues, stays 0 under Wine: what is
// checked here is the cue with the system's setting on, and none without the keyboard.
TEST_F(KeyboardTest, FocusCueShowsOnTheKeyboardsButtonOnly) {
    TToolbarKel* Bar = MakeBar("PP", Top);
    TToolbarButtonKel* B = ButtonAt(Bar, 0);
    BOOL Saved = FALSE;
    SystemParametersInfoA(SPI_GETKEYBOARDCUES, 0, &Saved, 0);
    // Puts the system-wide setting back however the test ends. The set call takes the value itself
    // in the pointer argument, whereas the query writes through a pointer; the last 0 keeps the
    // change out of the user's profile.
    TScopeExit Restore([Saved] {
        SystemParametersInfoA(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<PVOID>(INT_PTR(Saved)), 0);
    });
    SystemParametersInfoA(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<PVOID>(INT_PTR(TRUE)), 0);
    // The dotted cue runs along the face 3 pixels in; the hot border lies outside it.
    auto CueRow = [&] {
        PumpMessages();
        auto Shot = CaptureWindow(Bar->Handle());
        RECT W;
        GetWindowRect(Bar->Handle(), &W);
        const TPoint At = B->ClientToScreen({0, 3});
        std::vector<TColor> Row;
        // The ends are left out, where the cue's sides and the border would break the row: a
        // button 24 wide is sampled at X 4 to 19.
        for (int X = 4; X < B->Width() - 4; ++X)
            Row.push_back(PixelAt(*Shot, At.X - W.left + X, At.Y - W.top));
        return Row;
    };
    // The cue's dots alternate with the face, so a row that crosses them has more than one colour.
    // An empty row counts as uniform, and front is then not called.
    auto Uniform = [](const std::vector<TColor>& Row) {
        return std::all_of(Row.begin(), Row.end(), [&](TColor C) { return C == Row.front(); });
    };
    B->MouseEntered();
    EXPECT_TRUE(Uniform(CueRow())) << "hot from the mouse: no cue";
    B->MouseLeft();
    EnterBars();
    EXPECT_FALSE(Uniform(CueRow())) << "the keyboard's button";
    Keys({VK_RIGHT});
    EXPECT_TRUE(Uniform(CueRow())) << "gone with the keyboard";
}

// The toolbar button and the flat edit on real windows, driven by scripted input: states,
// groups, repeats, dropdown menus and the sweep of queued clicks, dialog keys, actions, what a
// failing handler leaves behind, the looks by pixels and the resources of many buttons.
#include "FormFixture.h"
#include "KelCmn.h"
#include "KelCtls.h"
#include "KelCtls/ButtonDropdownLoop.h"
#include "KelTlbr.h"
#include "LanguageTexts.h"
#include "vcl/ActnList.h"
#include "vcl/TextChars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using TLog = std::vector<std::string>;

// GetCapture reports the capture of the calling thread, so this holds for the form's buttons
// because the tests run on the thread that made them. A press that was not finished or cancelled
// properly would still show here.
bool NoMouseMode() {
    return GetCapture() == nullptr;
}

// The base of the button tests. Handlers made here append to one Log, which most tests compare as
// a whole, so an extra, missing or misplaced event fails the test just as a wrong one does.
class ButtonTest : public FormTest {
protected:
    TLog Log;
    int Reported = 0;

    void SetUp() override {
        FormTest::SetUp();
        // An exception that reaches the application becomes a log entry as well as a count, so an
        // unexpected one also breaks tests that only compare Log. The handler captures this test
        // object, which is why TearDown takes it off again.
        Application->OnException = [this](TObject*, const Exception& E) {
            ++Reported;
            Log.push_back("failed: " + E.Message());
        };
    }
    void TearDown() override {
        Application->OnException = nullptr;
        FormTest::TearDown();
    }

    // Form owns the button whatever Parent is; Parent decides only where it is shown. Name is just
    // the label in the log: neither the component's name nor its caption is set, so the button
    // starts without text.
    TToolbarButtonKel* MakeButton(TWinControl* Parent, int Left, int Top,
                                  const std::string& Name = "B") {
        auto* B = new TToolbarButtonKel(Form);
        B->SetBounds(Left, Top, B->Width(), B->Height());
        B->SetParent(Parent);
        B->OnClick = [this, Name](TObject*) { Log.push_back(Name + " click"); };
        return B;
    }
    // Logs the opening as "menu popup" and the choice of its one item as "item". Tests that need
    // another reaction replace the handler of Items(0) after the call.
    TPopupMenu* MakeMenu(const std::string& Name = "menu") {
        auto* Menu = new TPopupMenu(Form);
        auto* Item = new TMenuItem(Menu);
        Item->SetCaption("Item");
        Item->OnClick = [this](TObject*) { Log.push_back("item"); };
        Menu->Items()->Add(Item);
        Menu->OnPopup = [this, Name](TObject*) { Log.push_back(Name + " popup"); };
        return Menu;
    }
    // Moves the mouse away from every button.
    void MoveAway() { TInputScript().MoveTo(Form->ClientToScreen({380, 280})).Run(); }
};

// Runs Script with a rescue that closes a menu left open.
bool RunWithMenuRescue(TInputScript& Script) {
    // The rescue comes at 8 seconds, before the script's own limit of 10, so a menu that stays
    // open is closed while the script can still finish. A run that needed the rescue counts as
    // failed even if the script got to its end.
    TDeadline Rescue(8000, [] { EndMenu(); });
    return Script.Run(10000) && !Rescue.Expired();
}

} // namespace

// ---- properties ----

TEST_F(ButtonTest, NewButtonAndSetterRules) {
    TToolbarButtonKel* B = MakeButton(Form, 10, 10);
    EXPECT_EQ(B->Width(), 23);
    EXPECT_EQ(B->Height(), 22);
    EXPECT_EQ(B->Caption(), "");
    EXPECT_TRUE(B->Flat());
    EXPECT_TRUE(B->ControlStyle().Contains(csOpaque));
    EXPECT_FALSE(B->ControlStyle().Contains(csClickEvents));
    EXPECT_EQ(B->Color(), clBtnFace);
    EXPECT_EQ(B->State().ButtonState, bsUp);

    // Widths below 7 are raised to 7. The width of the button does not change here, since the
    // arrow section only counts once the button is a combo.
    B->SetDropdownArrowWidth(3);
    EXPECT_EQ(B->DropdownArrowWidth(), 7);
    B->SetDropdownArrowWidth(9);
    // The combo adds the arrow width and 2 more pixels: 23 + 9 + 2 = 34. With an arrow of 12 it is
    // 23 + 12 + 2 = 37, and switching the combo off takes the same amount away again, back to 23.
    B->SetDropdownCombo(true);
    EXPECT_EQ(B->Width(), 34);
    B->SetDropdownArrowWidth(12);
    EXPECT_EQ(B->Width(), 37);
    B->SetDropdownArrowWidth(9);
    B->SetDropdownCombo(false);
    EXPECT_EQ(B->Width(), 23);

    // The stored count is held between 1 and 5, so 0 becomes 1 and 9 becomes 5, while 3 is kept as
    // it is.
    const struct { int Set, Stored; } NumGlyphs[] = {{0, 1}, {9, 5}, {3, 3}};
    for (auto C : NumGlyphs) {
        B->SetNumGlyphs(C.Set);
        EXPECT_EQ(B->NumGlyphs(), C.Stored) << C.Set;
    }
    // -1 is the lowest margin that is kept; anything below is stored as -1.
    B->SetMargin(-2);
    EXPECT_EQ(B->Margin(), -1);

    // Opaque style exactly when Opaque or not Flat.
    const struct {
        bool Opaque, Flat, Style;
    } Opacity[] = {{true, true, true}, {false, true, false}, {false, false, true}};
    for (auto C : Opacity) {
        B->SetOpaque(C.Opaque);
        B->SetFlat(C.Flat);
        EXPECT_EQ(B->ControlStyle().Contains(csOpaque), C.Style) << C.Opaque << C.Flat;
    }

    // A down button needs a group.
    B->SetDown(true);
    EXPECT_FALSE(B->Down());
}

TEST_F(ButtonTest, StreamsItsPropertiesAndLoadsWithoutResizing) {
    TToolbarButtonKel* B = MakeButton(Form, 10, 10);
    B->SetName("Source");
    B->SetDropdownAlways(true);
    B->SetDropdownCombo(true);
    B->SetDropdownArrowWidth(12);
    B->SetLayout(blGlyphTop);
    B->SetAlignment(taLeftJustify);
    B->SetDisplayMode(dmTextOnly);
    // The group has to come before SetDown, because a button without a group ignores being set
    // down and the stream would then hold nothing to check.
    B->SetGroupIndex(3);
    B->SetDown(true);
    B->SetFlat(false);
    B->SetRepeatDelay(250);
    const std::string Text = ComponentToObjectText(B);
    EXPECT_EQ(Text.find("Version"), std::string::npos);
    EXPECT_EQ(Text.find("Opaque"), std::string::npos) << "defaults are not written";
    // The copy is read under the name "Source" into the same form, and an owner does not accept
    // two components of one name, so the source gives its name up first.
    B->SetName("");
    auto* Copy = dynamic_cast<TToolbarButtonKel*>(ObjectTextToChild(Text, Form, Form));
    ASSERT_NE(Copy, nullptr);
    // The stored width already holds the arrow section: loading does not add it again.
    EXPECT_EQ(Copy->Width(), 37);
    EXPECT_EQ(Copy->DropdownArrowWidth(), 12);
    EXPECT_TRUE(Copy->DropdownCombo());
    EXPECT_TRUE(Copy->DropdownAlways());
    EXPECT_EQ(Copy->Layout(), blGlyphTop);
    EXPECT_EQ(Copy->Alignment(), taLeftJustify);
    EXPECT_EQ(Copy->DisplayMode(), dmTextOnly);
    EXPECT_EQ(Copy->GroupIndex(), 3);
    EXPECT_TRUE(Copy->Down());
    EXPECT_FALSE(Copy->Flat());
    EXPECT_EQ(Copy->RepeatDelay(), 250);
}

TEST_F(ButtonTest, ForgetsFreedMenuAndImages) {
    TToolbarButtonKel* B = MakeButton(Form, 10, 10);
    TPopupMenu* Menu = MakeMenu();
    auto* Images = new TImageList(Form, 16, 16);
    B->SetDropdownMenu(Menu);
    B->SetImages(Images);
    // A menu alone is enough to make the button a dropdown; DropdownAlways is not set here. That
    // is why deleting the menu must also turn HasDropdown off again below.
    EXPECT_TRUE(B->State().HasDropdown);
    delete Menu;
    delete Images;
    EXPECT_EQ(B->DropdownMenu(), nullptr);
    EXPECT_EQ(B->Images(), nullptr);
    EXPECT_FALSE(B->State().HasDropdown);
}

// ---- groups ----

TEST_F(ButtonTest, GroupKeepsOneButtonDownAndSharesAllowAllUp) {
    std::vector<TToolbarButtonKel*> G;
    for (int I = 0; I < 3; ++I) {
        G.push_back(MakeButton(Form, 10 + 23 * I, 10, "G" + std::to_string(I)));
        G.back()->SetGroupIndex(1);
    }
    // A button of a second group, set down before the first group is used. It has to stay down and
    // keep its own AllowAllUp through everything that happens in group 1.
    TToolbarButtonKel* Other = MakeButton(Form, 100, 10);
    Other->SetGroupIndex(2);
    Other->SetDown(true);

    G[0]->SetDown(true);
    G[0]->SetDown(false); // no AllowAllUp: stays down
    EXPECT_TRUE(G[0]->Down());
    EXPECT_EQ(G[0]->State().ButtonState, bsExclusive);

    ClickControl(G[2]);
    EXPECT_FALSE(G[0]->Down());
    EXPECT_EQ(G[0]->State().ButtonState, bsUp);
    EXPECT_TRUE(G[2]->Down());
    EXPECT_TRUE(Other->Down()) << "another group";
    ClickControl(G[2]);
    EXPECT_TRUE(G[2]->Down()) << "clicking the down button keeps it down";

    // Set on one member only; the loop below expects it on all three, since the setting belongs to
    // the group. A group with mixed values would let some buttons rise by a click and others not.
    G[1]->SetAllowAllUp(true);
    for (auto* B : G)
        EXPECT_TRUE(B->AllowAllUp());
    EXPECT_FALSE(Other->AllowAllUp());
    ClickControl(G[2]);
    EXPECT_FALSE(G[2]->Down()) << "with AllowAllUp a click raises it";
    MoveAway();
    // Three clicks on G2 give three entries, also the one that left the button down. The SetDown
    // calls on G0 and the raising of G0 by its neighbour add none, so OnClick stands for clicks
    // and not for changes of Down.
    EXPECT_EQ(Log, (TLog{"G2 click", "G2 click", "G2 click"}));
}

// ---- mouse ----

TEST_F(ButtonTest, ClickHoverAndPressesThatDoNotClick) {
    TToolbarButtonKel* B = MakeButton(Form, 10, 10);
    // Collects the look of the button at the press and again inside OnClick. Both have to be
    // bsDown: the button still looks pressed while its click handler runs, and rises only
    // afterwards.
    std::vector<TButtonStateKel> Seen;
    B->OnMouseEnter = [&](TObject*) { Log.push_back("enter"); };
    B->OnMouseExit = [&](TObject*) { Log.push_back("exit"); };
    B->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        Seen.push_back(B->State().ButtonState);
    };
    B->OnClick = [&](TObject*) {
        Log.push_back("click");
        Seen.push_back(B->State().ButtonState);
    };
    B->OnDblClick = [&](TObject*) { Log.push_back("dblclick"); };

    TInputScript().MoveTo(ScreenPointOf(B)).Run();
    EXPECT_TRUE(B->State().Hovered);
    EXPECT_EQ(B->State().ButtonState, bsMouseIn);
    // The hovered button is also held in a global variable. It has to go back to null when the
    // mouse leaves or the button goes away, or it would point to a button that is no longer under
    // the mouse.
    EXPECT_EQ(ButtonMouseInControl, B);
    ClickControl(B);
    EXPECT_EQ(Seen, (std::vector<TButtonStateKel>{bsDown, bsDown}));
    EXPECT_NE(B->State().ButtonState, bsDown);
    MoveAway();
    EXPECT_TRUE(PumpUntil([&] { return !B->State().Hovered; }));
    EXPECT_EQ(ButtonMouseInControl, nullptr);
    // The click leaves the hover; the next move enters it again.
    EXPECT_EQ(Log, (TLog{"enter", "exit", "click", "enter", "exit"}));

    // Dragged off before the release, or cancelled by the right button: no click. A double
    // click of an up button is two clicks and no double click.
    Log.clear();
    DragControl(B, {5, 5}, Form->ClientToScreen({200, 200}));
    // The right press comes while the left button is held and ends the press, so the left release
    // that follows finds nothing to click.
    TInputScript().MoveTo(ScreenPointOf(B)).Press().Press(mbRight).Release(mbRight).Release().Run();
    TInputScript().MoveTo(ScreenPointOf(B)).DoubleClick().Release().Run();
    MoveAway();
    // How often the hover comes and goes is left open, so this checks the kinds of entries alone.
    // A "dblclick" would fail here, and the clicks are counted separately below.
    for (const std::string& Entry : Log)
        EXPECT_TRUE(Entry == "enter" || Entry == "exit" || Entry == "click") << Entry;
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "click"), 2);
    EXPECT_TRUE(NoMouseMode());
    EXPECT_TRUE(PumpUntil([&] { return B->State().ButtonState == bsUp; }));
}

TEST_F(ButtonTest, DoubleClickOfADownButton) {
    TToolbarButtonKel* B = MakeButton(Form, 10, 10);
    B->SetGroupIndex(1);
    B->SetAllowAllUp(true);
    B->SetDown(true);
    // Without the click handler the log holds the double click alone, so the final comparison also
    // shows that it came exactly once.
    B->OnClick = nullptr;
    B->OnDblClick = [&](TObject*) { Log.push_back("dblclick"); };
    // The first press raises it, the second one (the double click) presses it down again.
    TInputScript().MoveTo(ScreenPointOf(B)).Press().Release().DoubleClick().Release().Run();
    MoveAway();
    EXPECT_EQ(Log, (TLog{"dblclick"}));
}

TEST_F(ButtonTest, DisablingAHeldButtonCancelsPressAndHover) {
    TToolbarButtonKel* B = MakeButton(Form, 10, 10);
    TInputScript S;
    // The call runs between press and release, the only time at which Tracking is set. Disabling
    // the button there has to end the press by itself, as the release that follows reaches a
    // disabled button and must not click.
    S.MoveTo(ScreenPointOf(B)).Press().Call([&] {
        EXPECT_TRUE(B->State().Tracking);
        B->SetEnabled(false);
    });
    S.Release().Run();
    EXPECT_FALSE(B->State().Tracking);
    EXPECT_FALSE(B->State().Hovered);
    EXPECT_EQ(B->State().ButtonState, bsDisabled);
    EXPECT_EQ(ButtonMouseInControl, nullptr);
    EXPECT_TRUE(NoMouseMode());
    EXPECT_TRUE(Log.empty());
    B->SetEnabled(true);
    EXPECT_EQ(B->State().ButtonState, bsUp);
}

TEST_F(ButtonTest, RepeatingClicksWhileHeldInside) {
    TToolbarButtonKel* B = MakeButton(Form, 10, 10);
    B->SetRepeating(true);
    // When each click came, in ms after the press: times only run late on a busy machine, so
    // the test asks for lower bounds on them, and waits for states instead of sleeping.
    DWORD Start = 0;
    // The difference of two unsigned tick counts stays right even when the counter wraps round to
    // 0 between them.
    const auto Now = [&Start] { return GetTickCount() - Start; };
    std::vector<DWORD> Clicks;
    B->OnClick = [&](TObject*) { Clicks.push_back(Now()); };
    // Gives back a condition for WaitFor. It takes copies of B and State, since the script calls
    // it later, when the parameter State no longer exists.
    const auto Shown = [B](TButtonStateKel State) {
        return [B, State] { return B->State().ButtonState == State; };
    };
    DWORD Left = 0, Back = 0;
    std::size_t HeldInside = 0;
    TInputScript S;
    S.MoveTo(ScreenPointOf(B)).Call([&] { Start = GetTickCount(); }).Press();
    // At 760 ms the clicks due are those at 0, 400, 500, 600 and 700 ms. A slow machine may have
    // delivered fewer, which is why only three are asked for below.
    S.WaitFor([&] { return Now() >= 760; }).MoveTo(Form->ClientToScreen({200, 200}));
    // The count is taken once the button shows that it noticed the mouse leaving. Taken right
    // after the move, it could miss a click that still came before the leave was handled.
    S.WaitFor(Shown(bsUp)).Call([&] {
        Left = Now();
        HeldInside = Clicks.size();
    });
    // 350 ms is more than three intervals of 100 ms, so a timer that went on clicking outside
    // would have shown itself by now.
    S.WaitFor([&] { return Now() >= Left + 350; }).Call([&] {
        EXPECT_EQ(Clicks.size(), HeldInside) << "paused outside";
    });
    S.MoveTo(ScreenPointOf(B)).WaitFor(Shown(bsDown)).Call([&] { Back = Now(); });
    // Waits for a click later than the return. Checking only that there are clicks would be met at
    // once by those from before the pause.
    S.WaitFor([&] { return !Clicks.empty() && Clicks.back() > Back; }).Release();
    EXPECT_TRUE(S.Run(8000)) << "resumed inside";
    const std::size_t AtRelease = Clicks.size();
    PumpFor(300);
    // At once, then after 400 ms, then every 100 ms (give or take the clocks' rounding).
    ASSERT_GE(HeldInside, 3u);
    // Covers only the clicks before the mouse left, because the pause breaks the regular rhythm.
    // The second click (I = 1) may come from 390 ms on, the third from 490 ms on, with 10 ms
    // allowed for rounding.
    for (std::size_t I = 1; I < HeldInside; ++I)
        EXPECT_GE(Clicks[I] + 10, 400 + 100 * (I - 1)) << "click " << I;
    EXPECT_EQ(Clicks.size(), AtRelease) << "no click after the release";
    EXPECT_EQ(B->AutoRepeatTimer(), nullptr);
    EXPECT_TRUE(NoMouseMode());
}

// ---- dropdown ----

TEST_F(ButtonTest, MenuPlacementFollowsTheDockEdge) {
    // The offsets are relative to a button of 23 by 22. On a top or bottom dock, or on none, the
    // menu hangs below at (0, 22). On a left dock it starts at the right edge, (23, 0), and on a
    // right dock it is right-aligned at (0, 0), so it extends to the left.
    const struct {
        TGetToolbarDockPosType Pos;
        TDropdownPlacement Expected;
    } Cases[] = {{gtpTop, {{0, 22}, paLeft}},
                 {gtpBottom, {{0, 22}, paLeft}},
                 {gtpNone, {{0, 22}, paLeft}},
                 {gtpLeft, {{23, 0}, paLeft}},
                 {gtpRight, {{0, 0}, paRight}}};
    for (auto C : Cases)
        EXPECT_EQ(DropdownMenuPlacement(C.Pos, 23, 22), C.Expected) << C.Pos;
}

TEST_F(ButtonTest, DropdownOpensOnThePressAndClosesByKeyOrClickElsewhere) {
    TToolbarButtonKel* B = MakeButton(Form, 10, 10);
    TToolbarButtonKel* Other = MakeButton(Form, 100, 10, "other");
    TPopupMenu* Menu = MakeMenu();
    // Any value other than paLeft would do: it makes both the change while the menu is open and
    // the return to the caller's setting afterwards visible.
    Menu->SetAlignment(paCenter);
    B->SetDropdownMenu(Menu);
    B->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { Log.push_back("up"); };

    TInputScript ByKey;
    ByKey.MoveTo(ScreenPointOf(B)).Press().WaitFor(MenuShown).Call([&] {
        EXPECT_TRUE(B->State().MenuPress);
        EXPECT_EQ(Menu->Alignment(), paLeft);
    });
    // Escape closes the menu while the mouse button is still held, and the release comes after it.
    // The log shows the order: click, popup, and the "up" last, so the button still gets its
    // mouse-up after a menu.
    ByKey.Key(VK_ESCAPE).Release();
    ASSERT_TRUE(RunWithMenuRescue(ByKey));
    PumpMessages();
    EXPECT_EQ(Log, (TLog{"B click", "menu popup", "up"}));
    EXPECT_EQ(Menu->Alignment(), paCenter);
    EXPECT_EQ(Menu->PopupComponent(), B);
    EXPECT_FALSE(B->State().MenuPress);
    EXPECT_FALSE(B->State().ClickRunning);

    // A click elsewhere closes the menu; whether the system passes it on is its own affair
    // (the sweep's share is checked below), but the menu does not come back.
    Log.clear();
    TInputScript Elsewhere;
    Elsewhere.MoveTo(ScreenPointOf(B)).Press().WaitFor(MenuShown).Release();
    Elsewhere.MoveTo(ScreenPointOf(Other)).Press().Release();
    ASSERT_TRUE(RunWithMenuRescue(Elsewhere));
    PumpFor(100);
    EXPECT_FALSE(MenuShown());
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "menu popup"), 1);
    MoveAway();
    EXPECT_TRUE(NoMouseMode());
    EXPECT_EQ(B->State().ButtonState, bsUp);
}

TEST_F(ButtonTest, MenuOfAButtonOnALeftDockOpensToItsRight) {
    auto* Dock = new TDockKel(Form);
    Dock->SetParent(Form);
    Dock->SetPosition(dpLeft);
    auto* Bar = new TToolbarKel(Form);
    TToolbarButtonKel* B = MakeButton(Bar, 0, 0);
    B->SetDropdownMenu(MakeMenu());
    Bar->SetDockedTo(Dock);
    PumpMessages();
    RECT Menu{};
    TInputScript S;
    // The menu's window exists only while it is open, so its rectangle is read inside the script
    // and compared after the menu has closed.
    S.MoveTo(ScreenPointOf(B)).Press().WaitFor(MenuShown).Call([&] {
        GetWindowRect(FindThreadMenu(), &Menu);
    });
    S.Key(VK_ESCAPE).Release();
    ASSERT_TRUE(RunWithMenuRescue(S));
    // With the button 23 wide this is the offset (23, 0) that DropdownMenuPlacement gives for a
    // left dock, now checked against the real menu in screen coordinates.
    const TPoint TopRight = B->ClientToScreen({B->Width(), 0});
    EXPECT_EQ(Menu.left, TopRight.X);
    EXPECT_EQ(Menu.top, TopRight.Y);
    MoveAway();
}

TEST_F(ButtonTest, SweepDropsPressesOnTheButtonAndPostsBackTheRest) {
    TToolbarButtonKel* B = MakeButton(Form, 10, 10);
    TToolbarButtonKel* Other = MakeButton(Form, 100, 10, "other");
    TPopupMenu* Menu = MakeMenu();
    B->SetDropdownMenu(Menu);
    std::vector<UINT> FormSaw;
    Other->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
        Log.push_back("other up");
    };
    // Clicks that arrive while the menu closes: on the button itself, and on the other one.
    Menu->Items()->Items(0)->OnClick = [&](TObject*) {
        Log.push_back("item");
        const HWND W = Form->Handle();
        // The buttons have no window of their own, so the clicks are posted to the form's window
        // at form coordinates, 5 pixels inside each button. They are posted rather than sent, so
        // they are still in the queue when the menu call returns and the sweep looks at it.
        for (TToolbarButtonKel* Target : {B, Other}) {
            const LPARAM At = MAKELPARAM(Target->Left() + 5, Target->Top() + 5);
            PostMessageA(W, WM_LBUTTONDOWN, MK_LBUTTON, At);
            PostMessageA(W, WM_LBUTTONUP, 0, At);
        }
    };
    TInputScript S;
    // Down selects the first item and Return runs it; its handler is what queues the clicks, so
    // without these keys the sweep would find nothing.
    S.MoveTo(ScreenPointOf(B)).Press().WaitFor(MenuShown).Key(VK_DOWN).Key(VK_RETURN).Release();
    ASSERT_TRUE(RunWithMenuRescue(S));
    PumpFor(100);
    EXPECT_EQ(Log, (TLog{"B click", "menu popup", "item", "other up", "other click"}))
        << "the press on the button does not open the menu again";
    MoveAway();
}

TEST_F(ButtonTest, ComboButtonClicksOnTheMainPartAndDropsDownFromTheArrow) {
    TToolbarButtonKel* B = MakeButton(Form, 10, 10);
    B->SetDropdownMenu(MakeMenu());
    B->SetDropdownCombo(true);
    bool ArrowSunken = false;
    ClickControl(B, {5, 5});
    EXPECT_EQ(Log, (TLog{"B click"}));
    // With the width of 34 the arrow section begins at 34 - 11 = 23, and column 34 - 12 = 22 is
    // the last one of the main part. The 11 is the arrow width of 9 plus the 2 extra pixels.
    EXPECT_FALSE(B->PointInButton(B->Width() - 11, 5));
    EXPECT_TRUE(B->PointInButton(B->Width() - 12, 5));

    Log.clear();
    TInputScript S;
    // The press lands at 34 - 5 = 29, inside the arrow section. It opens the menu without running
    // OnClick, so "B click" is missing from the log below.
    S.MoveTo(ScreenPointOf(B, {B->Width() - 5, 5})).Press().WaitFor(MenuShown).Call([&] {
        ArrowSunken = B->State().MenuPress && B->State().ButtonState == bsDown;
    });
    S.Key(VK_ESCAPE).Release();
    ASSERT_TRUE(RunWithMenuRescue(S));
    EXPECT_EQ(Log, (TLog{"menu popup"}));
    EXPECT_TRUE(ArrowSunken);
    MoveAway();
}

TEST_F(ButtonTest, OnDropdownDecidesTheMenu) {
    TToolbarButtonKel* B = MakeButton(Form, 10, 10);
    B->SetDropdownAlways(true);
    // No menu is set yet, so ShowMenu arrives as false and the shorter text is logged.
    // DropdownAlways is what makes the button ask at all. The log also shows that OnClick runs
    // before OnDropdown.
    B->OnDropdown = [&](TObject*, bool& ShowMenu, bool&) {
        Log.push_back(ShowMenu ? "dropdown with menu" : "dropdown");
    };
    ClickControl(B);
    B->SetDropdownMenu(MakeMenu());
    // Now there is a menu, but the handler refuses it. ClickControl then returns without a menu to
    // close, and no "menu popup" is logged.
    B->OnDropdown = [&](TObject*, bool& ShowMenu, bool&) { ShowMenu = false; };
    ClickControl(B);
    EXPECT_EQ(Log, (TLog{"B click", "dropdown", "B click"}));
    EXPECT_FALSE(MenuShown());
    MoveAway();
}

// ---- keyboard ----

TEST_F(ButtonTest, EnterAndEscapeClickDefaultAndCancelWithoutShift) {
    auto* Edit = MakeChild<TEdit>(Form, 10, 60, 100, 21);
    TToolbarButtonKel* Ok = MakeButton(Form, 10, 10, "ok");
    Ok->SetDefault(true);
    Ok->SetModalResult(mrOk);
    TToolbarButtonKel* Cancel = MakeButton(Form, 40, 10, "cancel");
    Cancel->SetCancel(true);
    TToolbarButtonKel* Accel = MakeButton(Form, 70, 10, "accel");
    Accel->SetCaption("&Print");
    // The edit has the focus, so the keys go to it first and reach the buttons only through the
    // form's handling of dialog keys, as in a real dialog.
    Edit->SetFocus();
    PumpMessages();

    Form->SetModalResult(mrNone);
    PressKey(VK_RETURN);
    EXPECT_EQ(Form->ModalResult(), mrOk);
    PressKey(VK_ESCAPE);
    EXPECT_EQ(Form->ModalResult(), mrNone) << "a plain click writes its ModalResult, also 0";
    // Neither Shift+Enter nor Ctrl+Enter may click the default button. That is seen only at the
    // end: the log holds a single "ok click", the one of the plain Enter.
    for (WORD Modifier : {VK_SHIFT, VK_CONTROL}) {
        TInputScript().KeyDown(Modifier).Key(VK_RETURN).KeyUp(Modifier).Run();
    }
    Form->Perform(CM_DIALOGCHAR, 'P', 0);
    // A caption that is not shown offers no accelerator, so the second 'P' adds nothing to the
    // log.
    Accel->SetDisplayMode(dmGlyphOnly);
    Form->Perform(CM_DIALOGCHAR, 'P', 0);
    Ok->SetEnabled(false);
    PressKey(VK_RETURN);
    EXPECT_EQ(Log, (TLog{"ok click", "cancel click", "accel click"}));
}

TEST_F(ButtonTest, ButtonsStayDownDecidesTheLookOfAKeyboardClick) {
    TToolbarButtonKel* B = MakeButton(Form, 10, 10);
    B->OnClick = [&](TObject*) { Log.push_back(B->State().ButtonState == bsDown ? "down" : "up"); };
    // Click is called directly, without a mouse press. With ButtonsStayDown set the button still
    // looks pressed while the handler runs; without it the look stays up.
    B->Click();
    ButtonsStayDown = false;
    B->Click();
    // The variable is global and outlives this test, so it has to be true again for the tests that
    // follow.
    ButtonsStayDown = true;
    EXPECT_EQ(Log, (TLog{"down", "up"}));
    EXPECT_EQ(B->State().ButtonState, bsUp);
}

// ---- action ----

TEST_F(ButtonTest, ActionCarriesCaptionEnabledCheckedAndExecute) {
    TToolbarButtonKel* B = MakeButton(Form, 10, 10);
    B->OnClick = nullptr;
    // Checked is carried over as Down, and a button can be down only with a group. AllowAllUp lets
    // it rise again by a click.
    B->SetGroupIndex(1);
    B->SetAllowAllUp(true);
    auto* A = new TAction(Form);
    A->SetCaption("Bold");
    A->SetHint("Bold text");
    A->SetImageIndex(2);
    A->SetOnExecute([&](TObject*) { Log.push_back("execute"); });
    B->SetAction(A);
    EXPECT_EQ(B->Caption(), "Bold");
    EXPECT_EQ(B->Hint(), "Bold text");
    EXPECT_EQ(B->ImageIndex(), 2);
    A->SetCaption("Heavy");
    A->SetEnabled(false);
    EXPECT_EQ(B->Caption(), "Heavy");
    EXPECT_FALSE(B->Enabled());
    EXPECT_EQ(B->State().ButtonState, bsDisabled);
    A->SetEnabled(true);
    A->SetChecked(true);
    EXPECT_TRUE(B->Down());
    EXPECT_EQ(B->State().ButtonState, bsExclusive);
    // The other direction: an action filled from a button takes its Checked from the button's
    // Down, which is true at this point. It has to be checked before the click below changes the
    // state.
    auto* Copy = new TAction(Form);
    Copy->Assign(B);
    EXPECT_TRUE(Copy->Checked());
    ClickControl(B);
    MoveAway();
    EXPECT_EQ(Log, (TLog{"execute"}));
}

// ---- failing handlers ----

TEST_F(ButtonTest, FailingHandlersLeaveNoPressBehind) {
    TToolbarButtonKel* Plain = MakeButton(Form, 10, 10);
    Plain->OnClick = [](TObject*) { throw Exception("click failed"); };
    TToolbarButtonKel* Pressed = MakeButton(Form, 40, 10);
    // Fails already at the press, before any click. The button keeps the logging OnClick of
    // MakeButton, so the missing "B click" in the log shows that a failed press does not go on to
    // a click.
    Pressed->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {
        throw Exception("press failed");
    };
    TToolbarButtonKel* Repeat = MakeButton(Form, 70, 10);
    Repeat->SetRepeating(true);
    Repeat->OnClick = Plain->OnClick;
    TToolbarButtonKel* Dropdown = MakeButton(Form, 100, 10);
    TPopupMenu* Menu = MakeMenu();
    Menu->SetAlignment(paCenter);
    Menu->Items()->Items(0)->OnClick = [](TObject*) { throw Exception("item failed"); };
    Dropdown->SetDropdownMenu(Menu);
    Dropdown->OnClick = nullptr;

    // After each failure everything a press sets up must be gone: the capture, the tracking, the
    // running click, the pressed look and the repeat timer. A timer left behind would go on
    // raising the same exception.
    for (TToolbarButtonKel* B : {Plain, Pressed, Repeat}) {
        ClickControl(B);
        PumpFor(150);
        EXPECT_TRUE(NoMouseMode());
        EXPECT_FALSE(B->State().Tracking);
        EXPECT_FALSE(B->State().ClickRunning);
        EXPECT_NE(B->State().ButtonState, bsDown);
        EXPECT_EQ(B->AutoRepeatTimer(), nullptr);
    }
    TInputScript S;
    S.MoveTo(ScreenPointOf(Dropdown)).Press().WaitFor(MenuShown).Key(VK_DOWN).Key(VK_RETURN);
    S.Release();
    ASSERT_TRUE(RunWithMenuRescue(S));
    PumpMessages();
    EXPECT_FALSE(Dropdown->State().MenuPress);
    EXPECT_FALSE(Dropdown->State().ClickRunning);
    EXPECT_EQ(Dropdown->State().ButtonState == bsDown, false);
    // The alignment is changed for the time of the popup, so it has to be put back also when the
    // item's handler throws.
    EXPECT_EQ(Menu->Alignment(), paCenter);
    MoveAway();
    // One failure for each of the three buttons in the loop and one for the menu item. Repeat
    // fails once, not again and again: its first failing click ends the repeating.
    EXPECT_EQ(Reported, 4);
    EXPECT_EQ(Log, (TLog{"failed: click failed", "failed: press failed", "failed: click failed",
                         "menu popup", "failed: item failed"}));
}

TEST_F(ButtonTest, ButtonFreedByItsOwnClick) {
    TToolbarButtonKel* B = MakeButton(Form, 10, 10);
    // The button goes away while its own mouse-up is still being handled, so nothing after the
    // handler may touch it. Hover and capture must be released all the same, which the checks
    // below ask for.
    B->OnClick = [&](TObject*) { delete B; };
    ClickControl(B);
    PumpMessages();
    EXPECT_EQ(ButtonMouseInControl, nullptr);
    EXPECT_TRUE(NoMouseMode());
}

// ---- looks ----

namespace {

// Pixels hold real colour values, while constants such as clBtnFace only name an entry of the
// system's table. The value is looked up here so that the two can be compared.
TColor Sys(int Index) {
    return static_cast<TColor>(GetSysColor(Index));
}

// What the form shows at a point of a control.
class TShown {
public:
    // The picture is taken once, so a changed look needs a new TShown, after the messages were
    // pumped. The picture covers the whole window with its frame and caption, so the offset is
    // measured from the window's corner and not from the client area.
    TShown(TForm* Form, TControl* Control)
        : FControl(Control), FPicture(CaptureWindow(Form->Handle())) {
        RECT Window;
        GetWindowRect(Form->Handle(), &Window);
        const TPoint Origin = Control->ClientToScreen({0, 0});
        FOffset = {Origin.X - Window.left, Origin.Y - Window.top};
    }
    TColor At(int X, int Y) const { return PixelAt(*FPicture, FOffset.X + X, FOffset.Y + Y); }
    TColor BottomRight() const { return At(FControl->Width() - 1, FControl->Height() - 1); }

private:
    TControl* FControl;
    std::unique_ptr<TBitmap> FPicture;
    TPoint FOffset;
};

} // namespace

TEST_F(ButtonTest, FlatLooksOfEveryState) {
    TToolbarButtonKel* B = MakeButton(Form, 10, 10);
    B->SetGroupIndex(1);
    const TColor Face = Sys(COLOR_BTNFACE), Light = Sys(COLOR_BTNHIGHLIGHT),
                 Dark = Sys(COLOR_BTNSHADOW);
    // Two opposite corners tell the border. Two neighbouring points inside tell a plain fill from
    // the checkerboard of a down button, where (3, 3) is light and (4, 3) has the face colour.
    struct TCase {
        const char* Name;
        std::function<void()> Set;
        TColor TopLeft, BottomRight, Inner, InnerNext;
    };
    // The steps build on each other: each Set starts from the state the one before left behind, so
    // they cannot be reordered or run singly.
    const TCase Cases[] = {
        {"up", [] {}, Face, Face, Face, Face},
        {"hovered", [&] { B->MouseEntered(); }, Light, Dark, Face, Face},
        {"exclusive",
         [&] {
             B->MouseLeft();
             B->SetDown(true);
         },
         Dark, Light, Light, Face},
        {"exclusive hovered", [&] { B->MouseEntered(); }, Dark, Light, Face, Face},
        {"no border", [&] { B->SetNoBorder(true); }, Face, Face, Face, Face},
        {"not flat, red",
         [&] {
             B->MouseLeft();
             // Without AllowAllUp the group would keep its only down button down, and the next
             // line would have no effect.
             B->SetAllowAllUp(true);
             B->SetDown(false);
             B->SetNoBorder(false);
             B->SetFlat(false);
             B->SetColor(clRed);
         },
         Light, Sys(COLOR_3DDKSHADOW), Face, Face},
        {"disabled hovered",
         [&] {
             // The red set in the step before shows only now, since the button that is not flat is
             // expected with the face colour inside. A disabled button gets no border although the
             // mouse has entered it, so all four points are red.
             B->SetFlat(true);
             B->SetEnabled(false);
             B->MouseEntered();
         },
         clRed, clRed, clRed, clRed},
    };
    for (const TCase& C : Cases) {
        C.Set();
        PumpMessages();
        const TShown Shown(Form, B);
        EXPECT_EQ(Shown.At(0, 0), C.TopLeft) << C.Name;
        EXPECT_EQ(Shown.BottomRight(), C.BottomRight) << C.Name;
        EXPECT_EQ(Shown.At(3, 3), C.Inner) << C.Name;
        EXPECT_EQ(Shown.At(4, 3), C.InnerNext) << C.Name;
    }
}

TEST_F(ButtonTest, DownPatternFollowsTheSystemColours) {
    TToolbarButtonKel* B = MakeButton(Form, 10, 10);
    B->SetGroupIndex(1);
    B->SetDown(true);
    PumpMessages();
    // Makes sure that (3, 3) is a light point of the pattern to begin with. Otherwise the
    // comparison after the change would say nothing.
    ASSERT_EQ(TShown(Form, B).At(3, 3), Sys(COLOR_BTNHIGHLIGHT));
    const int Index = COLOR_BTNHIGHLIGHT;
    const COLORREF Old = GetSysColor(Index);
    // SetSysColors changes the colours of the whole desktop, not just of this program. The old
    // value is put back when the scope ends, also after a failed check or an exception.
    TScopeExit Restore([&] { SetSysColors(1, &Index, &Old); });
    const COLORREF New = RGB(0, 200, 100);
    SetSysColors(1, &Index, &New);
    Form->Perform(CM_SYSCOLORCHANGE);
    B->Invalidate();
    PumpMessages();
    EXPECT_EQ(TShown(Form, B).At(3, 3), static_cast<TColor>(New));
}

TEST_F(ButtonTest, ComboBordersAndPressedContent) {
    TToolbarButtonKel* B = MakeButton(Form, 10, 10);
    B->SetDropdownAlways(true);
    B->SetDropdownCombo(true);
    ASSERT_EQ(B->Width(), 34);
    B->MouseEntered();
    PumpMessages();
    const TColor Face = Sys(COLOR_BTNFACE), Light = Sys(COLOR_BTNHIGHLIGHT),
                 Dark = Sys(COLOR_BTNSHADOW), Text = Sys(COLOR_BTNTEXT);
    const TShown Shown(Form, B);
    const int Bottom = B->Height() - 1;
    // The main part takes the columns 0 to 22 and the arrow section 23 to 31, each with its own
    // light and dark border. Columns 32 and 33 are the 2 extra pixels and stay plain. (27, 10)
    // lies in the arrow itself, so it has the text colour.
    const struct {
        int X, Y;
        TColor Expected;
    } Cases[] = {{0, 0, Light}, {22, Bottom, Dark}, {23, 0, Light}, {31, Bottom, Dark},
                 {32, 5, Face}, {33, 5, Face},      {27, 10, Text}, {22, 0, Dark}};
    for (auto C : Cases)
        EXPECT_EQ(Shown.At(C.X, C.Y), C.Expected) << C.X << "," << C.Y;
}

TEST_F(ButtonTest, TransparentButtonShowsTheDocksTiledBackground) {
    auto* Dock = new TDockKel(Form);
    Dock->SetParent(Form);
    // One red and one blue pixel side by side. Six neighbouring points therefore show both colours
    // wherever the tiling starts, and the test does not depend on how the button lies on the
    // pattern.
    TBitmap Tile(2, 1, pf24bit);
    Tile.Canvas()->SetPixels(0, 0, clRed);
    Tile.Canvas()->SetPixels(1, 0, clBlue);
    Dock->SetBackground(&Tile);
    Dock->SetBackgroundOnToolbars(true);
    auto* Bar = new TToolbarKel(Form);
    Bar->SetDockedTo(Dock);
    TToolbarButtonKel* B = MakeButton(Bar, 0, 0);
    B->SetOpaque(false);
    B->SetGroupIndex(1);
    Bar->ArrangeControls();
    PumpMessages();

    // Starts at column 2 to stay clear of the border, which would add its own colours when the
    // button is hovered or down. A set is enough, as only the colours matter and not their order.
    auto Colours = [&] {
        const TShown Shown(Form, B);
        std::set<TColor> Seen;
        for (int X = 2; X < 8; ++X)
            Seen.insert(Shown.At(X, 2));
        return Seen;
    };
    EXPECT_EQ(Colours(), (std::set<TColor>{clRed, clBlue})) << "up";
    B->MouseEntered();
    PumpMessages();
    EXPECT_EQ(Colours(), (std::set<TColor>{clRed, clBlue})) << "hovered";
    EXPECT_EQ(TShown(Form, B).At(0, 0), Sys(COLOR_BTNHIGHLIGHT));
    B->MouseLeft();
    B->SetDown(true);
    PumpMessages();
    EXPECT_EQ(Colours(), (std::set<TColor>{Sys(COLOR_BTNFACE), Sys(COLOR_BTNHIGHLIGHT)}))
        << "the checkerboard";
    B->SetOpaque(true);
    B->SetAllowAllUp(true);
    B->SetDown(false);
    PumpMessages();
    EXPECT_EQ(Colours(), (std::set<TColor>{Sys(COLOR_BTNFACE)})) << "opaque";
}

// ---- resources ----

TEST_F(ButtonTest, ThousandButtonsLeaveNothingBehind) {
    auto Glyph = std::make_unique<TBitmap>(32, 16, pf24bit);
    Glyph->Canvas()->Brush()->SetColor(clFuchsia);
    Glyph->Canvas()->FillRect(Rect(0, 0, 32, 16));
    Glyph->Canvas()->Brush()->SetColor(clNavy);
    Glyph->Canvas()->FillRect(Rect(4, 4, 12, 12));
    const THookRegistryState Before = GetHookRegistryState();
    std::vector<TToolbarButtonKel*> Buttons;
    for (int I = 0; I < 1000; ++I) {
        // 16 columns and 12 rows give 192 places, so button 192 lies on button 0 again and the
        // thousand cover each other. All stay within a small area of the form.
        TToolbarButtonKel* B = MakeButton(Form, (I % 16) * 23, (I / 16 % 12) * 22);
        B->SetGlyph(Glyph.get());
        // Every third button joins group 1 and is set down, which raises the one before it. In the
        // end only button 999 is down, after many changes of state within one large group.
        B->SetGroupIndex(I % 3 == 0 ? 1 : 0);
        B->SetAllowAllUp(true);
        B->SetDown(I % 3 == 0);
        Buttons.push_back(B);
    }
    // One button is hovered when it is deleted. Its destructor has to clear the global
    // ButtonMouseInControl, which is checked after the loop.
    Buttons[5]->MouseEntered();
    Form->Repaint();
    PumpMessages();
    for (TToolbarButtonKel* B : Buttons)
        delete B;
    const THookRegistryState After = GetHookRegistryState();
    EXPECT_EQ(After.EntryCount, Before.EntryCount);
    for (int I = 0; I < 3; ++I)
        EXPECT_EQ(After.Installed[I], Before.Installed[I]) << I;
    EXPECT_EQ(ButtonMouseInControl, nullptr);
    // The fixture checks the windows (the timers) and the GDI objects.
}

// ---- the flat edit ----

namespace {

class EditTest : public ButtonTest {
protected:
    void SetUp() override {
        // The system makes its colour brushes on first use.
        for (int Index : {COLOR_BTNFACE, COLOR_WINDOW})
            GetSysColorBrush(Index);
        ButtonTest::SetUp();
    }
    TEditKel* MakeEdit(int Top) {
        auto* E = new TEditKel(Form);
        E->SetBounds(10, Top, 100, E->Height());
        E->SetParent(Form);
        return E;
    }
    // The frame as printing draws it.
    static std::vector<TColor> Frame(TEditKel* E) {
        // The four points go from the outside in: two opposite corners of the outer ring, one
        // point of the second ring and one of the third. Together they describe the 3-pixel frame,
        // and the tests compare them in this order.
        std::unique_ptr<TBitmap> Shot = CaptureWindow(E->Handle());
        const int W = E->Width(), H = E->Height();
        return {PixelAt(*Shot, 0, 0), PixelAt(*Shot, W - 1, H - 1), PixelAt(*Shot, 1, 1),
                PixelAt(*Shot, 2, 2)};
    }
};

} // namespace

TEST_F(EditTest, HeightFollowsTheFontAndColourTheEnabledState) {
    TEditKel* E = MakeEdit(10);
    EXPECT_EQ(E->Height(), 19);
    EXPECT_EQ(E->Color(), clWindow);
    // A negative height is the size of the characters without the internal leading. The line
    // height that counts for the edit is larger and depends on the font, so it is measured below
    // instead of being taken as 20.
    E->Font()->SetHeight(-20);
    TEXTMETRICA Metrics{};
    {
        // The block ends the selection before the device context goes: Font is destroyed first and
        // puts the old font back, then DC is released.
        TScreenDC DC;
        TSelection Font(DC.DC(), E->Font()->Handle());
        GetTextMetricsA(DC.DC(), &Metrics);
    }
    // The 6 is the 3-pixel frame above and below the text. By the same sum the 19 of a new edit
    // leaves 13 for the text.
    EXPECT_EQ(E->Height(), Metrics.tmHeight + 6);
    E->SetEnabled(false);
    EXPECT_EQ(E->Color(), clBtnFace);
    E->SetEnabled(true);
    EXPECT_EQ(E->Color(), clWindow);
    // The text starts inside the 3-pixel frame.
    RECT Client;
    GetClientRect(E->Handle(), &Client);
    EXPECT_EQ(Client.right, E->Width() - 6);
}

TEST_F(EditTest, FrameRisesWhenFocusedOrHoveredUnlessAnotherFlatEditHasTheFocus) {
    TEditKel* First = MakeEdit(10);
    TEditKel* Second = MakeEdit(40);
    auto* Plain = MakeChild<TEdit>(Form, 10, 80, 100, 21);
    const TColor Face = Sys(COLOR_BTNFACE), Window = Sys(COLOR_WINDOW);
    const std::vector<TColor> Idle{Face, Face, Face, Window};
    // Focus and hover give the same frame, and only its outer ring differs from the idle one: dark
    // at the top left and light at the bottom right, which looks sunken.
    const std::vector<TColor> Hot{Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT), Face, Window};
    PumpMessages();
    EXPECT_EQ(Frame(First), Idle);
    First->SetFocus();
    PumpMessages();
    EXPECT_EQ(Frame(First), Hot) << "focused";
    // The message is given directly, so the test does not depend on where the mouse is. Enter and
    // leave are paired before the focus moves on, so the later hover starts from a clean state.
    Second->Perform(CM_MOUSEENTER);
    EXPECT_EQ(Frame(Second), Idle) << "another flat edit has the focus";
    Second->Perform(CM_MOUSELEAVE);
    Plain->SetFocus();
    PumpMessages();
    EXPECT_EQ(Frame(First), Idle) << "focus gone";
    Second->Perform(CM_MOUSEENTER);
    EXPECT_TRUE(Second->Hovered());
    EXPECT_EQ(Frame(Second), Hot) << "hovered while an ordinary edit has the focus";
}

TEST_F(EditTest, RegistryFollowsTheFlatEditsAlive) {
    EXPECT_FALSE(ControlIsKelControl(nullptr));
    TEditKel* First = MakeEdit(10);
    TEditKel* Second = MakeEdit(40);
    auto* Plain = MakeChild<TEdit>(Form, 10, 80, 100, 21);
    EXPECT_TRUE(ControlIsKelControl(First));
    EXPECT_FALSE(ControlIsKelControl(Plain));
    // One flat edit is left, so its class must stay known. Forgetting the class with the first
    // edit destroyed would make Second unknown while it is still in use.
    delete First;
    EXPECT_TRUE(ControlIsKelControl(Second));
    // A class counts its descendants too.
    struct TDerivedEdit : TEditKel {
        using TEditKel::TEditKel;
    };
    auto* Derived = new TDerivedEdit(Form);
    // From here on only the derived edit is alive, and it alone has to keep the registration of
    // its base class going.
    delete Second;
    EXPECT_TRUE(ControlIsKelControl(Derived));
    delete Derived;
    // Made without an owner, so the test deletes it itself.
    auto* Probe = new TEditKel(nullptr);
    UnregisterKelControlClass(KelControlClassOf<TEditKel>());
    EXPECT_FALSE(ControlIsKelControl(Probe)) << "unregistered by hand";
    // Registered again before Probe is deleted, so that its destruction finds the registry as its
    // construction left it.
    RegisterKelControlClass(KelControlClassOf<TEditKel>());
    delete Probe;
    EXPECT_FALSE(ControlIsKelControl(Plain));
}

// ---- text in any language ----

// A caption in any language answers its accelerator, the whole character after '&', which
// the application's loop gives as its code point; the flat edit takes typed text of any script.
TEST_F(ButtonTest, CaptionsAndTheFlatEditInAnyLanguage) {
    auto* Edit = MakeChild<TEditKel>(Form, 10, 60, 300, 21);
    for (const TLanguageText& T : LanguageTexts()) {
        TToolbarButtonKel* B = MakeButton(Form, 10, 10, T.Script);
        B->SetCaption("&" + T.Text);
        Form->Perform(CM_DIALOGCHAR, CharCodeAt(T.Text, 0), 0);
        // The second character of the text is not the accelerator and must not click. The log
        // shows it: one entry for each language, not two.
        Form->Perform(CM_DIALOGCHAR, CharCodeAt(T.Text, NextCharIndex(T.Text, 0)), 0);
        // Deleted within the loop so that the buttons of earlier languages cannot answer the
        // characters of the next one.
        delete B;

        Edit->SetText("");
        Edit->SetFocus();
        const std::wstring Wide = ToWide(T.Text);
        TypeText(Wide);
        // Both sides are counted in UTF-16 units, so a character outside the basic plane counts as
        // two on each side. The result of the wait is not needed: if the time runs out, the
        // comparison below fails with the text that did arrive.
        PumpUntil([&] { return ToWide(Edit->Text()).size() >= Wide.size(); }, 2000);
        EXPECT_EQ(Edit->Text(), T.Text) << T.Script;
    }
    TLog Expected;
    for (const TLanguageText& T : LanguageTexts())
        Expected.push_back(std::string(T.Script) + " click");
    EXPECT_EQ(Log, Expected);
}

// The accessible objects of docks, toolbars and buttons read back through the platform's
// accessibility functions: the tree, names, roles, states before and after presses, the
// default action, locations and focus, and an object that outlives its window.
#include "AccessibleReader.h"
#include "ButtonBarSupport.h"

#include <algorithm>

namespace {

// Adds nothing to ButtonBarTest. It gives these tests a suite name of their own while keeping the
// fixture's bars and key helpers.
class AccessibleTest : public ButtonBarTest {};

} // namespace

TEST_F(AccessibleTest, ToolbarTellsEveryChildWithItsKindNameAndStates) {
    // Each letter makes one child, in order, and the table below shows what each turns out to be.
    // A default caption is the letter and its zero-based index, while accessible ids count from 1,
    // so "H2" is part 3.
    TToolbarKel* Bar = MakeBar("PSHDTGMXE", Top);
    Bar->SetCaption("Formatting");
    // The ampersand is left out of the accessible name but supplies the shortcut, Alt+O. The part
    // of the hint after the bar character becomes the description.
    ButtonAt(Bar, 0)->SetCaption("&Open");
    ButtonAt(Bar, 0)->SetHint("Open|Opens a file");
    // A button that shows just its glyph has no visible caption, so its name is expected from the
    // short part of the hint, "Recent files".
    ButtonAt(Bar, 6)->SetDisplayMode(dmGlyphOnly);
    ButtonAt(Bar, 6)->SetHint("Recent files|Opens a file used lately");
    TAccessiblePtr A = ClientObject(Bar->Handle());
    ASSERT_TRUE(A);

    EXPECT_EQ(RoleOf(A.get(), CHILDID_SELF), ROLE_SYSTEM_TOOLBAR);
    EXPECT_EQ(NameOf(A.get(), CHILDID_SELF), "Formatting");
    long Count = 0;
    ASSERT_EQ(A->get_accChildCount(&Count), S_OK);
    ASSERT_EQ(Count, 9);

    VARIANT Children[9];
    LONG Got = 0;
    ASSERT_EQ(AccessibleChildren(A.get(), 0, 9, Children, &Got), S_OK);
    ASSERT_EQ(Got, 9);
    // The eight windowless children come back as plain numbers, which are the ids passed to the
    // later calls. The edit in ninth place comes back as an object.
    for (int I = 0; I < 8; ++I) {
        EXPECT_EQ(Children[I].vt, VT_I4) << I;
        EXPECT_EQ(Children[I].lVal, I + 1) << I;
    }
    EXPECT_EQ(Children[8].vt, VT_DISPATCH) << "the flat edit is an object of its own window";
    // An object child arrives with a reference that the caller owns, and clearing the variant
    // releases it.
    VariantClear(&Children[8]);

    struct TExpected {
        long Role;
        const char* Name;
        long Has;
        long HasNot;
    };
    constexpr long Hidden = STATE_SYSTEM_INVISIBLE;
    const TExpected Expected[] = {
        {ROLE_SYSTEM_PUSHBUTTON, "Open", STATE_SYSTEM_FOCUSABLE, Hidden | STATE_SYSTEM_UNAVAILABLE},
        {ROLE_SYSTEM_SEPARATOR, "", 0, STATE_SYSTEM_FOCUSABLE},
        {ROLE_SYSTEM_PUSHBUTTON, "H2", Hidden, STATE_SYSTEM_FOCUSABLE},
        {ROLE_SYSTEM_PUSHBUTTON, "D3", STATE_SYSTEM_UNAVAILABLE, STATE_SYSTEM_FOCUSABLE},
        {ROLE_SYSTEM_CHECKBUTTON, "T4", 0, STATE_SYSTEM_CHECKED},
        {ROLE_SYSTEM_CHECKBUTTON, "G5", 0, STATE_SYSTEM_CHECKED},
        {ROLE_SYSTEM_BUTTONDROPDOWN, "Recent files", STATE_SYSTEM_HASPOPUP, 0},
        {ROLE_SYSTEM_SPLITBUTTON, "X7", STATE_SYSTEM_HASPOPUP, STATE_SYSTEM_PRESSED},
    };
    for (long Id = 1; Id <= 8; ++Id) {
        const TExpected& E = Expected[Id - 1];
        SCOPED_TRACE("part " + std::to_string(Id));
        EXPECT_EQ(RoleOf(A.get(), Id), E.Role);
        EXPECT_EQ(NameOf(A.get(), Id), E.Name);
        const long State = StateOf(A.get(), Id);
        // Every bit in Has must be set and none of those in HasNot. The disabled button in part 4,
        // for example, must report unavailable and must not report focusable. Bits in neither mask
        // are left unchecked.
        EXPECT_EQ(State & E.Has, E.Has);
        EXPECT_EQ(State & E.HasNot, 0);
    }

    BSTR Text = nullptr;
    EXPECT_EQ(A->get_accDescription(Part(1), &Text), S_OK);
    EXPECT_EQ(Narrow(Text), "Opens a file");
    EXPECT_EQ(A->get_accKeyboardShortcut(Part(1), &Text), S_OK);
    EXPECT_EQ(Narrow(Text), "Alt+O");
    EXPECT_EQ(A->get_accDescription(Part(7), &Text), S_OK);
    EXPECT_EQ(Narrow(Text), "Opens a file used lately");
    EXPECT_EQ(A->get_accDefaultAction(Part(1), &Text), S_OK);
    EXPECT_EQ(Narrow(Text), "Press");
    // The bar has nine children, so 10 is the first id past the end.
    EXPECT_EQ(A->get_accName(Part(10), &Text), E_INVALIDARG) << "no such part";

    EXPECT_EQ(StateOf(A.get(), 1) & STATE_SYSTEM_OFFSCREEN, 0);
    Bar->Hide();
    PumpMessages();
    // Hiding the bar keeps its object alive. The button becomes offscreen because its bar is not
    // showing, while the bar itself reports invisible.
    EXPECT_EQ(StateOf(A.get(), 1) & STATE_SYSTEM_OFFSCREEN, STATE_SYSTEM_OFFSCREEN)
        << "on a bar that is not shown";
    EXPECT_EQ(StateOf(A.get(), CHILDID_SELF) & STATE_SYSTEM_INVISIBLE, STATE_SYSTEM_INVISIBLE);
}

TEST_F(AccessibleTest, StatesFollowPressesAndTheKeyboard) {
    TToolbarKel* Bar = MakeBar("PTGG", Top);
    TAccessiblePtr A = ClientObject(Bar->Handle());
    ASSERT_TRUE(A);
    EXPECT_EQ(StateOf(A.get(), 1) & (STATE_SYSTEM_FOCUSED | STATE_SYSTEM_HOTTRACKED), 0);

    EnterBars();
    // Both bits are masked out together and compared with their sum, so the button must be focused
    // and hot at the same time.
    EXPECT_EQ(StateOf(A.get(), 1) & (STATE_SYSTEM_FOCUSED | STATE_SYSTEM_HOTTRACKED),
              STATE_SYSTEM_FOCUSED | STATE_SYSTEM_HOTTRACKED);
    VARIANT Focus;
    ASSERT_EQ(A->get_accFocus(&Focus), S_OK);
    EXPECT_EQ(Focus.lVal, 1);

    TInputScript Held;
    // The check runs as a script step between key down and key up, because the pressed state lasts
    // just as long as the key is held.
    Held.KeyDown(VK_SPACE).Call([&] {
        EXPECT_EQ(StateOf(A.get(), 1) & STATE_SYSTEM_PRESSED, STATE_SYSTEM_PRESSED);
    });
    Held.KeyUp(VK_SPACE);
    ASSERT_TRUE(Held.Run());
    EXPECT_EQ(StateOf(A.get(), 1) & STATE_SYSTEM_PRESSED, 0);

    // Right moves from part 1 to the toggle button in part 2, and Space presses it down.
    Keys({VK_RIGHT, VK_SPACE});
    EXPECT_EQ(StateOf(A.get(), 2) & STATE_SYSTEM_CHECKED, STATE_SYSTEM_CHECKED);
    EXPECT_EQ(StateOf(A.get(), 1) & STATE_SYSTEM_FOCUSED, 0);
    ASSERT_EQ(A->get_accFocus(&Focus), S_OK);
    EXPECT_EQ(Focus.lVal, 2);
    // The keys press part 3 and then part 4. Both belong to one group, so pressing the second has
    // to release the first.
    Keys({VK_RIGHT, VK_SPACE, VK_RIGHT, VK_SPACE});
    EXPECT_EQ(StateOf(A.get(), 3) & STATE_SYSTEM_CHECKED, 0) << "its group's other went down";
    EXPECT_EQ(StateOf(A.get(), 4) & STATE_SYSTEM_CHECKED, STATE_SYSTEM_CHECKED);

    Keys({VK_ESCAPE});
    // S_FALSE is a success code meaning that no child has the focus, so the exact value is
    // compared.
    ASSERT_EQ(A->get_accFocus(&Focus), S_FALSE) << "the focus is outside the toolbar";
}

TEST_F(AccessibleTest, DefaultActionPressesTheButton) {
    TToolbarKel* Bar = MakeBar("PTD", Top);
    TAccessiblePtr A = ClientObject(Bar->Handle());
    ASSERT_TRUE(A);
    // The call returns before the click has happened. The log is still empty until the messages
    // are pumped, so each check of an effect has to come after PumpMessages.
    EXPECT_EQ(A->accDoDefaultAction(Part(1)), S_OK);
    EXPECT_TRUE(Log.empty()) << "posted: a client does not wait for the click";
    PumpMessages();
    EXPECT_EQ(Log, (TLog{"P0"}));
    EXPECT_EQ(A->accDoDefaultAction(Part(2)), S_OK);
    PumpMessages();
    EXPECT_EQ(StateOf(A.get(), 2) & STATE_SYSTEM_CHECKED, STATE_SYSTEM_CHECKED);
    EXPECT_EQ(A->accDoDefaultAction(Part(3)), DISP_E_MEMBERNOTFOUND) << "disabled";
    // The bar itself has no default action, so it answers with the same code as the disabled
    // button.
    EXPECT_EQ(A->accDoDefaultAction(Part(CHILDID_SELF)), DISP_E_MEMBERNOTFOUND);
}

TEST_F(AccessibleTest, LocationsAndHitTestsMatchTheButtons) {
    TToolbarKel* Bar = MakeBar("PSPP", Top);
    TAccessiblePtr A = ClientObject(Bar->Handle());
    ASSERT_TRUE(A);
    // Ids follow the order of the items on the bar, so id 1 is Items[0] and id 4 is Items[3]. The
    // separator in second place counts too.
    const std::vector<TControl*> Items = Bar->ItemsInOrder();
    for (long Id = 1; Id <= 4; ++Id) {
        TControl* C = Items[static_cast<std::size_t>(Id - 1)];
        const TPoint Origin = C->ClientToScreen({0, 0});
        long L = 0, T = 0, W = 0, H = 0;
        ASSERT_EQ(A->accLocation(&L, &T, &W, &H, Part(Id)), S_OK);
        EXPECT_EQ(L, Origin.X) << Id;
        EXPECT_EQ(T, Origin.Y) << Id;
        EXPECT_EQ(W, C->Width()) << Id;
        EXPECT_EQ(H, C->Height()) << Id;
        VARIANT Hit;
        // The point tested is the middle of the rectangle just reported, so location and hit test
        // are checked against each other for each id.
        ASSERT_EQ(A->accHitTest(Origin.X + W / 2, Origin.Y + H / 2, &Hit), S_OK);
        EXPECT_EQ(Hit.lVal, Id);
    }
    VARIANT Hit;
    EXPECT_EQ(A->accHitTest(-5000, -5000, &Hit), S_FALSE);
}

TEST_F(AccessibleTest, DockIsAGroupingOfItsBarsInRowOrder) {
    // The bar for the second row is made first, so an object that listed bars by creation would
    // give "Drawing" first and fail.
    TToolbarKel* Second = MakeBar("P", Top, 1);
    TToolbarKel* First = MakeBar("P", Top, 0);
    First->SetCaption("Standard");
    Second->SetCaption("Drawing");
    TAccessiblePtr A = ClientObject(Top->Handle());
    ASSERT_TRUE(A);
    EXPECT_EQ(RoleOf(A.get(), CHILDID_SELF), ROLE_SYSTEM_GROUPING);
    EXPECT_EQ(NameOf(A.get(), CHILDID_SELF), "Top dock");
    long Count = 0;
    ASSERT_EQ(A->get_accChildCount(&Count), S_OK);
    ASSERT_EQ(Count, 2);
    EXPECT_EQ(NameOf(A.get(), 1), "Standard");
    EXPECT_EQ(NameOf(A.get(), 2), "Drawing");
    EXPECT_EQ(RoleOf(A.get(), 2), ROLE_SYSTEM_TOOLBAR);

    VARIANT Children[2];
    LONG Got = 0;
    ASSERT_EQ(AccessibleChildren(A.get(), 0, 2, Children, &Got), S_OK);
    ASSERT_EQ(Got, 2);
    for (VARIANT& V : Children) {
        EXPECT_EQ(V.vt, VT_DISPATCH);
        // Each bar came back as an object reference, which has to be released here.
        VariantClear(&V);
    }
    // The bar's own object answers for its window.
    TAccessiblePtr Bar = ClientObject(First->Handle());
    EXPECT_EQ(NameOf(Bar.get(), CHILDID_SELF), "Standard");
}

TEST_F(AccessibleTest, ObjectKeptPastItsWindowSaysSo) {
    TToolbarKel* Bar = MakeBar("PP", Top);
    TAccessiblePtr A = ClientObject(Bar->Handle());
    ASSERT_TRUE(A);
    // The test still holds a reference, so the accessible object outlives the bar. It must notice
    // that the bar is gone and answer with an error rather than reach into freed memory.
    delete Bar;
    long Count = 0;
    EXPECT_EQ(A->get_accChildCount(&Count), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(A->accDoDefaultAction(Part(1)), CO_E_OBJNOTCONNECTED);
}

// ---- WinEvents ----

namespace {

// One caught event. The defaulted comparison covers all four fields, so a match needs the right
// window and child as well as the right event.
struct TWinEvent {
    DWORD Event;
    HWND Wnd;
    LONG Object;
    LONG Child;
    friend bool operator==(const TWinEvent&, const TWinEvent&) = default;
};

// The focus, state and name events of this process, caught out of context while the test
// pumps its messages.
class TWinEventLog {
public:
    TWinEventLog() {
        // Set before the hook is installed, since the callback finds its log through this pointer.
        Current = this;
        // The hook takes a whole range of event codes, so Events also collects the kinds that lie
        // between focus and name change. Out of context, the events are delivered through this
        // thread's message loop, which is why nothing arrives until the test pumps.
        FHook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_NAMECHANGE, nullptr, Caught,
                                GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    }
    ~TWinEventLog() {
        // Unhook first, so that no callback is still expected when the pointer is cleared.
        if (FHook) UnhookWinEvent(FHook);
        Current = nullptr;
    }
    // A copy would unhook the same hook twice and clear the shared pointer under the other object.
    TWinEventLog(const TWinEventLog&) = delete;
    TWinEventLog& operator=(const TWinEventLog&) = delete;

    bool Hooked() const { return FHook != nullptr; }
    // Pumps until the event came; true when it did.
    bool Saw(const TWinEvent& Expected) {
        // Looks through everything gathered since Events was last cleared, so an event that came
        // earlier counts too. Clear Events first when just a new one should match.
        return PumpUntil([&] {
            return std::find(Events.begin(), Events.end(), Expected) != Events.end();
        }, 1000);
    }
    std::vector<TWinEvent> Events;

private:
    static void CALLBACK Caught(HWINEVENTHOOK, DWORD Event, HWND Wnd, LONG Object, LONG Child,
                                DWORD, DWORD) {
        if (Current) Current->Events.push_back({Event, Wnd, Object, Child});
    }
    // The hook's callback receives no user data, so it finds the log through this static pointer.
    // That allows one log at a time.
    static inline TWinEventLog* Current = nullptr;
    HWINEVENTHOOK FHook = nullptr;
};

} // namespace

TEST_F(AccessibleTest, FocusStateAndNameChangesRaiseWinEvents) {
    TToolbarKel* Bar = MakeBar("PST", Top);
    const HWND Wnd = Bar->Handle();
    // This local hides the fixture's own Log, which records button clicks.
    TWinEventLog Log;
    ASSERT_TRUE(Log.Hooked());

    EnterBars();
    EXPECT_TRUE(Log.Saw({EVENT_OBJECT_FOCUS, Wnd, OBJID_CLIENT, 1})) << "the hot button";
    Keys({VK_RIGHT});
    // Part 2 is the separator, so Right goes from part 1 straight to part 3.
    EXPECT_TRUE(Log.Saw({EVENT_OBJECT_FOCUS, Wnd, OBJID_CLIENT, 3})) << "past the separator";

    Log.Events.clear();
    Keys({VK_SPACE});
    EXPECT_TRUE(Log.Saw({EVENT_OBJECT_STATECHANGE, Wnd, OBJID_CLIENT, 3})) << "toggled down";

    ButtonAt(Bar, 0)->SetCaption("Renamed");
    EXPECT_TRUE(Log.Saw({EVENT_OBJECT_NAMECHANGE, Wnd, OBJID_CLIENT, 1}));
    Bar->SetCaption("Renamed bar");
    EXPECT_TRUE(Log.Saw({EVENT_OBJECT_NAMECHANGE, Wnd, OBJID_CLIENT, CHILDID_SELF}));
}

// ---- floating bars ----

TEST_F(AccessibleTest, FloatingBarsTitleBarOffersItsCloseButton) {
    TToolbarKel* Bar = MakeBar("P", nullptr);
    Bar->SetCaption("Drawing");
    bool Refuse = true;
    // The handler reads Refuse by reference, so the test can change the answer later without
    // setting a new handler.
    Bar->OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = !Refuse; };
    Bar->OnClose = [this](TObject*) { Log.push_back("closed"); };
    TAccessiblePtr Title = ObjectOf(Bar->Handle(), OBJID_TITLEBAR);
    ASSERT_TRUE(Title);
    EXPECT_EQ(RoleOf(Title.get(), CHILDID_SELF), ROLE_SYSTEM_TITLEBAR);
    EXPECT_EQ(NameOf(Title.get(), CHILDID_SELF), "Drawing");
    long Count = 0;
    ASSERT_EQ(Title->get_accChildCount(&Count), S_OK);
    ASSERT_EQ(Count, 1);
    EXPECT_EQ(NameOf(Title.get(), 1), "Close");
    EXPECT_EQ(RoleOf(Title.get(), 1), ROLE_SYSTEM_PUSHBUTTON);

    RECT W;
    GetWindowRect(Bar->Handle(), &W);
    // The close rectangle is relative to the window's corner, while accessible locations are in
    // screen coordinates, hence the shift by the window's position.
    const TRect Close = FloatingCloseRect(Bar, true).Translated(W.left, W.top);
    long L = 0, T = 0, Wd = 0, H = 0;
    ASSERT_EQ(Title->accLocation(&L, &T, &Wd, &H, Part(1)), S_OK);
    EXPECT_EQ(Bounds(L, T, Wd, H), Close);
    VARIANT Hit;
    // Two pixels in from the corner keeps the point clear of the rectangle's edge.
    ASSERT_EQ(Title->accHitTest(Close.Left + 2, Close.Top + 2, &Hit), S_OK);
    EXPECT_EQ(Hit.lVal, 1);

    // The system's window object (OBJID_WINDOW) would carry the caption too, from the window's
    // text; Wine's answers no name at all, so it is not read here.
    ASSERT_EQ(Title->accDoDefaultAction(Part(1)), S_OK);
    PumpMessages();
    EXPECT_TRUE(Bar->Visible()) << "the close query refused";
    Refuse = false;
    ASSERT_EQ(Title->accDoDefaultAction(Part(1)), S_OK);
    PumpMessages();
    EXPECT_FALSE(Bar->Visible());
    // A single entry shows that the refused attempt did not fire OnClose.
    EXPECT_EQ(Log, (TLog{"closed"}));
}

TEST_F(AccessibleTest, DockedBarHasNoTitleBarOfItsOwn) {
    TToolbarKel* Bar = MakeBar("P", Top);
    // The system's own answers, where it has one (Wine has none).
    IAccessible* Title = nullptr;
    if (FAILED(AccessibleObjectFromWindow(Bar->Handle(), static_cast<DWORD>(OBJID_TITLEBAR),
                                          __uuidof(IAccessible), reinterpret_cast<void**>(&Title))))
        return;
    TAccessiblePtr Held(Title);
    EXPECT_NE(NameOf(Title, CHILDID_SELF), Bar->Caption()) << "no caption band of the bar's";
}

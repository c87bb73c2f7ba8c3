// The caption's mouse by scripted input: caption buttons pressed and dragged off, the system
// menu from the icon and from a right click, double clicks, maximized and minimized forms.
#include "CaptionSupport.h"
#include "vcl/Dpi.h"

#include <algorithm>

namespace {

// Turns the centre of a button's bounds into a screen point, since the input scripts and ClickAt
// work in screen coordinates. The bounds are read at the time of the call, so after the form
// changes its state the tests run CalculateCaption before they come here again.
TPoint ButtonPoint(TVeskCaption* Caption, TVeskCaptionSystemButtonKind Kind) {
    return ScreenOf(Caption->Form(), CentreOf(Caption->Button(Kind)->DBounds()));
}

// Keeps only the two bits that make an item unavailable, so 0 means the item can be chosen. For a
// command the menu doesn't have, GetMenuState gives -1, which has both bits set, so a check for an
// enabled item fails on a missing one too.
UINT ItemState(HMENU Menu, UINT Command) {
    return GetMenuState(Menu, Command, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED);
}

// A point on a minimized form's caption text near its left end, where a press grips the form.
// At a high DPI the text may be a few pixels wide between the icon and the buttons.
TPoint MinimizedGrip(TCustomForm* Form, TVeskCaption* Caption) {
    const TRect& Text = Caption->TextRect();
    // The inset is the scaled 4, but at most half of the text's width. When the scaled value comes
    // to 8 and the text is only 6 wide, 3 is taken and the press still lands on the text.
    const int In = std::min(ScaleToDpi(4, Form->CurrentDpi()), Text.Width() / 2);
    return ScreenOf(Form, {Text.Left + In, CentreOf(Text).Y});
}

// Closing the form only counts.
struct TCloseCounter {
    explicit TCloseCounter(TCustomForm* Form) {
        // The handler holds a pointer to this counter, so the counter has to stay where it is, not
        // copied or moved, for as long as the form may close.
        Form->OnClose = [this](TObject*, TCloseAction& Action) {
            ++Closes;
            // Refusing the close keeps the form alive, so one test can press the button several
            // times and still look at the form afterwards.
            Action = caNone;
        };
    }
    int Closes = 0;
};

} // namespace

TEST_F(CaptionTest, CaptionButtonPressedDraggedOffAndReleased) {
    TVeskCaption* Caption = Wear(Form);
    TCloseCounter Counter(Form);
    TVeskCaptionSystemButton* Close = Caption->Button(sbClose);
    const TPoint On = ButtonPoint(Caption, sbClose);
    const TPoint Off = ScreenOf(Form, CentreOf(Caption->TextRect()));
    // Just right of the button still counts for close.
    const TPoint RightEdge =
        ScreenOf(Form, {Close->DLeft() + Close->DWidth() + 1, Close->DTop() + 2});
    // RightEdge lies two columns past the button. With a left of 100 and a width of 16 the last
    // column is 115 and the point is at 117.
    const struct {
        const char* Name;
        std::vector<TPoint> Path; // after the press; released at the last point
        int Closes;
    } Cases[] = {
        {"released over", {On}, 1},
        {"released off", {Off}, 0},
        {"off and back", {Off, On}, 1},
        {"2 pixels to the right", {RightEdge}, 1},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Counter.Closes = 0;
        // Holds one state after the press and one after each move, so entry I + 1 belongs to
        // Path[I].
        std::vector<bool> PressedAt;
        TInputScript Script;
        // The state is sampled by the script itself, between its inputs, because the button is
        // held down only while the script runs.
        Script.MoveTo(On).Press().Call([&] { PressedAt.push_back(Close->Pressed()); });
        for (TPoint P : C.Path)
            Script.MoveTo(P).Call([&] { PressedAt.push_back(Close->Pressed()); });
        Script.Release();
        EXPECT_TRUE(Script.Run());
        // Messages still in the queue are handled before the closes are counted.
        PumpMessages();
        EXPECT_EQ(Counter.Closes, C.Closes);
        EXPECT_FALSE(Close->Pressed());
        EXPECT_FALSE(Close->Tracking());
        // A capture left behind would take the mouse input of the next case.
        EXPECT_EQ(GetCapture(), nullptr);
        // Must stop the test on failure, as the loop below indexes PressedAt by the path's length.
        ASSERT_EQ(PressedAt.size(), C.Path.size() + 1);
        EXPECT_TRUE(PressedAt[0]);
        // The button should show pressed at every point but Off. The path Off, On therefore
        // expects false and then true, and RightEdge expects true.
        for (std::size_t I = 0; I < C.Path.size(); ++I)
            EXPECT_EQ(PressedAt[I + 1], C.Path[I] != Off) << "shown pressed only over it";
    }
}

TEST_F(CaptionTest, EscapeEndsAButtonPressWithoutAClick) {
    TVeskCaption* Caption = Wear(Form);
    TCloseCounter Counter(Form);
    TInputScript Script;
    // The mouse doesn't leave the button, so without Escape this release would count one close, as
    // in the case "released over". Escape has to end the press before the release comes.
    Script.MoveTo(ButtonPoint(Caption, sbClose)).Press().Key(VK_ESCAPE).Release();
    EXPECT_TRUE(Script.Run());
    PumpMessages();
    EXPECT_EQ(Counter.Closes, 0);
    EXPECT_FALSE(Caption->Button(sbClose)->Pressed());
}

TEST_F(CaptionTest, MinimizeAndMaximizeButtons) {
    TVeskCaption* Caption = Wear(Form);
    HWND Wnd = Form->Handle();
    ClickAt(ButtonPoint(Caption, sbMaximize));
    EXPECT_TRUE(IsZoomed(Wnd));
    // Maximizing moves the buttons, so the layout is worked out again before ButtonPoint reads the
    // bounds for the next click.
    Caption->CalculateCaption();
    ClickAt(ButtonPoint(Caption, sbMaximize));
    EXPECT_FALSE(IsZoomed(Wnd)) << "the maximize button restores a maximized form";
    Caption->CalculateCaption();
    ClickAt(ButtonPoint(Caption, sbMinimize));
    EXPECT_TRUE(IsIconic(Wnd));
}

TEST_F(CaptionTest, MissingMaximizeIconDisablesItsButtonAndDoubleClick) {
    // biMinimize stays in the set: as in the system's own caption, one button of the pair is shown
    // disabled while the other can be used.
    Form->SetBorderIcons({biSystemMenu, biMinimize});
    TVeskCaption* Caption = Wear(Form);
    TVeskCaptionSystemButton* Maximize = Caption->Button(sbMaximize);
    EXPECT_TRUE(Maximize->Visible());
    EXPECT_FALSE(Maximize->Enabled());
    ClickAt(ButtonPoint(Caption, sbMaximize));
    const TPoint Text = ScreenOf(Form, CentreOf(Caption->TextRect()));
    // Sent directly, with HTCAPTION and screen coordinates as nonclient mouse messages carry them,
    // so the result depends neither on the double click time nor on where the cursor is.
    SendMessageA(Form->Handle(), WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(Text.X, Text.Y));
    PumpMessages();
    EXPECT_FALSE(IsZoomed(Form->Handle()));
}

TEST_F(CaptionTest, DoubleClickOnTheTextMaximizesAndRestores) {
    TVeskCaption* Caption = Wear(Form);
    HWND Wnd = Form->Handle();
    auto DoubleClickText = [&] {
        // Each double click changes the form's size, so the text's centre has to be found anew
        // before the next one.
        Caption->CalculateCaption();
        const TPoint Text = ScreenOf(Form, CentreOf(Caption->TextRect()));
        SendMessageA(Wnd, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(Text.X, Text.Y));
        PumpMessages();
    };
    DoubleClickText();
    EXPECT_TRUE(IsZoomed(Wnd));
    DoubleClickText();
    EXPECT_FALSE(IsZoomed(Wnd));
}

TEST_F(CaptionTest, MaximizedFormIsNotDraggedByItsCaption) {
    TVeskCaption* Caption = Wear(Form);
    HWND Wnd = Form->Handle();
    SendMessageA(Wnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    Caption->CalculateCaption();
    RECT Before;
    GetWindowRect(Wnd, &Before);
    const TPoint Text = ScreenOf(Form, CentreOf(Caption->TextRect()));
    // A drag would start the system's move loop; it would end by the deadline's release.
    TDeadline Deadline(1500, [] { ReleaseCapture(); });
    TInputScript Script;
    // The move is far longer than the few pixels that usually start a drag, so a caption that
    // allowed dragging here would show it.
    Script.MoveTo(Text).Press().MoveTo({Text.X + 40, Text.Y + 30}).Release();
    EXPECT_TRUE(Script.Run());
    // Checked apart from the rectangle: a move loop ended by the deadline could leave the form
    // where it was and still be wrong.
    EXPECT_FALSE(Deadline.Expired());
    RECT After;
    GetWindowRect(Wnd, &After);
    EXPECT_TRUE(EqualRect(&Before, &After));
}

TEST_F(CaptionTest, SystemMenuItemsFollowTheFormsState) {
    TVeskCaption* Caption = Wear(Form);
    HWND Wnd = Form->Handle();
    // Filled in by VeskGetMenu in each case before anything reads it.
    HMENU Menu;
    const struct {
        const char* Name;
        std::function<void()> Prepare;
        UINT Default;
        std::vector<UINT> Grayed, Enabled;
    } Cases[] = {
        {"normal", [] {}, SC_CLOSE, {SC_RESTORE}, {SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}},
        {"maximized",
         [&] { SendMessageA(Wnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0); },
         SC_RESTORE,
         {SC_SIZE, SC_MOVE, SC_MAXIMIZE},
         {SC_RESTORE, SC_MINIMIZE}},
        {"minimize button disabled",
         [&] {
             // The case before left the form maximized, so it is restored first. The cases share
             // one form and depend on their order.
             SendMessageA(Wnd, WM_SYSCOMMAND, SC_RESTORE, 0);
             // Only the caption's button is disabled, not the form's border icon, and the menu
             // item has to follow the button.
             Caption->Button(sbMinimize)->SetEnabled(false);
         },
         SC_CLOSE,
         {SC_RESTORE, SC_MINIMIZE},
         {SC_MAXIMIZE}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        C.Prepare();
        Caption->VeskGetMenu(Menu);
        // FALSE asks for the window's current menu. TRUE would reset it to the system's standard
        // one and lose the states under test.
        EXPECT_EQ(Menu, GetSystemMenu(Wnd, FALSE)) << "the form's own menu";
        // FALSE makes the result a command and not a position. With flags of 0 a disabled item is
        // passed over, so a match also shows that the default item can be chosen.
        EXPECT_EQ(GetMenuDefaultItem(Menu, FALSE, 0), C.Default);
        for (UINT Command : C.Grayed)
            EXPECT_NE(ItemState(Menu, Command), 0u) << Command;
        for (UINT Command : C.Enabled)
            EXPECT_EQ(ItemState(Menu, Command), 0u) << Command;
    }
}

TEST_F(CaptionTest, IconClickOpensTheSystemMenuUnderTheIcon) {
    TVeskCaption* Caption = Wear(Form);
    TCloseCounter Counter(Form);
    RECT MenuRect{};
    TInputScript Script;
    // The script waits for the menu's window before it goes on, so the rectangle is taken from an
    // open menu and Escape goes to that menu. "#32768" is the system's window class for menus.
    Script.MoveTo(ScreenOf(Form, CentreOf(Caption->IconRect())))
        .Press()
        .Release()
        .WaitFor(MenuShown)
        .Call([&] { GetWindowRect(FindThreadWindow("#32768"), &MenuRect); })
        .Key(VK_ESCAPE);
    EXPECT_TRUE(Script.Run());
    PumpMessages();
    EXPECT_FALSE(MenuShown());
    const TPoint Below =
        ScreenOf(Form, {Caption->CaptionRect().Left, Caption->CaptionRect().Bottom});
    // The menu hangs from the lower left corner of the whole caption, not of the icon's rectangle.
    EXPECT_EQ(MenuRect.left, Below.X);
    EXPECT_EQ(MenuRect.top, Below.Y);
    // Only the release of a second click on the icon in time closes the form.
    PumpFor(GetDoubleClickTime() + 50);
    // With a double click time of 500 ms the wait above lasts 550, so this click can't count as
    // the second one, and it lies on the text besides.
    ClickAt(ScreenOf(Form, CentreOf(Caption->TextRect())));
    EXPECT_EQ(Counter.Closes, 0);
}

TEST_F(CaptionTest, SecondIconClickInTimeClosesMenuAndForm) {
    TVeskCaption* Caption = Wear(Form);
    TCloseCounter Counter(Form);
    const TPoint Icon = ScreenOf(Form, CentreOf(Caption->IconRect()));
    TInputScript Script(TInputScript::imSendInput, 20);
    // The second press comes at the same point while the menu is open, so one click has to end the
    // menu and also count as the second on the icon.
    Script.MoveTo(Icon).Press().Release().WaitFor(MenuShown).Press().Release();
    // Ends a menu that stays open, so that a failure is reported and the test doesn't hang in the
    // menu's loop.
    TDeadline Deadline(3000, [] { EndMenu(); });
    EXPECT_TRUE(Script.Run());
    // The close may arrive after the script has ended. Pumping stops at the first close or when
    // the limit runs out.
    PumpUntil([&] { return Counter.Closes > 0; }, 1000);
    EXPECT_FALSE(MenuShown());
    EXPECT_EQ(Counter.Closes, 1);
}

TEST_F(CaptionTest, RightClickShowsTheSystemMenuAtTheCursor) {
    TVeskCaption* Caption = Wear(Form);
    const TPoint Text = ScreenOf(Form, CentreOf(Caption->TextRect()));
    RECT MenuRect{};
    TInputScript Script;
    Script.MoveTo(Text)
        .Press(mbRight)
        .Release(mbRight)
        .WaitFor(MenuShown)
        .Call([&] { GetWindowRect(FindThreadWindow("#32768"), &MenuRect); })
        .Key(VK_ESCAPE);
    EXPECT_TRUE(Script.Run());
    PumpMessages();
    // Here the menu's corner is the clicked point itself, where a click on the icon puts it below
    // the caption.
    EXPECT_EQ(MenuRect.left, Text.X);
    EXPECT_EQ(MenuRect.top, Text.Y);
}

TEST_F(CaptionTest, MinimizedMdiChildIsDraggedAndClicked) {
    TMdiForms Mdi = MakeMdiForms();
    TForm* Child = Mdi.Child;
    TVeskCaption* Caption = Wear(Child);
    HWND Wnd = Child->Handle();
    SendMessageA(Wnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    PumpMessages();
    ASSERT_TRUE(IsIconic(Wnd));
    // The minimized form has a layout of its own, and MinimizedGrip reads the text rectangle from
    // it.
    Caption->CalculateCaption();
    RECT Before;
    GetWindowRect(Wnd, &Before);
    const TPoint Grip = MinimizedGrip(Child, Caption);
    TInputScript Drag;
    // The window has to follow the mouse exactly, 30 to the right and 40 up. Minimized children
    // usually stand at the bottom of the frame's client area, so the way up is free.
    Drag.MoveTo(Grip).Press().MoveSmoothly({Grip.X + 30, Grip.Y - 40}, 3).Release();
    EXPECT_TRUE(Drag.Run());
    PumpMessages();
    RECT After;
    GetWindowRect(Wnd, &After);
    EXPECT_EQ(After.left - Before.left, 30);
    EXPECT_EQ(After.top - Before.top, -40);
    EXPECT_TRUE(IsIconic(Wnd));
    WINDOWPLACEMENT Placement{};
    Placement.length = sizeof(Placement);
    GetWindowPlacement(Wnd, &Placement);
    // A child's ptMinPosition is in its parent's client coordinates, while GetWindowRect gives
    // screen ones. With the client area's origin at 100, 100, a window at 130, 560 should be
    // stored as 30, 460.
    POINT Min{After.left, After.top};
    ScreenToClient(GetParent(Wnd), &Min);
    EXPECT_EQ(Placement.ptMinPosition.x, Min.x);
    EXPECT_EQ(Placement.ptMinPosition.y, Min.y);
    EXPECT_EQ(GetCapture(), nullptr);

    // A click without a move shows the menu below it.
    const TPoint Now = MinimizedGrip(Child, Caption);
    bool Shown = false;
    TInputScript Click;
    // Now was measured after the drag, because the old grip is off by the distance the window
    // moved.
    Click.MoveTo(Now)
        .Press()
        .Release()
        .WaitFor(MenuShown)
        .Call([&] { Shown = true; })
        .Key(VK_ESCAPE);
    EXPECT_TRUE(Click.Run());
    PumpMessages();
    EXPECT_TRUE(Shown);
    // A single click opens the menu but must not restore the form.
    EXPECT_TRUE(IsIconic(Wnd));
}

TEST_F(CaptionTest, MenuCommandsBecomeSystemCommands) {
    Wear(Form);
    HWND Wnd = Form->Handle();
    // A menu's choice arrives as WM_COMMAND with the SC_ value, which the system's default
    // handling ignores. The form changes its state only if the message is passed on as a system
    // command.
    SendMessageA(Wnd, WM_COMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(IsZoomed(Wnd));
    SendMessageA(Wnd, WM_COMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsZoomed(Wnd));
    SendMessageA(Wnd, WM_COMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(Wnd));
}

TEST_F(CaptionTest, MdiChildShowsNoMenuOnARightClick) {
    TMdiForms Mdi = MakeMdiForms();
    TVeskCaption* Caption = Wear(Mdi.Child);
    HWND Wnd = Mdi.Child->Handle();
    const TPoint Text = ScreenOf(Mdi.Child, CentreOf(Caption->TextRect()));
    bool Shown = false;
    // Were a menu to open, the deadline would find it and close it.
    TDeadline Deadline(800, [&] {
        // Read before EndMenu, which would otherwise hide that a menu had been open.
        Shown = MenuShown();
        EndMenu();
    });
    // The messages below are made by hand, so the cursor is put at their point for code that asks
    // where it is.
    SetCursorPos(Text.X, Text.Y);
    // The press goes on to the system, which waits for the release with only mouse messages
    // taken from the queue: the release is there already.
    POINT Client{Text.X, Text.Y};
    // WM_RBUTTONUP carries client coordinates, the nonclient messages below screen ones.
    ScreenToClient(Wnd, &Client);
    PostMessageA(Wnd, WM_RBUTTONUP, 0, MAKELPARAM(Client.x, Client.y));
    SendMessageA(Wnd, WM_NCRBUTTONDOWN, HTCAPTION, MAKELPARAM(Text.X, Text.Y));
    SendMessageA(Wnd, WM_NCRBUTTONUP, HTCAPTION, MAKELPARAM(Text.X, Text.Y));
    PumpFor(100);
    EXPECT_FALSE(Shown);
    EXPECT_FALSE(MenuShown());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(CaptionTest, MaximizeButtonOfAMinimizedFormKeepsItsRestorePlacement) {
    TMdiForms Mdi = MakeMdiForms();
    TVeskCaption* Caption = Wear(Mdi.Child);
    HWND Wnd = Mdi.Child->Handle();
    WINDOWPLACEMENT Before{};
    // The API asks for the structure's length to be set before the call.
    Before.length = sizeof(Before);
    GetWindowPlacement(Wnd, &Before);
    SendMessageA(Wnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    PumpMessages();
    Caption->CalculateCaption();
    // A hidden button would make the click below meaningless, so the test stops here.
    ASSERT_TRUE(Caption->Button(sbMaximize)->Visible());
    ClickAt(ButtonPoint(Caption, sbMaximize));
    EXPECT_TRUE(IsZoomed(Wnd));
    SendMessageA(Wnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    WINDOWPLACEMENT After{};
    After.length = sizeof(After);
    GetWindowPlacement(Wnd, &After);
    // Going from minimized straight to maximized must not overwrite the normal rectangle with the
    // minimized one, or the restore would bring back a wrong size and place.
    EXPECT_TRUE(EqualRect(&Before.rcNormalPosition, &After.rcNormalPosition));
}

TEST_F(CaptionTest, DoubleClickInTheMenuOfAMinimizedFormRestoresIt) {
    TMdiForms Mdi = MakeMdiForms();
    TVeskCaption* Caption = Wear(Mdi.Child);
    HWND Wnd = Mdi.Child->Handle();
    SendMessageA(Wnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    PumpMessages();
    Caption->CalculateCaption();
    const TPoint Grip = MinimizedGrip(Mdi.Child, Caption);
    TDeadline Deadline(3000, [] { EndMenu(); });
    TInputScript Script(TInputScript::imSendInput, 20);
    // The same two clicks that close a form from its icon should restore a minimized one from its
    // text.
    Script.MoveTo(Grip).Press().Release().WaitFor(MenuShown).Press().Release();
    EXPECT_TRUE(Script.Run());
    PumpUntil([&] { return !IsIconic(Wnd); }, 1000);
    EXPECT_FALSE(IsIconic(Wnd));
    EXPECT_FALSE(MenuShown());
}

TEST_F(CaptionTest, KeyboardOpensTheSystemMenuWhereTheIconDoes) {
    struct Case {
        const char* Name;
        bool MdiChild;
        WORD Key;
    };
    for (const Case& C : {Case{"Alt+Space", false, VK_SPACE},
                          Case{"Alt+- on an MDI child", true, VK_OEM_MINUS}}) {
        SCOPED_TRACE(C.Name);
        TMdiForms Mdi{};
        // Made only for the MDI case; in the other, Mdi stays empty and the fixture's form is
        // used.
        if (C.MdiChild) Mdi = MakeMdiForms();
        TCustomForm* Target = C.MdiChild ? Mdi.Child : Form;
        TVeskCaption* Caption = Wear(Target);
        // Keys go to the foreground window, and a child can't be that, so its frame is brought to
        // the front instead.
        SetForegroundWindow(C.MdiChild ? Mdi.Frame->Handle() : Form->Handle());
        PumpMessages();
        HMENU Menu = nullptr;
        UINT Default = 0, Restore = 0, Move = 0;
        RECT MenuRect{};
        TInputScript Script;
        // Alt is released before the wait, since Escape with Alt still down is the system's key
        // for switching windows and wouldn't end the menu.
        Script.KeyDown(VK_MENU)
            .Key(C.Key)
            .KeyUp(VK_MENU)
            .WaitFor(MenuShown)
            .Call([&] {
                HWND MenuWnd = FindThreadWindow("#32768");
                GetWindowRect(MenuWnd, &MenuRect);
                // MN_GETHMENU asks the menu's window which menu it shows. This and the item states
                // are read while the menu is open, because the window goes with it.
                Menu = reinterpret_cast<HMENU>(SendMessageA(MenuWnd, MN_GETHMENU, 0, 0));
                Default = GetMenuDefaultItem(Menu, FALSE, 0);
                Restore = ItemState(Menu, SC_RESTORE);
                Move = ItemState(Menu, SC_MOVE);
            })
            .Key(VK_ESCAPE);
        TDeadline Deadline(3000, [] { EndMenu(); });
        EXPECT_TRUE(Script.Run());
        PumpMessages();
        EXPECT_FALSE(MenuShown());
        EXPECT_EQ(Menu, GetSystemMenu(Target->Handle(), FALSE));
        EXPECT_EQ(Default, SC_CLOSE);
        EXPECT_NE(Restore, 0u);
        EXPECT_EQ(Move, 0u);
        const TPoint Below =
            ScreenOf(Target, {Caption->CaptionRect().Left, Caption->CaptionRect().Bottom});
        EXPECT_EQ(MenuRect.left, Below.X);
        EXPECT_EQ(MenuRect.top, Below.Y);
        // The first round gives the fixture's form back for later use, and in the second the
        // caption goes before Mdi and its forms do.
        delete Caption;
    }
}

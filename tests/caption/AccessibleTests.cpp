// The caption bar's title bar read back through the platform's accessibility functions: its
// name, the system menu and the caption buttons with their places, states and default actions.
#include "AccessibleReader.h"
#include "CaptionSupport.h"

namespace {

// Child ids of the title bar's parts, given to the reader functions and compared with what a hit
// test returns. They start at 1 because CHILDID_SELF, 0, means the title bar itself. The order
// fixes the ids, so a constant can't be moved or inserted freely.
enum { SystemMenu = 1, Minimize, Maximize, Help, Close };

} // namespace

TEST_F(CaptionTest, TitleBarTellsItsSystemMenuAndButtons) {
    TVeskCaption* Caption = Wear(Form);
    Form->SetCaption("Document");
    PumpMessages();
    TAccessiblePtr Title = ObjectOf(Form->Handle(), OBJID_TITLEBAR);
    ASSERT_TRUE(Title);
    EXPECT_EQ(RoleOf(Title.get(), CHILDID_SELF), ROLE_SYSTEM_TITLEBAR);
    EXPECT_EQ(NameOf(Title.get(), CHILDID_SELF), "Document");
    long Count = 0;
    ASSERT_EQ(Title->get_accChildCount(&Count), S_OK);
    // Help is counted though it isn't shown: a hidden button keeps its child id, so Close stays 5.
    ASSERT_EQ(Count, 5);

    struct TExpected {
        long Part;
        const char* Name;
        long Role;
        bool Shown;
    };
    const TExpected Expected[] = {
        {SystemMenu, "System", ROLE_SYSTEM_BUTTONMENU, true},
        {Minimize, "Minimize", ROLE_SYSTEM_PUSHBUTTON, true},
        {Maximize, "Maximize", ROLE_SYSTEM_PUSHBUTTON, true},
        {Help, "Help", ROLE_SYSTEM_PUSHBUTTON, false}, // no help icon on a sizeable form
        {Close, "Close", ROLE_SYSTEM_PUSHBUTTON, true},
    };
    for (const TExpected& E : Expected) {
        SCOPED_TRACE(E.Name);
        EXPECT_EQ(NameOf(Title.get(), E.Part), E.Name);
        EXPECT_EQ(RoleOf(Title.get(), E.Part), E.Role);
        EXPECT_EQ((StateOf(Title.get(), E.Part) & STATE_SYSTEM_INVISIBLE) == 0, E.Shown);
    }

    // accLocation answers in screen coordinates, while the caption's rectangles are relative to
    // the window's corner, so W shifts them before the comparison.
    RECT W;
    GetWindowRect(Form->Handle(), &W);
    const struct {
        long Part;
        TRect Expected;
    } Places[] = {
        {SystemMenu, Caption->IconRect()},
        {Close, Caption->Button(sbClose)->DBounds()},
        {Minimize, Caption->Button(sbMinimize)->DBounds()},
    };
    for (const auto& P : Places) {
        long L = 0, T = 0, Wd = 0, H = 0;
        ASSERT_EQ(Title->accLocation(&L, &T, &Wd, &H, Part(P.Part)), S_OK);
        EXPECT_EQ(Bounds(L, T, Wd, H), P.Expected.Translated(W.left, W.top)) << P.Part;
        VARIANT Hit;
        // The way back: the centre of a part, when hit-tested, has to give the same child id.
        const TPoint Centre = CentreOf(P.Expected.Translated(W.left, W.top));
        ASSERT_EQ(Title->accHitTest(Centre.X, Centre.Y, &Hit), S_OK);
        EXPECT_EQ(Hit.lVal, P.Part);
    }
}

TEST_F(CaptionTest, TitleBarDefaultActionsPressTheButtonsAndOpenTheMenu) {
    Wear(Form);
    PumpMessages();
    TAccessiblePtr Title = ObjectOf(Form->Handle(), OBJID_TITLEBAR);
    ASSERT_TRUE(Title);
    EXPECT_EQ(Title->accDoDefaultAction(Part(Help)), DISP_E_MEMBERNOTFOUND) << "not shown";

    ASSERT_EQ(Title->accDoDefaultAction(Part(Maximize)), S_OK);
    // S_OK can come before the window has changed, so messages are pumped until it has.
    ASSERT_TRUE(PumpUntil([&] { return IsZoomed(Form->Handle()) != FALSE; }));
    // One child id serves both states: on a maximized form part 3 is named Restore, and its action
    // brings the form back.
    EXPECT_EQ(NameOf(Title.get(), Maximize), "Restore");
    ASSERT_EQ(Title->accDoDefaultAction(Part(Maximize)), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return IsZoomed(Form->Handle()) == FALSE; }));

    // The menu runs modally inside the posted action; the script goes on inside its loop.
    TDeadline Rescue(8000, [] { EndMenu(); });
    TInputScript Open;
    Open.Call([&] { EXPECT_EQ(Title->accDoDefaultAction(Part(SystemMenu)), S_OK); })
        .WaitFor(MenuShown)
        .Call([] { EndMenu(); });
    EXPECT_TRUE(Open.Run(10000)) << "the system menu opened";
    // The rescue's 8000 is below the script's 10000, so a menu left open is ended before the
    // script gives up. Had it expired, the rescue and not the script would have closed the menu.
    EXPECT_FALSE(Rescue.Expired());
}

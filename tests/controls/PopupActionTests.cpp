// A control's popup menu on a right click, its action link, WM_PRINT of a window with children,
// and system colour changes reaching the controls.
#include "FormFixture.h"

#include "vcl/ActnList.h"
#include "vcl/Menus.h"

namespace {

// A windowless control that fills its whole client area red, so a pixel test can tell whether it
// was drawn. It makes Click public so a test can click it without any mouse input.
class TSpot : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    int SysColorChanges = 0;
    using TGraphicControl::Click;

protected:
    void Paint() override {
        Canvas()->Brush()->SetColor(clRed);
        Canvas()->FillRect(ClientRect());
    }
    void CMSysColorChange(TMessage& M) override {
        // Count first, then hand the message on, so the inherited handling still runs.
        ++SysColorChanges;
        TGraphicControl::CMSysColorChange(M);
    }
};

// A windowed control told apart by its colour. The tests nest other controls in it, which is why
// it adds csAcceptsControls to the style it inherits.
class TColored : public TCustomControl {
public:
    TColored(TComponent* AOwner, TColor C) : TCustomControl(AOwner) {
        SetColor(C);
        SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
    }
};

} // namespace

using ControlExtras = FormTest;

TEST_F(ControlExtras, RightClickShowsThePopupMenuForTheControl) {
    auto* Spot = new TSpot(Form);
    Spot->SetBounds(30, 30, 40, 40);
    Spot->SetParent(Form);
    auto* Menu = new TPopupMenu(Form);
    auto* Item = new TMenuItem(Menu);
    Item->SetCaption("Item");
    Menu->Items()->Add(Item);
    Spot->SetPopupMenu(Menu);
    int Popups = 0;
    TComponent* For = nullptr;
    // The component is read inside the handler, while the menu is popping up, so the test sees
    // what a real OnPopup handler would see.
    Menu->OnPopup = [&](TObject*) {
        ++Popups;
        For = Menu->PopupComponent();
    };
    TInputScript Script;
    // An open popup menu runs a message loop of its own, so the script's last step has to end it.
    // The deadline on the next line ends the menu too, so that one left open does not hold up the
    // test.
    Script.MoveTo(ScreenPointOf(Spot)).Press(mbRight).Release(mbRight).Call([] { EndMenu(); });
    TDeadline Deadline(10000, [] { EndMenu(); });
    ASSERT_TRUE(Script.Run());
    EXPECT_EQ(Popups, 1);
    EXPECT_EQ(For, Spot);
    // Elsewhere on the form there is no menu; a freed menu is forgotten.
    ClickAt(Form->ClientToScreen({200, 200}), mbRight);
    // The click at (200, 200) is outside the control's square, which runs from 30 to 70 both ways,
    // so the count stays at 1.
    EXPECT_EQ(Popups, 1);
    // The control holds a pointer to a menu it does not own. Deleting the menu has to clear that
    // pointer, or the next right click would use a dead object.
    delete Menu;
    EXPECT_EQ(Spot->PopupMenu(), nullptr);
}

TEST_F(ControlExtras, ActionLinkCarriesTheActionIntoTheControl) {
    auto* Spot = new TSpot(Form);
    Spot->SetParent(Form);
    // The caption starts out empty, so the "Save" found after linking can only have come from the
    // action.
    Spot->SetCaption("");
    auto* Action = new TAction(Form);
    Action->SetCaption("Save");
    Action->SetHint("Saves");
    int Executed = 0;
    Action->SetOnExecute([&](TObject*) { ++Executed; });
    // The action is filled in before it is linked, so the first checks cover the copy made on
    // linking. The changes made afterwards cover the updates that follow.
    Spot->SetAction(Action);
    EXPECT_TRUE(Spot->ControlStyle().Contains(csActionClient));
    EXPECT_EQ(Spot->Caption(), "Save");
    EXPECT_EQ(Spot->Hint(), "Saves");
    Action->SetEnabled(false);
    EXPECT_FALSE(Spot->Enabled());
    Action->SetEnabled(true);
    Action->SetCaption("Save all");
    EXPECT_EQ(Spot->Caption(), "Save all");
    // The control has no OnClick of its own yet, so the click runs the action's handler.
    Spot->Click();
    EXPECT_EQ(Executed, 1);
    // A caption of the control's own stops following the action.
    Spot->SetCaption("Mine");
    Action->SetCaption("Save again");
    EXPECT_EQ(Spot->Caption(), "Mine");
    // An explicit handler wins over the action's.
    int Own = 0;
    Spot->OnClick = [&](TObject*) { ++Own; };
    Spot->Click();
    EXPECT_EQ(Own, 1);
    EXPECT_EQ(Executed, 1);
    // Deleting a linked action has to undo the link from the control's side: the pointer goes back
    // to null and csActionClient leaves the style.
    delete Action;
    EXPECT_EQ(Spot->Action(), nullptr);
    EXPECT_FALSE(Spot->ControlStyle().Contains(csActionClient));
}

TEST_F(ControlExtras, WindowedControlFollowsTheActionsHelpContextUntilItHasItsOwn) {
    auto* Box = MakeChild<TColored>(Form, 10, 10, 40, 40, clWhite);
    auto* Action = new TAction(Form);
    Action->SetHelpContext(7);
    Box->SetAction(Action);
    EXPECT_EQ(Box->HelpContext(), 7);
    Action->SetHelpContext(8);
    EXPECT_EQ(Box->HelpContext(), 8);
    // While the value still equals the action's, the object text leaves it out. Once the control
    // has its own 20, a later change of the action to 9 no longer reaches it, and the text does
    // contain the value.
    EXPECT_EQ(ComponentToObjectText(Box).find("HelpContext"), std::string::npos)
        << "a linked value is the action's to store";
    Box->SetHelpContext(20);
    Action->SetHelpContext(9);
    EXPECT_EQ(Box->HelpContext(), 20);
    EXPECT_NE(ComponentToObjectText(Box).find("HelpContext = 20"), std::string::npos);
}

TEST_F(ControlExtras, HelpRequestAsksForTheNearestHelpContextUpTheParents) {
    auto* Panel = MakeChild<TColored>(Form, 10, 10, 200, 150, clWhite);
    auto* Inner = MakeChild<TColored>(Panel, 10, 10, 50, 50, clBlue);
    Panel->SetHelpContext(30);
    std::vector<std::string> Asked;
    Application->OnHelp = [&](WORD Command, int Data, bool& CallHelp) {
        // The command shows which kind of help was asked for and Data carries the context number,
        // so a request for 30 is logged as "topic 30" or "popup 30".
        Asked.push_back((Command == HELP_CONTEXTPOPUP ? "popup " : "topic ") +
                        std::to_string(Data));
        CallHelp = false;
        return true;
    };
    // Application outlives this test while the handler refers to the local Asked, so the handler
    // must be removed however the test is left.
    TScopeExit Reset([] { Application->OnHelp = nullptr; });
    // The request reaches the form from the control's window up its parents.
    auto AskOver = [](TWinControl* C) {
        HELPINFO Info{};
        Info.cbSize = sizeof Info;
        Info.iContextType = HELPINFO_WINDOW;
        Info.hItemHandle = C->Handle();
        // SendMessage returns after the request has been handled, so Asked is up to date when the
        // next step changes a help context.
        SendMessageA(C->Handle(), WM_HELP, 0, reinterpret_cast<LPARAM>(&Info));
    };
    // Inner has no context yet, so the first request climbs to Panel's 30. The second finds
    // Inner's own 31, and the third asks for 31 as a popup because the form now has biHelp. With
    // both contexts at 0 the last request logs nothing, which leaves three entries.
    AskOver(Inner);
    Inner->SetHelpContext(31);
    AskOver(Inner);
    Form->SetBorderIcons(Form->BorderIcons() + TBorderIcons{biHelp});
    AskOver(Inner);
    Panel->SetHelpContext(0);
    Inner->SetHelpContext(0);
    AskOver(Inner);
    EXPECT_EQ(Asked, (std::vector<std::string>{"topic 30", "topic 31", "popup 31"}));
    // Without a handler and a help file there is no help to give.
    Application->OnHelp = nullptr;
    EXPECT_FALSE(Application->HelpContext(31));
}

TEST_F(ControlExtras, PrintPaintsTheClientAndTheChildWindows) {
    auto* Panel = new TColored(Form, clYellow);
    Panel->SetBounds(10, 10, 100, 80);
    Panel->SetParent(Form);
    auto* Inner = new TColored(Form, clBlue);
    Inner->SetBounds(50, 40, 30, 20);
    Inner->SetParent(Panel);
    auto* Spot = new TSpot(Form);
    Spot->SetBounds(5, 5, 10, 10);
    Spot->SetParent(Panel);
    TBitmap B(100, 80, pf24bit);
    // Inner covers 50 to 80 across and 40 to 60 down, so (60, 50) lies on it, while (8, 8) lies on
    // Spot and (2, 2) on bare panel. Inner has a window and needs PRF_CHILDREN to appear. Spot has
    // none and is painted with the panel's client area, so it is red in both cases.
    struct TCase {
        LPARAM Flags;
        TColor Inside, OnSpot;
    } Cases[] = {{PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN, clBlue, clRed},
                 {PRF_CLIENT | PRF_ERASEBKGND, clYellow, clRed}};
    for (const TCase& C : Cases) {
        // The bitmap is whitened before each case, or pixels from the previous pass could satisfy
        // the checks.
        B.Canvas()->Brush()->SetColor(clWhite);
        B.Canvas()->FillRect(Rect(0, 0, 100, 80));
        SendMessageA(Panel->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(B.Canvas()->Handle()),
                     C.Flags);
        EXPECT_EQ(PixelAt(B, 2, 2), clYellow) << C.Flags;
        EXPECT_EQ(PixelAt(B, 60, 50), C.Inside) << C.Flags;
        EXPECT_EQ(PixelAt(B, 8, 8), C.OnSpot) << C.Flags;
    }
    // A hidden window with the visibility check prints nothing.
    Panel->SetVisible(false);
    // Without this fill the panel's yellow from the loop would still be at (2, 2), and the check
    // could not tell that nothing was printed.
    B.Canvas()->FillRect(Rect(0, 0, 100, 80));
    SendMessageA(Panel->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(B.Canvas()->Handle()),
                 PRF_CHECKVISIBLE | PRF_CLIENT | PRF_ERASEBKGND);
    EXPECT_EQ(PixelAt(B, 2, 2), clWhite);
}

TEST_F(ControlExtras, CanvasOfAGraphicControlDrawsOnItsParent) {
    Form->SetColor(clWhite);
    auto* Spot = new TSpot(Form);
    Spot->SetBounds(20, 20, 30, 30);
    Spot->SetParent(Form);
    // Let the form finish its first painting, so that a later paint does not cover what is drawn
    // directly.
    PumpFor(50);
    // Outside a paint cycle: the canvas gets a context of the parent's window, clipped to the
    // control and with the control's origin.
    Spot->Canvas()->Brush()->SetColor(clLime);
    // The rectangle is larger than the control on purpose. From the origin (20, 20) it would reach
    // 120, but the control ends at 50, so (25, 25) turns lime and (55, 55) must stay white.
    Spot->Canvas()->FillRect(Rect(0, 0, 100, 100));
    PumpFor(50);
    TPoint P = Form->ClientToScreen({0, 0});
    auto Shot = CaptureScreen(Bounds(P.X, P.Y, 80, 80));
    EXPECT_EQ(PixelAt(*Shot, 25, 25), clLime);
    EXPECT_EQ(PixelAt(*Shot, 55, 55), clWhite) << "clipped to the control";
    // WM_NULL asks for nothing itself. It just gives the form a message to handle, after which the
    // borrowed context must be gone.
    SendMessageA(Form->Handle(), WM_NULL, 0, 0);
    EXPECT_FALSE(Spot->Canvas()->HandleAllocated()) << "the context goes back after a message";
}

TEST_F(ControlExtras, SystemColourChangeReachesEveryControl) {
    auto* Panel = new TColored(Form, clYellow);
    Panel->SetParent(Form);
    auto* Spot = new TSpot(Form);
    Spot->SetParent(Panel);
    // The message goes to the form alone, so it has to pass through Panel to reach Spot. A count
    // of exactly 1 also rules out a second delivery.
    SendMessageA(Form->Handle(), WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(Spot->SysColorChanges, 1);
}

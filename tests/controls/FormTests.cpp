// Forms: their borders and styles, showing and closing, the screen's order and activation, the
// replaceable dispatch, and forms read from form text.
#include "FormFixture.h"

namespace {

// Holds forms against the real window system, comparing their properties with what the window
// functions report. Some tests alter the fixture's Form; the others make forms without an owner,
// which they delete themselves or let go through caFree. Activation and deferred release depend on
// messages, so those checks pump until the result appears instead of reading it at once. Handlers
// on the shared Screen and a replaced window procedure refer to locals of a test and are taken off
// before it ends.
class TChild : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
};

// The form has no owner, so the caller has to free it. The size of 200 by 150 is counted on by the
// centring test.
TForm* NewForm(const std::string& Name, int Left) {
    auto* F = new TForm(nullptr);
    F->SetName(Name);
    F->SetBounds(Left, 100, 200, 150);
    return F;
}

// Waits until the screen object and the system agree on the active window; the result is false
// when the pumping gives up first.
bool Activated(TForm* F) {
    return PumpUntil([F] { return Screen->ActiveForm() == F && GetActiveWindow() == F->Handle(); });
}

} // namespace

using Forms = FormTest;

TEST_F(Forms, BorderStyleAndIconsDecideTheWindowStyle) {
    struct TCase {
        TFormBorderStyle Border;
        // All bits of Has and ExHas must be set and all bits of HasNot clear. WS_CAPTION consists
        // of two bits, so the checks compare with the whole mask; a test for nonzero would accept
        // a window with only a border.
        DWORD Has, HasNot, ExHas;
    } Cases[] = {
        {bsNone, WS_POPUP, WS_CAPTION | WS_SYSMENU, 0},
        {bsSingle, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, WS_THICKFRAME, 0},
        {bsSizeable, WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, 0, 0},
        {bsDialog, WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_THICKFRAME | WS_MINIMIZEBOX,
         WS_EX_DLGMODALFRAME},
        {bsToolWindow, WS_CAPTION, WS_THICKFRAME | WS_MINIMIZEBOX, WS_EX_TOOLWINDOW},
        {bsSizeToolWin, WS_CAPTION | WS_THICKFRAME, WS_MAXIMIZEBOX, WS_EX_TOOLWINDOW},
    };
    // Its parent window shows in each round whether the child moved along to the form's current
    // window.
    auto* Child = MakeChild<TChild>(Form, 5, 5, 30, 30);
    Form->SetCaption("Styled");
    for (const TCase& C : Cases) {
        Form->SetBorderStyle(C.Border);
        // Asked for again after every change of style, because the form may have a new window by
        // then.
        HWND W = Form->Handle();
        DWORD Style = GetWindowLongA(W, GWL_STYLE), Ex = GetWindowLongA(W, GWL_EXSTYLE);
        EXPECT_EQ(Style & C.Has, C.Has) << C.Border;
        EXPECT_EQ(Style & C.HasNot, 0u) << C.Border;
        EXPECT_EQ(Ex & C.ExHas, C.ExHas) << C.Border;
        // The new window keeps the form's children, text and visibility.
        EXPECT_TRUE(IsWindowVisible(W)) << C.Border;
        EXPECT_EQ(GetParent(Child->Handle()), W);
        EXPECT_EQ(Form->Caption(), "Styled");
    }
    Form->SetBorderStyle(bsSizeable);
    // Leaving out biMaximize must remove only the maximize box, although bsSizeable would allow
    // it.
    Form->SetBorderIcons({biSystemMenu, biMinimize});
    EXPECT_FALSE(GetWindowLongA(Form->Handle(), GWL_STYLE) & WS_MAXIMIZEBOX);
    EXPECT_TRUE(GetWindowLongA(Form->Handle(), GWL_STYLE) & WS_MINIMIZEBOX);
    Form->SetFormStyle(fsStayOnTop);
    EXPECT_TRUE(GetWindowLongA(Form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(GetWindow(Form->Handle(), GW_OWNER), Application->Handle());
}

TEST_F(Forms, ScreenKeepsTheFormsFrontToBack) {
    TForm* A = NewForm("A", 50);
    TForm* B = NewForm("B", 300);
    std::vector<std::string> Log;
    for (TForm* F : {A, B}) {
        // F is captured by value because the loop variable ends with each pass; Log is captured by
        // reference and outlives both forms.
        F->OnActivate = [&Log, F](TObject*) { Log.push_back("activate " + F->Name()); };
        F->OnDeactivate = [&Log, F](TObject*) { Log.push_back("deactivate " + F->Name()); };
    }
    int Changes = 0;
    Screen->OnActiveFormChange = [&](TObject*) { ++Changes; };
    A->Show();
    ASSERT_TRUE(Activated(A));
    B->Show();
    ASSERT_TRUE(Activated(B));
    // Index 0 is the front form, and activating A again must move it there without losing B.
    EXPECT_EQ(Screen->Forms(0), B);
    EXPECT_EQ(Screen->Forms(1), A);
    A->SetFocus();
    ASSERT_TRUE(Activated(A));
    EXPECT_EQ(Screen->Forms(0), A);
    EXPECT_EQ(Screen->Forms(1), B);
    EXPECT_EQ(Screen->ActiveCustomForm(), A);
    EXPECT_TRUE(A->Active());
    EXPECT_FALSE(B->Active());
    // The form that loses activation hears of it before the next one is told that it gained it.
    EXPECT_EQ(Log, (std::vector<std::string>{"activate A", "deactivate A", "activate B",
                                             "deactivate B", "activate A"}));
    // Three activations give at least three changes; a lower bound leaves room for steps in
    // between, such as having no active form.
    EXPECT_GE(Changes, 3);
    // Screen outlives this test while the handler refers to the local Changes.
    Screen->OnActiveFormChange = nullptr;
    int Count = Screen->FormCount();
    delete A;
    EXPECT_EQ(Screen->FormCount(), Count - 1);
    // Compares only the address; the deleted form is not touched.
    EXPECT_NE(Screen->ActiveForm(), A);
    delete B;
}

TEST_F(Forms, CloseFollowsOnCloseQueryAndOnClose) {
    TForm* F = NewForm("F", 50);
    int Shows = 0, Hides = 0;
    F->OnShow = [&](TObject*) { ++Shows; };
    F->OnHide = [&](TObject*) { ++Hides; };
    F->Show();
    // Both handlers read Allow and Action anew on each Close, so every step below just sets them
    // and closes again.
    bool Allow = false;
    TCloseAction Action = caHide;
    F->OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = Allow; };
    F->OnClose = [&](TObject*, TCloseAction& A) { A = Action; };
    F->Close();
    EXPECT_TRUE(F->Visible()) << "the query refused";
    Allow = true;
    // The query now agrees, but caNone from OnClose keeps the form open all the same.
    Action = caNone;
    F->Close();
    EXPECT_TRUE(F->Visible());
    Action = caHide;
    F->Close();
    EXPECT_FALSE(F->Visible());
    EXPECT_FALSE(IsWindowVisible(F->Handle()));
    // The two closes that were turned down raised no OnHide: one show and one hide in all.
    EXPECT_EQ(Shows, 1);
    EXPECT_EQ(Hides, 1);
    // The system's close request closes the same way; caFree releases the form.
    F->Show();
    Action = caFree;
    bool Gone = false;
    // Owned by the form, so it is destroyed along with it; its removal notice is how the test
    // learns of the release without touching the form.
    auto* Watch = new TChild(F);
    struct TWatcher : TComponent {
        bool* Gone;
        TWatcher(bool* G) : TComponent(nullptr), Gone(G) {}
        void Notification(TComponent* C, TOperation Op) override {
            TComponent::Notification(C, Op);
            if (Op == opRemove) *Gone = true;
        }
    } Watcher(&Gone);
    Watch->FreeNotification(&Watcher);
    // After this the form frees itself: the test must neither delete it nor use it again once
    // messages are pumped.
    SendMessageA(F->Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(Gone) << "released only once the queued messages are handled";
    EXPECT_TRUE(PumpUntil([&] { return Gone; }));
}

TEST_F(Forms, WindowProcReplacedAndRestored) {
    // What a caption painter does: answers the text messages itself, passes on the rest.
    std::string Held = "painted caption";
    // Serves twice: the replacement hands it the messages it does not answer, and it is put back
    // at the end, before the locals the replacement refers to are gone.
    TWndMethod Old = Form->WindowProc();
    int Passed = 0;
    Form->SetWindowProc([&](TMessage& M) {
        switch (M.Msg) {
        case WM_SETTEXT:
            // Copied into Held, because the text belongs to the sender of the message.
            Held = reinterpret_cast<const char*>(M.LParam);
            M.Result = 1;
            return;
        case WM_GETTEXTLENGTH:
            M.Result = static_cast<LRESULT>(Held.size());
            return;
        case WM_GETTEXT:
            // WParam is the buffer size including the terminating zero, and the result is the
            // number of characters copied. For "Document 1" a size of 11 gives 10, while a size of
            // 5 copies "Docu" and gives 4.
            M.Result = lstrlenA(lstrcpynA(reinterpret_cast<char*>(M.LParam), Held.c_str(),
                                          static_cast<int>(M.WParam)));
            return;
        default:
            ++Passed;
            Old(M);
        }
    });
    Form->SetCaption("Document 1");
    EXPECT_EQ(Held, "Document 1");
    EXPECT_EQ(Form->Caption(), "Document 1");
    char Own[64] = {};
    // Calling the default procedure directly goes past the replacement and reads the text the
    // window itself holds.
    DefWindowProcA(Form->Handle(), WM_GETTEXT, sizeof Own, reinterpret_cast<LPARAM>(Own));
    EXPECT_STRNE(Own, "Document 1") << "the window's own text stays";
    Form->SetBounds(110, 110, 300, 200);
    EXPECT_GT(Passed, 0);
    EXPECT_EQ(Form->Width(), 300);
    Form->SetWindowProc(Old);
    Form->SetCaption("Restored");
    DefWindowProcA(Form->Handle(), WM_GETTEXT, sizeof Own, reinterpret_cast<LPARAM>(Own));
    EXPECT_STREQ(Own, "Restored");
    EXPECT_EQ(Held, "Document 1");
}

TEST_F(Forms, WindowStateAndIcon) {
    Form->SetWindowState(wsMaximized);
    EXPECT_TRUE(IsZoomed(Form->Handle()));
    EXPECT_EQ(Form->WindowState(), wsMaximized);
    // Restores the window behind the form's back, so WindowState can only be right if the form
    // listens to the system.
    ShowWindow(Form->Handle(), SW_RESTORE);
    EXPECT_EQ(Form->WindowState(), wsNormal) << "follows the system's changes";
    EXPECT_EQ(Form->BoundsRect(), Bounds(100, 100, 400, 300));
    // An icon is made from a colour bitmap and a monochrome mask. CreateIconIndirect copies both,
    // so the bitmaps may go at the end of the test.
    TBitmap Color(16, 16, pf24bit), Mask(16, 16);
    Mask.SetMonochrome(true);
    ICONINFO Info{TRUE, 0, 0, Mask.Handle(), Color.Handle()};
    HICON Icon = CreateIconIndirect(&Info);
    Form->Icon()->SetHandle(Icon);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(Form->Handle(), WM_GETICON, ICON_BIG, 0)), Icon);
}

TEST_F(Forms, ScreenCentredForm) {
    TForm* F = NewForm("Centred", 0);
    F->SetPosition(poScreenCenter);
    F->Show();
    TRect Work = Screen->WorkAreaRect();
    // Centring replaces the position from NewForm and uses the work area, not the full screen:
    // with a work area from 0 to 1920 the left edge is (1920 - 200) / 2 = 860.
    EXPECT_EQ(F->Left(), Work.Left + (Work.Width() - 200) / 2);
    EXPECT_EQ(F->Top(), Work.Top + (Work.Height() - 150) / 2);
    delete F;
}

namespace {
class TTextPanel : public TCustomControl {
public:
    explicit TTextPanel(TComponent* AOwner) : TCustomControl(AOwner) {
        // Added to the style the base constructor set up, so that nothing already in it is lost.
        SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
    }
};
} // namespace

TEST_F(Forms, ReadFromTextMakesTheComponentsOfTheForm) {
    // The class must be registered before reading, since the text names it only as "TTextPanel".
    RegisterClass<TTextPanel>();
    TForm* F = new TForm(nullptr);
    bool Created = false;
    F->OnCreate = [&](TObject*) { Created = true; };
    // The text fills the existing form, so OnCreate can be attached beforehand. The tab orders run
    // against the order of the children: Bar asks for 1 before Body exists, and that must still
    // hold at the end.
    F->ReadFromText(R"(object Editor: TForm
  Left = 120
  Top = 130
  Width = 300
  Height = 200
  Caption = 'Editor'
  Visible = True
  object Bar: TTextPanel
    Height = 30
    Align = alTop
    TabOrder = 1
  end
  object Body: TTextPanel
    Top = 40
    Height = 50
    Align = alClient
    TabOrder = 0
  end
end
)");
    EXPECT_TRUE(Created);
    EXPECT_EQ(F->Name(), "Editor");
    EXPECT_EQ(F->Caption(), "Editor");
    ASSERT_TRUE(F->HandleAllocated());
    EXPECT_TRUE(IsWindowVisible(F->Handle()));
    auto* Bar = dynamic_cast<TTextPanel*>(F->FindComponent("Bar"));
    auto* Body = dynamic_cast<TTextPanel*>(F->FindComponent("Body"));
    ASSERT_TRUE(Bar && Body);
    EXPECT_EQ(Bar->Parent(), F);
    EXPECT_EQ(Bar->BoundsRect(), Rect(0, 0, F->ClientWidth(), 30));
    // The alignment wins over the Top = 40 and Height = 50 in the text: Body starts at 30, right
    // below Bar, and fills the rest of the client area.
    EXPECT_EQ(Body->BoundsRect(), Rect(0, 30, F->ClientWidth(), F->ClientHeight()));
    EXPECT_EQ(Body->TabOrder(), 0);
    EXPECT_EQ(Bar->TabOrder(), 1);
    // And back: the form text names the children and their properties.
    std::string Text = ComponentToObjectText(F);
    EXPECT_NE(Text.find("object Bar: TTextPanel"), std::string::npos) << Text;
    EXPECT_NE(Text.find("Align = alClient"), std::string::npos) << Text;
    EXPECT_EQ(Text.find("ParentColor"), std::string::npos) << "defaults are not written";
    EXPECT_EQ(Text.find("Anchors"), std::string::npos) << "nor anchors that follow the alignment";
    delete F;
}

TEST_F(Forms, ScreenCursorOverridesTheControls) {
    Form->SetCursor(crCross);
    TPoint P = Form->ClientToScreen({50, 50});
    SetCursorPos(P.X, P.Y);
    // Sends the cursor request itself, with the hit test in the low word and the mouse message in
    // the high word, so the answer does not wait for a real mouse move.
    auto Ask = [&] {
        SendMessageA(Form->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Form->Handle()),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    EXPECT_EQ(Ask(), Screen->Cursors(crCross));
    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(Ask(), Screen->Cursors(crHourGlass));
    EXPECT_EQ(Screen->Cursors(crHourGlass),
              LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
    // crDefault lifts the override and lets the form's own cursor show again; it also leaves the
    // shared Screen as other tests expect it.
    Screen->SetCursor(crDefault);
    EXPECT_EQ(Ask(), Screen->Cursors(crCross));
}

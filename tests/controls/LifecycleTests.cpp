// Windows made on demand, re-created with their children and state, and destroyed without
// leaving windows or GDI objects behind.
#include "FormFixture.h"

#include <memory>

namespace {

// A container that can be nested to any depth, with a plain yellow fill so that it has something
// to paint.
class TPanelish : public TCustomControl {
public:
    explicit TPanelish(TComponent* AOwner) : TCustomControl(AOwner) {
        SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
    }
    // Points to a flag outside the object, so a test can still read it after the object is gone.
    // Left null, the destructor reports nothing.
    bool* Destroyed = nullptr;
    ~TPanelish() override {
        if (Destroyed) *Destroyed = true;
    }

protected:
    void Paint() override {
        Canvas()->Brush()->SetColor(clYellow);
        Canvas()->FillRect(ClientRect());
    }
};

// Styles of its own: a border, a client edge and a class style.
class TStyled : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    // The inherited call comes first because it fills in the defaults, and the extra bits are then
    // ORed in. CS_SAVEBITS belongs to the window class rather than to one window, so it affects
    // which class can be shared.
    void CreateParams(TCreateParams& Params) override {
        TCustomControl::CreateParams(Params);
        Params.Style |= WS_BORDER;
        Params.ExStyle |= WS_EX_CLIENTEDGE;
        Params.WindowClass.style |= CS_SAVEBITS;
    }
};

} // namespace

using Lifecycle = FormTest;

TEST_F(Lifecycle, WindowIsMadeWhenItsParentShowsOrWhenAskedFor) {
    auto* Hidden = new TPanelish(Form);
    // Hiding comes before SetParent: a visible child of a showing form would get its window
    // straight away, as Shown does below.
    Hidden->SetVisible(false);
    Hidden->SetParent(Form);
    EXPECT_FALSE(Hidden->HandleAllocated());
    auto* Shown = MakeChild<TPanelish>(Form, 10, 10, 50, 40);
    ASSERT_TRUE(Shown->HandleAllocated());
    EXPECT_EQ(GetParent(Shown->Handle()), Form->Handle());
    EXPECT_TRUE(IsWindowVisible(Shown->Handle()));
    EXPECT_EQ(FindControl(Shown->Handle()), Shown);

    // Asking for the handle makes the window but does not show it. Asked is kept to prove that
    // SetVisible(true) later shows this same window instead of making another.
    HWND Asked = Hidden->Handle();
    EXPECT_TRUE(Hidden->HandleAllocated());
    EXPECT_FALSE(IsWindowVisible(Asked));
    EXPECT_FALSE(Hidden->Showing());
    Hidden->SetVisible(true);
    EXPECT_TRUE(Hidden->Showing());
    EXPECT_TRUE(IsWindowVisible(Asked));

    // Bounds follow the window when the system moves it.
    SetWindowPos(Shown->Handle(), nullptr, 20, 30, 70, 60, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(Shown->BoundsRect(), Bounds(20, 30, 70, 60));
}

TEST_F(Lifecycle, ChildWithoutParentWindowCannotMakeOne) {
    TPanelish Orphan(nullptr);
    // A child window needs a parent window. The failed attempt must leave the control without a
    // handle, not in a half-made state.
    EXPECT_THROW(Orphan.Handle(), EInvalidOperation);
    EXPECT_FALSE(Orphan.HandleAllocated());
}

TEST_F(Lifecycle, RecreateKeepsChildrenTextBoundsAndOrder) {
    auto* Panel = MakeChild<TPanelish>(Form, 10, 10, 200, 150);
    auto* A = MakeChild<TPanelish>(Panel, 5, 5, 50, 20);
    auto* B = MakeChild<TPanelish>(Panel, 5, 40, 60, 25);
    A->SetCaption("first");
    B->SetCaption("second");
    // Puts B before A, against the order of creation, so a re-creation that simply followed
    // creation order would be noticed.
    B->SetTabOrder(0);
    auto* Invisible = MakeChild<TPanelish>(Panel, 80, 5, 10, 10);
    // It is hidden after it was made inside a showing panel, so the old window goes with the
    // panel's and no new one may follow.
    Invisible->SetVisible(false);
    // The old handles are saved because the controls forget them. Windows destroys child windows
    // along with their parent, so OldA must die too although only the panel is re-created.
    HWND OldPanel = Panel->Handle(), OldA = A->Handle();

    Panel->RecreateWnd();

    ASSERT_TRUE(Panel->HandleAllocated());
    EXPECT_NE(Panel->Handle(), OldPanel);
    EXPECT_FALSE(IsWindow(OldPanel));
    EXPECT_FALSE(IsWindow(OldA));
    ASSERT_TRUE(A->HandleAllocated());
    EXPECT_EQ(GetParent(A->Handle()), Panel->Handle());
    EXPECT_EQ(GetParent(B->Handle()), Panel->Handle());
    EXPECT_EQ(A->BoundsRect(), Bounds(5, 5, 50, 20));
    EXPECT_EQ(B->BoundsRect(), Bounds(5, 40, 60, 25));
    char Text[32] = {};
    // Reads the text from the new window instead of the control's Caption, which shows that it was
    // handed over when the window was made again.
    GetWindowTextA(A->Handle(), Text, sizeof Text);
    EXPECT_STREQ(Text, "first");
    EXPECT_EQ(B->Caption(), "second");
    EXPECT_EQ(B->TabOrder(), 0);
    EXPECT_EQ(A->TabOrder(), 1);
    EXPECT_FALSE(Invisible->HandleAllocated()) << "hidden children get their window when needed";
    EXPECT_EQ(Panel->ControlCount(), 3);
}

TEST_F(Lifecycle, CreateParamsDecidesStylesAndClass) {
    auto* S = MakeChild<TStyled>(Form, 0, 0, 40, 40);
    HWND W = S->Handle();
    EXPECT_TRUE(GetWindowLongA(W, GWL_STYLE) & WS_BORDER);
    EXPECT_TRUE(GetWindowLongA(W, GWL_STYLE) & WS_CHILD);
    EXPECT_TRUE(GetWindowLongA(W, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    // GetClassLong reads the registered class, so this bit shows that CreateParams reached the
    // registration and not just the window.
    EXPECT_TRUE(GetClassLongA(W, GCL_STYLE) & CS_SAVEBITS);
    // Another class whose name is taken by different class parameters gets a class of its own.
    auto* Plain = MakeChild<TPanelish>(Form, 50, 0, 40, 40);
    EXPECT_FALSE(GetClassLongA(Plain->Handle(), GCL_STYLE) & CS_SAVEBITS);
    RECT Client;
    GetClientRect(W, &Client);
    EXPECT_LT(Client.right, 40) << "the frame takes room";
    EXPECT_EQ(S->ClientWidth(), Client.right);
}

TEST_F(Lifecycle, ParentDestroysItsChildrenAndLeavesNoWindows) {
    // Counted after the fixture has made its form, so the form's own windows cancel out in the
    // comparisons below.
    int Windows = ThreadWindowCount();
    bool ChildGone = false, GrandChildGone = false;
    auto* Panel = MakeChild<TPanelish>(Form, 0, 0, 100, 100);
    // Owned by nobody: the parent still takes them with it.
    auto* Child = MakeChild<TPanelish>(Panel, 0, 0, 50, 50);
    Child->Destroyed = &ChildGone;
    // With no owner, the parent link alone can bring about its deletion.
    auto* Grand = new TPanelish(nullptr);
    Grand->SetParent(Child);
    Grand->Destroyed = &GrandChildGone;
    for (int I = 0; I < 30; ++I)
        MakeChild<TPanelish>(Panel, I, I, 10, 10);
    Panel->Repaint();
    PumpMessages();
    // The 33 are Panel, Child and Grand plus the 30 small ones, each with a window of its own.
    EXPECT_EQ(ThreadWindowCount(), Windows + 33);
    delete Panel;
    EXPECT_TRUE(ChildGone);
    EXPECT_TRUE(GrandChildGone);
    EXPECT_EQ(ThreadWindowCount(), Windows);
    EXPECT_EQ(Form->ControlCount(), 0);
}

TEST_F(Lifecycle, ParentChangeMovesTheWindow) {
    auto* P1 = MakeChild<TPanelish>(Form, 0, 0, 100, 100);
    auto* P2 = MakeChild<TPanelish>(Form, 150, 0, 100, 100);
    auto* C = MakeChild<TPanelish>(P1, 10, 10, 20, 20);
    C->SetCaption("moved");
    // One call updates both lists and moves the window: P1 drops to 0 controls, P2 rises to 1, and
    // the caption survives.
    C->SetParent(P2);
    EXPECT_EQ(P1->ControlCount(), 0);
    ASSERT_EQ(P2->ControlCount(), 1);
    ASSERT_TRUE(C->HandleAllocated());
    EXPECT_EQ(GetParent(C->Handle()), P2->Handle());
    EXPECT_EQ(C->Caption(), "moved");
    EXPECT_THROW(C->SetParent(C), EInvalidOperation);
    // Leaving the last parent takes the window away but keeps the object, which the test then
    // deletes itself.
    C->SetParent(nullptr);
    EXPECT_FALSE(C->HandleAllocated());
    delete C;
}

TEST_F(Lifecycle, TheChildsParentFollowsTheParentsList) {
    auto* P1 = MakeChild<TPanelish>(Form, 0, 0, 100, 100);
    auto* P2 = MakeChild<TPanelish>(Form, 150, 0, 100, 100);
    // The test owns this control, so it has to leave P1's list before P1 is destroyed, as a parent
    // deletes the children it still holds.
    auto C = std::make_unique<TPanelish>(nullptr);
    // Goes through the parent's side: inserting into the list is enough to set the child's Parent,
    // without calling SetParent.
    P1->InsertControl(C.get());
    EXPECT_EQ(C->Parent(), P1);
    // Only the list decides: a parent that does not hold the child, or losing a parent that
    // still does, changes nothing.
    C->ParentListChanged(P2);
    EXPECT_EQ(C->Parent(), P1);
    C->ParentListChanged(nullptr);
    EXPECT_EQ(C->Parent(), P1);
    // Now the list really lets go of the child, and Parent becomes null with it.
    P1->RemoveControl(C.get());
    EXPECT_EQ(C->Parent(), nullptr);
    EXPECT_EQ(P1->ControlCount(), 0);
}

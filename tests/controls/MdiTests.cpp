// MDI: a frame with a real MDI client window laid out around its aligned controls, and child
// forms inside it.
#include "FormFixture.h"

namespace {

class TBar : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
};

class MdiTest : public FormTest {
protected:
    void SetUp() override {
        // Runs before the base SetUp, so that what the system creates once already exists when the
        // fixture starts.
        WarmUpMdi();
        FormTest::SetUp();
        Frame = new TForm(nullptr);
        Frame->SetBounds(50, 50, 500, 400);
        Frame->SetFormStyle(fsMDIForm);
        Bar = MakeChild<TBar>(Frame, 0, 0, 10, 30);
        // alTop stretches the bar across the frame, so its width of 10 does not matter; its height
        // of 30 is what the client window has to leave free.
        Bar->SetAlign(alTop);
        Frame->Show();
        PumpMessages();
    }
    void TearDown() override {
        // Frame may be null here, after the test that deletes it early; deleting a null pointer
        // does nothing.
        delete Frame;
        FormTest::TearDown();
    }
    // The form has no owner, so the test deletes it. The frame must exist first, and the style
    // comes last because it makes the child's window, with name and bounds already in place.
    TForm* Child(const std::string& Name) {
        auto* C = new TForm(nullptr);
        C->SetName(Name);
        C->SetBounds(10, 10, 200, 150);
        C->SetFormStyle(fsMDIChild);
        return C;
    }
    TForm* Frame = nullptr;
    TBar* Bar = nullptr;

private:
    // The system makes the objects of MDI windows (menus, their bitmaps) once, on first use.
    static void WarmUpMdi() {
        static bool Done = false;
        if (Done) return;
        Done = true;
        TForm Frame(nullptr);
        Frame.SetFormStyle(fsMDIForm);
        Frame.Show();
        // Owned by the local Frame, so both are gone when the function returns.
        auto* Child = new TForm(&Frame);
        Child->SetFormStyle(fsMDIChild);
        // Goes through both states, since maximized and minimized children bring in different
        // system objects.
        Child->SetWindowState(wsMaximized);
        Child->SetWindowState(wsMinimized);
        PumpFor(20);
    }
};

} // namespace

TEST_F(MdiTest, ClientWindowFillsWhatTheAlignedControlsLeave) {
    HWND Client = Frame->ClientHandle();
    ASSERT_TRUE(Client);
    char Class[32] = {};
    GetClassNameA(Client, Class, sizeof Class);
    EXPECT_STREQ(Class, "MDIClient");
    RECT R;
    GetWindowRect(Client, &R);
    // GetWindowRect gives screen coordinates. Passing 2 points converts both corners to the
    // frame's client area, where the expected top is 30, just below the bar.
    MapWindowPoints(nullptr, Frame->Handle(), reinterpret_cast<POINT*>(&R), 2);
    EXPECT_EQ(TRect({R.left, R.top, R.right, R.bottom}),
              Rect(0, 30, Frame->ClientWidth(), Frame->ClientHeight()));
    Frame->SetBounds(50, 50, 600, 450);
    // No messages are pumped after the resize, so the client window must have been laid out again
    // within SetBounds.
    GetWindowRect(Client, &R);
    EXPECT_EQ(R.right - R.left, Frame->ClientWidth());
}

TEST_F(MdiTest, ChildrenLiveInTheClientWindow) {
    TForm* A = Child("A");
    TForm* B = Child("B");
    ASSERT_TRUE(A->HandleAllocated());
    EXPECT_TRUE(A->Visible()) << "an MDI child is shown from the start";
    EXPECT_EQ(GetParent(A->Handle()), Frame->ClientHandle());
    EXPECT_EQ(Frame->MDIChildCount(), 2);
    EXPECT_EQ(Frame->ActiveMDIChild(), B);
    EXPECT_EQ(B->BoundsRect(), Bounds(10, 10, 200, 150)) << "in the client window's coordinates";
    // B was made last and is active; with two children, Next comes round to A.
    Frame->Next();
    EXPECT_EQ(Frame->ActiveMDIChild(), A);
    EXPECT_TRUE(PumpUntil([&] { return A->Active(); }));
    EXPECT_FALSE(B->Active());
    // An MDI child cannot be hidden; closing it minimizes it.
    EXPECT_THROW(A->Hide(), EInvalidOperation);
    A->Close();
    EXPECT_TRUE(IsIconic(A->Handle()));
    EXPECT_EQ(A->WindowState(), wsMinimized);
    // Removing A moves B down to index 0.
    delete A;
    EXPECT_EQ(Frame->MDIChildCount(), 1);
    EXPECT_EQ(Frame->MDIChildren(0), B);
    B->SetWindowState(wsMaximized);
    EXPECT_TRUE(IsZoomed(B->Handle()));
    delete B;
    EXPECT_EQ(Frame->MDIChildCount(), 0);
}

TEST_F(MdiTest, ChildWithoutFrameCannotBeMade) {
    delete Frame;
    // Cleared so that TearDown does not delete the frame a second time.
    Frame = nullptr;
    TForm Orphan(nullptr);
    EXPECT_THROW(Orphan.SetFormStyle(fsMDIChild), EInvalidOperation);
}

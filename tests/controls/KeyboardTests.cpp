// Focus within a form, Tab and arrow keys between controls, dialog keys and accelerator
// characters through the parent chain, and the form's key preview.
#include "FormFixture.h"

namespace {

// The handlers that TFocusable installs reach the running fixture's Log through this pointer. They
// dereference it unchecked, so SetUp has to set it before a test moves the focus.
std::vector<std::string>* Journal = nullptr;

class TFocusable : public TCustomControl {
public:
    explicit TFocusable(TComponent* AOwner) : TCustomControl(AOwner) {
        SetTabStop(true);
        // Without csAcceptsControls a TFocusable is not marked as a container; the nested test
        // needs this to put Inner inside Box.
        SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
        OnEnter = [this](TObject*) { Journal->push_back("enter " + Name()); };
        OnExit = [this](TObject*) { Journal->push_back("exit " + Name()); };
    }
};

// A windowless button: Enter clicks it (a default button), and so does its accelerator.
class TKeyButton : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    int Clicks = 0;

protected:
    // Takes Enter only while the parent can have the focus, since a windowless control never has
    // it itself. Setting Result to 1 and returning marks the key as handled; other keys go on to
    // the inherited handler.
    void CMDialogKey(TCMDialogKey& M) override {
        if (M.CharCode == VK_RETURN && Parent()->CanFocus()) {
            ++Clicks;
            M.Result = 1;
            return;
        }
        TGraphicControl::CMDialogKey(M);
    }
    void CMDialogChar(TCMDialogChar& M) override {
        if (IsAccel(static_cast<WORD>(M.CharCode), Caption())) {
            ++Clicks;
            M.Result = 1;
            return;
        }
        TGraphicControl::CMDialogChar(M);
    }
};

class KeyboardTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        Journal = &Log;
        // Windows delivers keyboard input to the foreground window, so the form is brought there
        // and the resulting messages are drained before a test begins.
        SetForegroundWindow(Form->Handle());
        PumpMessages();
    }
    void TearDown() override {
        Journal = nullptr;
        FormTest::TearDown();
    }
    // The name is set after construction, which is early enough: the handlers read Name() when the
    // focus changes, not when they are installed.
    TFocusable* Focusable(TWinControl* Parent, const std::string& Name, int Left) {
        auto* C = MakeChild<TFocusable>(Parent, Left, 10, 40, 40);
        C->SetName(Name);
        return C;
    }
    std::vector<std::string> Log;
};

} // namespace

TEST_F(KeyboardTest, FocusMovesWithEnterAndExitThroughNestedParents) {
    TFocusable* A = Focusable(Form, "A", 10);
    TFocusable* Box = Focusable(Form, "Box", 60);
    // Inner starts at 100 and is 40 wide, so it ends at 140, outside the 40 pixels that Box gets
    // from the helper.
    Box->SetWidth(200);
    TFocusable* Inner = Focusable(Box, "Inner", 100);
    A->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return A->Focused(); }));
    EXPECT_EQ(Form->ActiveControl(), A);
    EXPECT_EQ(Screen->ActiveControl(), A);
    // The wait has put "enter A" in the journal already; clearing it leaves just the notes of the
    // next move.
    Log.clear();
    Inner->SetFocus();
    EXPECT_TRUE(Inner->Focused());
    // Exits run from the inside out and enters from the outside in. Box is entered although the
    // focus goes to Inner, because it lies on the path from the form.
    EXPECT_EQ(Log, (std::vector<std::string>{"exit A", "enter Box", "enter Inner"}));
    Log.clear();
    A->SetFocus();
    EXPECT_EQ(Log, (std::vector<std::string>{"exit Inner", "exit Box", "enter A"}));
    // A hidden control cannot take the focus, and the form lets go of a control that hides.
    Inner->SetVisible(false);
    EXPECT_FALSE(Inner->CanFocus());
    EXPECT_THROW(Inner->SetFocus(), EInvalidOperation);
    // A holds the focus at this point, so hiding it must leave the form without an active control.
    A->SetVisible(false);
    EXPECT_EQ(Form->ActiveControl(), nullptr);
}

TEST_F(KeyboardTest, TabAndArrowsMoveTheFocusInTabOrder) {
    TFocusable* A = Focusable(Form, "A", 10);
    TFocusable* B = Focusable(Form, "B", 60);
    TFocusable* C = Focusable(Form, "C", 110);
    // The order A 0, B 1, C 2 becomes C 0, A 1, B 2. NoStop is added afterwards and comes last.
    C->SetTabOrder(0);
    TFocusable* NoStop = Focusable(Form, "NoStop", 160);
    NoStop->SetTabStop(false);
    EXPECT_EQ(C->TabOrder(), 0);
    EXPECT_EQ(A->TabOrder(), 1);
    C->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return C->Focused(); }));
    PressKey(VK_TAB);
    EXPECT_TRUE(A->Focused());
    PressKey(VK_TAB);
    EXPECT_TRUE(B->Focused());
    PressKey(VK_TAB);
    EXPECT_TRUE(C->Focused())
        << "past the last it starts again, and skips controls without a tab stop";
    // Shift reverses the direction: from C, the first in the order, the focus wraps to the end and
    // passes over NoStop to B.
    TInputScript Back;
    Back.KeyDown(VK_SHIFT).Key(VK_TAB).KeyUp(VK_SHIFT);
    Back.Run();
    EXPECT_TRUE(B->Focused());
    // Arrow keys move among the siblings, tab stop or not.
    PressKey(VK_RIGHT);
    EXPECT_TRUE(NoStop->Focused());
}

TEST_F(KeyboardTest, DialogKeysAndAcceleratorsReachWindowlessControls) {
    TFocusable* A = Focusable(Form, "A", 10);
    auto* Button = new TKeyButton(Form);
    Button->SetBounds(100, 100, 60, 20);
    Button->SetCaption("E&xit");
    Button->SetParent(Form);
    A->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return A->Focused(); }));
    // A keeps the focus throughout, so the clicks show that the key was offered to a control that
    // cannot be focused.
    PressKey(VK_RETURN);
    EXPECT_EQ(Button->Clicks, 1);
    PressKey('X');
    EXPECT_EQ(Button->Clicks, 2);
    PressKey('Q');
    EXPECT_EQ(Button->Clicks, 2);
    // With Alt held, as the menu keys come.
    TInputScript Alt;
    Alt.KeyDown(VK_MENU).Key('X').KeyUp(VK_MENU);
    Alt.Run();
    EXPECT_EQ(Button->Clicks, 3);
}

TEST_F(KeyboardTest, KeyPreviewLetsTheFormSeeAndEatKeysFirst) {
    TFocusable* A = Focusable(Form, "A", 10);
    A->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) {
        Log.push_back("control " + std::to_string(Key));
    };
    Form->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) {
        Log.push_back("form " + std::to_string(Key));
        // Key is passed by reference, and zeroing it stops the key before the control's handler.
        // The journal holds key codes, so 'D' reads 68 and 'E' reads 69.
        if (Key == 'E') Key = 0;
    };
    A->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return A->Focused(); }));
    Log.clear();
    PressKey('D');
    EXPECT_EQ(Log, (std::vector<std::string>{"control 68"})) << "no preview by default";
    Form->SetKeyPreview(true);
    Log.clear();
    PressKey('D');
    PressKey('E');
    // D passes through both handlers, the form's first; E stops at the form, so there is no
    // "control 69".
    EXPECT_EQ(Log, (std::vector<std::string>{"form 68", "control 68", "form 69"}));
}

TEST(IsAccel, FindsTheMarkedCharacter) {
    EXPECT_TRUE(IsAccel('X', "E&xit"));
    // Case is ignored on both sides: a lower-case key matches an upper-case mark.
    EXPECT_TRUE(IsAccel('x', "E&Xit"));
    EXPECT_FALSE(IsAccel('E', "E&xit"));
    EXPECT_FALSE(IsAccel('A', "Fish && Chips"));
    // The doubled ampersand is a literal one and marks nothing, but the search must go on past it
    // to the single one before C.
    EXPECT_TRUE(IsAccel('C', "Fish && &Chips"));
    // An ampersand at the very end has no character after it and so marks nothing.
    EXPECT_FALSE(IsAccel('X', "Exit&"));
}

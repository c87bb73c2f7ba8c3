// Modal forms: the loop runs until ModalResult is set, every other window is disabled meanwhile
// and enabled again afterwards, and closing goes through the form's close events.
#include "FormFixture.h"

namespace {

class TButtonLike : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    TModalResult Result = mrOk;

protected:
    // Runs the inherited click first, then stores the result in the form that holds the control.
    // That ends the form's modal loop, and ShowModal returns the value.
    void Click() override {
        TGraphicControl::Click();
        GetParentForm(this)->SetModalResult(Result);
    }
};

} // namespace

using Modal = FormTest;

TEST_F(Modal, ShowModalReturnsTheResultAClickSets) {
    TForm Dialog(nullptr);
    Dialog.SetBounds(150, 150, 200, 120);
    auto* Ok = new TButtonLike(&Dialog);
    Ok->SetBounds(20, 20, 60, 25);
    // Differs from the default mrOk, so the returned value must have come from this control.
    Ok->Result = mrYes;
    Ok->SetParent(&Dialog);
    bool OwnerDisabled = false, DialogEnabled = false;
    TInputScript Script;
    // ShowModal does not return until the dialog ends, so the window states are sampled from
    // inside its loop and checked afterwards.
    Script.Call([&] {
        OwnerDisabled = !IsWindowEnabled(Form->Handle());
        DialogEnabled = IsWindowEnabled(Dialog.Handle());
    });
    Script.MoveTo(ScreenPointOf(Ok)).Press().Release();
    // Start, not Run: the steps have to be carried out by the loop that ShowModal enters below.
    Script.Start();
    // If the click never arrives, the deadline ends the loop with mrAbort, and the test fails
    // instead of hanging.
    TDeadline Deadline(10000, [&] { Dialog.SetModalResult(mrAbort); });
    EXPECT_EQ(Dialog.ShowModal(), mrYes);
    EXPECT_TRUE(Script.Done());
    EXPECT_TRUE(OwnerDisabled);
    EXPECT_TRUE(DialogEnabled);
    EXPECT_TRUE(IsWindowEnabled(Form->Handle()));
    EXPECT_FALSE(Dialog.Visible());
    EXPECT_FALSE(Dialog.FormState().Contains(fsModal));
}

TEST_F(Modal, CloseEndsWithCancelUnlessTheQueryRefuses) {
    TForm Dialog(nullptr);
    Dialog.SetBounds(150, 150, 200, 120);
    int Queries = 0;
    // The first query counts to 1 and refuses, since 1 > 1 is false; the second counts to 2 and
    // agrees.
    Dialog.OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = ++Queries > 1; };
    std::vector<TCloseAction> Closes;
    Dialog.OnClose = [&](TObject*, TCloseAction& A) { Closes.push_back(A); };
    TInputScript Script;
    Script.Call([&] { SendMessageA(Dialog.Handle(), WM_CLOSE, 0, 0); })
        .Call([&] { EXPECT_TRUE(IsWindowVisible(Dialog.Handle())) << "refused once"; })
        .Call([&] { Dialog.Close(); });
    Script.Start();
    TDeadline Deadline(10000, [&] { Dialog.SetModalResult(mrAbort); });
    EXPECT_EQ(Dialog.ShowModal(), mrCancel);
    EXPECT_EQ(Queries, 2);
    // A single entry, because OnClose is reached only once the query agrees; the refused attempt
    // leaves no trace here.
    EXPECT_EQ(Closes, (std::vector<TCloseAction>{caHide}));
}

TEST_F(Modal, AVisibleFormCannotBecomeModal) {
    // The fixture's form is showing already.
    EXPECT_THROW(Form->ShowModal(), EInvalidOperation);
}

TEST_F(Modal, ExceptionInsideTheLoopIsReportedAndTheLoopGoesOn) {
    // The handler belongs to the whole application and the replacement captures the local
    // Reported, so the saved one must be put back before this test ends.
    TExceptionEvent Saved = Application->OnException;
    std::string Reported;
    Application->OnException = [&](TObject*, const Exception& E) { Reported = E.Message(); };
    TForm Dialog(nullptr);
    Dialog.SetBounds(150, 150, 200, 120);
    auto* Ok = new TButtonLike(&Dialog);
    Ok->SetBounds(20, 20, 60, 25);
    Ok->SetParent(&Dialog);
    Ok->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {
        throw EInvalidOperation("pressed too hard");
    };
    // The failed press is cancelled (no click); the next one clicks.
    TInputScript Script;
    Script.MoveTo(ScreenPointOf(Ok)).Press().Release();
    // The cursor is still over the control, so the second press needs no move. The handler is
    // removed between the two presses so that this one gets through.
    Script.Call([&] { Ok->OnMouseDown = nullptr; }).Press().Release();
    Script.Start();
    TDeadline Deadline(10000, [&] { Dialog.SetModalResult(mrAbort); });
    // mrOk can come only from the second click: the first gives no result, and the deadline would
    // give mrAbort.
    EXPECT_EQ(Dialog.ShowModal(), mrOk);
    Application->OnException = Saved;
    EXPECT_EQ(Reported, "pressed too hard");
}

/*
 * Runs a drag from the moment the capture is taken until source and target have heard the outcome.
 * Mouse and key messages lead to DragTo, which tracks the target and its answer, or to Done, which
 * settles the drop. The drag object carries the target and positions between these steps. Handlers
 * can cancel the drag or free controls at almost any call, so FEnded is tested after messages, and
 * FFinished and FGivenBack make the closing steps run once.
 */
#include "DragLoop.h"

#include "ControlsPrivate.h"
#include "vcl/Consts.h"
#include "vcl/Forms.h"

#include <cstdlib>
#include <utility>

namespace {

// Set at the end of the constructor, once FObject exists, because ControlDestroyed uses that
// object without a check.
TDragLoop* ActiveLoop = nullptr;

// The window that captures the mouse for Control, once a graphic control's capture through its
// parent is given up.
HWND CaptureWindowFor(TControl* Control) {
    // Checked before the capture is touched, so a graphic control without a parent raises and
    // leaves the present capture alone.
    if (!dynamic_cast<TWinControl*>(Control) && !Control->Parent())
        throw EInvalidOperation(SParentRequired, {Control->Name()});
    SetCaptureControl(nullptr);
    if (auto* W = dynamic_cast<TWinControl*>(Control)) return W->Handle();
    return Control->Parent()->Handle();
}

} // namespace

// ---- drag objects ----

TCursor TDragObject::GetDragCursor(bool Accepted, int, int) {
    return Accepted ? crDrag : crNoDrop;
}

void TDragObject::Finished(TObject*, int, int, bool) {}

void TDragObject::EnterTarget(TControl* Target, TPoint Pos) {
    FDragTarget = Target;
    FDragPos = Pos;
}

// The position in client coordinates is renewed only while there is a target; it is what a
// completed drop later reports.
void TDragObject::MoveTo(TPoint Pos) {
    FDragPos = Pos;
    if (FDragTarget) FDragTargetPos = FDragTarget->ScreenToClient(Pos);
}

// Forgetting the target here is what lets the loop test DragTarget after each handler instead of
// calling into a freed control.
void TDragObject::ControlDestroyed(const TControl* Control) {
    if (FDragTarget == Control) FDragTarget = nullptr;
}

TCursor TDragControlObject::GetDragCursor(bool Accepted, int X, int Y) {
    if (Accepted && FControl) return FControl->DragCursor();
    return TDragObject::GetDragCursor(Accepted, X, Y);
}

void TDragControlObject::ControlDestroyed(const TControl* AControl) {
    TDragObject::ControlDestroyed(AControl);
    if (FControl == AControl) FControl = nullptr;
}

void CancelDrag() {
    if (TDragLoop* Loop = TDragLoop::Active()) Loop->Done(false);
}

// ---- the loop ----

TDragLoop::TDragLoop(TControl* Control, TDragSourceSteps Source, bool Immediate, int Threshold)
    : TCaptureLoop(CaptureWindowFor(Control)), FControl(Control), FSource(std::move(Source)),
      FStartPos(Mouse->CursorPos()), FThreshold(Threshold), FStarted(Immediate) {
    FCursor.emplace();
    TDragObject* Given = nullptr;
    FSource.Start(Given);
    // A source that supplies no object gets a default one, which the loop owns and frees. A
    // supplied object is only borrowed.
    if (!Given) {
        FOwnObject = std::make_unique<TDragControlObject>(Control);
        Given = FOwnObject.get();
    }
    FObject = Given;
    ActiveLoop = this;
}

TDragLoop::~TDragLoop() {
    GiveBack();
    ActiveLoop = nullptr;
}

TDragLoop* TDragLoop::Active() {
    return ActiveLoop;
}

// A freed target is merely forgotten. A freed source ends the drag at once, and setting FFinished
// beforehand keeps Finish from calling back into it.
void TDragLoop::ControlDestroyed(const TControl* Control) {
    TDragLoop* Loop = ActiveLoop;
    if (!Loop) return;
    Loop->FObject->ControlDestroyed(Control);
    if (Loop->FControl != Control) return;
    Loop->FControl = nullptr;
    Loop->FEnded = Loop->FFinished = true;
    Loop->EndLoop();
    Loop->GiveBack();
}

void TDragLoop::GiveBack() {
    if (FGivenBack) return;
    FGivenBack = true;
    // The capture may have passed to another window by now, and that one keeps it.
    if (GetCapture() == Wnd()) ReleaseCapture();
    FCursor.reset();
}

void TDragLoop::Drag() {
    // A handler that raises ends the drag all the same; its exception is the one reported.
    TScopeExit Abandoned([this] {
        FEnded = true;
        GiveBack();
        Finish(nullptr, {}, false);
    });
    // An immediate drag meets its first target here, without waiting for the mouse to move.
    if (FStarted) DragTo(Mouse->CursorPos());
    if (!FEnded) Run();
    // Still going: the capture went, or the application is quitting.
    Done(false);
    Abandoned.Dismiss();
}

void TDragLoop::MouseMoved() {
    DragTo(Mouse->CursorPos());
}

void TDragLoop::LeftButtonUp() {
    Done(true);
}

void TDragLoop::RightButtonDown() {
    Done(false);
}

void TDragLoop::KeyMessage(const MSG& Msg) {
    if (Msg.message != WM_KEYDOWN) return;
    if (Msg.wParam == VK_ESCAPE)
        Done(false);
    else if (Msg.wParam == VK_CONTROL || Msg.wParam == VK_SHIFT)
        // Targets may answer differently with a modifier held.
        DragTo(Mouse->CursorPos());
}

// The drag starts once either axis reaches the threshold: with 5, a move of 4 by 4 is ignored and
// one of 5 by 0 starts it. From then on returning to the start point changes nothing.
void TDragLoop::DragTo(TPoint Pos) {
    if (!FStarted && std::abs(Pos.X - FStartPos.X) < FThreshold &&
        std::abs(Pos.Y - FStartPos.Y) < FThreshold)
        return;
    FStarted = true;
    TControl* Target = FindDragTarget(Pos, false);
    if (Target != FObject->DragTarget()) {
        // Sent before EnterTarget, so the old target still sees itself and the last position in
        // the record.
        if (FObject->DragTarget()) SendDrag(dmDragLeave);
        if (FEnded) return;
        FObject->EnterTarget(Target, Pos);
        if (Target) SendDrag(dmDragEnter);
        if (FEnded) return;
    }
    FObject->MoveTo(Pos);
    // The target is read again, since its enter handler may have freed it.
    const bool Accepted = FObject->DragTarget() && SendDrag(dmDragMove);
    if (FEnded) return;
    SetCursor(Screen->Cursors(FObject->GetDragCursor(Accepted, Pos.X, Pos.Y)));
}

// Needs a current target, which callers test first.
bool TDragLoop::SendDrag(TDragMessage Message) {
    TDragRec Rec{FObject->DragPos(), FObject, FObject->DragTarget()};
    return Rec.Target->Perform(CM_DRAG, Message, reinterpret_cast<LPARAM>(&Rec)) != 0;
}

void TDragLoop::Done(bool Drop) {
    if (FEnded) return;
    // Set before any message goes out, so a handler that calls CancelDrag finds the drag already
    // over.
    FEnded = true;
    EndLoop();
    FObject->BeginEnd();
    // Handlers of the drop may show windows of their own: the mouse is free again.
    GiveBack();
    // The target's answer to leaving is its last word on the drop.
    const bool Accepted = FObject->DragTarget() && SendDrag(dmDragLeave) && Drop;
    // Read after the leave message, whose handler may have freed the target; the drop then counts
    // as refused.
    TControl* Target = FObject->DragTarget();
    if (Accepted && Target) SendDrag(dmDragDrop);
    FObject->EndWith(Accepted && Target);
    if (FObject->Dropped())
        Finish(Target, FObject->DragTargetPos(), true);
    else
        Finish(nullptr, {}, false);
}

void TDragLoop::Finish(TControl* Target, TPoint Pos, bool Accepted) {
    if (FFinished) return;
    FFinished = true;
    FObject->Finished(Target, Pos.X, Pos.Y, Accepted);
    // The object's Finished may free the source, which clears FControl, so it is tested only now.
    if (FControl) FSource.End(Target, Pos.X, Pos.Y);
}

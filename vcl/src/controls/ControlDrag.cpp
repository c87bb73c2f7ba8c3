// TControl: drag and drop, the control's side of the loop in DragLoop.cpp.
#include "ControlsPrivate.h"
#include "DragLoop.h"
#include "vcl/ControlConsts.h"
#include "vcl/Forms.h"

namespace {

// What targets see as the source: the dragged control, unless it handed an object of its own.
TObject* DragSourceOf(TDragObject* Object) {
    if (auto* C = dynamic_cast<TDragControlObject*>(Object)) return C->Control();
    return Object;
}
} // namespace

// ---- drag and drop ----

void TControl::BeginDrag(bool Immediate, int Threshold) {
    if (dynamic_cast<TCustomForm*>(this)) throw EInvalidOperation(SCannotDragForm);
    if (TDragLoop::Active()) return;
    // A press the control is handling ends without a click: the drag takes the mouse over.
    if (FControlState.Contains(csLButtonDown)) Perform(WM_CANCELMODE, 0, 0);
    if (Threshold < 0) Threshold = Mouse->DragThreshold();
    if (Application) Application->CancelHint();
    TDragSourceSteps Steps{[this](TDragObject*& Object) { DoStartDrag(Object); },
                           [this](TObject* Target, int X, int Y) { DoEndDrag(Target, X, Y); }};
    TDragLoop(this, std::move(Steps), Immediate, Threshold).Drag();
}

void TControl::EndDrag(bool Drop) {
    if (Dragging()) TDragLoop::Active()->Done(Drop);
}

bool TControl::Dragging() const {
    TDragLoop* Loop = TDragLoop::Active();
    return Loop && Loop->Control() == this;
}

void TControl::DoStartDrag(TDragObject*& DragObject) {
    if (OnStartDrag) OnStartDrag(this, DragObject);
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    Accept = false;
    if (!OnDragOver) return;
    Accept = true;
    OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
    if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
    if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}
void TControl::CMDrag(TCMDrag& Message) {
    TObject* Source = DragSourceOf(Message.DragRec->Source);
    TPoint P = ScreenToClient(Message.DragRec->Pos);
    if (Message.DragMessage == dmDragDrop) {
        DragDrop(Source, P.X, P.Y);
        return;
    }
    bool Accept = true;
    DragOver(Source, P.X, P.Y, static_cast<TDragState>(Message.DragMessage), Accept);
    Message.Result = Accept ? 1 : 0;
}

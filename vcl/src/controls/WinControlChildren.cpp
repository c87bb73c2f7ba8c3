// TWinControl: the child list, showing the window with its parents, and the bounds it keeps in
// step with the window.
#include "ControlsPrivate.h"
#include "vcl/Forms.h"

#include <algorithm>

// ---- children ----

TControl* TWinControl::Controls(int Index) const {
    // Indexes run through the graphic children first and the windowed ones after them: with two
    // graphic children, index 3 is FWinControls[1]. The index is not checked here.
    int N = FControls.Count();
    return Index < N ? FControls[Index] : FWinControls[Index - N];
}

// Climbs from Control through its parents, so a control contains itself, and null gives false.
bool TWinControl::ContainsControl(const TControl* Control) const {
    for (; Control; Control = Control->Parent())
        if (Control == this) return true;
    return false;
}

// Searches each list from its end, because the last child is the topmost, and tries windowed
// children before graphic ones.
TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls) {
    auto Accepts = [&](TControl* C) {
        TPoint P{Pos.X - C->Left(), Pos.Y - C->Top()};
        if (!Rect(0, 0, C->Width(), C->Height()).Contains(P)) return false;
        // At design time a disabled control can still be picked, and a hidden one too unless its
        // style has csNoDesignVisible. CM_HITTEST is not asked.
        if (IsDesigning(C)) return C->Visible() || !C->ControlStyle().Contains(csNoDesignVisible);
        return C->Visible() && (C->Enabled() || AllowDisabled) &&
               C->Perform(CM_HITTEST, 0, PointToLParam(P)) != 0;
    };
    if (AllowWinControls)
        for (int I = FWinControls.Count() - 1; I >= 0; --I)
            if (Accepts(FWinControls[I])) return FWinControls[I];
    for (int I = FControls.Count() - 1; I >= 0; --I)
        if (Accepts(FControls[I])) return FControls[I];
    return nullptr;
}

// Only updates the lists and the child's parent link; InsertControl adds the notifications,
// inherited attributes and alignment. A windowed child goes into the tab list as well, at the end.
void TWinControl::Insert(TControl* AControl) {
    if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
        FWinControls.Add(W);
        FTabList.Add(W);
    } else {
        FControls.Add(AControl);
    }
    AControl->ParentListChanged(this);
}

void TWinControl::Remove(TControl* AControl) {
    if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
        FTabList.Remove(W);
        FWinControls.Remove(W);
    } else {
        FControls.Remove(AControl);
    }
    AControl->ParentListChanged(nullptr);
}

// Returns true only if the order changed; a control that is not a graphic child here gives false.
// The early return also means the list has at least one entry when the clamp computes its upper
// limit. With three children, position 9 becomes 2.
bool TWinControl::MoveGraphicChild(TControl* AControl, int Position) {
    int I = FControls.IndexOf(AControl);
    if (I < 0) return false;
    Position = std::clamp(Position, 0, FControls.Count() - 1);
    if (Position == I) return false;
    FControls.Move(I, Position);
    return true;
}

void TWinControl::InsertControl(TControl* AControl) {
    // The container check comes before any change, so a refusal by exception leaves the lists as
    // they were.
    AControl->CheckContainer(this);
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
    Insert(AControl);
    // A child still being read from a stream gets no attributes, window or alignment here; Loaded
    // does the tab order, showing and alignment later.
    if (!AControl->ComponentState().Contains(csReading)) {
        AControl->InheritParentAttributes();
        if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
            // Insert appended the child to the tab list, so a tab order it already holds has to be
            // applied again.
            if (W->FTabOrder >= 0) W->SetTabOrder(W->FTabOrder);
            W->UpdateControlState();
        } else if (FHandle) {
            AControl->Invalidate();
        }
        AlignControl(AControl);
    }
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
}

// Announces the removal in the reverse order of InsertControl, while the child is still listed.
// Focus and window are given up before Remove cuts the parent link, and the remaining children are
// then realigned.
void TWinControl::RemoveControl(TControl* AControl) {
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
        W->RemoveFocus(true);
        W->DestroyHandle();
    } else if (FHandle) {
        AControl->InvalidateControl(AControl->Visible(), false);
    }
    Remove(AControl);
    Realign();
}

// Offers one message to the children in index order and stops at the first that sets a nonzero
// result. The count is read again on every pass.
void TWinControl::Broadcast(TMessage& Message) {
    for (int I = 0; I < ControlCount(); ++I) {
        TWndMethod Proc = Controls(I)->WindowProc();
        Proc(Message);
        if (Message.Result != 0) return;
    }
}

void TWinControl::NotifyControls(UINT Msg) {
    TMessage M{Msg, 0, 0, 0};
    Broadcast(M);
}

void TWinControl::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
    // Children owned by another component than Root are passed over.
    for (int I = 0; I < ControlCount(); ++I)
        if (Controls(I)->Owner() == Root) Proc(Controls(I));
}

void TWinControl::Loaded() {
    TControl::Loaded();
    // Children join the tab list in the order they are read, which need not match their stored tab
    // orders.
    FixupTabList();
    // Reading held back the windows and the alignment; now they can follow the stream.
    UpdateControlState();
    Realign();
}

// Rebuilds the tab list from the stored orders. Children without one, marked by a negative value,
// go last, and the stable sort keeps equals in child order: orders 2, -1, 0 come out as 0, 2, -1.
void TWinControl::FixupTabList() {
    std::vector<TWinControl*> Order(FWinControls.begin(), FWinControls.end());
    std::stable_sort(Order.begin(), Order.end(), [](TWinControl* A, TWinControl* B) {
        int TA = A->FTabOrder < 0 ? INT32_MAX : A->FTabOrder;
        int TB = B->FTabOrder < 0 ? INT32_MAX : B->FTabOrder;
        return TA < TB;
    });
    FTabList.Clear();
    for (TWinControl* W : Order)
        FTabList.Add(W);
}

void TWinControl::ShowControl(TControl*) {
    if (Parent()) Parent()->ShowControl(this);
}

// ---- showing ----

void TWinControl::UpdateShowing() {
    // A control being read or loaded counts as not shown, so no window is made for it yet.
    bool ShowControl = ShownInParent(this) && !ControlState().Contains(csReadingState) &&
                       !ComponentState().Contains(csLoading);
    if (ShowControl) {
        // The window is made before the children are visited, since theirs are created inside it.
        // They are brought up to date before this one is shown.
        if (!FHandle) CreateHandle();
        for (int I = 0; I < FWinControls.Count(); ++I)
            FWinControls[I]->UpdateShowing();
    }
    if (FHandle && FShowing != ShowControl) {
        // CMShowingChanged reads FShowing to choose between showing and hiding, so the field
        // changes first and is put back if the message throws.
        FShowing = ShowControl;
        TScopeExit Rollback([this, ShowControl] { FShowing = !ShowControl; });
        Perform(CM_SHOWINGCHANGED, 0, 0);
        Rollback.Dismiss();
    }
    if (!ShowControl)
        for (int I = 0; I < FWinControls.Count(); ++I)
            FWinControls[I]->StopShowing();
}

void TWinControl::StopShowing() {
    // Showing means this control and all its parents are visible: a parent going away takes
    // its children's showing with it, after its own window is hidden.
    if (!FShowing) return;
    // Cleared before the message for the same reason as in UpdateShowing.
    FShowing = false;
    if (FHandle) Perform(CM_SHOWINGCHANGED, 0, 0);
    for (int I = 0; I < FWinControls.Count(); ++I)
        FWinControls[I]->StopShowing();
}

// Updates the showing only if each parent is itself showing and the topmost control is a form or
// has a foreign parent window. A control without a parent is its own topmost.
void TWinControl::UpdateControlState() {
    TWinControl* Control = this;
    while (Control->Parent()) {
        Control = Control->Parent();
        if (!Control->Showing()) return;
    }
    if (dynamic_cast<TCustomForm*>(Control) || Control->FParentWindow) UpdateShowing();
}

void TWinControl::CMShowingChanged(TMessage&) {
    UINT Flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                 Flags | (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMVisibleChanged(TMessage&) {
    if (!Visible() && Parent()) RemoveFocus(false);
    // At design time a control stays on screen whatever Visible says, unless its style has
    // csNoDesignVisible.
    if (!IsDesigning(this) || ControlStyle().Contains(csNoDesignVisible)) UpdateControlState();
}

// ---- bounds ----

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (!CheckNewSize(AWidth, AHeight)) return;
    if (ALeft == Left() && ATop == Top() && AWidth == Width() && AHeight == Height()) return;
    if (FHandle && !IsIconic(FHandle)) {
        // The fields are not written here: the window answers with WM_WINDOWPOSCHANGED, and
        // UpdateBounds copies the new position from it.
        SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        TControl::UpdateBoundsRect(Bounds(ALeft, ATop, AWidth, AHeight));
        if (FHandle) {
            // A minimized window must stay minimized, so only its restored rectangle is changed;
            // the current placement is read first to keep the other settings.
            WINDOWPLACEMENT P{};
            P.length = sizeof(P);
            GetWindowPlacement(FHandle, &P);
            P.rcNormalPosition = {ALeft, ATop, ALeft + AWidth, ATop + AHeight};
            SetWindowPlacement(FHandle, &P);
        }
    }
#if VCL_EDITION >= 4
    UpdateAnchorRules();
#endif
    RequestAlign();
}

void TWinControl::UpdateBounds() {
    RECT R;
    if (IsIconic(FHandle)) {
        WINDOWPLACEMENT P{};
        P.length = sizeof(P);
        GetWindowPlacement(FHandle, &P);
        // The actual rectangle of a minimized window is that of its icon, so the restored one is
        // kept as the bounds.
        R = P.rcNormalPosition;
    } else {
        GetWindowRect(FHandle, &R);
        if (GetWindowLongA(FHandle, GWL_STYLE) & WS_CHILD)
            if (HWND ParentWnd = GetParent(FHandle))
                MapWindowPoints(nullptr, ParentWnd, reinterpret_cast<POINT*>(&R), 2);
    }
    UpdateBoundsRect({R.left, R.top, R.right, R.bottom});
}

TRect TWinControl::GetClientRect() const {
    RECT R{};
    ::GetClientRect(const_cast<TWinControl*>(this)->GetHandle(), &R);
    return {R.left, R.top, R.right, R.bottom};
}

TPoint TWinControl::GetClientOrigin() const {
    POINT P{0, 0};
    ::ClientToScreen(const_cast<TWinControl*>(this)->GetHandle(), &P);
    return {P.x, P.y};
}

void TWinControl::SetZOrder(bool TopMost) {
    HWND After = TopMost ? HWND_TOP : HWND_BOTTOM;
    if (TWinControl* P = Parent()) {
        TList<TWinControl>& List = P->FWinControls;
        int I = List.IndexOf(this);
        // The end of the list is the top, as ControlAtPos expects: among four windowed children
        // the topmost has index 3. List and system order are changed together.
        int Target = TopMost ? List.Count() - 1 : 0;
        if (I >= 0 && I != Target) List.Move(I, Target);
        if (FHandle)
            SetWindowPos(FHandle, After, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else if (FHandle) {
        SetWindowPos(FHandle, After, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
}

void TWinControl::WMSize(TWMSize& Message) {
    // The bounds are taken over first, so that the alignment and Resize see the new size.
    UpdateBounds();
    DefaultHandler(Message.Message);
    // A minimized window has no client area to align in.
    if (Message.SizeType != SIZE_MINIMIZED) Realign();
    if (!ComponentState().Contains(csLoading)) Resize();
}

void TWinControl::WMMove(TWMMove& Message) {
    DefaultHandler(Message.Message);
    UpdateBounds();
}

void TWinControl::WMWindowPosChanging(TWMWindowPosChanging& Message) {
    DefaultHandler(Message.Message);
}

void TWinControl::WMWindowPosChanged(TWMWindowPosChanged& Message) {
    // The bounds are left alone while the handle is being destroyed, so they survive for the next
    // window. Otherwise they are refreshed before the default procedure, which may send WM_SIZE
    // and WM_MOVE.
    if (!ControlState().Contains(csDestroyingHandle)) UpdateBounds();
    DefaultHandler(Message.Message);
}

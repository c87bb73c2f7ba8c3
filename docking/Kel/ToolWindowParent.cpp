// Floating bars: the hidden parent form, the list of floating bars, when a bar's window shows,
// which window owns it, the thread-hook reactions, and keeping floating bars on the screen.
#include "Kel.h"

#include <algorithm>

namespace {

std::unique_ptr<TList<TCustomToolWindowKel>> FloatingList;

bool IsDesigning(const TComponent* C) {
    return C->ComponentState().Contains(csDesigning);
}

bool HasStyle(HWND Wnd, DWORD Style) {
    return (static_cast<DWORD>(GetWindowLongA(Wnd, GWL_STYLE)) & Style) != 0;
}

void SetOwnerWindow(HWND Wnd, HWND Owner) {
    SetWindowLongPtrA(Wnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(Owner));
}

constexpr UINT QuietFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

// Right above the owner and the other windows it owns.
void PlaceAboveOwner(HWND Wnd) {
    const HWND Owner = GetWindow(Wnd, GW_OWNER);
    if (!Owner) return;
    const HWND After = FindInsertAfterWindow(Owner);
    // A move to where the bar already is changes nothing on the display, which may still stack
    // the owner over it (a form restored from its minimised title) and hand that order back to
    // the system: a real step below the owner first makes the display raise the bar.
    if (GetWindow(Wnd, GW_HWNDPREV) == After) SetWindowPos(Wnd, Owner, 0, 0, 0, 0, QuietFlags);
    SetWindowPos(Wnd, After, 0, 0, 0, 0, QuietFlags);
}

} // namespace

// ---- unit routines ----

TList<TCustomToolWindowKel>* FloatingToolWindows() {
    return FloatingList.get();
}

// ---- the floating parent ----

void TFloatingWindowParent::CreateParams(TCreateParams& Params) {
    TCustomForm::CreateParams(Params);
    // Off the task bar.
    Params.ExStyle |= WS_EX_TOOLWINDOW;
}

void TFloatingWindowParent::CMShowingChanged(TMessage&) {
    if (!HandleAllocated()) return;
    const bool Show = Showing() && FShouldShow;
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 QuietFlags | SWP_NOZORDER | (Show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TFloatingWindowParent::CMDialogKey(TCMDialogKey& Message) {
    // Escape in a floating bar goes back to its form.
    const TShiftState Shift = KeyDataToShiftState(Message.KeyData);
    if (Message.CharCode == VK_ESCAPE && (Shift * TShiftState{ssShift, ssCtrl, ssAlt}).Empty() &&
        FParentForm) {
        FParentForm->SetFocus();
        Message.Result = 1;
        return;
    }
    TCustomForm::CMDialogKey(Message);
}

// ---- the floating list ----

void TCustomToolWindowKel::UpdateFloatingList() {
    if (!dynamic_cast<TFloatingWindowParent*>(Parent())) {
        RemoveFromFloatingList();
        return;
    }
    if (!FloatingList) FloatingList = std::make_unique<TList<TCustomToolWindowKel>>();
    if (FloatingList->IndexOf(this) < 0) FloatingList->Add(this);
    SetBounds(FFloatPosition.X, FFloatPosition.Y, Width(), Height());
}

void TCustomToolWindowKel::RemoveFromFloatingList() {
    if (!FloatingList) return;
    FloatingList->Remove(this);
    if (FloatingList->Count() == 0) FloatingList.reset();
}

// ---- showing ----

bool TCustomToolWindowKel::GetShowingState() {
    const bool Shown = Showing() && FState.HideLockCount == 0;
    if (FDockedTo || IsDesigning(this)) return Shown;
    bool Hide = FFloatingMode == fmOnTopOfParentForm;
    if (Hide) {
        // Floating above its form: only while that form (and its MDI frame) is on the screen.
        TCustomForm* F = GetToolWindowParentForm(this);
        TCustomForm* M = MDIParentFormOf(F);
        if (F && M) {
            Hide = !(F->HandleAllocated() && M->HandleAllocated());
            if (!Hide) {
                HWND FWnd = F->Handle(), MWnd = M->Handle();
                Hide = (Application && Application->Minimized()) || !IsWindowVisible(FWnd) ||
                       IsIconic(FWnd);
                if (F != M) Hide = Hide || !IsWindowVisible(MWnd) || IsIconic(MWnd);
            }
        }
    }
    return Shown && !Hide && (!FHideWhenInactive || ApplicationIsActive());
}

void TCustomToolWindowKel::UpdateVisibility() {
    // A bar that stays while the application is inactive says so in its caption.
    SetInactiveCaption(!FDockedTo && !FHideWhenInactive && !ApplicationIsActive());
    if (HandleAllocated() && HasStyle(Handle(), WS_VISIBLE) != GetShowingState())
        Perform(CM_SHOWINGCHANGED, 0, 0);
}

void TCustomToolWindowKel::SetInactiveCaption(bool Value) {
    if (IsDesigning(this)) Value = false;
    if (FState.InactiveCaption == Value) return;
    FState.InactiveCaption = Value;
    InvalidateFloatingNCArea({twrdCaption});
}

void TCustomToolWindowKel::CMShowingChanged(TMessage&) {
    if (!HandleAllocated()) return;
    const HWND Wnd = Handle();
    const bool Show = GetShowingState();
    if (auto* FloatingParent = dynamic_cast<TFloatingWindowParent*>(Parent())) {
        if (Show && FFloatingMode == fmOnTopOfParentForm) {
            // Owned by its form: above it, and minimized and restored with it. Placed above it
            // at every show, since not every window manager keeps owned windows up.
            TCustomForm* F = GetToolWindowParentForm(this);
            if (F && F->HandleAllocated()) {
                if (GetWindow(Wnd, GW_OWNER) != F->Handle()) SetOwnerWindow(Wnd, F->Handle());
                PlaceAboveOwner(Wnd);
            }
        }
        if (Show && FFloatingMode == fmOnTopOfAllForms && Application)
            SetOwnerWindow(Wnd, Application->Handle());
        UpdateTopmostFlag();
        FloatingParent->SetShouldShow(Show);
        FloatingParent->Perform(CM_SHOWINGCHANGED, 0, 0);
    }
    const bool WasActive = GetActiveWindow() == Wnd;
    SetWindowPos(Wnd, nullptr, 0, 0, 0, 0,
                 QuietFlags | SWP_NOZORDER | (Show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    if (!Show && WasActive)
        if (HWND Fallback = FindFallbackActiveWindow(Wnd)) SetActiveWindow(Fallback);
}

void TCustomToolWindowKel::UpdateTopmostFlag() {
    if (!HandleAllocated()) return;
    const HWND Wnd = Handle();
    bool Wanted;
    if (FFloatingMode == fmOnTopOfAllForms) {
        Wanted = IsWindowEnabled(Wnd) != 0;
    } else {
        HWND Owner = GetWindow(Wnd, GW_OWNER);
        Wanted = Owner && IsTopmostWindow(Owner);
    }
    if (Wanted != IsTopmostWindow(Wnd))
        SetWindowPos(Wnd, Wanted ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, QuietFlags);
}

void TCustomToolWindowKel::CMVisibleChanged(TMessage& Message) {
    if (!IsDesigning(this) && FDockedTo) FDockedTo->ToolbarVisibilityChanged(this, false);
    TCustomControl::CMVisibleChanged(Message);
    if (OnVisibleChanged) OnVisibleChanged(this);
}

// ---- activation: a floating bar never keeps it ----

void TCustomToolWindowKel::WMActivate(TWMActivate& Message) {
    if (FDockedTo || IsDesigning(this)) {
        TCustomControl::WMActivate(Message);
        return;
    }
    TCustomForm* M = MDIParentFormOf(GetToolWindowParentForm(this));
    const bool Activating = Message.Active != WA_INACTIVE;
    // The form's caption follows the bar's activation.
    if (M && M->HandleAllocated())
        SendMessageA(M->Handle(), WM_NCACTIVATE, Activating ? TRUE : FALSE, 0);
    // The keyboard moved into the bar: it keeps the activation that its focus needs.
    if (!Activating || KeyboardBar() == this) return;
    if (!IsWindowVisible(Handle())) {
        if (HWND Fallback = FindFallbackActiveWindow(Handle())) SetActiveWindow(Fallback);
    } else if (M && M->HandleAllocated() && M->Handle() != Message.ActiveWindow) {
        SetActiveWindow(M->Handle());
    }
}

void TCustomToolWindowKel::WMKelPlaceAboveOwner(TMessage&) {
    if (!HandleAllocated() || !IsWindowVisible(Handle())) return;
    // The activated form is brought up through the window position, whose notification lifts
    // all its bars, however the system raised it.
    if (HWND Owner = GetWindow(Handle(), GW_OWNER))
        SetWindowPos(Owner, HWND_TOP, 0, 0, 0, 0, QuietFlags);
    PlaceAboveOwner(Handle());
}

void TCustomToolWindowKel::WMMouseActivate(TWMMouseActivate& Message) {
    if (FDockedTo || IsDesigning(this)) {
        TCustomControl::WMMouseActivate(Message);
        return;
    }
    Message.Result = MA_NOACTIVATE;
    SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, QuietFlags);
    if (FFloatingMode != fmOnTopOfParentForm || !FActivateParent) return;
    TCustomForm* F = GetToolWindowParentForm(this);
    TCustomForm* M = MDIParentFormOf(F);
    if (!M || GetActiveWindow() == Handle()) return;
    if (M->HandleAllocated()) SetActiveWindow(M->Handle());
    if (F != M && F->HandleAllocated()) BringWindowToTop(F->Handle());
}

void TCustomToolWindowKel::WMEnable(TWMEnable& Message) {
    TCustomControl::WMEnable(Message);
    // Disabled by a modal dialog, a bar above all forms gives up its topmost place meanwhile.
    if (FFloatingMode == fmOnTopOfAllForms) UpdateTopmostFlag();
}

void TCustomToolWindowKel::WMGetMinMaxInfo(TWMGetMinMaxInfo& Message) {
    TCustomControl::WMGetMinMaxInfo(Message);
    // A floating bar with a sizing frame may be as small as its contents; the bar sizes itself.
    Message.MinMaxInfo->ptMinTrackSize = {1, 1};
    Message.MinMaxInfo->ptMaxTrackSize = {32767, 32767};
}

void TCustomToolWindowKel::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    if (!IsDesigning(this)) Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
    if (dynamic_cast<TDockKel*>(Parent())) return;
    // Floating: a pop-up owned by its hidden parent, framed by the bar itself.
    const DWORD Sizing = FResizable ? WS_THICKFRAME : 0;
    if (!IsDesigning(this))
        Params.Style = WS_POPUP | WS_BORDER | Sizing;
    else
        Params.Style |= WS_BORDER | Sizing;
    Params.ExStyle = WS_EX_TOOLWINDOW;
}

void TCustomToolWindowKel::MoveOnScreen(bool OnlyIfFullyOffscreen) {
    if (FDockedTo) return;
    TRect R = BoundsRect();
    const TRect W = WorkAreaOfRect(R);
    if (OnlyIfFullyOffscreen && R.Intersects(W)) return;
    auto Shift = [&R](int DX, int DY) { R = R.Translated(DX, DY); };
    if (R.Right > W.Right) Shift(W.Right - R.Right, 0);
    if (R.Bottom > W.Bottom) Shift(0, W.Bottom - R.Bottom);
    if (R.Left < W.Left) Shift(W.Left - R.Left, 0);
    if (R.Top < W.Top) Shift(0, W.Top - R.Top);
    SetBoundsRect(R);
}

// ---- the thread hooks ----

void ToolWindowHookProc(THookProcCode Code, HWND Wnd, WPARAM WParam, LPARAM LParam) {
    // Bars may come and go while their reactions run: the list is read afresh at every step.
    auto ForEach = [](auto&& Reaction) {
        for (int i = 0; FloatingList && i < FloatingList->Count(); ++i)
            Reaction(FloatingList->Get(i));
    };
    switch (Code) {
    case hpSendActivateApp:
        ForEach([](TCustomToolWindowKel* Bar) { Bar->UpdateVisibility(); });
        break;
    case hpSendWindowPosChanged: {
        const auto* Pos = reinterpret_cast<const WINDOWPOS*>(LParam);
        if (!Pos) break;
        const bool Shown = Pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED);
        const bool Raised = !(Pos->flags & SWP_NOZORDER);
        if (!Shown && !Raised) break;
        // A form, or a frame around it, shown, hidden, minimized or restored: its bars follow.
        // A form brought up (activated) takes its bars up with it.
        ForEach([Wnd, Shown, Raised](TCustomToolWindowKel* Bar) {
            if (Bar->FloatingMode() != fmOnTopOfParentForm || !Bar->HandleAllocated()) return;
            TCustomForm* F = GetToolWindowParentForm(Bar);
            if (!F || !F->HandleAllocated()) return;
            if (Shown && (Wnd == F->Handle() || IsChild(Wnd, F->Handle()))) Bar->UpdateVisibility();
            const HWND BarWnd = Bar->Handle();
            if (Raised && Wnd == GetWindow(BarWnd, GW_OWNER) && IsWindowVisible(BarWnd))
                PlaceAboveOwner(BarWnd);
        });
        break;
    }
    case hpSendActivate:
    case hpSendSetFocus: {
        // Activating a form does not always move its window (no window manager, a click on
        // it), and without a window manager the display raises a form over its bars whenever
        // the keyboard focus moves into it: its bars come up above it again once that is done.
        if (Code == hpSendActivate && LOWORD(WParam) == WA_INACTIVE) break;
        const HWND Form = Code == hpSendActivate ? Wnd : GetAncestor(Wnd, GA_ROOT);
        ForEach([Form](TCustomToolWindowKel* Bar) {
            if (Bar->FloatingMode() != fmOnTopOfParentForm || !Bar->HandleAllocated()) return;
            const HWND BarWnd = Bar->Handle();
            if (Form == GetWindow(BarWnd, GW_OWNER) && IsWindowVisible(BarWnd))
                PostMessageA(BarWnd, WM_KELPLACEABOVEOWNER, 0, 0);
        });
        break;
    }
    case hpPreDestroy:
        // A bar's window must not go with the form window that owns it.
        ForEach([Wnd](TCustomToolWindowKel* Bar) {
            if (!Bar->HandleAllocated() || GetWindow(Bar->Handle(), GW_OWNER) != Wnd) return;
            if (Bar->Parent() && Bar->Parent()->HandleAllocated())
                SetOwnerWindow(Bar->Handle(), Bar->Parent()->Handle());
        });
        break;
    case hpPostMouseMove:
        // Bars do not register for mouse moves (the toolbar buttons' hover tracking does).
        break;
    }
}

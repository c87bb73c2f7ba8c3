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

bool IsTopmost(HWND Wnd) {
    return (static_cast<DWORD>(GetWindowLongA(Wnd, GWL_EXSTYLE)) & WS_EX_TOPMOST) != 0;
}

void SetOwnerWindow(HWND Wnd, HWND Owner) {
    SetWindowLongPtrA(Wnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(Owner));
}

constexpr UINT QuietFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

// The monitor functions are looked up at each call: systems without them still run.
template <class F> F User32Function(const char* Name) {
    HMODULE User32 = GetModuleHandleA("user32.dll");
    return User32 ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(User32, Name)))
                  : nullptr;
}

TRect MonitorWorkArea(HMONITOR Monitor) {
    using TGetMonitorInfo = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);
    auto GetInfo = User32Function<TGetMonitorInfo>("GetMonitorInfoA");
    MONITORINFO Info{};
    Info.cbSize = sizeof(Info);
    if (!Monitor || !GetInfo || !GetInfo(Monitor, &Info)) return PrimaryWorkArea();
    const RECT& W = Info.rcWork;
    return {W.left, W.top, W.right, W.bottom};
}

bool Intersects(const TRect& A, const TRect& B) {
    return std::max(A.Left, B.Left) < std::min(A.Right, B.Right) &&
           std::max(A.Top, B.Top) < std::min(A.Bottom, B.Bottom);
}

} // namespace

TRect PrimaryWorkArea() {
    RECT R;
    if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &R, 0)) return {R.left, R.top, R.right, R.bottom};
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

bool IsMultiMonitor() {
    int Count = GetSystemMetrics(SM_CMONITORS);
    return Count != 0 && Count != 1;
}


// ---- unit routines ----

TList<TCustomToolWindowKel>* FloatingToolWindows() {
    return FloatingList.get();
}

TCustomForm* MDIParentFormOf(TCustomForm* Form) {
    if (!Form || Form->FormStyle() != fsMDIChild || !Screen) return Form;
    for (int i = 0; i < Screen->CustomFormCount(); ++i) {
        TCustomForm* Frame = Screen->CustomForms(i);
        if (Frame->FormStyle() != fsMDIForm) continue;
        for (int j = 0; j < Frame->MDIChildCount(); ++j)
            if (Frame->MDIChildren(j) == Form) return Frame;
    }
    return Form;
}

HWND FindFallbackActiveWindow(HWND Exclude) {
    struct TSearch {
        HWND Exclude;
        HWND AppWnd;
        HWND Normal = nullptr;
        HWND Topmost = nullptr;
    } Search{Exclude,
             Application && Application->HandleAllocated() ? Application->Handle() : nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND Wnd, LPARAM Data) -> BOOL {
            auto* S = reinterpret_cast<TSearch*>(Data);
            if (Wnd == S->Exclude || Wnd == S->AppWnd || !IsWindowVisible(Wnd) ||
                !IsWindowEnabled(Wnd))
                return TRUE;
            if (!IsTopmost(Wnd)) {
                S->Normal = Wnd;
                return FALSE;
            }
            if (!S->Topmost) S->Topmost = Wnd;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&Search));
    return Search.Normal ? Search.Normal : Search.Topmost;
}

HWND FindInsertAfterWindow(HWND FormWnd) {
    for (HWND W = GetWindow(FormWnd, GW_HWNDPREV); W; W = GetWindow(W, GW_HWNDPREV)) {
        bool Owned = false;
        for (HWND Owner = GetWindow(W, GW_OWNER); Owner && !Owned;
             Owner = GetWindow(Owner, GW_OWNER))
            Owned = Owner == FormWnd;
        if (!Owned) return W;
    }
    return nullptr;
}

TRect WorkAreaOfRect(const TRect& R) {
    if (!IsMultiMonitor()) return PrimaryWorkArea();
    using TMonitorFromRect = HMONITOR(WINAPI*)(LPCRECT, DWORD);
    auto FromRect = User32Function<TMonitorFromRect>("MonitorFromRect");
    if (!FromRect) return PrimaryWorkArea();
    RECT W{R.Left, R.Top, R.Right, R.Bottom};
    return MonitorWorkArea(FromRect(&W, MONITOR_DEFAULTTONEAREST));
}

TRect WorkAreaOfPoint(TPoint P) {
    if (!IsMultiMonitor()) return PrimaryWorkArea();
    using TMonitorFromPoint = HMONITOR(WINAPI*)(POINT, DWORD);
    auto FromPoint = User32Function<TMonitorFromPoint>("MonitorFromPoint");
    if (!FromPoint) return PrimaryWorkArea();
    return MonitorWorkArea(FromPoint(POINT{P.X, P.Y}, MONITOR_DEFAULTTONEAREST));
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
    const bool Shown = Showing() && FHideLockCount == 0;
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
    if (FInactiveCaption == Value) return;
    FInactiveCaption = Value;
    InvalidateFloatingNCArea({twrdCaption});
}

void TCustomToolWindowKel::CMShowingChanged(TMessage&) {
    if (!HandleAllocated()) return;
    const HWND Wnd = Handle();
    const bool Show = GetShowingState();
    if (auto* FloatingParent = dynamic_cast<TFloatingWindowParent*>(Parent())) {
        if (Show && FFloatingMode == fmOnTopOfParentForm) {
            // Owned by its form: above it, and minimized and restored with it.
            TCustomForm* F = GetToolWindowParentForm(this);
            if (F && F->HandleAllocated() && GetWindow(Wnd, GW_OWNER) != F->Handle()) {
                SetOwnerWindow(Wnd, F->Handle());
                SetWindowPos(Wnd, FindInsertAfterWindow(F->Handle()), 0, 0, 0, 0, QuietFlags);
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
        Wanted = Owner && IsTopmost(Owner);
    }
    if (Wanted != IsTopmost(Wnd))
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
    if (!Activating) return;
    if (!IsWindowVisible(Handle())) {
        if (HWND Fallback = FindFallbackActiveWindow(Handle())) SetActiveWindow(Fallback);
    } else if (M && M->HandleAllocated() && M->Handle() != Message.ActiveWindow) {
        SetActiveWindow(M->Handle());
    }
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
    if (OnlyIfFullyOffscreen && Intersects(R, W)) return;
    auto Shift = [&R](int DX, int DY) {
        R = {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
    };
    if (R.Right > W.Right) Shift(W.Right - R.Right, 0);
    if (R.Bottom > W.Bottom) Shift(0, W.Bottom - R.Bottom);
    if (R.Left < W.Left) Shift(W.Left - R.Left, 0);
    if (R.Top < W.Top) Shift(0, W.Top - R.Top);
    SetBoundsRect(R);
}

// ---- the thread hooks ----

void ToolWindowHookProc(THookProcCode Code, HWND Wnd, WPARAM, LPARAM LParam) {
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
        if (!Pos || !(Pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED))) break;
        // A form, or a frame around it, shown, hidden, minimized or restored: its bars follow.
        ForEach([Wnd](TCustomToolWindowKel* Bar) {
            if (Bar->FloatingMode() != fmOnTopOfParentForm || !Bar->HandleAllocated()) return;
            TCustomForm* F = GetToolWindowParentForm(Bar);
            if (!F || !F->HandleAllocated()) return;
            if (Wnd == F->Handle() || IsChild(Wnd, F->Handle())) Bar->UpdateVisibility();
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
        break;
    }
}

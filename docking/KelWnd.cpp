// Window and monitor utilities of the docking package.
#include "KelWnd.h"

namespace {

// The monitor functions are looked up at each call: systems without them still run.
template <class F> F User32Function(const char* Name) {
    // GetModuleHandleA only finds a module that is already loaded and adds no reference, so
    // nothing has to be freed. The result is null when the function is missing, and F must match
    // its real signature and calling convention, since the casts check neither.
    HMODULE User32 = GetModuleHandleA("user32.dll");
    return User32 ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(User32, Name)))
                  : nullptr;
}

TRect MonitorWorkArea(HMONITOR Monitor) {
    using TGetMonitorInfo = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);
    auto GetInfo = User32Function<TGetMonitorInfo>("GetMonitorInfoA");
    MONITORINFO Info{};
    // GetMonitorInfo fails unless cbSize is filled in before the call.
    Info.cbSize = sizeof(Info);
    if (!Monitor || !GetInfo || !GetInfo(Monitor, &Info)) return PrimaryWorkArea();
    const RECT& W = Info.rcWork;
    return {W.left, W.top, W.right, W.bottom};
}

} // namespace

// ---- windows ----

bool IsTopmostWindow(HWND Wnd) {
    return (static_cast<DWORD>(GetWindowLongA(Wnd, GWL_EXSTYLE)) & WS_EX_TOPMOST) != 0;
}

TCustomForm* MDIParentFormOf(TCustomForm* Form) {
    // Only an MDI child has a frame to look for; without a Screen there is no list to search.
    if (!Form || Form->FormStyle() != fsMDIChild || !Screen) return Form;
    for (int i = 0; i < Screen->CustomFormCount(); ++i) {
        TCustomForm* Frame = Screen->CustomForms(i);
        if (Frame->FormStyle() != fsMDIForm) continue;
        for (int j = 0; j < Frame->MDIChildCount(); ++j)
            if (Frame->MDIChildren(j) == Form) return Frame;
    }
    // A child that no frame lists stands for itself.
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
            // Returning TRUE goes on to the next window, so these are passed over without ending
            // the search.
            if (Wnd == S->Exclude || Wnd == S->AppWnd || !IsWindowVisible(Wnd) ||
                !IsWindowEnabled(Wnd))
                return TRUE;
            // The first non-topmost window ends the enumeration. A topmost one is only remembered,
            // the first of them, in case no other turns up.
            if (!IsTopmostWindow(Wnd)) {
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
    // Walks upwards in the stacking order from FormWnd and stops at the first window it does not
    // own.
    for (HWND W = GetWindow(FormWnd, GW_HWNDPREV); W; W = GetWindow(W, GW_HWNDPREV)) {
        bool Owned = false;
        // Follows the whole owner chain, so a dialog owned by another dialog of FormWnd counts as
        // owned too.
        for (HWND Owner = GetWindow(W, GW_OWNER); Owner && !Owned;
             Owner = GetWindow(Owner, GW_OWNER))
            Owned = Owner == FormWnd;
        if (!Owned) return W;
    }
    // Every window above is owned, or there is none; as an insert-after value null equals
    // HWND_TOP.
    return nullptr;
}

// ---- monitors ----

TRect PrimaryWorkArea() {
    RECT R;
    if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &R, 0)) return {R.left, R.top, R.right, R.bottom};
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

bool IsMultiMonitor() {
    int Count = GetSystemMetrics(SM_CMONITORS);
    // GetSystemMetrics gives 0 for a metric the system does not know, which is taken as a single
    // monitor.
    return Count != 0 && Count != 1;
}

TRect WorkAreaOfRect(const TRect& R) {
    if (!IsMultiMonitor()) return PrimaryWorkArea();
    using TMonitorFromRect = HMONITOR(WINAPI*)(LPCRECT, DWORD);
    auto FromRect = User32Function<TMonitorFromRect>("MonitorFromRect");
    if (!FromRect) return PrimaryWorkArea();
    RECT W{R.Left, R.Top, R.Right, R.Bottom};
    // MONITOR_DEFAULTTONEAREST gives a monitor even for a rectangle that lies outside all of them.
    return MonitorWorkArea(FromRect(&W, MONITOR_DEFAULTTONEAREST));
}

TRect WorkAreaOfPoint(TPoint P) {
    if (!IsMultiMonitor()) return PrimaryWorkArea();
    using TMonitorFromPoint = HMONITOR(WINAPI*)(POINT, DWORD);
    auto FromPoint = User32Function<TMonitorFromPoint>("MonitorFromPoint");
    if (!FromPoint) return PrimaryWorkArea();
    return MonitorWorkArea(FromPoint(POINT{P.X, P.Y}, MONITOR_DEFAULTTONEAREST));
}

// ---- painting ----

void DispatchPendingPaints() {
    MSG Msg;
    // Only looks, so that GetMessageA below has a paint waiting and does not block. Painting
    // validates the window, which is what lets the loop run out.
    while (PeekMessageA(&Msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE)) {
        const BOOL Got = GetMessageA(&Msg, nullptr, WM_PAINT, WM_PAINT);
        // On an error Msg holds nothing to dispatch.
        if (Got == -1) return;
        // GetMessageA returns 0 for WM_QUIT whatever the filter, and has then taken it from the
        // queue.
        if (Got == 0) {
            // The application's own loop must still see it.
            PostQuitMessage(static_cast<int>(Msg.wParam));
            return;
        }
        DispatchMessageA(&Msg);
    }
}

TRect WindowRectOf(HWND Wnd) {
    RECT R;
    GetWindowRect(Wnd, &R);
    return ToTRect(R);
}

TPoint CursorPos() {
    POINT P;
    GetCursorPos(&P);
    return {P.x, P.y};
}

/*
 * Drives a periodic callback from a Win32 timer bound to a window that each component allocates
 * for itself. The setters funnel into UpdateTimer, which starts or stops the system timer, and
 * WM_TIMER then travels through WndProc to the handler. Ticks therefore need a message loop on the
 * creating thread.
 */
#include "vcl/ExtCtrls.h"

#include "vcl/WidgetConsts.h"
#include "vcl/WinUtils.h"

// ---- TTimer ----

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    FWindowHandle = AllocateHWnd(
        [this](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
            return WndProc(Wnd, Msg, WParam, LParam);
        });
}

TTimer::~TTimer() {
    Destroying();
    KillTimer(FWindowHandle, 1);
    DeallocateHWnd(FWindowHandle);
}

const TPropertyTable& TTimer::ClassProperties() {
    static const TPropertyTable Table = [] {
        TPropertyTable T(&TComponent::ClassProperties());
        T.Boolean<TTimer>("Enabled", &TTimer::GetEnabled, &TTimer::SetEnabled, true);
        T.Integer<TTimer>("Interval", &TTimer::GetInterval, &TTimer::SetInterval, 1000);
        return T;
    }();
    return Table;
}

void TTimer::SetEnabled(bool Value) {
    if (Value == FEnabled) return;
    FEnabled = Value;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned Value) {
    if (Value == FInterval) return;
    FInterval = Value;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent Value) {
    // Unlike the other setters, this has no equality check, so every assignment restarts the
    // current period.
    FOnTimer = std::move(Value);
    UpdateTimer();
}

void TTimer::UpdateTimer() {
    // Killing first means that an unmet condition below leaves the timer stopped.
    KillTimer(FWindowHandle, 1);
    if (FInterval != 0 && FEnabled && FOnTimer && !ComponentState().Contains(csDestroying))
        if (!SetTimer(FWindowHandle, 1, FInterval, nullptr)) throw EOutOfResources(SNoTimers);
}

void TTimer::Timer() {
    // A copy: the handler may free the timer, and with it FOnTimer.
    if (TNotifyEvent Handler = FOnTimer) Handler(this);
}

LRESULT TTimer::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg != WM_TIMER) return DefWindowProcA(Wnd, Msg, WParam, LParam);
    try {
        Timer();
    } catch (...) {
        // Swallowed until the application object can report it.
    }
    // Touch no members here: the handler may have deleted this object.
    return 0;
}

namespace {
const bool Registered = (RegisterClasses<TTimer>(), true);
}

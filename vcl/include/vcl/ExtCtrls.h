#pragma once
// Extra controls and components: the timer.
#include "vcl/Classes.h"

#include <windows.h>

// Raises OnTimer every Interval milliseconds through the thread's message loop, while Enabled,
// Interval is not 0 and a handler is set. An exception from OnTimer goes to the application's
// exception handling and does not stop the timer.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    unsigned GetInterval() const { return FInterval; }
    void SetInterval(unsigned Value);
    const TNotifyEvent& GetOnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent Value);

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    virtual void Timer();

private:
    void UpdateTimer();
    LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

    bool FEnabled = true;
    unsigned FInterval = 1000;
    TNotifyEvent FOnTimer;
    HWND FWindowHandle = nullptr;
};

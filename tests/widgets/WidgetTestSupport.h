#pragma once
// Message pumping with deadlines, and thread timers that script a modal loop from inside it.
#include <windows.h>

#include <functional>

// Dispatches the thread's messages until Done() holds or TimeoutMs passed; returns Done().
bool PumpUntil(const std::function<bool()>& Done, DWORD TimeoutMs = 3000);
// Dispatches messages for about Ms milliseconds.
void PumpFor(DWORD Ms);

// Runs Action once, from a thread timer DelayMs after construction, inside whatever message
// loop is running then (a menu's, a dialog's). Killed on destruction if it has not fired.
class TScriptedStep {
public:
    TScriptedStep(DWORD DelayMs, std::function<void()> Action);
    ~TScriptedStep();
    TScriptedStep(const TScriptedStep&) = delete;
    TScriptedStep& operator=(const TScriptedStep&) = delete;
    bool Fired() const { return FFired; }

private:
    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR Id, DWORD);
    UINT_PTR FId = 0;
    bool FFired = false;
    std::function<void()> FAction;
};

// The first visible window of this thread with the class name, or nullptr.
HWND FindThreadWindow(const char* ClassName);
// The first visible dialog (#32770) and popup menu (#32768) of this thread.
inline HWND FindThreadDialog() { return FindThreadWindow("#32770"); }
inline HWND FindThreadMenu() { return FindThreadWindow("#32768"); }
// Posts a key press and release to the window with the keyboard focus (or Wnd when none).
void PostKey(HWND Wnd, WORD VirtualKey);

#pragma once
// The modal part of a press, a drag or a size: the mouse is captured for a window from
// construction to destruction, and Run pumps the thread's messages until EndLoop, the loss of
// the capture, a failed wait or a quit message, which is posted again for the caller's own
// loop. Keys, mouse moves, left presses and right presses go to the handlers; other buttons
// are swallowed; everything else is dispatched as usual so that timers and other windows keep
// working.
#include <windows.h>

class TCaptureLoop {
public:
    TCaptureLoop(const TCaptureLoop&) = delete;
    TCaptureLoop& operator=(const TCaptureLoop&) = delete;

protected:
    // Takes the mouse capture for Wnd.
    explicit TCaptureLoop(HWND Wnd);
    // Releases the capture when Wnd still holds it.
    virtual ~TCaptureLoop();

    void Run();
    void EndLoop() { FEnded = true; }
    HWND Wnd() const { return FWnd; }

    virtual void KeyMessage(const MSG&) {}
    // The cursor moved: read it with GetCursorPos, since a captured window's messages carry
    // the coordinates of the window they were meant for.
    virtual void MouseMoved() {}
    virtual void LeftButtonUp() { EndLoop(); }
    virtual void LeftButtonDown() { EndLoop(); }
    // Swallowed unless a loop gives it a meaning (a drag cancels on it).
    virtual void RightButtonDown() {}

private:
    HWND FWnd;
    bool FEnded = false;
};

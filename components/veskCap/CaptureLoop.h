#pragma once
// The modal part of a press on the caption: the mouse is captured for a window from
// construction to destruction, and Run pumps the thread's messages until the left button is
// released, Escape is pressed or the capture is lost. Mouse messages are the loop's own.
#include <windows.h>

class TCaptureLoop {
public:
    explicit TCaptureLoop(HWND Wnd);
    virtual ~TCaptureLoop();
    TCaptureLoop(const TCaptureLoop&) = delete;
    TCaptureLoop& operator=(const TCaptureLoop&) = delete;

    // True when the loop ended with the release of the left button.
    bool Run();

protected:
    // The cursor moved (read it with GetCursorPos: a captured window's messages carry
    // coordinates of whichever window they were meant for).
    virtual void MouseMoved() = 0;

private:
    HWND FWnd;
};

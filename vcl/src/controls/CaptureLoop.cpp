/*
 * Runs a nested message loop while a window holds the mouse capture, passing keys and mouse events
 * to the loop's own handlers until FEnded is set or the capture is lost.
 */
#include "vcl/CaptureLoop.h"

TCaptureLoop::TCaptureLoop(HWND Wnd) : FWnd(Wnd) {
    SetCapture(Wnd);
}

TCaptureLoop::~TCaptureLoop() {
    // A capture that has meanwhile gone to another window is left alone.
    if (GetCapture() == FWnd) ReleaseCapture();
}

void TCaptureLoop::Run() {
    while (!FEnded && GetCapture() == FWnd) {
        MSG Msg;
        const BOOL Got = GetMessageA(&Msg, nullptr, 0, 0);
        if (Got == -1) return;
        if (Got == 0) {
            // Posted again so that the outer loop ends too.
            PostQuitMessage(static_cast<int>(Msg.wParam));
            return;
        }
        switch (Msg.message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            KeyMessage(Msg);
            break;
        case WM_MOUSEMOVE:
            MouseMoved();
            break;
        case WM_LBUTTONUP:
            LeftButtonUp();
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            LeftButtonDown();
            break;
        case WM_RBUTTONDOWN:
            RightButtonDown();
            break;
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
            // Swallowed, so no window reacts to them.
            break;
        default:
            TranslateMessage(&Msg);
            DispatchMessageA(&Msg);
        }
    }
}

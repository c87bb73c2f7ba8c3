/*
 * Takes the thread's messages off the queue while the capture lasts: cursor moves go to the
 * virtual MouseMoved, keys and other mouse messages are dropped, and the rest is dispatched as
 * usual. The capture is checked before each message is fetched, so a dispatched handler that takes
 * it away ends the loop.
 */
#include "CaptureLoop.h"

namespace {

bool IsMouseMessage(UINT Msg) {
    return (Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST) ||
           (Msg >= WM_NCMOUSEMOVE && Msg <= WM_NCMBUTTONDBLCLK);
}

} // namespace

TCaptureLoop::TCaptureLoop(HWND Wnd) : FWnd(Wnd) {
    SetCapture(Wnd);
}

TCaptureLoop::~TCaptureLoop() {
    // Another window may hold the capture by now, and it keeps it.
    if (GetCapture() == FWnd) ReleaseCapture();
}

bool TCaptureLoop::Run() {
    for (;;) {
        if (GetCapture() != FWnd) return false;
        MSG M;
        if (!PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        switch (M.message) {
        case WM_QUIT:
            // For the loop that waits for it.
            PostQuitMessage(static_cast<int>(M.wParam));
            return false;
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE:
            MouseMoved();
            continue;
        case WM_LBUTTONUP:
        case WM_NCLBUTTONUP:
            return true;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (M.wParam == VK_ESCAPE) return false;
            continue;
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR:
            continue;
        }
        if (IsMouseMessage(M.message)) continue;
        TranslateMessage(&M);
        DispatchMessageA(&M);
    }
}

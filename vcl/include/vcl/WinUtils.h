#pragma once
// Hidden utility windows: a window handle whose messages go to a function, for components that
// are not controls but need one (timers, popup menus, message-only helpers).
#include <windows.h>

#include <functional>

// Returns the result of a message; call DefWindowProcA(Wnd, ...) for the default handling.
using TUtilWndProc = std::function<LRESULT(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)>;

// Creates a hidden, unowned top-level window of the calling thread whose messages go to Proc.
// An exception escaping Proc is swallowed: callers route their own errors before it gets there.
// Raises EOutOfResources when the window cannot be created.
HWND AllocateHWnd(TUtilWndProc Proc);
// Destroys a window made by AllocateHWnd; safe from inside its own procedure and with nullptr.
void DeallocateHWnd(HWND Wnd);

// The first visible top-level window of the calling thread with this window class, e.g. the
// system's "#32768" (an open menu) or "#32770" (a dialog box); nullptr when there is none.
HWND FindThreadWindow(const char* ClassName);

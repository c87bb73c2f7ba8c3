#pragma once
// Window and monitor utilities of the docking package: which window to activate or stack after,
// the work area a rectangle or point lies in, and flushing paints during modal loops.
#include "vcl/Forms.h"
#include "vcl/Types.h"

#include <windows.h>

// True for a window that stays above all non-topmost ones.
bool IsTopmostWindow(HWND Wnd);
// The MDI frame form that lists Form among its children, else Form itself.
TCustomForm* MDIParentFormOf(TCustomForm* Form);
// A visible, enabled window of this thread other than Exclude and the application's window,
// non-topmost ones first; 0 when there is none.
HWND FindFallbackActiveWindow(HWND Exclude);
// The window to place a window after so that it lies above FormWnd and all it owns.
HWND FindInsertAfterWindow(HWND FormWnd);

// True when the system reports more than one monitor.
bool IsMultiMonitor();
// The primary monitor's work area; the whole screen when the system does not tell.
TRect PrimaryWorkArea();
// The work area of the monitor nearest to R (or P); the primary one on a single monitor.
TRect WorkAreaOfRect(const TRect& R);
TRect WorkAreaOfPoint(TPoint P);

// Dispatches the paint messages waiting in this thread's queue, so that windows a modal loop
// uncovers repaint before it draws over them. A quit message met on the way is posted again.
void DispatchPendingPaints();

// A window's outer rectangle and the cursor, on the screen.
TRect WindowRectOf(HWND Wnd);
TPoint CursorPos();

#pragma once
// Dots per inch: the application's declared awareness, the DPI of the system and of a window,
// and lengths, system metrics and fonts at a DPI. Every length the components document is a
// length at 96 DPI; at DPI d it becomes MulDiv(L, d, 96), so nothing changes at 96.
#include <windows.h>

inline constexpr int DefaultDpi = 96;

enum TDpiAwareness { daUnaware, daSystem, daPerMonitor };

// Declares the process DPI-aware: per monitor where the system offers it, for the system's DPI
// otherwise. Takes effect only before the process's first window; the result is the awareness
// the process has afterwards (one declared earlier, by a manifest or a call, stays).
TDpiAwareness EnableDpiAwareness();
TDpiAwareness DpiAwareness();

// The DPI the system runs at, as this process sees it (96 for a process that is not aware).
int SystemDpi();
// The DPI of the monitor a window is on; the system's when the system has no per-window DPI.
int WindowDpi(HWND Wnd);
// The DPI of the monitor nearest a screen point, which a window shown there takes; the
// system's when the system has no per-monitor DPI.
int DpiAtPoint(POINT ScreenPoint);

// A length given at 96 DPI, at Dpi.
inline int ScaleToDpi(int Length, int Dpi) {
    return MulDiv(Length, Dpi, DefaultDpi);
}

// A system metric (SM_...) as it is at Dpi: the system's own figure where it has one per DPI,
// else the figure at the system's DPI scaled.
int SystemMetricForDpi(int Index, int Dpi);
// The non-client metrics (caption sizes and fonts) at Dpi; false when the system gives none.
bool NonClientMetricsForDpi(NONCLIENTMETRICSA& Metrics, int Dpi);

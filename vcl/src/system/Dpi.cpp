/*
 * Finds the DPI that applies to the system, a window or a screen point, and scales system metrics
 * and fonts to a requested DPI. The newer system functions are looked up by name at run time, and
 * each query has a fallback for systems without them. The fallbacks form a chain: a window or
 * point without an answer of its own gets the system DPI, and that in turn comes from the screen's
 * device context. Awareness should be declared before DPI values are read, because the system's
 * answers depend on it.
 */
#include "vcl/Dpi.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

namespace {

// The per-DPI functions exist from some system version on: found at run time, so that the
// library still loads where they are missing.
template <class TFunction> TFunction* User32Function(const char* Name) {
    // Each function type gets its own static handle, fetched on first use. The handle holds no
    // reference, so there is nothing to free. TFunction has to match the real signature of Name,
    // since the cast checks nothing.
    static const HMODULE User32 = GetModuleHandleA("user32.dll");
    return User32 ? reinterpret_cast<TFunction*>(
                        reinterpret_cast<void*>(GetProcAddress(User32, Name)))
                  : nullptr;
}

using TSetProcessDpiAwarenessContext = BOOL WINAPI(DPI_AWARENESS_CONTEXT);
using TGetThreadDpiAwarenessContext = DPI_AWARENESS_CONTEXT WINAPI();
using TGetAwarenessFromDpiAwarenessContext = DPI_AWARENESS WINAPI(DPI_AWARENESS_CONTEXT);
using TGetDpiForSystem = UINT WINAPI();
using TGetDpiForWindow = UINT WINAPI(HWND);
using TGetSystemMetricsForDpi = int WINAPI(int, UINT);
using TSystemParametersInfoForDpi = BOOL WINAPI(UINT, UINT, PVOID, UINT, UINT);
using TSetProcessDPIAware = BOOL WINAPI();
using TIsProcessDPIAware = BOOL WINAPI();

// GetDpiForMonitor lives in the shell's scaling library, which older systems do not have.
using TGetDpiForMonitor = HRESULT WINAPI(HMONITOR, int, UINT*, UINT*);
constexpr int EffectiveMonitorDpi = 0; // MDT_EFFECTIVE_DPI

TGetDpiForMonitor* GetDpiForMonitorFunction() {
    // Loaded rather than merely looked up, because the process may not have this library yet. It
    // is never freed, so the returned pointer stays valid.
    static const HMODULE ShellScaling = LoadLibraryA("shcore.dll");
    return ShellScaling ? reinterpret_cast<TGetDpiForMonitor*>(reinterpret_cast<void*>(
                              GetProcAddress(ShellScaling, "GetDpiForMonitor")))
                        : nullptr;
}

// The last resort of the chain: always gives a positive number, DefaultDpi if the screen has no
// usable answer.
int ScreenLogPixels() {
    HDC DC = GetDC(nullptr);
    if (!DC) return DefaultDpi;
    const int Dpi = GetDeviceCaps(DC, LOGPIXELSY);
    ReleaseDC(nullptr, DC);
    return Dpi > 0 ? Dpi : DefaultDpi;
}

void CopyFont(const LOGFONTW& From, LOGFONTA& To) {
    // The copy below takes all fields before the face name as one block, which is right only while
    // both structures agree up to that offset.
    static_assert(offsetof(LOGFONTW, lfFaceName) == offsetof(LOGFONTA, lfFaceName));
    memcpy(&To, &From, offsetof(LOGFONTA, lfFaceName));
    // The -1 converts the terminator too. A name can outgrow the target: 31 characters of three
    // UTF-8 bytes each need 93 bytes, but LF_FACESIZE is 32. The call then fails and the name is
    // emptied, so that no unterminated text remains.
    if (!WideCharToMultiByte(CP_ACP, 0, From.lfFaceName, -1, To.lfFaceName, LF_FACESIZE, nullptr,
                             nullptr))
        To.lfFaceName[0] = '\0';
}

} // namespace

TDpiAwareness DpiAwareness() {
    auto* ThreadContext =
        User32Function<TGetThreadDpiAwarenessContext>("GetThreadDpiAwarenessContext");
    auto* AwarenessOf =
        User32Function<TGetAwarenessFromDpiAwarenessContext>("GetAwarenessFromDpiAwarenessContext");
    // Both functions are needed, one for the context and one to interpret it. The older query
    // below knows only yes or no, so it can never report daPerMonitor.
    if (ThreadContext && AwarenessOf) {
        switch (AwarenessOf(ThreadContext())) {
        case DPI_AWARENESS_PER_MONITOR_AWARE: return daPerMonitor;
        case DPI_AWARENESS_SYSTEM_AWARE: return daSystem;
        default: return daUnaware;
        }
    }
    auto* IsAware = User32Function<TIsProcessDPIAware>("IsProcessDPIAware");
    return IsAware && IsAware() ? daSystem : daUnaware;
}

TDpiAwareness EnableDpiAwareness() {
    // The older function is tried only where the newer one is missing, not where it refuses.
    if (auto* SetContext =
            User32Function<TSetProcessDpiAwarenessContext>("SetProcessDpiAwarenessContext")) {
        // The second version also scales the system's own non-client parts; systems that know
        // only the first refuse it as an invalid parameter.
        if (!SetContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
            SetContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
    } else if (auto* SetAware = User32Function<TSetProcessDPIAware>("SetProcessDPIAware")) {
        SetAware();
    }
    // A refusal because awareness was already declared leaves that one: report what holds.
    return DpiAwareness();
}

int SystemDpi() {
    if (auto* ForSystem = User32Function<TGetDpiForSystem>("GetDpiForSystem"))
        if (const UINT Dpi = ForSystem()) return static_cast<int>(Dpi);
    return ScreenLogPixels();
}

int WindowDpi(HWND Wnd) {
    // A null window or a zero answer falls through to the system DPI.
    if (auto* ForWindow = User32Function<TGetDpiForWindow>("GetDpiForWindow"))
        if (const UINT Dpi = Wnd ? ForWindow(Wnd) : 0) return static_cast<int>(Dpi);
    return SystemDpi();
}

int DpiAtPoint(POINT ScreenPoint) {
    if (auto* ForMonitor = GetDpiForMonitorFunction()) {
        UINT X = 0, Y = 0;
        // A point outside every monitor takes the nearest one.
        HMONITOR Monitor = MonitorFromPoint(ScreenPoint, MONITOR_DEFAULTTONEAREST);
        if (Monitor && SUCCEEDED(ForMonitor(Monitor, EffectiveMonitorDpi, &X, &Y)) && Y)
            return static_cast<int>(Y);
    }
    return SystemDpi();
}

int SystemMetricForDpi(int Index, int Dpi) {
    if (auto* ForDpi = User32Function<TGetSystemMetricsForDpi>("GetSystemMetricsForDpi"))
        return ForDpi(Index, static_cast<UINT>(Dpi));
    // Scales from the system DPI: a metric of 20 at 96 becomes 20 * 144 / 96 = 30 for 144.
    return MulDiv(GetSystemMetrics(Index), Dpi, SystemDpi());
}

bool NonClientMetricsForDpi(NONCLIENTMETRICSA& Metrics, int Dpi) {
    auto* ForDpi = User32Function<TSystemParametersInfoForDpi>("SystemParametersInfoForDpi");
    if (!ForDpi) {
        Metrics.cbSize = sizeof Metrics;
        if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof Metrics, &Metrics, 0))
            return false;
        const int Current = SystemDpi();
        // Heights keep their sign, which tells character height from cell height: -12 at 96
        // becomes -18 at 144.
        for (LOGFONTA* Font : {&Metrics.lfCaptionFont, &Metrics.lfSmCaptionFont,
                               &Metrics.lfMenuFont, &Metrics.lfStatusFont, &Metrics.lfMessageFont})
            Font->lfHeight = MulDiv(Font->lfHeight, Dpi, Current);
        for (int* Length : {&Metrics.iBorderWidth, &Metrics.iScrollWidth, &Metrics.iScrollHeight,
                            &Metrics.iCaptionWidth, &Metrics.iCaptionHeight,
                            &Metrics.iSmCaptionWidth, &Metrics.iSmCaptionHeight,
                            &Metrics.iMenuWidth, &Metrics.iMenuHeight})
            *Length = MulDiv(*Length, Dpi, Current);
        return true;
    }
    // The per-DPI call fills the wide structure, so the result is carried over field by field.
    // Metrics is untouched if the call fails.
    NONCLIENTMETRICSW Wide{};
    Wide.cbSize = sizeof Wide;
    if (!ForDpi(SPI_GETNONCLIENTMETRICS, sizeof Wide, &Wide, 0, static_cast<UINT>(Dpi)))
        return false;
    Metrics.cbSize = sizeof Metrics;
    Metrics.iBorderWidth = Wide.iBorderWidth;
    Metrics.iScrollWidth = Wide.iScrollWidth;
    Metrics.iScrollHeight = Wide.iScrollHeight;
    Metrics.iCaptionWidth = Wide.iCaptionWidth;
    Metrics.iCaptionHeight = Wide.iCaptionHeight;
    Metrics.iSmCaptionWidth = Wide.iSmCaptionWidth;
    Metrics.iSmCaptionHeight = Wide.iSmCaptionHeight;
    Metrics.iMenuWidth = Wide.iMenuWidth;
    Metrics.iMenuHeight = Wide.iMenuHeight;
    Metrics.iPaddedBorderWidth = Wide.iPaddedBorderWidth;
    CopyFont(Wide.lfCaptionFont, Metrics.lfCaptionFont);
    CopyFont(Wide.lfSmCaptionFont, Metrics.lfSmCaptionFont);
    CopyFont(Wide.lfMenuFont, Metrics.lfMenuFont);
    CopyFont(Wide.lfStatusFont, Metrics.lfStatusFont);
    CopyFont(Wide.lfMessageFont, Metrics.lfMessageFont);
    return true;
}

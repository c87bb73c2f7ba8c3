#pragma once
// The class library's guards: GDI objects owned or borrowed and selected into a DC, the DC
// state, the DCs the system lends (memory, client, screen, window, paint) and an off-screen
// buffer, a scope-exit step, lock counters and update scopes, the cursor and its clip, and the
// guarded call that keeps exceptions inside a window procedure. Everything here gives back what
// it took on every way out.
#include "vcl/Types.h"

#include <windows.h>

#include <exception>
#include <utility>

class TObject;

inline RECT ToRECT(const TRect& R) {
    return RECT{R.Left, R.Top, R.Right, R.Bottom};
}
inline TRect ToTRect(const RECT& R) {
    return TRect{R.left, R.top, R.right, R.bottom};
}

// Runs a step once: early through Run, or when the scope ends. At the end of the scope a failure
// of the step gives way (a destructor must not throw, and an exception already on its way is the
// one to report); Run lets it propagate.
template <class F> class TScopeExit {
public:
    explicit TScopeExit(F Step) : FStep(std::move(Step)) {}
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;
    ~TScopeExit() {
        if (!FArmed) return;
        try {
            FStep();
        } catch (...) {
        }
    }
    void Run() {
        FArmed = false;
        FStep();
    }
    // Drops the step: nothing runs at the end of the scope.
    void Dismiss() { FArmed = false; }

private:
    F FStep;
    bool FArmed = true;
};

// An owned GDI object of handle type H, deleted when the owner goes unless released first.
template <class H> class TGdiHandle {
public:
    explicit TGdiHandle(H Handle = nullptr) : FHandle(Handle) {}
    TGdiHandle(TGdiHandle&& Other) noexcept : FHandle(Other.Release()) {}
    TGdiHandle& operator=(TGdiHandle&& Other) noexcept {
        if (this != &Other) Reset(Other.Release());
        return *this;
    }
    TGdiHandle(const TGdiHandle&) = delete;
    TGdiHandle& operator=(const TGdiHandle&) = delete;
    ~TGdiHandle() { Reset(); }

    H Handle() const { return FHandle; }
    explicit operator bool() const { return FHandle != nullptr; }
    // Hands the object over to the caller, who deletes it.
    H Release() { return std::exchange(FHandle, nullptr); }
    void Reset(H Handle = nullptr) {
        if (FHandle) DeleteObject(FHandle);
        FHandle = Handle;
    }

private:
    H FHandle;
};

using TGdiObject = TGdiHandle<HGDIOBJ>;
using TPenHandle = TGdiHandle<HPEN>;
using TBrushHandle = TGdiHandle<HBRUSH>;
using TFontHandle = TGdiHandle<HFONT>;
using TBitmapHandle = TGdiHandle<HBITMAP>;
using TRegionHandle = TGdiHandle<HRGN>;

// Selects a borrowed object (a stock, system or someone else's object) into a DC for the scope;
// a null object selects nothing.
class TSelection {
public:
    TSelection(HDC DC, HGDIOBJ Object)
        : FDC(DC), FOld(Object ? SelectObject(DC, Object) : nullptr) {}
    ~TSelection() {
        if (FOld) SelectObject(FDC, FOld);
    }
    TSelection(const TSelection&) = delete;
    TSelection& operator=(const TSelection&) = delete;

private:
    HDC FDC;
    HGDIOBJ FOld;
};

// Owns an object and keeps it selected into a DC for the scope: it is deselected before it is
// deleted.
template <class H> class TSelectedObject {
public:
    TSelectedObject(HDC DC, H Object) : TSelectedObject(DC, TGdiHandle<H>(Object)) {}
    TSelectedObject(HDC DC, TGdiHandle<H>&& Object)
        : FObject(std::move(Object)), FSelection(DC, FObject.Handle()) {}
    H Handle() const { return FObject.Handle(); }

private:
    TGdiHandle<H> FObject;
    TSelection FSelection;
};

using TSelectedPen = TSelectedObject<HPEN>;
using TSelectedBrush = TSelectedObject<HBRUSH>;
using TSelectedFont = TSelectedObject<HFONT>;
using TSelectedBitmap = TSelectedObject<HBITMAP>;

// Saves a DC's state and restores it on every way out.
class TSavedDC {
public:
    explicit TSavedDC(HDC DC) : FDC(DC), FLevel(SaveDC(DC)) {}
    ~TSavedDC() { RestoreDC(FDC, FLevel); }
    TSavedDC(const TSavedDC&) = delete;
    TSavedDC& operator=(const TSavedDC&) = delete;

private:
    HDC FDC;
    int FLevel;
};

// Sets a DC's text and background colours for the scope. Text drawn in an opaque mode and
// monochrome bitmaps use them: a monochrome bitmap maps its 0 bits to the text colour and its 1
// bits to the background colour.
class TDCColors {
public:
    TDCColors(HDC DC, COLORREF Text, COLORREF Back)
        : FDC(DC), FOldText(SetTextColor(DC, Text)), FOldBack(SetBkColor(DC, Back)) {}
    ~TDCColors() {
        SetTextColor(FDC, FOldText);
        SetBkColor(FDC, FOldBack);
    }
    TDCColors(const TDCColors&) = delete;
    TDCColors& operator=(const TDCColors&) = delete;

private:
    HDC FDC;
    COLORREF FOldText;
    COLORREF FOldBack;
};

// How a DC guard meets a system that has no DC to give: Throw raises EOutOfResources; Empty
// leaves DC() null for the caller to test, where a failure must not stop the work around it
// (painting what can be painted, measuring with a default, cleaning up).
enum class TDCFailure { Throw, Empty };

// A DC the guard gives back with Free when the scope ends; the acquisition and the way back are
// the system's call pair (GetDC and ReleaseDC, CreateCompatibleDC and DeleteDC, ...).
class TDCGuard {
public:
    TDCGuard(const TDCGuard&) = delete;
    TDCGuard& operator=(const TDCGuard&) = delete;
    HDC DC() const { return FDC; }
    explicit operator bool() const { return FDC != nullptr; }

protected:
    TDCGuard(HDC DC, TDCFailure OnFailure);
    ~TDCGuard() = default;
    HDC FDC;
};

// A memory DC compatible with Compatible (the screen when null).
class TMemoryDC : public TDCGuard {
public:
    explicit TMemoryDC(HDC Compatible = nullptr, TDCFailure OnFailure = TDCFailure::Throw)
        : TDCGuard(CreateCompatibleDC(Compatible), OnFailure) {}
    ~TMemoryDC() {
        if (FDC) DeleteDC(FDC);
    }
};

// Which part of a window a lent DC draws on.
enum class TDCArea { Client, Window };

// A DC a window lends (GetDC or GetWindowDC) and takes back with ReleaseDC.
template <TDCArea Area> class TLentDC : public TDCGuard {
public:
    explicit TLentDC(HWND Wnd, TDCFailure OnFailure = TDCFailure::Throw)
        : TDCGuard(Area == TDCArea::Client ? GetDC(Wnd) : GetWindowDC(Wnd), OnFailure), FWnd(Wnd) {}
    ~TLentDC() {
        if (FDC) ReleaseDC(FWnd, FDC);
    }

private:
    HWND FWnd;
};

// The DC of a window's client area (of the screen when Wnd is null).
using TClientDC = TLentDC<TDCArea::Client>;
// The DC of a window's whole area, frame included.
using TWindowDC = TLentDC<TDCArea::Window>;

// The screen's DC.
class TScreenDC : public TClientDC {
public:
    explicit TScreenDC(TDCFailure OnFailure = TDCFailure::Throw) : TClientDC(nullptr, OnFailure) {}
};

// A WM_PAINT cycle: BeginPaint and, on every way out, EndPaint. DC() may be null (nothing to
// paint); the cycle still ends.
class TPaintDC {
public:
    explicit TPaintDC(HWND Wnd) : FWnd(Wnd), FDC(BeginPaint(Wnd, &FPaint)) {}
    ~TPaintDC() { EndPaint(FWnd, &FPaint); }
    TPaintDC(const TPaintDC&) = delete;
    TPaintDC& operator=(const TPaintDC&) = delete;
    HDC DC() const { return FDC; }

private:
    HWND FWnd;
    PAINTSTRUCT FPaint{};
    HDC FDC;
};

// An off-screen picture of Width x Height compatible with Target: paint on DC(), then CopyTo
// puts it on the target in one step, without flicker. Empty (DC() null) when the system has no
// memory DC or bitmap to give: a caller then paints nothing rather than flickering.
class TOffscreenBuffer {
public:
    TOffscreenBuffer(HDC Target, int Width, int Height);
    TOffscreenBuffer(const TOffscreenBuffer&) = delete;
    TOffscreenBuffer& operator=(const TOffscreenBuffer&) = delete;
    HDC DC() const { return FBitmap.Handle() ? FMemory.DC() : nullptr; }
    explicit operator bool() const { return DC() != nullptr; }
    void CopyTo(HDC Target, int X, int Y) const;

private:
    int FWidth;
    int FHeight;
    TMemoryDC FMemory;
    TSelectedBitmap FBitmap;
};

// Raises a lock counter for the scope: its holder reads the counter to know it is inside.
class TCountedScope {
public:
    explicit TCountedScope(int& Counter) noexcept : FCounter(Counter) { ++FCounter; }
    ~TCountedScope() { --FCounter; }
    TCountedScope(const TCountedScope&) = delete;
    TCountedScope& operator=(const TCountedScope&) = delete;

private:
    int& FCounter;
};

// Holds Target (a string list, a dock, a bar, an image list ...) between BeginUpdate and
// EndUpdate; a null target holds nothing. End ends the update early and lets a failure of
// EndUpdate out; at the end of the scope such a failure gives way, as in TScopeExit.
template <class T> class TUpdateScope {
public:
    explicit TUpdateScope(T* Target) : FTarget(Target) {
        if (FTarget) FTarget->BeginUpdate();
    }
    explicit TUpdateScope(T& Target) : TUpdateScope(&Target) {}
    TUpdateScope(TUpdateScope&& Other) noexcept : FTarget(std::exchange(Other.FTarget, nullptr)) {}
    TUpdateScope& operator=(TUpdateScope&&) = delete;
    ~TUpdateScope() {
        if (!FTarget) return;
        try {
            FTarget->EndUpdate();
        } catch (...) {
        }
    }
    void End() {
        if (T* Target = std::exchange(FTarget, nullptr)) Target->EndUpdate();
    }

private:
    T* FTarget;
};

// Restores the cursor shape it found when the scope ends, or early through Restore.
class TCursorGuard {
public:
    TCursorGuard() : FSaved(GetCursor()) {}
    ~TCursorGuard() { SetCursor(FSaved); }
    TCursorGuard(const TCursorGuard&) = delete;
    TCursorGuard& operator=(const TCursorGuard&) = delete;
    void Restore() const { SetCursor(FSaved); }

private:
    HCURSOR FSaved;
};

// Keeps the cursor inside Area (screen coordinates) for the scope.
class TCursorClip {
public:
    explicit TCursorClip(const TRect& Area) {
        const RECT R = ToRECT(Area);
        ClipCursor(&R);
    }
    ~TCursorClip() { ClipCursor(nullptr); }
    TCursorClip(const TCursorClip&) = delete;
    TCursorClip& operator=(const TCursorClip&) = delete;
};

// Hands the exception being handled to Application->HandleException(Sender). Nothing leaves it:
// without an application, or when the handler fails too, the exception is dropped.
void HandleGuardedException(TObject* Sender) noexcept;

// Runs Body (a window procedure's or hook's work) so that no exception leaves it: one that does
// is handed to the application's exception handler.
template <class F> void GuardedCall(TObject* Sender, F&& Body) noexcept {
    try {
        std::forward<F>(Body)();
    } catch (...) {
        HandleGuardedException(Sender);
    }
}

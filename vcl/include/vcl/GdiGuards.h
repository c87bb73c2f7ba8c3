#pragma once
// Handle and scope guards: GDI objects owned or borrowed and selected into a DC, the DC state,
// memory and screen DCs, a scope-exit guard and the guarded call that keeps exceptions inside a
// window procedure. Everything here gives back what it took on every way out.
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

// A memory DC compatible with Compatible (the screen when null). Throws EOutOfResources when the
// system has none to give.
class TMemoryDC {
public:
    explicit TMemoryDC(HDC Compatible = nullptr);
    ~TMemoryDC() { DeleteDC(FDC); }
    TMemoryDC(const TMemoryDC&) = delete;
    TMemoryDC& operator=(const TMemoryDC&) = delete;
    HDC DC() const { return FDC; }

private:
    HDC FDC;
};

// The screen's DC for the scope. Throws EOutOfResources when the system has none to give.
class TScreenDC {
public:
    TScreenDC();
    ~TScreenDC() { ReleaseDC(nullptr, FDC); }
    TScreenDC(const TScreenDC&) = delete;
    TScreenDC& operator=(const TScreenDC&) = delete;
    HDC DC() const { return FDC; }

private:
    HDC FDC;
};

// The DC of a window's whole area, frame included, for the scope. Throws EOutOfResources when
// the system has none to give.
class TWindowDC {
public:
    explicit TWindowDC(HWND Wnd);
    ~TWindowDC() { ReleaseDC(FWnd, FDC); }
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;
    HDC DC() const { return FDC; }

private:
    HWND FWnd;
    HDC FDC;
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

#pragma once
// Helpers shared by the graphics sources: RAII for device contexts and GDI objects, the
// texts of graphics errors and rectangle conversion.
#include "vcl/Graphics.h"

#include <utility>

inline constexpr const char* SOutOfResources = "Out of system resources";
inline constexpr const char* SNoCanvasHandle = "Canvas does not allow drawing";
inline constexpr const char* SInvalidPixelFormat = "Invalid pixel format";
inline constexpr const char* SScanLine = "Scan line index out of range";
inline constexpr const char* SInvalidBitmap = "Bitmap image is not valid";
inline constexpr const char* SInvalidIcon = "Icon image is not valid";
inline constexpr const char* SChangeIconSize = "Cannot change the size of an icon";
inline constexpr const char* SInvalidBitmapSize = "Invalid bitmap size %d x %d";

[[noreturn]] inline void OutOfResources() {
    throw EOutOfResources(SOutOfResources);
}

inline RECT ToRECT(const TRect& R) {
    return RECT{R.Left, R.Top, R.Right, R.Bottom};
}
inline TRect ToTRect(const RECT& R) {
    return TRect{R.left, R.top, R.right, R.bottom};
}

// Runs a function when the scope ends, also when an exception passes.
template <class F> class TFinally {
public:
    explicit TFinally(F Fn) : Fn(std::move(Fn)) {}
    TFinally(const TFinally&) = delete;
    TFinally& operator=(const TFinally&) = delete;
    ~TFinally() { Fn(); }

private:
    F Fn;
};

class TScreenDC {
public:
    TScreenDC() : DC(GetDC(nullptr)) {
        if (!DC) OutOfResources();
    }
    ~TScreenDC() { ReleaseDC(nullptr, DC); }
    TScreenDC(const TScreenDC&) = delete;
    TScreenDC& operator=(const TScreenDC&) = delete;
    HDC DC;
};

class TMemoryDC {
public:
    TMemoryDC() : DC(CreateCompatibleDC(nullptr)) {
        if (!DC) OutOfResources();
    }
    ~TMemoryDC() { DeleteDC(DC); }
    TMemoryDC(const TMemoryDC&) = delete;
    TMemoryDC& operator=(const TMemoryDC&) = delete;
    HDC DC;
};

// A GDI object deleted at the end of the scope unless released.
class TGdiObject {
public:
    explicit TGdiObject(HGDIOBJ Object = nullptr) : Object(Object) {}
    ~TGdiObject() {
        if (Object) DeleteObject(Object);
    }
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;
    HGDIOBJ Release() { return std::exchange(Object, nullptr); }
    HGDIOBJ Object;
};

// Selects an object into a DC for the scope.
class TSelection {
public:
    TSelection(HDC DC, HGDIOBJ Object) : DC(DC), Old(Object ? SelectObject(DC, Object) : nullptr) {}
    ~TSelection() {
        if (Old) SelectObject(DC, Old);
    }
    TSelection(const TSelection&) = delete;
    TSelection& operator=(const TSelection&) = delete;

private:
    HDC DC;
    HGDIOBJ Old;
};

// Sets a DC's text and background colours for the scope: monochrome bitmaps map their 0 bits
// to the text colour and their 1 bits to the background colour.
class TMonoColors {
public:
    TMonoColors(HDC DC, COLORREF Text, COLORREF Back)
        : DC(DC), OldText(SetTextColor(DC, Text)), OldBack(SetBkColor(DC, Back)) {}
    ~TMonoColors() {
        SetTextColor(DC, OldText);
        SetBkColor(DC, OldBack);
    }
    TMonoColors(const TMonoColors&) = delete;
    TMonoColors& operator=(const TMonoColors&) = delete;

private:
    HDC DC;
    COLORREF OldText;
    COLORREF OldBack;
};

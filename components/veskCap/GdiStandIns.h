#pragma once
// Stand-ins for the class library's GDI guards until they arrive there.
#include "vcl/Types.h"

#include <windows.h>

inline RECT ToWinRect(const TRect& R) {
    return {R.Left, R.Top, R.Right, R.Bottom};
}

// The DC of a whole window, given back on every way out.
class TWindowDC {
public:
    explicit TWindowDC(HWND Wnd) : FWnd(Wnd), FDC(Wnd ? GetWindowDC(Wnd) : nullptr) {}
    ~TWindowDC() {
        if (FDC) ReleaseDC(FWnd, FDC);
    }
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;
    // Null when the window's DC could not be had.
    HDC DC() const { return FDC; }

private:
    HWND FWnd;
    HDC FDC;
};

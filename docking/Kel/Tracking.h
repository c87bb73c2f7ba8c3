#pragma once
// What the drag, sizing and close-button loops share: the class library's capture loop, and an
// XOR outline drawn over the locked desktop. Both give back what they took (capture, update
// lock, screen DC, the outline's pixels) on every exit path.
#include "Kel.h"
#include "vcl/CaptureLoop.h"
#include "vcl/GdiGuards.h"

#include <optional>

// XORs the frames of NewRect and OldRect (either may be nil) onto DC in one step: the pixels
// where both frames lie are left as they are. A frame is Size thick inside its rectangle.
void XorFrameRects(HDC DC, const TRect* NewRect, const TRect* OldRect, TPoint NewSize,
                   TPoint OldSize, HBRUSH Brush);
// How thick a bar's drag or size outline is: a pixel (at 96 DPI) on a dock, the floating
// border's width floating.
struct TOutlineThickness {
    int Docked;
    int Floating;
    TPoint For(bool Docking) const {
        const int T = Docking ? Docked : Floating;
        return {T, T};
    }
};
TOutlineThickness OutlineThicknessOf(const TCustomToolWindowKel& Bar);

// Draws a bar's drag or size outline over every window: paints that are due go out first,
// then window updates of the desktop stay locked until the outline is gone. The bar's border
// and the outline's brush are taken once: every mouse move redraws the outline.
class TDesktopOutline {
public:
    explicit TDesktopOutline(const TCustomToolWindowKel& Bar);
    ~TDesktopOutline();
    TDesktopOutline(const TDesktopOutline&) = delete;
    TDesktopOutline& operator=(const TDesktopOutline&) = delete;

    // Replaces the outline on screen by NewRect (nil or empty: none), docked or floating
    // thickness as Docking says.
    void MoveTo(const TRect* NewRect, bool Docking);

private:
    TOutlineThickness FThickness;
    TBrushHandle FBrush;
    HDC FDC = nullptr;
    std::optional<TRect> FShown;
    bool FShownDocking = false;
};

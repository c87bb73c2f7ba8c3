/*
 * Draws and erases a drag outline by inverting pixels inside a clip region shaped like the frame,
 * so the same frame drawn twice leaves the screen as it was. TDesktopOutline locks desktop
 * updates, then each MoveTo inverts the difference between the new frame and the remembered one.
 * Its destructor erases the last frame before it lifts the lock.
 */
#include "Kel/Tracking.h"

#include "vcl/Draw.h"

namespace {

// The frame of R, Size thick inside it; an empty region when there is no rectangle.
TRegionHandle FrameRegion(const TRect* R, TPoint Size) {
    TRegionHandle Frame(CreateRectRgn(0, 0, 0, 0));
    if (!R) return Frame;
    TRegionHandle Outer(CreateRectRgn(R->Left, R->Top, R->Right, R->Bottom));
    TRegionHandle Inner(CreateRectRgn(R->Left + Size.X, R->Top + Size.Y, R->Right - Size.X,
                                      R->Bottom - Size.Y));
    // A rectangle 2 wide with a frame 3 thick puts the inner edges at 3 and -1, outside it; cut to
    // Outer, Inner can only take pixels away.
    CombineRgn(Inner.Handle(), Inner.Handle(), Outer.Handle(), RGN_AND);
    CombineRgn(Frame.Handle(), Outer.Handle(), Inner.Handle(), RGN_XOR);
    return Frame;
}

} // namespace

void XorFrameRects(HDC DC, const TRect* NewRect, const TRect* OldRect, TPoint NewSize,
                   TPoint OldSize, HBRUSH Brush) {
    TRegionHandle Update = FrameRegion(NewRect, NewSize);
    if (OldRect) {
        TRegionHandle Old = FrameRegion(OldRect, OldSize);
        CombineRgn(Update.Handle(), Old.Handle(), Update.Handle(), RGN_XOR);
    }
    TSavedDC Saved(DC);
    SelectClipRgn(DC, Update.Handle());
    RECT Box;
    GetClipBox(DC, &Box);
    TSelection Selected(DC, Brush);
    PatBlt(DC, Box.left, Box.top, Box.right - Box.left, Box.bottom - Box.top, PATINVERT);
}

TOutlineThickness OutlineThicknessOf(const TCustomToolWindowKel& Bar) {
    return {KelArt::TScale{Bar.CurrentDpi()}(1), Bar.GetFloatingBorderSize().X};
}

// ---- the outline ----

namespace {

HDC DesktopDC() {
    // DCX_LOCKWINDOWUPDATE lets this DC draw despite the lock that the outline itself holds.
    return GetDCEx(GetDesktopWindow(), nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
}

} // namespace

TDesktopOutline::TDesktopOutline(const TCustomToolWindowKel& Bar)
    : FThickness(OutlineThicknessOf(Bar)), FBrush(CreateMonoCheckPatternBrush()) {
    DispatchPendingPaints();
    LockWindowUpdate(GetDesktopWindow());
    FDC = DesktopDC();
}

TDesktopOutline::~TDesktopOutline() {
    // A fresh context: whatever the loop dispatched may have changed the one it drew with.
    ReleaseDC(GetDesktopWindow(), FDC);
    FDC = DesktopDC();
    MoveTo(nullptr, false);
    ReleaseDC(GetDesktopWindow(), FDC);
    LockWindowUpdate(nullptr);
}

void TDesktopOutline::MoveTo(const TRect* NewRect, bool Docking) {
    const TRect* New = NewRect && !NewRect->IsEmpty() ? NewRect : nullptr;
    XorFrameRects(FDC, New, FShown ? &*FShown : nullptr, FThickness.For(Docking),
                  FThickness.For(FShownDocking), FBrush.Handle());
    // Rectangle and thickness must stay those last drawn, or the next XOR would leave stray pixels
    // behind.
    FShown = New ? std::optional<TRect>(*New) : std::nullopt;
    FShownDocking = Docking;
}

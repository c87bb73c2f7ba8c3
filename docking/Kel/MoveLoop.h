#pragma once
// The loop that moves a bar with the mouse: it owns the capture, the cursor and the outline
// over the locked desktop while it lives, and tells the bar where the button was released.
#include "Kel/Tracking.h"

#include <vector>

class TMoveLoop : TCaptureLoop {
public:
    // Measures the bar for every dock it may go to and takes capture, cursor and desktop.
    TMoveLoop(TCustomToolWindowKel& Bar, int InitX, int InitY);
    // Tracks the mouse until the move ends; true when the left button was released where the
    // bar can go: on Dock (nil: floating) at Outline, in screen coordinates.
    bool Track(TDockKel*& Dock, TRect& Outline);
    // One step of the tracking: the dock and outline for the cursor at Pos (screen), drawn.
    void MovedTo(TPoint Pos);
    // The outline drawn now (empty: none) and whether it is a dock's.
    const TRect& OutlineRect() const { return FOutlineRect; }
    bool OverDock() const { return FHoverDock != nullptr; }

private:
    struct TOutlineSize {
        TDockKel* Dock; // nil: floating
        TPoint Size;
    };

    void KeyMessage(const MSG& Msg) override;
    void MouseMoved() override;
    void LeftButtonUp() override;

    TPoint OutlineSizeFor(const TDockKel* Dock) const;
    TRect OutlineAt(TPoint Pos, TPoint Size) const;
    bool DockAcceptsCursor(TDockKel* D, TPoint Pos) const;
    TDockKel* DockUnderCursor(TPoint Pos) const;
    TRect WorkAreaAt(TPoint Pos) const;
    void KeepFloatingOutlineReachable(const TRect& WorkArea);
    void ShowNoEntry(bool Value);

    TCustomToolWindowKel& FBar;
    TPoint FGrabPoint;
    TPoint FExtent;
    bool FCtrlDown;
    bool FCannotFloat;
    // System values that no drag changes, taken once: each is a system call per mouse move.
    TPoint FFloatingBorder;
    TPoint FFloatingTopLeft;
    bool FMultiMonitor;
    TRect FPrimaryWorkArea;
    bool FNoEntryShown = false;
    std::vector<TDockKel*> FDocks;
    std::vector<TOutlineSize> FOutlineSizes;
    TDockKel* FHoverDock = nullptr;
    TRect FOutlineRect;
    bool FAccepted = false;
    // Declared last: taken after the measuring, given back first.
    std::optional<TCursorGuard> FCursor;
    std::optional<TDesktopOutline> FOutline;
};

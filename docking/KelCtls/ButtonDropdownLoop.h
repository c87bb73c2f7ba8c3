#pragma once
// The modal part of a dropdown click: the button's menu tracked until it closes, and the sweep
// of the mouse clicks queued meanwhile.
#include "KelCmn.h"
#include "KelCtls.h"

#include <vector>

// Where a dropdown menu opens for a button of Width x Height on a bar docked at DockPos: the
// point in the button's client coordinates and the menu's alignment to it.
struct TDropdownPlacement {
    TPoint Pos;
    TPopupAlignment Alignment = paLeft;
    friend bool operator==(const TDropdownPlacement&, const TDropdownPlacement&) = default;
};
TDropdownPlacement DropdownMenuPlacement(TGetToolbarDockPosType DockPos, int Width, int Height);

// Shows Menu for Button: the button gives up the capture, the menu's alignment and track
// button come back when the menu closes, whatever ends the tracking.
class TButtonMenuTracking {
public:
    TButtonMenuTracking(TToolbarButtonKel* Button, TPopupMenu* Menu);
    ~TButtonMenuTracking();
    TButtonMenuTracking(const TButtonMenuTracking&) = delete;
    TButtonMenuTracking& operator=(const TButtonMenuTracking&) = delete;
    // Returns when the menu has closed; the chosen item's exception comes out of here.
    void Run();

private:
    TToolbarButtonKel* FButton;
    TPopupMenu* FMenu;
    TPopupAlignment FSavedAlignment;
    TTrackButton FSavedTrackButton;
};

// Takes the mouse clicks queued for the thread once a menu closed: presses on Button are
// dropped (the press that closed its menu must not open it again), everything else is posted
// back in its order when the sweep goes, also when it fails. A quit request is posted anew.
class TQueuedClickSweep {
public:
    explicit TQueuedClickSweep(TControl* Button) : FButton(Button) {}
    ~TQueuedClickSweep();
    TQueuedClickSweep(const TQueuedClickSweep&) = delete;
    TQueuedClickSweep& operator=(const TQueuedClickSweep&) = delete;
    void Run();

private:
    bool IsPressOnButton(const MSG& Msg) const;

    TControl* FButton;
    std::vector<MSG> FKept;
};

/*
 * Works out where a button's menu opens, runs the menu there, and clears the button presses that
 * piled up in the thread's queue. The menu's settings are saved on construction and restored on
 * destruction, so the menu has to outlive the tracking object. The sweep likewise finishes its
 * work in its destructor.
 */
#include "ButtonDropdownLoop.h"

#include "vcl/Forms.h"

// A 23 x 22 button gives (23, 0) on a left dock, (0, 0) with right alignment on a right dock, and
// (0, 22), just below it, otherwise.
TDropdownPlacement DropdownMenuPlacement(TGetToolbarDockPosType DockPos, int Width, int Height) {
    switch (DockPos) {
    case gtpLeft:
        return {{Width, 0}, paLeft};
    case gtpRight:
        return {{0, 0}, paRight};
    default:
        return {{0, Height}, paLeft};
    }
}

// ---- TButtonMenuTracking ----

TButtonMenuTracking::TButtonMenuTracking(TToolbarButtonKel* Button, TPopupMenu* Menu)
    : FButton(Button), FMenu(Menu), FSavedAlignment(Menu->Alignment()),
      FSavedTrackButton(Menu->TrackButton()) {}

TButtonMenuTracking::~TButtonMenuTracking() {
    FMenu->SetAlignment(FSavedAlignment);
    FMenu->SetTrackButton(FSavedTrackButton);
}

void TButtonMenuTracking::Run() {
    const TGetToolbarDockPosType DockPos = GetToolbarDockPosProc && FButton->Parent()
                                               ? GetToolbarDockPosProc(FButton->Parent())
                                               : gtpNone;
    const TDropdownPlacement Placement =
        DropdownMenuPlacement(DockPos, FButton->Width(), FButton->Height());
    FMenu->SetAlignment(Placement.Alignment);
    const TPoint P = FButton->ClientToScreen(Placement.Pos);
    FMenu->SetPopupComponent(FButton);
    // Every system this runs on has the new-style controls, whose menus track the left button.
    FMenu->SetTrackButton(tbLeftButton);
    FMenu->Popup(P.X, P.Y);
}

// ---- TQueuedClickSweep ----

namespace {

bool IsButtonPress(UINT Msg) {
    switch (Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

} // namespace

bool TQueuedClickSweep::IsPressOnButton(const MSG& Msg) const {
    if (!IsButtonPress(Msg.message)) return false;
    // The casts keep the sign: a low word of 0xFFFB is -5, a point left of the window, not 65531.
    POINT P{static_cast<short>(LOWORD(Msg.lParam)), static_cast<short>(HIWORD(Msg.lParam))};
    ClientToScreen(Msg.hwnd, &P);
    return FindDragTarget({P.x, P.y}, true) == FButton;
}

void TQueuedClickSweep::Run() {
    MSG Msg;
    while (PeekMessageA(&Msg, nullptr, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK, PM_REMOVE | PM_NOYIELD)) {
        // WM_QUIT comes through despite the message filter. Looping on after posting it again
        // would fetch it endlessly.
        if (Msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(Msg.wParam));
            return;
        }
        // Button releases fall within the filter too and are kept.
        if (!IsPressOnButton(Msg)) FKept.push_back(Msg);
    }
}

TQueuedClickSweep::~TQueuedClickSweep() {
    // Posting from inside the loop would let it fetch the same messages again.
    for (const MSG& Msg : FKept)
        PostMessageA(Msg.hwnd, Msg.message, Msg.wParam, Msg.lParam);
}

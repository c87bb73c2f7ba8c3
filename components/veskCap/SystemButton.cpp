// The caption buttons: placed on the form but drawn in its frame, pressed through a capture
// loop, and turned into the form's system commands.
#include "veskCap.h"

#include "ButtonPress.h"

TVeskCaptionSystemButton::TVeskCaptionSystemButton(TComponent* AOwner)
    : TSpeedButton(AOwner), FForm(static_cast<TVeskCaption*>(AOwner)->Form()) {
    // The press loop holds the capture and decides about the click, not the class library.
    SetControlStyle(ControlStyle() - TControlStyle{csCaptureMouse, csClickEvents});
    SetVisible(false);
    SetBounds(0, 0, 0, 0);
    SetParent(FForm);
    OnClick = [this](TObject* Sender) { SystemButtonClick(Sender); };
}

void TVeskCaptionSystemButton::SetKind(TVeskCaptionSystemButtonKind Value) {
    if (FKind == Value) return;
    FKind = Value;
    Paint();
}

void TVeskCaptionSystemButton::SetPressed(bool Value) {
    if (FPressed == Value) return;
    FPressed = Value;
    Paint();
}

bool TVeskCaptionSystemButton::CursorInside() const {
    if (!FForm->HandleAllocated()) return false;
    POINT Cursor;
    RECT W;
    GetCursorPos(&Cursor);
    GetWindowRect(FForm->Handle(), &W);
    return CaptionButtonHitRect(FKind, DBounds(), FForm->CurrentDpi())
        .Contains({Cursor.x - W.left, Cursor.y - W.top});
}

void TVeskCaptionSystemButton::MouseDown(TMouseButton Button, TShiftState, int, int) {
    if (Button != mbLeft || !Enabled()) return;
    bool Released;
    {
        // Drawn pressed while the cursor is over the button, unpressed however the press ends.
        FTracking = true;
        SetPressed(true);
        const TScopeExit Untrack([this] {
            FTracking = false;
            SetPressed(false);
        });
        Released =
            TCaptionButtonPress(FForm->Handle(), [this] { MouseMove({}, 0, 0); }).Released() &&
            CursorInside();
    }
    // The click may close the form and free this button: nothing of it is touched after.
    if (Released) Click();
}

void TVeskCaptionSystemButton::MouseMove(TShiftState, int, int) {
    if (FTracking) SetPressed(CursorInside());
}

void TVeskCaptionSystemButton::SystemButtonClick(TObject*) {
    HWND Wnd = FForm->Handle();
    POINT Cursor;
    GetCursorPos(&Cursor);
    const LPARAM At = MAKELPARAM(Cursor.x, Cursor.y);
    switch (FKind) {
    case sbClose:
        SendMessageA(Wnd, WM_SYSCOMMAND, SC_CLOSE, At);
        break;
    case sbMinimize:
        SendMessageA(Wnd, WM_SYSCOMMAND, IsIconic(Wnd) ? SC_RESTORE : SC_MINIMIZE, At);
        break;
    case sbMaximize:
        if (IsZoomed(Wnd)) {
            SendMessageA(Wnd, WM_SYSCOMMAND, SC_RESTORE, At);
        } else if (IsIconic(Wnd)) {
            // Maximized from the icon, the form keeps its earlier restore placement.
            WINDOWPLACEMENT Placement{};
            Placement.length = sizeof(Placement);
            GetWindowPlacement(Wnd, &Placement);
            SendMessageA(Wnd, WM_SYSCOMMAND, SC_MAXIMIZE, At);
            Placement.showCmd = SW_SHOWNA;
            SetWindowPlacement(Wnd, &Placement);
        } else {
            SendMessageA(Wnd, WM_SYSCOMMAND, SC_MAXIMIZE, At);
        }
        break;
    case sbHelp:
        SendMessageA(Wnd, WM_SYSCOMMAND, SC_CONTEXTHELP, At);
        break;
    }
}

#include "ButtonPress.h"

TCaptionButtonPress::TCaptionButtonPress(TVeskCaptionSystemButton& Button)
    : TCaptureLoop(Button.FForm->Handle()), FButton(Button) {
    FButton.FTracking = true;
    FButton.SetPressed(true);
}

TCaptionButtonPress::~TCaptionButtonPress() {
    FButton.FTracking = false;
    FButton.SetPressed(false);
}

bool TCaptionButtonPress::ReleasedOver() {
    Run();
    return FReleased && FButton.CursorInside();
}

void TCaptionButtonPress::KeyMessage(const MSG& Msg) {
    if (Msg.message == WM_KEYDOWN && Msg.wParam == VK_ESCAPE) EndLoop();
}

void TCaptionButtonPress::MouseMoved() {
    FButton.MouseMove({}, 0, 0);
}

void TCaptionButtonPress::LeftButtonUp() {
    FReleased = true;
    EndLoop();
}

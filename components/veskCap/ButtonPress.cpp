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

void TCaptionButtonPress::MouseMoved() {
    FButton.MouseMove({}, 0, 0);
}

/*
 * Keeps a caption button tracked and pressed from construction to destruction and passes it the
 * cursor's moves; the press counts only when released over the button.
 */
#include "ButtonPress.h"

TCaptionButtonPress::TCaptionButtonPress(TVeskCaptionSystemButton& Button)
    : TCaptionPressLoop(Button.FForm->Handle()), FButton(Button) {
    FButton.FTracking = true;
    FButton.SetPressed(true);
}

TCaptionButtonPress::~TCaptionButtonPress() {
    FButton.FTracking = false;
    FButton.SetPressed(false);
}

bool TCaptionButtonPress::ReleasedOver() {
    return RunToRelease() && FButton.CursorInside();
}

void TCaptionButtonPress::MouseMoved() {
    FButton.MouseMove({}, 0, 0);
}

#pragma once
// A left press on a caption button, held until the release: the button follows the cursor's
// moves through CursorMoved.
#include <functional>

#include "PressLoop.h"

class TCaptionButtonPress : TCaptionPressLoop {
public:
    TCaptionButtonPress(HWND Form, std::function<void()> CursorMoved)
        : TCaptionPressLoop(Form), FCursorMoved(std::move(CursorMoved)) {}

    // Runs the press: true when it ended with the left button's release.
    bool Released() { return RunToRelease(); }

protected:
    void MouseMoved() override { FCursorMoved(); }

private:
    std::function<void()> FCursorMoved;
};

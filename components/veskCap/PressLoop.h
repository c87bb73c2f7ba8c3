#pragma once
// A left press on the caption, held in a capture loop: it ends with the button's release, or
// without one on Escape or when the capture goes.
#include "vcl/CaptureLoop.h"

class TCaptionPressLoop : protected TCaptureLoop {
protected:
    using TCaptureLoop::TCaptureLoop;

    // Runs the loop: true when it ended with the release.
    bool RunToRelease() {
        Run();
        return FReleased;
    }
    void KeyMessage(const MSG& Msg) override {
        if (Msg.message == WM_KEYDOWN && Msg.wParam == VK_ESCAPE) EndLoop();
    }
    void LeftButtonUp() override {
        FReleased = true;
        EndLoop();
    }

private:
    bool FReleased = false;
};

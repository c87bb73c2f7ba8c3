#pragma once
// A left press on the caption of a minimized form: moving drags the form, releasing without a
// move asks the caption for the form's menu.
#include "veskCap.h"

#include "vcl/CaptureLoop.h"

class TMinimizedIconPress : TCaptureLoop {
public:
    TMinimizedIconPress(TVeskCaption& Caption, TPoint PressPos);
    ~TMinimizedIconPress() override;

    // Runs the press: true when the left button was released without a move.
    bool Clicked();

    // The window's top-left corner in its parent's client coordinates (screen for top-level
    // windows): where the window is placed.
    static POINT TopLeftInParent(HWND Wnd);

protected:
    // Escape ends the press where the form stands.
    void KeyMessage(const MSG& Msg) override;
    void MouseMoved() override;
    void LeftButtonUp() override;

private:
    TVeskCaption& FCaption;
    bool FReleased = false;
};

#pragma once
// A left press on the caption of a minimized form: moving drags the form, releasing without a
// move asks the caption for the form's menu.
#include "CaptureLoop.h"
#include "veskCap.h"

class TMinimizedIconPress : public TCaptureLoop {
public:
    TMinimizedIconPress(TVeskCaption& Caption, TPoint PressPos);
    ~TMinimizedIconPress() override;

    // The window's top-left corner in its parent's client coordinates (screen for top-level
    // windows): where the window is placed.
    static POINT TopLeftInParent(HWND Wnd);

protected:
    void MouseMoved() override;

private:
    TVeskCaption& FCaption;
};

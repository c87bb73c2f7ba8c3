#pragma once
// A left press on the caption of a minimized form: moving drags the form, releasing without a
// move asks the caption for the form's menu.
#include "PressLoop.h"
#include "vcl/Types.h"

class TMinimizedIconPress : TCaptionPressLoop {
public:
    explicit TMinimizedIconPress(HWND Form);

    // Runs the press: true when the left button was released without a move.
    bool Clicked();
    // Whether the press moved the form.
    bool Moved() const { return FMoved; }

    // The window's top-left corner in its parent's client coordinates (screen for top-level
    // windows): where the window is placed.
    static POINT TopLeftInParent(HWND Wnd);

protected:
    void MouseMoved() override;

private:
    HWND FForm;
    bool FMoved = false;
    TPoint FLastPos;
};

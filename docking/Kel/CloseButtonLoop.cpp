// The close button of a bar's frame: pushed while the mouse holds it down over it, and the
// bar closed when the button is released there.
#include "Kel/Tracking.h"

#include <functional>

namespace {

class TCloseButtonLoop : TCaptureLoop {
public:
    // Over tells whether a window point lies on the button; ShowPressed draws it.
    TCloseButtonLoop(HWND Wnd, std::function<bool(TPoint)> Over,
                     std::function<void(bool)> ShowPressed)
        : TCaptureLoop(Wnd), FOver(std::move(Over)), FShowPressed(std::move(ShowPressed)) {
        SetPressed(true);
    }
    ~TCloseButtonLoop() override {
        if (FPressed) try {
                SetPressed(false);
            } catch (...) {
                // An exception already on its way is the one to report.
            }
    }
    // True when the button was released over the close button.
    bool Track() {
        Run();
        return FClose;
    }

private:
    void MouseMoved() override {
        const TPoint Cursor = CursorPos();
        const TRect W = WindowRectOf(Wnd());
        const bool In = FOver({Cursor.X - W.Left, Cursor.Y - W.Top});
        if (In != FPressed) SetPressed(In);
    }
    void LeftButtonUp() override {
        FClose = FPressed;
        EndLoop();
    }
    void SetPressed(bool Value) {
        FPressed = Value;
        FShowPressed(Value);
    }

    std::function<bool(TPoint)> FOver;
    std::function<void(bool)> FShowPressed;
    bool FPressed = false;
    bool FClose = false;
};

} // namespace

void TCustomToolWindowKel::TrackCloseButton() {
    auto Over = [this](TPoint P) {
        return FDockedTo ? DockedCloseRect(this, IsLeftRight(FDockedTo)).Contains(P)
                         : FloatingCloseRect(this, true).Contains(P);
    };
    auto ShowPressed = [this](bool Pressed) {
        FState.CloseButtonPressed = Pressed;
        if (FDockedTo)
            InvalidateDockedNCArea();
        else
            InvalidateFloatingNCArea({twrdCloseButton});
    };
    bool CloseIt;
    {
        TCloseButtonLoop Loop(Handle(), Over, ShowPressed);
        CloseIt = Loop.Track();
    }
    if (CloseIt) CloseByButton();
}

void TCustomToolWindowKel::CloseByButton() {
    bool CanClose = true;
    if (OnCloseQuery) OnCloseQuery(this, CanClose);
    if (!CanClose) return;
    Hide();
    if (OnClose) OnClose(this);
}

// Sizing a floating bar by its border: the modal loop that shows the new size as an XOR
// outline until the button is released.
#include "Kel/Tracking.h"

namespace {

class TSizeLoop : TCaptureLoop {
public:
    TSizeLoop(TCustomToolWindowKel& Bar, TToolWindowSizeHandle SizeHandle, TPoint MinSize);
    // Tracks the mouse until sizing ends; true with the new bounds when the left button was
    // released.
    bool Track(TRect& Bounds);

private:
    void KeyMessage(const MSG& Msg) override;
    void MouseMoved() override;
    void LeftButtonUp() override;

    TCustomToolWindowKel& FBar;
    TPoint FMinSize;
    bool FSizingX, FSizingLeft, FSizingY, FSizingTop;
    TRect FOrigRect;
    TRect FNewRect;
    TPoint FStart;
    TPoint FLast;
    bool FAccepted = false;
    std::optional<TCursorClip> FClip;
    TDesktopOutline FOutline;
};

TSizeLoop::TSizeLoop(TCustomToolWindowKel& Bar, TToolWindowSizeHandle H, TPoint MinSize)
    : TCaptureLoop(Bar.Handle()), FBar(Bar), FMinSize(MinSize),
      FSizingX(H != twshTop && H != twshBottom),
      FSizingLeft(H == twshLeft || H == twshTopLeft || H == twshBottomLeft),
      FSizingY(H != twshLeft && H != twshRight),
      FSizingTop(H == twshTop || H == twshTopLeft || H == twshTopRight), FOutline(Bar) {
    if (Bar.Params().ClipCursorToWorkArea && !IsMultiMonitor()) FClip.emplace(PrimaryWorkArea());
    FOrigRect = Bar.BoundsRect();
    FNewRect = FOrigRect;
    FOutline.MoveTo(&FNewRect, false);
    FStart = FLast = CursorPos();
}

bool TSizeLoop::Track(TRect& Bounds) {
    Run();
    Bounds = FNewRect;
    return FAccepted;
}

void TSizeLoop::KeyMessage(const MSG& Msg) {
    if (Msg.wParam == VK_ESCAPE) EndLoop();
}

void TSizeLoop::LeftButtonUp() {
    FAccepted = true;
    EndLoop();
}

void TSizeLoop::MouseMoved() {
    const TPoint Pos = CursorPos();
    if (Pos == FLast) return;
    FLast = Pos;
    TRect R = FOrigRect;
    if (FSizingX) (FSizingLeft ? R.Left : R.Right) += Pos.X - FStart.X;
    if (FSizingY) (FSizingTop ? R.Top : R.Bottom) += Pos.Y - FStart.Y;
    // Both axes, every step: a bar already below its minimum grows back to it.
    if (R.Width() < FMinSize.X) {
        if (FSizingLeft)
            R.Left = R.Right - FMinSize.X;
        else
            R.Right = R.Left + FMinSize.X;
    }
    if (R.Height() < FMinSize.Y) {
        if (FSizingTop)
            R.Top = R.Bottom - FMinSize.Y;
        else
            R.Bottom = R.Top + FMinSize.Y;
    }
    FBar.ResizeTrack(R, FOrigRect);
    FNewRect = R;
    FOutline.MoveTo(&FNewRect, false);
}

} // namespace

void TCustomToolWindowKel::BeginSizing(TToolWindowSizeHandle SizeHandle) {
    if (FDockedTo) return;
    int MinW = 0, MinH = 0;
    GetMinimumSize(MinW, MinH);
    MinW += Width() - ClientWidth();
    MinH += Height() - ClientHeight();

    ResizeBegin(SizeHandle);
    bool Accepted = false;
    TRect Bounds;
    {
        // Told on every way out, after the loop has given back the capture and the screen.
        TScopeExit End([&] { ResizeEnd(Accepted); });
        {
            TSizeLoop Loop(*this, SizeHandle, {MinW, MinH});
            Accepted = Loop.Track(Bounds);
        }
        End.Run();
    }
    if (!Accepted) return;
    {
        TUpdateScope<TCustomToolWindowKel> Update(this);
        SetBoundsRect(Bounds);
        Update.End();
    }
    MoveOnScreen(true);
}

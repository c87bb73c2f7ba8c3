// Sizing a floating bar by its border: the bar's own hit test, the press that starts sizing,
// and the modal loop that shows the new size as an XOR outline until the button is released.
#include "Kel/Tracking.h"

namespace {

// Keeps the cursor inside Area while it lives.
class TCursorClip {
public:
    explicit TCursorClip(const TRect& Area) {
        const RECT R{Area.Left, Area.Top, Area.Right, Area.Bottom};
        ClipCursor(&R);
    }
    ~TCursorClip() { ClipCursor(nullptr); }
    TCursorClip(const TCursorClip&) = delete;
    TCursorClip& operator=(const TCursorClip&) = delete;
};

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

void TCustomToolWindowKel::WMNCHitTest(TWMNCHitTest& Message) {
    TCustomControl::WMNCHitTest(Message);
    const int Default = static_cast<int>(Message.Result);
    const TRect W = WindowRectOf(Handle());
    const TPoint P{Message.XPos - W.Left, Message.YPos - W.Top};
    int Code;
    if (FDockedTo) {
        Code = Default;
        if (Default == HTNOWHERE) {
            const bool LeftRight = IsLeftRight(FDockedTo);
            Code = FCloseButtonWhenDocked && FDockedTo->AllowDrag() &&
                           DockedCloseRect(this, LeftRight).Contains(P)
                       ? HTCLOSE
                       : HTCLIENT;
        }
    } else {
        Code = FloatingHitTest({SystemFrameMetrics(), FrameOptions(), FCloseButton,
                                Params().CornerSizing, {W.Width(), W.Height()}, ClientWidth()},
                               P, Default);
    }
    Message.Result = Code;
}

void TCustomToolWindowKel::WMNCLButtonDown(TWMNCLButtonDown& Message) {
    const int Code = static_cast<int>(Message.HitTest);
    if (Code >= HTLEFT && Code <= HTBOTTOMRIGHT)
        BeginSizing(static_cast<TToolWindowSizeHandle>(Code - HTLEFT));
    else if (Code == HTCLOSE)
        TrackCloseButton();
    else
        TCustomControl::WMNCLButtonDown(Message);
}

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
    BeginUpdate();
    {
        TScopeExit Update([this] { EndUpdate(); });
        SetBoundsRect(Bounds);
        Update.Run();
    }
    MoveOnScreen(true);
}

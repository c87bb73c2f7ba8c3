// The bar's frame: its geometry with the system's metrics, the non-client calculation that
// records the frame totals the arrangement adds to the client size, the hit test and the press
// on the frame.
#include "Kel.h"

#include <algorithm>

// Gathers the settings that shape the frame, so that size calculation, hit test and painting work
// from the same values. A setter for one of them must have the frame recalculated.
TFrameOptions TCustomToolWindowKel::FrameOptions() const {
    return {FDragHandleStyle, FCloseButtonWhenDocked, FShowCaption, FResizable, {CurrentDpi()}};
}

// Read afresh for the current DPI on each call, so nothing has to be reset when the DPI changes.
TFrameMetrics TCustomToolWindowKel::FrameMetrics() const {
    return SystemFrameMetrics(CurrentDpi());
}

// TopLeft and BottomRight are thicknesses of the frame on each side, not corners of a rectangle.
void TCustomToolWindowKel::GetDockedNCArea(TPoint& TopLeft, TPoint& BottomRight,
                                           bool LeftRight) const {
    DockedNCArea(FrameOptions(), LeftRight, TopLeft, BottomRight);
}

void TCustomToolWindowKel::AddDockedNCAreaToSize(TPoint& Size, bool LeftRight) const {
    ::AddDockedNCAreaToSize(FrameOptions(), LeftRight, Size);
}

TPoint TCustomToolWindowKel::GetFloatingBorderSize() const {
    return FloatingBorderSize(FrameMetrics(), FResizable);
}

void TCustomToolWindowKel::GetFloatingNCArea(TPoint& TopLeft, TPoint& BottomRight) const {
    FloatingNCArea(FrameMetrics(), FrameOptions(), TopLeft, BottomRight);
}

void TCustomToolWindowKel::AddFloatingNCAreaToSize(TPoint& Size) const {
    ::AddFloatingNCAreaToSize(FrameMetrics(), FrameOptions(), Size);
}

TRect CaptionBandRect(const TCustomToolWindowKel* ToolWindow, bool AdjustForBorder,
                      bool MinusCloseButton) {
    return CaptionBandRect(ToolWindow->FrameMetrics(), ToolWindow->FrameOptions(),
                           ToolWindow->ClientWidth(), AdjustForBorder, MinusCloseButton);
}

TRect FloatingCloseRect(const TCustomToolWindowKel* ToolWindow, bool AdjustForBorder) {
    return FloatingCloseRect(ToolWindow->FrameMetrics(), ToolWindow->FrameOptions(),
                             ToolWindow->ClientWidth(), AdjustForBorder);
}

TRect DockedCloseRect(const TCustomToolWindowKel* ToolWindow, bool LeftRight) {
    return DockedCloseRect(ToolWindow->FrameOptions(), ToolWindow->ClientWidth(), LeftRight);
}

void TCustomToolWindowKel::WMNCCalcSize(TWMNCCalcSize& Message) {
    // On entry this is the proposed window rectangle; on return Windows takes it as the client
    // area. The inherited handler is not called, so no system frame is added.
    RECT& R = Message.CalcSize_Params->rgrc[0];
    const TRect Window{R.left, R.top, R.right, R.bottom};
    const TNCCalcResult Calc =
        FDockedTo ? DockedNCCalcSize(FrameOptions(), Window, FDockedTo->AllowDrag(),
                                     IsLeftRight(FDockedTo))
                  : FloatingNCCalcSize(FrameMetrics(), FrameOptions(), Window);
    // A window smaller than its frame has an empty client area, not an inverted one.
    R = {Calc.Client.Left, Calc.Client.Top, std::max(Calc.Client.Left, Calc.Client.Right),
         std::max(Calc.Client.Top, Calc.Client.Bottom)};
    // CustomArrangeControls adds these totals to the client size, so they must be refreshed
    // whenever the frame changes. Until a new calculation runs, it works with the old ones.
    FState.FrameWidth = Calc.FrameWidth;
    FState.FrameHeight = Calc.FrameHeight;
    Message.Result = 0;
}

void TCustomToolWindowKel::CMDpiChanged(TMessage& Message) {
    TCustomControl::CMDpiChanged(Message);
    // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE although the size stays the same. That has
    // to happen before ArrangeControls, which needs the frame totals for the new DPI.
    if (HandleAllocated())
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ArrangeControls();
}

// ---- hit test and press ----

void TCustomToolWindowKel::WMNCHitTest(TWMNCHitTest& Message) {
    TCustomControl::WMNCHitTest(Message);
    const int Default = static_cast<int>(Message.Result);
    const TRect W = WindowRectOf(Handle());
    // The message carries screen coordinates, while the close button rectangles are relative to
    // the window: at XPos 310 with the window at 300, P.X is 10.
    const TPoint P{Message.XPos - W.Left, Message.YPos - W.Top};
    int Code;
    if (FDockedTo) {
        Code = Default;
        // The docked frame's grips and border answer as client area, so presses there arrive as
        // ordinary mouse messages. Only the close button is told apart, and only where the dock
        // allows dragging.
        if (Default == HTNOWHERE) {
            const bool LeftRight = IsLeftRight(FDockedTo);
            Code = FCloseButtonWhenDocked && FDockedTo->AllowDrag() &&
                           DockedCloseRect(this, LeftRight).Contains(P)
                       ? HTCLOSE
                       : HTCLIENT;
        }
    } else {
        Code = FloatingHitTest({FrameMetrics(),
                                FrameOptions(),
                                FCloseButton,
                                Params().CornerSizing,
                                {W.Width(), W.Height()},
                                ClientWidth()},
                               P, Default);
    }
    Message.Result = Code;
}

void TCustomToolWindowKel::WMNCLButtonDown(TWMNCLButtonDown& Message) {
    const int Code = static_cast<int>(Message.HitTest);
    // The system's eight sizing codes are consecutive from HTLEFT, and TToolWindowSizeHandle must
    // follow their order. HTTOP, 12, less HTLEFT, 10, gives handle 2.
    if (Code >= HTLEFT && Code <= HTBOTTOMRIGHT)
        BeginSizing(static_cast<TToolWindowSizeHandle>(Code - HTLEFT));
    else if (Code == HTCLOSE)
        TrackCloseButton();
    else
        TCustomControl::WMNCLButtonDown(Message);
}

// The bar's frame: its geometry with the system's metrics and the non-client calculation that
// records the frame totals the arrangement adds to the client size.
#include "Kel.h"

#include <algorithm>

TFrameOptions TCustomToolWindowKel::FrameOptions() const {
    return {FDragHandleStyle, FCloseButtonWhenDocked, FShowCaption, FResizable};
}

void TCustomToolWindowKel::GetDockedNCArea(TPoint& TopLeft, TPoint& BottomRight,
                                           bool LeftRight) const {
    DockedNCArea(FrameOptions(), LeftRight, TopLeft, BottomRight);
}

void TCustomToolWindowKel::AddDockedNCAreaToSize(TPoint& Size, bool LeftRight) const {
    ::AddDockedNCAreaToSize(FrameOptions(), LeftRight, Size);
}

TPoint TCustomToolWindowKel::GetFloatingBorderSize() const {
    return FloatingBorderSize(SystemFrameMetrics(), FResizable);
}

void TCustomToolWindowKel::GetFloatingNCArea(TPoint& TopLeft, TPoint& BottomRight) const {
    FloatingNCArea(SystemFrameMetrics(), FrameOptions(), TopLeft, BottomRight);
}

void TCustomToolWindowKel::AddFloatingNCAreaToSize(TPoint& Size) const {
    ::AddFloatingNCAreaToSize(SystemFrameMetrics(), FrameOptions(), Size);
}

TRect CaptionBandRect(const TCustomToolWindowKel* ToolWindow, bool AdjustForBorder,
                      bool MinusCloseButton) {
    return CaptionBandRect(SystemFrameMetrics(), ToolWindow->FrameOptions(),
                           ToolWindow->ClientWidth(), AdjustForBorder, MinusCloseButton);
}

TRect FloatingCloseRect(const TCustomToolWindowKel* ToolWindow, bool AdjustForBorder) {
    return FloatingCloseRect(SystemFrameMetrics(), ToolWindow->FrameOptions(),
                             ToolWindow->ClientWidth(), AdjustForBorder);
}

TRect DockedCloseRect(const TCustomToolWindowKel* ToolWindow, bool LeftRight) {
    return DockedCloseRect(ToolWindow->FrameOptions(), ToolWindow->ClientWidth(), LeftRight);
}

void TCustomToolWindowKel::WMNCCalcSize(TWMNCCalcSize& Message) {
    RECT& R = Message.CalcSize_Params->rgrc[0];
    const TRect Window{R.left, R.top, R.right, R.bottom};
    const TNCCalcResult Calc =
        FDockedTo ? DockedNCCalcSize(FrameOptions(), Window, FDockedTo->AllowDrag(),
                                     IsLeftRight(FDockedTo))
                  : FloatingNCCalcSize(SystemFrameMetrics(), FrameOptions(), Window);
    // A window smaller than its frame has an empty client area, not an inverted one.
    R = {Calc.Client.Left, Calc.Client.Top, std::max(Calc.Client.Left, Calc.Client.Right),
         std::max(Calc.Client.Top, Calc.Client.Bottom)};
    FFrameWidth = Calc.FrameWidth;
    FFrameHeight = Calc.FrameHeight;
    Message.Result = 0;
}

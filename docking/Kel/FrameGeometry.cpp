/*
 * Turns a bar's options and the system's metrics into frame margins, part rectangles and hit
 * codes, keeping no state between calls. Docked results rest on a border and a handle thickness
 * scaled by O.Scale, floating ones on the TFrameMetrics passed in. The NCArea functions give the
 * margins at the two corners; the AddTo functions add them to a client size, and
 * FloatingNCCalcSize takes them off a window rectangle. FloatingHitTest uses the same caption and
 * close rectangles, shifted into window coordinates.
 */
#include "Kel/FrameGeometry.h"

#include <windows.h>

// The row is CloseButtonWhenDocked (false, then true) and the column the TDragHandleStyle value,
// so the columns must keep the order of that enum.
const int HandleThicknessTable[2][3] = {{9, 0, 6}, {14, 14, 14}};
const int GripOffsetTable[2][3] = {{2, 0, 1}, {3, 0, 5}};

int GetSmallCaptionHeight(int Dpi) { return SystemMetricForDpi(SM_CYSMCAPTION, Dpi); }

TFrameMetrics SystemFrameMetrics(int Dpi) {
    // The values are matched to the fields by position: caption, sizing frame, fixed frame. The
    // two borders have the same type, so swapping them would still compile.
    return {GetSmallCaptionHeight(Dpi),
            {SystemMetricForDpi(SM_CXSIZEFRAME, Dpi), SystemMetricForDpi(SM_CYSIZEFRAME, Dpi)},
            {SystemMetricForDpi(SM_CXFIXEDFRAME, Dpi), SystemMetricForDpi(SM_CYFIXEDFRAME, Dpi)}};
}

namespace {

int DockedBorder(const TFrameOptions& O) {
    return O.Scale(KelArt::DockedBorder);
}

int Handle(const TFrameOptions& O) {
    return HandleThickness(O.CloseButtonWhenDocked, O.DragHandleStyle, O.Scale);
}

} // namespace

// With a border of 2 and a handle of 9, a top or bottom dock gives TopLeft {11, 2} and BottomRight
// {2, 2}; with LeftRight the 9 goes to TopLeft.Y instead.
void DockedNCArea(const TFrameOptions& O, bool LeftRight, TPoint& TopLeft, TPoint& BottomRight) {
    const int B = DockedBorder(O);
    TopLeft = {B, B};
    BottomRight = {B, B};
    int H = Handle(O);
    (LeftRight ? TopLeft.Y : TopLeft.X) += H;
}

void AddDockedNCAreaToSize(const TFrameOptions& O, bool LeftRight, TPoint& Size) {
    TPoint TopLeft, BottomRight;
    DockedNCArea(O, LeftRight, TopLeft, BottomRight);
    Size.X += TopLeft.X + BottomRight.X;
    Size.Y += TopLeft.Y + BottomRight.Y;
}

TPoint FloatingBorderSize(const TFrameMetrics& M, bool Resizable) {
    return Resizable ? M.SizingFrame : M.FixedFrame;
}

void FloatingNCArea(const TFrameMetrics& M, const TFrameOptions& O, TPoint& TopLeft,
                    TPoint& BottomRight) {
    TPoint B = FloatingBorderSize(M, O.Resizable);
    TopLeft = B;
    // With a border of 4 and a caption height of 20, TopLeft is {4, 24} and BottomRight {4, 4}.
    if (O.ShowCaption) TopLeft.Y += M.SmallCaptionHeight;
    BottomRight = B;
}

void AddFloatingNCAreaToSize(const TFrameMetrics& M, const TFrameOptions& O, TPoint& Size) {
    TPoint TopLeft, BottomRight;
    FloatingNCArea(M, O, TopLeft, BottomRight);
    Size.X += TopLeft.X + BottomRight.X;
    Size.Y += TopLeft.Y + BottomRight.Y;
}

TRect CaptionBandRect(const TFrameMetrics& M, const TFrameOptions& O, int ClientWidth,
                      bool AdjustForBorder, bool MinusCloseButton) {
    // One pixel shorter than the caption: the last row is the separator line.
    TRect R{0, 0, ClientWidth, M.SmallCaptionHeight - 1};
    // The button is a square as wide as the band is high. R.Bottom equals that height only while
    // R.Top is 0, so this must come before the shift by the border. For a caption height of 20 and
    // a client width of 200, Right drops from 200 to 181.
    if (MinusCloseButton) R.Right -= R.Bottom;
    if (AdjustForBorder) {
        TPoint B = FloatingBorderSize(M, O.Resizable);
        R = {R.Left + B.X, R.Top + B.Y, R.Right + B.X, R.Bottom + B.Y};
    }
    return R;
}

TRect FloatingCloseRect(const TFrameMetrics& M, const TFrameOptions& O, int ClientWidth,
                        bool AdjustForBorder) {
    TRect R = CaptionBandRect(M, O, ClientWidth, AdjustForBorder, false);
    // With the same numbers and a border of 4, the button spans 185 to 204, starting just where
    // the band without it ends (181 + 4).
    R.Left = R.Right - (M.SmallCaptionHeight - 1);
    return R;
}

TRect DockedCloseRect(const TFrameOptions& O, int ClientWidth, bool LeftRight) {
    const int B = DockedBorder(O), Inset = O.Scale(KelArt::DockedCloseInset);
    // The button fills the handle's thickness less the inset. ClientWidth + B is the client's
    // right edge in window coordinates, so with LeftRight the button ends there; otherwise it sits
    // at the top of the left handle and ClientWidth has no effect.
    int S = Handle(O) - Inset;
    TPoint Corner = LeftRight ? TPoint{ClientWidth + B - S, Inset} : TPoint{Inset, B};
    return Bounds(Corner.X, Corner.Y, S, S);
}

TNCCalcResult DockedNCCalcSize(const TFrameOptions& O, TRect Window, bool AllowDrag, bool LeftRight) {
    const int B = DockedBorder(O);
    TNCCalcResult R{Window.Inflated(-B), 2 * B, 2 * B};
    // Without dragging there is no handle at all, whatever the style says.
    if (!AllowDrag) return R;
    // For a 100 by 30 window, a border of 2 and a handle of 9 on a top dock, the client is {11, 2,
    // 98, 28} with frame totals of 13 and 4.
    int H = Handle(O);
    if (LeftRight) {
        R.Client.Top += H;
        R.FrameHeight += H;
    } else {
        R.Client.Left += H;
        R.FrameWidth += H;
    }
    return R;
}

TNCCalcResult FloatingNCCalcSize(const TFrameMetrics& M, const TFrameOptions& O, TRect Window) {
    TPoint TopLeft, BottomRight;
    FloatingNCArea(M, O, TopLeft, BottomRight);
    return {{Window.Left + TopLeft.X, Window.Top + TopLeft.Y, Window.Right - BottomRight.X,
             Window.Bottom - BottomRight.Y},
            TopLeft.X + BottomRight.X,
            TopLeft.Y + BottomRight.Y};
}

namespace {

bool IsSystemSizingCode(int Code) {
    // The eight sizing codes are consecutive in the Windows headers, so a range check covers them.
    return Code >= HTLEFT && Code <= HTBOTTOMRIGHT;
}

} // namespace

int FloatingHitTest(const TFloatingHitTest& Bar, TPoint P, int DefaultCode) {
    if (DefaultCode == HTCLIENT) return DefaultCode;
    const TFrameMetrics& M = Bar.Metrics;
    // The caption is tested before the sizing zones, so it wins where the right zone reaches one
    // pixel into the band.
    if (Bar.Options.ShowCaption &&
        CaptionBandRect(M, Bar.Options, Bar.ClientWidth, true, false).Contains(P))
        return Bar.CloseButton &&
                       FloatingCloseRect(M, Bar.Options, Bar.ClientWidth, true).Contains(P)
                   ? HTCLOSE
                   : HTCLIENT;
    // A sizing code from the default handling is dropped here, so a bar that is not resizable
    // cannot be sized by its border.
    int Code = IsSystemSizingCode(DefaultCode) ? HTNOWHERE : DefaultCode;
    if (!Bar.Options.Resizable) return Code;

    const TPoint B = FloatingBorderSize(M, true);
    const TPoint W = Bar.WindowSize;
    const bool Top = P.Y >= 0 && P.Y < B.Y;
    const bool Bottom = P.Y >= W.Y - B.Y - 1 && P.Y < W.Y;
    const bool Left = P.X >= 0 && P.X < B.X;
    const bool Right = P.X >= W.X - B.X - 1 && P.X < W.X;
    if (!Bar.CornerSizing) {
        if (Top) return HTTOP;
        if (Bottom) return HTBOTTOM;
        if (Left) return HTLEFT;
        if (Right) return HTRIGHT;
        return Code;
    }
    // For a caption height of 20 and a border of 4, K is 23: on the left edge of a window 200
    // high, 0 to 22 is the top left corner, 177 and up the bottom left, and the rest the plain
    // side.
    const int K = M.SmallCaptionHeight - 1 + B.X;
    auto Along = [K](int V, int Length, int Low, int High, int Middle) {
        // In a window shorter than 2 * K the two corner ranges overlap, and the low corner wins
        // because it is tested first.
        return V < K ? Low : V >= Length - K ? High : Middle;
    };
    if (Left) return Along(P.Y, W.Y, HTTOPLEFT, HTBOTTOMLEFT, HTLEFT);
    if (Right) return Along(P.Y, W.Y, HTTOPRIGHT, HTBOTTOMRIGHT, HTRIGHT);
    if (Top) return Along(P.X, W.X, HTTOPLEFT, HTTOPRIGHT, HTTOP);
    if (Bottom) return Along(P.X, W.X, HTBOTTOMLEFT, HTBOTTOMRIGHT, HTBOTTOM);
    return Code;
}

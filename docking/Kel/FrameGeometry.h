#pragma once
// The size of a tool window's self-drawn frame and the rectangles of its parts, in window
// coordinates. Pure arithmetic on the bar's options (its DPI among them) and three system
// metrics, which callers pass in (SystemFrameMetrics reads them from the system at the moment of
// the call, for a DPI).
#include "Kel/Types.h"
#include "KelCmn/Art.h"

struct TFrameMetrics {
    int SmallCaptionHeight; // caption band plus its one-pixel separator
    TPoint SizingFrame;     // border of a resizable floating window
    TPoint FixedFrame;      // border of a fixed-size floating window
};

// At Dpi; a bar asks at the DPI of its window.
TFrameMetrics SystemFrameMetrics(int Dpi = SystemDpi());
int GetSmallCaptionHeight(int Dpi = SystemDpi());

// Thickness of the docked drag handle at 96 DPI; a docked close button always needs 14 pixels.
extern const int HandleThicknessTable[2][3];
// Offset of the first grip bar from the inner edge of the docked border, at 96 DPI.
extern const int GripOffsetTable[2][3];

inline int HandleThickness(bool CloseButtonWhenDocked, TDragHandleStyle Style,
                           KelArt::TScale Scale) {
    return Scale(HandleThicknessTable[CloseButtonWhenDocked][Style]);
}

// The options of a bar that decide its frame.
struct TFrameOptions {
    TDragHandleStyle DragHandleStyle = dhDouble;
    bool CloseButtonWhenDocked = false;
    bool ShowCaption = true;
    bool Resizable = true;
    KelArt::TScale Scale{}; // the DPI of the window the bar is shown in
};

// Frame of a docked bar on a dock that draws the handle (left side of a top or bottom dock,
// top side of a left or right dock).
void DockedNCArea(const TFrameOptions& O, bool LeftRight, TPoint& TopLeft, TPoint& BottomRight);
void AddDockedNCAreaToSize(const TFrameOptions& O, bool LeftRight, TPoint& Size);

TPoint FloatingBorderSize(const TFrameMetrics& M, bool Resizable);
void FloatingNCArea(const TFrameMetrics& M, const TFrameOptions& O, TPoint& TopLeft,
                    TPoint& BottomRight);
void AddFloatingNCAreaToSize(const TFrameMetrics& M, const TFrameOptions& O, TPoint& Size);

TRect CaptionBandRect(const TFrameMetrics& M, const TFrameOptions& O, int ClientWidth,
                      bool AdjustForBorder, bool MinusCloseButton);
TRect FloatingCloseRect(const TFrameMetrics& M, const TFrameOptions& O, int ClientWidth,
                        bool AdjustForBorder);
TRect DockedCloseRect(const TFrameOptions& O, int ClientWidth, bool LeftRight);

// What the non-client calculation makes of a proposed window rectangle: the client rectangle
// and the frame totals. Docked is false for a floating bar; AllowDrag and LeftRight describe
// the dock.
struct TNCCalcResult {
    TRect Client;
    int FrameWidth;
    int FrameHeight;
};
TNCCalcResult DockedNCCalcSize(const TFrameOptions& O, TRect Window, bool AllowDrag, bool LeftRight);
TNCCalcResult FloatingNCCalcSize(const TFrameMetrics& M, const TFrameOptions& O, TRect Window);

// The non-client hit test of a floating bar at P (window coordinates) in a window of
// WindowSize, given the code the system's default handling found. The caption is client area
// (a press there moves the bar), the close button is HTCLOSE, and the border's sizing zones are
// the bar's own: the system's sizing codes are never answered. CornerSizing gives corners of
// a small caption's height plus the border on both axes; without it the sides win, top and
// bottom first.
struct TFloatingHitTest {
    TFrameMetrics Metrics;
    TFrameOptions Options;
    bool CloseButton;
    bool CornerSizing;
    TPoint WindowSize;
    int ClientWidth;
};
int FloatingHitTest(const TFloatingHitTest& Bar, TPoint P, int DefaultCode);

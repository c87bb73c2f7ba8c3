#pragma once
// The docking package's art: the system colours that docks, tool windows, toolbars, buttons
// and the flat edit paint with, the few strokes they share, and its lengths at a window's DPI.
// Painters and layouts ask here rather than pick a colour or a pixel count themselves.
#include "vcl/Dpi.h"
#include "vcl/Draw.h"
#include "vcl/GdiGuards.h"
#include "vcl/Graphics.h"

namespace KelArt {

inline constexpr TColor Highlight = clBtnHighlight; // light side of bound lines and grips
inline constexpr TColor Shadow = clBtnShadow;       // dark side; the designer's outline
inline constexpr TColor Face = clBtnFace;           // floating frame and caption separator
inline constexpr TColor Window = clWindow;          // the flat edit's inner ring

// Indexed by InactiveCaption.
inline constexpr TColor CaptionBack[2] = {clActiveCaption, clInactiveCaption};
inline constexpr TColor CaptionText[2] = {clCaptionText, clInactiveCaptionText};
// The ring around the floating close button continues the end of the caption band.
inline constexpr TColor CloseRing[2] = {clActiveCaption, clInactiveCaption};
inline constexpr TColor CloseRingGradient[2] = {clGradientActiveCaption, clGradientInactiveCaption};

// ---- lengths ----
// The package's lengths are documented at 96 DPI. A TScale gives one at the DPI of the window
// it is for, always from the documented figure: a bar that moves between windows of different
// DPIs takes their lengths afresh and never drifts.
struct TScale {
    int Dpi = DefaultDpi;
    int operator()(int Length) const { return ScaleToDpi(Length, Dpi); }
};

inline constexpr int DockedBorder = 2;       // a docked bar's frame, on every side
inline constexpr int GripThickness = 3;      // one bar of the drag handle's grip
inline constexpr int DockedCloseInset = 3;   // the docked close button inside its handle
inline constexpr int RowInsertBand = 5;      // a dock row's leading band that inserts a row
inline constexpr int MinimumBarSize = 8;     // the thinnest row or toolbar; the shortest toolbar
inline constexpr int WrapAllowance = 8;      // a floating row's width beyond its widest control
inline constexpr int RowLineGap = 6;         // between a floating toolbar's wrapped rows
inline constexpr int SeparatorSize = 6;      // a new toolbar separator
inline constexpr int ButtonWidth = 23;       // a new toolbar button
inline constexpr int ButtonHeight = 22;
inline constexpr int ToolWindowClientSize = 32; // a new tool window's, on each side
inline constexpr int EmptyDockDesignThickness = 9; // an empty dock that the designer shows
inline constexpr int FaceAutomaticGap = 4;   // a button's automatic margin or spacing, measuring
inline constexpr int DropArrowHeight = 3;    // a drop-down arrow, twice as wide less one
inline constexpr int DockToleranceAlong = 32; // the virtual bar a drag may miss a dock by
inline constexpr int DockToleranceAcross = 20;
inline constexpr int WorkAreaMargin = 4;     // a floating outline kept inside the work area
inline constexpr int MaximumSnapDistance = 12; // the dead zone of a floating resize

// ---- high contrast ----
// With a high-contrast scheme the package paints in the scheme's colours alone: no dock
// background picture, and solid lines where 3-D edges could vanish into the face.
inline bool HighContrast() {
    return HighContrastOn();
}
// The ring of a hot (hovered or keyboard's) toolbar button.
inline constexpr TColor HighContrastHotRing = clHighlight;
// The grips of a docked bar.
inline constexpr TColor HighContrastGrip = clBtnText;

// The colour as the system paints it now.
inline COLORREF SystemRGB(TColor SystemColor) {
    return static_cast<COLORREF>(ColorToRGB(SystemColor));
}

// A line between a floating toolbar's wrapped rows: etched across From..To (end excluded) at Y.
inline void DrawRowLine(HDC DC, int Y, int From, int To) {
    DrawEtchedLine(DC, Y, From, To, false, Shadow, Highlight);
}

// Frames or fills R with a system colour's brush.
inline void FrameWith(HDC DC, const TRect& R, TColor SystemColor) {
    const RECT Area = ToRECT(R);
    FrameRect(DC, &Area, SysColorBrush(SystemColor));
}
inline void FillWith(HDC DC, const TRect& R, TColor SystemColor) {
    const RECT Area = ToRECT(R);
    FillRect(DC, &Area, SysColorBrush(SystemColor));
}

} // namespace KelArt

#pragma once
// The docking package's art: the system colours that docks, tool windows, toolbars, buttons
// and the flat edit paint with, and the few strokes they share. Painters ask here rather than
// pick a colour themselves.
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

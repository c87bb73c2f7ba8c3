#pragma once
// The system colours that docks, tool windows and toolbar buttons paint with.
#include "vcl/Graphics.h"

namespace KelColors {

inline constexpr TColor Highlight = clBtnHighlight; // light side of bound lines and grips
inline constexpr TColor Shadow = clBtnShadow;       // dark side; the designer's outline
inline constexpr TColor Face = clBtnFace;           // floating frame and caption separator

// Indexed by InactiveCaption.
inline constexpr TColor CaptionBack[2] = {clActiveCaption, clInactiveCaption};
inline constexpr TColor CaptionText[2] = {clCaptionText, clInactiveCaptionText};
// The ring around the floating close button continues the end of the caption band.
inline constexpr TColor CloseRing[2] = {clActiveCaption, clInactiveCaption};
inline constexpr TColor CloseRingGradient[2] = {clGradientActiveCaption, clGradientInactiveCaption};

} // namespace KelColors

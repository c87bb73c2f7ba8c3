#pragma once
// Toolbar controls: the flat toolbar button with its generated glyph states and face layout.
#include "vcl/Buttons.h"

// The looks of a button face; also the order of the cells in a glyph strip.
enum TButtonStateKel { bsUp, bsDisabled, bsDown, bsExclusive, bsMouseIn };
inline constexpr int ButtonStateCount = bsMouseIn + 1;

// Cells in a glyph strip: 1 to 5.
using TNumGlyphsKel = int;

enum TButtonDisplayMode { dmBoth, dmGlyphOnly, dmTextOnly };

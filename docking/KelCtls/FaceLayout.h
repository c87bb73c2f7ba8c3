#pragma once
// Where the glyph, the caption and the dropdown arrow go on a button face: pure arithmetic over
// plain values, so that every case can be checked without a window.
#include "KelCtls.h"
#include "vcl/Alignment.h"

#include <string>

// Everything of the face that the button decides; Margin and Spacing -1 mean automatic.
struct TButtonFace {
    TRect Client;
    TPoint Offset;
    bool DrawGlyph = true;
    bool DrawCaption = true;
    std::string Caption;
    bool WordWrap = false;
    TAlignment Alignment = taCenter;
    bool RightToLeftReading = false; // the caption reads right to left (the button's BiDiMode)
    TButtonLayout Layout = blGlyphLeft;
    int Margin = -1;
    int Spacing = 4;
    bool DropArrow = false;
    int DropdownArrowWidth = 9;
};

// The face reduced to sizes: the glyph as it will be drawn (0 x 0 when none).
struct TFaceGeometry {
    TRect Client;
    TPoint Offset;
    TSize Glyph;
    TButtonLayout Layout = blGlyphLeft;
    int Margin = -1;
    int Spacing = 4;
    bool DropArrow = false;
    int DropdownArrowWidth = 9;
    bool WordWrap = false;
    int AutomaticGap = 4; // what an automatic margin or spacing keeps where a caption is measured
    int DropArrowHeight = 3; // the arrow triangle's
};

struct TFaceLayout {
    TPoint GlyphPos;
    TPoint ArrowPos;
    TRect TextBounds;
};

// The width a caption is measured in (and wrapped at, with WordWrap).
int CaptionMeasureWidth(const TFaceGeometry& Face);
// Places the glyph, a caption of CaptionExtent (0 x 0 when none) and the arrow.
TFaceLayout ComputeFaceLayout(const TFaceGeometry& Face, TSize CaptionExtent);
// What DrawCaption and DrawGlyph are for a display mode.
inline bool ModeDrawsGlyph(TButtonDisplayMode Mode) {
    return Mode != dmTextOnly;
}
inline bool ModeDrawsCaption(TButtonDisplayMode Mode) {
    return Mode != dmGlyphOnly;
}

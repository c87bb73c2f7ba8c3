/*
 * Turns the sizes of a button face into positions for its glyph, caption and dropdown arrow,
 * keeping nothing between calls. CaptionMeasureWidth gives the width to measure the caption in,
 * and the resulting extent goes into ComputeFaceLayout. Both use the same effective layout and
 * arrow size, so they agree on what lies side by side. Positions are relative to the client area
 * until the last step.
 */
#include "FaceLayout.h"

namespace {

// C++ division truncates toward zero, which is what every centring below relies on.
int Half(int Value) {
    // Half(-3) is -1, where a right shift would give -2.
    return Value / 2;
}

bool HasGlyph(const TFaceGeometry& Face) {
    return Face.Glyph.cx != 0 && Face.Glyph.cy != 0;
}

bool IsHorizontal(TButtonLayout Layout) {
    return Layout == blGlyphLeft || Layout == blGlyphRight;
}

// Without a glyph there is nothing to stack the caption on: it lies as if the glyph were left.
TButtonLayout EffectiveLayout(const TFaceGeometry& Face) {
    return IsHorizontal(Face.Layout) || HasGlyph(Face) ? Face.Layout : blGlyphLeft;
}

TSize ArrowSize(const TFaceGeometry& Face) {
    return Face.DropArrow ? TSize{Face.DropdownArrowWidth, Face.DropArrowHeight} : TSize{};
}

} // namespace

int CaptionMeasureWidth(const TFaceGeometry& Face) {
    const bool Horizontal = IsHorizontal(EffectiveLayout(Face));
    int Width = Face.Client.Width();
    if (Horizontal) Width -= ArrowSize(Face).cx;
    if (!Face.WordWrap) return Width;
    const int Gap = Face.AutomaticGap;
    int Narrow = Gap;
    if (Horizontal && HasGlyph(Face)) {
        Width -= Face.Glyph.cx + (Face.Spacing == -1 ? Gap : Face.Spacing);
        // The side gap is the first of margin, spacing and automatic gap that is set. Width 100,
        // glyph 16, spacing 4, automatic margin, no arrow: 80 - 2 * 4 = 72.
        Narrow = Face.Margin != -1 ? Face.Margin : Face.Spacing != -1 ? Face.Spacing : Gap;
    }
    return Width - 2 * Narrow;
}

TFaceLayout ComputeFaceLayout(const TFaceGeometry& Face, TSize CaptionExtent) {
    const int CW = Face.Client.Width(), CH = Face.Client.Height();
    const int GW = Face.Glyph.cx, GH = Face.Glyph.cy;
    const auto [AW, AH] = ArrowSize(Face);
    const int TW = CaptionExtent.cx, TH = CaptionExtent.cy;
    const TButtonLayout Layout = EffectiveLayout(Face);
    const bool Horizontal = IsHorizontal(Layout);
    TPoint Glyph, Arrow, Text;

    if (Horizontal) {
        Glyph.Y = Half(CH - GH + 1);
        Text.Y = Half(CH - TH + 1);
    } else {
        // Glyph and arrow are centred as a pair, the caption by itself.
        Glyph.X = Half(CW - GW - AW + 1);
        Text.X = Half(CW - TW + 1);
        Arrow.X = Glyph.X + GW;
    }

    int Margin = Face.Margin, Spacing = Face.Spacing;
    // Must precede the tests for -1: a lone caption 40 wide in 100 then gets margin 30, centred,
    // not a third of the rest.
    if (TW == 0 || TH == 0 || !HasGlyph(Face)) Spacing = 0;
    if (Margin == -1 && Spacing == -1) {
        // Margin, gap and the space left over are equal thirds.
        Margin = Horizontal ? (CW - (GW + TW + AW)) / 3 : (CH - (GH + TH)) / 3;
        Spacing = Margin;
    } else if (Margin == -1) {
        Margin = Horizontal ? Half(CW - (GW + Spacing + TW + AW) + 1)
                            : Half(CH - (GH + Spacing + TH) + 1);
    } else if (Spacing == -1) {
        // Splits what is left evenly around the caption: 100 - (4 + 16) - 40 leaves 40, so the
        // spacing is 20.
        Spacing = Horizontal ? Half(CW - (Margin + GW + AW) - TW) : Half(CH - (Margin + GH) - TH);
    }

    switch (Layout) {
    case blGlyphLeft:
        Glyph.X = Margin;
        Text.X = Glyph.X + GW + Spacing;
        Arrow.X = Text.X + TW;
        break;
    case blGlyphRight:
        // Works inward from the right edge: with width 100, margin 4 and arrow 9 the arrow starts
        // at 87, a 16-pixel glyph at 71.
        Arrow.X = CW - Margin - AW;
        Glyph.X = Arrow.X - GW;
        Text.X = Glyph.X - Spacing - TW;
        break;
    case blGlyphTop:
        Glyph.Y = Margin;
        Text.Y = Glyph.Y + GH + Spacing;
        break;
    case blGlyphBottom:
        Glyph.Y = CH - Margin - GH;
        Text.Y = Glyph.Y - Spacing - TH;
        break;
    }
    // This extra pixel is not counted in the widths above.
    Arrow.X += 1;
    Arrow.Y = HasGlyph(Face) ? Glyph.Y + Half(GH - AH) : Text.Y + Half(TH - AH);

    const int DX = Face.Client.Left + Face.Offset.X, DY = Face.Client.Top + Face.Offset.Y;
    return {{Glyph.X + DX, Glyph.Y + DY},
            {Arrow.X + DX, Arrow.Y + DY},
            Bounds(Text.X + DX, Text.Y + DY, TW, TH)};
}

/*
 * Measures and paints what a button shows: glyph, caption and drop arrow. ComputeLayout draws
 * nothing and turns a face's settings into positions; PaintFace calls it first, hands each part
 * its place and returns the caption's bounds. The parts share the canvas, so what one sets the
 * next one finds: a disabled caption leaves the font in the shadow colour, and an enabled arrow
 * takes its ink from that font.
 */
#include "ButtonGlyph.h"

#include "KelCmn/Art.h"

TFaceLayout TButtonGlyph::ComputeLayout(TCanvas* Canvas, const TButtonFace& Face) {
    const KelArt::TScale Scale{FDpi};
    // Only the two constants are scaled here. Margin, spacing and arrow width go in as they are,
    // so the caller must give them in device pixels.
    const TFaceGeometry Geometry{Face.Client,
                                 Face.Offset,
                                 Face.DrawGlyph ? GlyphSize() : TSize{},
                                 Face.Layout,
                                 Face.Margin,
                                 Face.Spacing,
                                 Face.DropArrow,
                                 Face.DropdownArrowWidth,
                                 Face.WordWrap,
                                 Scale(KelArt::FaceAutomaticGap),
                                 Scale(KelArt::DropArrowHeight)};
    TSize Extent;
    if (Face.DrawCaption && !Face.Caption.empty()) {
        TRect R{0, 0, CaptionMeasureWidth(Geometry), 0};
        // DT_CALCRECT draws nothing and fits R to the text; the width set above matters for word
        // wrap, which breaks lines at it.
        Canvas->DrawText(Face.Caption, R, DT_CALCRECT | (Face.WordWrap ? DT_WORDBREAK : 0));
        Extent = {R.Width(), R.Height()};
    }
    return ComputeFaceLayout(Geometry, Extent);
}

TRect TButtonGlyph::PaintFace(TCanvas* Canvas, const TButtonFace& Face, TButtonStateKel State) {
    const TFaceLayout Layout = ComputeLayout(Canvas, Face);
    if (Face.DrawGlyph) PaintGlyph(Canvas, Layout.GlyphPos, State);
    if (Face.DrawCaption) PaintCaption(Canvas, Face, Layout.TextBounds, State);
    if (Face.DropArrow)
        PaintDropArrow(Canvas, Layout.ArrowPos.X, Layout.ArrowPos.Y, Face.DropdownArrowWidth, State,
                       FDpi);
    return Layout.TextBounds;
}

void TButtonGlyph::PaintGlyph(TCanvas* Canvas, TPoint Pos, TButtonStateKel State) {
    const TCellRef Cell = PrepareCell(State);
    if (Cell.Index == -1) return;
    FCellLists[Cell.Entry]->DrawCell(Cell.Index, Canvas->Handle(), Pos.X, Pos.Y);
}

void TButtonGlyph::PaintCaption(TCanvas* Canvas, const TButtonFace& Face, const TRect& TextBounds,
                                TButtonStateKel State) {
    // Indexed by the alignment's ordinal, so the order is fixed. DT_VCENTER works only together
    // with DT_SINGLELINE; a wrapped caption gets its vertical place from TextBounds alone.
    static constexpr unsigned AlignmentFlags[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    const unsigned Format = AlignmentFlags[Face.Alignment] | DT_VCENTER |
                            (Face.WordWrap ? DT_WORDBREAK : DT_SINGLELINE) |
                            (Face.RightToLeftReading ? DT_RTLREADING : 0);
    Canvas->Brush()->SetStyle(bsClear);
    TRect R = TextBounds;
    if (State == bsDisabled) {
        // Engraved: a highlight copy a pixel to the lower right under the shadow-coloured text.
        TRect Highlight = R.Translated(1, 1);
        Canvas->Font()->SetColor(KelArt::Highlight);
        Canvas->DrawText(Face.Caption, Highlight, Format);
        Canvas->Font()->SetColor(KelArt::Shadow);
    }
    Canvas->DrawText(Face.Caption, R, Format);
}

void TButtonGlyph::PaintDropArrow(TCanvas* Canvas, int X, int Y, int ArrowWidth,
                                  TButtonStateKel State, int Dpi) {
    const KelArt::TScale Scale{Dpi};
    // From its top row, as wide as twice its height less one, to its tip below the centre.
    const int Reach = Scale(KelArt::DropArrowHeight) - 1;
    // With X = 10, ArrowWidth = 9 and a scaled height of 4, Reach is 3 and CX is 14: the top row
    // runs from 11 to 17 and the tip lies at Y + 3.
    const int CX = X + ArrowWidth / 2;
    auto Triangle = [Canvas](TColor Color, const std::vector<TPoint>& Points) {
        Canvas->Pen()->SetColor(Color);
        Canvas->Brush()->SetColor(Color);
        // PaintCaption leaves the brush clear, which would reduce the triangle to its outline.
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Polygon(Points);
    };
    TColor Ink = Canvas->Font()->Color();
    if (State == bsDisabled) {
        // Engraved: a highlight copy to the lower right under the shadow-coloured one.
        const int D = Scale(1);
        Triangle(KelArt::Highlight,
                 {{CX - Reach + D, Y + D}, {CX + Reach + D, Y + D}, {CX + D, Y + Reach + D}});
        Ink = KelArt::Shadow;
    }
    Triangle(Ink, {{CX - Reach, Y}, {CX + Reach, Y}, {CX, Y + Reach}});
}

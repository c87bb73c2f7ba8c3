/*
 * Draws each toolbar glyph in code on a new 16 x 16 bitmap that is first flooded with the key
 * colour, so whatever a case leaves unpainted stays key-coloured. The helpers draw on the caller's
 * canvas and leave their pen and brush set on it. Later shapes cover earlier ones, so the order
 * within a case matters.
 */
#include "Glyphs.h"

namespace {

// Right and bottom are exclusive: Rect(3, 1, 13, 15) covers columns 3 to 12 and rows 1 to 14, the
// edge included.
void Box(TCanvas* C, TColor Fill, TColor Edge, const TRect& R) {
    C->Brush()->SetColor(Fill);
    C->Pen()->SetColor(Edge);
    C->Rectangle(R);
}

// The four rows lie at y = 3, 6, 9 and 12. LineTo leaves out its end point, so 2 to 14 paints
// columns 2 to 13.
void Lines(TCanvas* C, const int (&Starts)[4], const int (&Ends)[4]) {
    C->Pen()->SetColor(clBlack);
    for (int i = 0; i < 4; ++i) {
        C->MoveTo(Starts[i], 3 + i * 3);
        C->LineTo(Ends[i], 3 + i * 3);
    }
}

} // namespace

std::unique_ptr<TBitmap> MakeGlyph(TDemoGlyph Glyph) {
    auto B = std::make_unique<TBitmap>(16, 16, pf24bit);
    TCanvas* C = B->Canvas();
    C->Brush()->SetColor(GlyphKeyColor);
    C->FillRect(Rect(0, 0, 16, 16));
    switch (Glyph) {
    case dgNew:
        Box(C, clWhite, clBlack, Rect(3, 1, 13, 15));
        // Only the brush changes; the folded corner is outlined with the black pen that Box left.
        C->Brush()->SetColor(clSilver);
        C->Polygon({{9, 1}, {12, 4}, {9, 4}});
        break;
    case dgOpen:
        Box(C, clYellow, clOlive, Rect(1, 4, 15, 14));
        Box(C, clOlive, clOlive, Rect(1, 3, 7, 5));
        break;
    case dgSave:
        Box(C, clNavy, clBlack, Rect(2, 2, 14, 14));
        Box(C, clWhite, clWhite, Rect(4, 3, 12, 8));
        Box(C, clSilver, clSilver, Rect(5, 10, 11, 14));
        break;
    case dgAlignLeft:
        Lines(C, {2, 2, 2, 2}, {14, 10, 12, 8});
        break;
    case dgAlignCenter:
        Lines(C, {2, 4, 3, 5}, {14, 12, 13, 11});
        break;
    case dgAlignRight:
        Lines(C, {2, 6, 4, 8}, {14, 14, 14, 14});
        break;
    case dgBold:
        // In strokes, not text: anti-aliased letters would blend into the key colour and
        // leave a fringe of it around the glyph.
        C->Brush()->SetColor(clBlack);
        for (const TRect& R : {Rect(3, 2, 6, 14), Rect(6, 2, 10, 4), Rect(6, 7, 10, 9),
                               Rect(6, 12, 11, 14), Rect(10, 3, 12, 7), Rect(11, 8, 13, 13)})
            C->FillRect(R);
        break;
    case dgCut:
        C->Pen()->SetColor(clBlack);
        C->MoveTo(4, 1);
        C->LineTo(10, 11);
        C->MoveTo(11, 1);
        C->LineTo(5, 11);
        // Drawn after the blades to cover their lower ends, and filled with the key colour so that
        // the rings look hollow.
        Box(C, GlyphKeyColor, clRed, Rect(2, 10, 7, 15));
        Box(C, GlyphKeyColor, clRed, Rect(9, 10, 14, 15));
        break;
    case dgCopy:
        Box(C, clWhite, clNavy, Rect(1, 1, 10, 11));
        Box(C, clWhite, clNavy, Rect(6, 5, 15, 15));
        break;
    case dgPaste:
        Box(C, clOlive, clBlack, Rect(2, 2, 13, 15));
        Box(C, clWhite, clBlack, Rect(6, 6, 15, 15));
        Box(C, clSilver, clBlack, Rect(5, 1, 10, 4));
        break;
    }
    return B;
}

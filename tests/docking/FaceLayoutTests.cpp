// The face layout on plain values: the documented cases, and the rules that hold in every
// combination of layout, display mode, margin, spacing, arrow and word wrap.
#include "KelCtls/FaceLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

const TSize Glyph16{16, 16};
const TSize Text20{20, 13};

TFaceGeometry Face(TRect Client, TSize Glyph, TButtonLayout Layout, int Margin, int Spacing,
                   int ArrowWidth = 0) {
    return {Client, {}, Glyph, Layout, Margin, Spacing, ArrowWidth > 0, ArrowWidth, false};
}

} // namespace

TEST(FaceLayout, DocumentedCases) {
    struct Case {
        const char* Name;
        TFaceGeometry Face;
        TSize Text;
        TPoint Glyph, Arrow;
        TRect TextBounds;
    };
    TFaceGeometry Moved = Face({2, 3, 62, 25}, Glyph16, blGlyphLeft, 4, 2);
    Moved.Offset = {1, 1};
    const Case Cases[] = {
        {"a 23 x 22 button with a glyph only",
         Face({1, 1, 22, 21}, Glyph16, blGlyphLeft, -1, 4),
         {},
         {4, 3},
         {21, 11},
         {20, 11, 20, 11}},
        {"automatic margin and spacing are thirds",
         Face({0, 0, 60, 22}, Glyph16, blGlyphLeft, -1, -1),
         Text20,
         {8, 3},
         {53, 11},
         {32, 5, 52, 18}},
        {"glyph right: margin, arrow, glyph, gap, text from the right",
         Face({0, 0, 60, 22}, Glyph16, blGlyphRight, 2, 3, 9),
         Text20,
         {33, 3},
         {50, 9},
         {10, 5, 30, 18}},
        {"text wider than the client truncates toward zero",
         Face({0, 0, 10, 20}, {}, blGlyphLeft, -1, 4),
         {16, 13},
         {-2, 10},
         {15, 10},
         {-2, 4, 14, 17}},
        {"negative thirds truncate toward zero",
         Face({0, 0, 20, 22}, Glyph16, blGlyphLeft, -1, -1),
         {11, 13},
         {-2, 3},
         {24, 11},
         {12, 5, 23, 18}},
        {"glyph top without a glyph is glyph left, the caption centred",
         Face({0, 0, 40, 30}, {}, blGlyphTop, -1, 4),
         Text20,
         {10, 15},
         {31, 15},
         {10, 9, 30, 22}},
        {"glyph top, automatic",
         Face({0, 0, 40, 50}, Glyph16, blGlyphTop, -1, -1),
         Text20,
         {12, 7},
         {29, 15},
         {10, 30, 30, 43}},
        {"glyph top with an arrow right of the glyph",
         Face({0, 0, 40, 50}, Glyph16, blGlyphTop, 4, 2, 9),
         Text20,
         {8, 4},
         {25, 10},
         {10, 22, 30, 35}},
        {"glyph bottom, text centred in the space above the glyph",
         Face({0, 0, 40, 50}, Glyph16, blGlyphBottom, 3, -1),
         Text20,
         {12, 31},
         {29, 39},
         {10, 9, 30, 22}},
        {"glyph left, text centred in the space after the glyph",
         Face({0, 0, 60, 22}, Glyph16, blGlyphLeft, 2, -1, 9),
         Text20,
         {2, 3},
         {45, 9},
         {24, 5, 44, 18}},
        {"client origin and offset move everything",
         Moved,
         Text20,
         {7, 7},
         {46, 15},
         {25, 9, 45, 22}},
    };
    for (const Case& C : Cases) {
        const TFaceLayout L = ComputeFaceLayout(C.Face, C.Text);
        EXPECT_EQ(L.GlyphPos, C.Glyph) << C.Name;
        EXPECT_EQ(L.ArrowPos, C.Arrow) << C.Name;
        EXPECT_EQ(L.TextBounds, C.TextBounds) << C.Name;
    }
}

TEST(FaceLayout, WordWrapNarrowsTheCaption) {
    struct Case {
        TButtonLayout Layout;
        TSize Glyph;
        int Margin, Spacing;
        bool WordWrap;
        int Width;
    };
    // Client 60 wide with a 9-pixel arrow: the arrow, the glyph, the gap and twice the margin
    // (4 each when automatic) come off on a horizontal face.
    const Case Cases[] = {
        {blGlyphLeft, Glyph16, -1, -1, true, 60 - 9 - 20 - 8},
        {blGlyphLeft, Glyph16, 2, 3, true, 60 - 9 - 19 - 4},
        {blGlyphRight, Glyph16, -1, 3, true, 60 - 9 - 19 - 6},
        {blGlyphLeft, Glyph16, -1, -1, false, 60 - 9},
        {blGlyphTop, Glyph16, 2, 3, true, 60 - 8},
        {blGlyphLeft, {}, 2, 3, true, 60 - 9 - 8},
        {blGlyphTop, {}, -1, -1, true, 60 - 9 - 8},
    };
    for (const Case& C : Cases) {
        TFaceGeometry F = Face({5, 0, 65, 22}, C.Glyph, C.Layout, C.Margin, C.Spacing, 9);
        F.WordWrap = C.WordWrap;
        EXPECT_EQ(CaptionMeasureWidth(F), C.Width)
            << "layout " << C.Layout << ", glyph " << C.Glyph.cx << ", margin " << C.Margin
            << ", spacing " << C.Spacing << ", wrap " << C.WordWrap;
    }
}

// What an automatic margin or spacing keeps is the caller's, scaled to the button's DPI.
TEST(FaceLayout, WordWrapKeepsTheCallersAutomaticGap) {
    for (int Gap : {4, 8}) {
        TFaceGeometry Beside = Face({5, 0, 65, 22}, Glyph16, blGlyphLeft, -1, -1, 9);
        Beside.WordWrap = true;
        Beside.AutomaticGap = Gap;
        EXPECT_EQ(CaptionMeasureWidth(Beside), 60 - 9 - (16 + Gap) - 2 * Gap) << Gap;
        TFaceGeometry Below = Face({5, 0, 65, 22}, Glyph16, blGlyphTop, 2, 3, 9);
        Below.WordWrap = true;
        Below.AutomaticGap = Gap;
        EXPECT_EQ(CaptionMeasureWidth(Below), 60 - 2 * Gap) << Gap;
    }
}

namespace {

// The rules of one combination (client 50 x 60, glyph 16 x 16, caption 20 x 13).
void CheckRules(TButtonLayout Layout, TButtonDisplayMode Mode, int Margin, int Spacing, int Arrow,
                bool Wrap) {
    const int CW = 50, CH = 60;
    const std::string Name = "layout " + std::to_string(Layout) + ", mode " + std::to_string(Mode) +
                             ", margin " + std::to_string(Margin) + ", spacing " +
                             std::to_string(Spacing) + ", arrow " + std::to_string(Arrow) +
                             ", wrap " + std::to_string(Wrap);
    SCOPED_TRACE(Name);
    TFaceGeometry F = Face({0, 0, CW, CH}, ModeDrawsGlyph(Mode) ? Glyph16 : TSize{}, Layout, Margin,
                           Spacing, Arrow);
    F.WordWrap = Wrap;
    TSize Text = ModeDrawsCaption(Mode) ? Text20 : TSize{};
    // A caption wider than its room wraps onto a second line.
    const int Room = CaptionMeasureWidth(F);
    if (Text.cx > Room) Text = {Room, 2 * Text.cy};
    const TFaceLayout L = ComputeFaceLayout(F, Text);
    const TRect& T = L.TextBounds;
    const bool HasGlyph = F.Glyph.cx > 0;
    const bool Both = Text.cx > 0 && HasGlyph;
    const bool Stacked = HasGlyph && (Layout == blGlyphTop || Layout == blGlyphBottom);
    const int AH = Arrow ? 3 : 0;
    EXPECT_EQ(T.Width(), Text.cx);
    EXPECT_EQ(T.Height(), Text.cy);

    int Lead, Gap; // along the main axis: from the edge to the group, between glyph and text
    if (!Stacked) {
        EXPECT_EQ(L.GlyphPos.Y, (CH - F.Glyph.cy + 1) / 2);
        EXPECT_EQ(T.Top, (CH - Text.cy + 1) / 2);
        if (Layout == blGlyphRight) {
            Lead = CW - (L.ArrowPos.X - 1) - Arrow;
            Gap = L.GlyphPos.X - T.Right;
            EXPECT_EQ(L.ArrowPos.X - 1, L.GlyphPos.X + F.Glyph.cx);
        } else {
            Lead = L.GlyphPos.X;
            Gap = T.Left - (L.GlyphPos.X + F.Glyph.cx);
            EXPECT_EQ(L.ArrowPos.X - 1, T.Right);
        }
    } else {
        EXPECT_EQ(L.GlyphPos.X, (CW - 16 - Arrow + 1) / 2);
        EXPECT_EQ(T.Left, (CW - Text.cx + 1) / 2);
        EXPECT_EQ(L.ArrowPos.X - 1, L.GlyphPos.X + 16);
        Lead = Layout == blGlyphBottom ? CH - (L.GlyphPos.Y + 16) : L.GlyphPos.Y;
        Gap = Layout == blGlyphBottom ? L.GlyphPos.Y - T.Bottom : T.Top - (L.GlyphPos.Y + 16);
    }
    if (Margin != -1) {
        EXPECT_EQ(Lead, Margin);
    }
    if (!Both) {
        EXPECT_EQ(Gap, 0);
    } else if (Spacing != -1) {
        EXPECT_EQ(Gap, Spacing);
    } else if (Margin == -1) {
        EXPECT_EQ(Gap, Lead) << "thirds";
    }
    if (Margin == -1 && (Spacing != -1 || !Both)) {
        // The group is centred: the space after it differs from the lead by at most one.
        const int Group = Stacked ? F.Glyph.cy + Gap + Text.cy : F.Glyph.cx + Gap + Text.cx + Arrow;
        EXPECT_LE(std::abs((Stacked ? CH : CW) - Group - 2 * Lead), 1);
    }
    EXPECT_EQ(L.ArrowPos.Y, HasGlyph ? L.GlyphPos.Y + (16 - AH) / 2 : T.Top + (Text.cy - AH) / 2);
}

} // namespace

// Whatever the combination: fixed margins and gaps are kept, automatic ones are equal thirds
// or centre the group, the arrow follows the text (or the glyph when stacked), and a hidden
// glyph or caption takes no room.
TEST(FaceLayout, EveryCombinationKeepsItsRules) {
    for (TButtonLayout Layout : {blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom})
        for (TButtonDisplayMode Mode : {dmBoth, dmGlyphOnly, dmTextOnly})
            for (int Margin : {-1, 3})
                for (int Spacing : {-1, 2})
                    for (int Arrow : {0, 9})
                        for (bool Wrap : {false, true})
                            CheckRules(Layout, Mode, Margin, Spacing, Arrow, Wrap);
}

/*
 * Checks the drawing helpers for gradients, shortened text, etched edges, dotted outlines and
 * check patterns. The arithmetic of bands and ellipses is tested on plain values without a DC, and
 * the painting on a white bitmap whose pixels are read back. Several tests also check that a
 * helper leaves the DC or canvas settings as it found them.
 */
#include "Support.h"
#include "vcl/Draw.h"

namespace {

// A white bitmap that the primitives draw on through its canvas's DC.
class DrawTest : public GdiLeakTest {
protected:
    // Declared before DC, which is taken from this bitmap's canvas and is valid only while the
    // bitmap lives.
    std::unique_ptr<TBitmap> Bitmap = FilledBitmap(12, 10, clWhite);
    HDC DC = Bitmap->Canvas()->Handle();
    TColor At(int X, int Y) const { return PixelOf(*Bitmap, X, Y); }
};

TColor Rgb(COLORREF C) {
    return static_cast<TColor>(C);
}

} // namespace

TEST(GradientBands, SpreadEvenlyFromTheBeginToTheEndColour) {
    struct TCase {
        int Width, NumColors;
        COLORREF Begin, End;
    };
    const TCase Cases[] = {
        {300, 64, RGB(0, 0, 128), RGB(0, 0, 255)}, // the caption bar's defaults
        {10, 3, RGB(255, 255, 255), RGB(0, 0, 0)}, // falling channels
        {5, 8, RGB(10, 200, 30), RGB(250, 0, 90)}, // more bands than pixels
        {7, 1, RGB(1, 2, 3), RGB(200, 200, 200)},  // one band: the begin colour
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Width << " px, " << C.NumColors << " bands");
        const TRect R{5, 2, 5 + C.Width, 20};
        // Right holds the end of the previous band. Each band must start there and the last must
        // end at R.Right, which rules out gaps and overlaps.
        int Right = R.Left, Narrowest = C.Width, Widest = 0;
        for (int I = 0; I < C.NumColors; ++I) {
            const TRect Band = GradientBandRect(R, I, C.NumColors, gdHorizontal);
            EXPECT_EQ(Band.Left, Right);
            EXPECT_EQ(Band.Top, R.Top);
            EXPECT_EQ(Band.Bottom, R.Bottom);
            Right = Band.Right;
            Narrowest = std::min(Narrowest, Band.Width());
            Widest = std::max(Widest, Band.Width());
        }
        EXPECT_EQ(Right, R.Right);
        // Widths may differ by one pixel at most. With 5 pixels and 8 bands that means some bands
        // are empty and the others one pixel wide.
        EXPECT_LE(Widest - Narrowest, 1);
        EXPECT_EQ(GradientBandColor(C.Begin, C.End, 0, C.NumColors), C.Begin);
        // A single band is both first and last, and it takes the begin colour, so the end colour
        // can be checked only from two bands on.
        if (C.NumColors > 1) {
            EXPECT_EQ(GradientBandColor(C.Begin, C.End, C.NumColors - 1, C.NumColors), C.End);
        }
    }
    // Channel by channel with MulDiv's rounding: 0 + MulDiv(1, 255, 2) = 128 (127.5 up).
    EXPECT_EQ(GradientBandColor(RGB(0, 255, 10), RGB(255, 0, 10), 1, 3), RGB(128, 127, 10));
    // 9 rows in 3 bands are 3 rows each, so band 1 covers rows 3 to 5 at full width.
    EXPECT_EQ(GradientBandRect({0, 0, 4, 9}, 1, 3, gdVertical), (TRect{0, 3, 4, 6}));
}

TEST_F(DrawTest, GradientFillPaintsItsBandsAndNothingForNoBands) {
    FillGradient(DC, {0, 0, 12, 10}, RGB(0, 0, 0), RGB(0, 0, 255), 0, gdHorizontal);
    EXPECT_EQ(At(0, 0), clWhite);
    // 12 pixels in 4 bands are 3 columns each. Column 4 is in band 1, one third of the way: red
    // 255 - 85 = 170 and blue 85. Rows 0 and 9 lie outside the rectangle and stay white.
    FillGradient(DC, {0, 1, 12, 9}, RGB(255, 0, 0), RGB(0, 0, 255), 4, gdHorizontal);
    EXPECT_EQ(At(0, 1), Rgb(RGB(255, 0, 0)));
    EXPECT_EQ(At(2, 8), Rgb(RGB(255, 0, 0)));
    EXPECT_EQ(At(4, 4), Rgb(RGB(170, 0, 85)));
    EXPECT_EQ(At(11, 4), Rgb(RGB(0, 0, 255)));
    EXPECT_EQ(At(5, 0), clWhite);
    EXPECT_EQ(At(5, 9), clWhite);
    // Two bands over 10 rows meet between rows 4 and 5.
    FillGradient(DC, {0, 0, 12, 10}, RGB(0, 255, 0), RGB(0, 0, 0), 2, gdVertical);
    EXPECT_EQ(At(6, 4), Rgb(RGB(0, 255, 0)));
    EXPECT_EQ(At(6, 5), Rgb(RGB(0, 0, 0)));
}

TEST(Ellipsis, ShortensBeforeTheDotsDownToOneCharacter) {
    // Counts each character as one unit wide, so the results don't depend on a font.
    auto OnePerChar = [](const std::string& S) { return static_cast<int>(S.size()); };
    struct TCase {
        const char* Text;
        int Width;
        const char* Shown;
    };
    // For width 6, three letters and three dots just fit. For width 2 even "T..." is too wide, but
    // one character is kept anyway. An empty text gets no dots.
    const TCase Cases[] = {
        {"Toolbar", 7, "Toolbar"}, {"Toolbar", 6, "Too..."}, {"Toolbar", 2, "T..."}, {"", 0, ""},
        {"Ab", 1, "A..."},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(FitWithEllipsis(C.Text, C.Width, OnePerChar), C.Shown)
            << C.Text << " in " << C.Width;
}

TEST_F(DrawTest, SmallCaptionTextIsDrawnInItsColoursAndLeavesTheDCAsItWas) {
    const HGDIOBJ OldFont = GetCurrentObject(DC, OBJ_FONT);
    const COLORREF OldText = GetTextColor(DC);
    DrawSmallCaptionText(DC, {0, 0, 12, 10}, "WWWWWWWW", RGB(255, 0, 0), RGB(0, 0, 255));
    int Fore = 0;
    for (int Y = 0; Y < 10; ++Y)
        for (int X = 0; X < 12; ++X)
            Fore += At(X, Y) == Rgb(RGB(255, 0, 0));
    EXPECT_GT(Fore, 0);
    EXPECT_EQ(GetCurrentObject(DC, OBJ_FONT), OldFont);
    EXPECT_EQ(GetTextColor(DC), OldText);
}

TEST_F(DrawTest, EtchedBorderIsDarkAtTopLeftLightAtBottomRight) {
    const TColor Dark = clRed, Light = clBlue;
    // The result is the space left inside: each side that is drawn takes one pixel off.
    EXPECT_EQ(DrawEtchedBorder(DC, {0, 0, 12, 10}, BF_RECT, Dark, Light), (TRect{1, 1, 11, 9}));
    EXPECT_EQ(At(5, 0), Dark);
    EXPECT_EQ(At(0, 5), Dark);
    EXPECT_EQ(At(5, 9), Light);
    EXPECT_EQ(At(11, 5), Light);
    EXPECT_EQ(At(11, 0), Light) << "the light lines end on the dark ones";
    EXPECT_EQ(At(0, 9), Light);
    EXPECT_EQ(At(5, 5), clWhite);

    // A new bitmap is needed because the first already has all four edges. Left and bottom are not
    // asked for here, so those sides of the result don't move.
    auto Fresh = FilledBitmap(12, 10, clWhite);
    EXPECT_EQ(
        DrawEtchedBorder(Fresh->Canvas()->Handle(), {0, 0, 12, 10}, BF_TOP | BF_RIGHT, Dark, Light),
        (TRect{0, 1, 11, 10}));
    EXPECT_EQ(PixelOf(*Fresh, 0, 5), clWhite);
    EXPECT_EQ(PixelOf(*Fresh, 5, 9), clWhite);
}

TEST_F(DrawTest, EtchedLinesPairDarkAndLight) {
    // A vertical pair: dark in column 4 and light in column 5, over rows 1 to 8.
    DrawEtchedLine(DC, 4, 1, 9, true, clRed, clBlue);
    // A horizontal pair: dark in row 2 and light in row 3, over columns 6 to 9.
    DrawEtchedLine(DC, 2, 6, 10, false, clRed, clBlue);
    EXPECT_EQ(At(4, 1), clRed);
    EXPECT_EQ(At(5, 8), clBlue);
    EXPECT_EQ(At(4, 9), clWhite) << "the end is excluded";
    EXPECT_EQ(At(7, 2), clRed);
    EXPECT_EQ(At(9, 3), clBlue);
    EXPECT_EQ(At(10, 2), clWhite);
}

TEST_F(DrawTest, DottedOutlineLeavesTheInsideAndTheCanvasStyles) {
    auto Wide = FilledBitmap(32, 10, clWhite);
    TCanvas* C = Wide->Canvas();
    // These settings differ from what a dotted, unfilled outline needs, so the checks after the
    // call would notice if they were not put back.
    C->Pen()->SetStyle(psDash);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clLime);
    DrawDottedOutline(C, {0, 0, 32, 10}, clRed);
    EXPECT_EQ(C->Pen()->Style(), psDash);
    EXPECT_EQ(C->Brush()->Style(), bsSolid);
    int Top = 0, Inside = 0;
    for (int X = 0; X < 32; ++X) {
        Top += PixelOf(*Wide, X, 0) == clRed;
        for (int Y = 1; Y < 9; ++Y)
            Inside += X > 0 && X < 31 && PixelOf(*Wide, X, Y) != clWhite;
    }
    EXPECT_GT(Top, 4);
    EXPECT_LT(Top, 28) << "dotted, not solid";
    EXPECT_EQ(Inside, 0) << "not filled";
}

TEST_F(DrawTest, CheckPatternsAlternateFromTheOrigin) {
    {
        const TBrushHandle Colour = CreateCheckPatternBrush(clRed, clBlue);
        RECT R{0, 0, 12, 5};
        FillRect(DC, &R, Colour.Handle());
    }
    {
        const TBrushHandle Mono = CreateMonoCheckPatternBrush();
        // A monochrome pattern has no colours of its own. GDI takes them from the DC's text and
        // background colours during the fill, so Colors must still be alive when FillRect runs.
        TDCColors Colors(DC, RGB(0, 255, 0), RGB(0, 0, 0));
        RECT R{0, 5, 12, 10};
        FillRect(DC, &R, Mono.Handle());
    }
    for (int Y = 0; Y < 10; ++Y)
        for (int X = 0; X < 12; ++X) {
            // The pattern is aligned to the DC's origin and not to the filled rectangle. The
            // second fill starts at (0, 5), where 0 + 5 is odd, so its top-left pixel is black and
            // not lime.
            const bool Even = (X + Y) % 2 == 0;
            const TColor Expected = Y < 5 ? (Even ? clRed : clBlue) : (Even ? clLime : clBlack);
            EXPECT_EQ(At(X, Y), Expected) << X << ", " << Y;
        }
}

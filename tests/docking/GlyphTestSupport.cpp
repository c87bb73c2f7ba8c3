/*
 * Turns pictures written as rows of letters into bitmaps, and bitmaps, list images and engine
 * cells back into letters, so that tests can compare strings. PictureColour is the one mapping
 * behind both directions. To read an image with transparent parts, a canvas is first filled with
 * the probe colour and the image drawn over it, so what stays unpainted reads as a dot. CellOf
 * prepares the engine's cell first and reads it twice, from the image list and from its ready
 * copy.
 */
#include "GlyphTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Searched from the left, so the fixed colours win over the system's H, S and F when they
// coincide. Each letter needs a case in PictureColour, or the search throws.
constexpr char Legend[] = ".kWsgxRBPHSF";
constexpr TColor Probe = 0xFF00FF;
constexpr TColor PaletteOnly = 0x336699;

} // namespace

TColor PictureColour(char C) {
    switch (C) {
    case '.':
        return Probe;
    case 'k':
        return clTeal;
    case 'W':
        return clWhite;
    case 's':
        return clSilver;
    case 'g':
        return clGray;
    case 'x':
        return clBlack;
    case 'R':
        return clRed;
    case 'B':
        return clBlue;
    case 'P':
        return PaletteOnly;
    case 'H':
        return ColorToRGB(clBtnHighlight);
    case 'S':
        return ColorToRGB(clBtnShadow);
    case 'F':
        return ColorToRGB(clBtnFace);
    }
    throw std::invalid_argument(std::string("no picture colour ") + C);
}

HPALETTE PictureColourPalette() {
    const std::string Colours = "kWsgxRBP";
    // LOGPALETTE already contains one entry, so the buffer has room for one more than the eight
    // written.
    std::vector<std::uint8_t> Buffer(sizeof(LOGPALETTE) + Colours.size() * sizeof(PALETTEENTRY));
    auto* LP = reinterpret_cast<LOGPALETTE*>(Buffer.data());
    LP->palVersion = 0x300;
    LP->palNumEntries = static_cast<WORD>(Colours.size());
    for (std::size_t I = 0; I < Colours.size(); ++I) {
        const TColor C = PictureColour(Colours[I]);
        LP->palPalEntry[I] = {GetRValue(C), GetGValue(C), GetBValue(C), 0};
    }
    return CreatePalette(LP);
}

std::unique_ptr<TBitmap> MakePicture(const TPicture& Rows, TPixelFormat Format, HPALETTE Palette) {
    auto B = std::make_unique<TBitmap>();
    // Format and palette come before the pixels, so that each pixel is stored in the depth and
    // palette asked for.
    B->SetPixelFormat(Format);
    if (Palette) B->SetPalette(Palette);
    B->SetSize(static_cast<int>(Rows[0].size()), static_cast<int>(Rows.size()));
    for (int Y = 0; Y < B->Height(); ++Y)
        for (int X = 0; X < B->Width(); ++X)
            B->Canvas()->SetPixels(X, Y, PictureColour(Rows[Y][X]));
    return B;
}

// Two letters can stand for one colour, for example H and W where the button highlight is white.
// The expected letter is therefore tried first and the legend only after it; a colour that matches
// neither stays a question mark.
TPicture PixelsOf(const TBitmap& Bitmap, const TPicture& Expected) {
    const std::vector<TColor> Pixels = Bitmap.ColorPixels();
    TPicture Rows(Bitmap.Height(), std::string(Bitmap.Width(), '?'));
    for (int Y = 0; Y < Bitmap.Height(); ++Y) {
        for (int X = 0; X < Bitmap.Width(); ++X) {
            const TColor P = Pixels[std::size_t(Y) * Bitmap.Width() + X];
            const bool Inside = Y < int(Expected.size()) && X < int(Expected[Y].size());
            if (Inside && PictureColour(Expected[Y][X]) == P) {
                Rows[Y][X] = Expected[Y][X];
                continue;
            }
            for (const char* C = Legend; *C; ++C)
                if (PictureColour(*C) == P) {
                    Rows[Y][X] = *C;
                    break;
                }
        }
    }
    return Rows;
}

TPicture ImageOf(TCustomImageList& List, int Index, const TPicture& Expected) {
    TBitmap Canvas(List.Width(), List.Height(), pf24bit);
    Canvas.Canvas()->Brush()->SetColor(Probe);
    Canvas.Canvas()->FillRect(Rect(0, 0, Canvas.Width(), Canvas.Height()));
    ImageList_DrawEx(List.GetHandle(), Index, Canvas.Canvas()->Handle(), 0, 0, 0, 0, CLR_NONE,
                     CLR_NONE, ILD_TRANSPARENT);
    return PixelsOf(Canvas, Expected);
}

TPicture CellOf(TButtonGlyph& Engine, TButtonStateKel State, const TPicture& Expected) {
    const TCellRef Cell = Engine.PrepareCell(State);
    // An empty picture equals no drawn one, so a cell without an image fails the caller's
    // comparison.
    if (Cell.Index == -1) return {};
    TGlyphList& List = *Engine.CellLists(Cell.Entry);
    const TPicture Listed = ImageOf(List, Cell.Index, Expected);
    // A face draws the list's ready copy of the image: it must show the same.
    TBitmap Canvas(List.Width(), List.Height(), pf24bit);
    Canvas.Canvas()->Brush()->SetColor(Probe);
    Canvas.Canvas()->FillRect(Rect(0, 0, Canvas.Width(), Canvas.Height()));
    List.DrawCell(Cell.Index, Canvas.Canvas()->Handle(), 0, 0);
    EXPECT_EQ(PixelsOf(Canvas, Expected), Listed) << "the ready copy of state " << State;
    return Listed;
}

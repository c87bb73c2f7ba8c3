#include "GlyphBitmaps.h"

#include "vcl/Controls.h"

#include <algorithm>

namespace {

constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Black = RGB(0, 0, 0);

} // namespace

TMask NewMask(TSize Size) {
    auto Mask = std::make_unique<TBitmap>();
    Mask->SetMonochrome(true);
    Mask->SetSize(Size.cx, Size.cy);
    return Mask;
}

TMask BuildMaskFromPixels(const TBitmap& Source, const TRect& SrcCell,
                          const std::vector<TColor>& Colours, TSize Size) {
    const std::vector<TColor> Pixels = Source.ColorPixels();
    const int SW = Source.Width(), SH = Source.Height();
    std::vector<TColor> Wanted;
    for (TColor C : Colours)
        Wanted.push_back(C == -1 ? Pixels[std::size_t(SH - 1) * SW] : C & 0xFFFFFF);

    // Device rows of a monochrome bitmap: top-down, WORD-aligned, leftmost pixel in the top bit.
    const int Row = (Size.cx + 15) / 16 * 2;
    std::vector<std::uint8_t> Bits(std::size_t(Row) * Size.cy);
    for (int Y = 0; Y < Size.cy; ++Y) {
        const int SY = SrcCell.Top + Y;
        for (int X = 0; X < Size.cx; ++X) {
            const int SX = SrcCell.Left + X;
            if (SX < 0 || SX >= SW || SY < 0 || SY >= SH) continue;
            const TColor P = Pixels[std::size_t(SY) * SW + SX];
            if (std::find(Wanted.begin(), Wanted.end(), P) != Wanted.end())
                Bits[std::size_t(Y) * Row + X / 8] |= 0x80 >> (X % 8);
        }
    }
    TMask Mask = NewMask(Size);
    SetBitmapBits(Mask->Handle(), static_cast<DWORD>(Bits.size()), Bits.data());
    return Mask;
}

TMask BuildMaskByColorMatch(TBitmap& Source, const TRect& SrcCell,
                            const std::vector<TColor>& Colours, TSize Size) {
    TMask Mask = NewMask(Size);
    HDC To = Mask->Canvas()->Handle();
    HDC From = Source.Canvas()->Handle();
    TSavedDC KeepBackground(From);
    DWORD Rop = SRCCOPY;
    for (TColor C : Colours) {
        SetBkColor(From, static_cast<COLORREF>(ColorToRGB(C)));
        BitBlt(To, 0, 0, Size.cx, Size.cy, From, SrcCell.Left, SrcCell.Top, Rop);
        Rop = SRCPAINT;
    }
    return Mask;
}

TMask MonoCopy(TBitmap& Source, const TRect& Rect) {
    return BuildMaskByColorMatch(Source, Rect, {clWhite}, {Rect.Width(), Rect.Height()});
}

void MergeMask(TBitmap& Mask, TBitmap& Other) {
    constexpr DWORD ROP_DSna = 0x00220326;
    HDC To = Mask.Canvas()->Handle();
    HDC From = Other.Canvas()->Handle();
    // Clearing the bits first and setting them after leaves the union.
    BitBlt(To, 0, 0, Mask.Width(), Mask.Height(), From, 0, 0, ROP_DSna);
    BitBlt(To, 0, 0, Mask.Width(), Mask.Height(), From, 0, 0, SRCPAINT);
}

void PaintThroughMask(TBitmap& Mask, TBitmap& Target, TPoint At, TColor Colour, DWORD Rop) {
    TCanvas* Canvas = Target.Canvas();
    Canvas->Brush()->SetColor(Colour);
    Canvas->Brush()->SetStyle(bsSolid);
    HDC To = Canvas->Handle();
    TSavedDC KeepColours(To);
    // The mask's 0 bits become black and its 1 bits white, which the operations rely on.
    SetTextColor(To, Black);
    SetBkColor(To, White);
    BitBlt(To, At.X, At.Y, Mask.Width(), Mask.Height(), Mask.Canvas()->Handle(), 0, 0, Rop);
}

#include "GlyphBitmaps.h"

#include <algorithm>

namespace {

constexpr COLORREF White = RGB(255, 255, 255);

// Rows of a monochrome device bitmap: top-down, WORD-aligned, leftmost pixel in the top bit.
int MaskRowBytes(int Width) {
    return (Width + 15) / 16 * 2;
}

// A bitmap that owns Handle, which the system may have had no room for.
std::unique_ptr<TBitmap> Adopt(HBITMAP Handle) {
    TBitmapHandle Owned(Handle);
    if (!Owned) throw EOutOfResources(SOutOfResources);
    auto Bitmap = std::make_unique<TBitmap>();
    Bitmap->SetHandle(Owned.Handle());
    Owned.Release();
    return Bitmap;
}

// A pixel of a 32-bit DIB.
std::uint32_t DibPixel(COLORREF Colour) {
    return GetRValue(Colour) << 16 | GetGValue(Colour) << 8 | GetBValue(Colour);
}

// Formats whose pixels are their colours: a copy or a colour comparison of the display gives
// what the pixels say.
bool IsTrueColour(const TBitmap& Bitmap) {
    const TPixelFormat Format = Bitmap.PixelFormat();
    return Format == pf24bit || Format == pf32bit;
}

// What BitBlt would copy from Rect of Source to the top-left of the 32-bit Target, read from
// the pixels: no DC, and a strip given up to memory stays there.
void CopyPixels(const TBitmap& Source, const TRect& Rect, TBitmap& Target) {
    const std::vector<TColor> Pixels = Source.ColorPixels();
    const int Width = std::min({Rect.Width(), Target.Width(), Source.Width() - Rect.Left});
    const int Height = std::min({Rect.Height(), Target.Height(), Source.Height() - Rect.Top});
    for (int Y = 0; Y < Height; ++Y) {
        auto* Row = static_cast<std::uint32_t*>(Target.ScanLine(Y));
        const TColor* From = &Pixels[std::size_t(Rect.Top + Y) * Source.Width() + Rect.Left];
        for (int X = 0; X < Width; ++X)
            Row[X] = DibPixel(static_cast<COLORREF>(From[X]));
    }
}

TMask MaskFromBits(TSize Size, const std::vector<std::uint8_t>& Bits) {
    return Adopt(CreateBitmap(Size.cx, Size.cy, 1, 1, Bits.data()));
}

} // namespace

// Memory DCs for the copies, kept between images while there are glyph lists: making one costs
// more than most of the copies made in it.
std::vector<std::unique_ptr<TMemoryDC>>& SpareDCs() {
    static std::vector<std::unique_ptr<TMemoryDC>> DCs;
    return DCs;
}

TBitmapDC::TBitmapDC(TBitmap& Bitmap) {
    HBITMAP Image = Bitmap.Handle();
    std::vector<std::unique_ptr<TMemoryDC>>& Spare = SpareDCs();
    if (Spare.empty()) {
        FDC = std::make_unique<TMemoryDC>();
    } else {
        FDC = std::move(Spare.back());
        Spare.pop_back();
    }
    FSelection.emplace(Handle(), Image);
}

TBitmapDC::~TBitmapDC() {
    FSelection.reset();
    SpareDCs().push_back(std::move(FDC));
}

void FreeSpareBitmapDCs() {
    SpareDCs().clear();
}

// Filled in memory: a new bitmap of the class library fills itself through a device context,
// which costs more than the rest of a small image.
std::unique_ptr<TBitmap> NewBitmap(TSize Size, TColor Colour) {
    BITMAPINFO Info{};
    Info.bmiHeader = {sizeof(BITMAPINFOHEADER), Size.cx, Size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* Bits = nullptr;
    std::unique_ptr<TBitmap> Bitmap =
        Adopt(CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0));
    // Rows of 32 bits need no padding: the pixels are one run.
    std::fill_n(static_cast<std::uint32_t*>(Bits), std::size_t(Size.cx) * Size.cy,
                DibPixel(static_cast<COLORREF>(ColorToRGB(Colour))));
    return Bitmap;
}

TMask NewMask(TSize Size) {
    return MaskFromBits(
        Size, std::vector<std::uint8_t>(std::size_t(MaskRowBytes(Size.cx)) * Size.cy, 0xFF));
}

void CopyCell(TBitmap& Source, const TRect& Rect, TBitmap& Target) {
    if (IsTrueColour(Source) && Target.PixelFormat() == pf32bit) {
        CopyPixels(Source, Rect, Target);
        return;
    }
    TBitmapDC From(Source), To(Target);
    BitBlt(To.Handle(), 0, 0, Rect.Width(), Rect.Height(), From.Handle(), Rect.Left, Rect.Top,
           SRCCOPY);
}

TMask BuildMaskFromPixels(const TBitmap& Source, const TRect& SrcCell,
                          const std::vector<TColor>& Colours, TSize Size) {
    const std::vector<TColor> Pixels = Source.ColorPixels();
    const int SW = Source.Width(), SH = Source.Height();
    std::vector<TColor> Wanted;
    for (TColor C : Colours)
        Wanted.push_back(C == -1 ? Pixels[std::size_t(SH - 1) * SW] : C & 0xFFFFFF);

    const int Row = MaskRowBytes(Size.cx);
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
    return MaskFromBits(Size, Bits);
}

TMask BuildMaskByColorMatch(TBitmap& Source, const TRect& SrcCell,
                            const std::vector<TColor>& Colours, TSize Size) {
    TMask Mask = NewMask(Size);
    TBitmapDC To(*Mask), From(Source);
    DWORD Rop = SRCCOPY;
    for (TColor C : Colours) {
        SetBkColor(From.Handle(), static_cast<COLORREF>(ColorToRGB(C)));
        BitBlt(To.Handle(), 0, 0, Size.cx, Size.cy, From.Handle(), SrcCell.Left, SrcCell.Top, Rop);
        Rop = SRCPAINT;
    }
    SetBkColor(From.Handle(), White);
    return Mask;
}

TMask MaskOfColour(TBitmap& Image, TColor Colour) {
    const TSize Size{Image.Width(), Image.Height()};
    const TRect Whole = Bounds(0, 0, Size.cx, Size.cy);
    if (IsTrueColour(Image))
        return BuildMaskFromPixels(Image, Whole, {ColorToRGB(Colour)}, Size);
    return BuildMaskByColorMatch(Image, Whole, {Colour}, Size);
}

TMask MonoCopy(TBitmap& Source, const TRect& Rect) {
    return BuildMaskByColorMatch(Source, Rect, {clWhite}, {Rect.Width(), Rect.Height()});
}

void MergeMask(TBitmap& Mask, TBitmap& Other) {
    constexpr DWORD ROP_DSna = 0x00220326;
    TBitmapDC To(Mask), From(Other);
    // Clearing the bits first and setting them after leaves the union.
    BitBlt(To.Handle(), 0, 0, Mask.Width(), Mask.Height(), From.Handle(), 0, 0, ROP_DSna);
    BitBlt(To.Handle(), 0, 0, Mask.Width(), Mask.Height(), From.Handle(), 0, 0, SRCPAINT);
}

void PaintThroughMask(TBitmap& Mask, TBitmap& Target, TPoint At, TColor Colour, TThrough Where) {
    if (Target.PixelFormat() != pf32bit)
        throw EInvalidGraphicOperation(std::string("a mask paints into 32-bit bitmaps only"));
    const int Row = MaskRowBytes(Mask.Width());
    std::vector<std::uint8_t> Bits(std::size_t(Row) * Mask.Height());
    GetBitmapBits(Mask.Handle(), static_cast<LONG>(Bits.size()), Bits.data());
    const bool Set = Where == TThrough::SetBits;
    const std::uint32_t Pixel = DibPixel(static_cast<COLORREF>(ColorToRGB(Colour)));
    for (int Y = 0; Y < Mask.Height(); ++Y) {
        const int TargetY = At.Y + Y;
        if (TargetY < 0 || TargetY >= Target.Height()) continue;
        auto* Pixels = static_cast<std::uint32_t*>(Target.ScanLine(TargetY));
        for (int X = 0; X < Mask.Width(); ++X) {
            const int TargetX = At.X + X;
            const bool Bit = Bits[std::size_t(Y) * Row + X / 8] & (0x80 >> (X % 8));
            if (TargetX >= 0 && TargetX < Target.Width() && Bit == Set) Pixels[TargetX] = Pixel;
        }
    }
}

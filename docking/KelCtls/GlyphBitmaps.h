#pragma once
// The bitmap routines of the glyph engine: masks of the pixels of given colours, and painting
// a colour through a mask. Masks are monochrome bitmaps whose 1 (white) bits are selected.
#include "vcl/GdiGuards.h"
#include "vcl/Graphics.h"

#include <memory>
#include <optional>
#include <vector>

using TMask = std::unique_ptr<TBitmap>;

// A memory DC holding Bitmap for the scope, without the font, pen and brush that a canvas
// would make and select: the engine's copies need none of them, and a canvas for every working
// bitmap would cost more than the image it serves. Its text colour is black and its background
// white. The DCs are kept for the next copies until FreeSpareBitmapDCs.
class TBitmapDC {
public:
    explicit TBitmapDC(TBitmap& Bitmap);
    ~TBitmapDC();
    TBitmapDC(const TBitmapDC&) = delete;
    TBitmapDC& operator=(const TBitmapDC&) = delete;
    HDC Handle() const { return FDC->DC(); }

private:
    std::unique_ptr<TMemoryDC> FDC;
    std::optional<TSelection> FSelection;
};

// Deletes the kept DCs (when the last glyph list goes).
void FreeSpareBitmapDCs();

// A 32-bit bitmap of Size filled with Colour.
std::unique_ptr<TBitmap> NewBitmap(TSize Size, TColor Colour);
// A monochrome bitmap of Size with every bit 1.
TMask NewMask(TSize Size);
// Copies Rect of Source to the top-left corner of Target.
void CopyCell(TBitmap& Source, const TRect& Rect, TBitmap& Target);

// Exact matching: 1 where the 24-bit value of Source's pixel at SrcCell's corner + (x, y) is
// one of Colours; -1 stands for Source's bottom-left pixel.
TMask BuildMaskFromPixels(const TBitmap& Source, const TRect& SrcCell,
                          const std::vector<TColor>& Colours, TSize Size);
// Device matching: the display compares, as its colour-to-monochrome copy does.
TMask BuildMaskByColorMatch(TBitmap& Source, const TRect& SrcCell,
                            const std::vector<TColor>& Colours, TSize Size);
// A mask of Rect of Source: white pixels become 1.
TMask MonoCopy(TBitmap& Source, const TRect& Rect);
// Mask := Mask OR Other.
void MergeMask(TBitmap& Mask, TBitmap& Other);

// Raster operations with a solid brush through a mask.
inline constexpr DWORD ROP_DSPDxax = 0x00E20746; // brush where the mask is 1
inline constexpr DWORD ROP_PSDPxax = 0x00B8074A; // brush where the mask is 0
// Paints Colour into Target over the mask's area at At where Rop selects, leaving the rest.
void PaintThroughMask(TBitmap& Mask, TBitmap& Target, TPoint At, TColor Colour, DWORD Rop);
// Colour into Target wherever Mask is 1.
inline void FillThroughMask(TBitmap& Mask, TBitmap& Target, TPoint At, TColor Colour) {
    PaintThroughMask(Mask, Target, At, Colour, ROP_DSPDxax);
}

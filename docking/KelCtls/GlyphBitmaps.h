#pragma once
// The bitmap routines of the glyph engine: masks of the pixels of given colours, and painting
// a colour through a mask. Masks are the display's monochrome bitmaps whose 1 (white) bits are
// selected.
#include "vcl/GdiGuards.h"
#include "vcl/Graphics.h"

#include <memory>
#include <optional>
#include <vector>

using TMask = std::unique_ptr<TBitmap>;

// A memory DC holding Bitmap for the scope, without the font, pen and brush that a canvas
// would make and select: the engine's copies need none of them, and a canvas for every working
// bitmap would cost more than the image it serves. Its text colour is black and its background
// white: code that changes them sets them back. The DCs are kept for the next copies until
// FreeSpareBitmapDCs.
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
// 1 where Image's pixel is Colour, as the display's colour-to-monochrome copy compares: read
// from the pixels where that comparison is exact (24 and 32 bits), which needs no DC.
TMask MaskOfColour(TBitmap& Image, TColor Colour);
// A mask of Rect of Source: white pixels become 1.
TMask MonoCopy(TBitmap& Source, const TRect& Rect);
// Mask := Mask OR Other.
void MergeMask(TBitmap& Mask, TBitmap& Other);

// The bits of a mask a colour is painted through.
enum class TThrough { SetBits, ClearBits };
// Paints Colour into the 32-bit Target (a NewBitmap) where Mask, placed at At, has the bits
// Where says, leaving the rest; as a brush would through the mask, in memory.
void PaintThroughMask(TBitmap& Mask, TBitmap& Target, TPoint At, TColor Colour, TThrough Where);
// Colour into Target wherever Mask is 1.
inline void FillThroughMask(TBitmap& Mask, TBitmap& Target, TPoint At, TColor Colour) {
    PaintThroughMask(Mask, Target, At, Colour, TThrough::SetBits);
}

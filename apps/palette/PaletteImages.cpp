#include "PaletteImages.h"

#include "vcl/Dpi.h"

namespace {

constexpr int DefaultSize = 24;

// A raised box with the class's first letter after its T: what a component without a picture
// of its own shows.
std::unique_ptr<TBitmap> DefaultImage(const std::string& ClassName) {
    auto Image = std::make_unique<TBitmap>(DefaultSize, DefaultSize);
    TCanvas* C = Image->Canvas();
    C->Brush()->SetColor(clBtnFace);
    C->FillRect(Rect(0, 0, DefaultSize, DefaultSize));
    const TRect Box = Rect(3, 3, DefaultSize - 3, DefaultSize - 3);
    C->Brush()->SetColor(clWhite);
    C->FillRect(Box);
    C->Brush()->SetColor(clGray);
    C->FrameRect(Box);
    const std::string Letter = ClassName.substr(ClassName.size() > 1 && ClassName[0] == 'T', 1);
    C->Brush()->SetStyle(bsClear);
    C->Font()->SetColor(clNavy);
    C->Font()->SetStyle({fsBold});
    const TSize Extent = C->TextExtent(Letter);
    C->TextOut((DefaultSize - Extent.cx) / 2, (DefaultSize - Extent.cy) / 2, Letter);
    return Image;
}

// Image at Dpi; its bottom-left pixel, the colour buttons show transparent, stays out of the
// smoothing.
std::unique_ptr<TBitmap> AtDpi(std::unique_ptr<TBitmap> Image, int Dpi) {
    if (Dpi == DefaultDpi || Image->Empty()) return Image;
    const std::size_t BottomLeft = std::size_t(Image->Height() - 1) * Image->Width();
    auto Scaled = std::make_unique<TBitmap>();
    ResampleBitmap(*Image, *Scaled, ScaleToDpi(Image->Width(), Dpi),
                   ScaleToDpi(Image->Height(), Dpi), Image->ColorPixels()[BottomLeft]);
    return Scaled;
}

} // namespace

std::unique_ptr<TBitmap> PaletteImage(const TPaletteEntry& Entry, int Dpi) {
    // A copy of the package's picture: it stays valid after the package is unloaded.
    if (HANDLE Loaded = LoadImageA(Entry.Module, Entry.ImageName.c_str(), IMAGE_BITMAP, 0, 0,
                                   LR_CREATEDIBSECTION)) {
        auto Image = std::make_unique<TBitmap>();
        Image->SetHandle(static_cast<HBITMAP>(Loaded));
        return AtDpi(std::move(Image), Dpi);
    }
    return AtDpi(DefaultImage(Entry.Class.ClassName), Dpi);
}

std::unique_ptr<TBitmap> PaletteImage(const std::string& ClassName, int Dpi) {
    for (const TPaletteEntry& Entry : PaletteEntries())
        if (Entry.Class.ClassName == ClassName) return PaletteImage(Entry, Dpi);
    return AtDpi(DefaultImage(ClassName), Dpi);
}

#include "ButtonGlyph.h"

#include "GlyphBitmaps.h"

#include <algorithm>

std::unique_ptr<TGlyphCache> SharedGlyphCache;

// ---- TGlyphList ----

// Every stored image once more, ready to be copied: the colour black where the image is
// transparent, and the mask white there, both kept selected in memory DCs. A button's face is
// then two copies, where the list's own transparent drawing makes and frees a device context
// and a bitmap for each image it draws, which costs a hundred times more on some systems.
struct TGlyphList::TReadyCells {
    TReadyCells(int ACellWidth, int ACellHeight, int ACapacity)
        : CellWidth(ACellWidth), CellHeight(ACellHeight), Capacity(ACapacity),
          Colour(ColourDC.DC(), NewStrip()), Mask(MaskDC.DC(), NewStrip()) {
        if (!Colour.Handle() || !Mask.Handle()) throw EOutOfResources(SOutOfResources);
        // Drawn as a list's mask: transparent pixels white, the image black.
        ::SetTextColor(MaskDC.DC(), RGB(0, 0, 0));
        ::SetBkColor(MaskDC.DC(), RGB(255, 255, 255));
    }
    HBITMAP NewStrip() const {
        return CreateCompatibleBitmap(TScreenDC().DC(), CellWidth * Capacity, CellHeight);
    }
    // The image of slot Index of List, copied out of it when it is first drawn.
    void Take(HIMAGELIST List, int Index) {
        if (Taken[static_cast<std::size_t>(Index)]) return;
        Taken[static_cast<std::size_t>(Index)] = true;
        const int X = Index * CellWidth;
        // Both drawn over what is there: the colour over black, the mask over white.
        PatBlt(ColourDC.DC(), X, 0, CellWidth, CellHeight, BLACKNESS);
        ImageList_Draw(List, Index, ColourDC.DC(), X, 0, ILD_TRANSPARENT);
        PatBlt(MaskDC.DC(), X, 0, CellWidth, CellHeight, WHITENESS);
        ImageList_Draw(List, Index, MaskDC.DC(), X, 0, ILD_MASK);
    }
    // A strip with room for slot Index, holding what this one holds.
    std::unique_ptr<TReadyCells> GrownFor(int Index) const {
        auto Grown = std::make_unique<TReadyCells>(CellWidth, CellHeight,
                                                   std::max(Index + 1, Capacity * 2));
        const int Width = CellWidth * Capacity;
        BitBlt(Grown->ColourDC.DC(), 0, 0, Width, CellHeight, ColourDC.DC(), 0, 0, SRCCOPY);
        BitBlt(Grown->MaskDC.DC(), 0, 0, Width, CellHeight, MaskDC.DC(), 0, 0, SRCCOPY);
        std::copy(Taken.begin(), Taken.end(), Grown->Taken.begin());
        return Grown;
    }

    int CellWidth, CellHeight, Capacity;
    TMemoryDC ColourDC, MaskDC;
    TSelectedBitmap Colour, Mask;
    std::vector<bool> Taken = std::vector<bool>(static_cast<std::size_t>(Capacity));
};

namespace {
int LiveGlyphLists = 0;
} // namespace

TGlyphList::TGlyphList(int AWidth, int AHeight, int ADpi)
    : TImageList(nullptr, AWidth, AHeight), FDpi(ADpi) {
    SetAllocBy(GrowBy);
    ++LiveGlyphLists;
}

// The DCs kept for making images serve the lists: a list made outside the cache takes them too.
TGlyphList::~TGlyphList() {
    if (--LiveGlyphLists == 0) FreeSpareBitmapDCs();
}

void TGlyphList::DrawCell(int Index, HDC DC, int X, int Y) {
    if (Index < 0 || Index >= Count()) return;
    if (!FReady)
        FReady = std::make_unique<TReadyCells>(Width(), Height(), std::max(8, Index + 1));
    else if (Index >= FReady->Capacity)
        FReady = FReady->GrownFor(Index);
    FReady->Take(GetHandle(), Index);
    const int SourceX = Index * FReady->CellWidth;
    BitBlt(DC, X, Y, FReady->CellWidth, FReady->CellHeight, FReady->MaskDC.DC(), SourceX, 0,
           SRCAND);
    BitBlt(DC, X, Y, FReady->CellWidth, FReady->CellHeight, FReady->ColourDC.DC(), SourceX, 0,
           SRCPAINT);
}

// A free slot takes the image in place; without one the image is appended, which is where a
// blank image for the new slot would have gone (and one growth of the list instead of three:
// blank, temporary copy and its removal).
template <class FReplace, class FAppend>
int TGlyphList::StoreInSlot(FReplace ReplaceSlot, FAppend Append) {
    int Index = FSlotInUse.OpenBit();
    if (Index < FSlotInUse.Size()) {
        FSlotInUse.Set(Index, true);
        // No engine holds a slot whose image could not be stored.
        TScopeExit Rollback([this, Index] { FSlotInUse.Set(Index, false); });
        ReplaceSlot(Index);
        Rollback.Dismiss();
    } else {
        Index = Append();
        if (Index < 0) throw EInvalidOperation(SReplaceImage);
        FSlotInUse.Set(Index, true);
    }
    ++FSlotCount;
    // Copied out again when it is next drawn.
    if (FReady && Index < FReady->Capacity) FReady->Taken[static_cast<std::size_t>(Index)] = false;
    return Index;
}

int TGlyphList::AddCell(TBitmap* Image, TBitmap* Mask) {
    return StoreInSlot([&](int Index) { Replace(Index, Image, Mask); },
                       [&] { return Add(Image, Mask); });
}

// The mask is made here rather than by the system's masked add, which makes and frees a device
// context and a bitmap of its own for each image.
int TGlyphList::AddCellMasked(TBitmap* Image, TColor MaskColor) {
    CheckImage(Image);
    const TMask Mask = MaskOfColour(*Image, MaskColor);
    return AddCell(Image, Mask.get());
}

void TGlyphList::ReleaseSlot(int Index) {
    if (Index < 0 || Index >= FSlotInUse.Size() || !FSlotInUse.Get(Index)) return;
    --FSlotCount;
    FSlotInUse.Set(Index, false);
}

// ---- TGlyphCache ----

// Only an empty cache goes; what the engines kept for making images goes with it.
TGlyphCache::~TGlyphCache() {
    FreeSpareBitmapDCs();
}

TGlyphList* TGlyphCache::Acquire(int W, int H, int Dpi) {
    for (int i = FSizeLists.Count() - 1; i >= 0; --i) {
        TGlyphList* List = FSizeLists[i];
        if (List->Width() == W && List->Height() == H && List->Dpi() == Dpi) return List;
    }
    auto List = std::make_unique<TGlyphList>(W, H, Dpi);
    FSizeLists.Add(List.get());
    return List.release();
}

void TGlyphCache::Release(TGlyphList* List) {
    if (!List || List->SlotCount() != 0) return;
    FSizeLists.Remove(List);
    delete List;
}

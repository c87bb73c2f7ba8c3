#include "ButtonGlyph.h"

TGlyphCache* SharedGlyphCache = nullptr;

// ---- TGlyphList ----

TGlyphList::TGlyphList(int AWidth, int AHeight) : TImageList(nullptr, AWidth, AHeight) {}

int TGlyphList::ReserveSlot() {
    int Index = FSlotInUse.OpenBit();
    if (Index >= FSlotInUse.Size()) {
        if (!ImageList_SetImageCount(GetHandle(), static_cast<UINT>(Count() + 1)))
            throw EInvalidOperation(SReplaceImage);
        Index = Count() - 1;
        FSlotInUse.SetSize(Index + 1);
    }
    FSlotInUse.Set(Index, true);
    return Index;
}

// A slot whose image could not be stored is free again: no engine holds it.
template <class F> int TGlyphList::AddReserved(F Store) {
    const int Index = ReserveSlot();
    try {
        Store(Index);
    } catch (...) {
        FSlotInUse.Set(Index, false);
        throw;
    }
    ++FSlotCount;
    return Index;
}

int TGlyphList::AddCell(TBitmap* Image, TBitmap* Mask) {
    return AddReserved([&](int Index) { Replace(Index, Image, Mask); });
}

int TGlyphList::AddCellMasked(TBitmap* Image, TColor MaskColor) {
    return AddReserved([&](int Index) { ReplaceMasked(Index, Image, MaskColor); });
}

void TGlyphList::ReleaseSlot(int Index) {
    if (Index < 0 || Index >= FSlotInUse.Size() || !FSlotInUse.Get(Index)) return;
    --FSlotCount;
    FSlotInUse.Set(Index, false);
}

// ---- TGlyphCache ----

TGlyphList* TGlyphCache::Acquire(int W, int H) {
    for (int i = FSizeLists.Count() - 1; i >= 0; --i) {
        TGlyphList* List = FSizeLists[i];
        if (List->GetWidth() == W && List->GetHeight() == H) return List;
    }
    auto List = std::make_unique<TGlyphList>(W, H);
    FSizeLists.Add(List.get());
    return List.release();
}

void TGlyphCache::Release(TGlyphList* List) {
    if (!List || List->SlotCount() != 0) return;
    FSizeLists.Remove(List);
    delete List;
}

#include "ButtonGlyph.h"

#include "GlyphBitmaps.h"

std::unique_ptr<TGlyphCache> SharedGlyphCache;

// ---- TGlyphList ----

TGlyphList::TGlyphList(int AWidth, int AHeight) : TImageList(nullptr, AWidth, AHeight) {}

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
    return Index;
}

int TGlyphList::AddCell(TBitmap* Image, TBitmap* Mask) {
    return StoreInSlot([&](int Index) { Replace(Index, Image, Mask); },
                       [&] { return Add(Image, Mask); });
}

int TGlyphList::AddCellMasked(TBitmap* Image, TColor MaskColor) {
    return StoreInSlot([&](int Index) { ReplaceMasked(Index, Image, MaskColor); },
                       [&] { return AppendMasked(Image, MaskColor); });
}

// The images are the engine's working copies: the system may black out their transparent
// pixels, so the copy that AddMasked makes first to spare the caller's bitmap is not needed.
int TGlyphList::AppendMasked(TBitmap* Image, TColor MaskColor) {
    CheckImage(Image);
    const int Index = ImageList_AddMasked(GetHandle(), Image->Handle(),
                                          static_cast<COLORREF>(ColorToRGB(MaskColor)));
    Change();
    return Index;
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

TGlyphList* TGlyphCache::Acquire(int W, int H) {
    for (int i = FSizeLists.Count() - 1; i >= 0; --i) {
        TGlyphList* List = FSizeLists[i];
        if (List->Width() == W && List->Height() == H) return List;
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

#include "ButtonGlyph.h"

#include "GlyphBitmaps.h"
#include "KelCmn/Art.h"

namespace {

constexpr int DisabledEntry = 0;
constexpr int NormalEntry = 1;
constexpr TColor KeyPixel = -1; // the strip's bottom-left pixel, for the exact matching

// The palette-relative form of a colour: on palette displays the nearest entry matches it.
constexpr TColor PaletteRelative = 0x02000000;

void DrawListImage(TCustomImageList* Images, int Index, TBitmap& Target, UINT Style) {
    TBitmapDC To(Target);
    ImageList_Draw(Images->GetHandle(), Index, To.Handle(), 0, 0, Style);
}

} // namespace

// What one state image is made from: the strip and its mask (only read: copies are drawn on),
// the cell, and how colours are compared.
struct TButtonGlyph::TCellSource {
    TCellSource(TButtonGlyph& Engine, TButtonStateKel State)
        : Images(Engine.ImagesAtDpi()), Glyph(Engine.GlyphAtDpi()), Mask(Engine.MaskAtDpi()) {
        ImageIndex = Engine.FImageIndex;
        KeyColor = Engine.FKeyColor;
        if (Images) {
            Cell = {Images->Width(), Images->Height()};
            ImagesMask = NewMask(Cell);
            DrawListImage(Images, ImageIndex, *ImagesMask, ILD_MASK);
        } else {
            HasMask = !Mask.Empty();
            Cell = {Glyph.Width() / Engine.FNumGlyphs, Glyph.Height()};
            const TPixelFormat Format = Glyph.PixelFormat();
            Exact = Format != pfDevice && Format != pf1bit && Format != pf4bit;
        }
        const int Column = State < Engine.FNumGlyphs ? State : 0;
        SrcCell = Bounds(Column * Cell.cx, 0, Cell.cx, Cell.cy);
    }

    // The pixels of the cell equal to one of Colours (KeyPixel: the transparent colour).
    TMask Match(std::vector<TColor> Colours) {
        if (Exact) return BuildMaskFromPixels(Glyph, SrcCell, Colours, Cell);
        for (TColor& C : Colours)
            if (C == KeyPixel) C = KeyColor;
        return BuildMaskByColorMatch(DisabledSource(), SrcCell, Colours, Cell);
    }
    // For the device matching: the colour the strip's surface shows for C.
    TColor Nearest(TColor C) {
        if (Exact) return C;
        return static_cast<TColor>(GetNearestColor(TBitmapDC(Glyph).Handle(), C));
    }
    // A bitmap of Size to make the image on, of the button face's colour.
    std::unique_ptr<TBitmap> NewWork(TSize Size) {
        std::unique_ptr<TBitmap> Work = NewBitmap(Size, KelArt::Face);
        if (!Images) Work->SetPalette(CopyPalette(Glyph.Palette()));
        return Work;
    }
    // The mask of the cell: the strip's own, or the image list's.
    TMask MaskCell() { return Images ? MonoCopy(*ImagesMask, SrcCell) : MonoCopy(Mask, SrcCell); }
    // The strip's own disabled cell: its white and gray become the system's 3-D colours.
    void RecolourDisabledCell(TBitmap& Work) {
        CopyCell(DisabledSource(), SrcCell, Work);
        FillThroughMask(*Match({Nearest(clWhite)}), Work, {0, 0}, KelArt::Highlight);
        FillThroughMask(*Match({Nearest(clGray)}), Work, {0, 0}, KelArt::Shadow);
    }
    // The transparent pixels of the recoloured cell, grown to Out by a transparent bottom row
    // and right column.
    TMask DisabledCellMask(TSize Out) {
        TMask Transparent = HasMask ? MaskCell() : Match({KeyPixel});
        Transparent->Canvas()->Pen()->SetColor(clWhite);
        Transparent->SetSize(Out.cx, Out.cy);
        Transparent->Canvas()->Polyline(
            {{0, Out.cy - 1}, {Out.cx - 1, Out.cy - 1}, {Out.cx - 1, -1}});
        return Transparent;
    }
    // Set where the etched image shows nothing: the key colour (or the masked pixels), white
    // and silver.
    TMask BackgroundOfShape() {
        if (!HasMask && !Images) return Match({KeyPixel, clWhite, clSilver});
        TMask Background = Match({clWhite, clSilver});
        MergeMask(*Background, *MaskCell());
        return Background;
    }
    // Set on the black pixels that are not transparent.
    TMask InkShape() {
        if (!Images && !HasMask) return Match({clBlack});
        std::unique_ptr<TBitmap> Inked = NewBitmap(Cell, clWhite);
        if (Images) {
            DrawListImage(Images, ImageIndex, *Inked, ILD_TRANSPARENT);
        } else {
            CopyCell(Glyph, SrcCell, *Inked);
            FillThroughMask(*MaskCell(), *Inked, {0, 0}, clWhite);
        }
        return BuildMaskByColorMatch(*Inked, Bounds(0, 0, Cell.cx, Cell.cy), {clBlack}, Cell);
    }
    // The picture the disabled image is made from: the strip, or the list's image drawn plain.
    TBitmap& DisabledSource() {
        if (!Images) return Glyph;
        if (!ListImage) {
            ListImage = NewBitmap(Cell, clWhite);
            DrawListImage(Images, ImageIndex, *ListImage, ILD_NORMAL);
        }
        return *ListImage;
    }

    TCustomImageList* Images;
    int ImageIndex;
    TColor KeyColor;
    TBitmap& Glyph;
    TBitmap& Mask;
    bool HasMask = false;
    bool Exact = false;
    TSize Cell;
    TRect SrcCell;
    TMask ImagesMask;
    std::unique_ptr<TBitmap> ListImage;
};

TButtonGlyph::TButtonGlyph()
    : FSourceGlyph(std::make_unique<TBitmap>()), FSourceMask(std::make_unique<TBitmap>()) {
    FSourceGlyph->OnChange = [this](TObject* Sender) { SourceChanged(Sender); };
    FSourceMask->OnChange = [this](TObject* Sender) { SourceChanged(Sender); };
    for (auto& Entry : FCellIndex)
        Entry.fill(-1);
    if (!SharedGlyphCache) SharedGlyphCache = std::make_unique<TGlyphCache>();
}

TButtonGlyph::~TButtonGlyph() {
    FSourceMask.reset();
    FSourceGlyph.reset();
    FImagesChangeLink.reset();
    ClearCells();
    if (SharedGlyphCache && SharedGlyphCache->IsEmpty()) SharedGlyphCache.reset();
}

void TButtonGlyph::ClearCells() {
    for (int Entry : {DisabledEntry, NormalEntry}) {
        for (int& Index : FCellIndex[Entry]) {
            if (Index == -1) continue;
            FCellLists[Entry]->ReleaseSlot(Index);
            Index = -1;
        }
        if (SharedGlyphCache) SharedGlyphCache->Release(FCellLists[Entry]);
        FCellLists[Entry] = nullptr;
    }
}

void TButtonGlyph::SourceChanged(TObject* Sender) {
    if (Sender && Sender == FSourceGlyph.get() && !FSourceGlyph->Empty()) {
        const std::size_t BottomLeft =
            std::size_t(FSourceGlyph->Height() - 1) * FSourceGlyph->Width();
        FKeyColor = FSourceGlyph->ColorPixels()[BottomLeft] | PaletteRelative;
    }
    ForgetScaledStrips();
    ClearCells();
    if (OnChanged) OnChanged(this);
}

void TButtonGlyph::AssignGlyph(TBitmap* B) {
    ClearCells();
    FSourceGlyph->Assign(B);
    DeriveNumGlyphs();
}

void TButtonGlyph::AssignGlyphMask(TBitmap* B) {
    ClearCells();
    FSourceMask->Assign(B);
}

void TButtonGlyph::DeriveNumGlyphs() {
    const int W = FSourceGlyph->Width(), H = FSourceGlyph->Height();
    int N = 1;
    if (W != 0 && H != 0 && W % H == 0) N = W / H;
    ChangeNumGlyphs(N > ButtonStateCount ? 1 : N);
}

void TButtonGlyph::ChangeNumGlyphs(int N) {
    ClearCells();
    FNumGlyphs = FImages || N < 1 || N > ButtonStateCount ? 1 : N;
    SourceChanged(nullptr);
}

void TButtonGlyph::SetImages(TCustomImageList* Value, TComponent* Holder) {
    if (Value && !FImagesChangeLink) {
        FImagesChangeLink = std::make_unique<TChangeLink>();
        FImagesChangeLink->OnChange = [this](TObject* Sender) { SourceChanged(Sender); };
    }
    if (!FollowImageList(Holder, FImages, Value, FImagesChangeLink.get())) return;
    if (!Value) FImagesChangeLink.reset();
    DeriveNumGlyphs();
}

void TButtonGlyph::SetImageIndex(int Value) {
    if (Value == FImageIndex) return;
    FImageIndex = Value;
    if (FImages) SourceChanged(nullptr);
}

void TButtonGlyph::SetOldDisabledStyle(bool Value) {
    if (Value == FOldDisabledStyle) return;
    FOldDisabledStyle = Value;
    ClearCells();
}

bool TButtonGlyph::CanDraw() const {
    if (FImages) return FImageIndex >= 0 && FImageIndex < FImages->Count();
    return !FSourceGlyph->Empty();
}

TSize TButtonGlyph::GlyphSize() const {
    if (FImages)
        return {ScaleToDpi(FImages->Width(), FDpi), ScaleToDpi(FImages->Height(), FDpi)};
    return CellAtDpi(*FSourceGlyph);
}

TCustomImageList& TButtonGlyph::NearestImages() const {
    return FImages->NearestSize(GlyphSize().cx, FImageIndex);
}

TCustomImageList* TButtonGlyph::ImagesAtDpi() {
    if (!FImages) return nullptr;
    TCustomImageList& Nearest = NearestImages();
    const TSize Wanted = GlyphSize();
    return Nearest.Width() == Wanted.cx && Nearest.Height() == Wanted.cy ? &Nearest : nullptr;
}

// The image on a colour no image has, which the scaling keeps out of its neighbours, and its
// mask, both scaled to the size wanted.
void TButtonGlyph::ScaleListImage() {
    TCustomImageList& List = NearestImages();
    const TSize Size{List.Width(), List.Height()};
    const TColor Backdrop = RGB(255, 0, 255);
    std::unique_ptr<TBitmap> Image = NewBitmap(Size, Backdrop);
    DrawListImage(&List, FImageIndex, *Image, ILD_TRANSPARENT);
    TMask Mask = NewMask(Size);
    DrawListImage(&List, FImageIndex, *Mask, ILD_MASK);
    const TSize Wanted = GlyphSize();
    FScaledGlyph = std::make_unique<TBitmap>();
    ResampleBitmap(*Image, *FScaledGlyph, Wanted.cx, Wanted.cy, Backdrop);
    FScaledMask = std::make_unique<TBitmap>();
    ResampleBitmap(*Mask, *FScaledMask, Wanted.cx, Wanted.cy, clWhite);
}

TSize TButtonGlyph::CellAtDpi(const TBitmap& Strip) const {
    return {ScaleToDpi(Strip.Width() / FNumGlyphs, FDpi), ScaleToDpi(Strip.Height(), FDpi)};
}

void TButtonGlyph::SetDpi(int Value) {
    if (Value == FDpi) return;
    FDpi = Value;
    ForgetScaledStrips();
    ClearCells();
}

void TButtonGlyph::ForgetScaledStrips() {
    FScaledGlyph.reset();
    FScaledMask.reset();
}

// Scaled cell by cell as one picture: the cells keep their borders, as the whole factor of the
// scaled cell to the source cell maps every cell edge onto a pixel edge.
TBitmap& TButtonGlyph::GlyphAtDpi() {
    return StripAtDpi(*FSourceGlyph, FScaledGlyph, FKeyColor & 0xFFFFFF);
}

TBitmap& TButtonGlyph::MaskAtDpi() {
    // White is what the mask leaves transparent.
    return StripAtDpi(*FSourceMask, FScaledMask, clWhite);
}

TBitmap& TButtonGlyph::StripAtDpi(TBitmap& Source, std::unique_ptr<TBitmap>& Scaled,
                                  TColor Transparent) {
    if (FImages) {
        if (!ImagesAtDpi() && !Scaled) ScaleListImage();
        return Scaled ? *Scaled : Source;
    }
    if (FDpi == DefaultDpi || Source.Empty()) return Source;
    if (!Scaled) {
        Scaled = std::make_unique<TBitmap>();
        const TSize Cell = CellAtDpi(Source);
        ResampleBitmap(Source, *Scaled, Cell.cx * FNumGlyphs, Cell.cy, Transparent);
    }
    return *Scaled;
}

TCellRef TButtonGlyph::PrepareCell(TButtonStateKel State) {
    // A state without a cell of its own shares the first cell's image.
    if (State != bsDisabled && State >= FNumGlyphs) State = bsUp;
    const int Entry = State == bsDisabled ? DisabledEntry : NormalEntry;
    if (FCellIndex[Entry][State] != -1) return {Entry, FCellIndex[Entry][State]};
    if (!CanDraw()) return {Entry, -1};

    TCellSource Source(*this, State);
    // The disabled image is a pixel larger to the right and bottom for its highlight.
    const int Grow = Entry == DisabledEntry ? 1 : 0;
    const TSize Out{Source.Cell.cx + Grow, Source.Cell.cy + Grow};
    if (!FCellLists[Entry]) {
        if (!SharedGlyphCache) SharedGlyphCache = std::make_unique<TGlyphCache>();
        FCellLists[Entry] = SharedGlyphCache->Acquire(Out.cx, Out.cy, FDpi);
    }
    const int Slot =
        Entry == DisabledEntry ? MakeDisabledCell(Source, Out) : MakeNormalCell(Source, Out);
    FCellIndex[Entry][State] = Slot;
    if (FCallDormant) FSourceGlyph->Dormant();
    FSourceMask->Dormant();
    return {Entry, Slot};
}

int TButtonGlyph::MakeNormalCell(TCellSource& Source, TSize Out) {
    TGlyphList* List = FCellLists[NormalEntry];
    if (Source.Images) {
        std::unique_ptr<TBitmap> Work = Source.NewWork(Out);
        DrawListImage(Source.Images, Source.ImageIndex, *Work, ILD_NORMAL);
        return List->AddCell(Work.get(), Source.ImagesMask.get());
    }
    // A strip of one cell is its own image: the list copies what it is given and leaves it alone.
    std::unique_ptr<TBitmap> Work;
    if (FNumGlyphs > 1) {
        Work = Source.NewWork(Out);
        CopyCell(Source.Glyph, Source.SrcCell, *Work);
    }
    TBitmap* Image = Work ? Work.get() : &Source.Glyph;
    if (Source.HasMask) return List->AddCell(Image, Source.MaskCell().get());
    // The key colour rather than the list's default: the system would take the top-left pixel,
    // which is part of the drawing in many glyphs, while the disabled image takes this one.
    return List->AddCellMasked(Image, Source.KeyColor & 0xFFFFFF);
}

int TButtonGlyph::MakeDisabledCell(TCellSource& Source, TSize Out) {
    TGlyphList* List = FCellLists[DisabledEntry];
    std::unique_ptr<TBitmap> Work = Source.NewWork(Out);
    if (FNumGlyphs >= 2) {
        Source.RecolourDisabledCell(*Work);
        TMask Transparent = Source.DisabledCellMask(Out);
        return List->AddCell(Work.get(), Transparent.get());
    }
    // Etched: everything but the background, white and light gray forms the shape (mask bit 0);
    // old style: only the black pixels do (mask bit 1).
    const TMask Shape = FOldDisabledStyle ? Source.InkShape() : Source.BackgroundOfShape();
    const TThrough Where = FOldDisabledStyle ? TThrough::SetBits : TThrough::ClearBits;
    // The shape in the highlight colour a pixel to the lower right, in the shadow colour on top;
    // what keeps the face colour is transparent.
    PaintThroughMask(*Shape, *Work, {1, 1}, KelArt::Highlight, Where);
    PaintThroughMask(*Shape, *Work, {0, 0}, KelArt::Shadow, Where);
    return List->AddCellMasked(Work.get(), KelArt::Face);
}

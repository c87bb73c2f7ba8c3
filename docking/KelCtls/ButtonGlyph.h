#pragma once
// The glyph engine of the toolbar button: it turns the button's picture source (a strip of up
// to five cells, or one image of an external image list) into one ready image per button state,
// kept in image lists that every button of the process shares, and lays out and paints the
// face (glyph, caption, dropdown arrow).
#include "FaceLayout.h"
#include "vcl/Dpi.h"
#include "vcl/ImgList.h"

#include <array>
#include <memory>

// An image list of one cell size whose slots engines take and give back. Given-back images
// stay in the list until a later request reuses their slot: the list never shrinks, so the
// indexes other engines hold stay valid.
class TGlyphList : public TImageList {
public:
    // Slots the list grows by: every growth copies all its images, and one list serves every
    // button of a cell size.
    static constexpr int GrowBy = 32;

    TGlyphList(int AWidth, int AHeight, int ADpi = DefaultDpi);
    ~TGlyphList() override;
    // The DPI its images were made for.
    int Dpi() const { return FDpi; }

    // Stores Image with Mask (1 = transparent) in the lowest free slot, a new one when none is
    // free. EInvalidOperation when the image is smaller than the cells or the system refuses.
    int AddCell(TBitmap* Image, TBitmap* Mask);
    // The same with every pixel of MaskColor (an RGB value) transparent.
    int AddCellMasked(TBitmap* Image, TColor MaskColor);
    void ReleaseSlot(int Index);

    const TBits& SlotInUse() const { return FSlotInUse; }
    int SlotCount() const { return FSlotCount; }

    // Draws the image in slot Index transparently at X, Y of DC, as the list's own transparent
    // drawing would.
    void DrawCell(int Index, HDC DC, int X, int Y);

private:
    struct TReadyCells;
    template <class FReplace, class FAppend> int StoreInSlot(FReplace ReplaceSlot, FAppend Append);

    int FDpi;
    TBits FSlotInUse;
    int FSlotCount = 0;
    std::unique_ptr<TReadyCells> FReady;
};

// The glyph lists of the process, one per cell size and DPI.
class TGlyphCache : public TObject {
public:
    ~TGlyphCache() override;
    // The list of cells of W x H made for Dpi, made when there is none.
    TGlyphList* Acquire(int W, int H, int Dpi);
    // Frees List once no slot of it is in use.
    void Release(TGlyphList* List);
    bool IsEmpty() const { return FSizeLists.Count() == 0; }
    const TList<TGlyphList>& SizeLists() const { return FSizeLists; }

private:
    TList<TGlyphList> FSizeLists;
};

// The one cache of the process, nil while no engine needs it.
extern std::unique_ptr<TGlyphCache> SharedGlyphCache;

// Where a state image lives: entry 0 of an engine's lists holds the disabled image, entry 1
// the others. Index -1: there is nothing to draw.
struct TCellRef {
    int Entry = 1;
    int Index = -1;
    friend bool operator==(const TCellRef&, const TCellRef&) = default;
};

class TButtonGlyph : public TObject {
public:
    TButtonGlyph();
    ~TButtonGlyph() override;

    // The strip and its optional mask (white transparent, black opaque), drawn for 96 DPI.
    TBitmap* SourceGlyph() const { return FSourceGlyph.get(); }
    TBitmap* SourceMask() const { return FSourceMask.get(); }
    // The DPI the images are made for (the button's); a strip is scaled to it once, and its
    // mask and disabled images are made from the scaled strip.
    int Dpi() const { return FDpi; }
    void SetDpi(int Value);
    // The strip and its mask at Dpi: the sources themselves at 96 DPI. With Images at a size
    // the list does not have, the image of the nearest size scaled, with its mask.
    TBitmap& GlyphAtDpi();
    TBitmap& MaskAtDpi();
    // The image list the images are drawn from at Dpi: the size of Images nearest its own size
    // at Dpi; nil when that is not the size wanted and the image is scaled instead.
    TCustomImageList* ImagesAtDpi();
    // Copies B into the strip and takes the number of cells from its shape.
    void AssignGlyph(TBitmap* B);
    void AssignGlyphMask(TBitmap* B);

    TNumGlyphsKel NumGlyphs() const { return FNumGlyphs; }
    // N outside 1..5, or any N while Images is set, stores 1.
    void ChangeNumGlyphs(int N);
    // A strip of two to five square cells counts them; anything else is one glyph.
    void DeriveNumGlyphs();

    TCustomImageList* Images() const { return FImages; }
    // Follows Value with the change link, and Holder (the button) with its free notification:
    // Holder answers it by setting nil here.
    void SetImages(TCustomImageList* Value, TComponent* Holder);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);

    bool CallDormant() const { return FCallDormant; }
    void SetCallDormant(bool Value) { FCallDormant = Value; }
    bool OldDisabledStyle() const { return FOldDisabledStyle; }
    void SetOldDisabledStyle(bool Value);
    // The strip's bottom-left pixel, palette-relative.
    TColor KeyColor() const { return FKeyColor; }

    // The lists this engine's images are in and the slots it holds (-1: not made).
    TGlyphList* CellLists(int Entry) const { return FCellLists[Entry]; }
    int CellIndex(int Entry, TButtonStateKel State) const { return FCellIndex[Entry][State]; }

    // Gives back every ready image (system colours or the disabled style changed).
    void ClearCells();
    // The source changed: drop the images and tell OnChanged.
    void SourceChanged(TObject* Sender);
    // The image of State, made first when needed.
    TCellRef PrepareCell(TButtonStateKel State);
    // The size the glyph takes on the face (an image list's cell size even for a bad index).
    TSize GlyphSize() const;

    // Lays out and paints the face in State; returns where the caption went.
    TRect PaintFace(TCanvas* Canvas, const TButtonFace& Face, TButtonStateKel State);
    // The arrow triangle of an arrow cell ArrowWidth wide starting at X, top at Y, at Dpi.
    static void PaintDropArrow(TCanvas* Canvas, int X, int Y, int ArrowWidth, TButtonStateKel State,
                               int Dpi = DefaultDpi);

    TNotifyEvent OnChanged;

private:
    struct TCellSource;
    TFaceLayout ComputeLayout(TCanvas* Canvas, const TButtonFace& Face);
    void PaintGlyph(TCanvas* Canvas, TPoint Pos, TButtonStateKel State);
    static void PaintCaption(TCanvas* Canvas, const TButtonFace& Face, const TRect& TextBounds,
                             TButtonStateKel State);
    bool CanDraw() const;
    int MakeNormalCell(TCellSource& Source, TSize Out);
    int MakeDisabledCell(TCellSource& Source, TSize Out);

    // A strip's cells scaled to Dpi, side by side.
    TSize CellAtDpi(const TBitmap& Strip) const;
    // Source at Dpi, scaled once into Scaled (Transparent: the colour that shows through).
    TBitmap& StripAtDpi(TBitmap& Source, std::unique_ptr<TBitmap>& Scaled, TColor Transparent);
    void ForgetScaledStrips();
    // The list of Images' sizes nearest the size wanted at Dpi that holds the image.
    TCustomImageList& NearestImages() const;
    void ScaleListImage();

    std::unique_ptr<TBitmap> FSourceGlyph;
    std::unique_ptr<TBitmap> FSourceMask;
    int FDpi = DefaultDpi;
    std::unique_ptr<TBitmap> FScaledGlyph;
    std::unique_ptr<TBitmap> FScaledMask;
    bool FCallDormant = true;
    std::array<TGlyphList*, 2> FCellLists{};
    int FImageIndex = -1;
    TCustomImageList* FImages = nullptr;
    std::unique_ptr<TChangeLink> FImagesChangeLink;
    std::array<std::array<int, ButtonStateCount>, 2> FCellIndex;
    TColor FKeyColor = clDefault;
    TNumGlyphsKel FNumGlyphs = 1;
    bool FOldDisabledStyle = false;
};

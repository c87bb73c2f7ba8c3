#pragma once
// Image lists: equally sized images with masks in one system image list, drawn in several
// styles, with change notification for the controls that show them.
#include "vcl/Graphics.h"

#include <commctrl.h>

#include <memory>
#include <vector>

class TCustomImageList;

// Tells its holder that an image list changed. Registered with the list through
// RegisterChanges; the list clears Sender when it goes, and the link unregisters itself when
// it goes first.
class TChangeLink : public TObject {
public:
    ~TChangeLink() override;
    TCustomImageList* Sender() const { return FSender; }
    void SetSender(TCustomImageList* Value) { FSender = Value; }
    // Raises OnChange with the list as sender.
    virtual void Change();

    TNotifyEvent OnChange;

private:
    TCustomImageList* FSender = nullptr;
};

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType { itImage, itMask };

class TCustomImageList : public TComponent {
public:
    // A list of 16 x 16 images.
    explicit TCustomImageList(TComponent* AOwner);
    TCustomImageList(TComponent* AOwner, int AWidth, int AHeight);
    ~TCustomImageList() override;

    // Appends Image (a strip of several images when it is a multiple of Width wide) with Mask
    // (1 = transparent; none for an opaque image). Returns the index of the first image, or
    // -1 when the system refuses it. EInvalidOperation when Image is smaller than the cells.
    int Add(TBitmap* Image, TBitmap* Mask);
    // Appends Image with every pixel of MaskColor transparent; clDefault lets the system pick
    // the colour, clNone makes it opaque. Image itself is left as it is.
    int AddMasked(TBitmap* Image, TColor MaskColor);
    int AddIcon(TIcon* Image);
    // EInvalidOperation (SReplaceImage) when the system refuses.
    void Replace(int Index, TBitmap* Image, TBitmap* Mask);
    // Replaces image Index as AddMasked would have stored it; the other indexes stay.
    void ReplaceMasked(int Index, TBitmap* NewImage, TColor MaskColor);
    void Delete(int Index);
    void Clear();
    int Count() const;

    // Draws image Index with DrawingStyle and ImageType, or, when not Enabled, as an embossed
    // silhouette in the button highlight and shadow colours.
    void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true);
    // Fills Image (resized to the cell size) with image Index drawn on its background.
    void GetBitmap(int Index, TBitmap* Image);

    HIMAGELIST GetHandle();
    // Takes over a list (and frees it later unless ShareImages); its cell size becomes ours.
    void SetHandle(HIMAGELIST Value);
    bool HandleAllocated() const { return FHandle != nullptr; }

    int Width() const { return FWidth; }
    // A new cell size empties the list.
    void SetWidth(int Value);
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    int AllocBy() const { return FAllocBy; }
    void SetAllocBy(int Value);
    TColor BkColor() const { return FBkColor; }
    void SetBkColor(TColor Value);
    TColor BlendColor() const { return FBlendColor; }
    void SetBlendColor(TColor Value);
    TDrawingStyle DrawingStyle() const { return FDrawingStyle; }
    void SetDrawingStyle(TDrawingStyle Value);
    TImageType ImageType() const { return FImageType; }
    void SetImageType(TImageType Value);
    bool Masked() const { return FMasked; }
    // Masked lists keep a mask per image; changing it empties the list.
    void SetMasked(bool Value);
    bool ShareImages() const { return FShareImages; }
    void SetShareImages(bool Value) { FShareImages = Value; }

    void RegisterChanges(TChangeLink* Value);
    void UnRegisterChanges(TChangeLink* Value);
    // Changes between the two are announced once, at the end.
    void BeginUpdate();
    void EndUpdate();

    TNotifyEvent OnChange;

    // ---- the same images at other sizes, for other DPIs ----
    // Adds Other, the same images drawn at another size; the list owns it. EInvalidOperation
    // (SImageListSize) for none or for a size the list already has.
    void AddSize(std::unique_ptr<TCustomImageList> Other);
    // Of this list and the added ones that hold image Index, the one whose width is nearest
    // Width; of two as near, the larger, which loses less when it is scaled down than the
    // smaller does when it is scaled up. This list when none holds it.
    TCustomImageList& NearestSize(int Width, int Index);

    // The images stream as "Bitmap": the cell size, the count and the strips of images and
    // masks as BMP data. EReadError when the data is not such a block.
    void DefineProperties(TFiler* Filer) override;
    void WriteData(TStream* Stream);
    void ReadData(TStream* Stream);

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    virtual void Change();
    virtual void DoDraw(int Index, TCanvas* Canvas, int X, int Y, UINT Style, bool Enabled);
    // EInvalidOperation (SInvalidImageSize) unless Image is at least a cell large.
    void CheckImage(TBitmap* Image) const;

private:
    void CreateImageList();
    void FreeHandle();
    void Recreate();

    HIMAGELIST FHandle = nullptr;
    int FWidth = 16;
    int FHeight = 16;
    int FAllocBy = 4;
    TColor FBkColor = clNone;
    TColor FBlendColor = clNone;
    TDrawingStyle FDrawingStyle = dsNormal;
    TImageType FImageType = itImage;
    bool FMasked = true;
    bool FShareImages = false;
    int FUpdateCount = 0;
    bool FChanged = false;
    std::vector<TChangeLink*> FClients;
    std::vector<std::unique_ptr<TCustomImageList>> FSizes;
};

class TImageList : public TCustomImageList {
public:
    using TCustomImageList::TCustomImageList;
};

// Moves Holder's reference Field to Value: Link and Holder's free notification leave the old
// list and follow the new one. Returns false when Value is the list Field already holds.
bool FollowImageList(TComponent* Holder, TCustomImageList*& Field, TCustomImageList* Value,
                     TChangeLink* Link);

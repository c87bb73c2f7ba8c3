/*
 * Wraps a common-controls image list, with its properties, drawing, streaming and change notices.
 * The native list is made by the constructor, or by GetHandle when there is none, and a change of
 * cell size or masking replaces it with an empty one. Mutators end in Change, which tells the
 * registered links and then OnChange, unless BeginUpdate is holding notices back or the list is
 * being destroyed. Links and lists point at each other, so whichever goes first must unregister.
 * FollowImageList is the helper with which another component swaps the list it refers to.
 */
#include "vcl/ImgList.h"

#include "ControlsPrivate.h"
#include "vcl/GdiGuards.h"
#include "vcl/WidgetConsts.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// The two special colours have their own CLR_ values and must be caught before ColorToRGB, which
// handles the rest. FromListColor is the way back.
COLORREF ListColor(TColor Color) {
    if (Color == clNone) return CLR_NONE;
    if (Color == clDefault) return CLR_DEFAULT;
    return static_cast<COLORREF>(ColorToRGB(Color));
}

TColor FromListColor(COLORREF Color) {
    if (Color == CLR_NONE) return clNone;
    if (Color == CLR_DEFAULT) return clDefault;
    return static_cast<TColor>(Color);
}

// Streamed names of the drawing styles; the order matches the Styles table in Draw, which is
// indexed by the style.
const TEnumNames DrawingStyleNames = {"dsFocus", "dsSelected", "dsNormal", "dsTransparent"};
const TEnumNames ImageTypeNames = {"itImage", "itMask"};

} // namespace

// ---- TChangeLink ----

TChangeLink::~TChangeLink() {
    // Without this the list would keep a dangling pointer in FClients and call it at the next
    // Change.
    if (FSender) FSender->UnRegisterChanges(this);
}

void TChangeLink::Change() {
    if (OnChange) OnChange(FSender);
}

// ---- TCustomImageList ----

TCustomImageList::TCustomImageList(TComponent* AOwner) : TCustomImageList(AOwner, 16, 16) {}

// Sizes below 1 are raised to 1, so a request for 0 by 0 makes 1 by 1 cells.
TCustomImageList::TCustomImageList(TComponent* AOwner, int AWidth, int AHeight)
    : TComponent(AOwner), FWidth(std::max(AWidth, 1)), FHeight(std::max(AHeight, 1)) {
    CreateImageList();
}

TCustomImageList::~TCustomImageList() {
    Destroying();
    // UnRegisterChanges erases the link from FClients and clears its Sender, so the loop ends and
    // no link is left pointing at a dead list.
    while (!FClients.empty())
        UnRegisterChanges(FClients.back());
    FreeHandle();
}

const TPropertyTable& TCustomImageList::ClassProperties() {
    // Built once, on the first call, on top of the table of TComponent.
    static const TPropertyTable Table = [] {
        using C = TCustomImageList;
        TPropertyTable T(&TComponent::ClassProperties());
        T.Integer<C>("AllocBy", &C::AllocBy, &C::SetAllocBy, 4);
        T.Integer<C>("BkColor", &C::BkColor, &C::SetBkColor, clNone, &ColorIdents());
        T.Integer<C>("BlendColor", &C::BlendColor, &C::SetBlendColor, clNone, &ColorIdents());
        T.Enum<C, TDrawingStyle>("DrawingStyle", &C::DrawingStyle, &C::SetDrawingStyle,
                                 DrawingStyleNames, dsNormal);
        T.Integer<C>("Height", &C::Height, &C::SetHeight, 16);
        T.Enum<C, TImageType>("ImageType", &C::ImageType, &C::SetImageType, ImageTypeNames,
                              itImage);
        T.Boolean<C>("Masked", &C::Masked, &C::SetMasked, true);
        T.Boolean<C>("ShareImages", &C::ShareImages, &C::SetShareImages, false);
        T.Integer<C>("Width", &C::Width, &C::SetWidth, 16);
        return T;
    }();
    return Table;
}

// Expects FHandle to have been freed already, since it is overwritten here. The new list has no
// images; the background colour is applied again because it lives in the native list.
void TCustomImageList::CreateImageList() {
    InitCommonControlClasses();
    // 24-bit cells keep every colour exactly, whatever the screen's depth.
    FHandle = ImageList_Create(FWidth, FHeight, ILC_COLOR24 | (FMasked ? ILC_MASK : 0), FAllocBy,
                               FAllocBy);
    if (!FHandle) throw EOutOfResources(SImageListCreate);
    ImageList_SetBkColor(FHandle, ListColor(FBkColor));
}

void TCustomImageList::FreeHandle() {
    // A shared native list belongs to someone else, so it is let go of but not destroyed.
    if (FHandle && !FShareImages) ImageList_Destroy(FHandle);
    FHandle = nullptr;
}

// All images are lost: the new native list starts empty, and callers have to add them again.
void TCustomImageList::Recreate() {
    FreeHandle();
    CreateImageList();
    Change();
}

HIMAGELIST TCustomImageList::GetHandle() {
    if (!FHandle) CreateImageList();
    return FHandle;
}

// Adopts Value and takes cell size and background colour from it, so that the fields agree with
// the native list. ShareImages decides whether the old handle is destroyed now, and later this
// one. After a null Value the size fields stay, and GetHandle makes a list from them.
void TCustomImageList::SetHandle(HIMAGELIST Value) {
    if (Value == FHandle) return;
    FreeHandle();
    FHandle = Value;
    if (Value) {
        int W = 0, H = 0;
        ImageList_GetIconSize(Value, &W, &H);
        FWidth = W;
        FHeight = H;
        FBkColor = FromListColor(ImageList_GetBkColor(Value));
    }
    Change();
}

// Cells of a native list cannot be resized, so a new width drops the images. Zero and negative
// values are ignored.
void TCustomImageList::SetWidth(int Value) {
    if (Value == FWidth || Value <= 0) return;
    FWidth = Value;
    Recreate();
}

void TCustomImageList::SetHeight(int Value) {
    if (Value == FHeight || Value <= 0) return;
    FHeight = Value;
    Recreate();
}

void TCustomImageList::SetAllocBy(int Value) {
    Value = std::max(Value, 1);
    if (Value == FAllocBy) return;
    FAllocBy = Value;
    // The system takes the growth when it makes the list, so an empty list is made anew; one
    // with images takes it when it is next made (a new cell size).
    if (FHandle && !FShareImages && Count() == 0) Recreate();
}

// Whether there is a mask is fixed when the native list is made, so switching it also empties the
// list.
void TCustomImageList::SetMasked(bool Value) {
    if (Value == FMasked) return;
    FMasked = Value;
    Recreate();
}

void TCustomImageList::SetBkColor(TColor Value) {
    if (Value == FBkColor) return;
    FBkColor = Value;
    // With no native list the colour just waits in FBkColor until CreateImageList applies it.
    if (FHandle) ImageList_SetBkColor(FHandle, ListColor(Value));
    Change();
}

void TCustomImageList::SetBlendColor(TColor Value) {
    if (Value == FBlendColor) return;
    FBlendColor = Value;
    Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle Value) {
    if (Value == FDrawingStyle) return;
    FDrawingStyle = Value;
    Change();
}

void TCustomImageList::SetImageType(TImageType Value) {
    if (Value == FImageType) return;
    FImageType = Value;
    Change();
}

// Takes ownership of a list holding the same images at another size. A null list, or one whose
// size equals this list's or an earlier addition's, is refused, so each size occurs once.
void TCustomImageList::AddSize(std::unique_ptr<TCustomImageList> Other) {
    const auto SameSize = [&Other](const TCustomImageList& L) {
        return L.Width() == Other->Width() && L.Height() == Other->Height();
    };
    if (!Other || SameSize(*this) ||
        std::any_of(FSizes.begin(), FSizes.end(), [&](const auto& L) { return SameSize(*L); }))
        throw EInvalidOperation(SImageListSize);
    FSizes.push_back(std::move(Other));
}

// Picks the list whose width is closest to Width, starting from this one and passing over added
// lists that have no image at Index. On a tie the wider wins: with 16 and 32 and a wanted width of
// 24, both are 8 away and 32 is chosen.
TCustomImageList& TCustomImageList::NearestSize(int Width, int Index) {
    TCustomImageList* Best = this;
    for (const auto& L : FSizes) {
        if (Index >= L->Count()) continue;
        const int Distance = std::abs(L->Width() - Width);
        const int BestDistance = std::abs(Best->Width() - Width);
        if (Distance < BestDistance || (Distance == BestDistance && L->Width() > Best->Width()))
            Best = L.get();
    }
    return *Best;
}

// Does not create the native list, unlike GetHandle; without one the count is 0.
int TCustomImageList::Count() const {
    return FHandle ? ImageList_GetImageCount(FHandle) : 0;
}

// Larger bitmaps pass: ImageList_Add cuts a wide one into as many cells as fit its width.
void TCustomImageList::CheckImage(TBitmap* Image) const {
    if (!Image || Image->Width() < FWidth || Image->Height() < FHeight)
        throw EInvalidOperation(SInvalidImageSize);
}

// Returns the index of the first new image, or -1 if the system refuses it.
int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
    CheckImage(Image);
    int Index = ImageList_Add(GetHandle(), Image->Handle(), Mask ? Mask->Handle() : nullptr);
    Change();
    return Index;
}

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
    CheckImage(Image);
    // The system may black out the transparent pixels of the bitmap it is given.
    TBitmap Copy;
    Copy.Assign(Image);
    int Index = ImageList_AddMasked(GetHandle(), Copy.Handle(), ListColor(MaskColor));
    Change();
    return Index;
}

int TCustomImageList::AddIcon(TIcon* Image) {
    if (!Image || Image->Empty()) throw EInvalidOperation(SInvalidImageSize);
    int Index = ImageList_AddIcon(GetHandle(), Image->Handle());
    Change();
    return Index;
}

// Both the index and a refusal by the system end in the same exception, and Change is then not
// reached.
void TCustomImageList::Replace(int Index, TBitmap* Image, TBitmap* Mask) {
    CheckImage(Image);
    if (Index < 0 || Index >= Count() ||
        !ImageList_Replace(GetHandle(), Index, Image->Handle(), Mask ? Mask->Handle() : nullptr))
        throw EInvalidOperation(SReplaceImage);
    Change();
}

void TCustomImageList::ReplaceMasked(int Index, TBitmap* NewImage, TColor MaskColor) {
    if (FHandle) {
        CheckImage(NewImage);
        if (Index < 0 || Index >= Count()) throw EInvalidOperation(SReplaceImage);
        TBitmap Copy;
        Copy.Assign(NewImage);
        // Added at the end first so that the system makes the mask, then moved into place.
        int Temp = ImageList_AddMasked(FHandle, Copy.Handle(), ListColor(MaskColor));
        if (Temp < 0) throw EInvalidOperation(SReplaceImage);
        // Runs on success and on each throw below, so the temporary image does not stay at the end
        // of the list.
        TScopeExit RemoveTemp([this, Temp] { ImageList_Remove(FHandle, Temp); });
        TMemoryDC Memory;
        const HDC DC = Memory.DC();
        // Plain copies of the temporary cell and its mask, because ImageList_Replace wants two
        // bitmaps rather than a key colour.
        TBitmapHandle Image(CreateCompatibleBitmap(TScreenDC().DC(), FWidth, FHeight));
        TBitmapHandle Mask(CreateBitmap(FWidth, FHeight, 1, 1, nullptr));
        if (!Image || !Mask) throw EInvalidOperation(SReplaceImage);
        // Both start white: the mask may be drawn by combining it with what is there.
        {
            TSelection Select(DC, Image.Handle());
            PatBlt(DC, 0, 0, FWidth, FHeight, WHITENESS);
            ImageList_Draw(FHandle, Temp, DC, 0, 0, ILD_NORMAL);
        }
        {
            TSelection Select(DC, Mask.Handle());
            PatBlt(DC, 0, 0, FWidth, FHeight, WHITENESS);
            ImageList_Draw(FHandle, Temp, DC, 0, 0, ILD_MASK);
        }
        // The blocks above end each selection first; a bitmap still selected into a DC should not
        // be handed to the image list.
        if (!ImageList_Replace(FHandle, Index, Image.Handle(), Mask.Handle()))
            throw EInvalidOperation(SReplaceImage);
    }
    Change();
}

void TCustomImageList::Delete(int Index) {
    if (Index < 0 || Index >= Count()) throw EInvalidOperation(SImageIndexError);
    ImageList_Remove(FHandle, Index);
    Change();
}

void TCustomImageList::Clear() {
    // Index -1 removes all images but keeps the native list and its settings.
    if (FHandle) ImageList_Remove(FHandle, -1);
    Change();
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) {
    static const UINT Styles[] = {ILD_FOCUS, ILD_SELECTED, ILD_NORMAL, ILD_TRANSPARENT};
    if (!FHandle || !Canvas) return;
    // The drawing style gives the base flag, and itMask adds ILD_MASK to draw the mask in place of
    // the picture.
    DoDraw(Index, Canvas, X, Y, Styles[FDrawingStyle] | (FImageType == itMask ? ILD_MASK : 0),
           Enabled);
}

// Style counts for enabled images; a disabled one is drawn as an embossed silhouette whatever the
// style.
void TCustomImageList::DoDraw(int Index, TCanvas* Canvas, int X, int Y, UINT Style, bool Enabled) {
    HDC Dest = Canvas->Handle();
    if (Enabled) {
        ImageList_DrawEx(FHandle, Index, Dest, X, Y, 0, 0, ListColor(FBkColor),
                         ListColor(FBlendColor), Style);
        return;
    }
    // The silhouette: every pixel of the image darker than white, drawn on white in
    // monochrome, becomes 0; it is painted in the highlight colour one pixel down and right,
    // then in the shadow colour in place.
    TMemoryDC Memory;
    const HDC MonoDC = Memory.DC();
    TBitmapHandle Mono(CreateBitmap(FWidth, FHeight, 1, 1, nullptr));
    if (!Mono) return;
    TSelection SelectMono(MonoDC, Mono.Handle());
    PatBlt(MonoDC, 0, 0, FWidth, FHeight, WHITENESS);
    ImageList_DrawEx(FHandle, Index, MonoDC, 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_TRANSPARENT);
    // Paints the brush where the source is white and keeps the destination where it is black. A
    // monochrome source takes the destination's text and background colours when copied, which is
    // why both are set to plain white and black for the loop.
    constexpr DWORD ROP_DSPDxax = 0x00E20746;
    TDCColors Plain(Dest, RGB(255, 255, 255), RGB(0, 0, 0));
    // The order matters: the shadow goes on last and covers the highlight except along the lower
    // right edge.
    for (auto [Color, Offset] : {std::pair{clBtnHighlight, 1}, {clBtnShadow, 0}}) {
        TSelectedBrush Brush(Dest, CreateSolidBrush(ColorToRGB(Color)));
        BitBlt(Dest, X + Offset, Y + Offset, FWidth, FHeight, MonoDC, 0, 0, ROP_DSPDxax);
    }
}

void TCustomImageList::GetBitmap(int Index, TBitmap* Image) {
    if (!Image || !FHandle) return;
    Image->SetSize(FWidth, FHeight);
    Draw(Image->Canvas(), 0, 0, Index);
}

// ---- streaming ----

namespace {

constexpr char ImageDataTag[4] = {'I', 'L', 'S', '1'};
constexpr int MaxStreamedCells = 1 << 16;

// Written and read as raw bytes: a 4-byte tag and four 32-bit numbers, 20 bytes without padding.
// Changing a field changes the stream format.
struct TImageDataHeader {
    char Tag[4];
    std::int32_t Count;
    std::int32_t Width;
    std::int32_t Height;
    std::int32_t Masked;
};

} // namespace

void TCustomImageList::DefineProperties(TFiler* Filer) {
    TComponent::DefineProperties(Filer);
    // The last argument leaves the property out when there are no images.
    Filer->DefineBinaryProperty(
        "Bitmap", [this](TStream* S) { ReadData(S); }, [this](TStream* S) { WriteData(S); },
        Count() > 0);
}

// Writes the header, then all cells side by side as one bitmap, then a second such strip for the
// masks if the list is masked. Five 16 by 16 images give strips of 80 by 16. An empty list writes
// the header alone.
void TCustomImageList::WriteData(TStream* Stream) {
    const int N = Count();
    TImageDataHeader Header{{}, N, FWidth, FHeight, FMasked};
    std::copy(std::begin(ImageDataTag), std::end(ImageDataTag), Header.Tag);
    Stream->WriteBuffer(&Header, sizeof(Header));
    if (N == 0) return;
    TBitmap Images(N * FWidth, FHeight, pf24bit);
    TBitmap Masks(N * FWidth, FHeight);
    Masks.SetMonochrome(true);
    HDC ImageDC = Images.Canvas()->Handle();
    HDC MaskDC = Masks.Canvas()->Handle();
    // A masked image drawn without a background colour leaves its transparent pixels untouched, so
    // they come out black; white in the mask strip means transparent.
    PatBlt(ImageDC, 0, 0, N * FWidth, FHeight, BLACKNESS);
    PatBlt(MaskDC, 0, 0, N * FWidth, FHeight, WHITENESS);
    for (int i = 0; i < N; ++i) {
        ImageList_Draw(FHandle, i, ImageDC, i * FWidth, 0, ILD_NORMAL);
        if (FMasked) ImageList_Draw(FHandle, i, MaskDC, i * FWidth, 0, ILD_MASK);
    }
    Images.SaveToStream(Stream);
    if (FMasked) Masks.SaveToStream(Stream);
}

// Reads and checks everything before touching the list, so bad data throws while the present
// images are still there.
void TCustomImageList::ReadData(TStream* Stream) {
    TImageDataHeader Header{};
    Stream->ReadBuffer(&Header, sizeof(Header));
    if (!std::equal(std::begin(ImageDataTag), std::end(ImageDataTag), Header.Tag) ||
        Header.Count < 0 || Header.Count > MaxStreamedCells || Header.Width <= 0 ||
        Header.Height <= 0 || Header.Width > MaxStreamedCells || Header.Height > MaxStreamedCells)
        throw EReadError(SInvalidImageListData);
    TBitmap Images, Masks;
    if (Header.Count > 0) {
        Images.LoadFromStream(Stream);
        if (Header.Masked) Masks.LoadFromStream(Stream);
        // Computed in 64 bits: the limits allow 65536 cells of 65536 pixels, which is 2^32 and too
        // much for an int.
        const std::int64_t StripWidth = std::int64_t(Header.Count) * Header.Width;
        auto Fits = [&](const TBitmap& B) {
            return B.Width() == StripWidth && B.Height() == Header.Height;
        };
        if (!Fits(Images) || (Header.Masked && !Fits(Masks)))
            throw EReadError(SInvalidImageListData);
    }
    // Recreate and Add each call Change; holding them back gives the clients one notice, sent when
    // the list is complete. The guard also ends the update if one of them throws.
    BeginUpdate();
    TScopeExit End([this] { EndUpdate(); });
    FMasked = Header.Masked != 0;
    FWidth = Header.Width;
    FHeight = Header.Height;
    Recreate();
    // The strip is Count cells wide, so a single Add brings in all images in their old order.
    if (Header.Count > 0) Add(&Images, Header.Masked ? &Masks : nullptr);
    End.Run();
}

// A link follows one list at a time, so it is first taken from its former list. Null and links
// already registered here are ignored.
void TCustomImageList::RegisterChanges(TChangeLink* Value) {
    if (!Value || std::find(FClients.begin(), FClients.end(), Value) != FClients.end()) return;
    if (Value->Sender() && Value->Sender() != this)
        Value->Sender()->UnRegisterChanges(Value);
    Value->SetSender(this);
    FClients.push_back(Value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
    auto It = std::find(FClients.begin(), FClients.end(), Value);
    // Returning here leaves the Sender of a link that belongs to another list alone.
    if (It == FClients.end()) return;
    FClients.erase(It);
    Value->SetSender(nullptr);
}

// Calls may be nested; notices resume when the outermost EndUpdate brings the count to 0.
void TCustomImageList::BeginUpdate() {
    ++FUpdateCount;
}

void TCustomImageList::EndUpdate() {
    // A surplus call is ignored, and Change runs only if something changed in the meantime.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FChanged) Change();
}

void TCustomImageList::Change() {
    // Set before the test so that a change held back is remembered for EndUpdate.
    FChanged = true;
    if (FUpdateCount > 0 || ComponentState().Contains(csDestroying)) return;
    FChanged = false;
    // A link may unregister itself (or another) from its handler.
    for (std::size_t i = 0; i < FClients.size(); ++i)
        FClients[i]->Change();
    // Calls a copy, so a handler may replace OnChange while it runs.
    if (TNotifyEvent Handler = OnChange) Handler(this);
}

namespace {
// Runs during static initialisation; the comma expression merely gives the call a value to store.
const bool Registered = (RegisterClasses<TImageList>(), true);
}

// Moves Holder from the list in Field to Value, with both the change link and the free
// notification, and returns false if nothing changed. Holder must call it with null when told that
// the list is being removed, as TCustomActionList::Notification does, or Field would dangle.
bool FollowImageList(TComponent* Holder, TCustomImageList*& Field, TCustomImageList* Value,
                     TChangeLink* Link) {
    if (Value == Field) return false;
    if (Field) {
        // A list that is going has already let go of its links when it notifies its holders.
        if (Link && Link->Sender() == Field) Field->UnRegisterChanges(Link);
        Field->RemoveFreeNotification(Holder);
    }
    Field = Value;
    if (Value) {
        Value->RegisterChanges(Link);
        Value->FreeNotification(Holder);
    }
    return true;
}

/*
 * Stores an image as a bottom-up DIB section, as a monochrome device bitmap or, while dormant, as
 * plain bytes, and converts, draws, loads and saves it. New images are built by MakeImage and put
 * in place by Install, which also frees the old one; Wake turns dormant bytes back into a GDI
 * bitmap before the handle is used. The canvas keeps the bitmap selected in its own DC, so code
 * that needs it in another DC must deselect it first. RawBits and WriteRawBits give the storage
 * forms one common row layout.
 */
#include "GraphicsSupport.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

namespace {

// Pixel data above this size is refused rather than allocated.
constexpr std::int64_t MaxImageBytes = std::int64_t(256) << 20;

// Red, green and blue, the order in which a BI_BITFIELDS image stores its masks.
constexpr DWORD Masks565[3] = {0xF800, 0x07E0, 0x001F};
constexpr DWORD Masks888[3] = {0xFF0000, 0x00FF00, 0x0000FF};

// Transparent drawing: clear the source where the mask is white.
constexpr DWORD ROP_DSna = 0x00220326;

// RGBQUAD keeps blue first, hence the swapped order. The reserved byte is 0 because SameColors
// compares whole entries byte by byte.
RGBQUAD Quad(BYTE R, BYTE G, BYTE B) {
    return RGBQUAD{B, G, R, 0};
}

// Index 0 is black and 1 is white, matching what GDI makes of monochrome bits under the text and
// background colours set in Recreate.
std::vector<RGBQUAD> MonoColors() {
    return {Quad(0, 0, 0), Quad(255, 255, 255)};
}

std::vector<RGBQUAD> VgaColors() {
    return {Quad(0, 0, 0),       Quad(128, 0, 0),   Quad(0, 128, 0),   Quad(128, 128, 0),
            Quad(0, 0, 128),     Quad(128, 0, 128), Quad(0, 128, 128), Quad(128, 128, 128),
            Quad(192, 192, 192), Quad(255, 0, 0),   Quad(0, 255, 0),   Quad(255, 255, 0),
            Quad(0, 0, 255),     Quad(255, 0, 255), Quad(0, 255, 255), Quad(255, 255, 255)};
}

// The 16 VGA colours, a 6 x 6 x 6 colour cube and 24 grays.
std::vector<RGBQUAD> Colors256() {
    // 16 + 216 + 24 gives exactly the 256 entries of an 8-bit table.
    std::vector<RGBQUAD> C = VgaColors();
    // Steps of 51 spread six levels over the full range: 0, 51, 102, 153, 204, 255.
    for (int R = 0; R < 6; ++R)
        for (int G = 0; G < 6; ++G)
            for (int B = 0; B < 6; ++B)
                C.push_back(Quad(R * 51, G * 51, B * 51));
    // The grays run from 10 (255 / 25) to 244 (24 * 255 / 25), leaving out black and white, which
    // the table already has.
    for (int I = 1; I <= 24; ++I) {
        BYTE V = static_cast<BYTE>(I * 255 / 25);
        C.push_back(Quad(V, V, V));
    }
    return C;
}

bool SameColors(const std::vector<RGBQUAD>& A, const std::vector<RGBQUAD>& B) {
    return A.size() == B.size() &&
           (A.empty() || std::memcmp(A.data(), B.data(), A.size() * sizeof(RGBQUAD)) == 0);
}

// DIB rows are padded to 32 bits. Five pixels of 24 bits are 120 bits, so (120 + 31) / 32 = 4
// words, or 16 bytes.
int StrideOf(int Width, int BitCount) {
    return ((Width * BitCount + 31) / 32) * 4;
}

// One colour channel of a bit-field pixel, scaled to 0..255.
BYTE Channel(DWORD Pixel, DWORD Mask) {
    // An empty mask has no lowest bit to shift by and would make Max 0, the divisor below.
    if (!Mask) return 0;
    int Shift = std::countr_zero(Mask);
    DWORD Max = Mask >> Shift;
    // Adding Max / 2 rounds to nearest. The 5-bit value 16 becomes (16 * 255 + 15) / 31 = 132, and
    // the full value 31 becomes 255.
    return static_cast<BYTE>((((Pixel & Mask) >> Shift) * 255 + Max / 2) / Max);
}

TColor ColorOf(const RGBQUAD& Q) {
    return RGB(Q.rgbRed, Q.rgbGreen, Q.rgbBlue);
}

// The bit fields that BI_RGB implies anyway (5-5-5 and 8-8-8) are stored as none.
void NormalizeMasks(int BitCount, DWORD* Masks) {
    static constexpr DWORD Masks555[3] = {0x7C00, 0x03E0, 0x001F};
    const DWORD* Implied = BitCount == 16 ? Masks555 : BitCount == 32 ? Masks888 : nullptr;
    // Formats of other depths have their masks cleared too. Nonzero masks therefore mean a layout
    // that BI_RGB cannot express, which is what PixelFormat and InfoHeader test for.
    if (!Implied || std::equal(Masks, Masks + 3, Implied)) std::fill(Masks, Masks + 3, 0);
}

} // namespace

// ---- TGraphic ----

void TGraphic::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    Changed();
}

// Setting true goes through Changed and so fires OnChange even if the flag was already set;
// setting false is silent.
void TGraphic::SetModified(bool Value) {
    if (Value)
        Changed();
    else
        FModified = false;
}

void TGraphic::Changed() {
    FModified = true;
    if (OnChange) OnChange(this);
}

void TGraphic::DefineProperties(TFiler* Filer) {
    Filer->DefineBinaryProperty(
        "Data", [this](TStream* Stream) { ReadData(Stream); },
        [this](TStream* Stream) { WriteData(Stream); }, !Empty());
}

void TGraphic::LoadFromFile(const std::string& FileName) {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&Stream);
}

void TGraphic::SaveToFile(const std::string& FileName) {
    TFileStream Stream(FileName, fmCreate);
    SaveToStream(&Stream);
}

// ---- the canvas of a bitmap ----

// A memory DC with the bitmap selected. The bitmap leaves the DC whenever other code asks for
// its handle (a bitmap can be selected into one DC only) and comes back on the next drawing.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap* Bitmap) : FBitmap(Bitmap) {}
    ~TBitmapCanvas() override { FreeContext(); }

    // Gives up the DC altogether. The canvas forgets the handle before the DC is deleted, and the
    // DC's first bitmap goes back in so that the image is free again. The next use creates a new
    // DC.
    void FreeContext() {
        HDC DC = CurrentHandle();
        if (!DC) return;
        SetHandle(nullptr);
        SelectObject(DC, FOldBitmap);
        DeleteDC(DC);
        FBitmapSelected = false;
    }
    // Takes the image out but keeps the DC. The cleared flag makes RequiredState select it again.
    void DeselectBitmap() {
        if (!FBitmapSelected) return;
        SelectObject(CurrentHandle(), FOldBitmap);
        FBitmapSelected = false;
    }
    // After the bitmap's image changed: show the new one (or none) in the DC.
    void Reselect() {
        if (!CurrentHandle()) return;
        DeselectBitmap();
        SelectBitmap();
    }

protected:
    void CreateHandle() override {
        HDC DC = CreateCompatibleDC(nullptr);
        if (!DC) OutOfResources();
        // A new memory DC holds a small bitmap of its own. It is remembered here, because putting
        // it back is how the image is taken out later.
        FOldBitmap = GetCurrentObject(DC, OBJ_BITMAP);
        // The handle must be set first, as SelectBitmap selects into CurrentHandle.
        SetHandle(DC);
        SelectBitmap();
    }
    void RequiredState(TCanvasState ReqState) override {
        // Handle may have taken the bitmap out since the last drawing; without this the output
        // would go to the DC's own small bitmap.
        if (CurrentHandle() && !FBitmapSelected) SelectBitmap();
        TCanvas::RequiredState(ReqState);
    }
    void Changed() override {
        TCanvas::Changed();
        // Drawing on the canvas modifies the bitmap.
        FBitmap->SetModified(true);
    }

private:
    void SelectBitmap() {
        // Not selected at this point, so Handle only wakes a dormant bitmap.
        HBITMAP Image = FBitmap->Handle();
        // An empty bitmap has no image: the DC keeps its own bitmap and the flag stays false, so
        // the next drawing tries again.
        if (!Image) return;
        SelectObject(CurrentHandle(), Image);
        FBitmapSelected = true;
    }

    // Not owned: the bitmap owns this canvas and destroys it first.
    TBitmap* FBitmap;
    HGDIOBJ FOldBitmap = nullptr;
    // True while the image sits in the DC, and thus unavailable to any other DC.
    bool FBitmapSelected = false;
};

// ---- TBitmap: formats and storage ----

TBitmap::TFormat TBitmap::FormatOf(TPixelFormat Value) {
    TFormat F;
    F.Device = false;
    switch (Value) {
    case pfDevice: {
        // Without a display (no screen DC) the device is taken to be a true-colour one.
        static const TFormat Device = [] {
            // Worked out once and kept, so a later change of the display's depth is not noticed.
            // The inner FormatOf call gets a concrete format and so does not re-enter this
            // initialisation.
            const TScreenDC Screen(TDCFailure::Empty);
            const int Bits = Screen ? GetDeviceCaps(Screen.DC(), BITSPIXEL) *
                                          GetDeviceCaps(Screen.DC(), PLANES)
                                    : 32;
            TFormat D = FormatOf(Bits >= 32   ? pf32bit
                                 : Bits == 24 ? pf24bit
                                 : Bits == 16 ? pf16bit
                                 : Bits == 15 ? pf15bit
                                              : pf8bit);
            // Marks the layout as chosen by the device, so that PixelFormat answers pfDevice and
            // not the concrete depth.
            D.Device = true;
            return D;
        }();
        return Device;
    }
    case pf1bit:
        F.BitCount = 1;
        F.Colors = MonoColors();
        break;
    case pf4bit:
        F.BitCount = 4;
        F.Colors = VgaColors();
        break;
    case pf8bit:
        F.BitCount = 8;
        F.Colors = Colors256();
        break;
    case pf15bit:
        // 5-5-5 is what BI_RGB means at 16 bits, so no masks are set; 5-6-5 below has to state
        // them.
        F.BitCount = 16;
        break;
    case pf16bit:
        F.BitCount = 16;
        std::copy(std::begin(Masks565), std::end(Masks565), F.Masks);
        break;
    case pf24bit:
        F.BitCount = 24;
        break;
    case pf32bit:
        F.BitCount = 32;
        break;
    case pfCustom:
        // A custom layout is known only from its masks, so it cannot be made from the name alone.
        throw EInvalidGraphic(SInvalidPixelFormat);
    }
    return F;
}

TBitmap::TBitmap() : FFormat(FormatOf(pfDevice)) {}

TBitmap::TBitmap(int AWidth, int AHeight, TPixelFormat Format) : FFormat(FormatOf(Format)) {
    Recreate(AWidth, AHeight, FFormat);
}

TBitmap::~TBitmap() {
    // The canvas goes first: a bitmap still selected into a DC cannot be deleted.
    FCanvas.reset();
    if (FHandle) DeleteObject(FHandle);
    FreePalette();
}

int TBitmap::Stride() const {
    return StrideOf(FWidth, FFormat.BitCount);
}

// Builds the header followed by either the three masks or the colour table, as CreateDIBSection
// and the .bmp format expect. With 256 colours that is 40 + 1024 = 1064 bytes, with 5-6-5 masks 40
// + 12 = 52.
std::vector<std::uint8_t> TBitmap::InfoHeader(const TFormat& Format, int AWidth, int AHeight) {
    const bool Fields = Format.Masks[0] || Format.Masks[1] || Format.Masks[2];
    const std::size_t Extra =
        Fields ? sizeof(Format.Masks) : Format.Colors.size() * sizeof(RGBQUAD);
    std::vector<std::uint8_t> Info(sizeof(BITMAPINFOHEADER) + Extra);
    BITMAPINFOHEADER H = {};
    H.biSize = sizeof(H);
    H.biWidth = AWidth;
    H.biHeight = AHeight;
    H.biPlanes = 1;
    H.biBitCount = static_cast<WORD>(Format.BitCount);
    H.biCompression = Fields ? BI_BITFIELDS : BI_RGB;
    H.biSizeImage = static_cast<DWORD>(StrideOf(AWidth, Format.BitCount) * std::abs(AHeight));
    H.biClrUsed = Fields ? 0 : static_cast<DWORD>(Format.Colors.size());
    std::memcpy(Info.data(), &H, sizeof(H));
    if (Fields)
        std::memcpy(Info.data() + sizeof(H), Format.Masks, sizeof(Format.Masks));
    else if (!Format.Colors.empty())
        std::memcpy(Info.data() + sizeof(H), Format.Colors.data(), Extra);
    return Info;
}

// Creates an image whose contents are not yet set. A monochrome one is a device bitmap and leaves
// Bits null; any other is a DIB section, bottom-up because the height is positive, with Bits
// pointing at its pixels. The caller owns the handle.
HBITMAP TBitmap::MakeImage(int AWidth, int AHeight, const TFormat& Format, void** Bits) {
    // The stride is widened before it is multiplied by the height, so the product does not wrap
    // before the comparison.
    if (std::int64_t(StrideOf(AWidth, Format.BitCount)) * AHeight > MaxImageBytes)
        throw EInvalidGraphicOperation(SInvalidBitmapSize, {AWidth, AHeight});
    *Bits = nullptr;
    HBITMAP Handle;
    if (Format.Mono) {
        Handle = CreateBitmap(AWidth, AHeight, 1, 1, nullptr);
    } else {
        std::vector<std::uint8_t> Info = InfoHeader(Format, AWidth, AHeight);
        Handle = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(Info.data()),
                                  DIB_RGB_COLORS, Bits, nullptr, 0);
    }
    if (!Handle) OutOfResources();
    return Handle;
}

// Returns the pixels with the bottom row first and rows padded to 32 bits, however they are
// stored. A dormant bitmap is not woken, which lets const methods and copying from a dormant
// source work on the saved bytes.
std::vector<std::uint8_t> TBitmap::RawBits() const {
    if (!FDormantBits.empty()) return FDormantBits;
    if (!FHandle) return {};
    const int Row = Stride();
    std::vector<std::uint8_t> Bits(std::size_t(Row) * FHeight);
    if (FFormat.Mono) {
        // Device rows are WORD-aligned and top-down.
        const int DeviceRow = ((FWidth + 15) / 16) * 2;
        std::vector<std::uint8_t> Device(std::size_t(DeviceRow) * FHeight);
        GetBitmapBits(FHandle, static_cast<LONG>(Device.size()), Device.data());
        // Turns the rows over and moves them to the wider padding: at a width of 10, a device row
        // of 2 bytes goes into a row of 4, whose last 2 bytes stay 0.
        for (int Y = 0; Y < FHeight; ++Y)
            std::memcpy(&Bits[std::size_t(FHeight - 1 - Y) * Row],
                        &Device[std::size_t(Y) * DeviceRow], DeviceRow);
    } else {
        // GDI may still hold drawing calls in a batch; they must reach the pixels before the
        // memory is read directly.
        GdiFlush();
        std::memcpy(Bits.data(), FBits, Bits.size());
    }
    return Bits;
}

// The reverse of RawBits. FHandle must exist, and Bits must hold Stride() * FHeight bytes in the
// current format.
void TBitmap::WriteRawBits(const std::uint8_t* Bits) {
    const int Row = Stride();
    if (FFormat.Mono) {
        const int DeviceRow = ((FWidth + 15) / 16) * 2;
        std::vector<std::uint8_t> Device(std::size_t(DeviceRow) * FHeight);
        for (int Y = 0; Y < FHeight; ++Y)
            std::memcpy(&Device[std::size_t(Y) * DeviceRow],
                        &Bits[std::size_t(FHeight - 1 - Y) * Row], DeviceRow);
        SetBitmapBits(FHandle, static_cast<DWORD>(Device.size()), Device.data());
    } else {
        // Pending GDI drawing has to finish first, or it could land on top of the bytes written
        // here.
        GdiFlush();
        std::memcpy(FBits, Bits, std::size_t(Row) * FHeight);
    }
}

// Takes ownership of Handle and replaces image, size and format together; a null handle makes the
// bitmap empty whatever size is passed. Format comes by value because some callers pass FFormat
// itself. It does not call Changed, which is left to the callers.
void TBitmap::Install(HBITMAP Handle, void* Bits, int AWidth, int AHeight, TFormat Format) {
    HBITMAP Old = FHandle;
    const bool ColorsChanged = !SameColors(Format.Colors, FFormat.Colors);
    FHandle = Handle;
    FBits = Bits;
    FWidth = Handle ? AWidth : 0;
    FHeight = Handle ? AHeight : 0;
    FFormat = std::move(Format);
    // Must precede Reselect, which asks for Handle: with a null handle, Wake would otherwise try
    // to revive the old bytes.
    FDormantBits.clear();
    if (FCanvas) FCanvas->Reselect();
    // Deleted only now that the canvas has let go of it, since GDI does not delete a selected
    // bitmap.
    if (Old) DeleteObject(Old);
    // A palette derived from the old colours is out of date and will be rebuilt on demand. One
    // given through SetPalette stays.
    if (ColorsChanged && !FPaletteGiven) FreePalette();
}

// Builds an image of the new size and format, fills it, copies over the part both sizes share and
// installs it. SetSize, SetPixelFormat and SetMonochrome rely on it. A negative size throws before
// anything changes.
void TBitmap::Recreate(int AWidth, int AHeight, TFormat Format) {
    if (AWidth < 0 || AHeight < 0)
        throw EInvalidGraphicOperation(SInvalidBitmapSize, {AWidth, AHeight});
    void* Bits = nullptr;
    // If either side is 0 no image is made, and Install then sets both sides to 0.
    TGdiObject New(AWidth > 0 && AHeight > 0 ? MakeImage(AWidth, AHeight, Format, &Bits) : nullptr);
    if (New.Handle()) {
        TMemoryDC NewDC;
        TSelection SelectNew(NewDC.DC(), New.Handle());
        RECT All = {0, 0, AWidth, AHeight};
        // The area that the old image does not cover gets the canvas brush's colour, or white if
        // no canvas was ever asked for.
        HBRUSH Fill =
            FCanvas ? FCanvas->Brush()->Handle() : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        ::FillRect(NewDC.DC(), &All, Fill);
        if (!Empty()) {
            Wake();
            // The old image is about to be selected into OldDC, which fails while the canvas still
            // holds it.
            if (FCanvas) FCanvas->DeselectBitmap();
            TMemoryDC OldDC;
            TSelection SelectOld(OldDC.DC(), FHandle);
            // Colour to monochrome turns white into 1 and the rest into 0; the way back maps
            // 0 to black and 1 to white: the defaults of a new DC, stated for clarity.
            TDCColors Mapping(NewDC.DC(), RGB(0, 0, 0), RGB(255, 255, 255));
            SetBkColor(OldDC.DC(), RGB(255, 255, 255));
            // Going from 100 x 50 to 80 x 60 copies 80 x 50 pixels, and the lowest 10 rows keep
            // the fill.
            BitBlt(NewDC.DC(), 0, 0, std::min(AWidth, FWidth), std::min(AHeight, FHeight),
                   OldDC.DC(), 0, 0, SRCCOPY);
        }
    }
    // By now the block above has ended its selections, so Install can select the new image into
    // the canvas DC and delete the old one.
    Install(static_cast<HBITMAP>(New.Release()), Bits, AWidth, AHeight, std::move(Format));
}

void TBitmap::Wake() {
    // Nothing to do for a live or an empty bitmap, so callers may wake freely.
    if (FHandle || FDormantBits.empty()) return;
    void* Bits = nullptr;
    FHandle = MakeImage(FWidth, FHeight, FFormat, &Bits);
    // WriteRawBits writes through FHandle or FBits, so both are set before it runs. The saved
    // bytes are dropped only afterwards.
    FBits = Bits;
    WriteRawBits(FDormantBits.data());
    FDormantBits.clear();
}

// Deletes the palette wherever it came from: one passed to SetPalette belongs to the bitmap as
// well.
void TBitmap::FreePalette() {
    if (FPalette) DeleteObject(FPalette);
    FPalette = nullptr;
    FPaletteGiven = false;
}

// ---- TBitmap: public operations ----

void TBitmap::SetSize(int AWidth, int AHeight) {
    if (AWidth == FWidth && AHeight == FHeight) return;
    Recreate(AWidth, AHeight, FFormat);
    Changed();
}

TCanvas* TBitmap::Canvas() {
    // Created on first request and kept until destruction. It gets its DC later, when it first
    // needs one.
    if (!FCanvas) FCanvas = std::make_unique<TBitmapCanvas>(this);
    return FCanvas.get();
}

HBITMAP TBitmap::Handle() {
    // The image is woken and taken out of the canvas DC, so the caller can select it into a DC of
    // its own. The bitmap still owns it.
    Wake();
    if (FCanvas) FCanvas->DeselectBitmap();
    return FHandle;
}

// Takes over Value. A bottom-up DIB section and a monochrome device bitmap are adopted as they
// are; other bitmaps are copied into the device format. Null empties the bitmap but keeps its
// format.
void TBitmap::SetHandle(HBITMAP Value) {
    if (Value == FHandle) return;
    if (!Value) {
        Install(nullptr, nullptr, 0, 0, FFormat);
        Changed();
        return;
    }
    DIBSECTION DS = {};
    // The number of bytes returned tells the kinds apart: a DIB section fills a whole DIBSECTION,
    // a device bitmap only the BITMAP at its start.
    const int Size = GetObjectA(Value, sizeof(DS), &DS);
    if (Size == sizeof(DIBSECTION) && DS.dsBmih.biHeight > 0) {
        TFormat F;
        F.Device = false;
        F.BitCount = DS.dsBmih.biBitCount;
        if (DS.dsBmih.biCompression == BI_BITFIELDS) {
            std::copy(DS.dsBitfields, DS.dsBitfields + 3, F.Masks);
            NormalizeMasks(F.BitCount, F.Masks);
        }
        if (F.BitCount <= 8) {
            // Room for the largest table of this depth, cut down to the entries GDI reports. At
            // least one is kept, so that the table is not empty.
            F.Colors.resize(std::size_t(1) << F.BitCount);
            TMemoryDC DC;
            TSelection Select(DC.DC(), Value);
            UINT N =
                GetDIBColorTable(DC.DC(), 0, static_cast<UINT>(F.Colors.size()), F.Colors.data());
            F.Colors.resize(std::max<UINT>(N, 1));
        }
        Install(Value, DS.dsBm.bmBits, DS.dsBm.bmWidth, DS.dsBm.bmHeight, std::move(F));
    } else if (Size >= static_cast<int>(sizeof(BITMAP))) {
        const BITMAP& B = DS.dsBm;
        TFormat F = FormatOf(pfDevice);
        // A one-bit DIB also has one bit and one plane. The size check keeps it out of this
        // branch, because Mono storage is read as word-aligned, top-down rows.
        F.Mono =
            B.bmBitsPixel == 1 && B.bmPlanes == 1 && Size < static_cast<int>(sizeof(DIBSECTION));
        if (F.Mono) {
            F.BitCount = 1;
            F.Colors = MonoColors();
            F.Device = false;
            std::fill(std::begin(F.Masks), std::end(F.Masks), 0);
            Install(Value, nullptr, B.bmWidth, B.bmHeight, std::move(F));
        } else {
            // A colour device bitmap or a top-down DIB: keep a bottom-up copy of its pixels.
            TGdiObject Source(Value);
            const int W = B.bmWidth, H = std::abs(B.bmHeight);
            void* Bits = nullptr;
            TGdiObject New(MakeImage(W, H, F, &Bits));
            {
                // The inner block ends the selections before Install, which may select the new
                // image into the canvas DC.
                TMemoryDC From, To;
                TSelection SelectFrom(From.DC(), Source.Handle()), SelectTo(To.DC(), New.Handle());
                BitBlt(To.DC(), 0, 0, W, H, From.DC(), 0, 0, SRCCOPY);
            }
            Install(static_cast<HBITMAP>(New.Release()), Bits, W, H, std::move(F));
        }
    } else {
        throw EInvalidGraphicOperation("Not a bitmap handle");
    }
    Changed();
}

// Hands the image to the caller, who must delete it, and leaves the bitmap empty with its format
// unchanged. Waking first means that a dormant image is handed over too.
HBITMAP TBitmap::ReleaseHandle() {
    Wake();
    if (FCanvas) FCanvas->DeselectBitmap();
    HBITMAP Result = std::exchange(FHandle, nullptr);
    FBits = nullptr;
    FWidth = FHeight = 0;
    if (Result) Changed();
    return Result;
}

TPixelFormat TBitmap::PixelFormat() const {
    const TFormat& F = FFormat;
    // Mono counts as pf1bit although it is a device bitmap, so it compares equal to a one-bit DIB
    // in SetPixelFormat.
    if (F.Mono) return pf1bit;
    if (F.Device) return pfDevice;
    const bool Fields = F.Masks[0] || F.Masks[1] || F.Masks[2];
    switch (F.BitCount) {
    case 1:
        return pf1bit;
    case 4:
        return pf4bit;
    case 8:
        return pf8bit;
    case 16:
        // No masks means 5-5-5, since NormalizeMasks clears those. Masks other than 5-6-5 have no
        // name and count as custom.
        if (!Fields) return pf15bit;
        return std::equal(F.Masks, F.Masks + 3, Masks565) ? pf16bit : pfCustom;
    case 24:
        return pf24bit;
    case 32:
        return Fields ? pfCustom : pf32bit;
    default:
        return pfCustom;
    }
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
    // A monochrome bitmap set to pf1bit stops here and remains a device bitmap.
    if (Value == PixelFormat()) return;
    Recreate(FWidth, FHeight, FormatOf(Value));
    Changed();
}

// True converts to a one-bit device bitmap; false goes back to the device format, not to the
// format held before.
void TBitmap::SetMonochrome(bool Value) {
    if (Value == FFormat.Mono) return;
    TFormat F = FormatOf(pfDevice);
    if (Value) {
        F = FormatOf(pf1bit);
        F.Mono = true;
    }
    Recreate(FWidth, FHeight, std::move(F));
    Changed();
}

HPALETTE TBitmap::Palette() {
    // Built from the colour table on first request and kept. Deeper and monochrome images return
    // null unless a palette was given.
    if (!FPalette && !FFormat.Mono && FFormat.BitCount <= 8 && !FFormat.Colors.empty()) {
        const std::size_t N = FFormat.Colors.size();
        std::vector<std::uint8_t> Buffer(sizeof(LOGPALETTE) + N * sizeof(PALETTEENTRY));
        auto* LP = reinterpret_cast<LOGPALETTE*>(Buffer.data());
        LP->palVersion = 0x300;
        LP->palNumEntries = static_cast<WORD>(N);
        for (std::size_t I = 0; I < N; ++I) {
            const RGBQUAD& Q = FFormat.Colors[I];
            LP->palPalEntry[I] = PALETTEENTRY{Q.rgbRed, Q.rgbGreen, Q.rgbBlue, 0};
        }
        FPalette = CreatePalette(LP);
        if (!FPalette) OutOfResources();
    }
    return FPalette;
}

// Takes ownership of Value. For an image of up to 8 bits its entries also overwrite the colour
// table: the pixels keep their indexes and show the new colours. Null just drops the present
// palette.
void TBitmap::SetPalette(HPALETTE Value) {
    if (Value == FPalette) return;
    FreePalette();
    FPalette = Value;
    FPaletteGiven = Value != nullptr;
    if (Value && !FFormat.Mono && FFormat.BitCount <= 8) {
        std::vector<PALETTEENTRY> Entries(FFormat.Colors.size());
        UINT N = GetPaletteEntries(Value, 0, static_cast<UINT>(Entries.size()), Entries.data());
        for (UINT I = 0; I < N; ++I)
            FFormat.Colors[I] = Quad(Entries[I].peRed, Entries[I].peGreen, Entries[I].peBlue);
        // A live DIB needs its own table changed too. A dormant one picks up FFormat.Colors when
        // Wake creates it again.
        if (FHandle && N > 0) {
            // The table can be set only through a DC that has the DIB selected, so the canvas must
            // release it first.
            if (FCanvas) FCanvas->DeselectBitmap();
            TMemoryDC DC;
            TSelection Select(DC.DC(), FHandle);
            SetDIBColorTable(DC.DC(), 0, N, FFormat.Colors.data());
        }
    }
    Changed();
}

HPALETTE TBitmap::ReleasePalette() {
    // A palette not yet built is made now. The caller owns the result, and a later Palette call
    // builds another.
    HPALETTE Result = Palette();
    FPalette = nullptr;
    FPaletteGiven = false;
    return Result;
}

// Returns a pointer into the live pixels, with row 0 at the top. Anything that replaces the image
// or makes it dormant ends the pointer's life.
void* TBitmap::ScanLine(int Row) {
    if (Row < 0 || Row >= FHeight) throw EInvalidGraphicOperation(SScanLine);
    Wake();
    // A monochrome device bitmap has no pixel memory to point to, so it becomes a one-bit DIB.
    // Recreate is called directly because SetPixelFormat would see pf1bit on both sides and do
    // nothing.
    if (FFormat.Mono) Recreate(FWidth, FHeight, FormatOf(pf1bit));
    GdiFlush();
    // Rows are stored from the bottom up: with a height of 10, row 0 starts 9 strides into the
    // memory.
    return static_cast<std::uint8_t*>(FBits) + std::size_t(FHeight - 1 - Row) * Stride();
}

// Reads one pixel from a row in the layout of RawBits. X is not checked against the width.
TColor TBitmap::PixelAt(const std::uint8_t* Row, int X, const TFormat& F) {
    static constexpr DWORD Masks555[3] = {0x7C00, 0x03E0, 0x001F};
    const bool Fields = F.Masks[0] || F.Masks[1] || F.Masks[2];
    auto Indexed = [&](unsigned Index) {
        // An index past the end of a short colour table reads as black.
        return Index < F.Colors.size() ? ColorOf(F.Colors[Index]) : clBlack;
    };
    switch (F.BitCount) {
    case 1:
        // The leftmost pixel is the high bit: X = 10 is in byte 1, shifted right by 7 - 2 = 5.
        return Indexed((Row[X >> 3] >> (7 - (X & 7))) & 1);
    case 4:
        // Of the two pixels in a byte, the even X has the high half.
        return Indexed((Row[X >> 1] >> (X & 1 ? 0 : 4)) & 0xF);
    case 8:
        return Indexed(Row[X]);
    case 16: {
        DWORD P = Row[2 * X] | (Row[2 * X + 1] << 8);
        const DWORD* M = Fields ? F.Masks : Masks555;
        return RGB(Channel(P, M[0]), Channel(P, M[1]), Channel(P, M[2]));
    }
    case 24:
        // The bytes lie in the order blue, green, red.
        return RGB(Row[3 * X + 2], Row[3 * X + 1], Row[3 * X]);
    case 32: {
        DWORD P;
        std::memcpy(&P, &Row[4 * X], 4);
        const DWORD* M = Fields ? F.Masks : Masks888;
        return RGB(Channel(P, M[0]), Channel(P, M[1]), Channel(P, M[2]));
    }
    default:
        return clBlack;
    }
}

// Returns the colours row by row from the top, so the pixel X, Y is at Y * width + X.
std::vector<TColor> TBitmap::ColorPixels() const {
    const std::vector<std::uint8_t> Bits = RawBits();
    std::vector<TColor> Result(std::size_t(FWidth) * FHeight);
    const int Row = Stride();
    for (int Y = 0; Y < FHeight; ++Y) {
        // Bits has the bottom row first, so the source row is counted from the other end.
        const std::uint8_t* Src = &Bits[std::size_t(FHeight - 1 - Y) * Row];
        for (int X = 0; X < FWidth; ++X)
            Result[std::size_t(Y) * FWidth + X] = PixelAt(Src, X, FFormat);
    }
    return Result;
}

// Trades the GDI bitmap and the canvas DC for a plain copy of the pixels, freeing GDI resources.
// Size and format stay, and Wake needs both to rebuild the image.
void TBitmap::Dormant() {
    if (!FHandle) return;
    // Copied before anything is released, so a failure here leaves the bitmap live.
    std::vector<std::uint8_t> Bits = RawBits();
    if (FCanvas) FCanvas->FreeContext();
    DeleteObject(std::exchange(FHandle, nullptr));
    FBits = nullptr;
    FDormantBits = std::move(Bits);
    // A derived palette can be rebuilt from the colour table; a given one could not and is kept.
    if (!FPaletteGiven) FreePalette();
}

void TBitmap::FreeImage() {
    Wake();
}

TColor TBitmap::TransparentColor() const {
    // A fixed colour wins. Otherwise the bottom left pixel decides, so the answer can change with
    // the image.
    if (FTransparentColor != clDefault) return FTransparentColor;
    if (Empty()) return clDefault;
    // The bottom row comes first in a bottom-up DIB.
    return PixelAt(RawBits().data(), 0, FFormat) | 0x02000000;
}

void TBitmap::SetTransparentColor(TColor Value) {
    if (Value == FTransparentColor) return;
    FTransparentColor = Value;
    // The mode follows the colour, so that clDefault and tmAuto go together.
    FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
    Changed();
}

// Works through the colour: tmFixed freezes the colour that is found automatically now. An empty
// bitmap has none to freeze and stays at tmAuto.
void TBitmap::SetTransparentMode(TTransparentMode Value) {
    if (Value == FTransparentMode) return;
    if (Value == tmAuto)
        SetTransparentColor(clDefault);
    else
        SetTransparentColor(TransparentColor());
}

// Makes a full copy with pixels, format, transparency and given palette; the two share no GDI
// object. Null empties this bitmap, and sources of other classes go to the base class.
void TBitmap::Assign(TPersistent* Source) {
    if (!Source) {
        Install(nullptr, nullptr, 0, 0, FFormat);
        Changed();
        return;
    }
    auto* B = dynamic_cast<TBitmap*>(Source);
    if (!B) {
        TGraphic::Assign(Source);
        return;
    }
    if (B == this) return;
    // RawBits does not wake the source, so a dormant one stays dormant.
    std::vector<std::uint8_t> Bits = B->RawBits();
    void* P = nullptr;
    TGdiObject New(B->Empty() ? nullptr : MakeImage(B->FWidth, B->FHeight, B->FFormat, &P));
    Install(static_cast<HBITMAP>(New.Release()), P, B->FWidth, B->FHeight, B->FFormat);
    // Must follow Install, as WriteRawBits relies on the new handle, size and format. These equal
    // the source's, so the bytes fit.
    if (FHandle) WriteRawBits(Bits.data());
    if (B->FPaletteGiven) {
        FreePalette();
        // Each bitmap deletes its own palette, so the handle cannot be shared.
        FPalette = CopyPalette(B->FPalette);
        FPaletteGiven = true;
    }
    FTransparentColor = B->FTransparentColor;
    FTransparentMode = B->FTransparentMode;
    FTransparent = B->FTransparent;
    Changed();
}

void TBitmap::Draw(HDC Dest, const TRect& Rect, TCopyMode CopyMode) {
    if (Empty()) return;
    // Drawing does not make the bitmap keep a DC of its own: a short-lived one serves when
    // its canvas has none.
    std::unique_ptr<TMemoryDC> Temporary;
    std::unique_ptr<TSelection> Selected;
    HDC Src;
    // Once the canvas has a DC the image may be selected there, and it cannot be in a second one,
    // so that DC serves as the source.
    if (FCanvas && FCanvas->HandleAllocated()) {
        Src = FCanvas->Handle();
    } else {
        Wake();
        Temporary = std::make_unique<TMemoryDC>();
        Src = Temporary->DC();
        Selected = std::make_unique<TSelection>(Src, FHandle);
    }
    const int W = Rect.Width(), H = Rect.Height();

    HPALETTE OldPalette = nullptr;
    if (HPALETTE Pal = Palette()) {
        OldPalette = SelectPalette(Dest, Pal, TRUE);
        RealizePalette(Dest);
    }
    TScopeExit RestorePalette([&] {
        if (OldPalette) SelectPalette(Dest, OldPalette, TRUE);
    });
    // When shrinking, BLACKONWHITE keeps black pixels at the cost of white ones, so thin black
    // lines survive. COLORONCOLOR drops lines without mixing colours.
    const int OldStretch = SetStretchBltMode(Dest, FFormat.Mono ? BLACKONWHITE : COLORONCOLOR);
    TScopeExit RestoreStretch([&] { SetStretchBltMode(Dest, OldStretch); });
    // One-bit sources are drawn with the destination's text and background colours. Black for 0
    // and white for 1 are also what the mask needs further down.
    TDCColors Plain(Dest, RGB(0, 0, 0), RGB(255, 255, 255));

    if (!FTransparent) {
        StretchBlt(Dest, Rect.Left, Rect.Top, W, H, Src, 0, 0, FWidth, FHeight,
                   static_cast<DWORD>(CopyMode));
        return;
    }
    // Transparent: clear the destination where the image is opaque, clear the image where
    // it is transparent, and combine the two.
    const COLORREF Key = ColorToRGB(TransparentColor()) & 0xFFFFFF;
    TGdiObject Mask(CreateBitmap(FWidth, FHeight, 1, 1, nullptr));
    if (!Mask.Handle()) OutOfResources();
    TMemoryDC MaskDC;
    TSelection SelectMask(MaskDC.DC(), Mask.Handle());
    if (FFormat.Mono) {
        // The mask must be 1 where the image is transparent. With a black key those are the 0
        // bits, so they are inverted; with any other key the 1 bits count as transparent.
        BitBlt(MaskDC.DC(), 0, 0, FWidth, FHeight, Src, 0, 0, Key == 0 ? NOTSRCCOPY : SRCCOPY);
    } else {
        // In a blit from colour to monochrome, pixels equal to the source's background colour
        // become 1 and the rest 0. Src may be the canvas's own DC, so its old colour is put back.
        COLORREF OldBack = SetBkColor(Src, Key);
        BitBlt(MaskDC.DC(), 0, 0, FWidth, FHeight, Src, 0, 0, SRCCOPY);
        SetBkColor(Src, OldBack);
    }
    TGdiObject Image(CreateCompatibleBitmap(Dest, FWidth, FHeight));
    if (!Image.Handle()) OutOfResources();
    TMemoryDC ImageDC;
    TSelection SelectImage(ImageDC.DC(), Image.Handle());
    // The masked image is prepared at its own size in a separate bitmap, so the source stays
    // unchanged.
    BitBlt(ImageDC.DC(), 0, 0, FWidth, FHeight, Src, 0, 0, SRCCOPY);
    // Where the mask is 1 the image turns to 0, and the two steps below give (Dest AND white) OR
    // 0, which is Dest. Where it is 0 they give (Dest AND 0) OR image, which is the image.
    BitBlt(ImageDC.DC(), 0, 0, FWidth, FHeight, MaskDC.DC(), 0, 0, ROP_DSna);
    StretchBlt(Dest, Rect.Left, Rect.Top, W, H, MaskDC.DC(), 0, 0, FWidth, FHeight, SRCAND);
    StretchBlt(Dest, Rect.Left, Rect.Top, W, H, ImageDC.DC(), 0, 0, FWidth, FHeight, SRCPAINT);
}

// ---- TBitmap: .bmp images ----

void TBitmap::SaveToStream(TStream* Stream) {
    // RawBits already has the row order and padding of a .bmp file, so header and pixels go out as
    // they are. This holds for dormant and monochrome bitmaps too.
    std::vector<std::uint8_t> Info = InfoHeader(FFormat, FWidth, FHeight);
    std::vector<std::uint8_t> Bits = RawBits();
    BITMAPFILEHEADER File = {};
    File.bfType = 0x4D42;
    // Pixels follow the headers directly: for 256 colours at 14 + 1064 = 1078.
    File.bfOffBits = static_cast<DWORD>(sizeof(File) + Info.size());
    File.bfSize = static_cast<DWORD>(File.bfOffBits + Bits.size());
    Stream->WriteBuffer(&File, sizeof(File));
    Stream->WriteBuffer(Info.data(), static_cast<std::int64_t>(Info.size()));
    if (!Bits.empty()) Stream->WriteBuffer(Bits.data(), static_cast<std::int64_t>(Bits.size()));
}

// Parses and checks everything in local variables and calls Install only at the end, so input that
// is refused leaves the present image untouched. It reads strictly forward, without seeking.
void TBitmap::LoadFromStream(TStream* Stream) {
    auto Invalid = [] { throw EInvalidGraphic(SInvalidBitmap); };
    // Counts the bytes since the file header, because bfOffBits is measured from there and the
    // image need not begin at the stream's start.
    std::int64_t Consumed = 0;
    auto Read = [&](void* Buffer, std::int64_t Count) {
        Stream->ReadBuffer(Buffer, Count);
        Consumed += Count;
    };

    BITMAPFILEHEADER File;
    Read(&File, sizeof(File));
    if (File.bfType != 0x4D42) Invalid();
    DWORD HeaderSize;
    Read(&HeaderSize, sizeof(HeaderSize));

    std::int64_t Width, Height;
    int BitCount, Planes;
    DWORD Compression = BI_RGB, ClrUsed = 0, SizeImage = 0;
    DWORD Masks[3] = {0, 0, 0};
    bool Core = false;
    if (HeaderSize == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER H;
        H.bcSize = HeaderSize;
        // The size field has been read already, so reading resumes 4 bytes into the structure.
        Read(reinterpret_cast<std::uint8_t*>(&H) + 4, sizeof(H) - 4);
        Width = H.bcWidth;
        Height = H.bcHeight;
        Planes = H.bcPlanes;
        BitCount = H.bcBitCount;
        Core = true;
    } else if (HeaderSize >= sizeof(BITMAPINFOHEADER) && HeaderSize <= 4096) {
        // Longer headers begin with the same 40 bytes, so the rest is read but, apart from the
        // masks, ignored.
        std::vector<std::uint8_t> Header(HeaderSize);
        Read(Header.data() + 4, HeaderSize - 4);
        BITMAPINFOHEADER H;
        std::memcpy(&H, Header.data(), sizeof(H));
        Width = H.biWidth;
        Height = H.biHeight;
        Planes = H.biPlanes;
        BitCount = H.biBitCount;
        Compression = H.biCompression;
        ClrUsed = H.biClrUsed;
        SizeImage = H.biSizeImage;
        if (Compression == BI_BITFIELDS) {
            // From 52 bytes on the header contains the masks itself; after a 40-byte one they
            // follow as 12 separate bytes.
            if (HeaderSize >= sizeof(BITMAPINFOHEADER) + sizeof(Masks))
                std::memcpy(Masks, Header.data() + sizeof(H), sizeof(Masks));
            else
                Read(Masks, sizeof(Masks));
        }
    } else {
        Invalid();
    }

    // A negative height means that the top row comes first. In 64 bits even the lowest 32-bit
    // value can be negated.
    const bool TopDown = Height < 0;
    Height = std::abs(Height);
    // Both sides may be 0, which gives an empty bitmap, but not just one of them.
    if (Planes != 1 || Width < 0 || (Width == 0) != (Height == 0) || Width > 0x8000 ||
        Height > 0x8000)
        Invalid();
    switch (BitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
        break;
    case 16:
    case 32:
        if (Core) Invalid();
        break;
    default:
        Invalid();
    }
    const bool Rle = Compression == BI_RLE8 || Compression == BI_RLE4;
    if (!(Compression == BI_RGB || (Compression == BI_BITFIELDS && BitCount >= 16) ||
          (Compression == BI_RLE8 && BitCount == 8) || (Compression == BI_RLE4 && BitCount == 4)))
        Invalid();
    // The length of packed data cannot be worked out from the dimensions, so the header has to
    // state it.
    if (Rle && (TopDown || SizeImage == 0 || SizeImage > MaxImageBytes)) Invalid();
    if (Compression == BI_BITFIELDS && (!Masks[0] || !Masks[1] || !Masks[2])) Invalid();

    TFormat F;
    F.Device = false;
    F.BitCount = BitCount;
    if (Compression == BI_BITFIELDS) {
        std::copy(Masks, Masks + 3, F.Masks);
        NormalizeMasks(BitCount, F.Masks);
    }
    const std::size_t TableSize = BitCount <= 8 ? std::size_t(1) << BitCount : 0;
    // A count of 0 stands for the full table. Above 8 bits a table is optional; it is read to get
    // past it and then cleared.
    const std::size_t Entries = ClrUsed ? ClrUsed : TableSize;
    if (BitCount <= 8 && Entries > TableSize) Invalid();
    if (Entries > 4096) Invalid();
    if (Core) {
        std::vector<RGBTRIPLE> Table(Entries);
        if (Entries) Read(Table.data(), std::int64_t(Entries * sizeof(RGBTRIPLE)));
        for (const RGBTRIPLE& T : Table)
            F.Colors.push_back(Quad(T.rgbtRed, T.rgbtGreen, T.rgbtBlue));
    } else {
        F.Colors.resize(Entries);
        if (Entries) Read(F.Colors.data(), std::int64_t(Entries * sizeof(RGBQUAD)));
        // Zeroed so that equal colours also compare equal in SameColors.
        for (RGBQUAD& Q : F.Colors)
            Q.rgbReserved = 0;
    }
    if (BitCount > 8)
        F.Colors.clear();
    else
        F.Colors.resize(TableSize, Quad(0, 0, 0));

    if (File.bfOffBits != 0) {
        // An offset that points back into the headers is refused, and so is a gap too large to be
        // read into memory. An offset of 0 means that the pixels follow at once.
        if (File.bfOffBits < Consumed || File.bfOffBits - Consumed > MaxImageBytes) Invalid();
        std::vector<std::uint8_t> Gap(std::size_t(File.bfOffBits - Consumed));
        if (!Gap.empty()) Read(Gap.data(), std::int64_t(Gap.size()));
    }

    const int W = static_cast<int>(Width), H = static_cast<int>(Height);
    if (W == 0) {
        Install(nullptr, nullptr, 0, 0, std::move(F));
        Changed();
        return;
    }
    const int Row = StrideOf(W, BitCount);
    // At the largest sides and 32 bits this is 131072 * 32768 bytes, more than an int can hold.
    if (std::int64_t(Row) * H > MaxImageBytes) Invalid();
    std::vector<std::uint8_t> Bits(Rle ? SizeImage : std::size_t(Row) * H);
    Read(Bits.data(), std::int64_t(Bits.size()));

    void* P = nullptr;
    TGdiObject New(MakeImage(W, H, F, &P));
    if (Rle) {
        // GDI unpacks the data: the header describes the packed form, while the target is an
        // ordinary DIB of the same depth.
        std::vector<std::uint8_t> Info = InfoHeader(F, W, H);
        auto* Header = reinterpret_cast<BITMAPINFOHEADER*>(Info.data());
        Header->biCompression = Compression;
        Header->biSizeImage = SizeImage;
        TScreenDC Screen;
        if (SetDIBits(Screen.DC(), static_cast<HBITMAP>(New.Handle()), 0, H, Bits.data(),
                      reinterpret_cast<BITMAPINFO*>(Info.data()), DIB_RGB_COLORS) == 0)
            Invalid();
    } else {
        auto* Dst = static_cast<std::uint8_t*>(P);
        // The DIB is bottom-up, so a top-down file is turned over: with 3 rows, the first stored
        // row comes from the last one read.
        for (int Y = 0; Y < H; ++Y)
            std::memcpy(Dst + std::size_t(Y) * Row,
                        &Bits[std::size_t(TopDown ? H - 1 - Y : Y) * Row], Row);
    }
    Install(static_cast<HBITMAP>(New.Release()), P, W, H, std::move(F));
    Changed();
}

// Reads what WriteData wrote: a 32-bit length, then a complete .bmp image.
void TBitmap::ReadData(TStream* Stream) {
    std::uint32_t Size;
    Stream->ReadBuffer(&Size, sizeof(Size));
    // Checked before memory is set aside for it. The 65536 bytes leave room for headers and colour
    // table beside the largest pixel data.
    if (Size > MaxImageBytes + 65536) throw EInvalidGraphic(SInvalidBitmap);
    TMemoryStream Image;
    Image.SetSize(Size);
    Stream->ReadBuffer(Image.Memory(), Size);
    LoadFromStream(&Image);
}

void TBitmap::WriteData(TStream* Stream) {
    // Written to memory first, because the length has to precede the image.
    TMemoryStream Image;
    SaveToStream(&Image);
    const auto Size = static_cast<std::uint32_t>(Image.Size());
    Stream->WriteBuffer(&Size, sizeof(Size));
    Stream->WriteBuffer(Image.Memory(), Image.Size());
}

// ---- helpers ----

HPALETTE CopyPalette(HPALETTE Palette) {
    if (!Palette) return nullptr;
    // Without a buffer the call returns just the number of entries.
    UINT N = GetPaletteEntries(Palette, 0, 0, nullptr);
    if (N == 0) return nullptr;
    std::vector<std::uint8_t> Buffer(sizeof(LOGPALETTE) + N * sizeof(PALETTEENTRY));
    auto* LP = reinterpret_cast<LOGPALETTE*>(Buffer.data());
    LP->palVersion = 0x300;
    LP->palNumEntries = static_cast<WORD>(N);
    GetPaletteEntries(Palette, 0, N, LP->palPalEntry);
    HPALETTE Result = CreatePalette(LP);
    if (!Result) OutOfResources();
    return Result;
}

namespace {
// Prints Wnd (frame, background, client area, then its visible children from the bottom of
// the Z order up) clipped to Clip; Capture is the window rectangle of the captured window.
// Frame and client are asked for separately, with the origin moved to the client area for
// the latter, and the children are walked here: the system's default WM_PRINT handling does
// not always move the origin to the client area nor print children.
void PrintTree(HDC DC, HWND Wnd, const RECT& Capture, const RECT& Clip) {
    RECT Window, Client;
    GetWindowRect(Wnd, &Window);
    GetClientRect(Wnd, &Client);
    // The corners go to screen coordinates, as in Window, and then both are made relative to the
    // capture, which is the bitmap's own coordinate system.
    MapWindowPoints(Wnd, nullptr, reinterpret_cast<POINT*>(&Client), 2);
    OffsetRect(&Window, -Capture.left, -Capture.top);
    OffsetRect(&Client, -Capture.left, -Capture.top);

    int Saved = SaveDC(DC);
    // The clip is given in bitmap coordinates, so it must be set before the origin moves. Saving
    // and restoring the DC keeps either change from reaching the next window.
    IntersectClipRect(DC, Clip.left, Clip.top, Clip.right, Clip.bottom);
    SetViewportOrgEx(DC, Window.left, Window.top, nullptr);
    SendMessageA(Wnd, WM_PRINT, reinterpret_cast<WPARAM>(DC), PRF_NONCLIENT);
    RestoreDC(DC, Saved);

    RECT Inner;
    // If no part of the client area shows, its children cannot show either and are skipped.
    if (!IntersectRect(&Inner, &Clip, &Client)) return;
    Saved = SaveDC(DC);
    IntersectClipRect(DC, Inner.left, Inner.top, Inner.right, Inner.bottom);
    SetViewportOrgEx(DC, Client.left, Client.top, nullptr);
    // The background goes first, so that the contents are painted over it.
    SendMessageA(Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
    SendMessageA(Wnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(DC), PRF_CLIENT);
    RestoreDC(DC, Saved);

    // Begins with the lowest sibling and climbs, so higher windows cover lower ones as on the
    // screen. Inner becomes the children's clip, which keeps them inside this client area.
    HWND Top = GetWindow(Wnd, GW_CHILD);
    for (HWND Child = Top ? GetWindow(Top, GW_HWNDLAST) : nullptr; Child;
         Child = GetWindow(Child, GW_HWNDPREV))
        if (GetWindowLongA(Child, GWL_STYLE) & WS_VISIBLE) PrintTree(DC, Child, Capture, Inner);
}
} // namespace

// Resizes Bitmap to the window's outer rectangle in 24 bits, replacing what it held, and prints
// the window tree into it. An invalid handle throws before the bitmap is touched.
void PrintWindowToBitmap(HWND Wnd, TBitmap& Bitmap) {
    RECT Window;
    if (!IsWindow(Wnd) || !GetWindowRect(Wnd, &Window))
        throw EInvalidOperation("Invalid window handle");
    const int W = Window.right - Window.left, H = Window.bottom - Window.top;
    Bitmap.SetPixelFormat(pf24bit);
    Bitmap.SetSize(W, H);
    // A window without area leaves an empty bitmap and nothing to draw on.
    if (Bitmap.Empty()) return;
    HDC DC = Bitmap.Canvas()->Handle();
    // Parts that no window paints stay white.
    PatBlt(DC, 0, 0, W, H, WHITENESS);
    PrintTree(DC, Wnd, Window, RECT{0, 0, W, H});
    // The printing went straight to the DC and not through the canvas's methods, so the change is
    // reported here.
    Bitmap.SetModified(true);
}

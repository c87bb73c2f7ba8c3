/*
 * Wraps an HICON as a graphic that owns its handle. New handles from Assign and LoadFromStream go
 * through SetHandle, which destroys the old icon, measures the new one and reports the change, so
 * an error before that call leaves the current icon as it was. SaveToStream works the other way,
 * turning the handle's bitmaps back into an .ico with a single image. Width and height follow from
 * the handle, so their setters throw.
 */
#include "GraphicsSupport.h"

#include <algorithm>
#include <tuple>

namespace {

#pragma pack(push, 1)
// Both records are copied to and from the stream as raw bytes, so packing must hold them at 6 and
// 16 bytes.
struct TIconDir {
    WORD Reserved;
    WORD Type;
    WORD Count;
};
struct TIconDirEntry {
    BYTE Width;
    BYTE Height;
    BYTE ColorCount;
    BYTE Reserved;
    WORD Planes;
    WORD BitCount;
    DWORD BytesInRes;
    DWORD ImageOffset;
};
#pragma pack(pop)

// Applied to an entry's offset and size separately, so their sum is at most 32 MB and cannot
// overflow a DWORD.
constexpr DWORD MaxIconBytes = 16u << 20;

TSize IconSize(HICON Icon) {
    ICONINFO Info;
    if (!GetIconInfo(Icon, &Info)) return {};
    // GetIconInfo creates new bitmaps that the caller must delete; the guards do so on each way
    // out.
    TGdiObject Color(Info.hbmColor), Mask(Info.hbmMask);
    BITMAP B = {};
    if (Info.hbmColor) {
        GetObjectA(Info.hbmColor, sizeof(B), &B);
        return {B.bmWidth, B.bmHeight};
    }
    // A monochrome icon keeps its AND and XOR masks one above the other.
    GetObjectA(Info.hbmMask, sizeof(B), &B);
    // A 32x64 mask bitmap therefore means a 32x32 icon.
    return {B.bmWidth, B.bmHeight / 2};
}

// The bits of Bitmap as a bottom-up DIB of the given depth.
std::vector<std::uint8_t> DibBits(HBITMAP Bitmap, int BitCount, int Width, int Height) {
    struct {
        BITMAPINFOHEADER H;
        // Room for the colour table that GetDIBits fills in at 1 bit per pixel; a bare header
        // would be overrun.
        RGBQUAD Colors[2];
    } Info = {};
    Info.H.biSize = sizeof(BITMAPINFOHEADER);
    Info.H.biWidth = Width;
    Info.H.biHeight = Height;
    Info.H.biPlanes = 1;
    Info.H.biBitCount = static_cast<WORD>(BitCount);
    Info.H.biCompression = BI_RGB;
    // DIB rows are padded to 4 bytes: 33 pixels at 1 bit give (33 + 31) / 32 = 2 units, so 8 bytes
    // a row.
    std::vector<std::uint8_t> Bits(std::size_t(((Width * BitCount + 31) / 32) * 4) * Height);
    TScreenDC Screen;
    if (GetDIBits(Screen.DC(), Bitmap, 0, Height, Bits.data(), reinterpret_cast<BITMAPINFO*>(&Info),
                  DIB_RGB_COLORS) == 0)
        throw EInvalidGraphic(SInvalidIcon);
    return Bits;
}

} // namespace

TIcon::~TIcon() {
    if (FHandle) DestroyIcon(FHandle);
}

void TIcon::SetWidth(int) {
    throw EInvalidGraphicOperation(SChangeIconSize);
}

void TIcon::SetHeight(int) {
    throw EInvalidGraphicOperation(SChangeIconSize);
}

// Takes ownership of Value. A null Value empties the icon and sets its size to zero.
void TIcon::SetHandle(HICON Value) {
    if (Value == FHandle) return;
    if (FHandle) DestroyIcon(FHandle);
    FHandle = Value;
    TSize Size = Value ? IconSize(Value) : TSize{};
    FWidth = Size.cx;
    FHeight = Size.cy;
    Changed();
}

// The caller becomes the owner and must destroy the result; FHandle is cleared first so that the
// destructor cannot free it too.
HICON TIcon::ReleaseHandle() {
    HICON Result = std::exchange(FHandle, nullptr);
    FWidth = FHeight = 0;
    if (Result) Changed();
    return Result;
}

void TIcon::Assign(TPersistent* Source) {
    if (!Source) {
        SetHandle(nullptr);
        return;
    }
    auto* I = dynamic_cast<TIcon*>(Source);
    if (!I) {
        TGraphic::Assign(Source);
        return;
    }
    if (I == this) return;
    HICON Copy = nullptr;
    // The copy is made before SetHandle runs, so a failed CopyIcon leaves this icon unchanged. An
    // empty source leaves Copy null and empties this one.
    if (I->FHandle && !(Copy = CopyIcon(I->FHandle))) OutOfResources();
    SetHandle(Copy);
}

void TIcon::Draw(HDC DC, const TRect& Rect, TCopyMode) {
    if (!FHandle) return;
    DrawIconEx(DC, Rect.Left, Rect.Top, FHandle, Rect.Width(), Rect.Height(), 0, nullptr,
               DI_NORMAL);
}

void TIcon::LoadFromStream(TStream* Stream) {
    auto Invalid = [] { throw EInvalidGraphic(SInvalidIcon); };
    TIconDir Dir;
    Stream->ReadBuffer(&Dir, sizeof(Dir));
    if (Dir.Reserved != 0 || Dir.Type != 1 || Dir.Count == 0) Invalid();
    std::vector<TIconDirEntry> Entries(Dir.Count);
    Stream->ReadBuffer(Entries.data(), std::int64_t(Entries.size() * sizeof(TIconDirEntry)));
    // Image offsets count from the start of the directory, and no image may begin inside the
    // directory or its entries.
    const DWORD Start = static_cast<DWORD>(sizeof(Dir) + Entries.size() * sizeof(TIconDirEntry));
    DWORD End = Start;
    for (const TIconDirEntry& E : Entries) {
        if (E.ImageOffset < Start || E.BytesInRes == 0 || E.BytesInRes > MaxIconBytes ||
            E.ImageOffset > MaxIconBytes)
            Invalid();
        End = std::max(End, E.ImageOffset + E.BytesInRes);
    }
    // One block holds all images up to the furthest end, so entries may list them in any order or
    // with gaps.
    std::vector<std::uint8_t> Data(End - Start);
    Stream->ReadBuffer(Data.data(), std::int64_t(Data.size()));

    // The entry of the system's icon size with the most colours; otherwise the largest.
    const int Wanted = GetSystemMetrics(SM_CXICON);
    // The width and height bytes cannot hold 256, so the format writes it as 0.
    auto Side = [](BYTE B) { return B == 0 ? 256 : int(B); };
    const TIconDirEntry* Best = &Entries[0];
    // Tuples compare left to right: a fitting width wins, then the greater width, then the depth.
    // If 32 is wanted, 48 pixels at 32 bits scores (false, 48, 32) and loses to 32 pixels at 4
    // bits with (true, 0, 4).
    auto Score = [&](const TIconDirEntry& E) {
        const bool Fits = Side(E.Width) == Wanted;
        return std::make_tuple(Fits, Fits ? 0 : Side(E.Width), int(E.BitCount));
    };
    for (const TIconDirEntry& E : Entries)
        if (Score(E) > Score(*Best)) Best = &E;

    HICON Icon = CreateIconFromResourceEx(&Data[Best->ImageOffset - Start], Best->BytesInRes, TRUE,
                                          0x00030000, Side(Best->Width), Side(Best->Height),
                                          LR_DEFAULTCOLOR);
    if (!Icon) Invalid();
    SetHandle(Icon);
}

void TIcon::SaveToStream(TStream* Stream) {
    if (!FHandle) throw EInvalidGraphicOperation("Cannot save an empty icon");
    ICONINFO Info;
    if (!GetIconInfo(FHandle, &Info)) throw EInvalidGraphic(SInvalidIcon);
    TGdiObject Color(Info.hbmColor), Mask(Info.hbmMask);
    const int W = FWidth, H = FHeight;

    // The image of an .ico entry is a DIB twice as high: the colour (XOR) rows, then the AND
    // mask rows, each bottom-up. A monochrome icon's mask bitmap already has that layout.
    std::vector<std::uint8_t> Image;
    std::vector<RGBQUAD> Table;
    int BitCount;
    if (Info.hbmColor) {
        BitCount = 32;
        Image = DibBits(Info.hbmColor, 32, W, H);
        std::vector<std::uint8_t> And = DibBits(Info.hbmMask, 1, W, H);
        Image.insert(Image.end(), And.begin(), And.end());
    } else {
        BitCount = 1;
        // The mask bitmap holds both halves, so it is read at double height in one go.
        Image = DibBits(Info.hbmMask, 1, W, 2 * H);
        Table = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    }
    BITMAPINFOHEADER Header = {};
    Header.biSize = sizeof(Header);
    Header.biWidth = W;
    Header.biHeight = 2 * H;
    Header.biPlanes = 1;
    Header.biBitCount = static_cast<WORD>(BitCount);
    Header.biCompression = BI_RGB;
    Header.biSizeImage = static_cast<DWORD>(Image.size());

    TIconDir Dir = {0, 1, 1};
    TIconDirEntry Entry = {};
    Entry.Width = static_cast<BYTE>(W >= 256 ? 0 : W);
    Entry.Height = static_cast<BYTE>(H >= 256 ? 0 : H);
    Entry.ColorCount = BitCount == 1 ? 2 : 0;
    Entry.Planes = 1;
    Entry.BitCount = static_cast<WORD>(BitCount);
    // Counts what follows the directory and its entry: header, colour table and both sets of rows.
    // The image itself starts at byte 6 + 16 = 22.
    Entry.BytesInRes =
        static_cast<DWORD>(sizeof(Header) + Table.size() * sizeof(RGBQUAD) + Image.size());
    Entry.ImageOffset = sizeof(Dir) + sizeof(Entry);
    Stream->WriteBuffer(&Dir, sizeof(Dir));
    Stream->WriteBuffer(&Entry, sizeof(Entry));
    Stream->WriteBuffer(&Header, sizeof(Header));
    if (!Table.empty())
        Stream->WriteBuffer(Table.data(), std::int64_t(Table.size() * sizeof(RGBQUAD)));
    Stream->WriteBuffer(Image.data(), std::int64_t(Image.size()));
}

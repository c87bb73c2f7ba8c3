/*
 * Checks the bitmap class by drawing or loading known colours and reading them back pixel by
 * pixel, and by asking GDI directly about the handles where storage matters. A table of pixel
 * formats, each with colours it can hold exactly, feeds the storage and stream tests through a
 * helper that paints one column per colour. Two more helpers turn a bitmap into BMP bytes and
 * back, so a test can build an image by hand or damage one header field and load the result.
 * Handles that a test gets by releasing or copying are its own to delete; those it hands to a
 * bitmap are not.
 */
#include "Support.h"

#include <cstring>

using BitmapTest = GdiLeakTest;

namespace {

struct FormatCase {
    TPixelFormat Format;
    int BitCount;
    std::vector<TColor> Exact; // colours the format stores without loss
};

// pf15bit and pf16bit both take 16 bits a pixel, so the bit count alone cannot tell them apart and
// the tests compare the format as well.
const std::vector<FormatCase>& FormatCases() {
    static const std::vector<FormatCase> Cases = {
        {pf1bit, 1, {clBlack, clWhite}},
        {pf4bit, 4, {clBlack, clRed, clNavy, clSilver, clWhite}},
        {pf8bit, 8, {clBlack, clRed, 0x336699, clGray, clWhite}},
        {pf15bit, 16, {clBlack, clRed, clLime, clBlue, clWhite}},
        {pf16bit, 16, {clBlack, clRed, clLime, clBlue, clWhite}},
        {pf24bit, 24, {clBlack, 0x123456, 0xFEDCBA, clWhite}},
        {pf32bit, 32, {clBlack, 0x123456, 0xFEDCBA, clWhite}},
    };
    return Cases;
}

// One stripe per colour, one pixel wide each, on a bitmap of the format.
std::unique_ptr<TBitmap> Stripes(TPixelFormat Format, const std::vector<TColor>& Colors,
                                 int Height = 3) {
    auto B = std::make_unique<TBitmap>();
    B->SetPixelFormat(Format);
    B->SetSize(static_cast<int>(Colors.size()), Height);
    for (int X = 0; X < static_cast<int>(Colors.size()); ++X)
        for (int Y = 0; Y < Height; ++Y)
            B->Canvas()->SetPixels(X, Y, Colors[X]);
    return B;
}

std::vector<std::uint8_t> BmpBytes(TBitmap& B) {
    TMemoryStream S;
    B.SaveToStream(&S);
    const auto* P = static_cast<const std::uint8_t*>(S.Memory());
    return {P, P + S.Size()};
}

void LoadBytes(TBitmap& B, const std::vector<std::uint8_t>& Bytes) {
    TMemoryStream S;
    S.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
    // Writing leaves the position at the end, and loading starts at the current position, so
    // without the rewind it would find nothing.
    S.SetPosition(0);
    B.LoadFromStream(&S);
}

} // namespace

TEST_F(BitmapTest, EveryPixelFormatStoresItsColorsAndRowLayout) {
    for (const FormatCase& C : FormatCases()) {
        SCOPED_TRACE(C.BitCount);
        auto B = Stripes(C.Format, C.Exact);
        EXPECT_EQ(B->PixelFormat(), C.Format);
        for (int X = 0; X < static_cast<int>(C.Exact.size()); ++X) {
            EXPECT_EQ(PixelOf(*B, X, 1), C.Exact[X]) << "stripe " << X;
            EXPECT_EQ(B->Canvas()->GetPixels(X, 1), C.Exact[X]);
        }
        // GetObject answers with the full DIBSECTION size only for a DIB section, which is how
        // these tests tell one from a device bitmap.
        DIBSECTION DS = {};
        ASSERT_EQ(GetObjectA(B->Handle(), sizeof(DS), &DS), static_cast<int>(sizeof(DS)));
        EXPECT_EQ(DS.dsBmih.biBitCount, C.BitCount);
        // Rows are DWORD-aligned and stored bottom-up: row 0 is the last in memory.
        const int Stride = ((B->Width() * C.BitCount + 31) / 32) * 4;
        auto* Row0 = static_cast<std::uint8_t*>(B->ScanLine(0));
        auto* Row1 = static_cast<std::uint8_t*>(B->ScanLine(1));
        // Row 0 has the higher address, hence the positive difference. Four 24-bit pixels take 96
        // bits, (96 + 31) / 32 * 4 = 12 bytes; two 1-bit pixels still take 4.
        EXPECT_EQ(Row0 - Row1, Stride);
    }
    EXPECT_THROW(TBitmap().SetPixelFormat(pfCustom), EInvalidGraphic);
}

TEST_F(BitmapTest, DeviceFormatFollowsTheScreen) {
    TBitmap B(2, 2);
    EXPECT_EQ(B.PixelFormat(), pfDevice);
    DIBSECTION DS = {};
    ASSERT_EQ(GetObjectA(B.Handle(), sizeof(DS), &DS), static_cast<int>(sizeof(DS)));
    HDC Screen = GetDC(nullptr);
    const int ScreenBits = GetDeviceCaps(Screen, BITSPIXEL);
    ReleaseDC(nullptr, Screen);
    EXPECT_EQ(DS.dsBmih.biBitCount, ScreenBits >= 32 ? 32 : ScreenBits);
}

TEST_F(BitmapTest, ConvertingFormatsKeepsThePixels) {
    // Colours of the 8-bit table that no near neighbour there competes with.
    const std::vector<TColor> Colors = {clBlack, clRed, clLime, clBlue, clWhite, clYellow};
    auto B = Stripes(pf24bit, Colors);
    B->SetPixelFormat(pf8bit);
    B->SetPixelFormat(pf32bit);
    for (int X = 0; X < 6; ++X)
        EXPECT_EQ(PixelOf(*B, X, 0), Colors[X]);
    B->SetPixelFormat(pf1bit); // nearest of black and white
    EXPECT_EQ(PixelOf(*B, 0, 0), clBlack);
    EXPECT_EQ(PixelOf(*B, 4, 0), clWhite);
}

TEST_F(BitmapTest, MonochromeFollowsTheDeviceColors) {
    auto B = Stripes(pf24bit, {clWhite, clRed, clBlack, clFuchsia});
    // Colour to monochrome: the source's background colour becomes white, the rest black.
    B->Canvas()->Handle();
    // Set on the device context itself, because GDI compares each source pixel with that context's
    // background colour when it copies colour to one bit. With fuchsia there, even white turns
    // black.
    SetBkColor(B->Canvas()->Handle(), clFuchsia);
    TBitmap Mask(4, 1);
    Mask.SetMonochrome(true);
    EXPECT_TRUE(Mask.Monochrome());
    EXPECT_EQ(Mask.PixelFormat(), pf1bit);
    BITMAP BM = {};
    GetObjectA(Mask.Handle(), sizeof(BM), &BM);
    EXPECT_EQ(BM.bmBitsPixel, 1);
    DIBSECTION DS;
    EXPECT_EQ(GetObjectA(Mask.Handle(), sizeof(DS), &DS), static_cast<int>(sizeof(BITMAP)))
        << "a device bitmap, not a DIB section";
    Mask.Canvas()->CopyRect(Rect(0, 0, 4, 1), B->Canvas(), Rect(0, 0, 4, 1));
    EXPECT_EQ(PixelOf(Mask, 0, 0), clBlack);
    EXPECT_EQ(PixelOf(Mask, 3, 0), clWhite);

    // Turning a colour bitmap monochrome keeps white as white.
    auto C = Stripes(pf24bit, {clWhite, clRed});
    C->SetMonochrome(true);
    EXPECT_EQ(PixelOf(*C, 0, 0), clWhite);
    EXPECT_EQ(PixelOf(*C, 1, 0), clBlack);
    // Drawn on colour, 0 is black and 1 white whatever the target's text colours.
    auto Target = FilledBitmap(2, 1, clBlue);
    // GDI draws the 0 bits of a monochrome source in the target's text colour, so a plain copy
    // would make the second pixel red; the black expected below shows that Draw must not let that
    // colour through.
    SetTextColor(Target->Canvas()->Handle(), clRed);
    Target->Canvas()->Draw(0, 0, C.get());
    EXPECT_EQ(PixelOf(*Target, 0, 0), clWhite);
    EXPECT_EQ(PixelOf(*Target, 1, 0), clBlack);
    C->SetMonochrome(false);
    EXPECT_EQ(C->PixelFormat(), pfDevice);
    EXPECT_EQ(PixelOf(*C, 0, 0), clWhite);
}

TEST_F(BitmapTest, ResizingKeepsWhatFitsAndFillsTheRestWithTheBrush) {
    auto B = FilledBitmap(4, 4, clRed);
    int Changes = 0;
    B->OnChange = [&](TObject*) { ++Changes; };
    B->Canvas()->Brush()->SetColor(clBlue);
    B->SetSize(6, 5);
    // One notice for the resize, and none for the brush colour set just before. (5, 0) lies right
    // of the old 4 by 4 area and (0, 4) below it, so both come from the brush.
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(PixelOf(*B, 3, 3), clRed);
    EXPECT_EQ(PixelOf(*B, 5, 0), clBlue);
    EXPECT_EQ(PixelOf(*B, 0, 4), clBlue);
    B->SetSize(6, 5);
    EXPECT_EQ(Changes, 1) << "same size: nothing happens";
    B->SetWidth(2);
    EXPECT_EQ(B->Width(), 2);
    EXPECT_EQ(PixelOf(*B, 1, 1), clRed);
    B->SetHeight(0);
    EXPECT_TRUE(B->Empty());
    EXPECT_EQ(B->Handle(), nullptr);
    EXPECT_THROW(B->SetSize(-1, 3), EInvalidGraphicOperation);
    // 100000 squared is more than a 32-bit int holds, so an unchecked product could wrap to a size
    // that looks possible.
    EXPECT_THROW(B->SetSize(100000, 100000), EInvalidGraphicOperation);
}

TEST_F(BitmapTest, AssignMakesAnIndependentCopy) {
    auto Source = Stripes(pf8bit, {clRed, clLime, clBlue});
    Source->SetTransparentColor(clLime);
    Source->SetTransparent(true);
    TBitmap Copy;
    Copy.Assign(Source.get());
    EXPECT_EQ(Copy.PixelFormat(), pf8bit);
    EXPECT_EQ(Copy.Width(), 3);
    EXPECT_EQ(Copy.TransparentColor(), clLime);
    // Nothing set the mode directly: giving the source a transparent colour made it fixed, and the
    // copy takes that over.
    EXPECT_EQ(Copy.TransparentMode(), tmFixed);
    EXPECT_TRUE(Copy.Transparent());
    EXPECT_NE(Copy.Handle(), Source->Handle());
    Copy.Canvas()->SetPixels(0, 0, clWhite);
    EXPECT_EQ(PixelOf(*Source, 0, 0), clRed);
    EXPECT_EQ(PixelOf(Copy, 1, 0), clLime);

    TBitmap Mono(3, 3);
    Mono.SetMonochrome(true);
    Mono.Canvas()->SetPixels(1, 1, clWhite);
    Copy.Assign(&Mono);
    EXPECT_TRUE(Copy.Monochrome());
    EXPECT_EQ(PixelOf(Copy, 1, 1), clWhite);

    Copy.Assign(nullptr);
    EXPECT_TRUE(Copy.Empty());
    TFont NotAGraphic;
    EXPECT_THROW(Copy.Assign(&NotAGraphic), EConvertError);
}

TEST_F(BitmapTest, DormantKeepsThePixelsWithoutAnyGdiObject) {
    const int Empty = GdiObjectCount();
    auto B = Stripes(pf24bit, {clRed, clLime, clBlue});
    B->Canvas()->TextOut(0, 0, ""); // a DC with font, pen and brush
    EXPECT_GT(GdiObjectCount(), Empty);
    // The three handles are asked for outright so that the expected total is certain: after
    // Dormant the bitmap and its device context are gone and only these remain.
    B->Canvas()->Font()->Handle();
    B->Canvas()->Pen()->Handle();
    B->Canvas()->Brush()->Handle();
    const int Objects = 3; // the canvas's font, pen and brush stay
    B->Dormant();
    EXPECT_TRUE(B->IsDormant());
    EXPECT_FALSE(B->HandleAllocated());
    EXPECT_EQ(GdiObjectCount(), Empty + Objects);
    EXPECT_EQ(PixelOf(*B, 2, 2), clBlue);
    EXPECT_EQ(B->TransparentColor(), clRed | 0x02000000);

    B->Canvas()->SetPixels(1, 1, clWhite); // drawing wakes it
    EXPECT_FALSE(B->IsDormant());
    EXPECT_EQ(PixelOf(*B, 0, 0), clRed);
    EXPECT_EQ(PixelOf(*B, 1, 1), clWhite);
    B->Dormant();
    // On a dormant bitmap FreeImage ends the dormant state with a handle in place, and the white
    // pixel shows that the content survives.
    B->FreeImage();
    EXPECT_FALSE(B->IsDormant());
    EXPECT_TRUE(B->HandleAllocated());
    EXPECT_EQ(PixelOf(*B, 1, 1), clWhite);
}

TEST_F(BitmapTest, HandleLeavesTheCanvasSoOtherCodeCanSelectIt) {
    auto B = FilledBitmap(4, 4, clRed);
    // Drawing first makes the canvas hold the bitmap. GDI lets a bitmap be selected into one
    // device context at a time, so Handle has to take it off the canvas, or the SelectObject below
    // would fail.
    B->Canvas()->FillRect(Rect(0, 0, 1, 1));
    HDC Other = CreateCompatibleDC(nullptr);
    HGDIOBJ Old = SelectObject(Other, B->Handle());
    EXPECT_NE(Old, nullptr) << "the bitmap is free to be selected elsewhere";
    EXPECT_EQ(GetPixel(Other, 2, 2), static_cast<COLORREF>(clRed));
    SelectObject(Other, Old);
    DeleteDC(Other);
    B->Canvas()->SetPixels(2, 2, clBlue); // and back on the canvas for drawing
    EXPECT_EQ(PixelOf(*B, 2, 2), clBlue);
}

TEST_F(BitmapTest, TransparentColorIsTheBottomLeftPixelUnlessFixed) {
    auto B = FilledBitmap(3, 3, clWhite);
    // Row 2 is the bottom of a 3 high bitmap, so this is the pixel the automatic mode reads. Later
    // changes to it show through in that mode, while the fixed mode keeps the fuchsia it found on
    // switching.
    B->Canvas()->SetPixels(0, 2, clFuchsia);
    EXPECT_EQ(B->TransparentMode(), tmAuto);
    EXPECT_EQ(B->TransparentColor(), clFuchsia | 0x02000000);
    B->SetTransparentMode(tmFixed); // the current colour is kept
    B->Canvas()->SetPixels(0, 2, clRed);
    EXPECT_EQ(B->TransparentColor(), clFuchsia | 0x02000000);
    B->SetTransparentColor(clLime);
    EXPECT_EQ(B->TransparentColor(), clLime);
    B->SetTransparentMode(tmAuto);
    EXPECT_EQ(B->TransparentColor(), clRed | 0x02000000);
    EXPECT_EQ(TBitmap().TransparentColor(), clDefault);
}

TEST_F(BitmapTest, PalettesFollowTheColorTable) {
    auto B = Stripes(pf8bit, {clRed});
    HPALETTE Pal = B->Palette();
    ASSERT_NE(Pal, nullptr);
    EXPECT_EQ(GetPaletteEntries(Pal, 0, 0, nullptr), 256u);
    EXPECT_EQ(B->Palette(), Pal) << "made once";
    EXPECT_EQ(TBitmap(2, 2, pf24bit).Palette(), nullptr);

    // A new palette becomes the colour table: the pixels keep their index.
    const std::uint8_t Index = *static_cast<std::uint8_t*>(B->ScanLine(0));
    std::vector<std::uint8_t> Buffer(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* LP = reinterpret_cast<LOGPALETTE*>(Buffer.data());
    LP->palVersion = 0x300;
    LP->palNumEntries = 256;
    for (int I = 0; I < 256; ++I)
        LP->palPalEntry[I] = {0, 0, BYTE(I), 0};
    // The bitmap takes this palette over, so the test does not delete it; the handles from
    // CopyPalette and ReleasePalette belong to the caller, who must.
    B->SetPalette(CreatePalette(LP));
    EXPECT_EQ(PixelOf(*B, 0, 0), static_cast<TColor>(RGB(0, 0, Index)));

    HPALETTE Copy = CopyPalette(B->Palette());
    PALETTEENTRY E;
    GetPaletteEntries(Copy, 7, 1, &E);
    EXPECT_EQ(E.peBlue, 7);
    DeleteObject(Copy);
    HPALETTE Mine = B->ReleasePalette();
    EXPECT_NE(Mine, nullptr);
    DeleteObject(Mine);
}

TEST_F(BitmapTest, AdoptsAndReleasesHandles) {
    // A colour device bitmap becomes a DIB section of the screen's format.
    HDC Screen = GetDC(nullptr);
    HBITMAP Device = CreateCompatibleBitmap(Screen, 5, 4);
    ReleaseDC(nullptr, Screen);
    {
        HDC DC = CreateCompatibleDC(nullptr);
        HGDIOBJ Old = SelectObject(DC, Device);
        SetPixel(DC, 1, 1, clRed);
        SelectObject(DC, Old);
        DeleteDC(DC);
    }
    TBitmap B;
    B.SetHandle(Device);
    EXPECT_EQ(B.Width(), 5);
    EXPECT_EQ(B.Height(), 4);
    EXPECT_EQ(PixelOf(B, 1, 1), clRed);
    DIBSECTION DS;
    EXPECT_EQ(GetObjectA(B.Handle(), sizeof(DS), &DS), static_cast<int>(sizeof(DS)));

    // A monochrome bitmap is kept as it is.
    HBITMAP Mono = CreateBitmap(8, 2, 1, 1, nullptr);
    B.SetHandle(Mono);
    EXPECT_TRUE(B.Monochrome());
    EXPECT_EQ(B.Handle(), Mono);

    // A DIB section as well; its colour table becomes the bitmap's.
    TBitmap Source(3, 3, pf4bit);
    // Releasing empties the source, so the handle has one owner at a time. It goes to B and comes
    // out again as Mine, which the test then has to delete.
    HBITMAP Dib = Source.ReleaseHandle();
    EXPECT_TRUE(Source.Empty());
    B.SetHandle(Dib);
    EXPECT_EQ(B.Handle(), Dib);
    EXPECT_EQ(B.PixelFormat(), pf4bit);

    HBITMAP Mine = B.ReleaseHandle();
    EXPECT_EQ(Mine, Dib);
    EXPECT_TRUE(B.Empty());
    DeleteObject(Mine);
    EXPECT_THROW(B.SetHandle(reinterpret_cast<HBITMAP>(GetStockObject(BLACK_PEN))),
                 EInvalidGraphicOperation);
}

TEST_F(BitmapTest, BmpStreamsRoundTripEveryFormat) {
    std::vector<FormatCase> Cases = FormatCases();
    TMemoryStream S;
    std::vector<std::unique_ptr<TBitmap>> Written;
    for (const FormatCase& C : Cases) {
        Written.push_back(Stripes(C.Format, C.Exact, 5));
        Written.back()->SaveToStream(&S);
    }
    // Nine pixels need a second byte in each row, and the black one at column 8 sits in it.
    TBitmap Mono(9, 3);
    Mono.SetMonochrome(true);
    Mono.Canvas()->SetPixels(8, 2, clBlack);
    Mono.SaveToStream(&S);

    // Bitmaps back to back in one stream: each load stops right after its image.
    S.SetPosition(0);
    for (std::size_t I = 0; I < Cases.size(); ++I) {
        SCOPED_TRACE(Cases[I].BitCount);
        TBitmap Read;
        Read.LoadFromStream(&S);
        EXPECT_EQ(Read.PixelFormat(), Cases[I].Format);
        EXPECT_EQ(Read.ColorPixels(), Written[I]->ColorPixels());
    }
    TBitmap Read;
    Read.LoadFromStream(&S);
    EXPECT_EQ(Read.PixelFormat(), pf1bit);
    EXPECT_EQ(Read.ColorPixels(), Mono.ColorPixels());
    EXPECT_EQ(S.Position(), S.Size());

    // The file header is a real .bmp one.
    std::vector<std::uint8_t> Bytes = BmpBytes(*Written[5]);
    // Index 5 is the 24-bit case, which has no colour table, so the pixels follow the two headers
    // directly, at 14 + 40 = 54. Four pixels take 12 bytes a row, and five rows make a file of 114
    // bytes.
    BITMAPFILEHEADER File;
    std::memcpy(&File, Bytes.data(), sizeof(File));
    EXPECT_EQ(File.bfType, 0x4D42);
    EXPECT_EQ(File.bfSize, Bytes.size());
    EXPECT_EQ(File.bfOffBits, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER));
}

TEST_F(BitmapTest, LoadsTopDownCoreAndRunLengthEncodedImages) {
    // Puts the parts in file order and works out where the pixels start. For the run-length image
    // below that is 14 + 40 + 8 = 62, and the file is 66 bytes long. An image without a colour
    // table passes null and 0, which adds nothing.
    auto Header = [](std::vector<std::uint8_t>& Out, const void* Info, std::size_t InfoSize,
                     const void* Extra, std::size_t ExtraSize, const void* Bits,
                     std::size_t BitsSize) {
        BITMAPFILEHEADER F = {};
        F.bfType = 0x4D42;
        F.bfOffBits = static_cast<DWORD>(sizeof(F) + InfoSize + ExtraSize);
        F.bfSize = static_cast<DWORD>(F.bfOffBits + BitsSize);
        auto Put = [&](const void* P, std::size_t N) {
            Out.insert(Out.end(), static_cast<const std::uint8_t*>(P),
                       static_cast<const std::uint8_t*>(P) + N);
        };
        Put(&F, sizeof(F));
        Put(Info, InfoSize);
        Put(Extra, ExtraSize);
        Put(Bits, BitsSize);
    };

    // 24 bits, top-down: the first row in the file is the top row.
    {
        BITMAPINFOHEADER H = {sizeof(H), 1, -2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        // Each row has one pixel of three bytes, blue first, and one padding byte, so the second
        // row starts at byte 4.
        const std::uint8_t Bits[8] = {0, 0, 255, 0, 255, 0, 0, 0}; // red, then blue
        std::vector<std::uint8_t> Bytes;
        Header(Bytes, &H, sizeof(H), nullptr, 0, Bits, sizeof(Bits));
        TBitmap B;
        LoadBytes(B, Bytes);
        EXPECT_EQ(PixelOf(B, 0, 0), clRed);
        EXPECT_EQ(PixelOf(B, 0, 1), clBlue);
    }
    // The old core header with a three-byte colour table.
    {
        BITMAPCOREHEADER H = {sizeof(H), 2, 1, 1, 1};
        const RGBTRIPLE Table[2] = {{0, 0, 255}, {0, 255, 0}};
        // The highest bit is the leftmost pixel, and 0x40 is 01000000.
        const std::uint8_t Bits[4] = {0x40, 0, 0, 0}; // pixel 0 index 0, pixel 1 index 1
        std::vector<std::uint8_t> Bytes;
        Header(Bytes, &H, sizeof(H), Table, sizeof(Table), Bits, sizeof(Bits));
        TBitmap B;
        LoadBytes(B, Bytes);
        EXPECT_EQ(PixelOf(B, 0, 0), clRed);
        EXPECT_EQ(PixelOf(B, 1, 0), clLime);
    }
    // 8-bit run-length encoding: four pixels of index 1, end of bitmap.
    {
        const std::uint8_t Rle[] = {4, 1, 0, 1};
        BITMAPINFOHEADER H = {sizeof(H), 4, 1, 1, 8, BI_RLE8, sizeof(Rle), 0, 0, 2, 0};
        const RGBQUAD Table[2] = {{0, 0, 0, 0}, {255, 0, 0, 0}};
        std::vector<std::uint8_t> Bytes;
        Header(Bytes, &H, sizeof(H), Table, sizeof(Table), Rle, sizeof(Rle));
        TBitmap B;
        LoadBytes(B, Bytes);
        EXPECT_EQ(B.Width(), 4);
        EXPECT_EQ(PixelOf(B, 3, 0), clBlue);
    }
}

TEST_F(BitmapTest, MalformedImagesAreRefusedAndChangeNothing) {
    auto Good = Stripes(pf8bit, {clRed, clBlue});
    const std::vector<std::uint8_t> Valid = BmpBytes(*Good);
    // Copies the low Size bytes of Value over one header field, which relies on little-endian
    // order, and works on a copy so that each case differs from the valid image in one place.
    auto Patched = [&](std::size_t Offset, std::uint32_t Value, int Size) {
        std::vector<std::uint8_t> B = Valid;
        std::memcpy(&B[Offset], &Value, Size);
        return B;
    };
    const std::size_t Info = sizeof(BITMAPFILEHEADER);
    struct Case {
        const char* What;
        std::vector<std::uint8_t> Bytes;
    };
    // Offset 10 says where the pixels start, and 20 would put them inside the info header, which
    // ends at 54. 300 colours exceed the 256 that 8 bits can index. A row is two pixels and two
    // padding bytes, so cutting 3 bytes loses a real pixel and not just padding.
    const Case Cases[] = {
        {"signature", Patched(0, 0x4142, 2)},
        {"header size", Patched(Info, 20, 4)},
        {"negative width", Patched(Info + 4, 0xFFFFFFF0u, 4)},
        {"huge height", Patched(Info + 8, 0x7FFFFFFF, 4)},
        {"bit count", Patched(Info + 14, 7, 2)},
        {"planes", Patched(Info + 12, 2, 2)},
        {"compression", Patched(Info + 16, BI_JPEG, 4)},
        {"colours used", Patched(Info + 32, 300, 4)},
        {"bits before the header", Patched(10, 20, 4)},
        {"truncated", std::vector<std::uint8_t>(Valid.begin(), Valid.end() - 3)},
        {"empty", {}},
    };
    TBitmap B;
    B.Assign(Good.get());
    for (const Case& C : Cases) {
        // Both exception types count as a refusal, for a bad field or for a stream that ends
        // early; one of another type escapes and fails the test.
        try {
            LoadBytes(B, C.Bytes);
            ADD_FAILURE() << C.What << " was accepted";
        } catch (const EInvalidGraphic&) {
        } catch (const EReadError&) {
        }
        // B is not set up again between cases, so it must still hold the image assigned before the
        // loop after each refused load.
        EXPECT_EQ(B.Width(), 2) << C.What;
        EXPECT_EQ(PixelOf(B, 1, 0), clBlue) << C.What;
    }
}

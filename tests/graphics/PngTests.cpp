/*
 * Tests the PNG encoder by taking its output apart again. Chunks splits the bytes and checks the
 * framing and checksums, Inflate unpacks the image data with zlib, and the first test compares the
 * resulting rows with the bitmap's own pixels. The second test takes EncodePng's result as the
 * reference and expects the stream and file variants to write the same bytes.
 */
#include "Support.h"

#include "vcl/PngImage.h"

#include <zlib.h>

#include <cstring>

namespace {

// PNG numbers have their high byte first: the bytes 0, 0, 1, 2 give 258.
std::uint32_t U32(const std::uint8_t* P) {
    return (std::uint32_t(P[0]) << 24) | (std::uint32_t(P[1]) << 16) | (std::uint32_t(P[2]) << 8) |
           P[3];
}

struct Chunk {
    std::string Type;
    std::vector<std::uint8_t> Data;
};

// Splits a PNG into its chunks, checking each one's CRC.
std::vector<Chunk> Chunks(const std::vector<std::uint8_t>& Png) {
    std::vector<Chunk> Result;
    // The chunks begin after the 8-byte signature.
    std::size_t At = 8;
    // A chunk is 12 bytes plus its data: 4 for the length, 4 for the type and 4 for the CRC.
    while (At + 12 <= Png.size()) {
        const std::uint32_t Length = U32(&Png[At]);
        EXPECT_LE(At + 12 + Length, Png.size());
        // EXPECT_LE records a failure but does not stop, so this break keeps a wrong length from
        // reading past the end of the buffer.
        if (At + 12 + Length > Png.size()) break;
        const std::uint8_t* Type = &Png[At + 4];
        // The CRC covers the type and the data but not the length field, hence 4 + Length bytes
        // starting at Type.
        const uLong Crc = crc32(crc32(0, Z_NULL, 0), Type, 4 + Length);
        EXPECT_EQ(U32(Type + 4 + Length), Crc) << std::string(Type, Type + 4);
        Result.push_back({std::string(Type, Type + 4), {Type + 4, Type + 4 + Length}});
        At += 12 + Length;
    }
    EXPECT_EQ(At, Png.size());
    return Result;
}

std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& Data, std::size_t Expected) {
    // The spare byte lets output that is one byte too long show up in the returned size. Size goes
    // in as the capacity and comes back as the number of bytes written.
    std::vector<std::uint8_t> Out(Expected + 1);
    uLongf Size = static_cast<uLongf>(Out.size());
    EXPECT_EQ(uncompress(Out.data(), &Size, Data.data(), static_cast<uLong>(Data.size())), Z_OK);
    Out.resize(Size);
    return Out;
}

} // namespace

using Png = GdiLeakTest;

TEST_F(Png, EncodesTheBitmapsPixelsAsRgbRows) {
    auto B = FilledBitmap(5, 3, clWhite);
    // A TColor holds red in its low byte, so 0x123456 is red 0x56, green 0x34 and blue 0x12. Three
    // different values reveal swapped channels.
    B->Canvas()->SetPixels(0, 0, 0x123456);
    B->Canvas()->SetPixels(4, 2, clRed);
    const std::vector<std::uint8_t> Png = EncodePng(*B);
    const std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GE(Png.size(), 8u);
    EXPECT_EQ(std::memcmp(Png.data(), Signature, 8), 0);

    const std::vector<Chunk> C = Chunks(Png);
    ASSERT_EQ(C.size(), 3u);
    EXPECT_EQ(C[0].Type, "IHDR");
    EXPECT_EQ(C[1].Type, "IDAT");
    EXPECT_EQ(C[2].Type, "IEND");
    ASSERT_EQ(C[0].Data.size(), 13u);
    EXPECT_EQ(U32(&C[0].Data[0]), 5u);
    EXPECT_EQ(U32(&C[0].Data[4]), 3u);
    EXPECT_EQ(C[0].Data[8], 8) << "bit depth";
    EXPECT_EQ(C[0].Data[9], 2) << "colour type RGB";
    EXPECT_EQ(C[0].Data[12], 0) << "not interlaced";

    // Each row is a filter byte and 5 pixels of 3 bytes, 16 bytes in all, so the image unpacks to
    // 48.
    const std::size_t Row = 1 + 3 * 5;
    const std::vector<std::uint8_t> Raw = Inflate(C[1].Data, 3 * Row);
    ASSERT_EQ(Raw.size(), 3 * Row);
    for (int Y = 0; Y < 3; ++Y) {
        EXPECT_EQ(Raw[Y * Row], 0) << "filter type of row " << Y;
        for (int X = 0; X < 5; ++X) {
            const TColor Expected = PixelOf(*B, X, Y);
            const std::uint8_t* P = &Raw[Y * Row + 1 + 3 * X];
            EXPECT_EQ(RGB(P[0], P[1], P[2]), static_cast<COLORREF>(Expected)) << X << "," << Y;
        }
    }
    EXPECT_EQ(Raw[1], 0x56) << "red first";
}

TEST_F(Png, WritesToStreamsAndFiles) {
    auto B = FilledBitmap(4, 4, clNavy, pf8bit);
    const std::vector<std::uint8_t> Png = EncodePng(*B);
    TMemoryStream S;
    // The byte already in the stream shows that SavePng writes from the current position and
    // leaves earlier content alone.
    S.WriteBuffer("x", 1);
    SavePng(*B, S);
    ASSERT_EQ(S.Size(), static_cast<std::int64_t>(Png.size() + 1));
    EXPECT_EQ(std::memcmp(static_cast<const char*>(S.Memory()) + 1, Png.data(), Png.size()), 0);

    char Dir[MAX_PATH], Name[MAX_PATH];
    GetTempPathA(MAX_PATH, Dir);
    // With 0 as its number, GetTempFileName also creates the file, so SavePng has to replace an
    // existing one.
    GetTempFileNameA(Dir, "png", 0, Name);
    SavePng(*B, std::string(Name));
    TMemoryStream File;
    File.LoadFromFile(Name);
    // The file is deleted before the assertions, so a failed check does not leave it behind.
    DeleteFileA(Name);
    ASSERT_EQ(File.Size(), static_cast<std::int64_t>(Png.size()));
    EXPECT_EQ(std::memcmp(File.Memory(), Png.data(), Png.size()), 0);

    EXPECT_THROW(EncodePng(TBitmap()), EInvalidGraphicOperation);
    EXPECT_THROW(SavePng(*B, std::string(Dir) + "no such folder\\x.png"), EFCreateError);
}

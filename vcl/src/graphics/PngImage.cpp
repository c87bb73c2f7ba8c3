/*
 * Encodes a bitmap as an RGB PNG, using zlib for compression and checksums. EncodePng lays out the
 * pixels as raw rows, compresses them with Deflate and wraps the parts with PutChunk in the order
 * the format demands: header, data, end. Both forms of SavePng write that finished result, so an
 * encoding error leaves the target untouched.
 */
#include "vcl/PngImage.h"

#include <zlib.h>

namespace {

// PNG numbers have the high byte first: 300 is written as 00 00 01 2C.
void PutU32(std::vector<std::uint8_t>& Out, std::uint32_t V) {
    Out.push_back(static_cast<std::uint8_t>(V >> 24));
    Out.push_back(static_cast<std::uint8_t>(V >> 16));
    Out.push_back(static_cast<std::uint8_t>(V >> 8));
    Out.push_back(static_cast<std::uint8_t>(V));
}

// The array reference admits just four-letter literals; the closing zero is not written.
void PutChunk(std::vector<std::uint8_t>& Out, const char (&Type)[5],
              const std::vector<std::uint8_t>& Data) {
    PutU32(Out, static_cast<std::uint32_t>(Data.size()));
    // Taken after the length, which counts the data alone and is not part of the CRC.
    const std::size_t Start = Out.size();
    Out.insert(Out.end(), Type, Type + 4);
    Out.insert(Out.end(), Data.begin(), Data.end());
    // The CRC covers the chunk type and its data.
    uLong Crc = crc32(0L, Z_NULL, 0);
    Crc = crc32(Crc, Out.data() + Start, static_cast<uInt>(Out.size() - Start));
    PutU32(Out, static_cast<std::uint32_t>(Crc));
}

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& Raw) {
    z_stream Z = {};
    if (deflateInit(&Z, Z_DEFAULT_COMPRESSION) != Z_OK) throw EOutOfResources("zlib: deflateInit");
    // deflateBound gives the worst case, so one call with Z_FINISH can complete the stream.
    std::vector<std::uint8_t> Out(deflateBound(&Z, static_cast<uLong>(Raw.size())));
    Z.next_in = const_cast<Bytef*>(Raw.data());
    Z.avail_in = static_cast<uInt>(Raw.size());
    Z.next_out = Out.data();
    Z.avail_out = static_cast<uInt>(Out.size());
    const int Result = deflate(&Z, Z_FINISH);
    // Read total_out and free the zlib state before the test below, so a failure does not leak it.
    Out.resize(Z.total_out);
    deflateEnd(&Z);
    if (Result != Z_STREAM_END) throw EOutOfResources("zlib: deflate");
    return Out;
}

} // namespace

std::vector<std::uint8_t> EncodePng(const TBitmap& Bitmap) {
    if (Bitmap.Empty()) throw EInvalidGraphicOperation("Cannot save an empty bitmap as PNG");
    const int W = Bitmap.Width(), H = Bitmap.Height();
    const std::vector<TColor> Pixels = Bitmap.ColorPixels();

    // Every row starts with filter type 0: the bytes are stored as they are.
    std::vector<std::uint8_t> Raw;
    // One filter byte and three colour bytes per pixel: 2 by 2 pixels take 2 * (1 + 6) = 14 bytes.
    Raw.reserve(std::size_t(H) * (1 + 3 * std::size_t(W)));
    for (int Y = 0; Y < H; ++Y) {
        Raw.push_back(0);
        for (int X = 0; X < W; ++X) {
            const TColor C = Pixels[std::size_t(Y) * W + X];
            Raw.push_back(GetRValue(C));
            Raw.push_back(GetGValue(C));
            Raw.push_back(GetBValue(C));
        }
    }

    static const std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> Png(Signature, Signature + 8);
    std::vector<std::uint8_t> Header;
    PutU32(Header, static_cast<std::uint32_t>(W));
    PutU32(Header, static_cast<std::uint32_t>(H));
    // Bit depth 8, colour type 2 (RGB), deflate, adaptive filtering, no interlace.
    Header.insert(Header.end(), {8, 2, 0, 0, 0});
    PutChunk(Png, "IHDR", Header);
    PutChunk(Png, "IDAT", Deflate(Raw));
    PutChunk(Png, "IEND", {});
    return Png;
}

void SavePng(const TBitmap& Bitmap, TStream& Stream) {
    const std::vector<std::uint8_t> Png = EncodePng(Bitmap);
    Stream.WriteBuffer(Png.data(), static_cast<std::int64_t>(Png.size()));
}

void SavePng(const TBitmap& Bitmap, const std::string& FileName) {
    // Encoded before the file is created, so an empty bitmap throws without wiping an existing
    // file.
    const std::vector<std::uint8_t> Png = EncodePng(Bitmap);
    TFileStream Stream(FileName, fmCreate);
    Stream.WriteBuffer(Png.data(), static_cast<std::int64_t>(Png.size()));
}

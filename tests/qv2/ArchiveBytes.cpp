/*
 * Builds the bytes that archive tests feed on: repeatable sample contents, compressed pieces and
 * whole file records. The data makers depend only on size and seed, so a test gets the same bytes
 * on each run. Builder appends to one buffer and returns itself, so calls chain in the order the
 * bytes are to appear. A file record passes its contents through the block writer, which
 * compresses chunk by chunk and stores a chunk as it is when compression does not fit.
 */
#include "ArchiveBytes.h"

#include <zlib.h>

#include <algorithm>
#include <random>
#include <stdexcept>

namespace qv2test {

// Repeated words make this compress well. The last word is cut off where needed to reach exactly
// the requested size.
Bytes textData(std::size_t size, unsigned seed) {
    static const char* const words[] = {"archive", "volume", "the", "of",   "segment", "block",
                                        "chunk",   "data",   "a",   "file", "stamp",   "backup",
                                        "restore", "disk",   "and", "to",   "title",   "zlib"};
    std::mt19937 engine(seed);
    Bytes out;
    out.reserve(size);
    while (out.size() < size) {
        const std::string_view word = words[engine() % std::size(words)];
        for (char c : word)
            if (out.size() < size) out.push_back(static_cast<std::uint8_t>(c));
        if (out.size() < size) out.push_back(engine() % 11 == 0 ? '\n' : ' ');
    }
    return out;
}

Bytes randomData(std::size_t size, unsigned seed) {
    std::mt19937 engine(seed);
    Bytes out(size);
    for (auto& byte : out)
        byte = static_cast<std::uint8_t>(engine() >> 13);
    return out;
}

Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// The output buffer is one chunk long, so deflate reaches the stream's end only if the result fits
// in it. Otherwise the empty result tells the caller to store the chunk uncompressed.
Bytes deflateChunk(const Bytes& chunk, int level) {
    z_stream stream{};
    if (deflateInit(&stream, level) != Z_OK) throw std::runtime_error("deflateInit failed");
    Bytes out(qv2::kChunkSize);
    stream.next_in = const_cast<Bytef*>(chunk.data());
    stream.avail_in = static_cast<uInt>(chunk.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : Bytes();
}

// compressBound gives the worst case; compress2 then puts the real length into size.
Bytes zlibStream(const Bytes& data, int level) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

Builder& Builder::i32(std::int32_t value) {
    // Low byte first: 258 becomes 2, 1, 0, 0. Going through unsigned keeps the shifts well defined
    // for negative values.
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        data_.push_back(static_cast<std::uint8_t>(bits >> shift));
    return *this;
}

Builder& Builder::text(std::string_view bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
}

Builder& Builder::bytes(const Bytes& bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
}

Builder& Builder::blocks(const Bytes& data, int level) {
    for (std::size_t at = 0; at < data.size(); at += qv2::kChunkSize) {
        const auto first = data.begin() + static_cast<long>(at);
        const Bytes chunk(first,
                          first + static_cast<long>(std::min(data.size() - at, qv2::kChunkSize)));
        const Bytes packed = deflateChunk(chunk, level);
        // The sign of the length tells the forms apart: a 100-byte chunk stored as it is gets
        // -100, a packed one its positive packed size.
        if (packed.empty())
            i32(-static_cast<std::int32_t>(chunk.size())).bytes(chunk);
        else
            i32(static_cast<std::int32_t>(packed.size())).bytes(packed);
    }
    return *this;
}

// The closing zero ends the block list. No block can have that length, since chunks are never
// empty; empty data gives just the zero.
Builder& Builder::file(std::string_view name, std::int32_t stamp, const Bytes& data, int level) {
    return str(name).i32(stamp).signature().blocks(data, level).i32(0);
}

} // namespace qv2test

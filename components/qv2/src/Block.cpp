/*
 * Turns chunks of up to 16384 bytes into block records and back. A record is a length followed by
 * its bytes, and the sign of the length tells a zlib stream from bytes stored as they are.
 * Compressing falls back to storing when the stream does not fit the block's room; decoding
 * follows the flag that came with the record. A compressor or inflater keeps one zlib stream and
 * resets it for each block, so two threads must not share one.
 */
#include "qv2/Block.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace qv2 {

std::span<const std::uint8_t> EncodedBlock::record() const {
    // The length field counts too: a length of -300 gives a record of 304 bytes. The span points
    // into this block and shows new contents once the block is filled again.
    return {bytes_.data(), 4 + static_cast<std::size_t>(length_ < 0 ? -length_ : length_)};
}

void EncodedBlock::setLength(std::int32_t length) {
    length_ = length;
    const auto bits = static_cast<std::uint32_t>(length);
    for (int i = 0; i < 4; ++i)
        bytes_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// The stream is already in room(), where deflate wrote it; only the sizes remain to be recorded.
void EncodedBlock::setCompressed(std::size_t streamSize, std::size_t chunkSize) {
    chunkSize_ = chunkSize;
    setLength(static_cast<std::int32_t>(streamSize));
}

void EncodedBlock::setStored(std::span<const std::uint8_t> chunk) {
    // Overwrites whatever an unfinished deflate left there. The chunk must fit in room().
    std::memcpy(room().data(), chunk.data(), chunk.size());
    chunkSize_ = chunk.size();
    setLength(-static_cast<std::int32_t>(chunk.size()));
}

// zlib's internal state points back at its z_stream, so the stream lives on the heap, where moving
// the compressor leaves its address unchanged.
struct BlockCompressor::Stream {
    z_stream z{};
    explicit Stream(CompressionLevel level) {
        const int init = deflateInit(&z, static_cast<int>(level));
        if (init != Z_OK)
            throw CompressionError("deflate cannot start (zlib " + std::to_string(init) + ")");
    }
    ~Stream() { deflateEnd(&z); }
};

BlockCompressor::BlockCompressor(CompressionLevel level) : level_(level) {}
// Defaulted here rather than in the class because destroying the owned Stream needs its complete
// type.
BlockCompressor::~BlockCompressor() = default;
BlockCompressor::BlockCompressor(BlockCompressor&&) noexcept = default;
BlockCompressor& BlockCompressor::operator=(BlockCompressor&&) noexcept = default;

void BlockCompressor::compress(std::span<const std::uint8_t> chunk, EncodedBlock& out) {
    if (chunk.empty() || chunk.size() > kChunkSize)
        throw std::invalid_argument("a chunk holds 1 to 16384 bytes");
    if (!stream_)
        stream_ = std::make_unique<Stream>(level_);
    else if (deflateReset(&stream_->z) != Z_OK) {
        // Dropped so that the next call builds a new stream instead of resetting a broken one.
        stream_.reset();
        throw CompressionError("deflate cannot start again");
    }
    z_stream& stream = stream_->z;
    stream.next_in = const_cast<Bytef*>(chunk.data());
    stream.avail_in = static_cast<uInt>(chunk.size());
    const std::span<std::uint8_t> room = out.room();
    stream.next_out = room.data();
    stream.avail_out = static_cast<uInt>(room.size());
    const int result = deflate(&stream, Z_FINISH);
    // An unfinished stream is the stored case, not a fault.
    if (result == Z_STREAM_END) {
        // total_out starts from zero at each reset, so it is the size of this block's stream
        // alone.
        out.setCompressed(stream.total_out, chunk.size());
    } else if (result == Z_OK || result == Z_BUF_ERROR) {
        // The room ran out before the stream ended. A full chunk that does not shrink enough is
        // written unchanged, with length -16384.
        out.setStored(chunk);
    } else {
        throw CompressionError("deflate failed (zlib " + std::to_string(result) + ")");
    }
}

struct BlockInflater::Stream {
    z_stream z{};
    explicit Stream(std::int64_t offset) {
        const int init = inflateInit(&z);
        if (init != Z_OK)
            throw CompressionError("inflate cannot start (zlib " + std::to_string(init) + ")",
                                   offset);
    }
    ~Stream() { inflateEnd(&z); }
};

BlockInflater::BlockInflater() = default;
BlockInflater::~BlockInflater() = default;
BlockInflater::BlockInflater(BlockInflater&&) noexcept = default;
BlockInflater& BlockInflater::operator=(BlockInflater&&) noexcept = default;

void BlockInflater::inflate(std::span<const std::uint8_t> block, Chunk& out, std::int64_t offset) {
    // Cleared first, so that a stream that cannot start leaves an empty chunk and not the previous
    // block's bytes.
    out.size = 0;
    if (!stream_)
        stream_ = std::make_unique<Stream>(offset);
    else if (inflateReset(&stream_->z) != Z_OK) {
        stream_.reset();
        throw CompressionError("inflate cannot start again", offset);
    }
    z_stream& stream = stream_->z;
    stream.next_in = const_cast<Bytef*>(block.data());
    stream.avail_in = static_cast<uInt>(block.size());
    stream.next_out = out.bytes.data();
    stream.avail_out = static_cast<uInt>(kChunkSize);
    // Z_FINISH: a block is one whole stream, and zlib then needs no window of its own.
    const int result = ::inflate(&stream, Z_FINISH);
    const uInt unusedIn = stream.avail_in;
    const uInt roomLeft = stream.avail_out;
    // Set before the result is judged: a damaged block still hands over what it produced, even
    // when only the checksum at its end is wrong.
    out.size = kChunkSize - roomLeft;
    if (result == Z_STREAM_END) {
        if (unusedIn != 0) throw CompressionError("bytes follow the block's zlib stream", offset);
        if (out.size == 0) throw CompressionError("block inflates to nothing", offset);
        return;
    }
    // Z_BUF_ERROR says the single call could not finish, and the room left tells the cases apart:
    // with none left the output was used up, with some left the input ended too early.
    if (result == Z_BUF_ERROR && roomLeft == 0)
        throw CompressionError("block inflates beyond 16384 bytes", offset);
    if (result == Z_BUF_ERROR) throw CompressionError("block's zlib stream is incomplete", offset);
    throw CompressionError("block's zlib stream is corrupt (zlib " + std::to_string(result) + ")",
                           offset);
}

void BlockInflater::decode(const RawBlock& block, Chunk& out) {
    if (!block.stored) {
        inflate({block.bytes.data(), block.size}, out, block.offset);
        return;
    }
    // The reader holds a record's size to 16384 bytes, so the copy fits the chunk. Other callers
    // must keep to the same limit.
    std::memcpy(out.bytes.data(), block.bytes.data(), block.size);
    out.size = block.size;
}

} // namespace qv2

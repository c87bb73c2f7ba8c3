// One chunk of file contents as one block: a complete zlib stream, or the bytes as they are when
// deflate cannot finish within a chunk's room.
#pragma once

#include "qv2/Format.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace qv2 {

// Up to one chunk of file contents.
struct Chunk {
    std::array<std::uint8_t, kChunkSize> bytes;
    std::size_t size = 0;
    std::span<const std::uint8_t> data() const { return {bytes.data(), size}; }
};

// A block as it stands in the archive, before it is inflated.
struct RawBlock {
    std::array<std::uint8_t, kChunkSize> bytes;
    std::size_t size = 0;
    bool stored = false;
    std::int64_t offset = 0; // of its length field, for errors
};

class EncodedBlock {
public:
    // The block length field: positive for a zlib stream, negated chunk size for stored bytes.
    std::int32_t length() const { return length_; }
    bool stored() const { return length_ < 0; }
    std::span<const std::uint8_t> data() const { return record().subspan(4); }
    // Length field and data as they stand in the archive, so that a block is one write.
    std::span<const std::uint8_t> record() const;
    // Size of the chunk the block holds.
    std::size_t chunkSize() const { return chunkSize_; }

    // A compressor writes a block's data into its room, then says what it wrote: a zlib stream
    // of streamSize bytes for a chunk of chunkSize bytes, or the chunk stored as it is.
    std::span<std::uint8_t> room() { return {bytes_.data() + 4, kChunkSize}; }
    void setCompressed(std::size_t streamSize, std::size_t chunkSize);
    void setStored(std::span<const std::uint8_t> chunk);

private:
    void setLength(std::int32_t length);

    std::array<std::uint8_t, 4 + kChunkSize> bytes_;
    std::int32_t length_ = 0;
    std::size_t chunkSize_ = 0;
};

// Keeps one zlib stream and resets it for every block: setting a stream up and tearing it down
// per 16 KiB chunk costs more than the chunk where allocations are slow, and a reset stream
// gives the same bytes as a new one. One per thread.
class BlockCompressor {
public:
    explicit BlockCompressor(CompressionLevel level);
    ~BlockCompressor();
    BlockCompressor(BlockCompressor&&) noexcept;
    BlockCompressor& operator=(BlockCompressor&&) noexcept;
    CompressionLevel level() const { return level_; }
    // chunk holds 1 to kChunkSize bytes. Throws CompressionError when zlib fails.
    void compress(std::span<const std::uint8_t> chunk, EncodedBlock& out);

private:
    struct Stream;
    CompressionLevel level_;
    std::unique_ptr<Stream> stream_;
};

// The same for inflating.
class BlockInflater {
public:
    BlockInflater();
    ~BlockInflater();
    BlockInflater(BlockInflater&&) noexcept;
    BlockInflater& operator=(BlockInflater&&) noexcept;
    // Inflates one compressed block into out. On CompressionError out holds what inflate
    // produced before it failed (at most one chunk); offset only goes into the error.
    void inflate(std::span<const std::uint8_t> block, Chunk& out, std::int64_t offset);

    // The chunk a raw block holds: stored bytes as they are, a zlib stream inflated (as
    // inflate() does, errors included).
    void decode(const RawBlock& block, Chunk& out);

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
};

} // namespace qv2

// The benchmarks' peer: zlib over the same 16 KiB chunks as the archive, one complete stream per
// chunk and nothing else, stored as it is when deflate cannot finish within a chunk.
#pragma once

#include "Corpus.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

// Deflates one chunk of at most 16384 bytes into out (16384 bytes); the stream's size, or 0
// when it does not fit and the chunk is to be stored.
std::size_t rawDeflateChunk(const std::uint8_t* chunk, std::size_t size, int level,
                            std::uint8_t* out);
// Inflates one stream into out (room for at most 16384 bytes); the bytes it gave.
std::size_t rawInflateChunk(const std::uint8_t* stream, std::size_t size, std::uint8_t* out,
                            std::size_t room);

struct RawBlock {
    std::size_t offset;
    std::size_t size;
    bool stored;
};

struct RawOutput {
    std::vector<std::uint8_t> bytes;
    std::vector<RawBlock> blocks;
};

// Every file of the corpus in chunks, one after another.
RawOutput rawDeflate(const Corpus& corpus, int level);
// Into a buffer of the corpus's size; the bytes restored.
std::uint64_t rawInflate(const RawOutput& raw, std::vector<std::uint8_t>& into);

} // namespace bench

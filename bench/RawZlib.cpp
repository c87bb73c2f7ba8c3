/*
 * Runs plain zlib over corpus data one chunk at a time, so that each chunk can be inflated without
 * its neighbours. rawDeflate cuts every file into chunks, hands each to rawDeflateChunk and
 * records where the result landed. rawInflate walks those records in the same order and lays the
 * contents end to end. A packed size of 0 passes between the functions as the sign that a chunk is
 * kept raw.
 */
#include "RawZlib.h"

#include "qv2/Format.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace bench {

std::size_t rawDeflateChunk(const std::uint8_t* chunk, std::size_t size, int level,
                            std::uint8_t* out) {
    z_stream stream{};
    if (deflateInit(&stream, level) != Z_OK) throw std::runtime_error("deflateInit failed");
    stream.next_in = const_cast<Bytef*>(chunk);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out;
    // The limit decides what is stored raw: a stream needing 16385 bytes leaves deflate
    // unfinished, and 0 is returned.
    stream.avail_out = static_cast<uInt>(qv2::kChunkSize);
    const bool finished = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    deflateEnd(&stream);
    return finished ? stream.total_out : 0;
}

std::size_t rawInflateChunk(const std::uint8_t* data, std::size_t size, std::uint8_t* out,
                            std::size_t room) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw std::runtime_error("inflateInit failed");
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out;
    // Near the end of the caller's buffer room can be less than a chunk.
    stream.avail_out = static_cast<uInt>(std::min(qv2::kChunkSize, room));
    const bool finished = inflate(&stream, Z_FINISH) == Z_STREAM_END;
    inflateEnd(&stream);
    if (!finished) throw std::runtime_error("inflate failed");
    return stream.total_out;
}

RawOutput rawDeflate(const Corpus& corpus, int level) {
    RawOutput out;
    out.bytes.reserve(corpus.bytes() + (1 << 20));
    std::uint8_t buffer[qv2::kChunkSize];
    for (const CorpusFile& file : corpus.files) {
        // A file of 40000 bytes gives chunks of 16384, 16384 and 7232; an empty one gives no
        // block.
        for (std::size_t at = 0; at < file.data.size(); at += qv2::kChunkSize) {
            const std::size_t size = std::min(qv2::kChunkSize, file.data.size() - at);
            const std::size_t packed = rawDeflateChunk(file.data.data() + at, size, level, buffer);
            const std::uint8_t* data = packed != 0 ? buffer : file.data.data() + at;
            const std::size_t length = packed != 0 ? packed : size;
            // The offset is the length before the insert, so it must be taken first.
            out.blocks.push_back({out.bytes.size(), length, packed == 0});
            out.bytes.insert(out.bytes.end(), data, data + length);
        }
    }
    return out;
}

std::uint64_t rawInflate(const RawOutput& raw, std::vector<std::uint8_t>& into) {
    std::size_t at = 0;
    for (const RawBlock& block : raw.blocks) {
        const std::uint8_t* data = raw.bytes.data() + block.offset;
        if (block.stored) {
            std::memcpy(into.data() + at, data, block.size);
            at += block.size;
        } else {
            at += rawInflateChunk(data, block.size, into.data() + at, into.size() - at);
        }
    }
    return at;
}

} // namespace bench

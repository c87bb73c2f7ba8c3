// Test data and hand-made archive bytes, shared by the codec's and the component's tests.
#pragma once

#include "qv2/Format.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace qv2test {

using Bytes = std::vector<std::uint8_t>;

// Words and line breaks: compresses as text does.
Bytes textData(std::size_t size, unsigned seed = 1);
Bytes randomData(std::size_t size, unsigned seed = 1);
Bytes bytesOf(std::string_view text);

// One chunk compressed as the format does it, with zlib called directly; empty when deflate
// cannot finish within 16384 bytes.
Bytes deflateChunk(const Bytes& chunk, int level);
// A zlib stream of data made by zlib's one-shot call, outside the codec.
Bytes zlibStream(const Bytes& data, int level = 6);

// Archive bytes following (or breaking) the format's rules field by field.
class Builder {
public:
    Builder& i32(std::int32_t value);
    Builder& text(std::string_view bytes);
    Builder& bytes(const Bytes& bytes);
    Builder& str(std::string_view bytes) {
        return i32(static_cast<std::int32_t>(bytes.size())).text(bytes);
    }
    Builder& header(std::string_view title = "", std::int32_t total = 0, std::int32_t count = 0) {
        return str(title).i32(total).i32(count);
    }
    Builder& signature() { return text(qv2::kSignature); }
    // Blocks of data in chunks at a zlib level, stored when deflate cannot finish in a chunk.
    Builder& blocks(const Bytes& data, int level);
    // A whole file entry with one segment.
    Builder& file(std::string_view name, std::int32_t stamp, const Bytes& data, int level = 1);
    const Bytes& build() const { return data_; }

private:
    Bytes data_;
};

} // namespace qv2test

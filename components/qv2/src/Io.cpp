#include "qv2/Io.h"

#include <algorithm>
#include <cstring>

namespace qv2 {

void MemorySink::write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), bytes, bytes + size);
}

std::size_t MemorySource::read(void* data, std::size_t size) {
    const std::size_t count = std::min(size, bytes_.size() - position_);
    if (count != 0) std::memcpy(data, bytes_.data() + position_, count);
    position_ += count;
    return count;
}

void MemorySource::skip(std::int64_t count) {
    position_ += std::min(static_cast<std::size_t>(count), bytes_.size() - position_);
}

} // namespace qv2

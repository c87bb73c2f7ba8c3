/*
 * Provides sinks and sources in memory, and buffers that gather small reads and writes into larger
 * ones. The reading buffer holds its unread bytes between at_ and end_, so the source behind it
 * may stand further on than the caller has read. The writing buffer keeps its first used_ bytes
 * back until room is needed or it is flushed.
 */
#include "qv2/Io.h"

#include <algorithm>
#include <cstring>

namespace qv2 {

void MemorySink::write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), bytes, bytes + size);
}

std::size_t MemorySource::read(void* data, std::size_t size) {
    // position_ never passes the size, so the subtraction cannot wrap; at the end the count is 0.
    const std::size_t count = std::min(size, bytes_.size() - position_);
    if (count != 0) std::memcpy(data, bytes_.data() + position_, count);
    position_ += count;
    return count;
}

void MemorySource::skip(std::int64_t count) {
    position_ += std::min(static_cast<std::size_t>(count), bytes_.size() - position_);
}

std::size_t BufferedSource::read(void* data, std::size_t size) {
    auto* out = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        if (at_ == end_) {
            // A request as large as the buffer gains nothing from passing through it.
            if (size - done >= buffer_.size()) return done + source_.read(out + done, size - done);
            at_ = 0;
            end_ = source_.read(buffer_.data(), buffer_.size());
            if (end_ == 0) break;
        }
        const std::size_t count = std::min(size - done, end_ - at_);
        std::memcpy(out + done, buffer_.data() + at_, count);
        at_ += count;
        done += count;
    }
    return done;
}

void BufferedSource::skip(std::int64_t count) {
    const auto buffered = static_cast<std::int64_t>(end_ - at_);
    if (count <= buffered) {
        at_ += static_cast<std::size_t>(count);
        return;
    }
    // The buffered bytes count towards the skip: with 100 of them, skipping 250 moves the source
    // by 150.
    at_ = end_ = 0;
    source_.skip(count - buffered);
}

void BufferedSink::write(const void* data, std::size_t size) {
    // Older bytes go out first, which keeps the order even when the new ones bypass the buffer.
    if (used_ + size > buffer_.size()) writeBuffer();
    if (size >= buffer_.size()) {
        sink_.write(data, size);
        return;
    }
    std::memcpy(buffer_.data() + used_, data, size);
    used_ += size;
}

void BufferedSink::writeBuffer() {
    if (used_ == 0) return;
    sink_.write(buffer_.data(), used_);
    // Cleared only after the write, so the bytes are still held if the sink throws.
    used_ = 0;
}

void BufferedSink::flush() {
    writeBuffer();
    sink_.flush();
}

} // namespace qv2

// Byte sinks and sources the codec reads and writes through; the backup component adapts its
// streams to them, tests and tools use the memory forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qv2 {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes all bytes or throws; the codec lets the exception through to its caller.
    virtual void write(const void* data, std::size_t size) = 0;
    // Bytes held so far: the volume size limit is checked against it.
    virtual std::int64_t position() const = 0;
    // Hands on what a buffering sink still holds; failures throw.
    virtual void flush() {}
};

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to size bytes; fewer only at the end of the data. Failures throw.
    virtual std::size_t read(void* data, std::size_t size) = 0;
    // Advances by count bytes; the codec never asks for more than remain.
    virtual void skip(std::int64_t count) = 0;
    virtual std::int64_t position() const = 0;
    virtual std::int64_t size() const = 0;
    std::int64_t remaining() const { return size() - position(); }
};

class MemorySink final : public ByteSink {
public:
    void write(const void* data, std::size_t size) override;
    std::int64_t position() const override { return static_cast<std::int64_t>(bytes_.size()); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// Reads a span it does not own.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t read(void* data, std::size_t size) override;
    void skip(std::int64_t count) override;
    std::int64_t position() const override { return static_cast<std::int64_t>(position_); }
    std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// Reads its source in large pieces, ahead of what is asked: where every call to the system is
// slow, reading an archive field by field costs more than inflating its blocks. The source's own
// position runs ahead of position().
class BufferedSource final : public ByteSource {
public:
    explicit BufferedSource(ByteSource& source, std::size_t capacity = kDefaultCapacity)
        : source_(source), buffer_(capacity) {}
    std::size_t read(void* data, std::size_t size) override;
    void skip(std::int64_t count) override;
    std::int64_t position() const override {
        return source_.position() - static_cast<std::int64_t>(end_ - at_);
    }
    std::int64_t size() const override { return source_.size(); }

    static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 18;

private:
    ByteSource& source_;
    std::vector<std::uint8_t> buffer_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
};

// Collects writes into large pieces for its sink, which gets them when the buffer is full and on
// flush(); what is not flushed is dropped with the sink.
class BufferedSink final : public ByteSink {
public:
    explicit BufferedSink(ByteSink& sink, std::size_t capacity = BufferedSource::kDefaultCapacity)
        : sink_(sink), buffer_(capacity) {}
    void write(const void* data, std::size_t size) override;
    std::int64_t position() const override {
        return sink_.position() + static_cast<std::int64_t>(used_);
    }
    void flush() override;

private:
    void writeBuffer();

    ByteSink& sink_;
    std::vector<std::uint8_t> buffer_;
    std::size_t used_ = 0;
};

} // namespace qv2

#pragma once
// The archive codec's byte sinks and sources over the class library's streams.
#include "qv2/Io.h"
#include "vcl/Classes.h"

namespace backup {

// Writes through to Stream; position() counts the bytes written, which is what a volume holds.
// A file stream is written through its handle, so that a failing write raises EWriteError with
// the system's reason (a full disk, a lost share).
class TStreamSink final : public qv2::ByteSink {
public:
    explicit TStreamSink(TStream& Stream);
    void write(const void* Data, std::size_t Size) override;
    std::int64_t position() const override { return FWritten; }

private:
    TStream& FStream;
    THandleStream* FHandleStream;
    std::int64_t FWritten = 0;
};

// Reads Stream from its current position to the size it had when the source was made. A file
// stream is read through its handle, so that a failing read raises EReadError instead of
// looking like the end of the file.
class TStreamSource final : public qv2::ByteSource {
public:
    explicit TStreamSource(TStream& Stream);
    std::size_t read(void* Data, std::size_t Size) override;
    void skip(std::int64_t Count) override;
    std::int64_t position() const override { return FPosition; }
    std::int64_t size() const override { return FSize; }

private:
    TStream& FStream;
    THandleStream* FHandleStream;
    std::int64_t FPosition;
    std::int64_t FSize;
};

} // namespace backup

/*
 * Each adapter settles in its constructor, by a dynamic_cast, whether its bytes go through the
 * system handle or the stream's own methods. Both keep their own byte counts, so position() does
 * not ask the stream.
 */
#include "backup/StreamIo.h"

#include <algorithm>

namespace backup {

TStreamSink::TStreamSink(TStream& Stream)
    : FStream(Stream), FHandleStream(dynamic_cast<THandleStream*>(&Stream)) {}

void TStreamSink::write(const void* Data, std::size_t Size) {
    const auto Count = static_cast<std::int64_t>(Size);
    if (!FHandleStream) {
        FStream.WriteBuffer(Data, Count);
    } else {
        // A short write may set no error, and a code left by an earlier call would then be
        // reported as its reason.
        SetLastError(ERROR_SUCCESS);
        if (FileWrite(FHandleStream->Handle(), Data, Count) != Count) {
            // A write that stops short without an error has met the end of the disk.
            const DWORD Code = GetLastError();
            throw EWriteError(SysErrorMessage(Code == ERROR_SUCCESS ? ERROR_DISK_FULL : Code));
        }
    }
    FWritten += Count;
}

// A stream already positioned past its end gets that position as its size, so remaining() starts
// at 0 and not below.
TStreamSource::TStreamSource(TStream& Stream)
    : FStream(Stream), FHandleStream(dynamic_cast<THandleStream*>(&Stream)),
      FPosition(Stream.Position()), FSize(std::max(Stream.Size(), FPosition)) {}

std::size_t TStreamSource::read(void* Data, std::size_t Size) {
    const auto Wanted = static_cast<std::int64_t>(Size);
    std::int64_t Got;
    if (FHandleStream) {
        Got = FileRead(FHandleStream->Handle(), Data, Wanted);
        if (Got < 0) throw EReadError(SysErrorMessage(GetLastError()));
    } else {
        Got = FStream.Read(Data, Wanted);
    }
    FPosition += Got;
    return static_cast<std::size_t>(Got);
}

void TStreamSource::skip(std::int64_t Count) {
    if (FStream.Seek(Count, soFromCurrent) < 0) throw EReadError(SReadError);
    FPosition += Count;
}

} // namespace backup

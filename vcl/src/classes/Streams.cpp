// TStream and its handle, file and memory descendants.
#include "vcl/Classes.h"

#include <algorithm>
#include <cstring>

// ---- TStream ----

void TStream::ReadBuffer(void* Buffer, std::int64_t Count) {
    // A short read is a failure here: the caller gets all Count bytes or an EReadError. Zero skips
    // Read altogether, so an empty request succeeds even at the end of the stream.
    if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError(SReadError);
}

void TStream::WriteBuffer(const void* Buffer, std::int64_t Count) {
    if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError(SWriteError);
}

// Copies Count bytes from the source's current position, or, when Count is 0, rewinds the source
// and copies all of it. With Count 100000 the loop moves 61440 bytes, then 38560. Either side
// falling short raises through ReadBuffer or WriteBuffer, leaving the earlier pieces written.
std::int64_t TStream::CopyFrom(TStream* Source, std::int64_t Count) {
    if (Count == 0) {
        Source->SetPosition(0);
        Count = Source->Size();
    }
    constexpr std::int64_t MaxBufferSize = 0xF000;
    std::vector<std::uint8_t> Buffer(static_cast<std::size_t>(std::min(Count, MaxBufferSize)));
    for (std::int64_t Left = Count; Left > 0;) {
        std::int64_t Piece = std::min(Left, MaxBufferSize);
        Source->ReadBuffer(Buffer.data(), Piece);
        WriteBuffer(Buffer.data(), Piece);
        Left -= Piece;
    }
    return Count;
}

// Finds the size by seeking to the end and then restores the position. A descendant whose Seek
// calls Size for soFromEnd, as TMemoryStream's does, cannot use this version, because the two
// would call each other endlessly.
std::int64_t TStream::Size() {
    std::int64_t Pos = Seek(0, soFromCurrent);
    std::int64_t End = Seek(0, soFromEnd);
    Seek(Pos, soFromBeginning);
    return End;
}

void TStream::SetSize(std::int64_t) {}

// ---- THandleStream ----

std::int64_t THandleStream::Read(void* Buffer, std::int64_t Count) {
    std::int64_t Result = FileRead(FHandle, Buffer, Count);
    // A failed read looks like the end of the data to callers of Read; ReadBuffer turns it into an
    // exception.
    return Result < 0 ? 0 : Result;
}

std::int64_t THandleStream::Write(const void* Buffer, std::int64_t Count) {
    std::int64_t Result = FileWrite(FHandle, Buffer, Count);
    return Result < 0 ? 0 : Result;
}

std::int64_t THandleStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
    return FileSeek(FHandle, Offset, Origin);
}

// SetEndOfFile cuts or extends the file at the current file pointer, so the pointer has to be
// moved to NewSize first.
void THandleStream::SetSize(std::int64_t NewSize) {
    std::int64_t Pos = Position();
    if (Seek(NewSize, soFromBeginning) != NewSize || !SetEndOfFile(FHandle)) {
        // Fetched before the restoring Seek, which could overwrite the thread's last error.
        DWORD Code = GetLastError();
        Seek(Pos, soFromBeginning);
        throw EStreamError(SysErrorMessage(Code));
    }
    // From position 10 a resize to 100 returns to 10; from position 100 a resize to 40 stays at
    // 40, the new end.
    if (Pos < NewSize) Seek(Pos, soFromBeginning);
}

// ---- TFileStream ----

namespace {
std::string WithReason(const char* Msg, const std::string& FileName, DWORD Code) {
    return Format(SErrorReason, {Format(Msg, {FileName}), SysErrorMessage(Code)});
}
} // namespace

// The handle starts out invalid and is filled in by the body. If opening throws, the destructor
// does not run, so FileClose is not called for a failed open.
TFileStream::TFileStream(const std::string& FileName, std::uint16_t Mode)
    : THandleStream(InvalidHandleValue), FFileName(FileName) {
    if (Mode == fmCreate) {
        FHandle = FileCreate(FileName);
        if (FHandle == InvalidHandleValue)
            throw EFCreateError(WithReason(SFCreateError, FileName, GetLastError()));
    } else {
        FHandle = FileOpen(FileName, Mode);
        if (FHandle == InvalidHandleValue)
            throw EFOpenError(WithReason(SFOpenError, FileName, GetLastError()));
    }
}

TFileStream::~TFileStream() {
    FileClose(FHandle);
}

// ---- TMemoryStream ----

std::int64_t TMemoryStream::Read(void* Buffer, std::int64_t Count) {
    // Seek permits positions beyond the end, so the test is >= rather than equality.
    if (Count <= 0 || FPosition >= Size()) return 0;
    std::int64_t Piece = std::min(Count, Size() - FPosition);
    std::memcpy(Buffer, FData.data() + FPosition, static_cast<std::size_t>(Piece));
    FPosition += Piece;
    return Piece;
}

std::int64_t TMemoryStream::Write(const void* Buffer, std::int64_t Count) {
    if (Count <= 0) return 0;
    std::int64_t End = FPosition + Count;
    // Writing inside the data overwrites it without changing the size. With size 4 and position 6,
    // writing 2 bytes grows the data to 8 and leaves bytes 4 and 5 zero.
    if (End > Size()) SetSize(End);
    std::memcpy(FData.data() + FPosition, Buffer, static_cast<std::size_t>(Count));
    FPosition = End;
    return Count;
}

std::int64_t TMemoryStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
    std::int64_t Base = Origin == soFromBeginning ? 0
                        : Origin == soFromCurrent ? FPosition
                                                  : Size();
    // A target before the start is refused with -1 and the position stays as it was.
    if (Base + Offset < 0) return -1;
    FPosition = Base + Offset;
    return FPosition;
}

void TMemoryStream::SetSize(std::int64_t NewSize) {
    if (NewSize < 0) throw EStreamError(SMemoryStreamError);
    try {
        FData.resize(static_cast<std::size_t>(NewSize));
    } catch (const std::bad_alloc&) {
        throw EStreamError(SMemoryStreamError);
    } catch (const std::length_error&) {
        throw EStreamError(SMemoryStreamError);
    }
    // Shrinking pulls the position back to the new end; growing leaves it alone.
    if (FPosition > NewSize) FPosition = NewSize;
}

void TMemoryStream::Clear() {
    FData.clear();
    // clear() alone keeps the capacity; this asks the vector to give the memory back.
    FData.shrink_to_fit();
    FPosition = 0;
}

// Takes the whole source regardless of its position, replaces the current contents and ends
// rewound, ready for reading.
void TMemoryStream::LoadFromStream(TStream* Stream) {
    Stream->SetPosition(0);
    std::int64_t Count = Stream->Size();
    SetSize(Count);
    if (Count != 0) Stream->ReadBuffer(FData.data(), Count);
    FPosition = 0;
}

// Writes all the data whatever FPosition is, and leaves FPosition unchanged.
void TMemoryStream::SaveToStream(TStream* Stream) const {
    Stream->WriteBuffer(FData.data(), static_cast<std::int64_t>(FData.size()));
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&Stream);
}

void TMemoryStream::SaveToFile(const std::string& FileName) const {
    TFileStream Stream(FileName, fmCreate);
    SaveToStream(&Stream);
}

// ---- TStringStream ----

TStringStream::TStringStream(std::string_view AString) {
    WriteString(AString);
    SetPosition(0);
}

std::string TStringStream::DataString() const {
    return std::string(FData.begin(), FData.end());
}

std::string TStringStream::ReadString(std::int64_t Count) {
    // Clamps the request to what remains; a position past the end or a negative Count yields an
    // empty string.
    std::int64_t Available = std::max<std::int64_t>(0, std::min(Count, Size() - FPosition));
    std::string R(static_cast<std::size_t>(Available), '\0');
    Read(R.data(), Available);
    return R;
}

void TStringStream::WriteString(std::string_view AString) {
    WriteBuffer(AString.data(), static_cast<std::int64_t>(AString.size()));
}

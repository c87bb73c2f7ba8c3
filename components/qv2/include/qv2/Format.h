// Constants, errors and small helpers of the archive format that writer, reader and the backup
// component share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qv2 {

// Chunk size of file contents and the largest block the reader accepts.
inline constexpr std::size_t kChunkSize = 16384;
// A writer ends a segment once the volume holds this much less than its maximum size.
inline constexpr std::int64_t kVolumeReserve = 16484;
// Below this a continuation volume can never take a block and a backup would never end.
inline constexpr std::int32_t kMinVolumeSize = 16489;

inline constexpr std::string_view kSignature{"QV2\0", 4};
inline constexpr std::string_view kFileListName = "FILE:LIST";
inline constexpr std::string_view kContinuationPrefix = "NEXT:DISK";
inline constexpr std::size_t kContinuationNameLength = 12;

// zlib levels behind the component's CompressionLevel property.
enum class CompressionLevel : int { Fastest = 1, None = 0, Default = -1, Max = 9 };

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The archive's structure is wrong; offset is the source position of the offending field.
class FormatError : public Error {
public:
    enum class Fault {
        Truncated,      // a field or block runs past the end of the data
        BadSignature,   // a data segment does not start with the signature
        BadLength,      // a length that cannot be right (negative, zero, too large)
        BadContinuation // a malformed continuation record, or one where none may stand
    };
    FormatError(Fault fault, std::int64_t offset, const std::string& detail);
    Fault fault() const { return fault_; }
    std::int64_t offset() const { return offset_; }

private:
    Fault fault_;
    std::int64_t offset_;
};

// zlib refused: a stream could not be set up, deflate failed, or a block does not inflate to a
// chunk. offset is the source position of the block for reads, -1 for writes.
class CompressionError : public Error {
public:
    explicit CompressionError(const std::string& detail, std::int64_t offset = -1);
    std::int64_t offset() const { return offset_; }

private:
    std::int64_t offset_;
};

// Local time in the packed form of a FAT directory entry; stamps order as signed integers.
struct DosDateTime {
    int year = 1980; // 1980 to 2107
    int month = 1;   // 1 to 12
    int day = 1;     // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0; // stored in units of two seconds: an odd second is rounded down
    bool operator==(const DosDateTime&) const = default;
};

// Throws std::out_of_range for a field the packed form cannot hold.
std::int32_t packDosDateTime(const DosDateTime& time);
DosDateTime unpackDosDateTime(std::int32_t stamp);

// The three digits of a continuation record: the volume number modulo 1000, zero-padded.
std::string volumeDigits(int volume);
// Name of the volume announced by digits: the extension of the previous volume's name replaced.
std::string nextVolumeName(std::string_view previousName, std::string_view digits);
// One line of the file-ID list, with its CR LF.
std::string fileIdLine(std::string_view path, std::int32_t stamp, std::int64_t size);

} // namespace qv2

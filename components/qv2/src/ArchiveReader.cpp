/*
 * Parses an archive front to back: the header, then entries, each file entry followed by a signed
 * segment of blocks that a zero length ends. A length is checked against its limits and against
 * what the source still holds before its bytes are read, and a breach leaves as a FormatError that
 * carries the field's offset. Nothing is read twice, so callers take the parts in the order they
 * are stored. The current volume number and whether a file has been seen carry over between
 * entries and decide which continuation records are accepted.
 */
#include "qv2/ArchiveReader.h"

#include <cstdlib>
#include <cstring>

namespace qv2 {

using Fault = FormatError::Fault;

ArchiveReader::ArchiveReader(ByteSource& source, Volumes volumes)
    : source_(&source), volumes_(volumes) {}

// Any short count is taken as the end of the data, so a source must fill the request whenever it
// can. The offset reported is where the field starts, not where its bytes ran out.
void ArchiveReader::readExactly(void* data, std::size_t size, std::int64_t fieldOffset,
                                const char* what) {
    if (source_->read(data, size) != size)
        throw FormatError(Fault::Truncated, fieldOffset, std::string(what) + " is cut short");
}

std::int32_t ArchiveReader::readInt32() {
    std::uint8_t bytes[4];
    readExactly(bytes, sizeof bytes, position(), "an integer field");
    // Assembled in little-endian order whatever the host: 00 40 00 00 gives 16384. The unsigned
    // casts keep a top byte of 0x80 or more from overflowing a signed shift.
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
        static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
}

std::string ArchiveReader::readString(std::int32_t length, std::int64_t fieldOffset,
                                      const char* what) {
    if (length < 0)
        throw FormatError(Fault::BadLength, fieldOffset,
                          std::string(what) + " length " + std::to_string(length));
    // Checked before allocating: a length field cannot make us reserve more than the data.
    if (length > source_->remaining())
        throw FormatError(Fault::Truncated, fieldOffset,
                          std::string(what) + " of " + std::to_string(length) +
                              " bytes is longer than what remains");
    std::string text(static_cast<std::size_t>(length), '\0');
    readExactly(text.data(), text.size(), fieldOffset, what);
    return text;
}

ArchiveHeader ArchiveReader::readHeader() {
    ArchiveHeader header;
    readHeader(header);
    return header;
}

// Fills the caller's header field by field, so what was read before a fault is still there after
// the exception.
void ArchiveReader::readHeader(ArchiveHeader& header) {
    const std::int64_t offset = position();
    header.title = readString(readInt32(), offset, "the title");
    header.totalSize = readInt32();
    header.fileCount = readInt32();
}

Entry ArchiveReader::readEntry() {
    Entry entry;
    entry.offset = position();
    const std::int32_t length = readInt32();
    // The end marker is a zero length with nothing after it; the entry goes back with its default
    // kind and only its offset set.
    if (length == 0) return entry;
    entry.name = readString(length, entry.offset, "the name");
    // The prefix alone decides the kind. A continuation record has no stamp after its name, so
    // reading one for it would eat into what follows.
    if (!entry.name.starts_with(kContinuationPrefix)) {
        entry.kind = Entry::Kind::File;
        entry.stamp = readInt32();
        fileSeen_ = true;
        return entry;
    }
    if (volumes_ == Volumes::Single)
        throw FormatError(Fault::BadContinuation, entry.offset,
                          "a one-volume archive holds no continuation record");
    // Only a file's data can go on in the next volume.
    if (!fileSeen_)
        throw FormatError(Fault::BadContinuation, entry.offset,
                          "no file precedes the continuation record");
    entry.digits = entry.name.substr(kContinuationPrefix.size());
    const bool digits = entry.digits.size() == 3 &&
                        entry.digits.find_first_not_of("0123456789") == std::string::npos;
    if (entry.name.size() != kContinuationNameLength || !digits)
        throw FormatError(Fault::BadContinuation, entry.offset,
                          "the record does not name a volume in three digits");
    // Writers number volumes one by one; any other number could lead a restore in circles.
    if (entry.digits != volumeDigits(volume_ + 1))
        throw FormatError(Fault::BadContinuation, entry.offset,
                          "the record must name volume " + volumeDigits(volume_ + 1));
    entry.kind = Entry::Kind::Continuation;
    // volume_ itself advances in continueOn, once the caller has the next volume. The number goes
    // on counting where the digits wrap: volume 1000 is recorded as 000.
    entry.volume = volume_ + 1;
    return entry;
}

void ArchiveReader::beginSegment() {
    const std::int64_t offset = position();
    char signature[4];
    readExactly(signature, sizeof signature, offset, "the segment signature");
    if (std::memcmp(signature, kSignature.data(), sizeof signature) != 0)
        throw FormatError(Fault::BadSignature, offset, "a data segment must begin with QV2 and 0");
}

// The sign is the flag and the magnitude the size: -300 announces 300 bytes stored as they are,
// 300 a zlib stream of that length, 0 the terminator. offset is taken before the length is read,
// so later faults of the block point at its start.
std::int32_t ArchiveReader::readBlockLength(bool& stored, std::int64_t& offset) {
    offset = position();
    const std::int32_t length = readInt32();
    stored = length < 0;
    // In 64 bits: the most negative length has no 32-bit magnitude.
    const std::int64_t magnitude = std::llabs(static_cast<long long>(length));
    if (magnitude > static_cast<std::int64_t>(kChunkSize))
        throw FormatError(Fault::BadLength, offset,
                          "block length " + std::to_string(length) + " exceeds 16384");
    if (magnitude > source_->remaining())
        throw FormatError(Fault::Truncated, offset,
                          "block of " + std::to_string(magnitude) +
                              " bytes is longer than what remains");
    return static_cast<std::int32_t>(magnitude);
}

bool ArchiveReader::readBlock(Chunk& out) {
    if (!readRawBlock(raw_)) return false;
    // The whole record has been consumed by now, so after a CompressionError the reader already
    // stands at the next block and the caller can go on.
    inflater_.decode(raw_, out);
    return true;
}

bool ArchiveReader::readRawBlock(RawBlock& out) {
    const std::int32_t size = readBlockLength(out.stored, out.offset);
    // At the terminator only stored and offset have been set; size and bytes still hold what an
    // earlier call left.
    if (size == 0) return false;
    out.size = static_cast<std::size_t>(size);
    readExactly(out.bytes.data(), out.size, out.offset,
                out.stored ? "a stored block" : "a compressed block");
    return true;
}

bool ArchiveReader::skipBlock() {
    bool stored = false;
    std::int64_t offset = 0;
    const std::int32_t size = readBlockLength(stored, offset);
    if (size == 0) return false;
    // The size was checked against what remains, so this cannot run past the end of the source.
    source_->skip(size);
    return true;
}

// Consumes the length it tests: after false the reader stands past a block's length field, and
// that block can no longer be read with readBlock.
bool ArchiveReader::atTerminator() {
    bool stored = false;
    std::int64_t offset = 0;
    return readBlockLength(stored, offset) == 0;
}

// Reads nothing itself: the next read starts wherever the new volume stands. Only its address is
// kept, so it must outlive the reading.
void ArchiveReader::continueOn(ByteSource& nextVolume) {
    source_ = &nextVolume;
    ++volume_;
}

} // namespace qv2

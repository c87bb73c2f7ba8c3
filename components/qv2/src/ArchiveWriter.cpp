/*
 * Writes the parts of an archive to a sink in the order the caller asks for them: the header, then
 * name, stamp, signature, blocks and terminator for each file, and the end marker last. That order
 * is not checked here. A caller that splits an archive asks for room before an entry or a block;
 * when a block finds none, it ends the segment, writes the continuation record and only then
 * switches sinks.
 */
#include "qv2/ArchiveWriter.h"

#include <limits>
#include <stdexcept>

namespace qv2 {

namespace {

std::int32_t lengthOf(std::string_view text, const char* what) {
    // Tested before the cast, which would otherwise turn an oversized length into a wrong or
    // negative one.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::invalid_argument(std::string(what) + " is too long for the archive");
    return static_cast<std::int32_t>(text.size());
}

} // namespace

ArchiveWriter::ArchiveWriter(ByteSink& sink, std::int32_t maxVolumeSize)
    : sink_(&sink), maxVolumeSize_(maxVolumeSize) {
    // Zero stands for a single volume without a limit.
    if (maxVolumeSize != 0 && maxVolumeSize < kMinVolumeSize)
        throw std::invalid_argument("a volume of " + std::to_string(maxVolumeSize) +
                                    " bytes has no room for a block");
}

void ArchiveWriter::writeInt32(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
        static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
    sink_->write(bytes, sizeof bytes);
}

void ArchiveWriter::writeBytes(std::string_view bytes) {
    if (!bytes.empty()) sink_->write(bytes.data(), bytes.size());
}

void ArchiveWriter::writeHeader(const ArchiveHeader& header) {
    writeInt32(lengthOf(header.title, "the title"));
    writeBytes(header.title);
    writeInt32(header.totalSize);
    writeInt32(header.fileCount);
}

void ArchiveWriter::writeEntryName(std::string_view name) {
    // Both refusals keep entries distinct from other records: a zero length reads as the end
    // marker, and the prefix announces a continuation.
    if (name.empty()) throw std::invalid_argument("an entry needs a name");
    if (name.starts_with(kContinuationPrefix))
        throw std::invalid_argument("an entry name cannot begin with NEXT:DISK");
    writeInt32(lengthOf(name, "the name"));
    writeBytes(name);
}

void ArchiveWriter::writeStamp(std::int32_t stamp) {
    writeInt32(stamp);
}

void ArchiveWriter::beginSegment() {
    writeBytes(kSignature);
    // The count covers signatures and block records, length fields included, but not names,
    // stamps, terminators or markers.
    contentBytes_ += static_cast<std::int64_t>(kSignature.size());
}

bool ArchiveWriter::hasRoomForBlock() const {
    // Looks at where the block would start, not at its size, so the reserve has to cover a whole
    // block and the records that close the volume.
    return maxVolumeSize_ == 0 || sink_->position() < maxVolumeSize_ - kVolumeReserve;
}

// No block is counted, and an exact fit is accepted. A name of 10 bytes needs 4 + 10 + 4 + 4 + 4 +
// 4 + 12 = 42 bytes.
bool ArchiveWriter::hasRoomForEntry(std::size_t nameLength) const {
    // Name length, name, stamp, signature, terminator, then the continuation record.
    const auto needed = static_cast<std::int64_t>(4 + nameLength + 4 + kSignature.size() + 4 + 4 +
                                                  kContinuationNameLength);
    return maxVolumeSize_ == 0 || sink_->position() + needed <= maxVolumeSize_;
}

void ArchiveWriter::writeBlock(const EncodedBlock& block) {
    const auto record = block.record();
    sink_->write(record.data(), record.size());
    contentBytes_ += static_cast<std::int64_t>(record.size());
}

void ArchiveWriter::endSegment() {
    writeInt32(0);
}

void ArchiveWriter::writeContinuation(int volume) {
    if (volume < 2) throw std::invalid_argument("continuation volumes are numbered from 2");
    writeInt32(static_cast<std::int32_t>(kContinuationNameLength));
    writeBytes(kContinuationPrefix);
    writeBytes(volumeDigits(volume));
}

// contentBytes_ runs on across volumes, while room is measured by the new sink's own position.
void ArchiveWriter::continueOn(ByteSink& nextVolume) {
    sink_ = &nextVolume;
}

void ArchiveWriter::writeEndMarker() {
    // The same four zero bytes as a segment's terminator; only their place, where a name length is
    // due, makes them the end marker.
    writeInt32(0);
}

} // namespace qv2

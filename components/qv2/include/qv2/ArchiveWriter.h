// Writes an archive field by field; the caller decides what goes where and when a volume ends.
#pragma once

#include "qv2/Block.h"
#include "qv2/Io.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qv2 {

struct ArchiveHeader {
    std::string title;
    std::int32_t totalSize = 0;
    std::int32_t fileCount = 0;
    bool operator==(const ArchiveHeader&) const = default;
};

// A file's contents: writeEntryName, writeStamp, then per volume part beginSegment, writeBlock
// while hasRoomForBlock(), endSegment; when the file goes on, writeContinuation and
// continueOn(the next volume). Write failures of the sink pass through unchanged.
class ArchiveWriter {
public:
    // maxVolumeSize 0 for one volume, otherwise at least kMinVolumeSize (std::invalid_argument).
    explicit ArchiveWriter(ByteSink& sink, std::int32_t maxVolumeSize = 0);

    void writeHeader(const ArchiveHeader& header);
    // A stored name, or kFileListName. Rejects an empty name and one a reader would take for a
    // continuation record (std::invalid_argument).
    void writeEntryName(std::string_view name);
    void writeStamp(std::int32_t stamp);
    void beginSegment();
    // False once the volume is too full for another block: end the segment and continue.
    bool hasRoomForBlock() const;
    // Whether an entry with a name of nameLength bytes, its stamp and an empty segment still
    // leave room for a continuation record. When not, the caller continues the file whose
    // segment ended last in the next volume (an empty segment there) and writes the entry
    // after it, so that no volume grows past its maximum size.
    bool hasRoomForEntry(std::size_t nameLength) const;
    void writeBlock(const EncodedBlock& block);
    void endSegment();
    // Announces volume number volume (2 or more) after the segment just ended.
    void writeContinuation(int volume);
    void continueOn(ByteSink& nextVolume);
    void writeEndMarker();

    // Signatures plus block lengths and block data: the archive's share that compression sizes.
    std::int64_t contentBytes() const { return contentBytes_; }

private:
    void writeInt32(std::int32_t value);
    void writeBytes(std::string_view bytes);

    ByteSink* sink_;
    std::int32_t maxVolumeSize_;
    std::int64_t contentBytes_ = 0;
};

} // namespace qv2

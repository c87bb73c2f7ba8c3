// Reads an archive field by field with every length checked against what the source still holds
// and against the chunk size: malformed input gives FormatError or CompressionError, never a read
// past a buffer or an allocation beyond the source's size.
#pragma once

#include "qv2/ArchiveWriter.h"
#include "qv2/Block.h"
#include "qv2/Io.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv2 {

struct Entry {
    enum class Kind { File, Continuation, End };
    Kind kind = Kind::End;
    std::string name;       // the stored name, or the continuation record's marker
    std::int32_t stamp = 0; // File only
    std::string digits;     // Continuation only: the next volume's three digits
    int volume = 0;         // Continuation only: the next volume's whole number (1002, not 002)
    std::int64_t offset = 0;
};

// readHeader, then readEntry until End; after a File entry read its segment (beginSegment, then
// readBlock or skipBlock until false); after a Continuation entry continueOn(the next volume),
// whose segment continues the same file. A segment can also be read on its own.
class ArchiveReader {
public:
    // Stream archives are one volume: a continuation record there is a FormatError.
    enum class Volumes { Single, Multiple };
    explicit ArchiveReader(ByteSource& source, Volumes volumes = Volumes::Single);

    ArchiveHeader readHeader();
    // The same into header, which keeps the fields read before a failure (the title of an archive
    // cut short in its counts).
    void readHeader(ArchiveHeader& header);
    Entry readEntry();
    void beginSegment();
    // False at the segment terminator. On CompressionError out holds what inflate produced.
    bool readBlock(Chunk& out);
    // The same without inflating: the block as it stands, for inflating elsewhere.
    bool readRawBlock(RawBlock& out);
    bool skipBlock();
    // Reads the next block length: whether it is the terminator. A segment whose next block
    // length has been read this way cannot be read on (a stopped run looks no further).
    bool atTerminator();
    void continueOn(ByteSource& nextVolume);

    std::int64_t position() const { return source_->position(); }

private:
    std::int32_t readInt32();
    std::string readString(std::int32_t length, std::int64_t fieldOffset, const char* what);
    void readExactly(void* data, std::size_t size, std::int64_t fieldOffset, const char* what);
    // Reads a block length; 0 at the terminator, otherwise the magnitude after checks.
    std::int32_t readBlockLength(bool& stored, std::int64_t& offset);

    ByteSource* source_;
    Volumes volumes_;
    bool fileSeen_ = false;
    int volume_ = 1; // the number of the volume being read
    RawBlock raw_;
    BlockInflater inflater_;
};

} // namespace qv2

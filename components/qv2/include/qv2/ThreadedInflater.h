// Inflates the blocks of a segment on workers while the caller writes them in order: every block
// is a complete zlib stream of its own, so it inflates without the blocks before it.
#pragma once

#include "qv2/ArchiveReader.h"
#include "qv2/Block.h"
#include "qv2/OrderedWorkers.h"

#include <exception>
#include <vector>

namespace qv2 {

class ThreadedInflater {
public:
    // threads >= 1 workers, kept for every segment of a run.
    explicit ThreadedInflater(unsigned threads);

    // Starts on the segment whose blocks follow at reader's position (past its signature),
    // dropping what was read ahead of another one.
    void begin(ArchiveReader& reader);
    // As reader.readBlock(): false at the terminator; otherwise out points at the block's chunk,
    // valid until the next call. Each block, and each fault, comes exactly where the reader
    // would give it: a record that cannot be read ahead throws when its turn comes, and a
    // CompressionError leaves out at what inflate produced. Reads ahead from the reader as far
    // as the workers take blocks, never past the terminator.
    bool readBlock(const Chunk*& out);
    // Whether the next readBlock would give false: every block has been taken and the
    // terminator follows.
    bool atTerminator();

private:
    struct Slot {
        RawBlock raw;
        Chunk chunk;
        std::exception_ptr error; // of decoding raw into chunk
    };
    void readAhead();
    // The segment's first block and the record after it: a segment of that one block (every
    // file of up to a chunk) is inflated here, as handing it to a worker and back costs more
    // than inflating it.
    void readFirstBlocks();

    // Before the workers, which use them until they stop.
    std::vector<Slot> slots_;
    OrderedWorkers workers_;
    ArchiveReader* reader_ = nullptr;
    bool ended_ = false;           // the terminator was read
    std::exception_ptr readFault_; // where reading ahead stopped, after the pending blocks
    bool atFirstBlock_ = false;    // of the segment, not read yet
    RawBlock second_;              // the record after the first block, read to see the end
    BlockInflater inflater_;       // for a segment of one block
    Slot single_;                  // that block, inflated here
    bool singleReady_ = false;     // and not taken yet
};

} // namespace qv2

// Compresses files' chunks in order. The threaded form compresses ahead on workers while the
// caller writes finished blocks; every chunk stands alone, so its output is byte-identical.
#pragma once

#include "qv2/Block.h"
#include "qv2/Io.h"
#include "qv2/OrderedWorkers.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace qv2 {

// Use: while pending() < capacity(), fill chunkBuffer() and submit() its size; take() hands out
// the oldest submitted chunk's block. The block and the buffer stay valid until the next call.
class ChunkCompressor {
public:
    virtual ~ChunkCompressor() = default;
    virtual std::size_t capacity() const = 0;
    virtual std::size_t pending() const = 0;
    virtual std::span<std::uint8_t> chunkBuffer() = 0;
    // size is 1 to kChunkSize.
    virtual void submit(std::size_t size) = 0;
    // Throws the chunk's CompressionError, if any.
    virtual const EncodedBlock& take() = 0;
    // Drops every pending chunk: a stopped run, or a file given up.
    virtual void clear() = 0;
};

class SerialChunkCompressor final : public ChunkCompressor {
public:
    explicit SerialChunkCompressor(CompressionLevel level) : compressor_(level) {}
    std::size_t capacity() const override { return 1; }
    std::size_t pending() const override { return pending_ ? 1 : 0; }
    std::span<std::uint8_t> chunkBuffer() override;
    void submit(std::size_t size) override;
    const EncodedBlock& take() override;
    void clear() override { pending_ = false; }

private:
    BlockCompressor compressor_;
    Chunk chunk_;
    EncodedBlock block_;
    bool pending_ = false;
};

class ThreadedChunkCompressor final : public ChunkCompressor {
public:
    // threads >= 1 workers; capacity() is a few chunks per worker.
    ThreadedChunkCompressor(CompressionLevel level, unsigned threads);

    std::size_t capacity() const override { return workers_.capacity(); }
    std::size_t pending() const override { return workers_.pending(); }
    std::span<std::uint8_t> chunkBuffer() override;
    void submit(std::size_t size) override;
    const EncodedBlock& take() override;
    void clear() override { workers_.clear(); }

private:
    struct Slot {
        Chunk chunk;
        EncodedBlock block;
    };
    // Before the workers, which use them until they stop.
    std::vector<Slot> slots_;
    OrderedWorkers workers_;
};

// threads 0: the serial form on the caller's thread; otherwise that many workers.
std::unique_ptr<ChunkCompressor> makeChunkCompressor(CompressionLevel level, unsigned threads);

// A file of the selection as its opener hands it over: size is what gets read of it (the size it
// was measured at), stamp goes into the archive with it.
struct OpenedSource {
    std::unique_ptr<ByteSource> bytes;
    std::int32_t stamp = 0;
    std::int64_t size = 0;
};

// Opens the file at an index of the selection, or throws what keeps it from being read.
using SourceOpener = std::function<OpenedSource(std::size_t index)>;

// Cuts the files of a selection into chunks and hands out their blocks file by file, in order.
// It keeps the compressor filled across files: while the caller writes one file's blocks, the
// next files are opened and their chunks compressed ahead, as far as the compressor's capacity
// allows, with at most as many files held back as that capacity and one of them open. With the
// serial compressor (capacity 1) each file is opened at its own turn only.
//
// Each file reads exactly its size, or up to where its source ends earlier. What goes wrong ahead
// reaches the caller at the place where reading in turn would have met it: a failed open is tried
// again when the file's turn comes, and that attempt throws; a failed read throws from atEnd()
// once the blocks read before it are handed out.
class SelectionEncoder {
public:
    SelectionEncoder(ChunkCompressor& compressor, std::size_t fileCount, SourceOpener open);
    ~SelectionEncoder() { compressor_.clear(); }
    SelectionEncoder(const SelectionEncoder&) = delete;
    SelectionEncoder& operator=(const SelectionEncoder&) = delete;

    // Makes file index the current one; indexes rise from call to call, and files passed over
    // are skipped. Throws the open error of the file, leaving no current file.
    void begin(std::size_t index);
    // Of the current file.
    std::int32_t stamp() const { return current().stamp; }
    // Reads ahead as far as the compressor takes chunks; true when the current file's blocks are
    // all handed out. The block of next() stays valid until the next call of either.
    bool atEnd();
    // Requires !atEnd().
    const EncodedBlock& next();

private:
    struct File {
        std::size_t index;
        std::int32_t stamp;
        std::size_t chunks = 0; // submitted to the compressor
        std::exception_ptr readError;
    };
    const File& current() const;
    bool currentHandedOut() const;
    // Drops what was read ahead and opens file index at its turn.
    void restartAt(std::size_t index);
    void openNext();
    // False when no file may be opened ahead now.
    bool openAhead();
    void readChunk();
    void fill();

    ChunkCompressor& compressor_;
    const std::size_t fileCount_;
    const SourceOpener open_;
    // The current file first, then those read ahead; the last one may still be reading.
    std::deque<File> files_;
    std::size_t taken_ = 0; // blocks of the current file handed out
    std::size_t nextIndex_ = 0;
    bool openFailedAhead_ = false;        // at nextIndex_; read-ahead waits for that file's turn
    std::unique_ptr<ByteSource> reading_; // of files_.back()
    std::int64_t unread_ = 0;
};

} // namespace qv2

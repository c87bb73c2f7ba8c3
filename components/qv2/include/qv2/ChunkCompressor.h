// Compresses a file's chunks in order. The threaded form compresses ahead on workers while the
// caller writes finished blocks; every chunk stands alone, so its output is byte-identical.
#pragma once

#include "qv2/Block.h"
#include "qv2/Io.h"
#include "qv2/Parking.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <thread>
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
    ~ThreadedChunkCompressor() override;
    ThreadedChunkCompressor(const ThreadedChunkCompressor&) = delete;
    ThreadedChunkCompressor& operator=(const ThreadedChunkCompressor&) = delete;

    std::size_t capacity() const override { return slots_.size(); }
    std::size_t pending() const override;
    std::span<std::uint8_t> chunkBuffer() override;
    void submit(std::size_t size) override;
    const EncodedBlock& take() override;
    void clear() override;

private:
    struct Slot {
        Chunk chunk;
        EncodedBlock block;
        std::exception_ptr error;
        std::atomic<bool> done{false};
    };
    Slot& slot(std::uint64_t sequence) { return *slots_[sequence % slots_.size()]; }
    void releaseTaken();
    // Takes the next queued chunk, counted as running; false when none is queued.
    bool claim(std::uint64_t& sequence);
    void work();

    BlockCompressor compressor_;
    std::vector<std::unique_ptr<Slot>> slots_;
    // Sequence numbers of chunks: handed out below taken_, claimed by workers below started_,
    // queued below submitted_. Handing out and queueing happen on the caller's thread only.
    // Waits for a chunk or for work yield a little before they sleep, and only sleepers are
    // woken: a wait and a wake per chunk would cost more than the chunk where they are slow.
    std::uint64_t taken_ = 0;
    bool holding_ = false; // the block at taken_ is out with the caller
    std::atomic<std::uint64_t> submitted_{0};
    std::atomic<std::uint64_t> started_{0};
    std::atomic<unsigned> running_{0};
    std::atomic<unsigned> sleepers_{0};     // workers asleep in queued_
    std::atomic<bool> callerAsleep_{false}; // the caller asleep in finished_
    std::atomic<bool> stopping_{false};
    Parking queued_;
    Parking finished_;
    std::vector<std::thread> workers_;
};

// threads 0: the serial form on the caller's thread; otherwise that many workers.
std::unique_ptr<ChunkCompressor> makeChunkCompressor(CompressionLevel level, unsigned threads);

// Cuts one file into chunks read from source and hands out their blocks in file order, keeping
// the compressor filled. Reads exactly size bytes, or up to where the source ends earlier.
class FileEncoder {
public:
    FileEncoder(ChunkCompressor& compressor, ByteSource& source, std::int64_t size);
    ~FileEncoder() { compressor_.clear(); }
    FileEncoder(const FileEncoder&) = delete;
    FileEncoder& operator=(const FileEncoder&) = delete;

    // Reads ahead as far as the compressor takes chunks; the block of next() stays valid until
    // the next call of either.
    bool atEnd();
    // Requires !atEnd().
    const EncodedBlock& next();
    // Bytes of the promised size the source did not have.
    std::int64_t shortfall() const { return shortfall_; }

private:
    void fill();

    ChunkCompressor& compressor_;
    ByteSource& source_;
    std::int64_t unread_;
    std::int64_t shortfall_ = 0;
};

} // namespace qv2

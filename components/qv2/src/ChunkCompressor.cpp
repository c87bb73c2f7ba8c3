#include "qv2/ChunkCompressor.h"

#include <algorithm>
#include <stdexcept>

namespace qv2 {

namespace {

// Yields before a wait sleeps: about as long as a chunk takes to compress.
constexpr int spins = 64;

void checkChunkSize(std::size_t size) {
    if (size == 0 || size > kChunkSize)
        throw std::invalid_argument("a chunk holds 1 to 16384 bytes");
}

} // namespace

std::span<std::uint8_t> SerialChunkCompressor::chunkBuffer() {
    if (pending_) throw std::logic_error("chunk compressor is full");
    return chunk_.bytes;
}

void SerialChunkCompressor::submit(std::size_t size) {
    if (pending_) throw std::logic_error("chunk compressor is full");
    checkChunkSize(size);
    chunk_.size = size;
    pending_ = true;
}

const EncodedBlock& SerialChunkCompressor::take() {
    if (!pending_) throw std::logic_error("no chunk submitted");
    pending_ = false;
    compressor_.compress(chunk_.data(), block_);
    return block_;
}

ThreadedChunkCompressor::ThreadedChunkCompressor(CompressionLevel level, unsigned threads)
    : compressor_(level) {
    if (threads == 0) throw std::invalid_argument("a threaded compressor needs a worker");
    // Enough chunks ahead that no worker idles while the caller writes a block.
    slots_.resize(std::size_t{4} * threads);
    for (auto& slot : slots_)
        slot = std::make_unique<Slot>();
    workers_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        workers_.emplace_back([this] { work(); });
}

ThreadedChunkCompressor::~ThreadedChunkCompressor() {
    stopping_ = true;
    queued_.wakeAll();
    for (auto& worker : workers_)
        worker.join();
}

std::size_t ThreadedChunkCompressor::pending() const {
    return static_cast<std::size_t>(submitted_.load() - taken_) - (holding_ ? 1 : 0);
}

void ThreadedChunkCompressor::releaseTaken() {
    if (!holding_) return;
    holding_ = false;
    ++taken_;
}

std::span<std::uint8_t> ThreadedChunkCompressor::chunkBuffer() {
    releaseTaken();
    const std::uint64_t next = submitted_.load();
    if (next - taken_ == slots_.size()) throw std::logic_error("chunk compressor is full");
    // No worker touches this slot before submit() queues it.
    return slot(next).chunk.bytes;
}

void ThreadedChunkCompressor::submit(std::size_t size) {
    checkChunkSize(size);
    releaseTaken();
    const std::uint64_t sequence = submitted_.load();
    if (sequence - taken_ == slots_.size()) throw std::logic_error("chunk compressor is full");
    Slot& next = slot(sequence);
    next.chunk.size = size;
    next.error = nullptr;
    next.done.store(false, std::memory_order_relaxed);
    submitted_.store(sequence + 1); // publishes the chunk to the workers
    // A worker counts itself asleep before it checks the queue for the last time.
    if (sleepers_ != 0) queued_.wakeOne();
}

const EncodedBlock& ThreadedChunkCompressor::take() {
    releaseTaken();
    if (taken_ == submitted_.load()) throw std::logic_error("no chunk submitted");
    Slot& head = slot(taken_);
    const auto done = [&] { return head.done.load(); };
    for (int spin = 0; spin < spins && !done(); ++spin)
        std::this_thread::yield();
    if (!done()) {
        callerAsleep_ = true;
        finished_.wait(done);
        callerAsleep_ = false;
    }
    holding_ = true;
    if (head.error) std::rethrow_exception(head.error);
    return head.block;
}

void ThreadedChunkCompressor::clear() {
    holding_ = false;
    started_.store(submitted_.load()); // queued chunks are never started
    while (running_.load() != 0)
        std::this_thread::yield();
    taken_ = submitted_.load();
}

bool ThreadedChunkCompressor::claim(std::uint64_t& sequence) {
    // Counted before the claim, so that clear() waits for every chunk that a worker may take.
    running_.fetch_add(1);
    std::uint64_t next = started_.load();
    while (next < submitted_.load())
        if (started_.compare_exchange_weak(next, next + 1)) {
            sequence = next;
            return true;
        }
    running_.fetch_sub(1);
    return false;
}

void ThreadedChunkCompressor::work() {
    for (;;) {
        std::uint64_t sequence = 0;
        bool claimed = false;
        for (int spin = 0; spin < spins && !(claimed = claim(sequence)); ++spin) {
            if (stopping_) return;
            std::this_thread::yield();
        }
        if (!claimed) {
            ++sleepers_;
            queued_.wait([&] { return stopping_ || started_ < submitted_; });
            --sleepers_;
            if (stopping_) return;
            continue;
        }
        Slot& job = slot(sequence);
        try {
            compressor_.compress(job.chunk.data(), job.block);
        } catch (...) {
            job.error = std::current_exception();
        }
        job.done.store(true, std::memory_order_seq_cst);
        --running_;
        if (callerAsleep_) finished_.wakeOne();
    }
}

std::unique_ptr<ChunkCompressor> makeChunkCompressor(CompressionLevel level, unsigned threads) {
    if (threads == 0) return std::make_unique<SerialChunkCompressor>(level);
    return std::make_unique<ThreadedChunkCompressor>(level, threads);
}

FileEncoder::FileEncoder(ChunkCompressor& compressor, ByteSource& source, std::int64_t size)
    : compressor_(compressor), source_(source), unread_(size) {
    if (size < 0) throw std::invalid_argument("a file size cannot be negative");
    compressor_.clear();
}

void FileEncoder::fill() {
    while (unread_ > 0 && compressor_.pending() < compressor_.capacity()) {
        const auto buffer = compressor_.chunkBuffer();
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(unread_, kChunkSize));
        const std::size_t got = source_.read(buffer.data(), wanted);
        if (got != 0) compressor_.submit(got);
        unread_ -= static_cast<std::int64_t>(got);
        if (got < wanted) {
            // The file shrank since it was measured: its data ends here.
            shortfall_ = unread_;
            unread_ = 0;
        }
    }
}

bool FileEncoder::atEnd() {
    fill();
    return compressor_.pending() == 0;
}

const EncodedBlock& FileEncoder::next() {
    if (atEnd()) throw std::logic_error("no chunk left in the file");
    return compressor_.take();
}

} // namespace qv2

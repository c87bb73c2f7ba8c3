#include "qv2/ChunkCompressor.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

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
    : level_(level) {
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
    BlockCompressor compressor(level_);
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
            compressor.compress(job.chunk.data(), job.block);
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

SelectionEncoder::SelectionEncoder(ChunkCompressor& compressor, std::size_t fileCount,
                                   SourceOpener open)
    : compressor_(compressor), fileCount_(fileCount), open_(std::move(open)) {
    compressor_.clear();
}

const SelectionEncoder::File& SelectionEncoder::current() const {
    if (files_.empty()) throw std::logic_error("no current file");
    return files_.front();
}

bool SelectionEncoder::currentHandedOut() const {
    const bool reading = reading_ && files_.size() == 1;
    return taken_ == files_.front().chunks && !reading;
}

void SelectionEncoder::begin(std::size_t index) {
    if (!files_.empty() && index <= files_.front().index)
        throw std::logic_error("files are taken in order");
    if (index >= fileCount_) throw std::out_of_range("no such file in the selection");
    if (!files_.empty() && currentHandedOut()) files_.pop_front();
    taken_ = 0;
    if (files_.empty() || files_.front().index != index) restartAt(index);
}

void SelectionEncoder::restartAt(std::size_t index) {
    // A file skipped or given up: what was read ahead of it is out of order now.
    compressor_.clear();
    files_.clear();
    reading_.reset();
    nextIndex_ = index;
    openFailedAhead_ = false;
    openNext();
}

void SelectionEncoder::openNext() {
    OpenedSource opened = open_(nextIndex_);
    if (!opened.bytes) throw std::invalid_argument("an opened source needs its bytes");
    if (opened.size < 0) throw std::invalid_argument("a file size cannot be negative");
    files_.push_back({nextIndex_, opened.stamp, 0, nullptr});
    ++nextIndex_;
    unread_ = opened.size;
    if (unread_ > 0) reading_ = std::move(opened.bytes);
}

bool SelectionEncoder::openAhead() {
    if (openFailedAhead_ || nextIndex_ == fileCount_ || files_.size() >= compressor_.capacity())
        return false;
    try {
        openNext();
    } catch (...) {
        // Only the attempt at the file's turn counts: it may open by then, or fail differently.
        openFailedAhead_ = true;
        return false;
    }
    return true;
}

void SelectionEncoder::readChunk() {
    File& file = files_.back();
    const auto buffer = compressor_.chunkBuffer();
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(unread_, kChunkSize));
    std::size_t got = 0;
    try {
        got = reading_->read(buffer.data(), wanted);
    } catch (...) {
        file.readError = std::current_exception();
        reading_.reset();
        return;
    }
    if (got != 0) {
        compressor_.submit(got);
        ++file.chunks;
    }
    // Fewer bytes than asked: the file shrank since it was measured, and its data ends here.
    unread_ = got < wanted ? 0 : unread_ - static_cast<std::int64_t>(got);
    if (unread_ == 0) reading_.reset();
}

void SelectionEncoder::fill() {
    while (compressor_.pending() < compressor_.capacity()) {
        if (reading_)
            readChunk();
        else if (!openAhead())
            return;
    }
}

bool SelectionEncoder::atEnd() {
    const File& file = current();
    fill();
    if (taken_ < file.chunks) return false;
    if (file.readError) std::rethrow_exception(file.readError);
    return true;
}

const EncodedBlock& SelectionEncoder::next() {
    if (atEnd()) throw std::logic_error("no chunk left in the file");
    ++taken_;
    return compressor_.take();
}

} // namespace qv2

#include "qv2/ChunkCompressor.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace qv2 {

namespace {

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

// Enough chunks ahead that no worker idles while the caller writes a block, nor while the oldest
// chunk's worker is held up: on a busy machine a worker loses its processor for a while, the
// others run on past it, and with four chunks each they soon wait for it.
ThreadedChunkCompressor::ThreadedChunkCompressor(CompressionLevel level, unsigned threads)
    : slots_(std::size_t{8} * std::max(threads, 1u)),
      workers_(slots_.size(), threads, [this, level]() -> OrderedWorkers::Job {
          auto compressor = std::make_shared<BlockCompressor>(level);
          return [this, compressor](std::size_t slot) {
              compressor->compress(slots_[slot].chunk.data(), slots_[slot].block);
          };
      }) {}

std::span<std::uint8_t> ThreadedChunkCompressor::chunkBuffer() {
    return slots_[workers_.nextSlot()].chunk.bytes;
}

void ThreadedChunkCompressor::submit(std::size_t size) {
    checkChunkSize(size);
    slots_[workers_.nextSlot()].chunk.size = size;
    workers_.submit();
}

const EncodedBlock& ThreadedChunkCompressor::take() {
    return slots_[workers_.take()].block;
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

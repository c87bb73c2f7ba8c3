/*
 * Reads raw blocks on the caller's thread, inflates them on workers and returns the chunks in the
 * order of the archive. begin() starts each segment; readBlock() then refills the queue through
 * readAhead() before it takes the oldest block. Read faults wait in readFault_ until the blocks
 * before them are delivered, and decoding errors travel with their slot.
 */
#include "qv2/ThreadedInflater.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace qv2 {

ThreadedInflater::ThreadedInflater(unsigned threads)
    : slots_(std::size_t{4} * std::max(threads, 1u)),
      workers_(slots_.size(), threads, [this]() -> OrderedWorkers::Job {
          // Made once for each worker, so no two threads share an inflater's state.
          auto inflater = std::make_shared<BlockInflater>();
          // The error stays with the slot: the caller takes the chunk before it rethrows.
          return [this, inflater](std::size_t slot) {
              Slot& job = slots_[slot];
              job.error = nullptr;
              try {
                  inflater->decode(job.raw, job.chunk);
              } catch (...) {
                  job.error = std::current_exception();
              }
          };
      }) {}

void ThreadedInflater::begin(ArchiveReader& reader) {
    // Jobs left from an abandoned segment must end before their slots are filled again.
    workers_.clear();
    reader_ = &reader;
    ended_ = false;
    readFault_ = nullptr;
    atFirstBlock_ = true;
    singleReady_ = false;
}

void ThreadedInflater::readFirstBlocks() {
    atFirstBlock_ = false;
    const std::size_t first = workers_.nextSlot();
    bool firstRead = false, second = false;
    try {
        if (!reader_->readRawBlock(slots_[first].raw)) {
            ended_ = true;
            return;
        }
        firstRead = true;
        // Read into a buffer of its own, because nextSlot() names the same slot until the first
        // block is submitted. If there is no second block, the first is decoded right here,
        // without a hand-over to a worker.
        second = reader_->readRawBlock(second_);
        ended_ = !second;
    } catch (...) {
        readFault_ = std::current_exception();
    }
    if (!firstRead) return;
    if (ended_) {
        single_.error = nullptr;
        try {
            inflater_.decode(slots_[first].raw, single_.chunk);
        } catch (...) {
            single_.error = std::current_exception();
        }
        singleReady_ = true;
        return;
    }
    // Otherwise both go to the workers like every other block; a fault after the first comes at
    // its turn.
    workers_.submit();
    if (!second) return;
    slots_[workers_.nextSlot()].raw = second_;
    workers_.submit();
}

void ThreadedInflater::readAhead() {
    if (atFirstBlock_) readFirstBlocks();
    while (!ended_ && !readFault_ && workers_.pending() < workers_.capacity()) {
        // This can reuse the slot of the chunk handed out last, so a pointer from readBlock()
        // holds only until the next readBlock() or atTerminator().
        RawBlock& raw = slots_[workers_.nextSlot()].raw;
        try {
            if (!reader_->readRawBlock(raw)) {
                ended_ = true;
                return;
            }
        } catch (...) {
            readFault_ = std::current_exception();
            return;
        }
        workers_.submit();
    }
}

bool ThreadedInflater::readBlock(const Chunk*& out) {
    readAhead();
    if (singleReady_) {
        singleReady_ = false;
        out = &single_.chunk;
        if (single_.error) std::rethrow_exception(single_.error);
        return true;
    }
    if (workers_.pending() == 0) {
        if (readFault_) std::rethrow_exception(std::exchange(readFault_, nullptr));
        return false;
    }
    const Slot& block = slots_[workers_.take()];
    // Set before the rethrow: readBlocks() catches a CompressionError and still writes what the
    // chunk holds.
    out = &block.chunk;
    if (block.error) std::rethrow_exception(block.error);
    return true;
}

bool ThreadedInflater::atTerminator() {
    readAhead();
    return !singleReady_ && workers_.pending() == 0 && !readFault_ && ended_;
}

} // namespace qv2

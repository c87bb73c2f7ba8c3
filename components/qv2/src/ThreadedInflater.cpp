#include "qv2/ThreadedInflater.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace qv2 {

ThreadedInflater::ThreadedInflater(unsigned threads)
    : slots_(std::size_t{4} * std::max(threads, 1u)),
      workers_(slots_.size(), threads, [this]() -> OrderedWorkers::Job {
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
    workers_.clear();
    reader_ = &reader;
    ended_ = false;
    readFault_ = nullptr;
}

void ThreadedInflater::readAhead() {
    while (!ended_ && !readFault_ && workers_.pending() < workers_.capacity()) {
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
    if (workers_.pending() == 0) {
        if (readFault_) std::rethrow_exception(std::exchange(readFault_, nullptr));
        return false;
    }
    const Slot& block = slots_[workers_.take()];
    out = &block.chunk;
    if (block.error) std::rethrow_exception(block.error);
    return true;
}

bool ThreadedInflater::atTerminator() {
    readAhead();
    return workers_.pending() == 0 && !readFault_ && ended_;
}

} // namespace qv2

/*
 * Runs jobs on a fixed set of threads and hands their results back in the order of submission. One
 * owner thread fills the slot that nextSlot() names, queues it with submit() and collects it with
 * take(), while workers claim sequence numbers from started_ up to submitted_. Jobs may finish in
 * any order, as take() waits for the oldest. The owner's calls change taken_ and holding_ without
 * a lock, so they must stay on one thread.
 */
#include "qv2/OrderedWorkers.h"

#include <stdexcept>

namespace qv2 {

namespace {

// Yields before a wait sleeps: about as long as a chunk takes to compress.
constexpr int spins = 64;

} // namespace

OrderedWorkers::OrderedWorkers(std::size_t slots, unsigned threads,
                               const std::function<Job()>& makeJob) {
    if (threads == 0 || slots == 0) throw std::invalid_argument("ordered workers need a worker");
    slots_.resize(slots);
    for (auto& slot : slots_)
        slot = std::make_unique<Slot>();
    workers_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        workers_.emplace_back([this, job = makeJob()] { work(job); });
}

OrderedWorkers::~OrderedWorkers() {
    stopping_ = true;
    queued_.wakeAll();
    for (auto& worker : workers_)
        worker.join();
}

std::size_t OrderedWorkers::pending() const {
    return static_cast<std::size_t>(submitted_.load() - taken_) - (holding_ ? 1 : 0);
}

// A slot that take() returned stays reserved until the owner's next nextSlot(), submit() or
// take(). With submitted_ 6, taken_ 2 and 4 slots the queue is full; if slot 2 is held, releasing
// it makes room for one job.
void OrderedWorkers::releaseTaken() {
    if (!holding_) return;
    holding_ = false;
    ++taken_;
}

std::size_t OrderedWorkers::nextSlot() {
    releaseTaken();
    const std::uint64_t next = submitted_.load();
    if (next - taken_ == slots_.size()) throw std::logic_error("every slot is pending");
    // No worker touches this slot before submit() queues it.
    return index(next);
}

void OrderedWorkers::submit() {
    releaseTaken();
    const std::uint64_t sequence = submitted_.load();
    if (sequence - taken_ == slots_.size()) throw std::logic_error("every slot is pending");
    Slot& next = slot(sequence);
    next.error = nullptr;
    // A flag left true by the slot's previous job would let take() return before this one has run.
    next.done.store(false, std::memory_order_relaxed);
    submitted_.store(sequence + 1); // publishes the job to the workers
    // A worker counts itself asleep before it checks the queue for the last time.
    if (sleepers_ != 0) queued_.wakeOne();
}

std::size_t OrderedWorkers::take() {
    releaseTaken();
    if (taken_ == submitted_.load()) throw std::logic_error("no job queued");
    Slot& head = slot(taken_);
    const auto done = [&] { return head.done.load(); };
    for (int spin = 0; spin < spins && !done(); ++spin)
        std::this_thread::yield();
    if (!done()) {
        ownerAsleep_ = true;
        finished_.wait(done);
        ownerAsleep_ = false;
    }
    // Set before the rethrow, so that a failed job's slot is released by the next call too.
    holding_ = true;
    if (head.error) std::rethrow_exception(head.error);
    return index(taken_);
}

void OrderedWorkers::clear() {
    holding_ = false;
    started_.store(submitted_.load()); // queued jobs are never started
    while (running_.load() != 0)
        std::this_thread::yield();
    taken_ = submitted_.load();
}

bool OrderedWorkers::claim(std::uint64_t& sequence) {
    // Counted before the claim, so that clear() waits for every job that a worker may take.
    running_.fetch_add(1);
    std::uint64_t next = started_.load();
    // A failed exchange reloads next, so the bound is checked again before another try.
    while (next < submitted_.load())
        if (started_.compare_exchange_weak(next, next + 1)) {
            sequence = next;
            return true;
        }
    running_.fetch_sub(1);
    return false;
}

void OrderedWorkers::work(const Job& job) {
    for (;;) {
        std::uint64_t sequence = 0;
        bool claimed = false;
        for (int spin = 0; spin < spins && !(claimed = claim(sequence)); ++spin) {
            // Looked at only after a failed claim: a busy worker goes on taking queued jobs during
            // a stop.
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
        Slot& done = slot(sequence);
        try {
            job(index(sequence));
        } catch (...) {
            done.error = std::current_exception();
        }
        // Stored before ownerAsleep_ is read, while take() sets ownerAsleep_ before it checks done
        // again: one side sees the other, and no wake is lost.
        done.done.store(true, std::memory_order_seq_cst);
        --running_;
        if (ownerAsleep_) finished_.wakeOne();
    }
}

} // namespace qv2

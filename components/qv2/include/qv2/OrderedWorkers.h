// Worker threads that run jobs and hand them back in the order they were queued: the machinery
// under threaded compression and threaded inflating.
#pragma once

#include "qv2/Parking.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace qv2 {

// Jobs live in numbered slots whose data the owner keeps: a slot is the owner's from nextSlot()
// until submit(), a worker's while its job runs, and the owner's again from take() until the
// following call of any of these.
class OrderedWorkers {
public:
    // Runs the job in a slot; an exception it throws comes back from take().
    using Job = std::function<void(std::size_t slot)>;
    // makeJob runs once per worker, which keeps what it returns (and its zlib stream).
    OrderedWorkers(std::size_t slots, unsigned threads, const std::function<Job()>& makeJob);
    ~OrderedWorkers();
    OrderedWorkers(const OrderedWorkers&) = delete;
    OrderedWorkers& operator=(const OrderedWorkers&) = delete;

    std::size_t capacity() const { return slots_.size(); }
    // Queued jobs not yet handed back (the one out with the owner not counted).
    std::size_t pending() const;
    // The slot that the next submit() queues; throws when every slot is pending.
    std::size_t nextSlot();
    void submit();
    // Waits for the oldest queued job and gives its slot; throws what the job threw.
    std::size_t take();
    // Drops every pending job.
    void clear();

private:
    struct Slot {
        std::exception_ptr error;
        std::atomic<bool> done{false};
    };
    Slot& slot(std::uint64_t sequence) { return *slots_[index(sequence)]; }
    std::size_t index(std::uint64_t sequence) const {
        return static_cast<std::size_t>(sequence % slots_.size());
    }
    void releaseTaken();
    // Takes the next queued job, counted as running; false when none is queued.
    bool claim(std::uint64_t& sequence);
    void work(const Job& job);

    std::vector<std::unique_ptr<Slot>> slots_;
    // Sequence numbers of jobs: handed back below taken_, claimed by workers below started_,
    // queued below submitted_. Handing back and queueing happen on the owner's thread only.
    // Waits for a job or for work yield a little before they sleep, and only sleepers are
    // woken: a wait and a wake per job would cost more than the job where they are slow.
    std::uint64_t taken_ = 0;
    bool holding_ = false; // the job at taken_ is out with the owner
    std::atomic<std::uint64_t> submitted_{0};
    std::atomic<std::uint64_t> started_{0};
    std::atomic<unsigned> running_{0};
    std::atomic<unsigned> sleepers_{0};    // workers asleep in queued_
    std::atomic<bool> ownerAsleep_{false}; // the owner asleep in finished_
    std::atomic<bool> stopping_{false};
    Parking queued_;
    Parking finished_;
    std::vector<std::thread> workers_;
};

} // namespace qv2

// Where threads of the threaded compressor sleep until another wakes them: the system's
// cheapest sleep and wake, which matters where a kernel event is a round trip to a server.
#pragma once

#include <functional>

#ifndef _WIN32
#include <condition_variable>
#include <mutex>
#endif

namespace qv2 {

class Parking {
public:
    Parking() = default;
    Parking(const Parking&) = delete;
    Parking& operator=(const Parking&) = delete;

    // Sleeps until ready() holds; ready() is checked under the parking's lock.
    void wait(const std::function<bool()>& ready);
    // Wakers change what ready() reads before they call these.
    void wakeOne();
    void wakeAll();

private:
#ifdef _WIN32
    // A slim reader/writer lock and a condition variable, both one pointer wide.
    void* lock_ = nullptr;
    void* condition_ = nullptr;
#else
    std::mutex mutex_;
    std::condition_variable condition_;
#endif
};

} // namespace qv2

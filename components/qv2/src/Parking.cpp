#include "qv2/Parking.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace qv2 {

#ifdef _WIN32

// Slim locks and condition variables wait on addresses, without a kernel object (and without
// a server round trip under Wine, unlike events and semaphores).
static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

void Parking::wait(const std::function<bool()>& ready) {
    auto* lock = reinterpret_cast<PSRWLOCK>(&lock_);
    auto* condition = reinterpret_cast<PCONDITION_VARIABLE>(&condition_);
    AcquireSRWLockExclusive(lock);
    while (!ready())
        SleepConditionVariableSRW(condition, lock, INFINITE, 0);
    ReleaseSRWLockExclusive(lock);
}

void Parking::wakeOne() {
    // Taking the lock once orders the change before a sleeper's check of ready().
    AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&lock_));
    ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&lock_));
    WakeConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&condition_));
}

void Parking::wakeAll() {
    AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&lock_));
    ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&lock_));
    WakeAllConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&condition_));
}

#else

void Parking::wait(const std::function<bool()>& ready) {
    std::unique_lock lock(mutex_);
    condition_.wait(lock, ready);
}

void Parking::wakeOne() {
    { std::lock_guard lock(mutex_); }
    condition_.notify_one();
}

void Parking::wakeAll() {
    { std::lock_guard lock(mutex_); }
    condition_.notify_all();
}

#endif

} // namespace qv2

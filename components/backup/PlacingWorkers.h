#pragma once
// Files whose data is all in memory, written and placed on worker threads, several at once:
// under Wine the creation and the placing of each file search its folder in the calling process,
// which threads do side by side. Each goes through its pending file like every other restored
// file; the results come back in the order the files were handed over.
#include "backup/RestoreTarget.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace backup {

struct TPlacement {
    // Held until the file is placed.
    std::shared_ptr<const TTargetFolder> Folder;
    std::string Name;   // in Folder
    std::string Target; // as the run names it
    std::vector<std::uint8_t> Data;
    std::int32_t Stamp = 0;
    bool Replaces = false; // something stands at the target: placed through a temporary
    // What happened: the temporary could not be created, or written (with the reason), or the
    // system's code of a failed placing; all empty or 0 when the file stands in place.
    std::string CreateFault;
    std::string WriteFault;
    unsigned long PlaceFailure = 0;
};

class TPlacingWorkers {
public:
    explicit TPlacingWorkers(unsigned Threads);
    // Waits for the files handed over: each is placed, or its temporary removed.
    ~TPlacingWorkers();
    TPlacingWorkers(const TPlacingWorkers&) = delete;
    TPlacingWorkers& operator=(const TPlacingWorkers&) = delete;

    // Whether as many files as the workers have room for are on their way: take the oldest
    // before handing over another, which bounds the data held in memory.
    bool Full();
    void Submit(std::unique_ptr<TPlacement> File);
    // The oldest file handed over once it is done, waiting for it with Wait; null when there is
    // none, or it is not done and Wait is false.
    std::unique_ptr<TPlacement> TakeDone(bool Wait);

private:
    struct TJob {
        std::unique_ptr<TPlacement> File;
        bool Done = false;
    };
    void Work();

    const std::size_t FSlots;
    std::mutex FLock;
    std::condition_variable FQueued, FFinished;
    std::deque<std::shared_ptr<TJob>> FOrder;   // handed over, oldest first
    std::deque<std::shared_ptr<TJob>> FWaiting; // not started yet
    bool FStopping = false;
    std::vector<std::thread> FThreads;
};

} // namespace backup

/*
 * Worker threads write files from memory and place them, while the caller hands files over and
 * takes the results back in the same order. Each job enters two queues: a worker pops it from
 * FWaiting to start it, and FOrder keeps it until the caller takes it. FLock guards the queues,
 * FStopping and Done, but is not held during disk work.
 */
#include "backup/PlacingWorkers.h"

#include "vcl/SysUtils.h"

namespace backup {

namespace {

void Place(TPlacement& File) {
    try {
        const std::unique_ptr<TPendingFile> Pending =
            CreatePendingFile(*File.Folder, File.Replaces);
        const auto Size = static_cast<std::int64_t>(File.Data.size());
        if (FileWrite(Pending->Handle(), File.Data.data(), Size) != Size) {
            File.WriteFault = SysErrorMessage(GetLastError());
            return;
        }
        FileSetDate(Pending->Handle(), File.Stamp);
        File.PlaceFailure = Pending->PlaceAs(File.Name);
    } catch (const std::exception& Error) {
        // An exception leaving a thread's function would end the process, so it becomes text for
        // the caller.
        File.CreateFault = Error.what();
    }
    // The data is not needed past this point, while the result waits for its turn.
    File.Data = {};
}

} // namespace

// Four threads give eight slots; finished files not yet taken occupy slots too.
TPlacingWorkers::TPlacingWorkers(unsigned Threads) : FSlots(std::size_t{2} * Threads) {
    for (unsigned i = 0; i < Threads; ++i)
        FThreads.emplace_back([this] { Work(); });
}

TPlacingWorkers::~TPlacingWorkers() {
    {
        // Set under the lock, so that no worker misses the wake-up between its check and its
        // sleep.
        std::lock_guard Guard(FLock);
        FStopping = true;
    }
    FQueued.notify_all();
    for (std::thread& Thread : FThreads)
        Thread.join();
}

bool TPlacingWorkers::Full() {
    std::lock_guard Guard(FLock);
    return FOrder.size() >= FSlots;
}

void TPlacingWorkers::Submit(std::unique_ptr<TPlacement> File) {
    auto Job = std::make_shared<TJob>();
    Job->File = std::move(File);
    {
        std::lock_guard Guard(FLock);
        FOrder.push_back(Job);
        FWaiting.push_back(Job);
    }
    FQueued.notify_one();
}

std::unique_ptr<TPlacement> TPlacingWorkers::TakeDone(bool Wait) {
    std::unique_lock Guard(FLock);
    if (FOrder.empty()) return nullptr;
    if (Wait) FFinished.wait(Guard, [this] { return FOrder.front()->Done; });
    // If the second file finishes first, it stays queued until the first is done.
    if (!FOrder.front()->Done) return nullptr;
    std::unique_ptr<TPlacement> File = std::move(FOrder.front()->File);
    FOrder.pop_front();
    return File;
}

void TPlacingWorkers::Work() {
    for (;;) {
        std::shared_ptr<TJob> Job;
        {
            std::unique_lock Guard(FLock);
            // Stopping waits for what was handed over: its data is all in, and it is placed.
            FQueued.wait(Guard, [this] { return FStopping || !FWaiting.empty(); });
            if (FWaiting.empty()) return;
            Job = FWaiting.front();
            FWaiting.pop_front();
        }
        Place(*Job->File);
        {
            std::lock_guard Guard(FLock);
            // Setting Done under the lock makes the results written by Place visible to the
            // caller.
            Job->Done = true;
        }
        FFinished.notify_all();
    }
}

} // namespace backup

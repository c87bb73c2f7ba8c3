#pragma once
// Peak working set of one job, for the Windows benchmarks: the peak is the process's whole life,
// so each job runs in a process of its own (this program started again with other arguments,
// its output going to the same console) and reports the peak above its own start.
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace bench {

struct WorkingSet {
    double currentMiB = 0;
    double peakMiB = 0;
};

inline WorkingSet workingSetNow() {
    PROCESS_MEMORY_COUNTERS Counters{};
    Counters.cb = sizeof Counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &Counters, sizeof Counters))
        throw std::runtime_error("GetProcessMemoryInfo failed");
    return {static_cast<double>(Counters.WorkingSetSize) / 1048576.0,
            static_cast<double>(Counters.PeakWorkingSetSize) / 1048576.0};
}

// Runs this program again with Arguments and waits for it; its output shares ours.
inline void runSelf(const std::string& Arguments) {
    char Self[MAX_PATH];
    GetModuleFileNameA(nullptr, Self, sizeof Self);
    std::string Command = "\"" + std::string(Self) + "\" " + Arguments;
    STARTUPINFOA Startup{};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Process{};
    std::fflush(stdout);
    if (!CreateProcessA(nullptr, Command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &Startup, &Process))
        throw std::runtime_error("cannot start " + Command);
    WaitForSingleObject(Process.hProcess, INFINITE);
    DWORD Status = 1;
    GetExitCodeProcess(Process.hProcess, &Status);
    CloseHandle(Process.hProcess);
    CloseHandle(Process.hThread);
    if (Status != 0) throw std::runtime_error("the memory run failed: " + Command);
}

// One line: the peak of Job above the working set the process had when Start was taken.
inline void printPeakAbove(const char* Job, const WorkingSet& Start, double GoalMiB) {
    const WorkingSet End = workingSetNow();
    const double Above = End.peakMiB - Start.currentMiB;
    std::printf("  %-44s %8.1f MiB above start (start %.1f, peak %.1f)", Job, Above,
                Start.currentMiB, End.peakMiB);
    if (GoalMiB > 0)
        std::printf("  goal <= %.0f: %s", GoalMiB, Above <= GoalMiB ? "met" : "MISSED");
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace bench

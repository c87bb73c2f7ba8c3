#pragma once
// What every GUI benchmark times with: the least disturbed of several rounds, per call.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>

// Seconds per call of Call: Rounds rounds of Calls calls each, the fastest round counted (the
// one the rest of the machine disturbed least). GDI's batch is flushed on both sides of a round
// so that the drawing is timed, not its queueing.
inline double BestSecondsPerCall(int Rounds, int Calls, const std::function<void()>& Call) {
    using Clock = std::chrono::steady_clock;
    double Best = 1e30;
    for (int Round = 0; Round < Rounds; ++Round) {
        GdiFlush();
        const Clock::time_point Start = Clock::now();
        for (int I = 0; I < Calls; ++I)
            Call();
        GdiFlush();
        Best = std::min(Best, std::chrono::duration<double>(Clock::now() - Start).count());
    }
    return Best / Calls;
}

#pragma once
// What every GUI benchmark times with: the least disturbed of several rounds, per call.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

// Seconds per call of each of Candidates: Rounds rounds, in each of which every candidate makes
// Calls calls in turn, so that what disturbs the machine for a while falls on all of them alike;
// each candidate's fastest round counts (the one the rest of the machine disturbed least). GDI's
// batch is flushed on both sides of a round so that the drawing is timed, not its queueing.
inline std::vector<double> BestSecondsPerCallInTurn(
    int Rounds, int Calls, const std::vector<std::function<void()>>& Candidates) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> Best(Candidates.size(), 1e30);
    for (int Round = 0; Round < Rounds; ++Round)
        for (std::size_t C = 0; C < Candidates.size(); ++C) {
            GdiFlush();
            const Clock::time_point Start = Clock::now();
            for (int I = 0; I < Calls; ++I)
                Candidates[C]();
            GdiFlush();
            const double Seconds = std::chrono::duration<double>(Clock::now() - Start).count();
            Best[C] = std::min(Best[C], Seconds);
        }
    for (double& Seconds : Best)
        Seconds /= Calls;
    return Best;
}

// The same for one call alone.
inline double BestSecondsPerCall(int Rounds, int Calls, const std::function<void()>& Call) {
    return BestSecondsPerCallInTurn(Rounds, Calls, {Call})[0];
}

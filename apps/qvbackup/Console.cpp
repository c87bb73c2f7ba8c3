#include "Console.h"

#include "vcl/SysUtils.h"

#include <atomic>
#include <cstdio>
#include <io.h>

namespace qvbackup {

namespace {

std::atomic<bool> InterruptFlag{false};

BOOL WINAPI OnConsoleControl(DWORD Event) {
    if (Event != CTRL_C_EVENT && Event != CTRL_BREAK_EVENT) return FALSE;
    InterruptFlag = true;
    return TRUE;
}

constexpr int BarWidth = 30;
constexpr std::size_t LineWidth = 79;

// stderr is unbuffered: one write per line, or a console redraws character by character.
void Write(const std::string& Text) {
    std::fwrite(Text.data(), 1, Text.size(), stderr);
    std::fflush(stderr);
}

} // namespace

void CatchInterrupt() {
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}
bool Interrupted() {
    return InterruptFlag;
}

TProgressBar::TProgressBar() : FTerminal(_isatty(_fileno(stderr)) != 0) {}
TProgressBar::~TProgressBar() {
    Clear();
}

void TProgressBar::Show(int Percent, const std::string& Name) {
    if (!FTerminal) return;
    // A redraw per block would cost more than the block: only changes, at most ten a second.
    const unsigned long Now = GetTickCount();
    if (Percent == FPercent && (Name == FName || Now - FLastDraw < 100)) return;
    FPercent = Percent;
    FName = Name;
    FLastDraw = Now;
    const int Filled = Percent * BarWidth / 100;
    std::string Line = "[" + std::string(static_cast<std::size_t>(Filled), '#') +
                       std::string(static_cast<std::size_t>(BarWidth - Filled), '-') + "] " +
                       Format("%3d%% ", {Percent});
    const std::size_t Room = LineWidth - Line.size();
    // The end of a long name tells more than its start.
    Line += Name.size() <= Room ? Name : "..." + Name.substr(Name.size() - (Room - 3));
    Line.resize(LineWidth, ' ');
    Write("\r" + Line);
    FDrawn = true;
}

void TProgressBar::Clear() {
    if (!FDrawn) return;
    Write("\r" + std::string(LineWidth, ' ') + "\r");
    FDrawn = false;
    FPercent = -1;
}

bool PromptForDisk(int Disk, const std::string& Volume, TProgressBar& Bar) {
    Bar.Clear();
    std::fprintf(stderr, "Insert disk %d (%s) and press Enter, or type q to stop: ", Disk,
                 Volume.c_str());
    std::fflush(stderr);
    char Line[256];
    if (!std::fgets(Line, sizeof Line, stdin) || Interrupted()) {
        std::fputc('\n', stderr);
        return false;
    }
    return Trim(Line) != "q" && Trim(Line) != "Q";
}

} // namespace qvbackup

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

void TProgressBar::Show(int Percent, const std::string& RawName) {
    if (!FTerminal) return;
    // A redraw per block would cost more than the block: only changes, at most ten a second.
    const unsigned long Now = GetTickCount();
    if (Percent == FPercent && (RawName == FName || Now - FLastDraw < 100)) return;
    FPercent = Percent;
    FName = RawName;
    FLastDraw = Now;
    const int Filled = Percent * BarWidth / 100;
    std::string Line = "[" + std::string(static_cast<std::size_t>(Filled), '#') +
                       std::string(static_cast<std::size_t>(BarWidth - Filled), '-') + "] " +
                       Format("%3d%% ", {Percent});
    const std::size_t Room = LineWidth - Line.size();
    // The end of a long name tells more than its start.
    const std::string Name = Printable(RawName);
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

TDiskAnswer PromptForDisk(int Disk, const std::string& Volume, TProgressBar& Bar) {
    Bar.Clear();
    Write(Format("Insert disk %d (%s) and press Enter, or type q to stop: ",
                 {Disk, Printable(Volume)}));
    char Line[256];
    const bool Answered = std::fgets(Line, sizeof Line, stdin) != nullptr;
    if (!Answered || Interrupted()) {
        std::fputc('\n', stderr);
        return Answered || Interrupted() ? TDiskAnswer::Stop : TDiskAnswer::NoAnswer;
    }
    return Trim(Line) == "q" || Trim(Line) == "Q" ? TDiskAnswer::Stop : TDiskAnswer::Go;
}

std::string Printable(const std::string& Text) {
    std::string Out;
    Out.reserve(Text.size());
    for (const char C : Text) {
        const auto Byte = static_cast<unsigned char>(C);
        if (Byte < 0x20 || Byte == 0x7f)
            Out += Format("\\x%.2x", {static_cast<int>(Byte)});
        else
            Out += C;
    }
    return Out;
}

} // namespace qvbackup

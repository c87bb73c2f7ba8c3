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

namespace {

// The length of the UTF-8 sequence that starts Text at Start, 0 when none does there.
std::size_t SequenceLength(const std::string& Text, std::size_t Start) {
    const auto Lead = static_cast<unsigned char>(Text[Start]);
    const std::size_t Length = Lead < 0xc2   ? 0
                               : Lead < 0xe0 ? 2
                               : Lead < 0xf0 ? 3
                               : Lead < 0xf5 ? 4
                                             : 0;
    if (Length == 0 || Start + Length > Text.size()) return 0;
    for (std::size_t i = 1; i < Length; ++i)
        if ((static_cast<unsigned char>(Text[Start + i]) & 0xc0) != 0x80) return 0;
    // Overlong forms and surrogates are no characters either.
    const auto Second = static_cast<unsigned char>(Text[Start + 1]);
    if ((Lead == 0xe0 && Second < 0xa0) || (Lead == 0xed && Second >= 0xa0) ||
        (Lead == 0xf0 && Second < 0x90) || (Lead == 0xf4 && Second >= 0x90))
        return 0;
    return Length;
}

} // namespace

std::string Printable(const std::string& Text) {
    std::string Out;
    Out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size();) {
        const auto Byte = static_cast<unsigned char>(Text[i]);
        if (Byte >= 0x20 && Byte < 0x7f) {
            Out += Text[i++];
            continue;
        }
        const std::size_t Length = Byte < 0x80 ? 0 : SequenceLength(Text, i);
        // C1 controls (U+0080 to U+009F: CSI among them) drive a terminal as C0 ones do.
        const bool Control =
            Length == 2 && Byte == 0xc2 && static_cast<unsigned char>(Text[i + 1]) < 0xa0;
        if (Length != 0 && !Control) {
            Out.append(Text, i, Length);
            i += Length;
        } else if (Control) {
            Out += Format("\\u%.4x", {static_cast<int>(Text[i + 1] & 0x3f) | 0x80});
            i += 2;
        } else {
            Out += Format("\\x%.2x", {static_cast<int>(Byte)});
            ++i;
        }
    }
    return Out;
}

} // namespace qvbackup

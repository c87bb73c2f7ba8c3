#pragma once
// The terminal side of a run: the progress bar on stderr, Ctrl+C, and the disk prompt on stdin.
#include <string>

namespace qvbackup {

// Ctrl+C (or Ctrl+Break) from now on only sets a flag that the run polls.
void CatchInterrupt();
bool Interrupted();

class TProgressBar {
public:
    TProgressBar();
    ~TProgressBar();
    TProgressBar(const TProgressBar&) = delete;
    TProgressBar& operator=(const TProgressBar&) = delete;
    // Draws only when stderr is a terminal, and only what changed.
    void Show(int Percent, const std::string& Name);
    // Clears the line, so that a message can follow.
    void Clear();

private:
    bool FTerminal;
    bool FDrawn = false;
    int FPercent = -1;
    std::string FName;
    unsigned long FLastDraw = 0;
};

enum class TDiskAnswer { Go, Stop, NoAnswer };

// Asks for disk Disk on stderr and waits for a line on stdin: Stop on "q" or Ctrl+C, NoAnswer at
// the end of input (a script, a scheduled job).
TDiskAnswer PromptForDisk(int Disk, const std::string& Volume, TProgressBar& Bar);

// Text as it may go to a terminal: control characters of a stored name become \xNN (C1 ones,
// in UTF-8, \uNNNN), as do bytes that are no UTF-8, so that a name cannot drive the terminal.
std::string Printable(const std::string& Text);

} // namespace qvbackup

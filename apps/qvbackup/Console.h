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

// Asks for disk Disk on stderr and waits for a line on stdin: false on "q", end of input or
// Ctrl+C.
bool PromptForDisk(int Disk, const std::string& Volume, TProgressBar& Bar);

} // namespace qvbackup

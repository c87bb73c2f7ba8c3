#pragma once
// How the component follows the data segments it reads: its continue flag, the application's
// messages after every block, code 6 for a block that does not inflate, and progress for data
// going to a file.
#include "backup.h"

#include "qv2/Restore.h"

#include <string>

namespace backup {

class TSegmentFollower final : public qv2::SegmentObserver {
public:
    // CountsProgress: the data goes to a file stream, whose bytes are the run's progress.
    TSegmentFollower(TRunHost& Host, bool CountsProgress)
        : H(Host), FCountsProgress(CountsProgress) {}
    bool running() const override { return H.State().Running; }
    // Names the file and where in its volume the data went wrong.
    void inflateFailed(const qv2::CompressionError& Error) override {
        H.RecordError(beCompression, H.State().CurrentFile + ": the block at offset " +
                                         std::to_string(Error.offset()) + " does not inflate (" +
                                         Error.what() + ")");
    }
    void blockDone(std::size_t Written) override;

private:
    TRunHost& H;
    const bool FCountsProgress;
};

// A malformed archive met outside a restored file's data: a cut-short stream reads as the
// stream's read error, anything else as a foreign archive.
[[noreturn]] void RaiseArchiveFault(const qv2::FormatError& Error);

} // namespace backup

// Restoring an archive: data segments into sinks, target names, overwrite rules, and the walk over
// entries and volumes. The walk stands on a host for everything outside the archive (files,
// volumes, the user's decisions, progress), so that the same code runs under the backup
// component and in native tests and fuzzing.
#pragma once

#include "qv2/ArchiveReader.h"
#include "qv2/Io.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qv2 {

class ThreadedInflater;

// Follows a segment being read: asked before every block whether to go on, told after every one.
class SegmentObserver {
public:
    virtual ~SegmentObserver() = default;
    virtual bool running() const = 0;
    // A block did not inflate (error names why and where); blockDone follows with what it gave.
    virtual void inflateFailed(const CompressionError& error) = 0;
    // written: the bytes the block gave the sink; 0 for a skipped block.
    virtual void blockDone(std::size_t written) = 0;
};

enum class SegmentEnd {
    Complete,     // the terminator was reached (also when a stop came with the last block)
    Stopped,      // running() said no
    Failed,       // the archive failed (with FaultHandling::Report)
    SinkFailed,   // writing to the sink failed (with FaultHandling::Report)
    InflateFailed // a block did not inflate; what it gave was written
};

enum class FaultHandling {
    Report, // faults of the archive or the sink end the segment as Failed
    Throw   // they leave as exceptions (FormatError for the archive's own)
};

// Reads the segment at the reader's position into sink, or skips its blocks when sink is null,
// and flushes the sink at its end. Exceptions of the observer always pass through. A reported
// fault leaves its text in failure, when given. With an inflater, the blocks written to sink are
// inflated on its workers; what the sink and the observer see stays the same.
SegmentEnd readSegment(ArchiveReader& reader, ByteSink* sink, SegmentObserver& observer,
                       FaultHandling faults, std::string* failure = nullptr,
                       ThreadedInflater* inflater = nullptr);

// Where a stored name is restored under directory (empty, or ending in a backslash): with fullPath
// the whole name without its drive ("c:\"), otherwise only the file name. An empty directory
// restores to the stored name itself. allowed is false for the file-ID list, for names that climb
// out of directory ("..", and the dot-and-space names that systems read as it) and for names that
// end in a directory rather than a file.
struct TargetName {
    std::string path;
    bool allowed = true;
};
TargetName targetName(std::string_view directory, std::string_view storedName, bool fullPath);

enum class OverwriteRule { All, NoOverwrite, Newer, Existing, ExistingNewer };

// Whether a stored file replaces what stands at its target; existingStamp is that file's
// stamp, nullopt when there is none. Stamps compare as signed numbers: date, then time.
bool shouldRestore(OverwriteRule rule, std::optional<std::int32_t> existingStamp,
                   std::int32_t stamp);

// A restored file being written; the walk flushes it through readSegment and then finishes it.
class RestoreSink : public ByteSink {
public:
    // Called once, when the segment has ended however it ended.
    virtual void finish() = 0;
};

class RestoreHost : public SegmentObserver {
public:
    // A file entry: its open target, or null when its data is skipped. A host that records a
    // fault here also stops the run (running() false) and the walk ends.
    virtual std::unique_ptr<RestoreSink> beginFile(const Entry& entry) = 0;
    // The volume that the continuation record names, kept by the host until the next call;
    // null ends the walk (the user gave up).
    virtual ByteSource* nextVolume(const Entry& continuation) = 0;
    // The file whose data goes on in a new volume, for appending; null skips that data.
    virtual std::unique_ptr<RestoreSink> reopenFile() = 0;
    // All the data of the file restored last is in: its last segment ended complete and the
    // next entry is not a continuation, also when a stop came with its last block. A file the
    // walk leaves without it (a stop before that, a fault) is incomplete.
    virtual void fileDone() = 0;
    // The file's data or its target failed, for reason: ends the run (running() false from now
    // on).
    virtual void dataFault(const std::string& reason) = 0;
    // Writing the target failed: a fault of its own kind for a host that tells it apart.
    virtual void targetFault(const std::string& reason) { dataFault(reason); }
};

// Reads entries from the reader, past its header, until the end marker, a stop or a fault.
// Faults in a restored file's data go to the host; the archive's own FormatError outside them and
// the host's exceptions pass through. threads > 0 inflates restored data on that many workers,
// with the same bytes and host calls as on the caller's thread alone.
void restoreEntries(ArchiveReader& reader, RestoreHost& host, unsigned threads = 0);

} // namespace qv2

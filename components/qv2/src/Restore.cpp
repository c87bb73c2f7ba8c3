#include "qv2/Restore.h"

#include "qv2/ThreadedInflater.h"

#include <algorithm>
#include <optional>

namespace qv2 {

namespace {

// Runs one step on the archive or the sink; false when it failed and faults are reported, with
// the fault's text in failure when it is given.
template <class Step> bool guarded(FaultHandling faults, std::string* failure, Step&& step) {
    if (faults == FaultHandling::Throw) {
        step();
        return true;
    }
    try {
        step();
        return true;
    } catch (const std::exception& error) {
        if (failure) *failure = error.what();
        return false;
    }
}

// "..", and the names that systems have taken for it: "...", ".. " (trailing dots and spaces
// are dropped from names). No file can be called so.
bool climbsOut(std::string_view path) {
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(path.find_first_of("\\/", start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.find("..") != std::string_view::npos &&
            part.find_first_not_of(". ") == std::string_view::npos)
            return true;
        if (end == path.size()) return false;
        start = end + 1;
    }
}

// A file's name ends the path: not a separator, and not a name of only dots and spaces, which
// would name a directory.
bool endsInFileName(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/");
    const std::string_view last =
        separator == std::string_view::npos ? path : path.substr(separator + 1);
    return last.find_first_not_of(". ") != std::string_view::npos;
}

void skipSegment(ArchiveReader& reader, RestoreHost& host) {
    readSegment(reader, nullptr, host, FaultHandling::Throw);
}

SegmentEnd restoreInto(ArchiveReader& reader, RestoreSink& sink, RestoreHost& host,
                       ThreadedInflater* inflater) {
    std::string failure;
    const SegmentEnd end =
        readSegment(reader, &sink, host, FaultHandling::Report, &failure, inflater);
    if (end == SegmentEnd::Failed) host.dataFault(failure);
    if (end == SegmentEnd::SinkFailed) host.targetFault(failure);
    sink.finish();
    return end;
}

// A stop that comes with a segment's last block leaves a segment whose data is all in; whatever
// else follows, the run ends there.
SegmentEnd stoppedSegment(ArchiveReader& reader, ThreadedInflater* inflater) {
    try {
        const bool ends = inflater ? inflater->atTerminator() : reader.atTerminator();
        return ends ? SegmentEnd::Complete : SegmentEnd::Stopped;
    } catch (const std::exception&) {
        return SegmentEnd::Stopped;
    }
}

SegmentEnd readBlocks(ArchiveReader& reader, ByteSink* sink, SegmentObserver& observer,
                      FaultHandling faults, std::string* failure, ThreadedInflater* inflater) {
    Chunk chunk;
    if (!guarded(faults, failure, [&] {
            reader.beginSegment();
            if (inflater && sink) inflater->begin(reader);
        }))
        return SegmentEnd::Failed;
    for (;;) {
        if (!observer.running()) return stoppedSegment(reader, sink ? inflater : nullptr);
        bool more = false;
        std::optional<CompressionError> inflateError;
        chunk.size = 0;
        const Chunk* block = &chunk;
        if (!guarded(faults, failure, [&] {
                if (!sink) {
                    more = reader.skipBlock();
                    return;
                }
                try {
                    more = inflater ? inflater->readBlock(block) : reader.readBlock(chunk);
                } catch (const CompressionError& error) {
                    more = true;
                    inflateError = error;
                }
            }))
            return SegmentEnd::Failed;
        if (sink && block->size != 0 &&
            !guarded(faults, failure, [&] { sink->write(block->bytes.data(), block->size); }))
            return SegmentEnd::SinkFailed;
        if (!more) return SegmentEnd::Complete;
        if (inflateError) observer.inflateFailed(*inflateError);
        observer.blockDone(block->size);
        if (inflateError) return SegmentEnd::InflateFailed;
    }
}

} // namespace

SegmentEnd readSegment(ArchiveReader& reader, ByteSink* sink, SegmentObserver& observer,
                       FaultHandling faults, std::string* failure, ThreadedInflater* inflater) {
    const SegmentEnd end = readBlocks(reader, sink, observer, faults, failure, inflater);
    // What a stopped or failed inflate left is kept as well.
    if (sink && end != SegmentEnd::Failed && end != SegmentEnd::SinkFailed &&
        !guarded(faults, failure, [&] { sink->flush(); }))
        return SegmentEnd::SinkFailed;
    return end;
}

TargetName targetName(std::string_view directory, std::string_view storedName, bool fullPath) {
    TargetName target{std::string(storedName), storedName != kFileListName};
    if (directory.empty()) return target;
    std::string_view appended;
    if (fullPath) {
        if (storedName.size() > 3) appended = storedName.substr(3);
    } else {
        const std::size_t separator = storedName.find_last_of("\\:");
        appended =
            separator == std::string_view::npos ? storedName : storedName.substr(separator + 1);
    }
    if (climbsOut(appended) || !endsInFileName(appended)) target.allowed = false;
    target.path = std::string(directory).append(appended);
    return target;
}

bool shouldRestore(OverwriteRule rule, std::optional<std::int32_t> existingStamp,
                   std::int32_t stamp) {
    const bool exists = existingStamp.has_value();
    const bool older = exists && *existingStamp < stamp;
    switch (rule) {
    case OverwriteRule::All:
        return true;
    case OverwriteRule::NoOverwrite:
        return !exists;
    case OverwriteRule::Newer:
        return !exists || older;
    case OverwriteRule::Existing:
        return exists;
    case OverwriteRule::ExistingNewer:
        return older;
    }
    return false;
}

void restoreEntries(ArchiveReader& reader, RestoreHost& host, unsigned threads) {
    std::unique_ptr<ThreadedInflater> inflater;
    if (threads != 0) inflater = std::make_unique<ThreadedInflater>(threads);
    // Whether the data of the last file entry is restored: its continuations follow it.
    bool restoring = false;
    // A restored file whose segments so far are complete: it is done unless a continuation
    // follows.
    bool complete = false;
    for (;;) {
        if (!host.running()) {
            // A file whose data ended with the block the stop came in is whole, unless a
            // continuation follows it.
            if (complete && reader.readEntry().kind != Entry::Kind::Continuation) host.fileDone();
            return;
        }
        const Entry entry = reader.readEntry();
        if (entry.kind != Entry::Kind::Continuation && complete) {
            complete = false;
            host.fileDone();
        }
        if (entry.kind == Entry::Kind::End) return;
        std::unique_ptr<RestoreSink> sink;
        if (entry.kind == Entry::Kind::File) {
            sink = host.beginFile(entry);
            if (!host.running()) return;
            restoring = sink != nullptr;
        } else {
            ByteSource* volume = host.nextVolume(entry);
            if (!volume) return;
            reader.continueOn(*volume);
            if (restoring) sink = host.reopenFile();
        }
        if (!sink)
            skipSegment(reader, host);
        else
            complete = restoreInto(reader, *sink, host, inflater.get()) == SegmentEnd::Complete;
    }
}

} // namespace qv2

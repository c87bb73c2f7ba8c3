/*
 * Reads an archive from its first volume to its end entry, following continuations into the next
 * volumes, and totals sizes and counts without keeping the data. One reader spans all volumes
 * while Open swaps the source beneath it. Standard exceptions raised on the way leave as
 * TArchiveFault with the volume's name in front.
 */
#include "ArchiveWalk.h"

#include "backup/StreamIo.h"
#include "backup/VolumeChain.h"

#include "qv2/ArchiveReader.h"
#include "vcl/Classes.h"

#include <memory>
#include <optional>

namespace qvbackup {

TWalkSummary WalkArchive(const std::string& ArchiveName,
                         const std::function<void(const TWalkEntry&)>& OnEntry) {
    TWalkSummary Summary;
    std::string VolumeName = ArchiveName;
    std::unique_ptr<TFileStream> Volume;
    std::optional<backup::TStreamSource> Source;
    // Read in large pieces: a call to the system per field costs more than the field's entry.
    std::optional<qv2::BufferedSource> Ahead;
    std::optional<qv2::ArchiveReader> Reader;
    TWalkEntry Current;
    bool HasCurrent = false;
    backup::TVolumeChain Chain;
    const auto Open = [&](const std::string& Name, int Number) {
        // Each object reads through the one released after it, so the outermost goes first, before
        // another volume opens.
        Ahead.reset();
        Source.reset();
        Volume.reset();
        Volume = Chain.Open(Name, Number);
        Source.emplace(*Volume);
        Ahead.emplace(*Source);
        ++Summary.Volumes;
    };
    // An entry is complete only when another begins or the archive ends, since a continuation may
    // add to it; HasCurrent prevents a report before the first entry.
    const auto Finish = [&] {
        if (!HasCurrent) return;
        ++Summary.Entries;
        OnEntry(Current);
        HasCurrent = false;
    };
    try {
        Open(VolumeName, 1);
        Reader.emplace(*Ahead, qv2::ArchiveReader::Volumes::Multiple);
        Summary.Header = Reader->readHeader();
        qv2::Chunk Chunk;
        for (;;) {
            const qv2::Entry Entry = Reader->readEntry();
            if (Entry.kind == qv2::Entry::Kind::End) break;
            if (Entry.kind == qv2::Entry::Kind::Continuation) {
                const std::string Next = qv2::nextVolumeName(VolumeName, Entry.digits);
                if (!FileExists(Next))
                    throw TArchiveFault(VolumeName, "the next volume " + Next + " is missing");
                Open(Next, Entry.volume);
                // Set only after Open returns, so if Open throws, the handler below still names
                // the volume before it.
                VolumeName = Next;
                Reader->continueOn(*Ahead);
            } else {
                Finish();
                Current = TWalkEntry{Entry.name, Entry.stamp, 0, 0};
                HasCurrent = true;
            }
            // A file split over three volumes counts three segments but reaches OnEntry once.
            ++Current.Segments;
            Reader->beginSegment();
            while (Reader->readBlock(Chunk)) {
                Current.Size += static_cast<std::int64_t>(Chunk.size);
                Summary.Bytes += static_cast<std::int64_t>(Chunk.size);
            }
        }
        Finish();
    } catch (const TArchiveFault&) {
        // Already names its volume; wrapping it again would repeat the prefix.
        throw;
    } catch (const std::exception& Error) {
        const std::string Where =
            Reader ? " (at offset " + std::to_string(Reader->position()) + ")" : std::string();
        // The codec's faults name their offset themselves.
        const bool Located = dynamic_cast<const qv2::Error*>(&Error) != nullptr;
        throw TArchiveFault(VolumeName, std::string(Error.what()) + (Located ? "" : Where));
    }
    return Summary;
}

} // namespace qvbackup

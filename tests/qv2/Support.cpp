/*
 * Writes, reads and restores whole archives in memory for the tests. Writing feeds blocks from an
 * encoder to the archive writer and opens a further volume whenever the current one has no room.
 * Reading takes the same path backwards and joins the segments of each file. Restoring hands the
 * walk to the library and supplies a host that keeps targets as byte vectors, logs each call, and
 * can stop or fail on request. Volumes are numbered from 1 in the archive, but stored from index
 * 0.
 */
#include "Support.h"

#include "qv2/ChunkCompressor.h"

#include <stdexcept>

namespace qv2test {

std::vector<Bytes> writeArchive(const std::vector<File>& files, const WriteOptions& options) {
    std::vector<qv2::MemorySink> volumes(1);
    volumes.reserve(4096); // sinks stay where the writer points at them
    qv2::ArchiveWriter writer(volumes.front(), options.maxVolumeSize);
    std::int64_t total = 0;
    for (const File& file : files)
        total += static_cast<std::int64_t>(file.data.size());
    writer.writeHeader(
        {options.title, static_cast<std::int32_t>(total), static_cast<std::int32_t>(files.size())});
    const auto compressor = qv2::makeChunkCompressor(options.level, options.threads);
    // The encoder opens a source through this callback by index, so files must outlive it. The
    // stamp written below comes from the source opened by begin, which is why begin goes first.
    qv2::SelectionEncoder encoder(*compressor, files.size(), [&](std::size_t index) {
        const File& file = files[index];
        return qv2::OpenedSource{std::make_unique<qv2::MemorySource>(file.data), file.stamp,
                                 static_cast<std::int64_t>(file.data.size())};
    });
    for (std::size_t index = 0; index < files.size(); ++index) {
        writer.writeEntryName(files[index].name);
        encoder.begin(index);
        writer.writeStamp(encoder.stamp());
        for (;;) {
            // Each pass writes one segment, even for an empty file. Room is checked before a block
            // is written, so a block is not split between volumes. A file that is not at its end
            // goes on in the next one.
            writer.beginSegment();
            while (!encoder.atEnd() && writer.hasRoomForBlock())
                writer.writeBlock(encoder.next());
            writer.endSegment();
            if (encoder.atEnd()) break;
            // Growing past the reserved capacity would move the sinks and leave the writer with a
            // dangling one.
            if (volumes.size() == volumes.capacity()) throw std::runtime_error("too many volumes");
            // The continuation belongs at the end of the old volume, so it is written before
            // switching. With one volume in use it names number 2.
            writer.writeContinuation(static_cast<int>(volumes.size()) + 1);
            writer.continueOn(volumes.emplace_back());
        }
    }
    writer.writeEndMarker();
    std::vector<Bytes> out;
    for (auto& volume : volumes)
        out.push_back(std::move(volume.bytes()));
    return out;
}

ReadResult readArchive(const std::vector<Bytes>& volumes, qv2::ArchiveReader::Volumes mode) {
    std::vector<qv2::MemorySource> sources(volumes.begin(), volumes.end());
    qv2::ArchiveReader reader(sources.front(), mode);
    ReadResult result;
    result.header = reader.readHeader();
    qv2::Chunk chunk;
    for (;;) {
        const qv2::Entry entry = reader.readEntry();
        if (entry.kind == qv2::Entry::Kind::End) return result;
        if (entry.kind == qv2::Entry::Kind::File) {
            result.files.push_back({entry.name, entry.stamp, {}});
        } else {
            // Digits \"002\" give volume 2, found at index 1. Zero has to be refused before the
            // subtraction, which would wrap around.
            const auto volume = static_cast<std::size_t>(std::stoi(entry.digits));
            if (volume == 0 || volume > sources.size()) throw std::runtime_error("volume missing");
            reader.continueOn(sources[volume - 1]);
        }
        reader.beginSegment();
        // A continuation adds no file, so its blocks are appended to the one begun last.
        Bytes& data = result.files.back().data;
        while (reader.readBlock(chunk))
            data.insert(data.end(), chunk.data().begin(), chunk.data().end());
    }
}

namespace {

// Plays the part of the program around a restore. Faults, a missing volume and the block limit all
// set stopped_, and running() passes that on to the walk. Results go straight into the caller's
// record.
class MemoryRestoreHost final : public qv2::RestoreHost {
public:
    MemoryRestoreHost(const std::vector<Bytes>& volumes, const RestoreOptions& options,
                      RestoreResult& result)
        : sources_(volumes.begin(), volumes.end()), options_(options), result_(result) {
        result_.files = options.existing;
    }
    qv2::MemorySource& firstVolume() { return sources_.front(); }

    bool running() const override { return !stopped_; }
    void inflateFailed(const qv2::CompressionError&) override {
        log("inflate failed");
        result_.inflateFault = true;
        stopped_ = true;
    }
    void blockDone(std::size_t written) override {
        log("block " + std::to_string(written));
        // Blocks of skipped files are counted as well.
        if (++result_.blocks >= options_.stopAfterBlocks) stopped_ = true;
    }
    std::unique_ptr<qv2::RestoreSink> beginFile(const qv2::Entry& entry) override {
        log("file " + entry.name);
        const qv2::TargetName target =
            qv2::targetName(options_.directory, entry.name, options_.fullPath);
        // The lookup has to come before the entry is replaced below, since the overwrite rule
        // needs the old stamp. A null sink means that the file is skipped.
        const auto existing = result_.files.find(target.path);
        const auto stamp = existing == result_.files.end()
                               ? std::nullopt
                               : std::optional<std::int32_t>(existing->second.stamp);
        if (!target.allowed || !qv2::shouldRestore(options_.rule, stamp, entry.stamp))
            return nullptr;
        target_ = target.path;
        // This drops any old content, so the sink starts on an empty target.
        result_.files[target_] = {target_, entry.stamp, {}};
        return reopenFile();
    }
    qv2::ByteSource* nextVolume(const qv2::Entry& continuation) override {
        log("volume " + continuation.digits);
        const auto volume = static_cast<std::size_t>(std::stoi(continuation.digits));
        // Unlike readArchive, a missing volume ends the walk quietly instead of throwing.
        if (volume == 0 || volume > sources_.size()) {
            stopped_ = true;
            return nullptr;
        }
        return &sources_[volume - 1];
    }
    // The new sink appends to the data already there, which lets a file go on after a change of
    // volume.
    std::unique_ptr<qv2::RestoreSink> reopenFile() override {
        log("open " + target_);
        return std::make_unique<Target>(*this, result_.files[target_].data);
    }
    void fileDone() override {
        log("done");
        ++result_.filesDone;
    }
    void dataFault(const std::string& reason) override {
        log("data fault: " + reason);
        result_.dataFault = true;
        stopped_ = true;
    }
    // A full target counts as a data fault too, so both flags are set and the log gets one entry.
    void targetFault(const std::string& reason) override {
        result_.targetFault = true;
        dataFault(reason);
    }

private:
    class Target final : public qv2::RestoreSink {
    public:
        Target(MemoryRestoreHost& host, Bytes& data) : host_(host), data_(data) {}
        void write(const void* data, std::size_t size) override {
            host_.log("write " + std::to_string(size));
            // The limit is tested before anything is added, so a refused write leaves the target
            // unchanged, though it is already logged.
            if (data_.size() + size > host_.options_.failWritesBeyond)
                throw std::runtime_error("the target is full");
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            data_.insert(data_.end(), bytes, bytes + size);
        }
        // Counts the whole file so far, including what earlier sinks wrote to it.
        std::int64_t position() const override { return static_cast<std::int64_t>(data_.size()); }
        void finish() override {
            host_.log("finish");
            host_.result_.finished.push_back(host_.target_);
        }

    private:
        MemoryRestoreHost& host_;
        Bytes& data_;
    };

    void log(std::string event) { result_.events.push_back(std::move(event)); }

    std::vector<qv2::MemorySource> sources_;
    // Both references belong to the caller and must outlive the host.
    const RestoreOptions& options_;
    RestoreResult& result_;
    // Set when a file is accepted; reopenFile and finish rely on it until the next one.
    std::string target_;
    bool stopped_ = false;
};

} // namespace

RestoreResult restoreArchive(const std::vector<Bytes>& volumes, const RestoreOptions& options,
                             qv2::ArchiveReader::Volumes mode) {
    RestoreResult result;
    MemoryRestoreHost host(volumes, options, result);
    qv2::ArchiveReader reader(host.firstVolume(), mode);
    reader.readHeader();
    // The walk starts at the first entry, so the header must have been read before.
    qv2::restoreEntries(reader, host, options.threads);
    return result;
}

} // namespace qv2test

// Builders shared by the codec tests: test data, whole archives written and read the way the
// backup component drives the codec, and raw bytes for hand-made malformed archives.
#pragma once

#include "qv2/ArchiveReader.h"
#include "qv2/ArchiveWriter.h"
#include "qv2/Restore.h"

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qv2test {

using Bytes = std::vector<std::uint8_t>;

Bytes textData(std::size_t size, unsigned seed = 1);
Bytes randomData(std::size_t size, unsigned seed = 1);
Bytes bytesOf(std::string_view text);

struct File {
    std::string name;
    std::int32_t stamp = 0;
    Bytes data;
    bool operator==(const File&) const = default;
};

struct WriteOptions {
    std::string title;
    qv2::CompressionLevel level = qv2::CompressionLevel::Fastest;
    std::int32_t maxVolumeSize = 0;
    unsigned threads = 0;
};

// Volume 1 first.
std::vector<Bytes> writeArchive(const std::vector<File>& files, const WriteOptions& options);

struct ReadResult {
    qv2::ArchiveHeader header;
    std::vector<File> files;
};

// Reads every block of every file; volume n is volumes[n - 1].
ReadResult readArchive(const std::vector<Bytes>& volumes,
                       qv2::ArchiveReader::Volumes mode = qv2::ArchiveReader::Volumes::Multiple);

struct RestoreOptions {
    std::string directory = "c:\\out\\";
    bool fullPath = true;
    qv2::OverwriteRule rule = qv2::OverwriteRule::All;
    // Files at their targets before the run, by path.
    std::map<std::string, File> existing;
    // The run is stopped after this many blocks (as from a progress handler).
    std::size_t stopAfterBlocks = std::numeric_limits<std::size_t>::max();
    // Writing a target fails once it would hold more than this.
    std::size_t failWritesBeyond = std::numeric_limits<std::size_t>::max();
};

struct RestoreResult {
    std::map<std::string, File> files; // what stands at the targets afterwards
    std::vector<std::string> finished; // a target each time a part of its data ended
    int filesDone = 0;
    bool dataFault = false;
    bool inflateFault = false;
    std::size_t blocks = 0; // restored or skipped
};

// Restores through the codec's restore walk into memory; volume n is volumes[n - 1], and a
// continuation to a volume that is not there ends the walk as a user giving up would.
RestoreResult restoreArchive(const std::vector<Bytes>& volumes, const RestoreOptions& options,
                             qv2::ArchiveReader::Volumes mode = qv2::ArchiveReader::Volumes::Multiple);

// Hand-made archive bytes.
class Builder {
public:
    Builder& i32(std::int32_t value);
    Builder& text(std::string_view bytes);
    Builder& bytes(const Bytes& bytes);
    Builder& str(std::string_view bytes) {
        return i32(static_cast<std::int32_t>(bytes.size())).text(bytes);
    }
    Builder& header(std::string_view title = "", std::int32_t total = 0, std::int32_t count = 0) {
        return str(title).i32(total).i32(count);
    }
    Builder& signature() { return text(qv2::kSignature); }
    Bytes build() const { return data_; }

private:
    Bytes data_;
};

// A zlib stream of data made by zlib's one-shot call, outside the codec.
Bytes zlibStream(const Bytes& data, int level = 6);

} // namespace qv2test

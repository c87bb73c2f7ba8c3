// Builders of the codec tests: whole archives written and read the way the backup component
// drives the codec (test data and hand-made bytes in ArchiveBytes.h).
#pragma once

#include "ArchiveBytes.h"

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
    // Inflating workers; 0 inflates on the walk's thread.
    unsigned threads = 0;
};

struct RestoreResult {
    std::map<std::string, File> files; // what stands at the targets afterwards
    std::vector<std::string> finished; // a target each time a part of its data ended
    int filesDone = 0;
    bool dataFault = false;
    bool targetFault = false; // a data fault in writing the target
    bool inflateFault = false;
    std::size_t blocks = 0; // restored or skipped
    // Every call the walk made on the host and its targets, in order, with what it passed.
    std::vector<std::string> events;
    bool operator==(const RestoreResult&) const = default;
};

// Restores through the codec's restore walk into memory; volume n is volumes[n - 1], and a
// continuation to a volume that is not there ends the walk as a user giving up would.
RestoreResult
restoreArchive(const std::vector<Bytes>& volumes, const RestoreOptions& options,
               qv2::ArchiveReader::Volumes mode = qv2::ArchiveReader::Volumes::Multiple);

} // namespace qv2test

#pragma once
// Walks an archive over all its volumes, reading and inflating every block: what list and test
// show, with the first fault and where it is.
#include "qv2/ArchiveWriter.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace qvbackup {

struct TWalkEntry {
    std::string Name;
    std::int32_t Stamp = 0;
    std::int64_t Size = 0;
    int Segments = 0;
};

struct TWalkSummary {
    qv2::ArchiveHeader Header;
    int Volumes = 0;
    int Entries = 0;
    std::int64_t Bytes = 0;
};

// The first fault: the volume and the offset in it, and what is wrong there.
class TArchiveFault : public std::runtime_error {
public:
    TArchiveFault(const std::string& Volume, const std::string& What)
        : std::runtime_error(Volume + ": " + What) {}
};

// Calls OnEntry for each entry once its data is read; throws TArchiveFault at the first fault.
TWalkSummary WalkArchive(const std::string& ArchiveName,
                         const std::function<void(const TWalkEntry&)>& OnEntry);

} // namespace qvbackup

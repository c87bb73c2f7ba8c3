#pragma once
// Turns the backup's list of masks into the list of files to archive, in archive order.
#include "vcl/Classes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace backup {

// Size and Stamp are what the folder listing told: the run does not ask the file again before
// its turn.
struct TSelectedFile {
    std::string Path;   // lowercased: the stored name and the file-ID list take it
    std::string Source; // as the file system spells it: what is opened
    std::int64_t Size = 0;
    std::int32_t Stamp = 0; // last write, packed MS-DOS form
};

struct TSelectionRules {
    bool Incremental = false; // only files with the archive attribute
    // Asked for every file the masks take; false leaves it out.
    std::function<bool(const std::string& Source)> Accept;
    // A file or folder passed over: a name that differs only in case from one taken before
    // (both would have one lowercased path), a folder that cannot be searched.
    std::function<void(const std::string& Source, const std::string& Reason)> OnLeftOut;
    // An entry of the list that found no file at all.
    std::function<void(const std::string& Mask)> OnNoMatch;
};

// Entries are masks, matched without regard to case; one holding "/s" also searches the
// subdirectories of its folder, depth first, before that folder's own files. A file is taken
// once, at its first place; the archive itself is never taken.
std::vector<TSelectedFile> SelectFiles(const TStrings* Files, const std::string& ArchiveName,
                                       const TSelectionRules& Rules);

} // namespace backup

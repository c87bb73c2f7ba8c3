#pragma once
// Turns the backup's list of masks into the list of files to archive, in archive order.
#include "vcl/Classes.h"

#include <string>
#include <vector>

namespace backup {

// Entries are masks, lowercased; one holding "/s" also searches the subdirectories of its folder,
// depth first, before that folder's own files. A file is taken once, at its first place; the
// archive itself is never taken; with Incremental only files with the archive attribute are.
std::vector<std::string> SelectFiles(const TStrings* Files, const std::string& ArchiveName,
                                     bool Incremental);

} // namespace backup

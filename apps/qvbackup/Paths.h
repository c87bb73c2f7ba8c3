#pragma once
// Paths given on the command line: Linux paths (under Wine) become the Windows paths that name
// the same files.
#include <string>

namespace qvbackup {

// A path starting with '/' in its Windows form; any other path as it is.
std::string WindowsPath(const std::string& Path);
// A mask, with its " /s" kept, whose folder part is turned into its Windows form.
std::string WindowsMask(const std::string& Mask);

} // namespace qvbackup

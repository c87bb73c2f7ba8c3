#pragma once
// Paths given on the command line: Linux paths (under Wine) become the Windows paths that name
// the same files.
#include <string>

namespace qvbackup {

// A path starting with '/' in its Windows form; any other path as it is.
std::string WindowsPath(const std::string& Path);
// A mask as a shell user writes it, in the component's form: a Linux path mapped, forward
// slashes of any other path turned into backslashes (so that "lib/src/*.c" cannot read as the
// recursion option). Recursion is not the mask's business: the caller adds it.
std::string WindowsMask(const std::string& Mask);

} // namespace qvbackup

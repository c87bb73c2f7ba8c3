#pragma once
// File names as the system takes them when the component opens or creates a file: every name a
// Windows file system holds (device names, trailing dots and spaces, paths past MAX_PATH), and
// where a name resolves to once links are followed.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace backup {

// Closes a handle on every path out.
struct THandleCloser {
    void operator()(void* Handle) const;
};
using TOwnedHandle = std::unique_ptr<void, THandleCloser>;

// What tells a file or folder from every other one the machine can reach, whatever its name.
struct TFileIdentity {
    unsigned long Volume = 0;
    unsigned long IndexHigh = 0;
    unsigned long IndexLow = 0;
    bool operator==(const TFileIdentity&) const = default;
    auto operator<=>(const TFileIdentity&) const = default;
};
// Of the file or folder open in Handle; nullopt when the system does not tell.
std::optional<TFileIdentity> IdentityOfHandle(void* Handle);
// Of the file or folder at Path, links followed; nullopt when it cannot be opened.
std::optional<TFileIdentity> IdentityOfPath(const std::string& Path);

// Path with its folder expanded and its last part kept as it is: expanding a whole path would
// drop a trailing dot or space from it.
std::string FullPath(const std::string& Path);
// The "\\?\" form of a full path, in which the system parses nothing: "con" is a file there,
// "a." keeps its dot, and no length limit applies below the file system's own.
std::string ExtendedPath(const std::string& Path);
// Whether two paths open the same file (two spellings of one file, not two files whose names
// differ in case only).
bool SameFile(const std::string& A, const std::string& B);
// Where an existing file or folder is once every link on its way is followed, in a form that
// compares: "\\?\" dropped, no trailing backslash; empty when it cannot be opened.
std::string ResolvedPath(const std::string& Path);
// The same for a file open in Handle.
std::string ResolvedPathOf(void* Handle);
// Whether Path, a resolved path, is Folder (resolved) or lies below it.
bool ResolvedInside(const std::string& Folder, const std::string& Path);
// Whether the system reads the last name of Path as a device ("con", "aux", "nul.txt",
// "com1.log"), wherever it stands: restore will not create a file under such a name.
bool NamesDevice(const std::string& Path);
// Why restore will not create the file at Source under its name, though backup archives it
// (through its "\\?\" form); empty when it will.
std::string RestoreObstacle(const std::string& Source);
// Why the file at Source cannot go into an archive and come back from it under its name (a
// name Windows does not take, a device, a file that cannot be read); empty when it can.
std::string ArchiveObstacle(const std::string& Source);
// The part of it that the name alone tells, without a look at the file.
std::string NameObstacle(const std::string& Source);
// Why a file or folder that a folder listing gave as Name cannot be archived under that name: a
// backslash in it (Linux names may hold one), bytes the system could not turn into characters
// (listed as U+FFFD, so that two such names list as one), or characters the code page in use has
// no place for (stored names are in that code page). Empty when it can.
std::string ListedNameObstacle(std::wstring_view Name);
// The one place where a stored name changes code page: Stored, a name as an archive holds it
// (bytes of CodePage; CP_ACP for the code page in use, in which backup writes them), in the code
// page in use, as restore creates and reports it. Unchanged when the two code pages are one;
// nullopt when Stored holds bytes that are no text of CodePage (they would be created as U+FFFD)
// or characters that the code page in use cannot take.
std::optional<std::string> StoredNameInUse(const std::string& Stored, unsigned CodePage);
// The part that a file open in Handle tells: a device, a pipe or a socket is no file.
std::string HandleObstacle(void* Handle);
// What the file at Source is, told without opening it for reading (a pipe would wait for a
// writer): gone since the search found it, or no file (HandleObstacle); empty for a file on disk,
// and for one that cannot be looked at, whose opening tells why.
std::string KindObstacle(const std::string& Source);
// Why a file cannot be archived when opening it failed with the system's Code (gone, for a file
// or path not found).
std::string UnreadableReason(unsigned long Code);
// The first existing folder from Base (excluded) down to Folder that is a link or junction, or
// empty when there is none.
std::string LinkedFolder(const std::string& Base, const std::string& Folder);

} // namespace backup

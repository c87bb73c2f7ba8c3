#include "backup/FileNames.h"

#include "vcl/SysUtils.h"

#include <winternl.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace backup {

namespace {

constexpr const char* ExtendedPrefix = "\\\\?\\";

// Opens a file or a folder without reading or writing it; null when it cannot be opened.
TOwnedHandle OpenForQuery(const std::string& Path) {
    HANDLE H = CreateFileAnyLength(ExtendedPath(Path), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    return TOwnedHandle(H == INVALID_HANDLE_VALUE ? nullptr : H);
}

// The name the system holds the file open in Handle by, from the file's object name asked with
// room enough: in its DOS-device form ("\??\C:\..."), which is what GetFinalPathNameByHandleW
// turns into "\\?\C:\...". A name in another form (a device path) is no answer: the checks that
// compare it would pass what they cannot tell.
std::wstring ObjectPathOf(void* Handle) {
    constexpr ULONG Room = sizeof(OBJECT_NAME_INFORMATION) + 65536;
    std::vector<unsigned char> Buffer(Room);
    ULONG Needed = 0;
    if (!NT_SUCCESS(NtQueryObject(Handle, ObjectNameInformation, Buffer.data(), Room, &Needed)))
        return {};
    const auto& Name = reinterpret_cast<const OBJECT_NAME_INFORMATION*>(Buffer.data())->Name;
    std::wstring Path(Name.Buffer, Name.Length / sizeof(wchar_t));
    if (!Path.starts_with(L"\\??\\")) return {};
    Path[1] = L'\\';
    return Path;
}

// The same as GetFinalPathNameByHandleW gives it where it can: under Wine that call asks the name
// into room for MAX_PATH characters of its own and answers ERROR_MORE_DATA past them, whatever
// room it is given. Empty when the system does not tell.
std::wstring FinalPathOf(void* Handle) {
    constexpr DWORD Room = 32768;
    std::wstring Wide(Room, L'\0');
    const DWORD Length = GetFinalPathNameByHandleW(Handle, Wide.data(), Room, 0);
    if (Length > 0 && Length < Room) {
        Wide.resize(Length);
        return Wide;
    }
    if (Length == 0 && GetLastError() == ERROR_MORE_DATA) return ObjectPathOf(Handle);
    return {};
}

std::string WithoutPrefix(std::string Path) {
    if (Path.starts_with("\\\\?\\UNC\\")) return "\\" + Path.substr(7);
    if (Path.starts_with(ExtendedPrefix)) return Path.substr(4);
    return Path;
}

} // namespace

void THandleCloser::operator()(void* Handle) const {
    CloseHandle(Handle);
}

std::string FullPath(const std::string& Path) {
    std::string Slashed = Path;
    for (char& C : Slashed)
        if (C == '/') C = '\\';
    if (Slashed.starts_with(ExtendedPrefix)) return Slashed;
    const std::size_t Separator = Slashed.find_last_of("\\:");
    if (Separator == std::string::npos) return IncludeTrailingBackslash(GetCurrentDir()) + Slashed;
    return IncludeTrailingBackslash(ExpandFileName(Slashed.substr(0, Separator + 1))) +
           Slashed.substr(Separator + 1);
}

std::string ExtendedPath(const std::string& Path) {
    const std::string Full = FullPath(Path);
    if (Full.starts_with(ExtendedPrefix)) return Full;
    if (Full.starts_with("\\\\")) return "\\\\?\\UNC\\" + Full.substr(2);
    return ExtendedPrefix + Full;
}

std::optional<TFileIdentity> IdentityOfHandle(void* Handle) {
    BY_HANDLE_FILE_INFORMATION Info;
    if (!GetFileInformationByHandle(Handle, &Info)) return std::nullopt;
    return TFileIdentity{Info.dwVolumeSerialNumber, Info.nFileIndexHigh, Info.nFileIndexLow};
}

std::optional<TFileIdentity> IdentityOfPath(const std::string& Path) {
    const TOwnedHandle H = OpenForQuery(Path);
    return H ? IdentityOfHandle(H.get()) : std::nullopt;
}

bool SameFile(const std::string& A, const std::string& B) {
    const std::optional<TFileIdentity> IA = IdentityOfPath(A);
    return IA && IA == IdentityOfPath(B);
}

std::string ResolvedPath(const std::string& Path) {
    const TOwnedHandle H = OpenForQuery(Path);
    return H ? ResolvedPathOf(H.get()) : std::string();
}

std::string ResolvedPathOf(void* Handle) {
    const std::wstring Wide = FinalPathOf(Handle);
    // A path the code page in use cannot spell compares with nothing.
    bool Exact = false;
    const std::string Path = NarrowFileName(Wide, CP_ACP, &Exact);
    if (Wide.empty() || !Exact) return {};
    return ExcludeTrailingBackslash(WithoutPrefix(Path));
}

bool ResolvedInside(const std::string& Folder, const std::string& Path) {
    if (Folder.empty() || Path.size() < Folder.size()) return false;
    if (!SameText(Path.substr(0, Folder.size()), Folder)) return false;
    return Path.size() == Folder.size() || Path[Folder.size()] == '\\';
}

std::string NameObstacle(const std::string& Source) {
    // Past the drive's colon, a name holds none of these: the system refuses them, and a name
    // the code page cannot spell arrives here with question marks in it.
    if (Source.empty()) return "has no name";
    const std::size_t NameStart =
        Source.starts_with("\\\\") ? 2 : std::min<std::size_t>(2, Source.size());
    for (std::size_t i = NameStart; i < Source.size(); ++i) {
        const auto C = static_cast<unsigned char>(Source[i]);
        if (C < 0x20 ||
            std::string_view("*?\"<>|:").find(static_cast<char>(C)) != std::string_view::npos)
            return "its name holds characters that Windows names or the system's code page "
                   "cannot take";
    }
    if (Source.back() == ' ')
        return "its name ends in a space, which the archive drops from the names it stores";
    return {};
}

bool NamesDevice(const std::string& Path) {
    return ExpandFileName(Path).starts_with("\\\\.\\");
}

std::string RestoreObstacle(const std::string& Source) {
    return NamesDevice(Source) ? "archived, but its name is a device's in Windows, and restore "
                                 "does not create a file under it"
                               : std::string();
}

std::string ListedNameObstacle(std::wstring_view Name) {
    if (Name.find_first_of(L"\\/") != std::wstring_view::npos)
        return "its name holds a backslash or a slash, which Windows reads as a folder separator";
    // Two such names list alike, and either would be restored under the changed name.
    if (Name.find(L'\uFFFD') != std::wstring_view::npos)
        return "its name is not valid in the system's encoding (UTF-8) and lists with U+FFFD in "
               "its place: it would come back under another name";
    bool Exact = false;
    NarrowFileName(Name, CP_ACP, &Exact);
    if (!Exact)
        return "its name holds characters that the code page in use (" +
               IntToStr(static_cast<int>(GetACP())) +
               ") cannot take; a program with UTF-8 as its code page archives it";
    return {};
}

std::optional<std::string> StoredNameInUse(const std::string& Stored, unsigned CodePage) {
    bool Read = false;
    const std::wstring Wide = WideFileName(Stored, CodePage, &Read);
    // Bytes that are no text would be created under U+FFFD: another name than the one stored.
    if (!Read) return std::nullopt;
    if (CodePage == CP_ACP || CodePage == GetACP()) return Stored;
    bool Spelt = false;
    std::string InUse = NarrowFileName(Wide, CP_ACP, &Spelt);
    if (!Spelt) return std::nullopt;
    return InUse;
}

std::string ArchiveObstacle(const std::string& Source) {
    if (std::string Obstacle = NameObstacle(Source); !Obstacle.empty()) return Obstacle;
    if (std::string Obstacle = KindObstacle(Source); !Obstacle.empty()) return Obstacle;
    HANDLE H = CreateFileAnyLength(ExtendedPath(Source), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   OPEN_EXISTING, 0);
    if (H == INVALID_HANDLE_VALUE) return UnreadableReason(GetLastError());
    const TOwnedHandle File(H);
    return HandleObstacle(H);
}

std::string UnreadableReason(unsigned long Code) {
    if (Code == ERROR_FILE_NOT_FOUND || Code == ERROR_PATH_NOT_FOUND)
        return "is gone: it was deleted after the search found it";
    return "cannot be read: " + SysErrorMessage(Code);
}

std::string HandleObstacle(void* Handle) {
    switch (GetFileType(Handle)) {
    case FILE_TYPE_DISK:
        return {};
    case FILE_TYPE_PIPE:
        return "is a pipe (FIFO) or a socket, not a file";
    default:
        return "is a device, not a file";
    }
}

std::string KindObstacle(const std::string& Source) {
    const TOwnedHandle H = OpenForQuery(Source);
    if (H) return HandleObstacle(H.get());
    const DWORD Code = GetLastError();
    if (Code == ERROR_FILE_NOT_FOUND || Code == ERROR_PATH_NOT_FOUND) return UnreadableReason(Code);
    return {};
}

std::string LinkedFolder(const std::string& Base, const std::string& Folder) {
    const std::string Root = IncludeTrailingBackslash(Base);
    const std::string Below = IncludeTrailingBackslash(Folder);
    if (Below.size() <= Root.size()) return {};
    for (std::size_t End = Below.find('\\', Root.size()); End != std::string::npos;
         End = Below.find('\\', End + 1)) {
        const std::string Part = Below.substr(0, End);
        const int Attr = FileGetAttr(ExtendedPath(Part));
        if (Attr == -1) return {}; // the rest is still to be created
        if (Attr & FILE_ATTRIBUTE_REPARSE_POINT) return Part;
    }
    return {};
}

} // namespace backup

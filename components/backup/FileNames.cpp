#include "backup/FileNames.h"

#include "vcl/SysUtils.h"

#include <algorithm>
#include <memory>
#include <string_view>

namespace backup {

namespace {

constexpr const char* ExtendedPrefix = "\\\\?\\";

// Opens a file or a folder without reading or writing it; null when it cannot be opened.
TOwnedHandle OpenForQuery(const std::string& Path) {
    HANDLE H = CreateFileA(ExtendedPath(Path).c_str(), 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return TOwnedHandle(H == INVALID_HANDLE_VALUE ? nullptr : H);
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

bool SameFile(const std::string& A, const std::string& B) {
    const TOwnedHandle HA = OpenForQuery(A);
    const auto Identity = HA ? IdentityOf(HA.get()) : std::nullopt;
    return Identity && IdentityAt(B) == Identity;
}

std::optional<TFileIdentity> IdentityOf(void* Handle) {
    BY_HANDLE_FILE_INFORMATION Info;
    if (!GetFileInformationByHandle(Handle, &Info)) return std::nullopt;
    return TFileIdentity{Info.dwVolumeSerialNumber, Info.nFileIndexHigh, Info.nFileIndexLow};
}

std::optional<TFileIdentity> IdentityAt(const std::string& Path) {
    const TOwnedHandle Handle = OpenForQuery(Path);
    return Handle ? IdentityOf(Handle.get()) : std::nullopt;
}

std::string ResolvedPath(const std::string& Path) {
    const TOwnedHandle H = OpenForQuery(Path);
    return H ? ResolvedPathOf(H.get()) : std::string();
}

std::string ResolvedPathOf(void* Handle) {
    char Buffer[32768];
    const DWORD Length = GetFinalPathNameByHandleA(Handle, Buffer, sizeof Buffer, 0);
    if (Length == 0 || Length >= sizeof Buffer) return {};
    return ExcludeTrailingBackslash(WithoutPrefix(std::string(Buffer, Length)));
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

std::string ArchiveObstacle(const std::string& Source) {
    if (std::string Obstacle = NameObstacle(Source); !Obstacle.empty()) return Obstacle;
    HANDLE H = CreateFileA(ExtendedPath(Source).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (H == INVALID_HANDLE_VALUE) return UnreadableReason(GetLastError());
    const TOwnedHandle File(H);
    return HandleObstacle(H);
}

std::string UnreadableReason(unsigned long Code) {
    return "cannot be read: " + SysErrorMessage(Code);
}

std::string HandleObstacle(void* Handle) {
    return GetFileType(Handle) == FILE_TYPE_DISK ? std::string() : "is a device, not a file";
}

std::string LinkedFolder(const std::string& Base, const std::string& Folder) {
    const std::string Root = IncludeTrailingBackslash(Base);
    const std::string Below = IncludeTrailingBackslash(Folder);
    if (Below.size() <= Root.size()) return {};
    for (std::size_t End = Below.find('\\', Root.size()); End != std::string::npos;
         End = Below.find('\\', End + 1)) {
        const std::string Part = Below.substr(0, End);
        const DWORD Attr = GetFileAttributesA(ExtendedPath(Part).c_str());
        if (Attr == INVALID_FILE_ATTRIBUTES) return {}; // the rest is still to be created
        if (Attr & FILE_ATTRIBUTE_REPARSE_POINT) return Part;
    }
    return {};
}

} // namespace backup

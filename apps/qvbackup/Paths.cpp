#include "Paths.h"

#include "vcl/SysUtils.h"

#include <memory>

namespace qvbackup {

namespace {

// Wine's own mapping of a Unix path to a DOS one, found at run time: on Windows it is absent.
using TWineDosName = WCHAR*(CDECL*)(const char*);

TWineDosName WineDosName() {
    static const auto Function = reinterpret_cast<TWineDosName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
    return Function;
}

std::string Backslashed(std::string Path) {
    for (char& C : Path)
        if (C == '/') C = '\\';
    return Path;
}

std::string Fallback(const std::string& Path) {
    return Backslashed("Z:" + Path);
}

// An existing folder (or file) through Wine; empty when Wine cannot map it.
std::string MapExisting(const std::string& Path) {
    const TWineDosName Map = WineDosName();
    if (!Map) return {};
    WCHAR* Mapped = Map(Path.c_str());
    if (!Mapped) return {};
    std::string Out = NarrowFileName(Mapped);
    HeapFree(GetProcessHeap(), 0, Mapped);
    return Out;
}

} // namespace

std::string WindowsPath(const std::string& Path) {
    if (Path.empty() || Path[0] != '/') return Path;
    // The last part may not exist yet (an archive to create, a mask): map its folder only.
    const std::size_t Slash = Path.find_last_of('/');
    const std::string Folder = Slash == 0 ? "/" : Path.substr(0, Slash);
    const std::string Leaf = Path.substr(Slash + 1);
    std::string Mapped = MapExisting(Folder);
    if (Mapped.empty()) return Fallback(Path);
    if (Leaf.empty()) return Mapped;
    return IncludeTrailingBackslash(Mapped) + Leaf;
}

std::string WindowsMask(const std::string& Mask) {
    return Backslashed(WindowsPath(Mask));
}

} // namespace qvbackup

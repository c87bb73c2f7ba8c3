#include "backup/RestoreTarget.h"

#include "vcl/Consts.h"
#include "vcl/SysUtils.h"

#include <winternl.h>

#include <atomic>
#include <cstring>
#include <random>
#include <vector>

namespace backup {

namespace {

constexpr const char* TemporaryPrefix = "~qvrestore-";
constexpr const char* TemporarySuffix = ".partial";
constexpr std::size_t TemporaryDigits = 32; // 128 random bits

std::string RandomTemporaryName() {
    // One per thread: restore places files on several.
    static thread_local std::random_device Source;
    std::string Name = TemporaryPrefix;
    for (std::size_t i = 0; i < TemporaryDigits; i += 8)
        Name += Format("%.8x", {static_cast<int>(Source())});
    return Name + TemporarySuffix;
}

// Opens Name in Folder through the folder's handle: the file is looked up in the folder held,
// not along its path.
TOwnedHandle OpenInFolder(const TTargetFolder& Folder, const std::string& Name,
                          ACCESS_MASK Access, ULONG Share, ULONG Disposition, NTSTATUS& Status) {
    std::wstring WideName = WideFileName(Name);
    UNICODE_STRING NtName;
    NtName.Buffer = WideName.data();
    NtName.Length = NtName.MaximumLength = static_cast<USHORT>(WideName.size() * sizeof(wchar_t));
    OBJECT_ATTRIBUTES Attributes;
    InitializeObjectAttributes(&Attributes, &NtName, OBJ_CASE_INSENSITIVE, Folder.Handle(),
                               nullptr);
    IO_STATUS_BLOCK Io;
    HANDLE Handle = nullptr;
    Status = NtCreateFile(&Handle, Access | SYNCHRONIZE, &Attributes, &Io, nullptr,
                          FILE_ATTRIBUTE_NORMAL, Share, Disposition,
                          FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    return TOwnedHandle(NT_SUCCESS(Status) ? Handle : nullptr);
}

bool SetDeleteOnClose(void* Handle, bool Delete) {
    FILE_DISPOSITION_INFO Disposition{static_cast<BOOLEAN>(Delete)};
    return SetFileInformationByHandle(Handle, FileDispositionInfo, &Disposition,
                                      sizeof Disposition);
}

// Renames the file open in Handle to Name, replacing what stands there: relative to the folder
// open in Root, or an NT path ("\\??\\C:\\...") with Root null; 0, or the system's error code. The
// native call: SetFileInformationByHandle makes a relative name absolute against the current
// folder before it passes it on, which a system then refuses beside a folder handle.
DWORD RenameTo(void* Handle, void* Root, const std::wstring& Name) {
    const std::size_t NameBytes = Name.size() * sizeof(wchar_t);
    std::vector<unsigned char> Buffer(sizeof(FILE_RENAME_INFORMATION) + NameBytes);
    auto* Info = reinterpret_cast<FILE_RENAME_INFORMATION*>(Buffer.data());
    Info->ReplaceIfExists = TRUE;
    Info->RootDirectory = Root;
    Info->FileNameLength = static_cast<ULONG>(NameBytes);
    std::memcpy(Info->FileName, Name.data(), NameBytes);
    IO_STATUS_BLOCK Io;
    const NTSTATUS Status = NtSetInformationFile(
        Handle, &Io, Info, static_cast<ULONG>(Buffer.size()), FileRenameInformation);
    return NT_SUCCESS(Status) ? 0 : RtlNtStatusToDosError(Status);
}

} // namespace

TTargetFolder::TTargetFolder(const std::string& Path) : FPath(ExcludeTrailingBackslash(Path)) {
    // Without FILE_SHARE_DELETE: where the system keeps share modes, no one renames the folder
    // while it is held.
    const HANDLE Handle = CreateFileAnyLength(
        ExtendedPath(FPath), FILE_LIST_DIRECTORY | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (Handle == INVALID_HANDLE_VALUE)
        throw EFOpenError(Format(SErrorReason, {Format(SFOpenError, {FPath}),
                                                SysErrorMessage(GetLastError())}));
    FHandle.reset(Handle);
    FResolved = ResolvedPathOf(Handle);
    FIdentity = IdentityOfHandle(Handle);
}

bool TTargetFolder::StillAtItsPath() const {
    return FIdentity && IdentityOfPath(FPath) == FIdentity;
}

int TTargetFolder::RemoveLeftoverTemporaries() const {
    int Removed = 0;
    TSearchRec Rec;
    for (int Status = FindFirst(ExtendedPath(FPath + "\\") + TemporaryPrefix + "*", faAnyFile, Rec);
         Status == 0; Status = FindNext(Rec)) {
        if ((Rec.Attr & faDirectory) || !IsTemporaryName(Rec.Name)) continue;
        // No sharing: a temporary that a run going on holds is not opened.
        NTSTATUS Opened;
        const TOwnedHandle Left =
            OpenInFolder(*this, Rec.Name, DELETE | FILE_READ_ATTRIBUTES, 0, FILE_OPEN, Opened);
        BY_HANDLE_FILE_INFORMATION Info;
        // Opening follows a link: only a file that is itself here under that name, and has no
        // other name elsewhere, is removed.
        if (!Left || !GetFileInformationByHandle(Left.get(), &Info) || Info.nNumberOfLinks != 1 ||
            !SameText(ResolvedPathOf(Left.get()), FResolved + "\\" + Rec.Name))
            continue;
        if (SetDeleteOnClose(Left.get(), true)) ++Removed;
    }
    FindClose(Rec);
    return Removed;
}

TTemporaryFile::TTemporaryFile(const TTargetFolder& Folder) : FFolder(Folder) {
    // Others may read and write it (an application's handler reopening the file), not delete it.
    NTSTATUS Status;
    FHandle = OpenInFolder(Folder, RandomTemporaryName(), GENERIC_READ | GENERIC_WRITE | DELETE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_CREATE, Status);
    // Removed by the system from now on when the handle closes, whoever closes it.
    if (!FHandle || !SetDeleteOnClose(FHandle.get(), true)) {
        const DWORD Code = FHandle ? GetLastError() : RtlNtStatusToDosError(Status);
        FHandle.reset();
        throw EFCreateError(Format(SErrorReason, {Format(SFCreateError, {Folder.Path()}),
                                                  SysErrorMessage(Code)}));
    }
}

unsigned long TTemporaryFile::PlaceAs(const std::string& FileName) {
    if (!SetDeleteOnClose(FHandle.get(), false)) return GetLastError();
    // Learnt once per process: a system that takes no folder handle for a rename is not asked
    // again for every file.
    static std::atomic<bool> RelativeRefused = false;
    DWORD Failure = ERROR_INVALID_PARAMETER;
    if (!RelativeRefused) {
        Failure = RenameTo(FHandle.get(), FFolder.Handle(), WideFileName(FileName));
        if (Failure == ERROR_INVALID_PARAMETER) RelativeRefused = true;
    }
    // Then by the folder's path, and only while that still names the folder held: a folder
    // swapped since gets nothing placed.
    if (Failure == ERROR_INVALID_PARAMETER) {
        const std::wstring Full =
            L"\\??\\" + WideFileName(ExtendedPath(FFolder.Path() + "\\" + FileName)).substr(4);
        Failure = FFolder.StillAtItsPath() ? RenameTo(FHandle.get(), nullptr, Full)
                                           : static_cast<DWORD>(ERROR_PATH_NOT_FOUND);
    }
    if (Failure != 0) SetDeleteOnClose(FHandle.get(), true);
    return Failure;
}

TOwnedHandle TTemporaryFile::ReleasePlaced() {
    const HANDLE Shared = ReOpenFile(FHandle.get(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (Shared == INVALID_HANDLE_VALUE) return std::move(FHandle);
    FHandle.reset();
    return TOwnedHandle(Shared);
}

bool IsTemporaryName(const std::string& Name) {
    const std::size_t Prefix = std::strlen(TemporaryPrefix);
    if (Name.size() != Prefix + TemporaryDigits + std::strlen(TemporarySuffix)) return false;
    if (!Name.starts_with(TemporaryPrefix) || !Name.ends_with(TemporarySuffix)) return false;
    return Name.find_first_not_of("0123456789abcdef", Prefix) == Prefix + TemporaryDigits;
}

} // namespace backup

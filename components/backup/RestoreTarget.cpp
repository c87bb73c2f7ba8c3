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
constexpr NTSTATUS NameCollision = static_cast<NTSTATUS>(0xC0000035L);

std::string RandomTemporaryName() {
    // One per thread: restore places files on several.
    static thread_local std::random_device Source;
    std::string Name = TemporaryPrefix;
    for (std::size_t i = 0; i < TemporaryDigits; i += 8)
        Name += Format("%.8x", {static_cast<int>(Source())});
    return Name + TemporarySuffix;
}

// Opens Name in the folder open in Root: the file is looked up in the folder held, not along its
// path.
TOwnedHandle OpenIn(void* Root, const std::string& Name, ACCESS_MASK Access, ULONG Share,
                    ULONG Disposition, ULONG Options, NTSTATUS& Status) {
    std::wstring WideName = WideFileName(Name);
    UNICODE_STRING NtName;
    NtName.Buffer = WideName.data();
    NtName.Length = NtName.MaximumLength = static_cast<USHORT>(WideName.size() * sizeof(wchar_t));
    OBJECT_ATTRIBUTES Attributes;
    InitializeObjectAttributes(&Attributes, &NtName, OBJ_CASE_INSENSITIVE, Root, nullptr);
    IO_STATUS_BLOCK Io;
    HANDLE Handle = nullptr;
    Status = NtCreateFile(&Handle, Access | SYNCHRONIZE, &Attributes, &Io, nullptr,
                          FILE_ATTRIBUTE_NORMAL, Share, Disposition,
                          Options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    return TOwnedHandle(NT_SUCCESS(Status) ? Handle : nullptr);
}

TOwnedHandle OpenFileIn(void* Root, const std::string& Name, ACCESS_MASK Access, ULONG Share,
                        ULONG Disposition, ULONG Options, NTSTATUS& Status) {
    return OpenIn(Root, Name, Access, Share, Disposition, Options | FILE_NON_DIRECTORY_FILE,
                  Status);
}

EFCreateError CreateFault(const TTargetFolder& Folder, DWORD Code) {
    return EFCreateError(
        Format(SErrorReason, {Format(SFCreateError, {Folder.Path()}), SysErrorMessage(Code)}));
}

bool SetDeleteOnClose(void* Handle, bool Delete) {
    FILE_DISPOSITION_INFO Disposition{static_cast<BOOLEAN>(Delete)};
    return SetFileInformationByHandle(Handle, FileDispositionInfo, &Disposition,
                                      sizeof Disposition);
}

// Gives the file open in Handle the name Name: relative to the folder open in Root, or an NT
// path ("\\??\\C:\\...") with Root null. A rename replaces what stands there, a hard link
// (FileLinkInformation) never does. The native call: SetFileInformationByHandle makes a relative
// name absolute against the current folder before it passes it on, which a system then refuses
// beside a folder handle.
NTSTATUS NameAs(void* Handle, void* Root, const std::wstring& Name, FILE_INFORMATION_CLASS How) {
    const bool Rename = How == FileRenameInformation;
    const std::size_t NameBytes = Name.size() * sizeof(wchar_t);
    // The link's information has the rename's layout.
    std::vector<unsigned char> Buffer(sizeof(FILE_RENAME_INFORMATION) + NameBytes);
    auto* Info = reinterpret_cast<FILE_RENAME_INFORMATION*>(Buffer.data());
    Info->ReplaceIfExists = Rename;
    Info->RootDirectory = Root;
    Info->FileNameLength = static_cast<ULONG>(NameBytes);
    std::memcpy(Info->FileName, Name.data(), NameBytes);
    IO_STATUS_BLOCK Io;
    return NtSetInformationFile(Handle, &Io, Info, static_cast<ULONG>(Buffer.size()), How);
}

DWORD RenameTo(void* Handle, void* Root, const std::wstring& Name) {
    const NTSTATUS Status = NameAs(Handle, Root, Name, FileRenameInformation);
    return NT_SUCCESS(Status) ? 0 : RtlNtStatusToDosError(Status);
}

// The data of the file open in From (read from its start) written to the one open in To.
bool CopyData(void* From, void* To) {
    if (FileSeek(From, 0, 0) != 0) return false;
    std::vector<std::uint8_t> Buffer(64 * 1024);
    for (;;) {
        const std::int64_t Got =
            FileRead(From, Buffer.data(), static_cast<std::int64_t>(Buffer.size()));
        if (Got < 0) return false;
        if (Got == 0) return true;
        if (FileWrite(To, Buffer.data(), Got) != Got) return false;
    }
}

// Opens Name in Folder for removal when it is a leftover of this kind: no sharing (one that a
// run going on holds is not opened), standing in Folder itself and, for a file, under no other
// name elsewhere; null otherwise.
TOwnedHandle OpenLeftover(const TTargetFolder& Folder, const std::string& Name, bool IsFolder) {
    NTSTATUS Opened;
    TOwnedHandle Left = OpenIn(Folder.Handle(), Name, DELETE | FILE_READ_ATTRIBUTES, 0, FILE_OPEN,
                               IsFolder ? FILE_DIRECTORY_FILE : FILE_NON_DIRECTORY_FILE, Opened);
    BY_HANDLE_FILE_INFORMATION Info;
    // Opening follows a link: only what is itself here under that name is removed.
    if (!Left || !GetFileInformationByHandle(Left.get(), &Info) ||
        (!IsFolder && Info.nNumberOfLinks != 1) ||
        !SameText(ResolvedPathOf(Left.get()), Folder.Resolved() + "\\" + Name))
        return nullptr;
    return Left;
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
    std::vector<std::string> StagingFolders;
    TSearchRec Rec;
    for (int Status = FindFirst(ExtendedPath(FPath + "\\") + TemporaryPrefix + "*", faAnyFile, Rec);
         Status == 0; Status = FindNext(Rec)) {
        if (!IsTemporaryName(Rec.Name)) continue;
        if (Rec.Attr & faDirectory) {
            StagingFolders.push_back(Rec.Name);
            continue;
        }
        const TOwnedHandle Left = OpenLeftover(*this, Rec.Name, false);
        if (Left && SetDeleteOnClose(Left.get(), true)) ++Removed;
    }
    FindClose(Rec);
    for (const std::string& Name : StagingFolders) {
        // What it holds is of this kind too, and goes first; then the folder, once empty.
        try {
            const TTargetFolder Staged(FPath + "\\" + Name);
            if (!SameText(Staged.Resolved(), FResolved + "\\" + Name)) continue; // a link
            Removed += Staged.RemoveLeftoverTemporaries();
        } catch (const std::exception&) {
            continue;
        }
        if (const TOwnedHandle Left = OpenLeftover(*this, Name, true))
            SetDeleteOnClose(Left.get(), true);
    }
    return Removed;
}

void* TTargetFolder::Staging() const {
    std::lock_guard Guard(FStagingLock);
    if (!FStaging && !FStagingRefused) {
        // Removed by the system when the folder is let go, once the files staged in it are
        // gone; a run killed leaves it empty, for the next run to remove.
        NTSTATUS Status;
        FStaging =
            OpenIn(FHandle.get(), RandomTemporaryName(),
                   FILE_LIST_DIRECTORY | FILE_TRAVERSE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                   FILE_CREATE, FILE_DIRECTORY_FILE | FILE_DELETE_ON_CLOSE, Status);
        FStagingRefused = !FStaging;
    }
    return FStagingRefused ? nullptr : FStaging.get();
}

void TTargetFolder::StagingRefused() const {
    std::lock_guard Guard(FStagingLock);
    FStagingRefused = true;
}

TOwnedHandle TPendingFile::ReleasePlaced() {
    const HANDLE Shared = ReOpenFile(FHandle.get(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (Shared == INVALID_HANDLE_VALUE) return std::move(FHandle);
    FHandle.reset();
    return TOwnedHandle(Shared);
}

TTemporaryFile::TTemporaryFile(const TTargetFolder& Folder) : TPendingFile(Folder) {
    // Others may read and write it (an application's handler reopening the file), not delete it.
    NTSTATUS Status;
    FHandle =
        OpenFileIn(Folder.Handle(), RandomTemporaryName(), GENERIC_READ | GENERIC_WRITE | DELETE,
                   FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_CREATE, 0, Status);
    // Removed by the system from now on when the handle closes, whoever closes it.
    if (!FHandle || !SetDeleteOnClose(FHandle.get(), true)) {
        const DWORD Code = FHandle ? GetLastError() : RtlNtStatusToDosError(Status);
        FHandle.reset();
        throw CreateFault(Folder, Code);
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

TStagedFile::TStagedFile(const TTargetFolder& Folder, void* Staging) : TPendingFile(Folder) {
    // Delete-on-close from its creation on, which no call takes back: kept only by the link.
    NTSTATUS Status;
    FHandle =
        OpenFileIn(Staging, RandomTemporaryName(), GENERIC_READ | GENERIC_WRITE | DELETE,
                   FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_CREATE, FILE_DELETE_ON_CLOSE, Status);
    if (!FHandle) throw CreateFault(Folder, RtlNtStatusToDosError(Status));
}

unsigned long TStagedFile::PlaceAs(const std::string& FileName) {
    const NTSTATUS Linked =
        NameAs(FHandle.get(), FFolder.Handle(), WideFileName(FileName), FileLinkInformation);
    if (NT_SUCCESS(Linked)) return 0;
    // A name that was not there when the run looked, or a file system without links: a
    // temporary takes the data and replaces what stands there as for any other file.
    if (Linked != NameCollision) FFolder.StagingRefused();
    try {
        TTemporaryFile Temporary(FFolder);
        if (!CopyData(FHandle.get(), Temporary.Handle())) return GetLastError();
        FILETIME Written;
        if (GetFileTime(FHandle.get(), nullptr, nullptr, &Written))
            SetFileTime(Temporary.Handle(), nullptr, nullptr, &Written);
        if (const unsigned long Failure = Temporary.PlaceAs(FileName); Failure != 0) return Failure;
        FHandle = Temporary.ReleasePlaced();
        return 0;
    } catch (const std::exception&) {
        return RtlNtStatusToDosError(Linked);
    }
}

std::unique_ptr<TPendingFile> CreatePendingFile(const TTargetFolder& Folder, bool Replaces) {
    if (void* Staging = Replaces ? nullptr : Folder.Staging())
        return std::make_unique<TStagedFile>(Folder, Staging);
    return std::make_unique<TTemporaryFile>(Folder);
}

bool IsTemporaryName(const std::string& Name) {
    const std::size_t Prefix = std::strlen(TemporaryPrefix);
    if (Name.size() != Prefix + TemporaryDigits + std::strlen(TemporarySuffix)) return false;
    if (!Name.starts_with(TemporaryPrefix) || !Name.ends_with(TemporarySuffix)) return false;
    return Name.find_first_not_of("0123456789abcdef", Prefix) == Prefix + TemporaryDigits;
}

} // namespace backup

// The restore run over the codec's restore walk: target files, overwrite rules and events,
// volumes, and the data segments that restore, title inspection and DeCompress read.
#include "backup.h"
#include "backup/FileNames.h"
#include "backup/Segments.h"
#include "backup/StreamIo.h"
#include "backup/VolumeChain.h"

#include "qv2/ArchiveReader.h"
#include "vcl/GdiGuards.h"

#include <map>
#include <optional>
#include <set>

namespace {

constexpr const char* StreamName = ":STREAM";

qv2::OverwriteRule RuleOf(TRestoreMode Mode) {
    switch (Mode) {
    case rmNoOverwrite:
        return qv2::OverwriteRule::NoOverwrite;
    case rmNewer:
        return qv2::OverwriteRule::Newer;
    case rmExisting:
        return qv2::OverwriteRule::Existing;
    case rmExistingNewer:
        return qv2::OverwriteRule::ExistingNewer;
    case rmAll:
        break;
    }
    return qv2::OverwriteRule::All;
}

// The files that stand in the folders targets go to, listed once per folder and run: where the
// file system ignores case, looking for a name that is not there searches its whole folder, and
// most targets of a restore are not there yet.
class TTargetFolders {
public:
    std::optional<std::int32_t> ExistingStamp(const std::string& Target) {
        const std::string Full = backup::FullPath(Target);
        const auto& Files = Listed(ExtractFilePath(Full));
        const auto Found = Files.find(LowerCase(ExtractFileName(Full)));
        if (Found == Files.end()) return std::nullopt;
        return Found->second;
    }

private:
    const std::map<std::string, std::int32_t>& Listed(const std::string& Folder) {
        const auto [Place, Added] = FFolders.try_emplace(LowerCase(Folder));
        if (!Added) return Place->second;
        TSearchRec Rec;
        for (int Status = FindFirst(backup::ExtendedPath(Folder) + "*", faAnyFile, Rec);
             Status == 0; Status = FindNext(Rec))
            if (!(Rec.Attr & faDirectory)) Place->second.try_emplace(LowerCase(Rec.Name), Rec.Time);
        FindClose(Rec);
        return Place->second;
    }

    // Lowercased folders (with their backslash) and names.
    std::map<std::string, std::map<std::string, std::int32_t>> FFolders;
};

// Whatever the stored name holds (drive letters, a share, device names), the target must
// resolve to a path below Base (the directory expanded, with its backslash) the way the system
// resolves it when the file is created.
bool StaysInside(const std::string& Base, const std::string& Target) {
    const std::string Full = ExpandFileName(Target);
    return Full.size() > Base.size() && SameText(Full.substr(0, Base.size()), Base);
}

// Empty when Dir stands or could be made, else the system's reason.
std::string DirectoryFault(const std::string& Dir) {
    try {
        if (Dir.empty() || ForceDirectories(Dir)) return {};
    } catch (const std::exception& Error) {
        return Error.what();
    }
    return SysErrorMessage(GetLastError());
}

// A file's data goes to a temporary beside its target, which takes the target's place only once
// the data is all in: a damaged archive, a stop or a full disk leave an existing file as it was,
// and a link standing at the target is replaced rather than written through. Where nothing
// stands, the target is its own temporary: created new, it is removed again unless its data is
// all in, and no rename is paid for each of many small files.
class TTemporaryTarget {
public:
    TTemporaryTarget(std::string Target, std::string Temporary)
        : FTarget(std::move(Target)), FTemporary(std::move(Temporary)) {}
    explicit TTemporaryTarget(const std::string& Target) : FTarget(Target), FTemporary(Target) {}
    ~TTemporaryTarget() {
        if (!FPlaced) DeleteFile(backup::ExtendedPath(FTemporary));
    }
    TTemporaryTarget(const TTemporaryTarget&) = delete;
    TTemporaryTarget& operator=(const TTemporaryTarget&) = delete;

    const std::string& Temporary() const { return FTemporary; }
    // Replaces whatever stands at the target; the error code of the system when it cannot.
    DWORD PutInPlace() {
        if (FTemporary != FTarget &&
            !MoveFileExA(backup::ExtendedPath(FTemporary).c_str(),
                         backup::ExtendedPath(FTarget).c_str(), MOVEFILE_REPLACE_EXISTING))
            return GetLastError();
        FPlaced = true;
        return 0;
    }

private:
    const std::string FTarget;
    const std::string FTemporary;
    bool FPlaced = false;
};

// Creates Name where nothing stands and opens it for writing; null when something stands there
// (a link as well: it is not followed).
std::unique_ptr<TFileStream> CreateNewFile(const std::string& Name) {
    const std::string Extended = backup::ExtendedPath(Name);
    const HANDLE Created = CreateFileA(Extended.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Created == INVALID_HANDLE_VALUE) {
        const DWORD Code = GetLastError();
        if (Code == ERROR_FILE_EXISTS || Code == ERROR_ALREADY_EXISTS) return nullptr;
        throw EFCreateError(
            Format(SErrorReason, {Format(SFCreateError, {Name}), SysErrorMessage(Code)}));
    }
    CloseHandle(Created);
    return std::make_unique<TFileStream>(Extended, fmOpenReadWrite | fmShareExclusive);
}

// A name in Folder that nothing holds yet.
std::string FreeTemporaryName(const std::string& Folder) {
    static unsigned Counter = 0;
    for (;;) {
        const std::string Name = IncludeTrailingBackslash(Folder) +
                                 Format("~qv%x-%x.tmp", {static_cast<int>(GetCurrentProcessId()),
                                                         static_cast<int>(++Counter)});
        if (GetFileAttributesA(backup::ExtendedPath(Name).c_str()) == INVALID_FILE_ATTRIBUTES)
            return Name;
    }
}

} // namespace

class TRestoreRun final : public qv2::RestoreHost {
public:
    TRestoreRun(backup::TRunHost& Host, const std::string& ArchiveName,
                const std::string& Directory)
        : H(Host), F(Host.Component()), State(Host.State()), FFollower(Host, true),
          FStreamForm(ArchiveName == StreamName), FVolumeName(ArchiveName), FDirectory(Directory),
          FExpandedDirectory(Directory.empty()
                                 ? std::string()
                                 : IncludeTrailingBackslash(ExpandFileName(Directory))) {}

    void Execute();

    bool running() const override { return FFollower.running(); }
    void inflateFailed(const qv2::CompressionError& Error) override {
        FFollower.inflateFailed(Error);
    }
    void blockDone(std::size_t Written) override { FFollower.blockDone(Written); }
    std::unique_ptr<qv2::RestoreSink> beginFile(const qv2::Entry& Entry) override;
    qv2::ByteSource* nextVolume(const qv2::Entry& Continuation) override;
    std::unique_ptr<qv2::RestoreSink> reopenFile() override;
    void fileDone() override;
    void dataFault(const std::string& Reason) override {
        H.RecordError(beCannotReadFile, FTarget + ": " + Reason);
    }
    void targetFault(const std::string& Reason) override {
        H.RecordError(beCannotReadFile, FTarget + ": " + Reason, "Cannot write file");
    }

private:
    class TTargetFile;

    void OpenArchive();
    // Names an entry passed over; the run goes on.
    void Refuse(const std::string& Reason);
    // The temporary for FTarget, opened, or null when the entry is passed over or the run
    // ends (a target that cannot be created).
    std::unique_ptr<TFileStream> CreateTemporary();
    // Whether Path lies below the destination, as written.
    bool InDestination(const std::string& Path) const;
    // Whether the pending temporary, open in Stream, lies in the destination once links are
    // followed; when not, it is closed and removed and the entry named.
    bool TemporaryInside(std::unique_ptr<TFileStream>& Stream);
    // The target after a part of its data: OnFileRestored, which may take the stream over, and
    // the stored time, set after the handler because it may have written.
    void PartRestored(TFileStream*& Stream);

    backup::TRunHost& H;
    TBackupFile& F;
    backup::TRunState& State;
    backup::TSegmentFollower FFollower;
    const bool FStreamForm;
    std::string FVolumeName;
    const std::string FDirectory;
    const std::string FExpandedDirectory; // what targets must stay below
    backup::TVolumeChain FVolumes;
    std::unique_ptr<TFileStream> FVolume;
    std::optional<backup::TStreamSource> FSource;
    // Volumes the run opened itself are read ahead; a caller's stream is left where the archive
    // ends in it.
    std::optional<qv2::BufferedSource> FVolumeAhead;
    std::optional<qv2::ArchiveReader> FReader;
    // The file whose data is being read, for a continuation in the next volume.
    std::string FTarget;
    std::int32_t FStamp = 0;
    std::optional<TTemporaryTarget> FPending;
    // Targets restored in this run, lowercased: stored names are, so two names differing in case
    // come to one target.
    std::set<std::string> FRestored;
    std::string FResolvedDirectory;      // the destination with its links followed, once it exists
    std::set<std::string> FReadyFolders; // lowercased
    TTargetFolders FTargetFolders;
};

// A target file being written; closed however the run goes on.
class TRestoreRun::TTargetFile final : public qv2::RestoreSink {
public:
    TTargetFile(TRestoreRun& Run, std::unique_ptr<TFileStream> Stream)
        : FRun(Run), FStream(std::move(Stream)), FSink(*FStream), FBuffer(FSink) {}

    void write(const void* Data, std::size_t Size) override { FBuffer.write(Data, Size); }
    std::int64_t position() const override { return FBuffer.position(); }
    void flush() override { FBuffer.flush(); }
    void finish() override {
        TFileStream* Stream = FStream.release();
        // Whatever the handler leaves in Stream is closed here, also when it throws.
        TScopeExit Close([&Stream] { delete Stream; });
        FRun.PartRestored(Stream);
    }

private:
    TRestoreRun& FRun;
    std::unique_ptr<TFileStream> FStream;
    backup::TStreamSink FSink;
    qv2::BufferedSink FBuffer;
};

void TRestoreRun::Execute() {
    OpenArchive();
    // A file the run leaves before its data is all in loses its temporary, the target stays.
    TScopeExit Discard([this] { FPending.reset(); });
    try {
        qv2::restoreEntries(*FReader, *this, static_cast<unsigned>(F.CompressionThreads()));
    } catch (const qv2::FormatError& Error) {
        backup::RaiseArchiveFault(Error);
    }
}

void TRestoreRun::OpenArchive() {
    qv2::ArchiveHeader Header;
    try {
        TStream* Archive = H.SourceStream();
        if (!FStreamForm) {
            FVolume = FVolumes.Open(FVolumeName, 1);
            Archive = FVolume.get();
        }
        if (!Archive) throw std::invalid_argument("no stream to read");
        FSource.emplace(*Archive);
        qv2::ByteSource& Source =
            FStreamForm ? static_cast<qv2::ByteSource&>(*FSource) : FVolumeAhead.emplace(*FSource);
        // A stream holds one volume: finding further ones by name has no meaning there.
        FReader.emplace(Source, FStreamForm ? qv2::ArchiveReader::Volumes::Single
                                            : qv2::ArchiveReader::Volumes::Multiple);
        Header = FReader->readHeader();
    } catch (const std::exception&) {
        throw Exception(TBackupFile::ErrorText(beCannotReadArchive));
    }
    State.TotalSize = Header.totalSize;
    State.FileCount = Header.fileCount;
    State.Processed = 0;
}

std::unique_ptr<qv2::RestoreSink> TRestoreRun::beginFile(const qv2::Entry& Entry) {
    FStamp = Entry.stamp;
    const qv2::TargetName Target = qv2::targetName(FDirectory, Entry.name, F.RestoreFullPath());
    const bool Device = backup::NamesDevice(Target.path);
    const bool Allowed = Target.allowed && !Device &&
                         (FDirectory.empty() || StaysInside(FExpandedDirectory, Target.path));
    FTarget = Target.path;
    State.CurrentFile = FTarget;
    bool Restore = Allowed && qv2::shouldRestore(RuleOf(F.RestoreMode()),
                                                 FTargetFolders.ExistingStamp(FTarget), FStamp);
    if (Allowed && F.OnRestoreFile) F.OnRestoreFile(&F, FTarget, FStamp, Restore);
    if (!Allowed && Entry.name != qv2::kFileListName)
        Refuse(Device ? "its name is a device's in Windows"
                      : "its name would leave the directory or does not name a file");
    if (!Restore) return nullptr;
    if (FRestored.count(LowerCase(backup::FullPath(FTarget)))) {
        Refuse("a file restored before in this run has that name (names that differ only in "
               "case); the first is kept");
        return nullptr;
    }
    auto Stream = CreateTemporary();
    if (!Stream) return nullptr;
    return std::make_unique<TTargetFile>(*this, std::move(Stream));
}

void TRestoreRun::Refuse(const std::string& Reason) {
    if (F.OnFileRefused) F.OnFileRefused(&F, FTarget, Reason);
}

std::unique_ptr<TFileStream> TRestoreRun::CreateTemporary() {
    const std::string Target = backup::FullPath(FTarget);
    const std::string Folder = ExtractFileDir(Target);
    // A folder is looked at once per run, not for each of its files; a link swapped in later is
    // still caught when the file's own path is resolved.
    if (!FReadyFolders.count(LowerCase(Folder))) {
        const std::string Linked =
            InDestination(Target) ? backup::LinkedFolder(FExpandedDirectory, Folder) : "";
        if (!Linked.empty()) {
            Refuse("the folder " + Linked + " on its way is a link; nothing is written through it");
            return nullptr;
        }
        if (const std::string Fault = DirectoryFault(Folder); !Fault.empty()) {
            Refuse("its folder cannot be created: " + Fault);
            return nullptr;
        }
        FReadyFolders.insert(LowerCase(Folder));
    }
    std::unique_ptr<TFileStream> Stream;
    try {
        Stream = CreateNewFile(Target);
        if (Stream) {
            FPending.emplace(Target);
        } else {
            const std::string Temporary = FreeTemporaryName(Folder);
            Stream = std::make_unique<TFileStream>(backup::ExtendedPath(Temporary), fmCreate);
            FPending.emplace(Target, Temporary);
        }
    } catch (const std::exception& Error) {
        Refuse(std::string("cannot be created: ") + Error.what());
        H.RecordError(beCannotReadFile, FTarget + ": " + Error.what());
        return nullptr;
    }
    if (!TemporaryInside(Stream)) return nullptr;
    return Stream;
}

bool TRestoreRun::InDestination(const std::string& Path) const {
    return !FDirectory.empty() && StaysInside(FExpandedDirectory, Path);
}

bool TRestoreRun::TemporaryInside(std::unique_ptr<TFileStream>& Stream) {
    const std::string& Temporary = FPending->Temporary();
    if (!InDestination(Temporary)) return true;
    if (FResolvedDirectory.empty()) FResolvedDirectory = backup::ResolvedPath(FExpandedDirectory);
    if (backup::ResolvedInside(FResolvedDirectory, backup::ResolvedPathOf(Stream->Handle())))
        return true;
    Stream.reset();
    FPending.reset();
    Refuse("it would be written outside the directory through a link");
    return false;
}

void TRestoreRun::fileDone() {
    if (!FPending) return;
    if (const DWORD Failure = FPending->PutInPlace(); Failure != 0) {
        Refuse("cannot replace what stands there: " + SysErrorMessage(Failure));
        H.RecordError(beOverwriteFailed, FTarget + ": " + SysErrorMessage(Failure));
    } else {
        ++State.FilesDone;
        FRestored.insert(LowerCase(backup::FullPath(FTarget)));
    }
    FPending.reset();
}

qv2::ByteSource* TRestoreRun::nextVolume(const qv2::Entry& Continuation) {
    FVolumeAhead.reset();
    FSource.reset();
    FVolume.reset();
    const int Disk = std::stoi(Continuation.digits);
    std::string Name;
    do {
        H.AskForDisk(Disk, IntToStr(Disk));
        Name = qv2::nextVolumeName(FVolumeName, Continuation.digits);
    } while (State.Running && !FileExists(Name));
    if (!State.Running) return nullptr;

    // Open errors of the volume or of the continued target leave the run.
    FVolume = FVolumes.Open(Name, Continuation.volume);
    FVolumeName = Name;
    return &FVolumeAhead.emplace(FSource.emplace(*FVolume));
}

std::unique_ptr<qv2::RestoreSink> TRestoreRun::reopenFile() {
    if (!FPending) return nullptr;
    auto Out = std::make_unique<TFileStream>(backup::ExtendedPath(FPending->Temporary()),
                                             fmOpenWrite | fmShareDenyWrite);
    // Its folder may have been swapped for a link while the user changed disks.
    if (!TemporaryInside(Out)) return nullptr;
    Out->Seek(0, soFromEnd);
    return std::make_unique<TTargetFile>(*this, std::move(Out));
}

void TRestoreRun::PartRestored(TFileStream*& Stream) {
    // The handler sees the target's name; the stream is the temporary's until the data is in.
    std::string Name = FTarget;
    if (F.OnFileRestored) F.OnFileRestored(&F, Name, Stream);
    if (Stream)
        FileSetDate(Stream->Handle(), FStamp);
    else if (FPending)
        FileSetDate(backup::ExtendedPath(FPending->Temporary()), FStamp);
}

bool TBackupFile::Restore(const std::string& ArchiveName, const std::string& Directory) {
    const std::string Dir =
        Directory.empty() || Directory.back() == '\\' ? Directory : Directory + "\\";
    ClearError();
    FState.FilesDone = 0;
    FState.Running = true;
    FState.MessagesProcessed = {};
    if (ArchiveName != StreamName && !FileExists(ArchiveName)) return false;
    FBusy = true;
    // Cleared also when an exception leaves the run.
    TScopeExit NotBusy([this] { FBusy = false; });
    {
        TRestoreRun Run(*this, ArchiveName, Dir);
        Run.Execute();
    }
    const bool Result = FErrorCode == 0 && FState.Running;
    Progress({}, 100);
    FBusy = false;
    if (FErrorCode != 0) MessageError(FErrorCode);
    return Result;
}

bool TBackupFile::RestoreFromStream(TStream* Stream, const std::string& Directory) {
    if (!Stream) return false;
    FSourceStream = Stream;
    try {
        return Restore(StreamName, Directory);
    } catch (const std::exception&) {
        return false;
    }
}

void TBackupFile::DeCompress(TStream* Source, TStream* Dest, bool DoWrite) {
    if (!Source) return;
    // Outside a run nothing has set the continue flag that the block loop follows.
    if (!FBusy) FState.Running = true;
    backup::TStreamSource Bytes(*Source);
    qv2::ArchiveReader Reader(Bytes);
    std::optional<backup::TStreamSink> Sink;
    if (DoWrite && Dest) Sink.emplace(*Dest);
    backup::TSegmentFollower Follower(*this, Sink && dynamic_cast<TFileStream*>(Dest));
    try {
        qv2::readSegment(Reader, Sink ? &*Sink : nullptr, Follower, qv2::FaultHandling::Throw);
    } catch (const qv2::FormatError& Error) {
        backup::RaiseArchiveFault(Error);
    }
}

namespace backup {

void TSegmentFollower::blockDone(std::size_t Written) {
    H.ProcessMessages();
    if (!FCountsProgress || Written == 0) return;
    H.State().Processed += static_cast<std::int64_t>(Written);
    H.Progress(H.State().CurrentFile, H.PercentDone());
}

void RaiseArchiveFault(const qv2::FormatError& Error) {
    if (Error.fault() == qv2::FormatError::Fault::Truncated) throw EReadError(Error.what());
    throw Exception(TBackupFile::ErrorText(beInvalidArchive));
}

} // namespace backup

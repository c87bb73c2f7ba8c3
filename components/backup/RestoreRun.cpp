// The restore run over the codec's restore walk: target files, overwrite rules and events,
// volumes, and the data segments that restore, title inspection and DeCompress read.
#include "backup.h"
#include "backup/FileNames.h"
#include "backup/PlacingWorkers.h"
#include "backup/RestoreTarget.h"
#include "backup/Segments.h"
#include "backup/StreamIo.h"
#include "backup/VolumeChain.h"

#include "qv2/ArchiveReader.h"
#include "vcl/GdiGuards.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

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
// most targets of a restore are not there yet. The listing learns the files the run places; after
// an OnFileRestored handler has run (it may write files) a name is looked up by itself.
class TTargetFolders {
public:
    std::optional<std::int32_t> ExistingStamp(const std::string& Target) {
        const std::string Full = backup::FullPath(Target);
        TListing& Folder = Listed(ExtractFilePath(Full));
        const std::string Name = LowerCase(ExtractFileName(Full));
        if (Folder.HandlerCalls != FHandlerCalls) return LookedUp(Full);
        const auto Found = Folder.Files.find(Name);
        if (Found == Folder.Files.end()) return std::nullopt;
        return Found->second;
    }
    void Placed(const std::string& Full, std::int32_t Stamp) {
        const auto Folder = FFolders.find(LowerCase(ExtractFilePath(Full)));
        if (Folder != FFolders.end())
            Folder->second.Files[LowerCase(ExtractFileName(Full))] = Stamp;
    }
    void HandlerCalled() { ++FHandlerCalls; }

private:
    struct TListing {
        std::map<std::string, std::int32_t> Files; // lowercased names
        int HandlerCalls = 0; // when it was taken
    };

    TListing& Listed(const std::string& Folder) {
        const auto [Place, Added] = FFolders.try_emplace(LowerCase(Folder));
        if (!Added) return Place->second;
        Place->second.HandlerCalls = FHandlerCalls;
        TSearchRec Rec;
        for (int Status = FindFirst(backup::ExtendedPath(Folder) + "*", faAnyFile, Rec);
             Status == 0; Status = FindNext(Rec))
            if (!(Rec.Attr & faDirectory))
                Place->second.Files.try_emplace(LowerCase(Rec.Name), Rec.Time);
        FindClose(Rec);
        return Place->second;
    }

    static std::optional<std::int32_t> LookedUp(const std::string& Full) {
        TSearchRec Rec;
        const bool Found = FindFirst(backup::ExtendedPath(Full), faAnyFile, Rec) == 0 &&
                           !(Rec.Attr & faDirectory);
        FindClose(Rec);
        if (!Found) return std::nullopt;
        return Rec.Time;
    }

    // Lowercased folders (with their backslash).
    std::map<std::string, TListing> FFolders;
    int FHandlerCalls = 0;
};

// Whatever the stored name holds (drive letters, a share, device names), the target must
// resolve to a path below Base (the directory expanded, with its backslash) the way the system
// resolves it when the file is created.
bool StaysInside(const std::string& Base, const std::string& Target) {
    const std::string Full = ExpandFileName(Target);
    return Full.size() > Base.size() && SameText(Full.substr(0, Base.size()), Base);
}

// Empty when Folder stands or could be made, else the system's reason. Each missing folder is
// created by its name as it stands, so that one ending in a space or a dot keeps it.
std::string DirectoryFault(const std::string& Folder) {
    std::vector<std::string> Missing;
    for (std::string Part = backup::ExtendedPath(Folder); FileGetAttr(Part) == -1;) {
        Missing.push_back(Part);
        const std::size_t Separator = Part.find_last_of('\\');
        if (Separator == std::string::npos) break;
        Part.resize(Separator);
    }
    for (auto Part = Missing.rbegin(); Part != Missing.rend(); ++Part)
        if (!CreateDir(*Part) && GetLastError() != ERROR_ALREADY_EXISTS)
            return SysErrorMessage(GetLastError());
    return {};
}

// Why a stored name that StoredNameInUse refuses is not restored.
std::string UnreadableNameReason(int CodePage) {
    const int InUse = static_cast<int>(GetACP());
    return Format("its stored name is no text of code page %d, or holds characters that the code "
                  "page in use (%d) cannot take; the archive may come from a program that ran in "
                  "another code page",
                  {CodePage == CP_ACP ? InUse : CodePage, InUse});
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
                                 : IncludeTrailingBackslash(ExpandFileName(Directory))) {
        // A handler of OnFileRestored finds each file in place as its entry ends: one at a time.
        if (F.CompressionThreads() > 0 && !F.OnFileRestored)
            FPlacing = std::make_unique<backup::TPlacingWorkers>(
                static_cast<unsigned>(F.CompressionThreads()));
    }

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
    class TGatheringSink;

    void OpenArchive();
    // Names an entry passed over (FTarget, or Target); the run goes on.
    void Refuse(const std::string& Reason) { Refuse(FTarget, Reason); }
    void Refuse(const std::string& Target, const std::string& Reason);
    // Whether an entry the rules restore may be: a later entry for a target restored before in
    // this run is, under the same name; names that differ only in case are refused.
    bool AllowedAgain(const std::string& Full);
    // Where FTarget's data goes, or null when the entry is passed over: its pending file in its
    // folder, or with placing workers memory first.
    std::unique_ptr<qv2::RestoreSink> CreateTarget();
    std::unique_ptr<qv2::RestoreSink> CreatePending();
    // Whether FTarget's file goes through a temporary that replaces what stands there: where the
    // run finds a file at the target, and always for a handler of OnFileRestored, which the
    // temporary's sharing serves.
    bool ThroughTemporary();
    // The data of FTarget, gathered in memory for the placing workers: a file larger than
    // GatherLimit goes on in its pending file instead.
    void Gather(const void* Data, std::size_t Size);
    static constexpr std::size_t GatherLimit = 256 * 1024;
    // Hands the gathered file to the placing workers, and reports those done.
    void HandOver();
    // Reports the files the placing workers have done, in their order; with Wait, all of them.
    void CollectPlaced(bool Wait);
    void ReportPlaced(const backup::TPlacement& File);
    // A file placed: counted, and known to the checks of the entries that follow.
    void Placed(const std::string& Full, std::int32_t Stamp);
    // Waits for the placing of Target when it is on its way: the checks of an entry for the same
    // target depend on how it ended.
    void WaitForPlacingOf(const std::string& Target);
    // Holds the folder Folder and clears it of an earlier run's temporaries; false, with the
    // entry named, when it cannot be made, opened or lies outside the destination.
    bool HoldFolder(const std::string& Full);
    // Whether Path lies below the destination, as written.
    bool InDestination(const std::string& Path) const;
    // OnFileRestored with a stream on the file open in Handle (a second handle, which the
    // handler may close), then the stored time, set last because the handler may have written.
    void PartRestored(void* Handle);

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
    // The folder of the last target, held (by the files on their way to it too); its lowercased
    // path.
    std::shared_ptr<backup::TTargetFolder> FFolder;
    std::string FFolderKey;
    std::vector<std::uint8_t> FWriteBuffer; // the pending file's, one at a time
    // The file being written; declared after its folder, which it refers to.
    std::unique_ptr<backup::TPendingFile> FPending;
    // With placing workers: the data of FTarget while it fits in memory, or its pending file's
    // sink once it did not.
    std::optional<std::vector<std::uint8_t>> FGathered;
    std::unique_ptr<qv2::RestoreSink> FSpilled;
    std::unique_ptr<backup::TPlacingWorkers> FPlacing;
    std::map<std::string, int> FPlacingTargets; // lowercased full paths on their way
    // Targets restored in this run by lowercased full path, with the name they were placed as.
    std::map<std::string, std::string> FRestored;
    std::string FResolvedDirectory; // the destination with its links followed, once it exists
    std::set<std::string> FCleanedFolders; // lowercased
    TTargetFolders FTargetFolders;
};

// The pending file being written, through the handle it was created with, in large pieces. Its
// writes gather in the run's buffer, which each file uses in turn: a small file is one write, and
// no file allocates (and has the system commit) a buffer of its own.
class TRestoreRun::TTargetFile final : public qv2::RestoreSink {
public:
    TTargetFile(void* Handle, std::vector<std::uint8_t>& Buffer)
        : FStream(Handle), FSink(FStream), FBuffer(Buffer) {
        FBuffer.clear();
    }

    void write(const void* Data, std::size_t Size) override {
        if (FBuffer.size() + Size > Capacity) WriteBuffer();
        if (Size >= Capacity) {
            FSink.write(Data, Size);
            return;
        }
        const auto* Bytes = static_cast<const std::uint8_t*>(Data);
        FBuffer.insert(FBuffer.end(), Bytes, Bytes + Size);
    }
    std::int64_t position() const override {
        return FSink.position() + static_cast<std::int64_t>(FBuffer.size());
    }
    void flush() override { WriteBuffer(); }
    // A part's event waits until the run knows whether it was the last (fileDone) or another
    // follows (reopenFile).
    void finish() override {}

private:
    static constexpr std::size_t Capacity = qv2::BufferedSource::kDefaultCapacity;
    void WriteBuffer() {
        if (FBuffer.empty()) return;
        FSink.write(FBuffer.data(), FBuffer.size());
        FBuffer.clear();
    }

    THandleStream FStream;
    backup::TStreamSink FSink;
    std::vector<std::uint8_t>& FBuffer;
};

// Forwards a file's data to the run, which gathers it or writes it to its pending file.
class TRestoreRun::TGatheringSink final : public qv2::RestoreSink {
public:
    explicit TGatheringSink(TRestoreRun& Run) : FRun(Run) {}

    void write(const void* Data, std::size_t Size) override {
        FRun.Gather(Data, Size);
        FWritten += static_cast<std::int64_t>(Size);
    }
    std::int64_t position() const override { return FWritten; }
    void flush() override {
        if (FRun.FSpilled) FRun.FSpilled->flush();
    }
    void finish() override {}

private:
    TRestoreRun& FRun;
    std::int64_t FWritten = 0;
};

void TRestoreRun::Execute() {
    OpenArchive();
    // A file the run leaves before its data is all in closes its pending file, which removes it.
    TScopeExit Discard([this] {
        FSpilled.reset();
        FPending.reset();
    });
    // Files handed over have all their data in: they are placed and counted however the run
    // ends, a fault in the archive included.
    TScopeExit Collect([this] { CollectPlaced(true); });
    try {
        qv2::restoreEntries(*FReader, *this, static_cast<unsigned>(F.CompressionThreads()));
    } catch (const qv2::FormatError& Error) {
        backup::RaiseArchiveFault(Error);
    }
    Collect.Run();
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
    FGathered.reset();
    FSpilled.reset();
    FPending.reset();
    FStamp = Entry.stamp;
    const std::optional<std::string> Name =
        backup::StoredNameInUse(Entry.name, static_cast<unsigned>(F.RestoreCodePage()));
    const qv2::TargetName Target =
        qv2::targetName(FDirectory, Name.value_or(Entry.name), F.RestoreFullPath());
    const bool Device = backup::NamesDevice(Target.path);
    const bool Allowed = Name && Target.allowed && !Device &&
                         (FDirectory.empty() || StaysInside(FExpandedDirectory, Target.path));
    FTarget = Target.path;
    State.CurrentFile = FTarget;
    if (Allowed) WaitForPlacingOf(FTarget);
    const qv2::OverwriteRule Rule = RuleOf(F.RestoreMode());
    // rmAll restores over whatever stands there.
    bool Restore = Allowed && qv2::shouldRestore(Rule,
                                                 Rule == qv2::OverwriteRule::All
                                                     ? std::nullopt
                                                     : FTargetFolders.ExistingStamp(FTarget),
                                                 FStamp);
    if (Allowed && F.OnRestoreFile) F.OnRestoreFile(&F, FTarget, FStamp, Restore);
    if (!Allowed && Entry.name != qv2::kFileListName)
        Refuse(!Name    ? UnreadableNameReason(F.RestoreCodePage())
               : Device ? "its name is a device's in Windows"
                        : "its name would leave the directory or does not name a file");
    if (Restore && Target.path != FTarget) WaitForPlacingOf(FTarget); // redirected by the handler
    if (!Restore || !AllowedAgain(backup::FullPath(FTarget))) return nullptr;
    return CreateTarget();
}

bool TRestoreRun::AllowedAgain(const std::string& Full) {
    const auto Earlier = FRestored.find(LowerCase(Full));
    if (Earlier == FRestored.end() || Earlier->second == Full) return true;
    Refuse("a file restored before in this run has that name but for case (" +
           ExtractFileName(Earlier->second) + "); the first is kept");
    return false;
}

void TRestoreRun::Refuse(const std::string& Target, const std::string& Reason) {
    if (F.OnFileRefused) F.OnFileRefused(&F, Target, Reason);
}

std::unique_ptr<qv2::RestoreSink> TRestoreRun::CreateTarget() {
    if (!HoldFolder(backup::FullPath(FTarget))) return nullptr;
    if (!FPlacing) return CreatePending();
    FGathered.emplace();
    return std::make_unique<TGatheringSink>(*this);
}

void TRestoreRun::Gather(const void* Data, std::size_t Size) {
    if (FSpilled) {
        FSpilled->write(Data, Size);
        return;
    }
    if (!FGathered) return; // its pending file could not be created: named, and passed over
    const auto* Bytes = static_cast<const std::uint8_t*>(Data);
    FGathered->insert(FGathered->end(), Bytes, Bytes + Size);
    if (FGathered->size() <= GatherLimit) return;
    const std::vector<std::uint8_t> Gathered = std::move(*FGathered);
    FGathered.reset();
    FSpilled = CreatePending();
    if (FSpilled) FSpilled->write(Gathered.data(), Gathered.size());
}

bool TRestoreRun::ThroughTemporary() {
    return F.OnFileRestored || FTargetFolders.ExistingStamp(FTarget).has_value();
}

std::unique_ptr<qv2::RestoreSink> TRestoreRun::CreatePending() {
    try {
        FPending = backup::CreatePendingFile(*FFolder, ThroughTemporary());
    } catch (const std::exception& Error) {
        Refuse(std::string("cannot be created: ") + Error.what());
        H.NoteError(beCannotReadFile, FTarget + ": " + Error.what());
        return nullptr;
    }
    return std::make_unique<TTargetFile>(FPending->Handle(), FWriteBuffer);
}

bool TRestoreRun::HoldFolder(const std::string& Full) {
    const std::string Folder = ExtractFileDir(Full);
    if (FFolder && FFolderKey == LowerCase(Folder)) return true;
    FFolder.reset();
    const std::string Linked =
        InDestination(Full) ? backup::LinkedFolder(FExpandedDirectory, Folder) : "";
    if (!Linked.empty()) {
        Refuse("the folder " + Linked + " on its way is a link; nothing is written through it");
        return false;
    }
    if (const std::string Fault = DirectoryFault(Folder); !Fault.empty()) {
        Refuse("its folder cannot be created: " + Fault);
        return false;
    }
    try {
        FFolder = std::make_shared<backup::TTargetFolder>(Folder);
    } catch (const std::exception& Error) {
        Refuse(std::string("its folder cannot be opened: ") + Error.what());
        return false;
    }
    if (InDestination(Full)) {
        if (FResolvedDirectory.empty())
            FResolvedDirectory = backup::ResolvedPath(FExpandedDirectory);
        if (!backup::ResolvedInside(FResolvedDirectory, FFolder->Resolved())) {
            FFolder.reset();
            Refuse("it would be written outside the directory through a link");
            return false;
        }
    }
    FFolderKey = LowerCase(Folder);
    // Once per folder and run: an earlier run killed while it wrote left its temporaries.
    if (FCleanedFolders.insert(FFolderKey).second) FFolder->RemoveLeftoverTemporaries();
    return true;
}

bool TRestoreRun::InDestination(const std::string& Path) const {
    return !FDirectory.empty() && StaysInside(FExpandedDirectory, Path);
}

void TRestoreRun::fileDone() {
    if (FGathered) {
        HandOver();
        return;
    }
    FSpilled.reset();
    if (!FPending) return;
    // Closed at the end, which removes it unless it was placed.
    const std::unique_ptr<backup::TPendingFile> File = std::move(FPending);
    const std::string Full = backup::FullPath(FTarget);
    // Without a handler the time goes on before the name: one call fewer per file.
    if (!F.OnFileRestored) FileSetDate(File->Handle(), FStamp);
    if (const DWORD Failure = File->PlaceAs(ExtractFileName(Full)); Failure != 0) {
        Refuse("cannot replace what stands there: " + SysErrorMessage(Failure));
        H.NoteError(beOverwriteFailed, FTarget + ": " + SysErrorMessage(Failure));
        return;
    }
    Placed(Full, FStamp);
    if (F.OnFileRestored) PartRestored(File->ReleasePlaced().get());
}

void TRestoreRun::Placed(const std::string& Full, std::int32_t Stamp) {
    ++State.FilesDone;
    FRestored[LowerCase(Full)] = Full;
    FTargetFolders.Placed(Full, Stamp);
}

void TRestoreRun::HandOver() {
    auto File = std::make_unique<backup::TPlacement>();
    File->Folder = FFolder;
    File->Name = ExtractFileName(backup::FullPath(FTarget));
    File->Target = FTarget;
    File->Data = std::move(*FGathered);
    File->Stamp = FStamp;
    File->Replaces = ThroughTemporary();
    FGathered.reset();
    while (FPlacing->Full())
        ReportPlaced(*FPlacing->TakeDone(true));
    ++FPlacingTargets[LowerCase(backup::FullPath(FTarget))];
    FPlacing->Submit(std::move(File));
    CollectPlaced(false);
}

void TRestoreRun::CollectPlaced(bool Wait) {
    if (!FPlacing) return;
    while (const std::unique_ptr<backup::TPlacement> File = FPlacing->TakeDone(Wait))
        ReportPlaced(*File);
}

void TRestoreRun::ReportPlaced(const backup::TPlacement& File) {
    const std::string Full = backup::FullPath(File.Target);
    if (const auto Placing = FPlacingTargets.find(LowerCase(Full));
        Placing != FPlacingTargets.end() && --Placing->second == 0)
        FPlacingTargets.erase(Placing);
    if (!File.CreateFault.empty()) {
        Refuse(File.Target, "cannot be created: " + File.CreateFault);
        H.NoteError(beCannotReadFile, File.Target + ": " + File.CreateFault);
    } else if (!File.WriteFault.empty()) {
        H.RecordError(beCannotReadFile, File.Target + ": " + File.WriteFault, "Cannot write file");
    } else if (File.PlaceFailure != 0) {
        const std::string Reason = SysErrorMessage(File.PlaceFailure);
        Refuse(File.Target, "cannot replace what stands there: " + Reason);
        H.NoteError(beOverwriteFailed, File.Target + ": " + Reason);
    } else {
        Placed(Full, File.Stamp);
    }
}

void TRestoreRun::WaitForPlacingOf(const std::string& Target) {
    if (FPlacingTargets.count(LowerCase(backup::FullPath(Target)))) CollectPlaced(true);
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

    // Open errors of the volume leave the run.
    FVolume = FVolumes.Open(Name, Continuation.volume);
    FVolumeName = Name;
    return &FVolumeAhead.emplace(FSource.emplace(*FVolume));
}

std::unique_ptr<qv2::RestoreSink> TRestoreRun::reopenFile() {
    if (FGathered) return std::make_unique<TGatheringSink>(*this);
    FSpilled.reset();
    if (!FPending) return nullptr;
    // The part before this volume is in; the file is still pending, open since it was created.
    PartRestored(FPending->Handle());
    FileSeek(FPending->Handle(), 0, 2);
    return std::make_unique<TTargetFile>(FPending->Handle(), FWriteBuffer);
}

void TRestoreRun::PartRestored(void* Handle) {
    if (F.OnFileRestored) {
        HANDLE Second = nullptr;
        if (!DuplicateHandle(GetCurrentProcess(), Handle, GetCurrentProcess(), &Second, 0, FALSE,
                             DUPLICATE_SAME_ACCESS))
            RaiseLastOSError();
        // At the end of the data, as a stream that wrote it would be.
        FileSeek(Second, 0, 2);
        TFileStream* Stream = new TFileStream(Second, FTarget);
        // Whatever the handler leaves in Stream is closed here, also when it throws.
        TScopeExit Close([&Stream] { delete Stream; });
        std::string Name = FTarget;
        FTargetFolders.HandlerCalled();
        F.OnFileRestored(&F, Name, Stream);
    }
    FileSetDate(Handle, FStamp);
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

// The restore run over the codec's restore walk: target files, overwrite rules and events,
// volumes, and the data segments that restore, title inspection and DeCompress read.
#include "backup.h"
#include "backup/Segments.h"
#include "backup/StreamIo.h"

#include "qv2/ArchiveReader.h"

#include <optional>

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

std::optional<std::int32_t> ExistingStamp(const std::string& Path) {
    if (!FileExists(Path)) return std::nullopt;
    return FileAge(Path);
}

// Whatever the stored name holds (drive letters, a share, device names), the target must
// resolve to a path below Base (the directory expanded, with its backslash) the way the system
// resolves it when the file is created.
bool StaysInside(const std::string& Base, const std::string& Target) {
    const std::string Full = ExpandFileName(Target);
    return Full.size() > Base.size() && SameText(Full.substr(0, Base.size()), Base);
}

bool DirectoryReady(const std::string& Dir) {
    try {
        return Dir.empty() || ForceDirectories(Dir);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

class TRestoreRun final : public qv2::RestoreHost {
public:
    TRestoreRun(TBackupFile& Owner, const std::string& ArchiveName, const std::string& Directory)
        : F(Owner), FFollower(Owner, true), FStreamForm(ArchiveName == StreamName),
          FVolumeName(ArchiveName), FDirectory(Directory),
          FExpandedDirectory(Directory.empty()
                                 ? std::string()
                                 : IncludeTrailingBackslash(ExpandFileName(Directory))) {}

    void Execute();

    bool running() const override { return FFollower.running(); }
    void inflateFailed() override { FFollower.inflateFailed(); }
    void blockDone(std::size_t Written) override { FFollower.blockDone(Written); }
    std::unique_ptr<qv2::RestoreSink> beginFile(const qv2::Entry& Entry) override;
    qv2::ByteSource* nextVolume(const qv2::Entry& Continuation) override;
    std::unique_ptr<qv2::RestoreSink> reopenFile() override;
    void fileDone() override { ++F.FFilesDone; }
    void dataFault() override { F.RecordError(beCannotReadFile); }

private:
    class TTargetFile;

    void OpenArchive();
    // The target after a part of its data: OnFileRestored, which may take the stream over, and
    // the stored time, set after the handler because it may have written.
    void PartRestored(TFileStream*& Stream);

    TBackupFile& F;
    backup::TSegmentFollower FFollower;
    const bool FStreamForm;
    std::string FVolumeName;
    const std::string FDirectory;
    const std::string FExpandedDirectory; // what targets must stay below
    std::unique_ptr<TFileStream> FVolume;
    std::optional<backup::TStreamSource> FSource;
    // Volumes the run opened itself are read ahead; a caller's stream is left where the archive
    // ends in it.
    std::optional<qv2::BufferedSource> FVolumeAhead;
    std::optional<qv2::ArchiveReader> FReader;
    // The file whose data is being read, for a continuation in the next volume.
    std::string FTarget;
    std::int32_t FStamp = 0;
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
        struct TCloser {
            TFileStream*& Stream;
            ~TCloser() { delete Stream; }
        } Closer{Stream};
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
    try {
        qv2::restoreEntries(*FReader, *this);
    } catch (const qv2::FormatError& Error) {
        backup::RaiseArchiveFault(Error);
    }
}

void TRestoreRun::OpenArchive() {
    qv2::ArchiveHeader Header;
    try {
        TStream* Archive = F.FSourceStream;
        if (!FStreamForm) {
            FVolume = std::make_unique<TFileStream>(FVolumeName, fmOpenRead | fmShareDenyNone);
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
    F.FTotalSize = Header.totalSize;
    F.FFileCount = Header.fileCount;
    F.FProcessed = 0;
}

std::unique_ptr<qv2::RestoreSink> TRestoreRun::beginFile(const qv2::Entry& Entry) {
    FStamp = Entry.stamp;
    const qv2::TargetName Target = qv2::targetName(FDirectory, Entry.name, F.FRestoreFullPath);
    const bool Allowed =
        Target.allowed && (FDirectory.empty() || StaysInside(FExpandedDirectory, Target.path));
    FTarget = Target.path;
    F.FCurrentFile = FTarget;
    bool Restore =
        Allowed && qv2::shouldRestore(RuleOf(F.FRestoreMode), ExistingStamp(FTarget), FStamp);
    if (Allowed && F.OnRestoreFile) F.OnRestoreFile(&F, FTarget, FStamp, Restore);
    if (!Restore || !DirectoryReady(ExtractFileDir(FTarget))) return nullptr;
    try {
        return std::make_unique<TTargetFile>(*this,
                                             std::make_unique<TFileStream>(FTarget, fmCreate));
    } catch (const std::exception&) {
        F.RecordError(beCannotReadFile);
        return nullptr;
    }
}

qv2::ByteSource* TRestoreRun::nextVolume(const qv2::Entry& Continuation) {
    FVolumeAhead.reset();
    FSource.reset();
    FVolume.reset();
    const int Disk = std::stoi(Continuation.digits);
    std::string Name;
    do {
        F.AskForDisk(Disk, IntToStr(Disk));
        Name = qv2::nextVolumeName(FVolumeName, Continuation.digits);
    } while (F.FRunning && !FileExists(Name));
    if (!F.FRunning) return nullptr;

    // Open errors of the volume or of the continued target leave the run.
    FVolume = std::make_unique<TFileStream>(Name, fmOpenRead | fmShareDenyNone);
    FVolumeName = Name;
    return &FVolumeAhead.emplace(FSource.emplace(*FVolume));
}

std::unique_ptr<qv2::RestoreSink> TRestoreRun::reopenFile() {
    auto Out = std::make_unique<TFileStream>(FTarget, fmOpenWrite | fmShareDenyWrite);
    Out->Seek(0, soFromEnd);
    return std::make_unique<TTargetFile>(*this, std::move(Out));
}

void TRestoreRun::PartRestored(TFileStream*& Stream) {
    if (F.OnFileRestored) F.OnFileRestored(&F, FTarget, Stream);
    if (Stream)
        FileSetDate(Stream->Handle(), FStamp);
    else
        FileSetDate(FTarget, FStamp);
}

bool TBackupFile::Restore(const std::string& ArchiveName, const std::string& Directory) {
    const std::string Dir =
        Directory.empty() || Directory.back() == '\\' ? Directory : Directory + "\\";
    FErrorCode = 0;
    FFilesDone = 0;
    FRunning = true;
    FMessagesProcessed = {};
    if (ArchiveName != StreamName && !FileExists(ArchiveName)) return false;
    FBusy = true;
    // Cleared also when an exception leaves the run.
    struct TBusyGuard {
        bool& Busy;
        ~TBusyGuard() { Busy = false; }
    } Guard{FBusy};
    {
        TRestoreRun Run(*this, ArchiveName, Dir);
        Run.Execute();
    }
    const bool Result = FErrorCode == 0 && FRunning;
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
    if (!FBusy) FRunning = true;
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
    F.ProcessMessages();
    if (!FCountsProgress || Written == 0) return;
    F.FProcessed += static_cast<std::int64_t>(Written);
    F.Progress(F.FCurrentFile, F.PercentDone());
}

void RaiseArchiveFault(const qv2::FormatError& Error) {
    if (Error.fault() == qv2::FormatError::Fault::Truncated) throw EReadError(Error.what());
    throw Exception(TBackupFile::ErrorText(beInvalidArchive));
}

} // namespace backup

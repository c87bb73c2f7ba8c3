// The restore run: entries, targets and overwrite rules, continuation over volumes, and the data
// segments that restore, title inspection and DeCompress read.
#include "backup.h"
#include "backup/StreamIo.h"

#include "qv2/ArchiveReader.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

constexpr const char* StreamName = ":STREAM";

// A malformed archive met outside a restored file's data: a cut-short stream reads as the
// stream's read error, anything else as a foreign archive.
[[noreturn]] void RaiseArchiveFault(const qv2::FormatError& Error) {
    if (Error.fault() == qv2::FormatError::Fault::Truncated) throw EReadError(Error.what());
    throw Exception(TBackupFile::ErrorText(beInvalidArchive));
}

// "..", and the names that systems have taken for it: "...", ".. " (trailing dots and spaces
// are dropped from names). No file can be called so.
bool HasParentComponent(const std::string& Path) {
    std::size_t Start = 0;
    for (;;) {
        const std::size_t End = std::min(Path.find_first_of("\\/", Start), Path.size());
        const std::string_view Part = std::string_view(Path).substr(Start, End - Start);
        if (Part.find("..") != std::string_view::npos &&
            Part.find_first_not_of(". ") == std::string_view::npos)
            return true;
        if (End == Path.size()) return false;
        Start = End + 1;
    }
}

// Whatever the stored name holds (drive letters, a share, "..", device names), the target must
// resolve to a path below Directory the way the system resolves it when the file is created.
bool StaysInside(const std::string& Directory, const std::string& Appended) {
    if (HasParentComponent(Appended)) return false;
    const std::string Base = IncludeTrailingBackslash(ExpandFileName(Directory));
    const std::string Full = ExpandFileName(Directory + Appended);
    return Full.size() > Base.size() && SameText(Full.substr(0, Base.size()), Base);
}

// The restored file's stream, which OnFileRestored may take over; closed however the run goes on.
struct TTargetStream {
    TFileStream* Stream = nullptr;
    explicit TTargetStream(std::unique_ptr<TFileStream> Opened) : Stream(Opened.release()) {}
    ~TTargetStream() { delete Stream; }
    TTargetStream(const TTargetStream&) = delete;
    TTargetStream& operator=(const TTargetStream&) = delete;
};

} // namespace

class TRestoreRun {
public:
    TRestoreRun(TBackupFile& Owner, const std::string& ArchiveName, const std::string& Directory)
        : F(Owner), FStreamForm(ArchiveName == StreamName), FVolumeName(ArchiveName),
          FDirectory(Directory) {}

    void Execute();

private:
    void OpenArchive();
    qv2::Entry ReadEntry();
    void RestoreEntry(const qv2::Entry& Entry);
    void ContinueOnNextVolume(const qv2::Entry& Entry);
    // The target of a stored name; Allowed false when it must not be restored at all.
    std::string TargetOf(const std::string& StoredName, bool& Allowed) const;
    bool Decide(const std::string& Target, std::int32_t Stamp) const;
    // Reads the segment into the open target, then hands the target to OnFileRestored, sets its
    // time and closes it, also after a failure.
    TBackupFile::TSegmentEnd WriteTarget(std::unique_ptr<TFileStream> Out);
    void Skip() { F.ReadSegment(*FReader, nullptr, false, false); }

    TBackupFile& F;
    const bool FStreamForm;
    std::string FVolumeName;
    const std::string FDirectory;
    std::unique_ptr<TFileStream> FVolume;
    std::optional<backup::TStreamSource> FSource;
    std::optional<qv2::ArchiveReader> FReader;
    // The file whose data is being read, for a continuation in the next volume.
    bool FDecision = true;
    std::string FTarget;
    std::int32_t FStamp = 0;
};

void TRestoreRun::Execute() {
    OpenArchive();
    while (F.FRunning) {
        const qv2::Entry Entry = ReadEntry();
        if (Entry.kind == qv2::Entry::Kind::End) break;
        if (Entry.kind == qv2::Entry::Kind::Continuation)
            ContinueOnNextVolume(Entry);
        else
            RestoreEntry(Entry);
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
        // A stream holds one volume: finding further ones by name has no meaning there.
        FReader.emplace(*FSource, FStreamForm ? qv2::ArchiveReader::Volumes::Single
                                              : qv2::ArchiveReader::Volumes::Multiple);
        Header = FReader->readHeader();
    } catch (const std::exception&) {
        throw Exception(TBackupFile::ErrorText(beCannotReadArchive));
    }
    F.FTotalSize = Header.totalSize;
    F.FFileCount = Header.fileCount;
    F.FProcessed = 0;
}

qv2::Entry TRestoreRun::ReadEntry() {
    try {
        return FReader->readEntry();
    } catch (const qv2::FormatError& Error) {
        RaiseArchiveFault(Error);
    }
}

std::string TRestoreRun::TargetOf(const std::string& StoredName, bool& Allowed) const {
    Allowed = StoredName != qv2::kFileListName;
    if (FDirectory.empty()) return StoredName;
    std::string Appended;
    if (F.FRestoreFullPath) {
        // Drive letter, colon and backslash dropped.
        if (StoredName.size() > 3) Appended = StoredName.substr(3);
    } else {
        const std::size_t Separator = StoredName.find_last_of("\\:");
        Appended = Separator == std::string::npos ? StoredName : StoredName.substr(Separator + 1);
    }
    if (!StaysInside(FDirectory, Appended)) Allowed = false;
    return FDirectory + Appended;
}

bool TRestoreRun::Decide(const std::string& Target, std::int32_t Stamp) const {
    const bool Exists = FileExists(Target);
    // Stamps compare as signed numbers: date first, then time.
    const bool Older = Exists && FileAge(Target) < Stamp;
    switch (F.FRestoreMode) {
    case rmAll:
        return true;
    case rmNoOverwrite:
        return !Exists;
    case rmNewer:
        return !Exists || Older;
    case rmExisting:
        return Exists;
    case rmExistingNewer:
        return Older;
    }
    return false;
}

void TRestoreRun::RestoreEntry(const qv2::Entry& Entry) {
    bool Allowed = true;
    FStamp = Entry.stamp;
    FTarget = TargetOf(Entry.name, Allowed);
    F.FCurrentFile = FTarget;
    FDecision = Allowed && Decide(FTarget, FStamp);
    if (Allowed && F.OnRestoreFile) F.OnRestoreFile(&F, FTarget, FStamp, FDecision);

    if (FDecision) {
        const std::string Dir = ExtractFileDir(FTarget);
        try {
            FDecision = Dir.empty() || ForceDirectories(Dir);
        } catch (const std::exception&) {
            FDecision = false;
        }
    }
    if (!FDecision) return Skip();

    std::unique_ptr<TFileStream> Out;
    try {
        Out = std::make_unique<TFileStream>(FTarget, fmCreate);
    } catch (const std::exception&) {
        F.RecordError(beCannotReadFile);
        return;
    }
    if (WriteTarget(std::move(Out)) == TBackupFile::TSegmentEnd::Complete) ++F.FFilesDone;
}

TBackupFile::TSegmentEnd TRestoreRun::WriteTarget(std::unique_ptr<TFileStream> Out) {
    TTargetStream Target(std::move(Out));
    const TBackupFile::TSegmentEnd End = F.ReadSegment(*FReader, Target.Stream, true, true);
    if (F.OnFileRestored) F.OnFileRestored(&F, FTarget, Target.Stream);
    // After the handler, which may have written to the stream.
    if (Target.Stream)
        FileSetDate(Target.Stream->Handle(), FStamp);
    else
        FileSetDate(FTarget, FStamp);
    return End;
}

void TRestoreRun::ContinueOnNextVolume(const qv2::Entry& Entry) {
    FVolume.reset();
    const int Disk = std::stoi(Entry.digits);
    std::string Name;
    do {
        F.AskForDisk(Disk, IntToStr(Disk));
        Name = qv2::nextVolumeName(FVolumeName, Entry.digits);
    } while (F.FRunning && !FileExists(Name));
    if (!F.FRunning) return;

    // Open errors of the volume or of the continued target leave the run.
    FVolume = std::make_unique<TFileStream>(Name, fmOpenRead | fmShareDenyNone);
    FVolumeName = Name;
    FSource.emplace(*FVolume);
    FReader->continueOn(*FSource);
    if (!FDecision) return Skip();
    auto Out = std::make_unique<TFileStream>(FTarget, fmOpenWrite | fmShareDenyWrite);
    Out->Seek(0, soFromEnd);
    WriteTarget(std::move(Out));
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
    ReadSegment(Reader, Dest, DoWrite, false);
}

TBackupFile::TSegmentEnd TBackupFile::ReadSegment(qv2::ArchiveReader& Reader, TStream* Dest,
                                                  bool DoWrite, bool RecordFaults) {
    // Faults of the archive or of Dest; event handlers' exceptions are not caught here.
    const auto Guarded = [&](auto&& Operation) {
        try {
            Operation();
            return true;
        } catch (const qv2::FormatError& Error) {
            if (!RecordFaults) RaiseArchiveFault(Error);
        } catch (const std::exception&) {
            if (!RecordFaults) throw;
        }
        RecordError(beCannotReadFile);
        return false;
    };
    const bool ToFile = DoWrite && dynamic_cast<TFileStream*>(Dest) != nullptr;
    qv2::Chunk Chunk;
    if (!Guarded([&] { Reader.beginSegment(); })) return TSegmentEnd::Failed;
    for (;;) {
        if (!FRunning) return TSegmentEnd::Stopped;
        bool More = false;
        bool Inflated = true;
        if (!Guarded([&] {
                if (!DoWrite) {
                    More = Reader.skipBlock();
                    return;
                }
                try {
                    More = Reader.readBlock(Chunk);
                } catch (const qv2::CompressionError&) {
                    // What inflate produced is still written.
                    More = true;
                    Inflated = false;
                }
                if (More && Dest && Chunk.size != 0)
                    Dest->WriteBuffer(Chunk.bytes.data(), static_cast<std::int64_t>(Chunk.size));
            }))
            return TSegmentEnd::Failed;
        if (!More) return TSegmentEnd::Complete;
        if (!Inflated) RecordError(beCompression);
        ProcessMessages();
        if (ToFile) {
            FProcessed += static_cast<std::int64_t>(Chunk.size);
            Progress(FCurrentFile, PercentDone());
        }
        if (!Inflated) return TSegmentEnd::Failed;
    }
}

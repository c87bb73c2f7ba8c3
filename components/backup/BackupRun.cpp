// The backup run: selection, measuring, the file-ID list and the archiving pass over volumes.
#include "backup.h"
#include "backup/FileNames.h"
#include "backup/Selection.h"
#include "backup/StreamIo.h"

#include "qv2/ArchiveWriter.h"
#include "qv2/ChunkCompressor.h"
#include "vcl/GdiGuards.h"

#include <limits>
#include <optional>
#include <set>

namespace {

constexpr const char* StreamName = ":STREAM";

qv2::CompressionLevel ZlibLevel(TCompressionLevel Level) {
    switch (Level) {
    case backup::clNone:
        return qv2::CompressionLevel::None;
    case backup::clDefault:
        return qv2::CompressionLevel::Default;
    case backup::clMax:
        return qv2::CompressionLevel::Max;
    case backup::clFastest:
        break;
    }
    return qv2::CompressionLevel::Fastest;
}

std::int32_t Saturated(std::int64_t Value) {
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(Value, std::numeric_limits<std::int32_t>::max()));
}

// Deletes the file-ID list's temporary file however the run ends.
struct TTempFile {
    std::string Name;
    TTempFile() = default;
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    ~TTempFile() {
        if (!Name.empty() && FileExists(Name)) DeleteFile(Name);
    }
};

// A file being archived: the encoder owns it from its opening, ahead or at its turn, until its
// data is all read. Read in large pieces: a system call per chunk costs much under Wine.
class TSourceFile final : public qv2::ByteSource {
public:
    explicit TSourceFile(const std::string& Path)
        : FStream(Path, fmOpenRead | fmShareDenyNone), FBytes(FStream), FAhead(FBytes) {}
    std::int32_t Stamp() const { return FileGetDate(FStream.Handle()); }
    std::size_t read(void* Data, std::size_t Size) override { return FAhead.read(Data, Size); }
    void skip(std::int64_t Count) override { FAhead.skip(Count); }
    std::int64_t position() const override { return FAhead.position(); }
    std::int64_t size() const override { return FAhead.size(); }

private:
    TFileStream FStream;
    backup::TStreamSource FBytes;
    qv2::BufferedSource FAhead;
};

qv2::OpenedSource OpenSource(const std::string& Path) {
    auto File = std::make_unique<TSourceFile>(backup::ExtendedPath(Path));
    const std::int32_t Stamp = File->Stamp();
    const std::int64_t Size = File->size();
    return {std::move(File), Stamp, Size};
}

} // namespace

class TBackupRun {
public:
    TBackupRun(backup::TRunHost& Host, const std::string& ArchiveName)
        : H(Host), F(Host.Component()), State(Host.State()), FStreamForm(ArchiveName == StreamName),
          FVolumeName(ArchiveName) {}

    bool Execute(const TStrings* Files);

private:
    // Runs an archive or source operation; a failure records its code and ends the run.
    template <class Fn> bool Io(std::int32_t Code, Fn&& Operation) {
        try {
            Operation();
            return true;
        } catch (const qv2::CompressionError& Error) {
            H.RecordError(beCompression, State.CurrentFile + ": " + Error.what());
        } catch (const EReadError& Error) {
            H.RecordError(Code, FaultDetail(Error), TBackupFile::ErrorText(beCannotReadFile));
        } catch (const std::exception& Error) {
            H.RecordError(Code, FaultDetail(Error));
        }
        return false;
    }
    // The file behind a fault and the system's reason: opening and creating name their file,
    // reads are of the current source, writes of the volume.
    std::string FaultDetail(const std::exception& Error) const;

    // Sizes the selected files (and lists them for the file-ID list). A file that exists but
    // cannot be opened leaves the run with the open error, before anything is written; with an
    // OnFileLeftOut handler it is named there and left out. Pipes, devices and files gone since
    // the search are left out either way (and named to a handler).
    void Measure();
    // Adds one file; what keeps it out of the archive when OnFileLeftOut takes such files.
    std::string MeasureFile(backup::TSelectedFile& Selected);
    void WriteFileIdList();
    void OpenArchive();
    void ArchiveFiles();
    void ArchiveFile(qv2::SelectionEncoder& Encoder, std::size_t Index);
    // Clears the file's archive attribute, keeping its others, and notes a file system where
    // it does not stay cleared.
    void ClearArchiveFlag(const std::string& Source);
    // A file gone by its turn: named, and taken out of the header's count and total.
    void PassOver(const backup::TSelectedFile& Selected);
    // Writes the header again over the one at the archive's start, once files were passed over
    // after it was written.
    void CorrectHeader();
    // Makes the volume take an entry with a name of NameLength bytes: when it would grow past
    // its maximum size, the file before goes on in the next volume with an empty segment, and
    // the entry follows there. False when that fails.
    bool RoomForEntry(std::size_t NameLength);
    // Writes the current file's data over as many volumes as it takes; true when all of it went
    // in.
    bool WriteData(qv2::SelectionEncoder& Encoder);
    void NextVolume();
    // What the writer writes the volume in FSink through.
    qv2::ByteSink& VolumeSink();
    // Hands the volume what is buffered and closes it; false when that write failed.
    bool CloseVolume();

    backup::TRunHost& H;
    TBackupFile& F;
    backup::TRunState& State;
    const bool FStreamForm;
    std::string FVolumeName;
    std::vector<backup::TSelectedFile> FSelected;
    bool FHasFileList = false;
    std::string FIdList;
    TTempFile FTempFile;
    std::unique_ptr<TFileStream> FVolume;
    std::optional<backup::TStreamSink> FSink;
    // Volumes the run creates are written in large pieces; a caller's stream gets every write
    // as it comes.
    std::optional<qv2::BufferedSink> FVolumeBuffer;
    std::optional<qv2::ArchiveWriter> FWriter;
    int FDisk = 1;
    // The volume names of this run, lowercased: the digits repeat after volume 999.
    std::set<std::string> FVolumeNames;
    bool FSegmentWritten = false;
    std::string FFirstVolumeName;
    std::int64_t FHeaderStart = 0; // where the header stands in volume 1 or the stream
    bool FHeaderStale = false;
};

bool TBackupRun::Execute(const TStrings* Files) {
    backup::TSelectionRules Rules;
    Rules.Incremental = F.BackupMode() == bmIncremental;
    if (F.OnSelectFile)
        Rules.Accept = [this](const std::string& Source) {
            bool Accept = true;
            F.OnSelectFile(&F, Source, Accept);
            return Accept;
        };
    if (F.OnFileLeftOut)
        Rules.OnLeftOut = [this](const std::string& Source, const std::string& Reason) {
            F.OnFileLeftOut(&F, Source, Reason);
        };
    if (F.OnNoMatch) Rules.OnNoMatch = [this](const std::string& Mask) { F.OnNoMatch(&F, Mask); };
    State.VolumeClash.clear();
    State.ArchiveFlagKept.clear();
    FSelected = backup::SelectFiles(Files, FStreamForm ? std::string() : FVolumeName, Rules);
    State.Running = true;
    State.MessagesProcessed = {};
    H.Progress({}, 0);
    State.TotalSize = 0;
    State.FilesDone = 0;
    Measure();
    if (F.SaveFileID()) WriteFileIdList();
    OpenArchive();

    bool Result = false;
    if (FWriter) {
        ArchiveFiles();
        if (State.Running) Result = Io(beCannotWriteArchive, [&] { FWriter->writeEndMarker(); });
        if (FHeaderStale) CorrectHeader();
    }
    FWriter.reset();
    return CloseVolume() && Result;
}

std::string TBackupRun::FaultDetail(const std::exception& Error) const {
    if (dynamic_cast<const EFOpenError*>(&Error) || dynamic_cast<const EFCreateError*>(&Error))
        return Error.what();
    const bool Reading = dynamic_cast<const EReadError*>(&Error) != nullptr;
    const std::string Subject = Reading       ? State.CurrentFile
                                : FStreamForm ? "the stream"
                                              : FVolumeName;
    return Subject + ": " + Error.what();
}

void TBackupRun::Measure() {
    std::vector<backup::TSelectedFile> Kept;
    Kept.reserve(FSelected.size());
    // What is left out is not in the header's count either.
    for (backup::TSelectedFile& Selected : FSelected)
        if (const std::string Obstacle = MeasureFile(Selected); Obstacle.empty())
            Kept.push_back(std::move(Selected));
        else if (F.OnFileLeftOut)
            F.OnFileLeftOut(&F, Selected.Source, Obstacle);
    FSelected = std::move(Kept);
}

std::string TBackupRun::MeasureFile(backup::TSelectedFile& Selected) {
    const std::string Source = backup::ExtendedPath(Selected.Source);
    // A pipe is not opened for reading, which would wait for a writer; nor is a device read.
    if (std::string Obstacle = backup::KindObstacle(Source); !Obstacle.empty()) return Obstacle;
    const THandle File = FileOpen(Source, fmOpenRead | fmShareDenyNone);
    if (File == InvalidHandleValue) {
        const DWORD Code = GetLastError();
        if (F.OnFileLeftOut) return backup::UnreadableReason(Code);
        throw EFOpenError(
            Format(SErrorReason, {Format(SFOpenError, {Source}), SysErrorMessage(Code)}));
    }
    const TScopeExit Close([File] { FileClose(File); });
    LARGE_INTEGER Size{};
    GetFileSizeEx(File, &Size);
    Selected.Size = Size.QuadPart;
    State.TotalSize += Size.QuadPart;
    if (F.SaveFileID()) FIdList += qv2::fileIdLine(Selected.Path, FileGetDate(File), Size.QuadPart);
    return {};
}

void TBackupRun::WriteFileIdList() {
    try {
        FTempFile.Name = CreateTempFileName("FID");
        TFileStream List(FTempFile.Name, fmCreate);
        List.WriteBuffer(FIdList.data(), static_cast<std::int64_t>(FIdList.size()));
    } catch (const std::exception& Error) {
        H.RecordError(beCannotCreateTempFile, FaultDetail(Error));
        return;
    }
    FSelected.insert(FSelected.begin(), {FTempFile.Name, FTempFile.Name});
    FHasFileList = true;
    State.TotalSize += static_cast<std::int64_t>(FIdList.size());
}

void TBackupRun::OpenArchive() {
    State.FileCount = static_cast<std::int32_t>(FSelected.size() - (FHasFileList ? 1 : 0));
    // Written even when the run was stopped already: such an archive holds just its header.
    Io(beCannotWriteArchive, [&] {
        const std::int32_t MaxSize = FStreamForm ? 0 : F.MaxSize();
        // A volume too small for a block would make the run create volumes without end.
        if (MaxSize != 0 && MaxSize < qv2::kMinVolumeSize)
            throw std::invalid_argument("volume size too small");
        TStream* Archive = H.TargetStream();
        if (!FStreamForm) {
            FVolume = std::make_unique<TFileStream>(FVolumeName, fmCreate);
            Archive = FVolume.get();
            FVolumeNames.insert(LowerCase(ExpandFileName(FVolumeName)));
        }
        if (!Archive) throw std::invalid_argument("no stream to write to");
        FFirstVolumeName = FVolumeName;
        FHeaderStart = Archive->Position();
        FSink.emplace(*Archive);
        FWriter.emplace(VolumeSink(), MaxSize);
        FWriter->writeHeader({F.BackupTitle(), Saturated(State.TotalSize), State.FileCount});
    });
    State.Processed = 0;
    State.Written = 0;
}

void TBackupRun::ArchiveFiles() {
    const auto Compressor = qv2::makeChunkCompressor(ZlibLevel(F.CompressionLevel()),
                                                     static_cast<unsigned>(F.CompressionThreads()));
    // Files opened ahead are closed with the encoder, however the run ends.
    qv2::SelectionEncoder Encoder(*Compressor, FSelected.size(), [this](std::size_t Index) {
        return OpenSource(FSelected[Index].Source);
    });
    for (std::size_t i = 0; i < FSelected.size() && State.Running; ++i)
        if (FileExists(backup::ExtendedPath(FSelected[i].Source)))
            ArchiveFile(Encoder, i);
        else
            PassOver(FSelected[i]);
}

void TBackupRun::PassOver(const backup::TSelectedFile& Selected) {
    if (F.OnFileLeftOut) F.OnFileLeftOut(&F, Selected.Source, "was deleted during the run");
    --State.FileCount;
    State.TotalSize -= Selected.Size;
    FHeaderStale = true;
}

void TBackupRun::CorrectHeader() {
    qv2::MemorySink Header;
    qv2::ArchiveWriter(Header).writeHeader(
        {F.BackupTitle(), Saturated(State.TotalSize), State.FileCount});
    try {
        if (FVolumeBuffer) FVolumeBuffer->flush();
        // Volume 1 is open still, or is opened again where the run left it.
        std::unique_ptr<TFileStream> First;
        TStream* Archive = FStreamForm ? H.TargetStream() : FVolume.get();
        if (!FStreamForm && FDisk > 1)
            Archive = (First = std::make_unique<TFileStream>(FFirstVolumeName,
                                                             fmOpenWrite | fmShareDenyNone))
                          .get();
        if (!Archive) return;
        const std::int64_t End = Archive->Position();
        Archive->Seek(FHeaderStart, soFromBeginning);
        Archive->WriteBuffer(Header.bytes().data(),
                             static_cast<std::int64_t>(Header.bytes().size()));
        Archive->Seek(End, soFromBeginning);
    } catch (const std::exception&) {
        // A first volume that is gone (another disk) keeps the count it had; the files that
        // are missing were named.
    }
}

void TBackupRun::ArchiveFile(qv2::SelectionEncoder& Encoder, std::size_t Index) {
    const backup::TSelectedFile& Selected = FSelected[Index];
    const bool IsFileList = FHasFileList && Index == 0;
    const std::string Name = Trim(Selected.Path);
    const std::string EntryName = IsFileList ? std::string(qv2::kFileListName) : Name;
    if (!RoomForEntry(EntryName.size()) ||
        !Io(beCannotWriteArchive, [&] { FWriter->writeEntryName(EntryName); }))
        return;
    State.CurrentFile = IsFileList ? Selected.Path : Name;

    try {
        Encoder.begin(Index);
    } catch (const std::exception& Error) {
        H.RecordError(beCannotReadFile, FaultDetail(Error));
        return;
    }
    const bool Complete = Io(beCannotWriteArchive, [&] { FWriter->writeStamp(Encoder.stamp()); }) &&
                          WriteData(Encoder);
    if (Complete && !IsFileList) ++State.FilesDone;
    // Only a file whose data is all in the archive loses its archive attribute: an incremental
    // backup must still find one that failed or was stopped half way.
    if (Complete && F.SetArchiveFlag()) ClearArchiveFlag(Selected.Source);
}

void TBackupRun::ClearArchiveFlag(const std::string& Source) {
    const int Attr = FileGetAttr(Source);
    if (Attr == -1 || !(Attr & faArchive)) return;
    FileSetAttr(Source, Attr & ~faArchive);
    // Some file systems keep no such attribute (it reads as set whatever is written): the next
    // incremental run would take every file again.
    const int After = FileGetAttr(Source);
    if (After != -1 && (After & faArchive) && State.ArchiveFlagKept.empty())
        State.ArchiveFlagKept = Source;
}

bool TBackupRun::RoomForEntry(std::size_t NameLength) {
    if (FWriter->hasRoomForEntry(NameLength)) return true;
    // Before the first segment there is no file to go on with; a name too long for an empty
    // volume cannot go anywhere.
    if (!FSegmentWritten) {
        H.RecordError(beCannotWriteArchive);
        return false;
    }
    NextVolume();
    if (!State.Running || !Io(beCannotWriteArchive, [&] {
            FWriter->beginSegment();
            FWriter->endSegment();
        }))
        return false;
    State.Written += static_cast<std::int64_t>(qv2::kSignature.size());
    if (FWriter->hasRoomForEntry(NameLength)) return true;
    H.RecordError(beCannotWriteArchive);
    return false;
}

bool TBackupRun::WriteData(qv2::SelectionEncoder& Encoder) {
    for (;;) {
        if (!Io(beCannotWriteArchive, [&] { FWriter->beginSegment(); })) return false;
        FSegmentWritten = true;
        State.Written += static_cast<std::int64_t>(qv2::kSignature.size());
        for (;;) {
            const qv2::EncodedBlock* Block = nullptr;
            std::size_t ChunkSize = 0;
            // Reading ahead happens in atEnd, so a failing source is code 4 like a failing write.
            if (!Io(beCannotWriteArchive,
                    [&] {
                        if (!State.Running || !FWriter->hasRoomForBlock() || Encoder.atEnd())
                            return;
                        Block = &Encoder.next();
                        ChunkSize = Block->chunkSize();
                        FWriter->writeBlock(*Block);
                    }) ||
                !Block)
                break;
            State.Written += static_cast<std::int64_t>(Block->record().size());
            State.Processed += static_cast<std::int64_t>(ChunkSize);
            H.ProcessMessages();
            H.Progress(State.CurrentFile, H.PercentDone());
        }
        bool Done = false;
        if (!Io(beCannotWriteArchive, [&] { FWriter->endSegment(); }) || !State.Running ||
            !Io(beCannotWriteArchive, [&] { Done = Encoder.atEnd(); }))
            return false;
        if (Done) return true;
        // The volume is full and the file goes on in the next one.
        NextVolume();
        if (!State.Running) return false;
    }
}

void TBackupRun::NextVolume() {
    ++FDisk;
    const std::string Name = qv2::nextVolumeName(FVolumeName, qv2::volumeDigits(FDisk));
    // Past volume 999 the digits come round again. A volume of this run still standing under
    // that name (the same disk, or one folder) stays as it is, and the run ends here, before
    // the continuation record: a reader must find the set's end, not a way back into it.
    if (!FVolumeNames.insert(LowerCase(ExpandFileName(Name))).second && FileExists(Name)) {
        State.VolumeClash = Name;
        H.RecordError(beCannotWriteArchive);
        return;
    }
    if (!Io(beCannotWriteArchive, [&] { FWriter->writeContinuation(FDisk); }) || !CloseVolume())
        return;
    if (!H.AskForDisk(FDisk, IntToStr(FDisk))) return;
    Io(beCannotWriteArchive, [&] {
        FVolumeName = Name;
        FVolume = std::make_unique<TFileStream>(FVolumeName, fmCreate);
        FSink.emplace(*FVolume);
        FWriter->continueOn(VolumeSink());
    });
}

qv2::ByteSink& TBackupRun::VolumeSink() {
    if (FStreamForm) return *FSink;
    return FVolumeBuffer.emplace(*FSink);
}

bool TBackupRun::CloseVolume() {
    bool Written = true;
    if (FVolumeBuffer) {
        const auto Flush = [&] { FVolumeBuffer->flush(); };
        // After a fault the run keeps that fault's code; what was written still goes in.
        if (F.ErrorCode() == 0) {
            Written = Io(beCannotWriteArchive, Flush);
        } else {
            try {
                Flush();
            } catch (const std::exception&) {
                Written = false;
            }
        }
    }
    FVolumeBuffer.reset();
    FSink.reset();
    FVolume.reset();
    return Written;
}

bool TBackupFile::Backup(const TStrings* Files, const std::string& ArchiveName) {
    ClearError();
    FBusy = true;
    // Cleared on every way out, the open error of the measuring pass included.
    TScopeExit NotBusy([this] { FBusy = false; });
    bool Result;
    {
        TBackupRun Run(*this, ArchiveName);
        Result = Run.Execute(Files);
    }
    Progress({}, 100);
    FBusy = false;
    if (FErrorCode != 0) MessageError(FErrorCode);
    return Result;
}

bool TBackupFile::BackupToStream(const TStrings* Files, TStream* Stream) {
    if (!Stream) return false;
    FTargetStream = Stream;
    SetMaxSize(0);
    try {
        return Backup(Files, StreamName);
    } catch (const std::exception&) {
        return false;
    }
}

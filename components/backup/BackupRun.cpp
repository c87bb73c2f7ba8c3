// The backup run: selection, measuring, the file-ID list and the archiving pass over volumes.
#include "backup.h"
#include "backup/Selection.h"
#include "backup/StreamIo.h"

#include "qv2/ArchiveWriter.h"
#include "qv2/ChunkCompressor.h"

#include <limits>
#include <optional>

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

} // namespace

class TBackupRun {
public:
    TBackupRun(TBackupFile& Owner, const std::string& ArchiveName)
        : F(Owner), FStreamForm(ArchiveName == StreamName), FVolumeName(ArchiveName) {}

    bool Execute(const TStrings* Files);

private:
    // Runs an archive or source operation; a failure records its code and ends the run.
    template <class Fn> bool Io(std::int32_t Code, Fn&& Operation) {
        try {
            Operation();
            return true;
        } catch (const qv2::CompressionError&) {
            F.RecordError(beCompression);
        } catch (const std::exception&) {
            F.RecordError(Code);
        }
        return false;
    }

    void Measure();
    void WriteFileIdList();
    void OpenArchive();
    void ArchiveFile(const std::string& Path, bool IsFileList);
    // Writes the file's data over as many volumes as it takes; true when all of it went in.
    bool WriteData(qv2::FileEncoder& Encoder);
    void NextVolume();

    TBackupFile& F;
    const bool FStreamForm;
    std::string FVolumeName;
    std::vector<std::string> FSelected;
    bool FHasFileList = false;
    std::string FIdList;
    TTempFile FTempFile;
    std::unique_ptr<TFileStream> FVolume;
    std::optional<backup::TStreamSink> FSink;
    std::optional<qv2::ArchiveWriter> FWriter;
    std::unique_ptr<qv2::ChunkCompressor> FCompressor;
    int FDisk = 1;
};

bool TBackupRun::Execute(const TStrings* Files) {
    FSelected = backup::SelectFiles(Files, FStreamForm ? std::string() : FVolumeName,
                                    F.FBackupMode == bmIncremental);
    F.FRunning = true;
    F.FMessagesProcessed = {};
    F.Progress({}, 0);
    F.FTotalSize = 0;
    F.FFilesDone = 0;
    Measure();
    if (F.FSaveFileID) WriteFileIdList();
    OpenArchive();

    bool Result = false;
    if (FWriter) {
        FCompressor = qv2::makeChunkCompressor(ZlibLevel(F.FCompressionLevel),
                                               static_cast<unsigned>(F.FCompressionThreads));
        for (std::size_t i = 0; i < FSelected.size() && F.FRunning; ++i)
            if (FileExists(FSelected[i])) ArchiveFile(FSelected[i], FHasFileList && i == 0);
        if (F.FRunning) Result = Io(beCannotWriteArchive, [&] { FWriter->writeEndMarker(); });
    }
    FCompressor.reset();
    FWriter.reset();
    FSink.reset();
    FVolume.reset();
    return Result;
}

void TBackupRun::Measure() {
    // A file that exists but cannot be opened here leaves the run with the open error, before
    // anything is written.
    for (const std::string& Path : FSelected) {
        if (!FileExists(Path)) continue;
        TFileStream File(Path, fmOpenRead | fmShareDenyNone);
        const std::int64_t Size = File.Size();
        F.FTotalSize += Size;
        if (F.FSaveFileID) FIdList += qv2::fileIdLine(Path, FileGetDate(File.Handle()), Size);
    }
}

void TBackupRun::WriteFileIdList() {
    try {
        FTempFile.Name = CreateTempFileName("FID");
        TFileStream List(FTempFile.Name, fmCreate);
        List.WriteBuffer(FIdList.data(), static_cast<std::int64_t>(FIdList.size()));
    } catch (const std::exception&) {
        F.RecordError(beCannotCreateTempFile);
        return;
    }
    FSelected.insert(FSelected.begin(), FTempFile.Name);
    FHasFileList = true;
    F.FTotalSize += static_cast<std::int64_t>(FIdList.size());
}

void TBackupRun::OpenArchive() {
    F.FFileCount = static_cast<std::int32_t>(FSelected.size() - (FHasFileList ? 1 : 0));
    // Written even when the run was stopped already: such an archive holds just its header.
    Io(beCannotWriteArchive, [&] {
        const std::int32_t MaxSize = FStreamForm ? 0 : F.FMaxSize;
        // A volume too small for a block would make the run create volumes without end.
        if (MaxSize != 0 && MaxSize < qv2::kMinVolumeSize)
            throw std::invalid_argument("volume size too small");
        TStream* Archive = F.FTargetStream;
        if (!FStreamForm) {
            FVolume = std::make_unique<TFileStream>(FVolumeName, fmCreate);
            Archive = FVolume.get();
        }
        if (!Archive) throw std::invalid_argument("no stream to write to");
        FSink.emplace(*Archive);
        FWriter.emplace(*FSink, MaxSize);
        FWriter->writeHeader({F.FBackupTitle, Saturated(F.FTotalSize), F.FFileCount});
    });
    F.FProcessed = 0;
    F.FWritten = 0;
}

void TBackupRun::ArchiveFile(const std::string& Path, bool IsFileList) {
    const std::string Name = Trim(Path);
    if (!Io(beCannotWriteArchive,
            [&] { FWriter->writeEntryName(IsFileList ? std::string(qv2::kFileListName) : Name); }))
        return;
    F.FCurrentFile = IsFileList ? Path : Name;

    bool Complete = false;
    {
        std::unique_ptr<TFileStream> Source;
        try {
            Source = std::make_unique<TFileStream>(Path, fmOpenRead | fmShareDenyNone);
        } catch (const std::exception&) {
            F.RecordError(beCannotReadFile);
        }
        std::optional<backup::TStreamSource> Bytes;
        if (Source && Io(beCannotWriteArchive, [&] {
                FWriter->writeStamp(FileGetDate(Source->Handle()));
                Bytes.emplace(*Source);
            })) {
            qv2::FileEncoder Encoder(*FCompressor, *Bytes, Bytes->size());
            Complete = WriteData(Encoder);
        }
    }
    if (Complete && !IsFileList) ++F.FFilesDone;
    // Only a file whose data is all in the archive loses its archive attribute: an incremental
    // backup must still find one that failed or was stopped half way.
    if (Complete && F.FSetArchiveFlag) {
        const int Attr = FileGetAttr(Path);
        if (Attr != -1 && (Attr & faArchive)) FileSetAttr(Path, Attr & ~faArchive);
    }
}

bool TBackupRun::WriteData(qv2::FileEncoder& Encoder) {
    for (;;) {
        if (!Io(beCannotWriteArchive, [&] { FWriter->beginSegment(); })) return false;
        F.FWritten += static_cast<std::int64_t>(qv2::kSignature.size());
        for (;;) {
            const qv2::EncodedBlock* Block = nullptr;
            std::size_t ChunkSize = 0;
            // Reading ahead happens in atEnd, so a failing source is code 4 like a failing write.
            if (!Io(beCannotWriteArchive,
                    [&] {
                        if (!F.FRunning || !FWriter->hasRoomForBlock() || Encoder.atEnd()) return;
                        Block = &Encoder.next();
                        ChunkSize = Block->chunkSize();
                        FWriter->writeBlock(*Block);
                    }) ||
                !Block)
                break;
            F.FWritten += static_cast<std::int64_t>(Block->record().size());
            F.FProcessed += static_cast<std::int64_t>(ChunkSize);
            F.ProcessMessages();
            F.Progress(F.FCurrentFile, F.PercentDone());
        }
        bool Done = false;
        if (!Io(beCannotWriteArchive, [&] { FWriter->endSegment(); }) || !F.FRunning ||
            !Io(beCannotWriteArchive, [&] { Done = Encoder.atEnd(); }))
            return false;
        if (Done) return true;
        // The volume is full and the file goes on in the next one.
        NextVolume();
        if (!F.FRunning) return false;
    }
}

void TBackupRun::NextVolume() {
    ++FDisk;
    if (!Io(beCannotWriteArchive, [&] { FWriter->writeContinuation(FDisk); })) return;
    FVolume.reset();
    if (!F.AskForDisk(FDisk, IntToStr(FDisk))) return;
    Io(beCannotWriteArchive, [&] {
        FVolumeName = qv2::nextVolumeName(FVolumeName, qv2::volumeDigits(FDisk));
        FVolume = std::make_unique<TFileStream>(FVolumeName, fmCreate);
        FSink.emplace(*FVolume);
        FWriter->continueOn(*FSink);
    });
}

bool TBackupFile::Backup(const TStrings* Files, const std::string& ArchiveName) {
    FErrorCode = 0;
    FBusy = true;
    // Cleared on every way out, the open error of the measuring pass included.
    struct TBusyGuard {
        bool& Busy;
        ~TBusyGuard() { Busy = false; }
    } Guard{FBusy};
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

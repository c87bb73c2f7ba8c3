#pragma once
// The backup component: packs a selection of files, cut into 16 KiB chunks that are deflated one
// by one, into an archive file, a caller's stream or a chain of volumes, and restores them under
// one of five overwrite rules.
#include "vcl/Classes.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

// The unit's enumerations. The compression levels stay qualified (backup::clMax): clNone and
// clDefault are colours of the Graphics unit as well.
namespace backup {
enum TBackupMode { bmAll, bmIncremental };
enum TRestoreMode { rmAll, rmNoOverwrite, rmNewer, rmExisting, rmExistingNewer };
enum TCompressionLevel { clFastest, clNone, clDefault, clMax };
} // namespace backup
using backup::TBackupMode, backup::bmAll, backup::bmIncremental;
using backup::TCompressionLevel;
using backup::TRestoreMode, backup::rmAll, backup::rmNoOverwrite, backup::rmNewer,
    backup::rmExisting, backup::rmExistingNewer;
// 0 to 100.
using TPercentage = int;

// Codes recorded during a run and reported once at its end (MessageError gives their texts).
enum : std::int32_t {
    beCannotReadFile = 1,  // a file to archive cannot be read; a restored file cannot be
                           // created, or its data cannot be read
    beOverwriteFailed = 2, // restore: a file whose data is all in cannot take its target's
                           // place (a folder, a file held open, a name the system refuses
                           // stands there); the entry is named and the run goes on
    beCannotReadArchive = 3,
    beCannotWriteArchive = 4,
    beInvalidArchive = 5,
    beCompression = 6,
    beCannotCreateTempFile = 7,
};

using TProgressEvent =
    std::function<void(TObject* Sender, std::string Filename, TPercentage Percent, bool& Continue)>;
using TNeedDiskEvent = std::function<void(TObject* Sender, std::uint16_t DiskID, bool& Continue)>;
using TRestoreFileEvent =
    std::function<void(TObject* Sender, std::string& Filename, std::int32_t FA, bool& DoRestore)>;
// Raised after a file's data is all in, when the file stands in place under its own name
// (Filename): Stream is that file, open for reading and writing, and others may open it by its
// name meanwhile (sharing reading and writing). The stored time is set when the handler returns,
// also over what it wrote. For each earlier part of a file that spans volumes it is raised as
// the next volume begins: the file is then still unfinished under a name of its own in the
// target's folder (Filename is where it goes), and opening Filename gives what stood there
// before. A file whose data is not all in when the run ends gets no event. The component closes
// whatever stream Stream holds when the handler returns; a handler that closes it itself sets it
// to nullptr.
using TFileRestoredEvent =
    std::function<void(TObject* Sender, std::string& Filename, TFileStream*& Stream)>;
using TBackupErrorEvent =
    std::function<void(TObject* Sender, const std::int32_t Error, std::string ErrString)>;
// Ours alone. A file the masks select, as the file system spells it; Accept false leaves it out
// of the archive (and of its header's count).
using TSelectFileEvent =
    std::function<void(TObject* Sender, const std::string& FileName, bool& Accept)>;
// A file or folder that the run passes over (or restore an entry it refuses), with the reason:
// for backup a name that differs only in case from one selected before it (stored names are
// lowercased, so the two cannot both be in one archive), a name that Windows cannot open by (a
// backslash in it, bytes that are no characters of the code page), a folder that cannot be
// searched, a link to a folder or a junction, or a folder whose name ends in a dot or a space
// (the search of subfolders goes into none of them), a selected file that is a pipe or a
// device, is gone, or cannot be opened at its turn (with this handler the file is left out and
// opened only once; without it the measuring pass opens every file, and the open error ends the
// run before the archive is made), or one deleted before its turn (for both, the header is then
// rewritten to count what the archive holds);
// for restore a target that would leave the directory, runs through a link, cannot be created
// or cannot take its target's place (the run goes on with the next entry and reports code 1 or 2
// at its end), or whose name differs only in case from a file restored before in this run (the
// first is kept; a later entry under the very same name replaces it as the overwrite rule says).
using TFileSkippedEvent =
    std::function<void(TObject* Sender, const std::string& FileName, const std::string& Reason)>;
// Ours alone. An entry of the backup's list whose mask found no file at all.
using TNoMatchEvent = std::function<void(TObject* Sender, const std::string& Mask)>;

class TBackupFile;

namespace backup {

// What the current or last run has counted and where it stands; the run writes it, the
// component shows it.
struct TRunState {
    // False ends the run after its current block (Stop, a fault, a handler's answer).
    bool Running = false;
    std::int32_t FileCount = 0;
    std::int32_t FilesDone = 0;
    // Sizes in 64 bits: the archive header saturates what it cannot hold, the run does not.
    std::int64_t TotalSize = 0;
    std::int64_t Processed = 0;
    std::int64_t Written = 0;
    std::string CurrentFile;
    std::string VolumeClash;
    std::string ArchiveFlagKept;
    // When the application's messages were last processed.
    std::chrono::steady_clock::time_point MessagesProcessed;
};

// What a backup or restore run needs of the component that runs it beyond its public settings
// and events, and what it reports to it. The component is the host of its runs; they know it
// through this alone.
class TRunHost {
public:
    // The component as its users see it: settings, events and the sender its events name.
    virtual TBackupFile& Component() = 0;
    virtual TRunState& State() = 0;
    // The streams last given to the stream forms of the runs.
    virtual TStream* SourceStream() const = 0;
    virtual TStream* TargetStream() const = 0;
    // Records the run's error and ends the run; Headline, when given, replaces the code's text.
    virtual void RecordError(std::int32_t Code, const std::string& Detail = {},
                             const std::string& Headline = {}) = 0;
    // Records it and lets the run go on (a restore entry passed over).
    virtual void NoteError(std::int32_t Code, const std::string& Detail,
                           const std::string& Headline = {}) = 0;
    virtual void Progress(const std::string& Filename, TPercentage Percent) = 0;
    virtual TPercentage PercentDone() const = 0;
    // Lets the application process its pending messages after a block: at most every 25 ms,
    // as a look at the queue costs a round trip to the window system (far more than a block's
    // inflate under Wine), while a display and a Stop button need no more than that.
    virtual void ProcessMessages() = 0;
    // OnNeedDisk, or the disk dialog; false when the user gives up.
    virtual bool AskForDisk(int Disk, const std::string& Shown) = 0;

protected:
    ~TRunHost() = default;
};

} // namespace backup

class TBackupFile : public TComponent, private backup::TRunHost {
public:
    explicit TBackupFile(TComponent* AOwner);

    // ---- published ----
    std::string Version() const { return "5.00"; }
    void SetVersion(const std::string&) {} // read-only in effect: form streams may carry it
    const std::string& BackupTitle() const { return FBackupTitle; }
    void SetBackupTitle(const std::string& Value);
    TBackupMode BackupMode() const { return FBackupMode; }
    // bmIncremental also turns SetArchiveFlag on.
    void SetBackupMode(TBackupMode Value);
    TCompressionLevel CompressionLevel() const { return FCompressionLevel; }
    void SetCompressionLevel(TCompressionLevel Value);
    TRestoreMode RestoreMode() const { return FRestoreMode; }
    void SetRestoreMode(TRestoreMode Value);
    // Bytes per volume; 0 for a single volume. Below 16489 no volume after the first could
    // hold a block: such a run writes nothing and reports code 4.
    std::int32_t MaxSize() const { return FMaxSize; }
    void SetMaxSize(std::int32_t Value);
    bool SetArchiveFlag() const { return FSetArchiveFlag; }
    void SetSetArchiveFlag(bool Value);
    bool RestoreFullPath() const { return FRestoreFullPath; }
    void SetRestoreFullPath(bool Value);
    // Ours alone, and not published: it belongs to the archive at hand, not to the form. The
    // code page of the names in the archives restore reads: an archive holds each name as the
    // bytes of the code page of the program that wrote it, and records none. 0, the default, is
    // the code page in use, in which backup stores them; another (1252, 65001 for UTF-8) reads
    // an archive written by a program that ran in that one. The names are turned into the code
    // page in use; one that is no text of this code page, or that the code page in use cannot
    // spell, is refused (OnFileRefused) and the run goes on.
    int RestoreCodePage() const { return FRestoreCodePage; }
    void SetRestoreCodePage(int Value);
    bool SaveFileID() const { return FSaveFileID; }
    void SetSaveFileID(bool Value);
    // Worker threads that compress chunks ahead while the caller's thread writes them in order,
    // and in a restore inflate a file's blocks ahead while it writes them; 0 does all on the
    // caller's thread. Without an OnFileRestored handler a restore also writes and places files
    // of up to 256 KiB on as many more threads, several at once (each through its temporary,
    // as on one thread); a file such a thread cannot create or place is then named through
    // OnFileRefused once the files before it are done, after entries that follow it may have
    // been offered. The archive's bytes, the restored files and the other events are the same
    // either way.
    int CompressionThreads() const { return FCompressionThreads; }
    void SetCompressionThreads(int Value);

    TProgressEvent OnProgress;
    TNeedDiskEvent OnNeedDisk;
    TRestoreFileEvent OnRestoreFile;
    TFileRestoredEvent OnFileRestored;
    TBackupErrorEvent OnError;
    TSelectFileEvent OnSelectFile;
    TFileSkippedEvent OnFileLeftOut;
    TFileSkippedEvent OnFileRefused;
    TNoMatchEvent OnNoMatch;

    // ---- runs ----
    // Files holds masks ("c:\data\*.txt", "c:\data\*.* /s"); ArchiveName ":STREAM" writes to the
    // stream last given to BackupToStream. True when the archive got its end marker.
    bool Backup(const TStrings* Files, const std::string& ArchiveName);
    bool BackupToStream(const TStrings* Files, TStream* Stream);
    // Directory empty restores every file to its stored path. ArchiveName ":STREAM" reads the
    // stream last given to RestoreFromStream or GetArchiveTitleFromStream. A file whose data is
    // not all in when the run ends (a fault, a stop, the process killed) leaves what stood at its
    // target as it was; one whose data is all in is placed and counted, also when a stop comes
    // with its last block. Its data goes to a temporary "~qvrestore-<32 hex digits>.partial" in
    // the target's folder, which the system removes if the run dies; the next run in that folder
    // removes what a crash of the machine left. The existing-file checks of rmNoOverwrite, rmNewer
    // and the rmExisting modes list each folder once per run and learn the files the run places;
    // after an OnFileRestored handler has run a target is looked up by itself, while files that
    // other handlers write (OnProgress, OnRestoreFile) are not seen.
    bool Restore(const std::string& ArchiveName, const std::string& Directory);
    bool RestoreFromStream(TStream* Stream, const std::string& Directory);
    // The title; List, when given, receives the file-ID list when the archive holds one.
    std::string GetArchiveTitle(const std::string& ArchiveName, TStrings* List);
    std::string GetArchiveTitleFromStream(TStream* Stream, TStrings* List);
    // One data segment from Source's position, written to Dest or, with DoWrite false, skipped.
    void DeCompress(TStream* Source, TStream* Dest, bool DoWrite);
    // Through OnError, or an error dialog without a handler.
    void MessageError(std::int32_t Code);
    // Of the last backup: 100 - archive content bytes * 100 / source bytes; 0 for no bytes.
    int CompressionRate() const;
    bool Busy() const { return FBusy; }
    // The run ends after its current block.
    void Stop() { FState.Running = false; }

    // ---- the current or last run ----
    std::int32_t FileCount() const { return FState.FileCount; }
    std::int32_t FilesDone() const { return FState.FilesDone; }
    std::int64_t TotalSize() const { return FState.TotalSize; }
    std::int64_t Processed() const { return FState.Processed; }
    std::int64_t Written() const { return FState.Written; }
    std::int32_t ErrorCode() const { return FErrorCode; }
    // What lies behind ErrorCode when the run knows it: the file and the system's reason
    // ("d:\out\a.txt: There is not enough space on the disk."). Empty otherwise.
    const std::string& ErrorDetail() const { return FErrorDetail; }
    // What went wrong in a few words: the code's text, or where that text misleads, the fault's
    // own ("Cannot write file" for a restored file that cannot be written, which is code 1,
    // "Cannot read file"; "Cannot read file" for a source that fails while it is archived,
    // which is code 4). Empty when no error was recorded.
    std::string ErrorHeadline() const;
    const std::string& CurrentFile() const { return FState.CurrentFile; }

    // The volume that the last backup stopped before overwriting: past volume 999 the digits of
    // volume names repeat. Empty when it did not.
    const std::string& VolumeClash() const { return FState.VolumeClash; }
    // The first file of the last backup whose archive attribute was still set after the run had
    // cleared it: its file system keeps no such attribute, and incremental backups there take
    // every file. Empty when every one stayed cleared.
    const std::string& ArchiveFlagKept() const { return FState.ArchiveFlagKept; }

    static std::string ErrorText(std::int32_t Code);
    // Why FileName cannot be archived and restored under its name (characters Windows names or
    // the code page cannot take, a device, a file that cannot be read); empty when it can.
    static std::string ArchiveObstacle(const std::string& FileName);
    // The part of it that the name alone tells: no look at the file, which a backup run with
    // an OnFileLeftOut handler takes itself at the file's turn.
    static std::string NameObstacle(const std::string& FileName);
    // Why restore will not create FileName under its name though backup archives it (a name
    // that Windows reads as a device: "con", "nul.txt"); empty when it will.
    static std::string RestoreObstacle(const std::string& FileName);

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

private:
    // ---- the host of the runs ----
    TBackupFile& Component() override { return *this; }
    backup::TRunState& State() override { return FState; }
    TStream* SourceStream() const override { return FSourceStream; }
    TStream* TargetStream() const override { return FTargetStream; }
    void RecordError(std::int32_t Code, const std::string& Detail = {},
                     const std::string& Headline = {}) override;
    void NoteError(std::int32_t Code, const std::string& Detail,
                   const std::string& Headline = {}) override;
    void Progress(const std::string& Filename, TPercentage Percent) override;
    TPercentage PercentDone() const override;
    void ProcessMessages() override;
    bool AskForDisk(int Disk, const std::string& Shown) override;
    // A run starts with no error recorded.
    void ClearError();

    std::string FBackupTitle;
    std::int32_t FMaxSize = 0;
    TBackupMode FBackupMode = bmAll;
    TRestoreMode FRestoreMode = rmAll;
    TCompressionLevel FCompressionLevel = backup::clFastest;
    bool FSetArchiveFlag = false;

    backup::TRunState FState;
    bool FBusy = false;
    std::int32_t FErrorCode = 0;
    std::string FErrorDetail;
    std::string FErrorHeadline;
    TStream* FSourceStream = nullptr;
    TStream* FTargetStream = nullptr;

    bool FRestoreFullPath = false;
    int FRestoreCodePage = 0;
    bool FSaveFileID = false;
    int FCompressionThreads = 0;
};

// Puts TBackupFile on the palette page "QV".
void RegisterBackup();

// Form text names the backup component: every program that includes this header registers them for
// streaming at start-up, also when it compiles the units in and no code of its own names them.
bool RegisterBackupClasses();
namespace {
[[maybe_unused]] const bool BackupClassesDone = RegisterBackupClasses();
} // namespace

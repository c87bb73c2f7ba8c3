// TBackupFile: properties, error reporting and what backup and restore share, the host of its
// runs. The runs live in BackupRun.cpp, RestoreRun.cpp and ArchiveInfo.cpp.
#include "backup.h"
#include "backup/FileNames.h"

#include "vcl/Design.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <algorithm>

// Called once for each source file that includes the header; the static local makes the
// registration itself happen only on the first call.
bool RegisterBackupClasses() {
    static const bool Registered = (RegisterClasses<TBackupFile>(), true);
    return Registered;
}

namespace {

// The names in these three lists stand in the order of their enumerators; a change to one of the
// enumerations needs the same change here.
const TEnumNames BackupModeNames{"bmAll", "bmIncremental"};
const TEnumNames RestoreModeNames{"rmAll", "rmNoOverwrite", "rmNewer", "rmExisting",
                                  "rmExistingNewer"};
const TEnumNames CompressionLevelNames{"clFastest", "clNone", "clDefault", "clMax"};

} // namespace

TBackupFile::TBackupFile(TComponent* AOwner) : TComponent(AOwner) {}

void RegisterBackup() {
    RegisterComponents("QV", {ComponentClass<TBackupFile>()});
}

const TPropertyTable& TBackupFile::ClassProperties() {
    static const TPropertyTable Table = [] {
        using C = TBackupFile;
        // Starts from the inherited table, so the properties of TComponent are streamed along with
        // these.
        TPropertyTable T(&TComponent::ClassProperties());
        // No default values: every property is written whenever the component is streamed.
        T.String<C>("Version", &C::Version, &C::SetVersion);
        T.String<C>("BackupTitle", &C::BackupTitle, &C::SetBackupTitle);
        T.Enum<C, TBackupMode>("BackupMode", &C::BackupMode, &C::SetBackupMode, BackupModeNames);
        T.Enum<C, TCompressionLevel>("CompressionLevel", &C::CompressionLevel,
                                     &C::SetCompressionLevel, CompressionLevelNames);
        T.Enum<C, TRestoreMode>("RestoreMode", &C::RestoreMode, &C::SetRestoreMode,
                                RestoreModeNames);
        T.Integer<C>("MaxSize", &C::MaxSize, &C::SetMaxSize);
        T.Boolean<C>("SetArchiveFlag", &C::SetArchiveFlag, &C::SetSetArchiveFlag);
        T.Boolean<C>("RestoreFullPath", &C::RestoreFullPath, &C::SetRestoreFullPath);
        T.Boolean<C>("SaveFileID", &C::SaveFileID, &C::SetSaveFileID);
        // Ours alone: a default, so that forms that do not use it stay as they were.
        T.Integer<C>("CompressionThreads", &C::CompressionThreads, &C::SetCompressionThreads, 0);
        return T;
    }();
    return Table;
}

void TBackupFile::SetBackupTitle(const std::string& Value) {
    if (Value == FBackupTitle) return;
    FBackupTitle = Value;
}

// Choosing bmIncremental switches the archive flag on, but going back to bmAll leaves it on. The
// flag can still be turned off afterwards, and setting bmIncremental again while it is already the
// mode does not bring it back.
void TBackupFile::SetBackupMode(TBackupMode Value) {
    if (Value == FBackupMode) return;
    FBackupMode = Value;
    if (Value == bmIncremental) FSetArchiveFlag = true;
}

void TBackupFile::SetCompressionLevel(TCompressionLevel Value) {
    if (Value == FCompressionLevel) return;
    FCompressionLevel = Value;
}

void TBackupFile::SetRestoreMode(TRestoreMode Value) {
    if (Value == FRestoreMode) return;
    FRestoreMode = Value;
}

void TBackupFile::SetMaxSize(std::int32_t Value) {
    if (Value == FMaxSize) return;
    FMaxSize = Value;
}

void TBackupFile::SetSetArchiveFlag(bool Value) {
    if (Value == FSetArchiveFlag) return;
    FSetArchiveFlag = Value;
}

void TBackupFile::SetRestoreFullPath(bool Value) {
    if (Value == FRestoreFullPath) return;
    FRestoreFullPath = Value;
}

void TBackupFile::SetRestoreCodePage(int Value) {
    if (Value == FRestoreCodePage) return;
    FRestoreCodePage = Value;
}

void TBackupFile::SetSaveFileID(bool Value) {
    if (Value == FSaveFileID) return;
    FSaveFileID = Value;
}

void TBackupFile::SetCompressionThreads(int Value) {
    // Limited before the comparison: -3 counts as 0, so it changes nothing when the value is
    // already 0.
    Value = std::max(Value, 0);
    if (Value == FCompressionThreads) return;
    FCompressionThreads = Value;
}

// The share saved, in percent: 250 bytes written for 1000 read give 100 - 25 = 75. It turns
// negative when the archive content outgrows its source: 1200 for 1000 give -20.
int TBackupFile::CompressionRate() const {
    if (FState.TotalSize == 0) return 0;
    return static_cast<int>(100 - FState.Written * 100 / FState.TotalSize);
}

std::string TBackupFile::ErrorText(std::int32_t Code) {
    switch (Code) {
    case beCannotReadFile:
        return "Cannot read file";
    case beOverwriteFailed:
        return "Overwriting file failed";
    case beCannotReadArchive:
        return "Cannot read archive";
    case beCannotWriteArchive:
        return "Cannot write to archive";
    case beInvalidArchive:
        return "Invalid archive type";
    case beCompression:
        return "Compression error";
    case beCannotCreateTempFile:
        return "Cannot create temporary file to save the file IDs";
    // Code 0 ends up here, which is how ErrorHeadline comes out empty when no error was recorded.
    default:
        return {};
    }
}

// The namespace must be spelled out in this and the next two methods: without it the name would
// find the member itself, which would then call itself without end.
std::string TBackupFile::ArchiveObstacle(const std::string& FileName) {
    return backup::ArchiveObstacle(FileName);
}

std::string TBackupFile::NameObstacle(const std::string& FileName) {
    return backup::NameObstacle(FileName);
}

std::string TBackupFile::RestoreObstacle(const std::string& FileName) {
    return backup::RestoreObstacle(FileName);
}

// Reports but records nothing, and passes on only the code's general text. A handler that wants
// the file and the system's reason reads ErrorDetail and ErrorHeadline from the component.
void TBackupFile::MessageError(std::int32_t Code) {
    const std::string Text = ErrorText(Code);
    if (OnError)
        OnError(this, Code, Text);
    else
        MessageDlg(Text, mtError, TMsgDlgButtons{mbOK}, 0);
}

// Differs from NoteError only in clearing Running, which the run takes as its sign to end after
// the current block.
void TBackupFile::RecordError(std::int32_t Code, const std::string& Detail,
                              const std::string& Headline) {
    NoteError(Code, Detail, Headline);
    FState.Running = false;
}

void TBackupFile::NoteError(std::int32_t Code, const std::string& Detail,
                            const std::string& Headline) {
    // The latest error replaces the one before it. All three fields are set together, even to
    // empty strings, so that a detail or headline of an earlier error never stands beside a newer
    // code.
    FErrorCode = Code;
    FErrorDetail = Detail;
    FErrorHeadline = Headline;
}

void TBackupFile::ClearError() {
    FErrorCode = 0;
    FErrorDetail.clear();
    FErrorHeadline.clear();
}

std::string TBackupFile::ErrorHeadline() const {
    return FErrorHeadline.empty() ? ErrorText(FErrorCode) : FErrorHeadline;
}

void TBackupFile::Progress(const std::string& Filename, TPercentage Percent) {
    // The handler gets Running itself as its Continue argument, so setting that to false stops the
    // run just as Stop does.
    if (OnProgress) OnProgress(this, Filename, Percent, FState.Running);
}

TPercentage TBackupFile::PercentDone() const {
    // A file that was empty when measured and has grown since: the work is past its estimate.
    if (FState.TotalSize <= 0) return 100;
    // A file that grows after it was measured can push the work past the total: 150 of 100 bytes
    // would be 150 percent and is shown as 100. The product is formed in 64 bits, so sizes of
    // several gigabytes do not overflow it.
    return static_cast<TPercentage>(
        std::clamp<std::int64_t>(FState.Processed * 100 / FState.TotalSize, 0, 100));
}

void TBackupFile::ProcessMessages() {
    constexpr auto Interval = std::chrono::milliseconds(25);
    // A steady clock, so that setting the system time during a run neither holds up the messages
    // nor floods them.
    const auto Now = std::chrono::steady_clock::now();
    if (Now - FState.MessagesProcessed < Interval) return;
    Application->ProcessMessages();
    // Read afresh, as the handlers may have taken long: if they took 40 ms, counting from Now
    // would let the very next block process messages again.
    FState.MessagesProcessed = std::chrono::steady_clock::now();
}

// The answer is kept in Running, so giving up on a disk also ends the run. A handler that leaves
// Continue alone keeps the value it had before the question. The handler gets the disk's number,
// while Shown appears only in the dialog.
bool TBackupFile::AskForDisk(int Disk, const std::string& Shown) {
    if (OnNeedDisk)
        OnNeedDisk(this, static_cast<std::uint16_t>(Disk), FState.Running);
    else
        FState.Running =
            MessageDlg(Format("Please insert disk %s and click OK to continue.", {Shown}),
                       mtInformation, mbOKCancel, 0) == mrOk;
    return FState.Running;
}

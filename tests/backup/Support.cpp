#include "Support.h"

#include "qv2/ArchiveReader.h"

#include <stdexcept>

namespace backuptest {

std::string StringOf(const Bytes& Data) {
    return std::string(Data.begin(), Data.end());
}

Bytes ReadFileBytes(const std::string& Name) {
    TFileStream File(Name, fmOpenRead | fmShareDenyNone);
    Bytes Data(static_cast<std::size_t>(File.Size()));
    File.ReadBuffer(Data.data(), static_cast<std::int64_t>(Data.size()));
    return Data;
}

void WriteFileBytes(const std::string& Name, const Bytes& Data, int Stamp) {
    ForceDirectories(ExtractFileDir(Name));
    TFileStream File(Name, fmCreate);
    File.WriteBuffer(Data.data(), static_cast<std::int64_t>(Data.size()));
    // Set after the write, because a later write would move the time again. A Stamp of 0 keeps the
    // time the system gave.
    if (Stamp != 0 && FileSetDate(File.Handle(), Stamp) != 0)
        throw std::runtime_error("cannot set the time of " + Name);
}

Bytes StreamBytes(TMemoryStream& Stream) {
    const auto* P = static_cast<const std::uint8_t*>(Stream.Memory());
    return Bytes(P, P + Stream.Size());
}

TSandbox::TSandbox() {
    // A unique name from the system, turned from a file into a folder.
    const std::string Name = CreateTempFileName("bkt");
    DeleteFile(Name);
    if (!CreateDir(Name)) throw std::runtime_error("cannot create " + Name);
    FRoot = IncludeTrailingBackslash(Name);
}

TSandbox::~TSandbox() {
    RemoveTree(FRoot);
    // Names that Windows cannot delete, and links, which it does not remove as folders, go from
    // the Linux side.
    const std::string Unix = UnixPathOf(FRoot);
    // Reached only when RemoveTree left something behind. The check for an empty path keeps rm
    // from running without a target, and a folder that outlasts the wait raises no error.
    if (DirectoryExists(ExcludeTrailingBackslash(FRoot)) && !Unix.empty())
        RunUnix({"/bin/rm", "-rf", Unix},
                [&] { return !DirectoryExists(ExcludeTrailingBackslash(FRoot)); });
}

void RemoveTree(const std::string& Dir) {
    const std::string Base = IncludeTrailingBackslash(Dir);
    TSearchRec F;
    for (int Status = FindFirst(Base + "*", faAnyFile, F); Status == 0; Status = FindNext(F)) {
        if (F.Name == "." || F.Name == "..") continue;
        const std::string Path = Base + F.Name;
        // A linked folder is not entered, or the files of its target, perhaps outside this tree,
        // would be deleted.
        if ((F.Attr & faDirectory) && !(F.Attr & FILE_ATTRIBUTE_REPARSE_POINT)) {
            RemoveTree(Path);
        } else {
            // Windows refuses to delete a read-only file, so its attributes are cleared first.
            SetFileAttributesW(WideFileName(Path).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFile(Path);
        }
    }
    FindClose(F);
    // Only an empty folder can be removed, so this follows the loop, and the search handle is
    // closed first because it can hold the folder.
    RemoveDir(ExcludeTrailingBackslash(Base));
}

std::string UnixPathOf(const std::string& Path) {
    using TUnixName = char*(CDECL*)(const WCHAR*);
    const auto Map = reinterpret_cast<TUnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    // Only Wine exports this function, so an empty result also means that the program runs on real
    // Windows.
    if (!Map) return {};
    char* Mapped = Map(WideFileName(Path).c_str());
    if (!Mapped) return {};
    std::string Out = Mapped;
    // Wine allocates the name on the process heap, so it is copied and then freed there.
    HeapFree(GetProcessHeap(), 0, Mapped);
    return Out;
}

bool RunUnix(const std::vector<std::string>& Argv, const std::function<bool()>& Done) {
    if (UnixPathOf("c:\\").empty()) return false;
    std::string Command;
    // Arguments are joined with single spaces and no quoting, so each must be free of spaces:
    // "/bin/ln", "-s", "a", "/tmp/b" becomes "/bin/ln -s a /tmp/b".
    for (const std::string& Arg : Argv)
        Command += (Command.empty() ? "" : " ") + Arg;
    STARTUPINFOA Startup{};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Process{};
    if (!CreateProcessA(nullptr, Command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &Startup, &Process))
        return false;
    CloseHandle(Process.hProcess);
    CloseHandle(Process.hThread);
    // Wine gives no handle to wait on for a Linux program: wait for what it makes.
    for (int Waited = 0; Waited < 20000; Waited += 20) {
        // Success is judged by Done alone, not by an exit code. With 20 ms a turn, the wait gives
        // up after 1000 turns, about 20 seconds.
        if (Done()) return true;
        Sleep(20);
    }
    return false;
}

bool MakeSymbolicLink(const std::string& Target, const std::string& Link) {
    const std::string UnixLink = UnixPathOf(Link);
    // Target is passed to ln unmapped, while Link is mapped for ln and then polled under its
    // Windows name.
    return !UnixLink.empty() && RunUnix({"/bin/ln", "-s", Target, UnixLink}, [&] {
        return GetFileAttributesA(Link.c_str()) != INVALID_FILE_ATTRIBUTES;
    });
}

namespace {
void AddToSnapshot(const std::string& Base, const std::string& Relative, TSnapshot& Out) {
    TSearchRec F;
    for (int Status = FindFirst(Base + Relative + "*", faAnyFile, F); Status == 0;
         Status = FindNext(F)) {
        if (F.Name == "." || F.Name == "..") continue;
        const std::string Path = Relative + F.Name;
        // Relative is empty or ends in a backslash. Folders get no entry of their own, so an empty
        // one leaves no trace; "Sub\A.TXT" is stored as "sub\a.txt".
        if (F.Attr & faDirectory)
            AddToSnapshot(Base, Path + "\\", Out);
        else
            Out[LowerCase(Path)] = {ReadFileBytes(Base + Path), FileAge(Base + Path)};
    }
    FindClose(F);
}
} // namespace

TSnapshot Snapshot(const std::string& Dir) {
    TSnapshot Out;
    if (DirectoryExists(ExcludeTrailingBackslash(Dir)))
        AddToSnapshot(IncludeTrailingBackslash(Dir), "", Out);
    return Out;
}

std::unique_ptr<TStringList> Masks(std::initializer_list<std::string> Items) {
    auto List = std::make_unique<TStringList>();
    for (const std::string& Item : Items)
        List->Add(Item);
    return List;
}

// ---- fake archive attribute ----

TFakeArchiveAttribute::TFakeArchiveAttribute() : FPrevious(SetFileAttributeAccess(this)) {}
TFakeArchiveAttribute::~TFakeArchiveAttribute() {
    SetFileAttributeAccess(FPrevious);
}

std::string TFakeArchiveAttribute::Key(const std::string& FileName) {
    // Listings and opens may spell a path in its "\\?\" form.
    const bool Extended = FileName.starts_with("\\\\?\\");
    // Both spellings must give one key: "\\?\C:\A.txt" and "C:\A.txt" become "c:\a.txt".
    return LowerCase(ExpandFileName(Extended ? FileName.substr(4) : FileName));
}

int TFakeArchiveAttribute::GetAttr(const std::string& FileName) {
    int Attr = TFileAttributeAccess::GetAttr(FileName);
    if (Attr == -1 || (Attr & faDirectory)) return Attr;
    // The recorded bit replaces the real one: attributes 0x21 with the bit recorded as off are
    // reported as 0x01. Missing files and folders pass through unchanged above.
    return Archive(FileName) ? Attr | faArchive : Attr & ~faArchive;
}

int TFakeArchiveAttribute::SetAttr(const std::string& FileName, int Attr) {
    // Recorded before the real call, so a request counts even if that call fails.
    Written[Key(FileName)] = Attr;
    FArchive[Key(FileName)] = (Attr & faArchive) != 0;
    return TFileAttributeAccess::SetAttr(FileName, Attr);
}

void TFakeArchiveAttribute::SetArchive(const std::string& FileName, bool On) {
    FArchive[Key(FileName)] = On;
}

bool TFakeArchiveAttribute::Archive(const std::string& FileName) const {
    auto It = FArchive.find(Key(FileName));
    // A file without a record counts as having the bit set.
    return It == FArchive.end() || It->second;
}

std::int64_t TFailingStream::Write(const void* Buffer, std::int64_t Count) {
    // With FFailAt 10 and 8 bytes written, a write of 5 stores 2 and returns 2; later writes store
    // nothing.
    const std::int64_t Room = std::max<std::int64_t>(FFailAt - FWritten, 0);
    const std::int64_t Done = TMemoryStream::Write(Buffer, std::min(Count, Room));
    FWritten += Done;
    return Done;
}

void TErrorLog::Attach(TBackupFile& Backup) {
    // The handler keeps a pointer to this log, so the log must outlive its use by Backup.
    Backup.OnError = [this](TObject*, std::int32_t Code, std::string Text) {
        Reports.emplace_back(Code, std::move(Text));
    };
}

TDialogScript::TDialogScript(std::function<int(int)> Answer) : FAnswer(std::move(Answer)) {
    FPrevious = SetMessageDlgHandler(
        [this](const std::string& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons) {
            Shown.push_back({Msg, Type, Buttons});
            // The dialog is stored before the answer is asked for, so the first one gets index 0.
            return FAnswer(static_cast<int>(Shown.size()) - 1);
        });
}

TDialogScript::~TDialogScript() {
    SetMessageDlgHandler(FPrevious);
}

// ---- archive bytes ----

TParsed Parse(const std::vector<Bytes>& Volumes) {
    TParsed Out;
    std::vector<qv2::MemorySource> Sources(Volumes.begin(), Volumes.end());
    std::size_t Volume = 0;
    // Volumes must hold at least one element, since reading starts at the front.
    qv2::ArchiveReader Reader(Sources.front(), qv2::ArchiveReader::Volumes::Multiple);
    try {
        const qv2::ArchiveHeader Header = Reader.readHeader();
        Out.Title = Header.title;
        Out.Total = Header.totalSize;
        Out.Count = Header.fileCount;
        qv2::Chunk Chunk;
        for (;;) {
            const qv2::Entry Entry = Reader.readEntry();
            if (Entry.kind == qv2::Entry::Kind::End) {
                Out.Terminated = true;
                break;
            }
            if (Entry.kind == qv2::Entry::Kind::Continuation) {
                Out.Continuations.push_back(Entry.name);
                // When the next volume is not supplied, reading stops with Terminated still false.
                if (++Volume >= Sources.size()) break;
                Reader.continueOn(Sources[Volume]);
            } else {
                Out.Entries.push_back({Entry.name, Entry.stamp, {}, 0, 0});
            }
            // After a continuation this is still the entry of the split file, so a file over two
            // volumes gets Segments 2 and its data joined.
            TEntry& File = Out.Entries.back();
            ++File.Segments;
            Reader.beginSegment();
            while (Reader.readBlock(Chunk)) {
                File.Data.insert(File.Data.end(), Chunk.bytes.begin(),
                                 Chunk.bytes.begin() + static_cast<long>(Chunk.size));
                ++File.Blocks;
            }
        }
    } catch (const qv2::Error&) {
    }
    // A damaged archive gives what was read before the error, with Terminated false.
    return Out;
}

int StampOf(int Year, int Month, int Day, int Hour, int Minute, int Second) {
    return EncodeFileDate(Year, Month, Day, Hour, Minute, Second);
}

} // namespace backuptest

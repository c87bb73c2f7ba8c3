#pragma once
// Fixtures of the backup tests: a sandbox folder with real files, tree snapshots, a fake archive
// attribute, streams that fail on purpose, and archive bytes built by hand or read back.
#include "ArchiveBytes.h"
#include "backup.h"

#include "vcl/Classes.h"
#include "vcl/Dialogs.h"
#include "vcl/SysUtils.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace backuptest {

using qv2test::Builder;
using qv2test::Bytes;
using qv2test::bytesOf;
using qv2test::deflateChunk;
using qv2test::randomData;
using qv2test::textData;

std::string StringOf(const Bytes& Data);

Bytes ReadFileBytes(const std::string& Name);
// Creates the file and its folders; Stamp, when not 0, becomes its last-write time.
void WriteFileBytes(const std::string& Name, const Bytes& Data, int Stamp = 0);
Bytes StreamBytes(TMemoryStream& Stream);

// A fresh folder under the temporary folder, removed with everything in it at the end.
class TSandbox {
public:
    TSandbox();
    ~TSandbox();
    TSandbox(const TSandbox&) = delete;
    TSandbox& operator=(const TSandbox&) = delete;
    // The folder with a trailing backslash, as the system spells it (mixed case).
    const std::string& Root() const { return FRoot; }
    std::string Path(const std::string& Relative) const { return FRoot + Relative; }

private:
    std::string FRoot;
};

void RemoveTree(const std::string& Dir);

// The Linux path of a Windows one, as Wine maps it; empty outside Wine.
std::string UnixPathOf(const std::string& Path);
// Runs a Linux program under Wine, which starts it as it starts its own, and waits until Done
// says that it did its work. Names that Windows cannot create (links, "a*b", two names differing
// in case) are made so. Arguments hold no spaces. False outside Wine, or when it cannot start or
// does not get done.
bool RunUnix(const std::vector<std::string>& Argv, const std::function<bool()>& Done);
// A symbolic link made on the Linux side, as Wine shows links to programs; Target is taken as it
// is (a relative target is relative to the link's folder).
bool MakeSymbolicLink(const std::string& Target, const std::string& Link);

struct TFileState {
    Bytes Data;
    int Stamp = 0;
    bool operator==(const TFileState&) const = default;
};
// Every file below Dir by its lowercased relative path.
using TSnapshot = std::map<std::string, TFileState>;
TSnapshot Snapshot(const std::string& Dir);

// Masks as TStrings.
std::unique_ptr<TStringList> Masks(std::initializer_list<std::string> Items);

// Installs itself as the file attribute access: the archive attribute becomes a flag kept here
// (set on every file unless cleared), as Wine cannot clear the real one.
class TFakeArchiveAttribute : public TFileAttributeAccess {
public:
    TFakeArchiveAttribute();
    ~TFakeArchiveAttribute() override;
    int GetAttr(const std::string& FileName) override;
    int SetAttr(const std::string& FileName, int Attr) override;
    void SetArchive(const std::string& FileName, bool On);
    bool Archive(const std::string& FileName) const;
    // Attributes passed to SetAttr, by lowercased full path.
    std::map<std::string, int> Written;

private:
    static std::string Key(const std::string& FileName);
    std::map<std::string, bool> FArchive;
    TFileAttributeAccess* FPrevious;
};

// A memory stream whose writes fail once FailAt bytes have been written.
class TFailingStream : public TMemoryStream {
public:
    explicit TFailingStream(std::int64_t FailAt) : FFailAt(FailAt) {}
    std::int64_t Write(const void* Buffer, std::int64_t Count) override;

private:
    std::int64_t FFailAt;
    std::int64_t FWritten = 0;
};

// Records what the component reports through OnError.
struct TErrorLog {
    std::vector<std::pair<std::int32_t, std::string>> Reports;
    void Attach(TBackupFile& Backup);
};

// Answers message dialogs through the class library's seam while it lives.
class TDialogScript {
public:
    struct TShown {
        std::string Msg;
        TMsgDlgType Type;
        TMsgDlgButtons Buttons;
    };
    explicit TDialogScript(std::function<int(int Index)> Answer);
    ~TDialogScript();
    std::vector<TShown> Shown;

private:
    std::function<int(int)> FAnswer;
    TMessageDlgHandler FPrevious;
};

// ---- archive bytes ----

struct TEntry {
    std::string Name;
    std::int32_t Stamp = 0;
    Bytes Data;
    int Blocks = 0; // over all segments
    int Segments = 0;
};
struct TParsed {
    std::string Title;
    std::int32_t Total = 0;
    std::int32_t Count = 0;
    std::vector<TEntry> Entries;
    std::vector<std::string> Continuations; // markers in order
    bool Terminated = false;                // the end marker was found
};
// Reads volumes (volume 1 first) with the codec; stops quietly where the bytes end or go wrong.
TParsed Parse(const std::vector<Bytes>& Volumes);
inline TParsed Parse(const Bytes& Archive) {
    return Parse(std::vector<Bytes>{Archive});
}

int StampOf(int Year, int Month, int Day, int Hour, int Minute, int Second);

} // namespace backuptest

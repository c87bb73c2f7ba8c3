// The restore side of TBackupFile: round trips of real trees (file, stream, volumes), the five
// overwrite rules, the restore events, targets that stay inside Directory, title inspection and
// malformed archives.
#include "Support.h"

#include "backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

using namespace backuptest;

namespace {

struct RestoreFixture : testing::Test {
    TSandbox Box;
    TBackupFile Backup{nullptr};
    TErrorLog Errors;
    RestoreFixture() { Errors.Attach(Backup); }

    // A tree with the sizes around the chunk boundaries, several kinds of data and stamps.
    void MakeTree(const std::string& Dir) {
        const std::vector<std::pair<std::string, Bytes>> Files{
            {"empty.txt", {}},
            {"one.txt", bytesOf("x")},
            {"Docs\\chunk.txt", textData(16384, 1)},
            {"Docs\\over.txt", textData(16385, 2)},
            {"Docs\\deep\\prose.txt", textData(100000, 3)},
            {"Docs\\deep\\noise.bin", randomData(70000, 4)},
            {"zeros\\z.bin", Bytes(50000, 0)}};
        int Day = 1;
        for (const auto& [Name, Data] : Files)
            WriteFileBytes(Box.Path(Dir + Name), Data, StampOf(2015, 7, Day++, 13, 14, 16));
    }
    std::string Archive(const std::string& Name = "a.arc") { return Box.Path(Name); }
    bool BackupTree(const std::string& Dir, const std::string& ArchiveName) {
        return Backup.Backup(Masks({Box.Path(Dir + "*.* /s")}).get(), ArchiveName);
    }
    void WriteArchive(const std::string& Name, const Bytes& Data) { WriteFileBytes(Name, Data); }
};

// The snapshot of a tree as it reads from below another folder: every name prefixed.
TSnapshot Under(const TSnapshot& Tree, const std::string& Prefix) {
    TSnapshot Out;
    for (const auto& [Name, State] : Tree)
        Out[LowerCase(Prefix) + Name] = State;
    return Out;
}

// The names in Folder (with its backslash), as the file system spells them; names of any length.
std::set<std::string> Listed(const std::string& Folder) {
    std::set<std::string> Names;
    TSearchRec Rec;
    for (int Status = FindFirst("\\\\?\\" + Folder + "*", faAnyFile, Rec); Status == 0;
         Status = FindNext(Rec))
        Names.insert(Rec.Name);
    FindClose(Rec);
    return Names;
}

} // namespace

TEST_F(RestoreFixture, TreesRoundTripByteForByteWithTheirTimes) {
    MakeTree("src\\");
    const TSnapshot Source = Snapshot(Box.Path("src"));
    ASSERT_EQ(Source.size(), 7u);
    ASSERT_TRUE(BackupTree("src\\", Archive()));
    EXPECT_EQ(Backup.FilesDone(), 7);

    // Into a directory with the stored path below it; with or without a trailing backslash.
    Backup.SetRestoreFullPath(true);
    ASSERT_TRUE(Backup.Restore(Archive(), Box.Path("full")));
    EXPECT_EQ(Backup.FilesDone(), 7);
    ASSERT_TRUE(Backup.Restore(Archive(), Box.Path("full2\\")));
    const std::string Stored = LowerCase(Box.Path("src\\")).substr(3);
    EXPECT_EQ(Snapshot(Box.Path("full")), Under(Source, Stored));
    EXPECT_EQ(Snapshot(Box.Path("full2")), Under(Source, Stored));

    // Without the full path every file lands in the directory itself.
    Backup.SetRestoreFullPath(false);
    ASSERT_TRUE(Backup.Restore(Archive(), Box.Path("flat")));
    TSnapshot Flat;
    for (const auto& [Name, State] : Source)
        Flat[LowerCase(ExtractFileName(Name))] = State;
    EXPECT_EQ(Snapshot(Box.Path("flat")), Flat);

    // With no directory, to the stored paths, whatever RestoreFullPath says.
    RemoveTree(Box.Path("src"));
    Backup.SetRestoreFullPath(true);
    ASSERT_TRUE(Backup.Restore(Archive(), ""));
    EXPECT_EQ(Snapshot(Box.Path("src")), Source);
    EXPECT_TRUE(Errors.Reports.empty());
    EXPECT_FALSE(Backup.Busy());
}

TEST_F(RestoreFixture, StreamsRoundTripFromTheirPositionAndStayOpen) {
    MakeTree("src\\");
    const TSnapshot Source = Snapshot(Box.Path("src"));
    TMemoryStream Stream;
    Stream.WriteBuffer("prefix!", 7);
    Backup.SetBackupTitle("in a stream");
    Backup.SetSaveFileID(true);
    ASSERT_TRUE(Backup.BackupToStream(Masks({Box.Path("src\\*.* /s")}).get(), &Stream));
    const std::int64_t End = Stream.Position();
    Stream.WriteBuffer("suffix", 6);

    Stream.SetPosition(7);
    TStringList Ids;
    EXPECT_EQ(Backup.GetArchiveTitleFromStream(&Stream, &Ids), "in a stream");
    EXPECT_EQ(Ids.Count(), 7);
    Stream.SetPosition(7);
    Backup.SetRestoreFullPath(true);
    ASSERT_TRUE(Backup.RestoreFromStream(&Stream, Box.Path("out")));
    EXPECT_EQ(Stream.Position(), End);
    EXPECT_EQ(Snapshot(Box.Path("out")), Under(Source, LowerCase(Box.Path("src\\")).substr(3)));
    EXPECT_EQ(Backup.FilesDone(), 7);

    EXPECT_FALSE(Backup.RestoreFromStream(nullptr, Box.Path("out")));
    EXPECT_EQ(Backup.GetArchiveTitleFromStream(nullptr, &Ids), "");
    EXPECT_FALSE(Backup.BackupToStream(Masks({}).get(), nullptr));
    EXPECT_TRUE(Errors.Reports.empty());
}

// A file spanning volumes is written part by part: OnFileRestored and its time after each part,
// counted once; the disks are asked for in order.
TEST_F(RestoreFixture, VolumesRoundTripWithTheirDiskRequests) {
    MakeTree("src\\");
    const TSnapshot Source = Snapshot(Box.Path("src"));
    Backup.SetMaxSize(25000);
    int Volumes = 1;
    Backup.OnNeedDisk = [&](TObject*, std::uint16_t Disk, bool&) { EXPECT_EQ(Disk, ++Volumes); };
    ASSERT_TRUE(BackupTree("src\\", Archive("week.arc")));
    ASSERT_GT(Volumes, 5);

    std::vector<int> Asked;
    Backup.OnNeedDisk = [&](TObject*, std::uint16_t Disk, bool&) { Asked.push_back(Disk); };
    std::map<std::string, int> Parts;
    Backup.OnFileRestored = [&](TObject*, std::string& Name, TFileStream*& Stream) {
        ASSERT_NE(Stream, nullptr);
        ++Parts[LowerCase(ExtractFileName(Name))];
    };
    Backup.SetRestoreFullPath(true);
    ASSERT_TRUE(Backup.Restore(Archive("week.arc"), Box.Path("out")));
    EXPECT_EQ(Snapshot(Box.Path("out")), Under(Source, LowerCase(Box.Path("src\\")).substr(3)));
    ASSERT_EQ(Asked.size(), static_cast<std::size_t>(Volumes - 1));
    for (std::size_t i = 0; i < Asked.size(); ++i)
        EXPECT_EQ(Asked[i], static_cast<int>(i) + 2);
    EXPECT_EQ(Backup.FilesDone(), 7);
    EXPECT_GE(Parts["prose.txt"] + Parts["noise.bin"], 4);
    EXPECT_EQ(Parts["empty.txt"], 1);
    EXPECT_TRUE(Errors.Reports.empty());
}

// The five rules against a target that is missing, older, as old or newer than the archived file.
TEST_F(RestoreFixture, TheFiveRestoreModes) {
    const int Stamp = StampOf(2010, 5, 5, 10, 10, 10);
    const int Older = StampOf(2010, 5, 5, 10, 10, 8), Newer = StampOf(2010, 5, 6, 0, 0, 0);
    const Bytes Archived = bytesOf("archived"), Present = bytesOf("present");
    WriteFileBytes(Box.Path("src\\f.txt"), Archived, Stamp);
    ASSERT_TRUE(Backup.Backup(Masks({Box.Path("src\\f.txt")}).get(), Archive()));

    enum Target { Missing, IsOlder, Same, IsNewer };
    struct Case {
        TRestoreMode Mode;
        bool Restored[4]; // by Target
    };
    const Case Cases[] = {{rmAll, {true, true, true, true}},
                          {rmNoOverwrite, {true, false, false, false}},
                          {rmNewer, {true, true, false, false}},
                          {rmExisting, {false, true, true, true}},
                          {rmExistingNewer, {false, true, false, false}}};
    const std::string Target = Box.Path("out\\f.txt");
    for (const Case& C : Cases)
        for (int T = Missing; T <= IsNewer; ++T) {
            RemoveTree(Box.Path("out"));
            const int Before = T == IsOlder ? Older : T == Same ? Stamp : Newer;
            if (T != Missing) WriteFileBytes(Target, Present, Before);
            Backup.SetRestoreMode(C.Mode);
            std::optional<bool> Offered;
            Backup.OnRestoreFile = [&](TObject*, std::string& Name, std::int32_t FA, bool& Do) {
                EXPECT_EQ(Name, Target);
                EXPECT_EQ(FA, Stamp);
                Offered = Do;
            };
            ASSERT_TRUE(Backup.Restore(Archive(), Box.Path("out")));
            const std::string What = "mode " + IntToStr(C.Mode) + ", target " + IntToStr(T);
            EXPECT_EQ(Offered, C.Restored[T]) << What;
            if (C.Restored[T]) {
                EXPECT_EQ(ReadFileBytes(Target), Archived) << What;
                EXPECT_EQ(FileAge(Target), Stamp) << What;
            } else if (T == Missing) {
                EXPECT_FALSE(FileExists(Target)) << What;
            } else {
                EXPECT_EQ(ReadFileBytes(Target), Present) << What;
                EXPECT_EQ(FileAge(Target), Before) << What;
            }
            EXPECT_EQ(Backup.FilesDone(), C.Restored[T] ? 1 : 0) << What;
        }
}

TEST_F(RestoreFixture, RestoreEventsOverruleAndRedirectAndTheTimeIsSetLast) {
    const int Stamp = StampOf(2012, 2, 29, 23, 58, 0);
    WriteFileBytes(Box.Path("src\\f.txt"), bytesOf("data"), Stamp);
    WriteFileBytes(Box.Path("src\\g.txt"), bytesOf("more"), Stamp);
    ASSERT_TRUE(
        Backup.Backup(Masks({Box.Path("src\\f.txt"), Box.Path("src\\g.txt")}).get(), Archive()));
    WriteFileBytes(Box.Path("out\\f.txt"), bytesOf("old"));

    // rmNoOverwrite rejects f.txt; the handler restores it anyway, and g.txt elsewhere.
    Backup.SetRestoreMode(rmNoOverwrite);
    Backup.OnRestoreFile = [&](TObject*, std::string& Name, std::int32_t, bool& Do) {
        if (ExtractFileName(Name) == "g.txt")
            Name = Box.Path("moved\\g2.txt");
        else
            Do = true;
    };
    Backup.OnFileRestored = [&](TObject*, std::string& Name, TFileStream*& Stream) {
        if (ExtractFileName(Name) == "f.txt") {
            Stream->WriteBuffer("!", 1);
        } else {
            // A handler may close the stream itself.
            delete Stream;
            Stream = nullptr;
        }
    };
    ASSERT_TRUE(Backup.Restore(Archive(), Box.Path("out")));
    EXPECT_EQ(StringOf(ReadFileBytes(Box.Path("out\\f.txt"))), "data!");
    EXPECT_EQ(FileAge(Box.Path("out\\f.txt")), Stamp);
    EXPECT_EQ(StringOf(ReadFileBytes(Box.Path("moved\\g2.txt"))), "more");
    EXPECT_EQ(FileAge(Box.Path("moved\\g2.txt")), Stamp);
    EXPECT_FALSE(FileExists(Box.Path("out\\g.txt")));
}

TEST_F(RestoreFixture, TheFileIdListIsNeverRestoredNorOffered) {
    WriteFileBytes(Box.Path("src\\f.txt"), bytesOf("data"));
    Backup.SetSaveFileID(true);
    ASSERT_TRUE(Backup.Backup(Masks({Box.Path("src\\f.txt")}).get(), Archive()));
    std::vector<std::string> Offered;
    Backup.OnRestoreFile = [&](TObject*, std::string& Name, std::int32_t, bool&) {
        Offered.push_back(Name);
    };
    for (const std::string& Dir : {Box.Path("out"), std::string()}) {
        Offered.clear();
        ASSERT_TRUE(Backup.Restore(Archive(), Dir));
        EXPECT_EQ(Offered.size(), 1u);
        EXPECT_EQ(Backup.FilesDone(), 1);
    }
    EXPECT_EQ(Snapshot(Box.Path("out")).size(), 1u);
    EXPECT_FALSE(FileExists("FILE:LIST"));
}

// Stored names are data: whatever they say, nothing is written outside the target directory and
// such entries are not offered to OnRestoreFile.
TEST_F(RestoreFixture, TargetsNeverLeaveTheDirectory) {
    const std::string Outside = LowerCase(Box.Path("outside\\"));
    const std::vector<std::string> Hostile{"c:\\..\\evil1.txt",
                                           "..\\evil2.txt",
                                           "c:\\data\\..\\..\\evil3.txt",
                                           "c:\\a/../../evil4.txt",
                                           "c:\\x\\..",
                                           "\\\\server\\share\\..\\evil5.txt",
                                           "c:\\con",
                                           "c:\\nul.txt",
                                           "c:\\..",
                                           Outside + "..\\evil6.txt",
                                           "c:\\x\\.. \\evil7.txt",
                                           "c:\\x\\...\\evil8.txt"};
    Builder Built;
    Built.header("hostile", 0, static_cast<std::int32_t>(Hostile.size()) + 2);
    for (const std::string& Name : Hostile)
        Built.file(Name, StampOf(2001, 1, 1, 0, 0, 0), bytesOf("evil"));
    Built.file("c:\\ok\\good.txt", StampOf(2001, 1, 1, 0, 0, 0), bytesOf("good"));
    Built.file(Outside + "abs.txt", StampOf(2001, 1, 1, 0, 0, 0), bytesOf("abs"));
    Built.i32(0);
    WriteArchive(Archive("hostile.arc"), Built.build());
    WriteFileBytes(Box.Path("outside\\keep.txt"), bytesOf("keep"));

    for (bool FullPath : {false, true}) {
        const TSnapshot Before = Snapshot(Box.Root());
        Backup.SetRestoreFullPath(FullPath);
        std::vector<std::string> Offered;
        Backup.OnRestoreFile = [&](TObject*, std::string& Name, std::int32_t, bool&) {
            Offered.push_back(Name);
        };
        const std::string Target = Box.Path("target\\inner");
        Backup.Restore(Archive("hostile.arc"), Target);
        TSnapshot After = Snapshot(Box.Root());
        std::erase_if(After, [](const auto& E) { return E.first.starts_with("target\\inner\\"); });
        EXPECT_EQ(After, Before) << "full path " << FullPath;
        const auto WasOffered = [&](const std::string& Tail) {
            return std::any_of(Offered.begin(), Offered.end(), [&](const std::string& Name) {
                return LowerCase(Name).ends_with(Tail);
            });
        };
        for (const std::string& Name : Offered)
            EXPECT_TRUE(LowerCase(Name).starts_with(LowerCase(Target) + "\\")) << Name;
        EXPECT_TRUE(WasOffered("good.txt") && WasOffered("abs.txt")) << "full path " << FullPath;
        EXPECT_FALSE(WasOffered("evil4.txt") || WasOffered("\\..") || WasOffered("con"))
            << "full path " << FullPath;
        EXPECT_EQ(WasOffered("evil1.txt"), !FullPath);
        EXPECT_EQ(WasOffered("evil6.txt"), !FullPath);
        RemoveTree(Box.Path("target"));
    }
    for (const char* Name : {"c:\\evil1.txt", "c:\\evil2.txt", "c:\\evil3.txt", "c:\\evil4.txt",
                             "c:\\evil5.txt", "c:\\evil7.txt", "c:\\evil8.txt"})
        EXPECT_FALSE(FileExists(Name)) << Name;
}

// A restore that ends before a file's data is all in (a stop, a damaged block, an archive cut
// short, Cancel at a disk prompt) leaves the file that stood there as it was, creates none where
// none stood, and leaves no temporary behind.
TEST_F(RestoreFixture, AnUnfinishedFileNeverReplacesWhatStoodThere) {
    const int Stamp = StampOf(2016, 1, 1, 1, 1, 2);
    WriteFileBytes(Box.Path("src\\big.txt"), textData(100000), Stamp);
    WriteFileBytes(Box.Path("src\\new.txt"), textData(40000, 2), Stamp);
    Backup.SetMaxSize(20000);
    Backup.OnNeedDisk = [](TObject*, std::uint16_t, bool&) {};
    ASSERT_TRUE(Backup.Backup(Masks({Box.Path("src\\big.txt"), Box.Path("src\\new.txt")}).get(),
                              Archive("v.arc")));
    Backup.SetMaxSize(0);
    ASSERT_TRUE(Backup.Backup(Masks({Box.Path("src\\big.txt"), Box.Path("src\\new.txt")}).get(),
                              Archive()));
    const Bytes Whole = ReadFileBytes(Archive());
    Bytes Flipped = Whole;
    Flipped[Flipped.size() / 3] ^= 0x40; // inside big.txt's data
    const Bytes Cut(Whole.begin(), Whole.begin() + static_cast<long>(Whole.size() / 3));

    struct Case {
        const char* What;
        std::string Archive;
        std::function<void()> Arrange;
    };
    const std::vector<Case> Cases{
        {"stopped from OnProgress", Archive(),
         [&] {
             int Blocks = 0;
             Backup.OnProgress = [&, Blocks](TObject*, std::string Name, TPercentage,
                                             bool&) mutable {
                 if (!Name.empty() && ++Blocks == 2) Backup.Stop();
             };
         }},
        {"a flipped byte", Archive("flipped.arc"),
         [&] { WriteArchive(Archive("flipped.arc"), Flipped); }},
        {"cut short", Archive("cut.arc"), [&] { WriteArchive(Archive("cut.arc"), Cut); }},
        {"Cancel at the disk prompt", Archive("v.arc"),
         [&] { Backup.OnNeedDisk = [](TObject*, std::uint16_t, bool& Go) { Go = false; }; }},
    };
    for (const Case& C : Cases) {
        RemoveTree(Box.Path("out"));
        WriteFileBytes(Box.Path("out\\big.txt"), bytesOf("the good old file"),
                       StampOf(2010, 5, 5, 5, 5, 4));
        const TSnapshot Before = Snapshot(Box.Path("out"));
        Backup.OnProgress = nullptr;
        Backup.OnNeedDisk = nullptr;
        C.Arrange();
        try {
            EXPECT_FALSE(Backup.Restore(C.Archive, Box.Path("out"))) << C.What;
        } catch (const std::exception&) {
            // a cut archive ends with the stream's read error
        }
        EXPECT_EQ(Snapshot(Box.Path("out")), Before) << C.What;
        EXPECT_FALSE(Backup.Busy()) << C.What;
    }
}

TEST_F(RestoreFixture, CancelInTheDiskDialogAndAMissingVolume) {
    WriteFileBytes(Box.Path("src\\noise.bin"), randomData(60000));
    Backup.SetMaxSize(20000);
    Backup.OnNeedDisk = [](TObject*, std::uint16_t, bool&) {};
    ASSERT_TRUE(Backup.Backup(Masks({Box.Path("src\\noise.bin")}).get(), Archive("v.arc")));
    Backup.OnNeedDisk = nullptr;
    {
        TDialogScript Dialogs([](int) { return mrCancel; });
        EXPECT_FALSE(Backup.Restore(Archive("v.arc"), Box.Path("out")));
        ASSERT_EQ(Dialogs.Shown.size(), 1u);
        EXPECT_EQ(Dialogs.Shown[0].Msg, "Please insert disk 2 and click OK to continue.");
        EXPECT_EQ(Dialogs.Shown[0].Type, mtInformation);
        EXPECT_EQ(Dialogs.Shown[0].Buttons, mbOKCancel);
    }
    // A file whose data is not all in is not put in place.
    EXPECT_TRUE(Snapshot(Box.Path("out")).empty());

    // A volume that is not there is asked for again until the user gives up.
    DeleteFile(Box.Path("v.003"));
    int Asks = 0;
    Backup.OnNeedDisk = [&](TObject*, std::uint16_t Disk, bool& Continue) {
        ++Asks;
        if (Disk == 3 && Asks == 5) Continue = false;
    };
    EXPECT_FALSE(Backup.Restore(Archive("v.arc"), Box.Path("out2")));
    EXPECT_EQ(Asks, 5);
    EXPECT_TRUE(Snapshot(Box.Path("out2")).empty());
    EXPECT_TRUE(Errors.Reports.empty());
}

TEST_F(RestoreFixture, TitleInspection) {
    WriteFileBytes(Box.Path("src\\f.txt"), textData(3000));
    Backup.SetBackupTitle("Title");
    ASSERT_TRUE(Backup.Backup(Masks({Box.Path("src\\f.txt")}).get(), Archive()));
    TStringList List;
    List.Add("kept");
    EXPECT_EQ(Backup.GetArchiveTitle(Archive(), &List), "Title");
    EXPECT_EQ(List.Text(), "kept\r\n"); // no file-ID list: left as it was
    EXPECT_EQ(Backup.TotalSize(), 3000);
    EXPECT_EQ(Backup.FileCount(), 1);
    EXPECT_EQ(Backup.GetArchiveTitle(Box.Path("none.arc"), &List), "");
    EXPECT_TRUE(Errors.Reports.empty());

    // Locked: code 3; counts cut short: the title is kept, code 5.
    {
        TFileStream Lock(Archive(), fmOpenReadWrite | fmShareExclusive);
        EXPECT_EQ(Backup.GetArchiveTitle(Archive(), &List), "");
    }
    WriteArchive(Archive("cut.arc"), Builder().str("Cut").i32(5).build());
    EXPECT_EQ(Backup.GetArchiveTitle(Archive("cut.arc"), nullptr), "Cut");
    EXPECT_EQ(Errors.Reports,
              (decltype(Errors.Reports){{3, "Cannot read archive"}, {5, "Invalid archive type"}}));
    EXPECT_EQ(Backup.ErrorCode(), 5);
}

TEST_F(RestoreFixture, DeCompressReadsOrSkipsOneSegment) {
    const Bytes Data = textData(40000);
    Builder Built;
    Built.signature().blocks(Data, 6).i32(0).text("tail");
    TMemoryStream Source, Dest;
    Source.WriteBuffer(Built.build().data(), static_cast<std::int64_t>(Built.build().size()));
    Source.SetPosition(0);
    Backup.DeCompress(&Source, &Dest, true);
    EXPECT_EQ(StreamBytes(Dest), Data);
    EXPECT_EQ(Source.Position(), Source.Size() - 4);
    Source.SetPosition(0);
    Backup.DeCompress(&Source, nullptr, false);
    EXPECT_EQ(Source.Position(), Source.Size() - 4);
    Source.SetPosition(Source.Size() - 4);
    try {
        Backup.DeCompress(&Source, &Dest, true);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Invalid archive type");
    }
}

// ---- malformed archives ----

namespace {

// An exception with its message, the stream's read error, or a code reported at the end.
enum class Outcome { Exception, ReadError, Code };
struct Malformed {
    const char* What;
    Bytes Archive;
    Outcome Expect;
    std::string Message; // the exception's message, or the error text reported
    TRestoreMode Mode = rmAll;
    // Files in the target folder afterwards: one whose data is not all in is never put there.
    std::vector<std::string> Written = {};
};

Bytes CorruptZlib() {
    Bytes Packed = deflateChunk(textData(1000, 2), 6);
    Packed[Packed.size() / 2] ^= 0xFF;
    Packed[Packed.size() / 2 + 1] ^= 0x55;
    return Packed;
}

} // namespace

TEST_F(RestoreFixture, MalformedArchivesEndWithTheirDocumentedErrors) {
    using TB = Builder;
    const Bytes Corrupt = CorruptZlib();
    const std::vector<Malformed> Cases{
        {"empty file", {}, Outcome::Exception, "Cannot read archive"},
        {"title length cut", {1, 0}, Outcome::Exception, "Cannot read archive"},
        {"title longer than the file", TB().i32(50).text("abc").build(), Outcome::Exception,
         "Cannot read archive"},
        {"counts missing", TB().str("t").i32(1).build(), Outcome::Exception, "Cannot read archive"},
        {"negative title length", TB().i32(-1).i32(0).i32(0).i32(0).build(), Outcome::Exception,
         "Cannot read archive"},
        {"no end marker", TB().header("", 0, 0).build(), Outcome::ReadError, ""},
        {"negative name length", TB().header("", 0, 1).i32(-7).build(), Outcome::Exception,
         "Invalid archive type"},
        {"name longer than the rest", TB().header("", 0, 1).i32(100).text("c:\\x").build(),
         Outcome::ReadError, ""},
        {"stamp cut", TB().header("", 0, 1).str("c:\\x").text("ab").build(), Outcome::ReadError,
         ""},
        {"bad signature of a restored file",
         TB().header("", 0, 1)
             .str("c:\\x")
             .i32(0)
             .text(std::string_view("QV2\1", 4))
             .i32(0)
             .i32(0)
             .build(),
         Outcome::Code,
         "Cannot read file",
         rmAll,
         {}},
        {"bad signature of a skipped file",
         TB().header("", 0, 1)
             .str("c:\\x")
             .i32(0)
             .text("QV3")
             .bytes(Bytes{0})
             .i32(0)
             .i32(0)
             .build(),
         Outcome::Exception, "Invalid archive type", rmExisting},
        {"block longer than a chunk",
         TB().header("", 0, 1)
             .str("c:\\x")
             .i32(0)
             .signature()
             .i32(16385)
             .bytes(Bytes(16385, 1))
             .i32(0)
             .i32(0)
             .build(),
         Outcome::Code,
         "Cannot read file",
         rmAll,
         {}},
        {"block cut short",
         TB().header("", 0, 1)
             .str("c:\\x")
             .i32(0)
             .signature()
             .i32(-100)
             .bytes(Bytes(40, 1))
             .build(),
         Outcome::Code,
         "Cannot read file",
         rmAll,
         {}},
        {"block cut short in a skipped file",
         TB().header("", 0, 1)
             .str("c:\\x")
             .i32(0)
             .signature()
             .i32(-100)
             .bytes(Bytes(40, 1))
             .build(),
         Outcome::ReadError, "", rmExisting},
        {"corrupt zlib stream",
         TB().header("", 0, 2)
             .str("c:\\x")
             .i32(0)
             .signature()
             .i32(static_cast<std::int32_t>(Corrupt.size()))
             .bytes(Corrupt)
             .i32(0)
             .file("c:\\y", 0, bytesOf("y"))
             .i32(0)
             .build(),
         Outcome::Code,
         "Compression error",
         rmAll,
         {}},
        {"continuation before any file", TB().header("", 0, 0).str("NEXT:DISK002").build(),
         Outcome::Exception, "Invalid archive type"},
        {"continuation without digits",
         TB().header("", 0, 1).file("c:\\x", 0, bytesOf("x")).str("NEXT:DISKabc").build(),
         Outcome::Exception,
         "Invalid archive type",
         rmAll,
         {}},
    };
    for (const Malformed& C : Cases) {
        RemoveTree(Box.Path("out"));
        Errors.Reports.clear();
        WriteArchive(Archive("bad.arc"), C.Archive);
        Backup.SetRestoreMode(C.Mode);
        std::optional<Outcome> Ended;
        std::string Thrown;
        bool Result = false;
        try {
            Result = Backup.Restore(Archive("bad.arc"), Box.Path("out"));
            if (!Errors.Reports.empty()) Ended = Outcome::Code;
        } catch (const EReadError&) {
            Ended = Outcome::ReadError;
        } catch (const Exception& E) {
            Ended = Outcome::Exception;
            Thrown = E.Message();
        }
        EXPECT_FALSE(Result) << C.What;
        EXPECT_FALSE(Backup.Busy()) << C.What;
        EXPECT_EQ(Ended, C.Expect) << C.What;
        if (C.Expect == Outcome::Exception) {
            EXPECT_EQ(Thrown, C.Message) << C.What;
        }
        if (C.Expect == Outcome::Code) {
            ASSERT_EQ(Errors.Reports.size(), 1u) << C.What;
            EXPECT_EQ(Errors.Reports[0].second, C.Message) << C.What;
        } else {
            EXPECT_TRUE(Errors.Reports.empty()) << C.What;
        }
        std::vector<std::string> Written;
        for (const auto& [Name, State] : Snapshot(Box.Path("out")))
            Written.push_back(Name);
        EXPECT_EQ(Written, C.Written) << C.What;
    }
}

TEST_F(RestoreFixture, AContinuationInAStreamArchiveIsNoVolumeToLookFor) {
    const Bytes Archive = Builder()
                              .header("", 1, 1)
                              .file("c:\\x", 0, bytesOf("x"))
                              .str("NEXT:DISK002")
                              .signature()
                              .i32(0)
                              .i32(0)
                              .build();
    TMemoryStream Stream;
    Stream.WriteBuffer(Archive.data(), static_cast<std::int64_t>(Archive.size()));
    Stream.SetPosition(0);
    int Asked = 0;
    Backup.OnNeedDisk = [&](TObject*, std::uint16_t, bool&) { ++Asked; };
    EXPECT_FALSE(Backup.RestoreFromStream(&Stream, Box.Path("out")));
    EXPECT_EQ(Asked, 0);
    // x goes on in a volume that a stream does not have: it is not complete.
    EXPECT_FALSE(FileExists(Box.Path("out\\x")));
    Stream.SetPosition(0);
    EXPECT_THROW(Backup.Restore(":STREAM", Box.Path("out")), Exception);
}

// Cut at every byte: never a crash or a success, always the documented kind of ending; title
// inspection keeps what it could read.
// What the placing threads were handed before a fault in the archive is placed, and counted.
TEST_F(RestoreFixture, FilesPlacedBeforeAnArchiveFaultAreCounted) {
    Builder Hand;
    constexpr int Small = 20;
    Hand.header("", 0, Small + 1);
    for (int i = 0; i < Small; ++i)
        Hand.file("c:\\d\\f" + IntToStr(i) + ".txt", StampOf(2018, 5, 6, 7, i, 10),
                  textData(100 + 50 * i, i));
    // A name of negative length after the small files: the run ends with an exception.
    WriteArchive(Archive("cut.arc"), Hand.i32(-7).build());
    for (int Threads : {0, 4}) {
        SCOPED_TRACE(Threads);
        const std::string Out = Box.Path("out" + IntToStr(Threads));
        Backup.SetCompressionThreads(Threads);
        bool Result = true;
        try {
            Result = Backup.Restore(Archive("cut.arc"), Out);
        } catch (const Exception&) {
            Result = false;
        }
        EXPECT_FALSE(Result);
        EXPECT_EQ(Backup.FilesDone(), static_cast<int>(Snapshot(Out).size()));
        // The last small file is whole only once the entry after it is known to be no
        // continuation of it, and that entry is the broken one.
        EXPECT_EQ(Backup.FilesDone(), Small - 1);
    }
}

TEST_F(RestoreFixture, AnArchiveCutAtEveryByte) {
    Builder Built;
    Built.header("cut", 30, 2).file("FILE:LIST", 0, bytesOf("c:\\d\\a.txt\t0=20\r\n"));
    const std::size_t ListEnd = Built.build().size();
    Built.file("c:\\d\\a.txt", 0x21000000, textData(20, 1))
        .file("c:\\d\\b.txt", 0x21000000, bytesOf("0123456789"))
        .i32(0);
    const Bytes Whole = Built.build();
    for (std::size_t Size = 0; Size < Whole.size(); ++Size) {
        WriteArchive(Archive("cut.arc"), Bytes(Whole.begin(), Whole.begin() + Size));
        Errors.Reports.clear();
        bool Result = true;
        try {
            Result = Backup.Restore(Archive("cut.arc"), Box.Path("out"));
        } catch (const Exception&) {
            Result = false;
        }
        EXPECT_FALSE(Result) << Size;
        Errors.Reports.clear();
        TStringList List;
        const std::string Title = Backup.GetArchiveTitle(Archive("cut.arc"), &List);
        EXPECT_EQ(Title, Size >= 7 ? "cut" : "") << Size;
        const bool ListWhole = Size >= ListEnd;
        EXPECT_EQ(Errors.Reports.empty(), ListWhole) << Size;
        EXPECT_EQ(List.Count(), ListWhole ? 1 : 0) << Size;
    }
    WriteArchive(Archive("cut.arc"), Whole);
    EXPECT_TRUE(Backup.Restore(Archive("cut.arc"), Box.Path("out")));
}

// Links below the directory, made on the Linux side as Wine shows them: a link standing at a
// target is replaced, a folder link on the way is refused and named, nothing outside changes.
TEST_F(RestoreFixture, RestoreNeverWritesThroughALink) {
    const std::string Dest = Box.Path("dest\\");
    WriteFileBytes(Box.Path("outside\\victim.txt"), bytesOf("precious"));
    ForceDirectories(Dest);
    if (!MakeSymbolicLink("../outside", Dest + "link") ||
        !MakeSymbolicLink("../outside/victim.txt", Dest + "evil.txt"))
        GTEST_SKIP() << "links are made through Wine";
    const TSnapshot Outside = Snapshot(Box.Path("outside"));
    WriteArchive(Archive(), Builder()
                                .header("links", 0, 3)
                                .file("c:\\link\\x.txt", 0, bytesOf("through the folder link"))
                                .file("c:\\link\\deeper\\y.txt", 0, bytesOf("below it"))
                                .file("c:\\evil.txt", 0, bytesOf("in place of the link"))
                                .i32(0)
                                .build());
    std::vector<std::string> Refused;
    Backup.OnFileRefused = [&](TObject*, const std::string& Name, const std::string& Reason) {
        Refused.push_back(ExtractFileName(Name) + ": " + Reason);
    };
    Backup.SetRestoreFullPath(true);
    EXPECT_TRUE(Backup.Restore(Archive(), Dest));
    EXPECT_EQ(Snapshot(Box.Path("outside")), Outside);
    EXPECT_EQ(StringOf(ReadFileBytes(Dest + "evil.txt")), "in place of the link");
    EXPECT_EQ(Backup.FilesDone(), 1);
    ASSERT_EQ(Refused.size(), 2u);
    for (const std::string& Line : Refused)
        EXPECT_NE(Line.find("is a link"), std::string::npos) << Line;
}

// Index.html and index.html come to one target where case does not count: the second entry is
// named and the first one kept.
TEST_F(RestoreFixture, AFileRestoredInThisRunIsNeverReplacedByALaterEntry) {
    WriteArchive(Archive(), Builder()
                                .header("case", 0, 2)
                                .file("c:\\site\\Index.html", 0, bytesOf("Index.html"))
                                .file("c:\\site\\index.html", 0, bytesOf("index.html"))
                                .i32(0)
                                .build());
    WriteFileBytes(Box.Path("out\\index.html"), bytesOf("from before the run"));
    std::vector<std::string> Refused;
    Backup.OnFileRefused = [&](TObject*, const std::string& Name, const std::string&) {
        Refused.push_back(Name);
    };
    EXPECT_TRUE(Backup.Restore(Archive(), Box.Path("out")));
    EXPECT_EQ(StringOf(ReadFileBytes(Box.Path("out\\index.html"))), "Index.html");
    EXPECT_EQ(Refused, std::vector<std::string>{Box.Path("out\\index.html")});
    EXPECT_EQ(Backup.FilesDone(), 1);
}

// Device names and a trailing dot are ordinary names of files to the backup, never opened as
// the console or a port. Restore takes the trailing dot and names each device name it passes over.
TEST_F(RestoreFixture, DeviceNamesAreArchivedAndNamedAtRestore) {
    const std::vector<std::string> Devices{"con", "aux", "nul.txt", "com1.log"};
    const auto Extended = [](const std::string& Path) { return "\\\\?\\" + Path; };
    ForceDirectories(Box.Path("src"));
    for (const std::string& Name : Devices)
        WriteFileBytes(Extended(Box.Path("src\\" + Name)), bytesOf("data of " + Name));
    WriteFileBytes(Extended(Box.Path("src\\dot.")), bytesOf("data of dot."));
    ASSERT_TRUE(Backup.Backup(Masks({Box.Path("src\\*.*")}).get(), Archive()));
    EXPECT_EQ(Backup.FilesDone(), 5);
    std::vector<std::string> Refused;
    Backup.OnFileRefused = [&](TObject*, const std::string& Name, const std::string& Reason) {
        Refused.push_back(ExtractFileName(Name) + ": " + Reason);
    };
    ASSERT_TRUE(Backup.Restore(Archive(), Box.Path("out")));
    EXPECT_EQ(StringOf(ReadFileBytes(Extended(Box.Path("out\\dot.")))), "data of dot.");
    std::sort(Refused.begin(), Refused.end());
    EXPECT_EQ(Refused, (std::vector<std::string>{"aux: its name is a device's in Windows",
                                                 "com1.log: its name is a device's in Windows",
                                                 "con: its name is a device's in Windows",
                                                 "nul.txt: its name is a device's in Windows"}));
    // To the stored paths as well.
    Refused.clear();
    ASSERT_TRUE(Backup.Restore(Archive(), ""));
    EXPECT_EQ(Refused.size(), 4u);
    EXPECT_TRUE(Errors.Reports.empty());
}

// Restoring with inflating threads gives the same files and raises the same events, in the same
// order, as on the caller's thread alone: also when a block in the middle of a file is damaged.
TEST_F(RestoreFixture, ThreadedRestoreMatchesTheSerialRunEventForEvent) {
    MakeTree("src\\");
    Backup.SetSaveFileID(true);
    ASSERT_TRUE(BackupTree("src\\", Archive()));
    // A file whose second block of three is damaged, between two intact files.
    Bytes Damaged = qv2test::zlibStream(textData(16384, 6));
    Damaged[Damaged.size() / 2] ^= 0x55;
    const int Stamp = StampOf(2019, 3, 4, 5, 6, 8);
    WriteArchive(Archive("damaged.arc"), Builder()
                                             .header("", 150000, 3)
                                             .file("c:\\d\\a.txt", Stamp, textData(50000, 5))
                                             .str("c:\\d\\b.txt")
                                             .i32(Stamp)
                                             .signature()
                                             .blocks(textData(16384, 7), 6)
                                             .i32(static_cast<std::int32_t>(Damaged.size()))
                                             .bytes(Damaged)
                                             .blocks(textData(16384, 8), 6)
                                             .i32(0)
                                             .file("c:\\d\\c.txt", Stamp, textData(30000, 9))
                                             .i32(0)
                                             .build());

    struct TRun {
        std::vector<std::string> Events;
        TSnapshot Files;
        bool Result = false;
    };
    const auto Run = [&](const std::string& Name, int Threads, const std::string& Out) {
        TRun R;
        TBackupFile B(nullptr);
        B.SetCompressionThreads(Threads);
        B.SetRestoreFullPath(true);
        const auto Log = [&](std::string Event) { R.Events.push_back(std::move(Event)); };
        B.OnProgress = [&](TObject*, std::string File, TPercentage Percent, bool&) {
            Log("progress " + ExtractFileName(File) + " " + IntToStr(Percent));
        };
        B.OnRestoreFile = [&](TObject*, std::string& File, std::int32_t, bool&) {
            Log("restore " + ExtractFileName(File));
        };
        B.OnFileRestored = [&](TObject*, std::string& File, TFileStream*& Stream) {
            Log("restored " + ExtractFileName(File) + " " + IntToStr(Stream->Size()));
        };
        B.OnError = [&](TObject*, std::int32_t Code, std::string Text) {
            Log("error " + IntToStr(Code) + " " + Text);
        };
        R.Result = B.Restore(Archive(Name), Box.Path(Out));
        Log("files " + IntToStr(B.FilesDone()) + " processed " + IntToStr(B.Processed()));
        R.Files = Snapshot(Box.Path(Out));
        return R;
    };
    for (const char* Name : {"a.arc", "damaged.arc"}) {
        SCOPED_TRACE(Name);
        const TRun Serial = Run(Name, 0, std::string("serial-") + Name);
        const TRun Threaded = Run(Name, 3, std::string("threaded-") + Name);
        EXPECT_EQ(Threaded.Result, Serial.Result);
        EXPECT_EQ(Threaded.Events, Serial.Events);
        EXPECT_EQ(Threaded.Files, Serial.Files);
        EXPECT_EQ(Serial.Result, std::string(Name) == "a.arc");
    }
}

// ---- what handlers and later entries see ----

// The event for a file's last part comes with the file in place under its own name: a handler
// that opens it by name reads the new data, also over an existing file. For an earlier part of a
// file spanning volumes the name still gives what stood there.
TEST_F(RestoreFixture, TheLastPartsEventFindsTheFileInPlace) {
    const Bytes Data = randomData(60000, 7);
    WriteFileBytes(Box.Path("src\\big.bin"), Data, StampOf(2018, 1, 2, 3, 4, 6));
    Backup.SetMaxSize(25000);
    Backup.OnNeedDisk = [](TObject*, std::uint16_t, bool&) {};
    ASSERT_TRUE(Backup.Backup(Masks({Box.Path("src\\big.bin")}).get(), Archive("v.arc")));
    Backup.SetMaxSize(0);
    ASSERT_TRUE(Backup.Backup(Masks({Box.Path("src\\big.bin")}).get(), Archive()));

    for (const std::string& Name : {Archive(), Archive("v.arc")}) {
        SCOPED_TRACE(Name);
        RemoveTree(Box.Path("out"));
        WriteFileBytes(Box.Path("out\\big.bin"), bytesOf("what stood there"));
        std::vector<Bytes> ByName;
        Backup.OnFileRestored = [&](TObject*, std::string& Target, TFileStream*& Stream) {
            TFileStream Reopened(Target, fmOpenRead | fmShareDenyNone);
            Bytes Read(static_cast<std::size_t>(Reopened.Size()));
            Reopened.ReadBuffer(Read.data(), static_cast<std::int64_t>(Read.size()));
            ByName.push_back(Read);
            EXPECT_EQ(Stream->Position(), Stream->Size());
        };
        ASSERT_TRUE(Backup.Restore(Name, Box.Path("out")));
        ASSERT_FALSE(ByName.empty());
        EXPECT_EQ(ByName.back(), Data);
        for (std::size_t Part = 0; Part + 1 < ByName.size(); ++Part)
            EXPECT_EQ(StringOf(ByName[Part]), "what stood there");
        EXPECT_EQ(ReadFileBytes(Box.Path("out\\big.bin")), Data);
        EXPECT_EQ(FileAge(Box.Path("out\\big.bin")), StampOf(2018, 1, 2, 3, 4, 6));
    }
}

// A stop that comes with a file's last block, or from its event, does not undo the file: it is
// placed and counted, and the run ends before the next one.
TEST_F(RestoreFixture, AFileWhoseDataIsAllInIsPlacedWhateverAStopSays) {
    WriteArchive(Archive(), Builder()
                                .header("", 20, 2)
                                .file("c:\\a.txt", 0, textData(10, 1))
                                .file("c:\\b.txt", 0, textData(10, 2))
                                .i32(0)
                                .build());
    struct Case {
        const char* What;
        std::function<void()> Arrange;
    };
    const std::vector<Case> Cases{
        {"stop in the last block's progress",
         [&] {
             Backup.OnProgress = [&](TObject*, std::string File, TPercentage, bool&) {
                 if (ExtractFileName(File) == "a.txt") Backup.Stop();
             };
         }},
        {"Continue false in the last block's progress",
         [&] {
             Backup.OnProgress = [&](TObject*, std::string File, TPercentage, bool& Go) {
                 if (ExtractFileName(File) == "a.txt") Go = false;
             };
         }},
        {"stop in OnFileRestored",
         [&] { Backup.OnFileRestored = [&](TObject*, std::string&, TFileStream*&) { Backup.Stop(); }; }},
    };
    for (const Case& C : Cases) {
        RemoveTree(Box.Path("out"));
        Backup.OnProgress = nullptr;
        Backup.OnFileRestored = nullptr;
        C.Arrange();
        EXPECT_FALSE(Backup.Restore(Archive(), Box.Path("out"))) << C.What;
        EXPECT_EQ(ReadFileBytes(Box.Path("out\\a.txt")), textData(10, 1)) << C.What;
        EXPECT_FALSE(FileExists(Box.Path("out\\b.txt"))) << C.What;
        EXPECT_EQ(Backup.FilesDone(), 1) << C.What;
    }
}

// Later entries see what the run placed and what an OnFileRestored handler wrote; a later entry
// under the very same name is one more file for the overwrite rule, not a clash.
TEST_F(RestoreFixture, LaterEntriesSeeWhatTheRunAndItsHandlersWrote) {
    const int Old = StampOf(2011, 1, 1, 0, 0, 0), New = StampOf(2012, 1, 1, 0, 0, 0);
    WriteArchive(Archive(), Builder()
                                .header("", 0, 4)
                                .file("c:\\d\\same.txt", Old, bytesOf("first"))
                                .file("c:\\d\\same.txt", New, bytesOf("second"))
                                .file("c:\\d\\same.txt", Old, bytesOf("third"))
                                .file("c:\\d\\written.txt", New, bytesOf("archived"))
                                .i32(0)
                                .build());
    struct Case {
        TRestoreMode Mode;
        const char* Same;    // what same.txt holds at the end
        const char* Written; // written.txt, which the handler wrote when same.txt came in
        int Done;
    };
    const Case Cases[] = {{rmAll, "third", "archived", 4},
                          {rmNoOverwrite, "first", "by the handler", 1},
                          {rmNewer, "second", "archived", 3}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Mode);
        RemoveTree(Box.Path("out"));
        Backup.SetRestoreMode(C.Mode);
        std::vector<std::string> Refused;
        Backup.OnFileRefused = [&](TObject*, const std::string& Name, const std::string&) {
            Refused.push_back(Name);
        };
        Backup.OnFileRestored = [&](TObject*, std::string& Name, TFileStream*&) {
            if (ExtractFileName(Name) == "same.txt" && !FileExists(Box.Path("out\\written.txt")))
                WriteFileBytes(Box.Path("out\\written.txt"), bytesOf("by the handler"), Old);
        };
        EXPECT_TRUE(Backup.Restore(Archive(), Box.Path("out")));
        EXPECT_EQ(StringOf(ReadFileBytes(Box.Path("out\\same.txt"))), C.Same);
        EXPECT_EQ(StringOf(ReadFileBytes(Box.Path("out\\written.txt"))), C.Written);
        EXPECT_EQ(Backup.FilesDone(), C.Done);
        EXPECT_TRUE(Refused.empty());
        EXPECT_TRUE(Errors.Reports.empty());
    }
}

// An entry restore cannot create or place is named with its reason and the run goes on with the
// next; the run reports its code at the end (2 for a file that cannot take its target's place).
TEST_F(RestoreFixture, AnEntryThatCannotBeCreatedIsNamedAndTheRunGoesOn) {
    ForceDirectories(Box.Path("out\\taken.txt"));
    const std::string Long(250, 'n');
    WriteArchive(Archive(), Builder()
                                .header("", 0, 5)
                                .file("c:\\taken.txt", 0, bytesOf("a folder stands there"))
                                .file("c:\\bar|name.txt", 0, bytesOf("a character Windows refuses"))
                                .file("c:\\" + Long + ".txt", 0, bytesOf("a long name"))
                                .file("c:\\dir \\inner.txt", 0, bytesOf("below a folder ending in a space"))
                                .file("c:\\last.txt", 0, bytesOf("restored all the same"))
                                .i32(0)
                                .build());
    std::map<std::string, std::string> Refused;
    Backup.OnFileRefused = [&](TObject*, const std::string& Name, const std::string& Reason) {
        Refused[ExtractFileName(Name)] = Reason;
    };
    Backup.SetRestoreFullPath(true);
    EXPECT_FALSE(Backup.Restore(Archive(), Box.Path("out")));
    EXPECT_EQ(StringOf(ReadFileBytes(Box.Path("out\\last.txt"))), "restored all the same");
    ASSERT_TRUE(Refused.count("taken.txt"));
    EXPECT_TRUE(Refused["taken.txt"].starts_with("cannot replace what stands there")) << Refused["taken.txt"];
    // Each of the others is restored under its name or named.
    const std::vector<std::pair<std::string, std::string>> Others{
        {"bar|name.txt", "out\\bar|name.txt"},
        {Long + ".txt", "out\\" + Long + ".txt"},
        {"inner.txt", "out\\dir \\inner.txt"}};
    EXPECT_TRUE(Listed(Box.Path("out\\")).count("dir ")); // restored where backup read it
    for (const auto& [Name, Path] : Others)
        EXPECT_TRUE(Refused.count(Name) || Listed(Box.Path(ExtractFilePath(Path))).count(Name))
            << Name;
    ASSERT_FALSE(Errors.Reports.empty());
    EXPECT_EQ(Errors.Reports.back().first, beOverwriteFailed);
    EXPECT_EQ(Errors.Reports.back().second, "Overwriting file failed");
    // Nothing of a refused entry is left in the folder.
    for (const std::string& Name : Listed(Box.Path("out\\")))
        EXPECT_FALSE(Name.starts_with("~qvrestore-")) << Name;
}

// A file or a link that appears at a target after the run looked at its folder meets the file
// created new there: it is replaced with the archive's data and time as a file standing there
// from the start would be, the link's target is never written, and no temporary name is left.
TEST_F(RestoreFixture, ANameThatAppearsAfterTheRunLookedIsReplacedAllTheSame) {
    const int Stamp = StampOf(2017, 6, 5, 4, 3, 2);
    WriteArchive(Archive(), Builder()
                                .header("", 60000, 4)
                                .file("c:\\a.txt", Stamp, bytesOf("archived a"))
                                .file("c:\\m.txt", Stamp, textData(40000, 1))
                                .file("c:\\b.txt", Stamp, bytesOf("archived b"))
                                .file("c:\\c.txt", Stamp, bytesOf("archived c"))
                                .i32(0)
                                .build());
    WriteFileBytes(Box.Path("outside\\victim.txt"), bytesOf("precious"));
    const TSnapshot Outside = Snapshot(Box.Path("outside"));
    for (const int Threads : {0, 3}) {
        SCOPED_TRACE(Threads);
        const std::string Out = Box.Path("out" + std::to_string(Threads) + "\\");
        bool Linked = false;
        // While m.txt comes in, after the run has listed the folder for a.txt.
        Backup.OnProgress = [&](TObject*, std::string File, TPercentage, bool&) {
            if (ExtractFileName(File) != "m.txt" || FileExists(Out + "b.txt")) return;
            WriteFileBytes(Out + "b.txt", bytesOf("planted"));
            Linked = MakeSymbolicLink("../outside/victim.txt", Out + "c.txt");
        };
        Backup.SetCompressionThreads(Threads);
        EXPECT_TRUE(Backup.Restore(Archive(), Out));
        EXPECT_EQ(Backup.FilesDone(), 4);
        EXPECT_EQ(ReadFileBytes(Out + "m.txt"), textData(40000, 1));
        for (const char* Name : {"a.txt", "b.txt", "c.txt"}) {
            if (std::string(Name) == "c.txt" && !Linked) continue; // links are made through Wine
            EXPECT_EQ(StringOf(ReadFileBytes(Out + Name)), std::string("archived ") + Name[0])
                << Name;
            EXPECT_EQ(FileAge(Out + Name), Stamp) << Name;
        }
        for (const std::string& Name : Listed(Out))
            EXPECT_FALSE(Name.starts_with("~qvrestore-")) << Name;
        EXPECT_TRUE(Errors.Reports.empty());
    }
    EXPECT_EQ(Snapshot(Box.Path("outside")), Outside);
    Backup.OnProgress = nullptr;
}

// The folder of a file being written is swapped for a link to an outside folder that holds a
// file of the same name: whether the data then comes in whole or with a damaged last block,
// nothing outside changes and no part of the file stands under its name anywhere.
TEST_F(RestoreFixture, AFolderSwappedForALinkMidFileChangesNothingOutside) {
    const Bytes Data = randomData(80000, 3);
    Bytes Damaged = qv2test::zlibStream(textData(16384, 4));
    Damaged[Damaged.size() / 2] ^= 0x55;
    const Bytes Whole = Builder().header("", 80000, 1).file("c:\\d\\big.bin", 0, Data).i32(0).build();
    const Bytes DamagedLast = Builder()
                                  .header("", 80000, 1)
                                  .str("c:\\d\\big.bin")
                                  .i32(0)
                                  .signature()
                                  .blocks(Data, 6)
                                  .i32(static_cast<std::int32_t>(Damaged.size()))
                                  .bytes(Damaged)
                                  .i32(0)
                                  .i32(0)
                                  .build();
    WriteFileBytes(Box.Path("outside\\big.bin"), bytesOf("precious"));
    if (UnixPathOf(Box.Root()).empty()) GTEST_SKIP() << "links are made through Wine";
    // Started before the run: once the file's temporary is there, the folder goes in one go.
    WriteFileBytes(Box.Path("swap.pl"),
                   bytesOf("my ($d, $moved, $outside) = @ARGV;\n"
                           "for (1 .. 5000) { last if glob(\"$d/~qvrestore-*\"); select(undef, "
                           "undef, undef, 0.002); }\n"
                           "rename($d, $moved) and symlink($outside, $d);\n"));
    for (const Bytes* Archived : {&Whole, &DamagedLast}) {
        // A destination of its own each time: the link left in the last one stays.
        const std::string Dest = Archived == &Whole ? "whole" : "damaged";
        WriteArchive(Archive(), *Archived);
        const TSnapshot Outside = Snapshot(Box.Path("outside"));
        ForceDirectories(Box.Path(Dest + "\\d"));
        ASSERT_TRUE(RunUnix({"/usr/bin/perl", UnixPathOf(Box.Path("swap.pl")),
                             UnixPathOf(Box.Path(Dest + "\\d")), UnixPathOf(Box.Path(Dest)) + "/moved",
                             UnixPathOf(Box.Path("outside"))},
                            [] { return true; }));
        bool Swapped = false;
        // The data waits for the swap after its first block.
        Backup.OnProgress = [&](TObject*, std::string File, TPercentage, bool&) {
            for (int Waited = 0; !Swapped && !File.empty() && Waited < 10000; Waited += 10) {
                Swapped = FileExists(Box.Path(Dest + "\\d\\big.bin"));
                if (!Swapped) Sleep(10);
            }
        };
        std::vector<std::string> Refused;
        Backup.OnFileRefused = [&](TObject*, const std::string& Name, const std::string&) {
            Refused.push_back(Name);
        };
        Backup.SetRestoreFullPath(true);
        EXPECT_FALSE(Backup.Restore(Archive(), Box.Path(Dest)));
        ASSERT_TRUE(Swapped);
        EXPECT_EQ(Snapshot(Box.Path("outside")), Outside);
        EXPECT_FALSE(FileExists(Box.Path(Dest + "\\moved\\big.bin")));
        EXPECT_EQ(Backup.FilesDone(), 0);
        EXPECT_EQ(Refused.size(), Archived == &Whole ? 1u : 0u);
        Backup.OnProgress = nullptr;
    }
}

// Paths past 300 characters come back, also over what stands there, through a temporary beside
// each target like every other file.
TEST_F(RestoreFixture, PathsPastThreeHundredCharactersRoundTripAndReplace) {
    std::string Deep = "src\\";
    while (Box.Path(Deep).size() < 300)
        Deep += std::string(60, 'd') + "\\";
    WriteFileBytes(Box.Path(Deep + "deep.txt"), textData(40000, 5), StampOf(2020, 2, 3, 4, 5, 6));
    WriteFileBytes(Box.Path("src\\near.txt"), bytesOf("near"), StampOf(2020, 2, 3, 4, 5, 8));
    const TSnapshot Source = Snapshot(Box.Path("src"));
    ASSERT_EQ(Source.size(), 2u);
    std::vector<std::string> LeftOut, Refused;
    Backup.OnFileLeftOut = [&](TObject*, const std::string& Name, const std::string& Why) {
        LeftOut.push_back(Name + ": " + Why);
    };
    Backup.OnFileRefused = [&](TObject*, const std::string& Name, const std::string& Why) {
        Refused.push_back(Name + ": " + Why);
    };
    ASSERT_TRUE(BackupTree("src\\", Archive()));
    EXPECT_EQ(LeftOut, std::vector<std::string>{});
    EXPECT_EQ(Backup.FilesDone(), 2);

    Backup.SetRestoreFullPath(true);
    const std::string Stored = LowerCase(Box.Path("src\\")).substr(3);
    WriteFileBytes(Box.Path("out\\" + Stored + LowerCase(Deep.substr(4)) + "deep.txt"),
                   bytesOf("stood there"));
    ASSERT_TRUE(Backup.Restore(Archive(), Box.Path("out")));
    EXPECT_EQ(Refused, std::vector<std::string>{});
    EXPECT_EQ(Snapshot(Box.Path("out")), Under(Source, Stored));
    for (const std::string& Name : Listed(Box.Path("out\\" + Stored + LowerCase(Deep.substr(4)))))
        EXPECT_FALSE(Name.starts_with("~qvrestore-")) << Name;
}

// A program in a single-byte code page reads an archive of UTF-8 names: what its code page
// spells comes back exactly, what it cannot is refused and named, and the run goes on.
TEST_F(RestoreFixture, AnArchiveOfAnotherCodePageRestoresWhatTheCodePageInUseSpells) {
    if (GetACP() != 1252) GTEST_SKIP() << "needs code page 1252 as the code page in use";
    const int Stamp = StampOf(2019, 8, 7, 6, 5, 4);
    WriteArchive(Archive(), Builder()
                                .header("", 3, 3)
                                .file("c:\\caf\xC3\xA9.txt", Stamp, bytesOf("a"))
                                .file("c:\\\xD0\x9A\xD0\xB8.txt", Stamp, bytesOf("b"))
                                .file("c:\\plain.txt", Stamp, bytesOf("c"))
                                .i32(0)
                                .build());
    std::map<std::string, std::string> Refused;
    Backup.OnFileRefused = [&](TObject*, const std::string& Name, const std::string& Why) {
        Refused[Name] = Why;
    };
    Backup.SetRestoreCodePage(CP_UTF8);
    EXPECT_TRUE(Backup.Restore(Archive(), Box.Path("out")));
    EXPECT_EQ(Snapshot(Box.Path("out")), (TSnapshot{{"caf\xE9.txt", {bytesOf("a"), Stamp}},
                                                    {"plain.txt", {bytesOf("c"), Stamp}}}));
    ASSERT_EQ(Refused.size(), 1u);
    EXPECT_NE(Refused.begin()->second.find("the code page in use (1252) cannot take"),
              std::string::npos)
        << Refused.begin()->second;
    EXPECT_EQ(Backup.FilesDone(), 2);
}

// Without an OnFileRestored handler a threaded restore writes and places several files at once:
// the tree, the counts, the errors and the refusals are those of one thread, for small files,
// one past what is gathered in memory, files over volumes, one replacing a file that stood there,
// one whose place a folder holds, a device name and a later entry under an earlier one's name.
TEST_F(RestoreFixture, RestoringSeveralFilesAtOnceGivesTheTreeOfOneThread) {
    Builder Hand;
    constexpr int Small = 40;
    Hand.header("", 0, Small + 4);
    for (int i = 0; i < Small; ++i)
        Hand.file("c:\\d" + IntToStr(i % 3) + "\\f" + IntToStr(i) + ".txt",
                  StampOf(2018, 5, 6, 7, i, 10), textData(100 + 700 * i, i));
    // The names of the last small file come right after it, while it may be on its way still.
    // Stamps that are times: a file without one keeps the time it was made at.
    const int Stamp = StampOf(2018, 5, 6, 8, 0, 0);
    WriteArchive(Archive("hand.arc"),
                 Hand.file("c:\\d0\\F39.TXT", Stamp, bytesOf("same name, case"))
                     .file("c:\\d0\\f39.txt", Stamp, bytesOf("same name again"))
                     .file("c:\\big\\large.bin", Stamp, randomData(300000, 1))
                     .file("c:\\taken\\x.txt", Stamp, bytesOf("a folder there"))
                     .file("c:\\d2\\nul.txt", Stamp, bytesOf("a device"))
                                          .i32(0)
                                          .build());
    MakeTree("src\\");
    Backup.SetMaxSize(25000);
    Backup.OnNeedDisk = [](TObject*, std::uint16_t, bool&) {};
    ASSERT_TRUE(BackupTree("src\\", Archive("week.arc")));

    struct TRun {
        bool Result = false;
        int FilesDone = 0;
        std::set<std::string> Refused;
        std::vector<std::int32_t> Errors;
        TSnapshot Files;
    };
    const auto Run = [&](const std::string& Name, int Threads, const std::string& Out) {
        // A file the archive does not hold keeps its own time: the same in both runs.
        WriteFileBytes(Box.Path(Out + "\\d2\\f2.txt"), bytesOf("stood there"), Stamp);
        ForceDirectories(Box.Path(Out + "\\taken\\x.txt"));
        TRun R;
        TBackupFile B(nullptr);
        B.SetCompressionThreads(Threads);
        B.SetRestoreFullPath(true);
        B.OnNeedDisk = [](TObject*, std::uint16_t, bool&) {};
        B.OnFileRefused = [&](TObject*, const std::string& File, const std::string& Why) {
            R.Refused.insert(ExtractFileName(File) + ": " + Why);
        };
        B.OnError = [&](TObject*, std::int32_t Code, std::string) { R.Errors.push_back(Code); };
        R.Result = B.Restore(Archive(Name), Box.Path(Out));
        R.FilesDone = B.FilesDone();
        R.Files = Snapshot(Box.Path(Out));
        return R;
    };
    for (const char* Name : {"hand.arc", "week.arc"}) {
        SCOPED_TRACE(Name);
        const TRun Serial = Run(Name, 0, std::string("serial-") + Name);
        const TRun Threaded = Run(Name, 4, std::string("threaded-") + Name);
        EXPECT_EQ(Threaded.Result, Serial.Result);
        EXPECT_EQ(Threaded.FilesDone, Serial.FilesDone);
        EXPECT_EQ(Threaded.Refused, Serial.Refused);
        EXPECT_EQ(Threaded.Errors, Serial.Errors);
        EXPECT_TRUE(Threaded.Files == Serial.Files);
        if (std::string(Name) == "hand.arc") {
            EXPECT_EQ(Serial.Refused.size(), 3u);
            EXPECT_EQ(Serial.FilesDone, Small + 2);
        }
    }
}

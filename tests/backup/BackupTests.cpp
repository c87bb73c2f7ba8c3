// The backup side of TBackupFile: properties, selection, the archive's bytes, the file-ID list,
// progress and stopping, incremental selection, volumes and the faults of a run.
#include "Support.h"

#include "Orvo.h"
#include "backup.h"
#include "qv2/Format.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace backuptest;

namespace {

// More chunks than the compressor holds ahead with the thread counts used here.
constexpr int LongerThanReadAhead = 64 * 16384;

// A backup component whose errors are logged instead of shown.
struct BackupFixture : testing::Test {
    TSandbox Box;
    TBackupFile Backup{nullptr};
    TErrorLog Errors;
    BackupFixture() { Errors.Attach(Backup); }

    // Runs a backup into memory and returns whatever was written, also after a run that was meant
    // to fail. Expect is checked with EXPECT, which does not end the helper, so a caller can look
    // at an archive cut short.
    Bytes ToStream(std::initializer_list<std::string> MaskList, bool Expect = true) {
        TMemoryStream Stream;
        EXPECT_EQ(Backup.BackupToStream(Masks(MaskList).get(), &Stream), Expect);
        return StreamBytes(Stream);
    }
    std::vector<std::string> Names(const TParsed& Archive) const {
        std::vector<std::string> Out;
        for (const TEntry& E : Archive.Entries)
            Out.push_back(E.Name);
        return Out;
    }
    // The name an archive should hold for a file of the sandbox. Entries carry the full path in
    // lower case, so a test may write Sub1\x.txt and look for sub1\x.txt.
    std::string Stored(const std::string& Relative) const { return LowerCase(Box.Path(Relative)); }
};

} // namespace

TEST(BackupProperties, DefaultsSettersAndTheTable) {
    TBackupFile B(nullptr);
    EXPECT_EQ(B.Version(), "5.00");
    B.SetVersion("9.99");
    EXPECT_EQ(B.Version(), "5.00");
    EXPECT_EQ(B.BackupMode(), bmAll);
    EXPECT_EQ(B.CompressionLevel(), backup::clFastest);
    EXPECT_EQ(B.RestoreMode(), rmAll);
    EXPECT_EQ(B.MaxSize(), 0);
    EXPECT_FALSE(B.SetArchiveFlag() || B.RestoreFullPath() || B.SaveFileID() || B.Busy());
    EXPECT_EQ(B.CompressionThreads(), 0);

    // Changing the mode to bmIncremental switches SetArchiveFlag on as a side effect. It hangs on
    // the change, not on the call: assigning the mode it already has leaves a flag cleared by hand
    // alone, and the bmAll lines below show the same for a flag set by hand.
    B.SetBackupMode(bmIncremental);
    EXPECT_TRUE(B.SetArchiveFlag());
    B.SetSetArchiveFlag(false);
    B.SetBackupMode(bmIncremental); // unchanged: nothing happens
    EXPECT_FALSE(B.SetArchiveFlag());
    B.SetBackupMode(bmAll);
    B.SetSetArchiveFlag(true);
    B.SetBackupMode(bmAll);
    EXPECT_TRUE(B.SetArchiveFlag());

    std::vector<std::string> Names;
    // What TComponent publishes itself is left out, so the list holds the component's own
    // properties. It is compared as a vector, which fixes their order in the table as well as
    // their names.
    for (const TPropInfo* P : TBackupFile::ClassProperties().All())
        if (TComponent::ClassProperties().Find(P->Name) == nullptr) {
            Names.push_back(P->Name);
            // Only our own addition declares a default; the documented ones are always written.
            EXPECT_EQ(P->Default.has_value(), P->Name == "CompressionThreads") << P->Name;
        }
    EXPECT_EQ(Names,
              (std::vector<std::string>{"Version", "BackupTitle", "BackupMode", "CompressionLevel",
                                        "RestoreMode", "MaxSize", "SetArchiveFlag",
                                        "RestoreFullPath", "SaveFileID", "CompressionThreads"}));
    const TPropInfo* Mode = TBackupFile::ClassProperties().Find("BackupMode");
    // Written through the table instead of the setter. The mode has to reach the component, while
    // Version still reads 5.00 after "1.0" was assigned.
    Mode->SetOrd(&B, bmIncremental);
    EXPECT_EQ(B.BackupMode(), bmIncremental);
    const TPropInfo* Version = TBackupFile::ClassProperties().Find("Version");
    Version->SetStr(&B, "1.0");
    EXPECT_EQ(Version->GetStr(&B), "5.00");
}

TEST(BackupProperties, RegisteredForStreamingAndOnThePalette) {
    const TComponentClass* Class = GetClass("TBackupFile");
    ASSERT_NE(Class, nullptr);
    std::unique_ptr<TComponent> Made((*Class)(nullptr));
    EXPECT_NE(dynamic_cast<TBackupFile*>(Made.get()), nullptr);

    Orvo::Register();
    std::vector<std::pair<std::string, std::string>> Palette;
    for (const TPaletteEntry& E : PaletteEntries())
        Palette.emplace_back(E.Page, E.Class.ClassName);
    EXPECT_EQ(std::count(Palette.begin(), Palette.end(),
                         std::pair<std::string, std::string>("QV", "TBackupFile")),
              1);
}

TEST(BackupProperties, PackageDescriptionAndPaletteButtonOfTheProgramThatLoadsIt) {
    RegisterPackage(Orvo::Package());
    Orvo::Register();
    // The handle of the test program itself. The package's code is linked into it here, so this is
    // the module under which both the package and its palette entry must be found.
    const HMODULE Program = GetModuleHandleA(nullptr);
    const TPackageDescription* Package = FindPackage(Program);
    ASSERT_NE(Package, nullptr);
    EXPECT_EQ(Package->Name, "Orvo40");
    EXPECT_EQ(Package->Description, "Orvo components");
    EXPECT_TRUE(Package->DesignTimeOnly);
    EXPECT_EQ(Package->Requires, (std::vector<std::string>{"Vclx40", "vcl40"}));
    std::vector<TPaletteEntry> Page = PalettePage("QV");
    // Register may have run before in the same process, from the test above; a further call must
    // still leave one entry on the page.
    ASSERT_EQ(Page.size(), 1u);
    EXPECT_EQ(Page[0].ImageName, "TBACKUPFILE");
    EXPECT_EQ(Page[0].Module, Program);
}

TEST(BackupProperties, ErrorTextsThroughOnErrorOrTheDialog) {
    TBackupFile B(nullptr);
    TErrorLog Log;
    Log.Attach(B);
    // Codes 1 to 7 have texts. 0 and 8 lie just outside them and must still reach the handler,
    // with an empty text.
    for (int Code = 0; Code <= 8; ++Code)
        B.MessageError(Code);
    const std::vector<std::string> Texts{"",
                                         "Cannot read file",
                                         "Overwriting file failed",
                                         "Cannot read archive",
                                         "Cannot write to archive",
                                         "Invalid archive type",
                                         "Compression error",
                                         "Cannot create temporary file to save the file IDs",
                                         ""};
    ASSERT_EQ(Log.Reports.size(), Texts.size());
    for (int Code = 0; Code <= 8; ++Code)
        EXPECT_EQ(Log.Reports[Code], std::make_pair(Code, Texts[Code]));

    // Without a handler the same report goes to a message box. The scripted dialogs answer it with
    // OK, so the test does not wait for a click.
    B.OnError = nullptr;
    TDialogScript Dialogs([](int) { return mrOk; });
    B.MessageError(4);
    ASSERT_EQ(Dialogs.Shown.size(), 1u);
    EXPECT_EQ(Dialogs.Shown[0].Msg, "Cannot write to archive");
    EXPECT_EQ(Dialogs.Shown[0].Type, mtError);
    EXPECT_EQ(Dialogs.Shown[0].Buttons, TMsgDlgButtons{mbOK});
}

TEST_F(BackupFixture, EmptySelectionIsHeaderAndEndMarker) {
    Backup.SetMaxSize(50000);
    // Sixteen zero bytes are four 32-bit zeros: the length of the empty title, the total size, the
    // file count and the end marker.
    EXPECT_EQ(ToStream({}), Bytes(16, 0));
    // A stream backup puts the 50000 set above back to 0, so a caller who wants volumes afterwards
    // has to set the size again.
    EXPECT_EQ(Backup.MaxSize(), 0);
    EXPECT_EQ(Backup.CompressionRate(), 0);

    // With the file-ID list: its entry, holding an empty segment.
    Backup.SetSaveFileID(true);
    Backup.SetBackupTitle("T");
    const Bytes Archive = ToStream({});
    const TParsed P = Parse(Archive);
    EXPECT_TRUE(P.Terminated);
    EXPECT_EQ(P.Title, "T");
    EXPECT_EQ(P.Total, 0);
    EXPECT_EQ(P.Count, 0);
    ASSERT_EQ(P.Entries.size(), 1u);
    EXPECT_EQ(P.Entries[0].Name, "FILE:LIST");
    EXPECT_TRUE(P.Entries[0].Data.empty());
    // 13 bytes of header (4 for the title's length, 1 for "T", 4 each for total and count), then
    // the entry: 4 for the name's length, 9 for FILE:LIST, 4 for the stamp, 4 for the segment's
    // mark and 4 for its terminator. The last 4 are the end marker.
    EXPECT_EQ(Archive.size(), 13u + 4 + 9 + 4 + 4 + 4 + 4);
    EXPECT_TRUE(Errors.Reports.empty());
}

// Names, stamps, block lengths and compressed bytes as the format fixes them, at every level,
// against archives put together here with zlib alone.
TEST_F(BackupFixture, ArchiveBytesAreExactlyTheFormatsAtEveryLevel) {
    // The sizes sit around the 16384-byte chunk: none, exactly one, and one byte over, which needs
    // a second block for that byte. The other two take several blocks, one with data that does not
    // compress and one with data that nearly vanishes.
    const std::vector<std::pair<std::string, Bytes>> Files{{"Empty.bin", {}},
                                                           {"exact.txt", textData(16384, 2)},
                                                           {"over.txt", textData(16385, 3)},
                                                           {"noise.bin", randomData(40000, 4)},
                                                           {"zeros.bin", Bytes(20000, 0)}};
    const int Stamp = StampOf(2021, 6, 5, 4, 3, 2);
    for (const auto& [Name, Data] : Files)
        WriteFileBytes(Box.Path(Name), Data, Stamp);
    const std::pair<TCompressionLevel, int> Levels[] = {
        {backup::clFastest, 1}, {backup::clNone, 0}, {backup::clDefault, -1}, {backup::clMax, 9}};
    for (const auto& [Level, Zlib] : Levels) {
        Backup.SetCompressionLevel(Level);
        Backup.SetBackupTitle("Weekly \xE9t\xE9");
        Builder Expected;
        std::int32_t Total = 0;
        for (const auto& [Name, Data] : Files)
            Total += static_cast<std::int32_t>(Data.size());
        Expected.header("Weekly \xE9t\xE9", Total, 5);
        for (const auto& [Name, Data] : Files)
            Expected.file(Stored(Name), Stamp, Data, Zlib);
        Expected.i32(0);
        // One mask for each file keeps the order equal to the one built into Expected. EXACT.TXT
        // is in capitals here and in lower case on disk: the file is found all the same and stored
        // in lower case.
        std::initializer_list<std::string> List = {Box.Path("Empty.bin"), Box.Path("EXACT.TXT"),
                                                   Box.Path("over.txt"), Box.Path("noise.bin"),
                                                   Box.Path("zeros.bin")};
        const Bytes Archive = ToStream(List);
        EXPECT_EQ(Archive, Expected.build()) << "level " << Zlib;
    }
}

TEST_F(BackupFixture, ThreadedCompressionWritesTheSameBytes) {
    WriteFileBytes(Box.Path("a\\text.txt"), textData(300000, 7));
    WriteFileBytes(Box.Path("a\\noise.bin"), randomData(100000, 8));
    WriteFileBytes(Box.Path("b\\small.txt"), textData(100, 9));
    // Made with no threads, the default, as the bytes to compare with. The files give 19, 7 and 1
    // blocks (300000 / 16384 is 18.3), so with threads several blocks can be in work together and
    // still have to come out in order.
    const Bytes Serial = ToStream({Box.Path("*.* /s")});
    for (int Threads : {1, 3, 8}) {
        Backup.SetCompressionThreads(Threads);
        EXPECT_EQ(ToStream({Box.Path("*.* /s")}), Serial) << Threads << " threads";
    }
}

// Subfolders depth first and before the folder's own files; every file once; hidden files too;
// folders and the archive itself never; stored names lowercased full paths.
TEST_F(BackupFixture, SelectionFollowsMasksInTheDocumentedOrder) {
    for (const char* Name :
         {"Top.TXT", "other.dat", "Sub1\\x.txt", "Sub1\\Deep\\y.txt", "Sub1\\Deep\\y.dat",
          "sub2\\z.txt", "sub2\\w.txt", "hidden.txt", "archive.txt"})
        WriteFileBytes(Box.Path(Name), bytesOf(Name));
    SetFileAttributesA(Box.Path("hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    CreateDir(Box.Path("folder.txt"));

    const std::string ArchiveName = Box.Path("archive.txt");
    // Each mask tries one rule. The first has blanks around it and a capital /S and brings six
    // files. sub2\z.txt is already among them and sub1 is a folder, so neither adds anything, and
    // the two .dat files add one each: 6 + 1 + 1 makes the 8 expected.
    ASSERT_TRUE(Backup.Backup(
        Masks({"  " + Box.Path("*.TXT") + " /S ", Box.Path("sub2\\z.txt"), Box.Path("other.dat"),
               Box.Path("sub1"), Box.Path("Sub1\\deep\\y.dat")})
            .get(),
        ArchiveName));
    const TParsed P = Parse(ReadFileBytes(ArchiveName));
    const std::vector<std::string> Names = this->Names(P);
    EXPECT_EQ(P.Count, 8);
    ASSERT_EQ(Names.size(), 8u);

    auto At = [&](const std::string& Relative) {
        // A name that is missing gives 8, the size of the list, which is why the loop below asks
        // for less than 8.
        return std::find(Names.begin(), Names.end(), Stored(Relative)) - Names.begin();
    };
    for (const char* Name : {"top.txt", "hidden.txt", "sub1\\x.txt", "sub1\\deep\\y.txt",
                             "sub2\\z.txt", "sub2\\w.txt", "other.dat", "sub1\\deep\\y.dat"})
        EXPECT_LT(At(Name), 8) << Name;
    // Depth first: deep before sub1's own file, each subfolder before the root's files.
    EXPECT_LT(At("sub1\\deep\\y.txt"), At("sub1\\x.txt"));
    EXPECT_LT(std::max({At("sub1\\x.txt"), At("sub2\\z.txt"), At("sub2\\w.txt")}),
              std::min(At("top.txt"), At("hidden.txt")));
    EXPECT_EQ(std::abs(At("sub2\\z.txt") - At("sub2\\w.txt")), 1);
    // Later masks append after everything the first one found, so these two take places 6 and 7.
    EXPECT_EQ(At("other.dat"), 6);
    EXPECT_EQ(At("sub1\\deep\\y.dat"), 7);
    for (const TEntry& E : P.Entries) {
        EXPECT_EQ(E.Name, LowerCase(E.Name));
        EXPECT_EQ(E.Name.substr(1, 2), ":\\");
        EXPECT_EQ(E.Data, ReadFileBytes(E.Name));
    }
}

TEST_F(BackupFixture, ARelativeArchiveNameIsNotArchivedIntoItself) {
    WriteFileBytes(Box.Path("a.txt"), bytesOf("a"));
    // Exists before the run and fits *.txt, so the search finds the archive's own file. The caller
    // names it OUT.TXT, without a folder and in other case, and the comparison has to see through
    // both.
    WriteFileBytes(Box.Path("out.txt"), textData(50000));
    const std::string Saved = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(Box.Root()));
    const bool Done = Backup.Backup(Masks({"*.txt"}).get(), "OUT.TXT");
    // Set back before the result is asserted, because a failed ASSERT returns at once and the
    // current directory is shared by the whole process.
    SetCurrentDir(Saved);
    ASSERT_TRUE(Done);
    EXPECT_EQ(Names(Parse(ReadFileBytes(Box.Path("out.txt")))),
              std::vector<std::string>{Stored("a.txt")});
}

TEST_F(BackupFixture, FileIdListComesFirstFromAnFidTemporaryFile) {
    // The seconds are even: DOS stamps, which FileAge returns, count seconds in twos.
    WriteFileBytes(Box.Path("one.txt"), textData(1000), StampOf(2020, 1, 2, 3, 4, 6));
    WriteFileBytes(Box.Path("two.txt"), textData(20000), StampOf(2019, 12, 31, 23, 59, 58));
    Backup.SetSaveFileID(true);
    Backup.SetBackupTitle("ids");
    std::vector<std::string> Progressed;
    Backup.OnProgress = [&](TObject*, std::string Name, TPercentage, bool&) {
        Progressed.push_back(Name);
    };
    const std::string ArchiveName = Box.Path("ids.arc");
    ASSERT_TRUE(
        Backup.Backup(Masks({Box.Path("one.txt"), Box.Path("two.txt")}).get(), ArchiveName));

    const std::string Expected = Stored("one.txt") + "\t" + IntToStr(FileAge(Box.Path("one.txt"))) +
                                 "=1000\r\n" + Stored("two.txt") + "\t" +
                                 IntToStr(FileAge(Box.Path("two.txt"))) + "=20000\r\n";
    const TParsed P = Parse(ReadFileBytes(ArchiveName));
    ASSERT_EQ(P.Entries.size(), 3u);
    EXPECT_EQ(P.Entries[0].Name, "FILE:LIST");
    EXPECT_EQ(StringOf(P.Entries[0].Data), Expected);
    EXPECT_EQ(P.Count, 2);
    // The header's total covers the list as well as the two files (1000 + 20000), whereas the
    // count above leaves the list out.
    EXPECT_EQ(P.Total, static_cast<std::int32_t>(21000 + Expected.size()));

    // The list was read from a temporary file named FID..., gone after the run.
    ASSERT_GE(Progressed.size(), 3u);
    // Entry 0 is the opening call, which has no name. Entry 1 is the first block read, and the
    // list comes before the selected files.
    const std::string Temp = Progressed[1];
    EXPECT_TRUE(SameText(ExtractFileName(Temp).substr(0, 3), "FID")) << Temp;
    EXPECT_TRUE(SameText(ExtractFilePath(Temp), GetTempDirectory())) << Temp;
    EXPECT_FALSE(FileExists(Temp));

    TStringList List;
    List.Add("old");
    EXPECT_EQ(Backup.GetArchiveTitle(ArchiveName, &List), "ids");
    EXPECT_EQ(List.Text(), Expected);
    // Reading the title also loads the header's total and count into the component. A null list,
    // as below, just means that the file IDs are not wanted.
    EXPECT_EQ(Backup.TotalSize(), P.Total);
    EXPECT_EQ(Backup.FileCount(), 2);
    EXPECT_EQ(Backup.GetArchiveTitle(ArchiveName, nullptr), "ids");
    EXPECT_TRUE(Errors.Reports.empty());
}

TEST_F(BackupFixture, CompressionRateDescribesTheLastBackup) {
    WriteFileBytes(Box.Path("ten.txt"), bytesOf("0123456789"));
    ToStream({Box.Path("ten.txt")});
    // Ten digits come out longer than they went in, since zlib adds its own header and checksum,
    // and the rate goes below zero.
    EXPECT_LT(Backup.CompressionRate(), 0);
    // Written takes in eight bytes of framing besides the compressed block, but not the archive's
    // header or the file's name. Level 1 is what the default, clFastest, hands to zlib.
    EXPECT_EQ(Backup.Written(),
              4 + 4 + static_cast<std::int64_t>(deflateChunk(bytesOf("0123456789"), 1).size()));
    WriteFileBytes(Box.Path("zeros.bin"), Bytes(1 << 20, 0));
    ToStream({Box.Path("zeros.bin")});
    EXPECT_GT(Backup.CompressionRate(), 95);
}

// Progress starts at 0 with no name, reports every block with the file's name, ends at 100;
// between blocks the thread's messages are dispatched once 25 ms have passed since last time.
TEST_F(BackupFixture, ProgressAndMessagesAfterEveryBlock) {
    WriteFileBytes(Box.Path("big.txt"), textData(5 * 16384 + 10));
    // Static because a window procedure has to be a plain function: a lambda that captures does
    // not convert to one, and a static needs no capture. It is set to 0 separately, as it outlives
    // one run of the test.
    static int Dispatched;
    Dispatched = 0;
    WNDCLASSA Class{};
    Class.lpfnWndProc = [](HWND W, UINT M, WPARAM Wp, LPARAM Lp) -> LRESULT {
        if (M == WM_APP) ++Dispatched;
        return DefWindowProcA(W, M, Wp, Lp);
    };
    Class.hInstance = GetModuleHandleA(nullptr);
    Class.lpszClassName = "BackupTestSink";
    RegisterClassA(&Class);
    HWND Sink = CreateWindowExA(0, "BackupTestSink", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                Class.hInstance, nullptr);
    ASSERT_NE(Sink, nullptr);

    std::vector<std::pair<std::string, int>> Calls;
    std::vector<int> DispatchedAt;
    Backup.OnProgress = [&](TObject* Sender, std::string Name, TPercentage Percent, bool&) {
        EXPECT_EQ(Sender, &Backup);
        EXPECT_TRUE(Backup.Busy());
        Calls.emplace_back(Name, Percent);
        DispatchedAt.push_back(Dispatched);
        // One message is left waiting at each call, and 26 ms of sleep is just over the 25 ms
        // after which the component dispatches again. So at call i the i messages posted before it
        // should have arrived.
        PostMessageA(Sink, WM_APP, 0, 0);
        Sleep(26);
    };
    ToStream({Box.Path("big.txt")});
    DestroyWindow(Sink);
    EXPECT_FALSE(Backup.Busy());

    // 5 * 16384 + 10 bytes make six blocks, the last of 10 bytes; with the opening and closing
    // calls that is 8.
    ASSERT_EQ(Calls.size(), 8u);
    EXPECT_EQ(Calls.front(), std::make_pair(std::string(), 0));
    EXPECT_EQ(Calls.back(), std::make_pair(std::string(), 100));
    for (std::size_t i = 1; i + 1 < Calls.size(); ++i) {
        EXPECT_EQ(Calls[i].first, Stored("big.txt"));
        EXPECT_GE(Calls[i].second, Calls[i - 1].second);
        // The message posted at the previous call was handled before this one.
        EXPECT_EQ(DispatchedAt[i], static_cast<int>(i));
    }
    EXPECT_EQ(Calls[6].second, 100);
}

TEST_F(BackupFixture, StoppingEndsTheRunWithoutEndMarkerOrMessage) {
    // 100000 bytes are seven blocks, so a stop after the first or the second falls inside this
    // file.
    WriteFileBytes(Box.Path("a.txt"), textData(100000));
    WriteFileBytes(Box.Path("b.txt"), textData(1000));
    struct Case {
        const char* What;
        int StopAtCall;
        bool UseStop;
    };
    for (int Threads : {0, 4})
        for (const Case& C : {Case{"Continue false at 0 percent", 0, false},
                              Case{"Stop after the second block", 2, true},
                              Case{"Continue false after the first block", 1, false}}) {
            Backup.SetCompressionThreads(Threads);
            int Call = 0;
            Backup.OnProgress = [&](TObject*, std::string, TPercentage, bool& Continue) {
                // Call 0 is the opening report and call n follows block n, so the number of the
                // stopping call is also the number of blocks that should be in the archive.
                if (Call++ != C.StopAtCall) return;
                if (C.UseStop)
                    Backup.Stop();
                else
                    Continue = false;
            };
            Backup.SetBackupTitle("stop");
            const Bytes Archive = ToStream({Box.Path("a.txt"), Box.Path("b.txt")}, false);
            const TParsed P = Parse(Archive);
            EXPECT_FALSE(P.Terminated) << C.What;
            EXPECT_FALSE(Backup.Busy());
            if (C.StopAtCall == 0) {
                // Only the header.
                EXPECT_EQ(Archive.size(), 4u + 4 + 8) << C.What;
            } else {
                // Nothing of b.txt, though it was read ahead with threads.
                ASSERT_EQ(P.Entries.size(), 1u) << C.What;
                EXPECT_EQ(P.Entries[0].Blocks, C.StopAtCall) << C.What;
            }
            // Every source is closed again.
            EXPECT_NO_THROW(TFileStream(Box.Path("b.txt"), fmOpenReadWrite | fmShareExclusive));
        }
    // A stop is no fault: the run returns false, but nothing goes to OnError.
    EXPECT_TRUE(Errors.Reports.empty());
}

// Only files with the archive attribute; the attribute is cleared, other attributes kept, on
// each file archived whole, never on one the run did not finish.
TEST_F(BackupFixture, IncrementalSelectionThroughTheAttributeSeam) {
    // Takes the place of the file system's archive attribute, so the test does not depend on
    // whether the disk keeps one. Written holds the attributes set on a file, by its name in lower
    // case.
    TFakeArchiveAttribute Attributes;
    const std::string A = Box.Path("a.txt"), B = Box.Path("b.txt"), C = Box.Path("c.txt");
    WriteFileBytes(A, textData(100));
    WriteFileBytes(B, textData(100));
    WriteFileBytes(C, textData(50000));
    // Read-only, so that there is another attribute to preserve: clearing the archive bit must
    // write faReadOnly back and not 0.
    SetFileAttributesA(A.c_str(), FILE_ATTRIBUTE_READONLY);
    Attributes.SetArchive(B, false);

    Backup.SetBackupMode(bmIncremental);
    EXPECT_TRUE(Backup.SetArchiveFlag());
    // Stopped in the middle of c.txt: a.txt is done, c.txt must still be found next time.
    int Blocks = 0;
    // c.txt has four blocks (50000 / 16384 is 3.05) and the run ends at its second, so it is in
    // the archive in part and must keep its attribute.
    Backup.OnProgress = [&](TObject*, std::string Name, TPercentage, bool& Continue) {
        if (Name == LowerCase(C) && ++Blocks == 2) Continue = false;
    };
    const std::string ArchiveName = Box.Path("inc.arc");
    EXPECT_FALSE(Backup.Backup(Masks({A, B, C}).get(), ArchiveName));
    EXPECT_FALSE(Attributes.Archive(A));
    EXPECT_EQ(Attributes.Written[LowerCase(A)], faReadOnly);
    EXPECT_TRUE(Attributes.Archive(C));
    EXPECT_EQ(Attributes.Written.count(LowerCase(B)), 0u);

    Backup.OnProgress = nullptr;
    ASSERT_TRUE(Backup.Backup(Masks({A, B, C}).get(), ArchiveName));
    // a.txt was cleared by the stopped run and b.txt had no attribute from the start, which leaves
    // c.txt alone. Once that is in whole, the third run finds nothing and still succeeds.
    EXPECT_EQ(Names(Parse(ReadFileBytes(ArchiveName))), std::vector<std::string>{LowerCase(C)});
    EXPECT_FALSE(Attributes.Archive(C));
    EXPECT_TRUE(Backup.ArchiveFlagKept().empty());
    ASSERT_TRUE(Backup.Backup(Masks({A, B, C}).get(), ArchiveName));
    EXPECT_TRUE(Parse(ReadFileBytes(ArchiveName)).Entries.empty());

    // bmAll selects everything and leaves attributes alone unless asked.
    Backup.SetBackupMode(bmAll);
    Backup.SetSetArchiveFlag(false);
    Attributes.Written.clear();
    ASSERT_TRUE(Backup.Backup(Masks({A, B, C}).get(), ArchiveName));
    EXPECT_EQ(Parse(ReadFileBytes(ArchiveName)).Entries.size(), 3u);
    EXPECT_TRUE(Attributes.Written.empty());
    SetFileAttributesA(A.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(Errors.Reports.empty());
}

TEST_F(BackupFixture, VolumesSplitFilesAndNameTheNextDisk) {
    WriteFileBytes(Box.Path("noise.bin"), randomData(60000, 3));
    WriteFileBytes(Box.Path("text.txt"), textData(30000, 4));
    Backup.SetMaxSize(30000);
    std::vector<int> Disks;
    Backup.OnNeedDisk = [&](TObject* Sender, std::uint16_t Disk, bool& Continue) {
        EXPECT_EQ(Sender, &Backup);
        EXPECT_TRUE(Continue);
        Disks.push_back(Disk);
    };
    const std::string ArchiveName = Box.Path("weekly.arc");
    ASSERT_TRUE(
        Backup.Backup(Masks({Box.Path("noise.bin"), Box.Path("text.txt")}).get(), ArchiveName));
    std::vector<Bytes> Volumes{ReadFileBytes(ArchiveName)};
    // The disk number fills three digits of the extension, so disk 2 of weekly.arc is weekly.002.
    // The first volume keeps the name it was given and is not asked for.
    for (int Disk : Disks)
        Volumes.push_back(ReadFileBytes(
            Box.Path("weekly." + std::string(Disk < 10 ? "00" : "0") + IntToStr(Disk))));
    ASSERT_GE(Disks.size(), 2u);
    for (std::size_t i = 0; i < Disks.size(); ++i)
        EXPECT_EQ(Disks[i], static_cast<int>(i) + 2);
    const TParsed P = Parse(Volumes);
    EXPECT_TRUE(P.Terminated);
    ASSERT_EQ(P.Entries.size(), 2u);
    EXPECT_EQ(P.Entries[0].Data, randomData(60000, 3));
    EXPECT_EQ(P.Entries[1].Data, textData(30000, 4));
    EXPECT_GE(P.Entries[0].Segments, 2);
    EXPECT_EQ(P.Continuations.front(), "NEXT:DISK002");
    // Volume 1 ends with the terminator and the record; the next begins with a segment.
    const Bytes& First = Volumes[0];
    // The 20 bytes are the segment's terminator (4), the length 0x0c, which is 12 (4), and the 12
    // characters of the record. The explicit 20 keeps the string from ending at its first zero
    // byte.
    EXPECT_EQ(StringOf(Bytes(First.end() - 20, First.end())),
              std::string("\0\0\0\0\x0c\0\0\0NEXT:DISK002", 20));
    EXPECT_EQ(StringOf(Bytes(Volumes[1].begin(), Volumes[1].begin() + 4)), std::string("QV2\0", 4));
    for (const Bytes& V : Volumes)
        EXPECT_LE(V.size(), 30000u);

    // Chunks compressed ahead wait for the next volume: the same volumes with threads.
    Backup.SetCompressionThreads(4);
    ASSERT_TRUE(
        Backup.Backup(Masks({Box.Path("noise.bin"), Box.Path("text.txt")}).get(), ArchiveName));
    EXPECT_EQ(ReadFileBytes(ArchiveName), Volumes[0]);
    for (std::size_t i = 1; i < Volumes.size(); ++i)
        EXPECT_EQ(ReadFileBytes(Box.Path("weekly.00" + IntToStr(i + 1))), Volumes[i]);
}

TEST_F(BackupFixture, TheDiskDialogAsksAndItsCancelStopsTheRun) {
    WriteFileBytes(Box.Path("noise.bin"), randomData(80000, 3));
    Backup.SetMaxSize(20000);
    // OK for the second disk, Cancel for the third. The run gets as far as asking for a third
    // because a volume of 20000 bytes holds at most one block of random data, and there are five
    // to store.
    TDialogScript Dialogs([](int Index) { return Index == 0 ? mrOk : mrCancel; });
    const std::string ArchiveName = Box.Path("disk.arc");
    EXPECT_FALSE(Backup.Backup(Masks({Box.Path("noise.bin")}).get(), ArchiveName));
    ASSERT_EQ(Dialogs.Shown.size(), 2u);
    EXPECT_EQ(Dialogs.Shown[0].Msg, "Please insert disk 2 and click OK to continue.");
    EXPECT_EQ(Dialogs.Shown[1].Msg, "Please insert disk 3 and click OK to continue.");
    EXPECT_EQ(Dialogs.Shown[0].Type, mtInformation);
    EXPECT_EQ(Dialogs.Shown[0].Buttons, mbOKCancel);
    EXPECT_TRUE(FileExists(Box.Path("disk.002")));
    // The question comes before the volume is created, so a cancel leaves no empty file for disk
    // 3.
    EXPECT_FALSE(FileExists(Box.Path("disk.003")));
    EXPECT_TRUE(Errors.Reports.empty());
    EXPECT_FALSE(Backup.Busy());
}

TEST_F(BackupFixture, AVolumeTooSmallForABlockIsRefusedBeforeAnythingIsWritten) {
    WriteFileBytes(Box.Path("a.txt"), textData(100));
    // 16488 is more than the 16384 bytes of a chunk and still too little, as a block that does not
    // compress needs room for its framing too. The negative size is refused as well and not read
    // as "no limit", which is what 0 means.
    for (std::int32_t Size : {16488, 1, -5}) {
        Backup.SetMaxSize(Size);
        Errors.Reports.clear();
        EXPECT_FALSE(Backup.Backup(Masks({Box.Path("a.txt")}).get(), Box.Path("small.arc")));
        EXPECT_FALSE(FileExists(Box.Path("small.arc")));
        EXPECT_EQ(Errors.Reports, (decltype(Errors.Reports){{4, "Cannot write to archive"}}));
    }
}

// A write that fails anywhere, from the header to the end marker, is code 4, reported once.
TEST_F(BackupFixture, AFailingArchiveStreamIsCodeFour) {
    WriteFileBytes(Box.Path("a.txt"), textData(40000));
    WriteFileBytes(Box.Path("b.txt"), textData(10));
    Backup.SetBackupTitle("failing");
    // A run that succeeds gives the reference: its length places the later failures, and its bytes
    // are compared with what each failing run got out.
    const Bytes Whole = ToStream({Box.Path("*.txt")});
    ASSERT_TRUE(Parse(Whole).Terminated);
    // The header is 19 bytes here (4 + 7 for "failing" + 8), so 6 fails within the title and 19 at
    // the first byte after the header. The last two fall on the first and the last byte of the end
    // marker.
    for (std::int64_t FailAt :
         {std::int64_t{0}, std::int64_t{6}, std::int64_t{19}, std::int64_t{40}, std::int64_t{200},
          static_cast<std::int64_t>(Whole.size()) / 2, static_cast<std::int64_t>(Whole.size()) - 4,
          static_cast<std::int64_t>(Whole.size()) - 1}) {
        Errors.Reports.clear();
        TFailingStream Stream(FailAt);
        EXPECT_FALSE(Backup.BackupToStream(Masks({Box.Path("*.txt")}).get(), &Stream)) << FailAt;
        EXPECT_EQ(Errors.Reports, (decltype(Errors.Reports){{4, "Cannot write to archive"}}))
            << FailAt;
        // The stream keeps what it took before failing. That must be exactly the first FailAt
        // bytes of the good archive, with nothing added after the fault.
        EXPECT_EQ(StreamBytes(Stream), Bytes(Whole.begin(), Whole.begin() + FailAt)) << FailAt;
        EXPECT_FALSE(Backup.Busy());
    }
}

// Whether a file opens counts at its turn, after the files before it are in, whatever the
// read-ahead met before.
TEST_F(BackupFixture, AFileLockedAfterMeasuringIsCodeOneAtItsTurn) {
    const std::string A = Box.Path("a.txt"), B = Box.Path("b.txt");
    WriteFileBytes(A, textData(LongerThanReadAhead));
    WriteFileBytes(B, textData(100));
    // One report follows each block, so the 64th names a.txt for the last time before b.txt's
    // turn.
    constexpr int BlocksOfA = LongerThanReadAhead / 16384;
    struct Case {
        int Threads;
        bool ReleasedBeforeItsTurn;
    };
    for (const Case& C : {Case{0, false}, Case{4, false}, Case{0, true}, Case{4, true}}) {
        Backup.SetCompressionThreads(C.Threads);
        std::unique_ptr<TFileStream> Lock;
        int Blocks = 0;
        Backup.OnProgress = [&](TObject*, std::string Name, TPercentage, bool&) {
            if (Name != LowerCase(A)) return;
            if (++Blocks == 1)
                Lock = std::make_unique<TFileStream>(B, fmOpenReadWrite | fmShareExclusive);
            if (Blocks == BlocksOfA && C.ReleasedBeforeItsTurn) Lock.reset();
        };
        Errors.Reports.clear();
        const Bytes Archive = ToStream({A, B}, C.ReleasedBeforeItsTurn);
        Lock.reset();
        const TParsed P = Parse(Archive);
        ASSERT_GE(P.Entries.size(), 1u) << C.Threads;
        EXPECT_EQ(P.Entries[0].Data, ReadFileBytes(A)) << C.Threads;
        if (C.ReleasedBeforeItsTurn) {
            EXPECT_TRUE(Errors.Reports.empty()) << C.Threads;
            ASSERT_EQ(P.Entries.size(), 2u) << C.Threads;
            EXPECT_EQ(P.Entries[1].Data, ReadFileBytes(B)) << C.Threads;
            EXPECT_EQ(Backup.FilesDone(), 2) << C.Threads;
            continue;
        }
        EXPECT_EQ(Errors.Reports, (decltype(Errors.Reports){{1, "Cannot read file"}})) << C.Threads;
        // The archive ends with b.txt's name.
        const std::string Name = LowerCase(B);
        // The name is written before an open error counts, so a file that cannot be opened leaves
        // its name behind with no stamp or data after it.
        ASSERT_GE(Archive.size(), Name.size());
        EXPECT_EQ(StringOf(Bytes(Archive.end() - static_cast<long>(Name.size()), Archive.end())),
                  Name)
            << C.Threads;
        EXPECT_EQ(Backup.FilesDone(), 1) << C.Threads;
    }

    // Locked before the run: the measuring pass's open error leaves Backup itself.
    Backup.OnProgress = nullptr;
    const TFileStream Lock(B, fmOpenReadWrite | fmShareExclusive);
    Errors.Reports.clear();
    // Measuring comes before the archive is created, which is why no x.arc is left. Backup lets
    // the exception through to its caller, whereas BackupToStream turns the same lock into a plain
    // false, and neither reports to OnError.
    EXPECT_THROW(Backup.Backup(Masks({A, B}).get(), Box.Path("x.arc")), EFOpenError);
    EXPECT_FALSE(Backup.Busy());
    EXPECT_FALSE(FileExists(Box.Path("x.arc")));
    TMemoryStream Stream;
    EXPECT_FALSE(Backup.BackupToStream(Masks({A, B}).get(), &Stream));
    EXPECT_TRUE(Errors.Reports.empty());
}

// A file gone by its turn is passed over, also when the read-ahead had it already.
TEST_F(BackupFixture, AFileDeletedDuringTheRunIsPassedOver) {
    const std::string A = Box.Path("a.txt"), B = Box.Path("b.txt"), C = Box.Path("c.txt");
    for (int Threads : {0, 4}) {
        WriteFileBytes(A, textData(40000));
        WriteFileBytes(B, textData(100));
        WriteFileBytes(C, textData(30000, 5));
        Backup.SetCompressionThreads(Threads);
        Backup.OnProgress = [&](TObject*, std::string Name, TPercentage, bool&) {
            // a.txt gives three reports and the file can be deleted once, hence the test for its
            // existence. The files come to 3, 1 and 2 blocks, so few that the read-ahead may hold
            // b.txt by then.
            if (Name == LowerCase(A) && FileExists(B)) {
                EXPECT_TRUE(DeleteFile(B));
            }
        };
        const TParsed P = Parse(ToStream({A, B, C}));
        EXPECT_TRUE(P.Terminated) << Threads;
        ASSERT_EQ(Names(P), (std::vector<std::string>{LowerCase(A), LowerCase(C)})) << Threads;
        EXPECT_EQ(P.Entries[1].Data, ReadFileBytes(C)) << Threads;
        EXPECT_EQ(Backup.FilesDone(), 2) << Threads;
        EXPECT_TRUE(Errors.Reports.empty()) << Threads;
    }
}

// Files that change between measuring and archiving, or while being read: what is archived is
// a consistent prefix of what was there, the archive stays valid and no source is touched by it.
TEST_F(BackupFixture, FilesThatShrinkOrGrowDuringTheRun) {
    const std::string First = Box.Path("first.txt"), Changing = Box.Path("changing.txt");
    // Five full chunks, 81920 bytes. The sizes in the cases lie on either side: 20000 and 32773
    // below, the second ending five bytes into the third chunk, and 120000 above.
    const Bytes Original = textData(5 * 16384, 11);
    struct Case {
        const char* What;
        bool WhileReading; // else between measuring and archiving
        std::int64_t NewSize;
    };
    for (int Threads : {0, 4})
        for (const Case& C :
             {Case{"shrinks before", false, 20000}, Case{"grows before", false, 120000},
              Case{"shrinks while read", true, 2 * 16384 + 5},
              Case{"grows while read", true, 120000}}) {
            // Longer than the read-ahead reaches, so that a change made while it is archived
            // comes before the changing file is opened.
            WriteFileBytes(First, textData(LongerThanReadAhead, 12));
            WriteFileBytes(Changing, Original);
            Backup.SetCompressionThreads(Threads);
            bool Changed = false;
            Backup.OnProgress = [&](TObject*, std::string Name, TPercentage Percent, bool&) {
                // The total was measured before the file changed. When it grows before its turn,
                // 1168576 bytes are archived where 1130496 were measured, which would pass 100
                // percent if the share were not held down.
                EXPECT_GE(Percent, 0);
                EXPECT_LE(Percent, 100);
                const bool Now =
                    C.WhileReading ? Name == LowerCase(Changing) : Name == LowerCase(First);
                if (!Now || Changed) return;
                Changed = true;
                TFileStream File(Changing, fmOpenReadWrite | fmShareDenyNone);
                if (C.NewSize > File.Size()) {
                    File.Seek(0, soFromEnd);
                    // Random bytes, unlike the text before them, so that any taken from the new
                    // tail would show in the comparison.
                    const Bytes More =
                        randomData(static_cast<std::size_t>(C.NewSize - File.Size()));
                    File.WriteBuffer(More.data(), static_cast<std::int64_t>(More.size()));
                } else {
                    File.SetSize(C.NewSize);
                }
            };
            const Bytes Archive = ToStream({First, Changing});
            const TParsed P = Parse(Archive);
            ASSERT_TRUE(P.Terminated) << C.What;
            ASSERT_EQ(P.Entries.size(), 2u) << C.What;
            const Bytes& Got = P.Entries[1].Data;
            if (!C.WhileReading) {
                // Archived as it is when opened.
                EXPECT_EQ(Got, ReadFileBytes(Changing)) << C.What;
            } else if (C.NewSize > static_cast<std::int64_t>(Original.size())) {
                // Only the size it had when opened.
                EXPECT_EQ(Got, Original) << C.What;
            } else {
                // Its data ends where the file did, or further where reading in large pieces
                // and ahead got first: never beyond what it held, never other bytes.
                EXPECT_GE(Got.size(), static_cast<std::size_t>(C.NewSize)) << C.What;
                // The size is tested first, and a longer result stops there: std::equal would
                // otherwise read past the end of Original.
                EXPECT_TRUE(Got.size() <= Original.size() &&
                            std::equal(Got.begin(), Got.end(), Original.begin()))
                    << C.What;
            }
            EXPECT_TRUE(Errors.Reports.empty()) << C.What;
        }
}

TEST_F(BackupFixture, SourcesAreNeverModified) {
    // Incremental mode clears the archive attribute of what it has stored. Through the fake that
    // change does not reach the files, which the second snapshot could otherwise show as altered.
    TFakeArchiveAttribute Attributes;
    for (int i = 0; i < 6; ++i)
        WriteFileBytes(Box.Path("src\\d" + IntToStr(i % 3) + "\\f" + IntToStr(i) + ".bin"),
                       i % 2 ? randomData(30000u * i, i) : textData(20000u * i + 1, i),
                       StampOf(2018, 3, 1 + i, 10, 20, 30));
    const TSnapshot Before = Snapshot(Box.Path("src"));
    // The archive goes beside the source folder, not into it, where its volumes would change the
    // second snapshot.
    CreateDir(Box.Path("out"));
    Backup.SetSaveFileID(true);
    Backup.SetBackupMode(bmIncremental);
    Backup.SetMaxSize(40000);
    // An empty handler leaves Continue true and keeps the dialog for the next disk from coming up.
    Backup.OnNeedDisk = [](TObject*, std::uint16_t, bool&) {};
    ASSERT_TRUE(Backup.Backup(Masks({Box.Path("src\\*.* /s")}).get(), Box.Path("out\\s.arc")));
    Backup.SetMaxSize(0);
    Backup.SetCompressionThreads(3);
    Backup.SetBackupMode(bmAll);
    ToStream({Box.Path("src\\*.* /s")});
    EXPECT_EQ(Snapshot(Box.Path("src")), Before);
}

// Names, stamps and empty files take room too: every volume stays within MaxSize, and the codec
// reads the chain back whole.
TEST_F(BackupFixture, NoVolumeGrowsPastMaxSize) {
    const std::string Long(150, 'n');
    // 1500 names of more than 150 characters are over 225000 bytes without one byte of data, so
    // most of the volumes are filled by names.
    for (int i = 0; i < 1500; ++i)
        WriteFileBytes(Box.Path("src\\" + Long + IntToStr(i)), {});
    WriteFileBytes(Box.Path("src\\data.bin"), randomData(50000));
    const std::int32_t MaxSize = qv2::kMinVolumeSize;
    Backup.SetMaxSize(MaxSize);
    Backup.OnNeedDisk = [](TObject*, std::uint16_t, bool&) {};
    ASSERT_TRUE(Backup.Backup(Masks({Box.Path("src\\*.*")}).get(), Box.Path("v.arc")));
    std::vector<Bytes> Volumes{ReadFileBytes(Box.Path("v.arc"))};
    for (int Disk = 2; FileExists(Box.Path("v." + qv2::volumeDigits(Disk))); ++Disk)
        Volumes.push_back(ReadFileBytes(Box.Path("v." + qv2::volumeDigits(Disk))));
    ASSERT_GT(Volumes.size(), 20u);
    for (std::size_t i = 0; i < Volumes.size(); ++i)
        EXPECT_LE(Volumes[i].size(), static_cast<std::size_t>(MaxSize)) << "volume " << i + 1;
    const TParsed Read = Parse(Volumes);
    EXPECT_TRUE(Read.Terminated);
    ASSERT_EQ(Read.Entries.size(), 1501u);
    const auto Data = std::find_if(Read.Entries.begin(), Read.Entries.end(),
                                   [](const TEntry& E) { return E.Name.ends_with("data.bin"); });
    ASSERT_NE(Data, Read.Entries.end());
    EXPECT_EQ(Data->Data, randomData(50000));
}

// The digits of volume names repeat after 999: the run stops before volume 1002 would take the
// place of volume 2, which stays as written.
TEST_F(BackupFixture, ARunNeverOverwritesItsOwnEarlierVolume) {
    // 1005 chunks at one a volume, with none in volume 1, would take 1006 volumes. Volume 1002
    // would again have the digits 002, so the run has to end after 1001.
    const Bytes Data = randomData(1005 * 16384);
    WriteFileBytes(Box.Path("src\\big.bin"), Data);
    Backup.SetMaxSize(qv2::kMinVolumeSize); // one block per continuation volume
    // Zlib's level 0 stores a chunk as it is, so the size of a block does not depend on how well
    // the data would compress.
    Backup.SetCompressionLevel(backup::clNone);
    Backup.OnNeedDisk = [](TObject*, std::uint16_t, bool&) {};
    EXPECT_FALSE(Backup.Backup(Masks({Box.Path("src\\big.bin")}).get(), Box.Path("v.arc")));
    ASSERT_EQ(Errors.Reports.size(), 1u);
    EXPECT_EQ(Errors.Reports[0].first, beCannotWriteArchive);
    // The report carries just the general code for a failed write; VolumeClash gives the name of
    // the file that stood in the way.
    EXPECT_EQ(Backup.VolumeClash(), Box.Path("v.002"));
    EXPECT_TRUE(FileExists(Box.Path("v.000"))); // volume 1000
    const TParsed Read =
        Parse({ReadFileBytes(Box.Path("v.arc")), ReadFileBytes(Box.Path("v.002"))});
    ASSERT_EQ(Read.Entries.size(), 1u);
    // Volume 1 holds no block, volume 2 the first chunk.
    EXPECT_EQ(Read.Entries[0].Data, Bytes(Data.begin(), Data.begin() + 16384));
    // The last volume written (1001) ends with its segment: no record leads back to volume 2.
    Bytes Last = ReadFileBytes(Box.Path("v.001"));
    ASSERT_GE(Last.size(), 4u);
    EXPECT_EQ(Bytes(Last.end() - 4, Last.end()), Bytes(4, 0));

    // A set that does lead back (left so by an earlier version) ends the restore with an error
    // that says so, instead of restoring without end.
    const Bytes Record = Builder().str("NEXT:DISK002").build();
    // Appended to a volume that ends with its terminator, the record makes volume 1001 go on at
    // v.002, so a reader that follows it would go round through volumes 2 to 1001.
    Last.insert(Last.end(), Record.begin(), Record.end());
    WriteFileBytes(Box.Path("v.001"), Last);
    try {
        // The error is expected as an exception that leaves Restore, and Busy has to be false
        // again afterwards. Reaching the next line means that the call came back.
        Backup.Restore(Box.Path("v.arc"), Box.Path("out"));
        ADD_FAILURE() << "the restore went round the set";
    } catch (const Exception& Error) {
        EXPECT_NE(std::string(Error.what())
                      .find("goes back to " + Box.Path("v.002") +
                            ", its volume 2, where volume 1002 should"),
                  std::string::npos)
            << Error.what();
    }
    EXPECT_FALSE(Backup.Busy());
}

// Folder links that lead back up the tree (d\up -> .., d\self -> ..\d) are not followed by the
// search of subfolders: the run ends, each link is named, and every real file is in once.
TEST_F(BackupFixture, FolderLinksThatLoopAreNamedAndNotFollowed) {
    WriteFileBytes(Box.Path("src\\d\\a.txt"), bytesOf("a"));
    WriteFileBytes(Box.Path("src\\d\\deep\\b.txt"), bytesOf("b"));
    if (!MakeSymbolicLink("..", Box.Path("src\\d\\up")) ||
        !MakeSymbolicLink("../d", Box.Path("src\\d\\self")))
        GTEST_SKIP() << "links are made through Wine";
    std::vector<std::string> LeftOut;
    Backup.OnFileLeftOut = [&](TObject*, const std::string& Name, const std::string& Reason) {
        LeftOut.push_back(ExtractFileName(Name) + ": " + Reason);
    };
    const TParsed P = Parse(ToStream({Box.Path("src\\*.* /s")}));
    EXPECT_TRUE(P.Terminated);
    EXPECT_EQ(Names(P),
              (std::vector<std::string>{Stored("src\\d\\deep\\b.txt"), Stored("src\\d\\a.txt")}));
    EXPECT_EQ(P.Count, 2);
    const std::string Reason =
        "is a link to a folder (or a junction), which the search of subfolders does not follow";
    // Sorted because the order in which the search meets the two links is not fixed.
    std::sort(LeftOut.begin(), LeftOut.end());
    EXPECT_EQ(LeftOut, (std::vector<std::string>{"self: " + Reason, "up: " + Reason}));
    // Without a handler the run ends just the same.
    Backup.OnFileLeftOut = nullptr;
    EXPECT_EQ(Parse(ToStream({Box.Path("src\\*.* /s")})).Entries.size(), 2u);
}

// A file deleted after the header was written is named, and the header's count and total are
// those of the files in the archive, whether it is a stream, one file or a chain of volumes.
TEST_F(BackupFixture, AFileDeletedDuringTheRunIsNamedAndTheHeaderMatches) {
    const std::string A = Box.Path("a.bin"), B = Box.Path("b.txt"), C = Box.Path("c.txt");
    std::vector<std::string> LeftOut;
    Backup.OnFileLeftOut = [&](TObject*, const std::string& Name, const std::string& Reason) {
        LeftOut.push_back(Name + ": " + Reason);
    };
    Backup.OnProgress = [&](TObject*, std::string Name, TPercentage, bool&) {
        if (Name == LowerCase(A) && FileExists(B)) {
            EXPECT_TRUE(DeleteFile(B));
        }
    };
    Backup.OnNeedDisk = [](TObject*, std::uint16_t, bool&) {};
    const std::string Archive = Box.Path("out\\d.arc");
    CreateDir(Box.Path("out"));
    // -1 is a mark for the stream round and does not reach SetMaxSize; 0 writes one file and 20000
    // a chain. The order matters: were 20000 to come before 0, a leftover d.002 could be counted
    // among the volumes of the single file.
    for (const std::int32_t MaxSize : {-1, 0, 20000}) {
        WriteFileBytes(A, randomData(50000, 1));
        WriteFileBytes(B, textData(777));
        WriteFileBytes(C, textData(3000, 2));
        LeftOut.clear();
        TParsed P;
        if (MaxSize < 0) {
            P = Parse(ToStream({A, B, C}));
        } else {
            Backup.SetMaxSize(MaxSize);
            ASSERT_TRUE(Backup.Backup(Masks({A, B, C}).get(), Archive));
            std::vector<Bytes> Volumes{ReadFileBytes(Archive)};
            for (int Disk = 2; FileExists(Box.Path("out\\d." + qv2::volumeDigits(Disk))); ++Disk)
                Volumes.push_back(ReadFileBytes(Box.Path("out\\d." + qv2::volumeDigits(Disk))));
            EXPECT_EQ(Volumes.size() > 1, MaxSize > 0);
            P = Parse(Volumes);
        }
        EXPECT_TRUE(P.Terminated) << MaxSize;
        EXPECT_EQ(Names(P), (std::vector<std::string>{LowerCase(A), LowerCase(C)})) << MaxSize;
        EXPECT_EQ(P.Count, 2) << MaxSize;
        // 50000 + 3000. The measuring pass had also seen the 777 bytes of b.txt, so a header left
        // as first written would say 53777 and 3 files.
        EXPECT_EQ(P.Total, 53000) << MaxSize;
        EXPECT_EQ(LeftOut, std::vector<std::string>{B + ": was deleted during the run"});
    }
    EXPECT_TRUE(Errors.Reports.empty());
}

// On the real file system: where the archive attribute does not stay cleared (Wine keeps none),
// the run says so with the first such file; where it does, it says nothing.
TEST_F(BackupFixture, AnArchiveAttributeThatDoesNotStickIsReported) {
    const std::string A = Box.Path("a.txt"), B = Box.Path("b.txt");
    WriteFileBytes(A, bytesOf("a"));
    WriteFileBytes(B, bytesOf("b"));
    SetFileAttributesA(A.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    SetFileAttributesA(B.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    Backup.SetBackupMode(bmIncremental);
    ASSERT_TRUE(Backup.Backup(Masks({A, B}).get(), Box.Path("inc.arc")));
    // Read from the real file system after the run, so the expectation adapts to it: an empty
    // string where the attribute stays cleared, and otherwise the path of a.txt, the first file
    // stored, not that of b.txt.
    const bool Sticks = (GetFileAttributesA(A.c_str()) & FILE_ATTRIBUTE_ARCHIVE) == 0;
    EXPECT_EQ(Backup.ArchiveFlagKept(), Sticks ? std::string() : A);
}

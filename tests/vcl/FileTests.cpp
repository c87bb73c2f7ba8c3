/*
 * Tests the file routines on real files: splitting and expanding names, making and removing
 * folders, handles, packed dates, attributes and directory searches. Most tests work in a
 * TTempFolder, whose path ends in a backslash and which joins names with the / operator. Searches
 * follow one pattern: FindFirst, FindNext while the result is 0, then FindClose. Two pieces of
 * process-wide state, the current folder and the attribute access object, are swapped by some
 * tests and have to be put back before the test ends.
 */
#include "IoSupport.h"
#include "vcl/Classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

TEST(FileNames, Parts) {
    EXPECT_EQ(ExtractFilePath("C:\\data\\file.txt"), "C:\\data\\");
    EXPECT_EQ(ExtractFilePath("file.txt"), "");
    // The colon ends the path part too, because "C:file.txt" is relative to the current folder of
    // drive C.
    EXPECT_EQ(ExtractFilePath("C:file.txt"), "C:");
    EXPECT_EQ(ExtractFileDir("C:\\data\\file.txt"), "C:\\data");
    // A root keeps its backslash: "C:" alone would mean the current folder of that drive. Other
    // folders lose it, as in the line above.
    EXPECT_EQ(ExtractFileDir("C:\\file.txt"), "C:\\");
    EXPECT_EQ(ExtractFileDir("\\file.txt"), "\\");
    EXPECT_EQ(ExtractFileName("C:\\data\\file.txt"), "file.txt");
    EXPECT_EQ(ExtractFileName("C:\\data\\"), "");
    // The extension starts at the last dot, and a dot counts only after the last backslash, so
    // "da.ta" in the next check gives none.
    EXPECT_EQ(ExtractFileExt("C:\\data\\file.tar.gz"), ".gz");
    EXPECT_EQ(ExtractFileExt("C:\\da.ta\\file"), "");
    EXPECT_EQ(ChangeFileExt("C:\\data\\disk.qv2", ".002"), "C:\\data\\disk.002");
    // With no extension to replace, the new one is appended; the dot in the folder name must not
    // be taken for its start.
    EXPECT_EQ(ChangeFileExt("C:\\da.ta\\disk", ".002"), "C:\\da.ta\\disk.002");
    EXPECT_EQ(ChangeFileExt("a.txt", ""), "a");
    EXPECT_EQ(IncludeTrailingBackslash("C:\\data"), "C:\\data\\");
    EXPECT_EQ(IncludeTrailingBackslash("C:\\data\\"), "C:\\data\\");
    EXPECT_EQ(ExcludeTrailingBackslash("C:\\data\\"), "C:\\data");
}

TEST(FileNames, ExpandFileNameResolvesDots) {
    EXPECT_EQ(ExpandFileName("C:\\a\\b\\..\\c\\.\\d.txt"), "C:\\a\\c\\d.txt");
    // The second ".." has nothing left to remove and stays at the root instead of failing.
    EXPECT_EQ(ExpandFileName("C:\\a\\..\\..\\x"), "C:\\x");
    TTempFolder Dir;
    // Relative names resolve against the process's current folder, so the test moves into Dir. It
    // must move back before Dir goes out of scope, as Windows does not remove a folder that is
    // some process's current one.
    std::string Saved = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(Dir.Path()));
    // Compared in lower case, since the system may spell the current folder in another case than
    // Dir does.
    EXPECT_EQ(LowerCase(ExpandFileName("sub\\..\\f.txt")), LowerCase(Dir / "f.txt"));
    // An empty name expands to the current folder itself. The backslash is added because
    // Dir.Path() ends in one.
    EXPECT_EQ(LowerCase(IncludeTrailingBackslash(ExpandFileName(""))), LowerCase(Dir.Path()));
    SetCurrentDir(Saved);
}

TEST(Files, FoldersAndFiles) {
    TTempFolder Dir;
    std::string Deep = Dir / "a\\b\\c";
    EXPECT_FALSE(DirectoryExists(Deep));
    // Creates a, b and c in one call; the trailing backslash must not count as one more, nameless
    // level.
    EXPECT_TRUE(ForceDirectories(Deep + "\\"));
    EXPECT_TRUE(DirectoryExists(Dir / "a\\b"));
    EXPECT_TRUE(DirectoryExists(Deep));
    EXPECT_TRUE(ForceDirectories(Deep)); // already there
    EXPECT_THROW(ForceDirectories(""), EInOutError);
    EXPECT_FALSE(FileExists(Deep)); // a folder is not a file

    WriteTextFile(Deep + "\\f.txt", "x");
    EXPECT_TRUE(FileExists(Deep + "\\f.txt"));
    EXPECT_FALSE(DirectoryExists(Deep + "\\f.txt"));
    // A file in the way stops ForceDirectories.
    EXPECT_FALSE(ForceDirectories(Deep + "\\f.txt\\sub"));
    EXPECT_FALSE(RemoveDir(Deep)); // not empty
    EXPECT_TRUE(RenameFile(Deep + "\\f.txt", Deep + "\\g.txt"));
    EXPECT_FALSE(FileExists(Deep + "\\f.txt"));
    EXPECT_EQ(ReadTextFile(Deep + "\\g.txt"), "x");
    // The file goes first so that RemoveDir can succeed. The second delete shows that a file no
    // longer there is reported as false, not raised.
    EXPECT_TRUE(DeleteFile(Deep + "\\g.txt"));
    EXPECT_FALSE(DeleteFile(Deep + "\\g.txt"));
    EXPECT_TRUE(RemoveDir(Deep));
    EXPECT_FALSE(DirectoryExists(Deep));
    EXPECT_TRUE(CreateDir(Deep));
    // Unlike ForceDirectories, CreateDir reports false for a folder that already exists.
    EXPECT_FALSE(CreateDir(Deep));
}

// Every routine takes a path past MAX_PATH characters, with or without "\\?\".
TEST(Files, PathsPastMaxPath) {
    TTempFolder Dir;
    std::string Deep = Dir.Path();
    // Each pass adds 51 characters, so the path ends up beyond MAX_PATH (260), while every single
    // name stays at 50, well within the 255 a file system commonly allows.
    while (Deep.size() < 300)
        Deep += std::string(50, 'p') + "\\";
    for (const std::string& Prefix : {std::string(), std::string("\\\\?\\")}) {
        // The suffix is the prefix length, 0 or 4, so the two rounds use separate folders, f0 and
        // f4.
        const std::string Folder = Prefix + Deep + "f" + IntToStr(static_cast<int>(Prefix.size()));
        EXPECT_TRUE(ForceDirectories(Folder)) << Folder;
        EXPECT_TRUE(DirectoryExists(Folder));
        WriteTextFile(Folder + "\\a.txt", "long");
        EXPECT_TRUE(FileExists(Folder + "\\a.txt"));
        EXPECT_NE(FileAge(Folder + "\\a.txt"), -1);
        // The seconds are even because the packed date stores them in steps of two; 5 would not
        // read back as 5.
        EXPECT_EQ(FileSetDate(Folder + "\\a.txt", EncodeFileDate(2020, 1, 2, 3, 4, 6)), 0);
        EXPECT_EQ(FileAge(Folder + "\\a.txt"), EncodeFileDate(2020, 1, 2, 3, 4, 6));
        TSearchRec Rec;
        ASSERT_EQ(FindFirst(Folder + "\\*.txt", faAnyFile, Rec), 0);
        EXPECT_EQ(Rec.Name, "a.txt");
        // An open search holds a handle on the folder, which would get in the way of RemoveDir
        // below.
        FindClose(Rec);
        EXPECT_TRUE(RenameFile(Folder + "\\a.txt", Folder + "\\b.txt"));
        EXPECT_EQ(ReadTextFile(Folder + "\\b.txt"), "long");
        EXPECT_EQ(FileSetAttr(Folder + "\\b.txt", faReadOnly), 0);
        EXPECT_EQ(FileGetAttr(Folder + "\\b.txt") & faReadOnly, faReadOnly);
        // Windows refuses to delete a read-only file, so the attribute has to be cleared before
        // DeleteFile.
        EXPECT_EQ(FileSetAttr(Folder + "\\b.txt", 0), 0);
        EXPECT_TRUE(DeleteFile(Folder + "\\b.txt"));
        EXPECT_TRUE(RemoveDir(Folder));
    }
}

// Names go between a code page and UTF-16 exactly, or say that they did not: no look-alike
// letter stands in for one the code page lacks, and bytes that are no text are told.
TEST(FileNames, CodePageConversionsSayWhenTheyAreNotExact) {
    // Each row gives UTF-16 text, a code page, the bytes expected and whether they stand for the
    // text exactly. Characters the page lacks become "?", and a lone surrogate becomes the UTF-8
    // form of U+FFFD, EF BF BD. The d after \xF3 is written \x64 because a plain d would be read
    // as one more hex digit of the escape.
    const struct {
        std::wstring Wide;
        unsigned CodePage;
        std::string Narrow;
        bool Exact;
    } Cases[] = {
        {L"caf\u00E9", 1252, "caf\xE9", true},
        {L"caf\u00E9", CP_UTF8, "caf\xC3\xA9", true},
        {L"\u0142\u00F3d\u017A", 1252, "?\xF3\x64?", false}, // no "l" for the barred l
        {L"\u041A\u0438", 1251, "\xCA\xE8", true},
        {L"\u041A\u0438", 1252, "??", false},
        {L"smile \U0001F600", CP_UTF8, "smile \xF0\x9F\x98\x80", true},
        {L"lone \xD800", CP_UTF8, "lone \xEF\xBF\xBD", false},
    };
    for (const auto& C : Cases) {
        // Preset to the opposite of what is expected, so a conversion that forgets to write the
        // flag fails the check.
        bool Exact = !C.Exact;
        EXPECT_EQ(NarrowFileName(C.Wide, C.CodePage, &Exact), C.Narrow) << C.Narrow;
        EXPECT_EQ(Exact, C.Exact) << C.Narrow;
        // An inexact result has lost characters and cannot lead back to the wide text, so the way
        // back is tried for exact rows alone.
        if (!C.Exact) continue;
        EXPECT_EQ(WideFileName(C.Narrow, C.CodePage, &Exact), C.Wide) << C.Narrow;
        EXPECT_TRUE(Exact) << C.Narrow;
    }
    bool Exact = true;
    // In UTF-8 the byte E9 opens a three-byte sequence. The text ends there, so the byte is no
    // character and becomes U+FFFD.
    EXPECT_EQ(WideFileName("caf\xE9", CP_UTF8, &Exact), L"caf\uFFFD");
    EXPECT_FALSE(Exact);
}

// A folder that cannot be made leaves the creation's error, not that of the look for the folder
// that follows it (which finds nothing, and would say "not found" for every cause). Linux's
// /sys, seen through Wine, is a file system where nobody makes folders.
TEST(Files, ForceDirectoriesLeavesTheReasonOfTheFailedCreation) {
    if (!DirectoryExists("Z:\\sys\\kernel")) GTEST_SKIP() << "needs Linux's /sys through Wine";
    EXPECT_FALSE(ForceDirectories("Z:\\sys\\kel-test\\sub"));
    // Read straight after the call, because any further system call may overwrite the thread's
    // last error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(Files, ForceDirectoriesRelativeAndOnAMissingDrive) {
    TTempFolder Dir;
    std::string Saved = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(Dir.Path()));
    EXPECT_TRUE(ForceDirectories("r\\s"));
    EXPECT_TRUE(ForceDirectories("r\\t\\..\\u"));
    SetCurrentDir(Saved);
    EXPECT_TRUE(DirectoryExists(Dir / "r\\s"));
    EXPECT_TRUE(DirectoryExists(Dir / "r\\u"));
    EXPECT_FALSE(DirectoryExists(Dir / "r\\t"));
    DWORD Drives = GetLogicalDrives();
    char Unused = 'Z';
    // Bit 0 of the mask is drive A, so Z is bit 25. The loop walks down from Z past drives in use
    // and stops at the first free letter, or at D at the latest.
    while (Unused > 'D' && (Drives & (1u << (Unused - 'A'))))
        --Unused;
    EXPECT_FALSE(ForceDirectories(std::string(1, Unused) + ":\\no\\drive"));
}

TEST(Files, TemporaryFileNames) {
    std::string Temp = GetTempDirectory();
    EXPECT_EQ(Temp.back(), '\\');
    EXPECT_TRUE(DirectoryExists(Temp));
    std::string A = CreateTempFileName("FID");
    std::string B = CreateTempFileName("FID");
    // The first name is already taken by its empty file when the second is asked for, so the two
    // cannot be equal.
    EXPECT_NE(A, B);
    EXPECT_TRUE(FileExists(A)); // reserved as an empty file
    EXPECT_EQ(LowerCase(ExtractFilePath(A)), LowerCase(Temp));
    EXPECT_EQ(UpperCase(ExtractFileName(A).substr(0, 3)), "FID");
    DeleteFile(A);
    DeleteFile(B);
    TTempFolder Dir;
    std::string C = CreateTempFileName("x", Dir.Path());
    EXPECT_EQ(ExtractFilePath(C), Dir.Path());
    // A folder that does not exist raises an error; no other folder is used in its place.
    EXPECT_THROW(CreateTempFileName("x", Dir / "missing\\"), EInOutError);
}

TEST(Files, HandlesReadWriteSeek) {
    TTempFolder Dir;
    std::string Name = Dir / "h.bin";
    EXPECT_EQ(FileOpen(Name, fmOpenRead), InvalidHandleValue);
    THandle H = FileCreate(Name);
    ASSERT_NE(H, InvalidHandleValue);
    EXPECT_EQ(FileWrite(H, "abcdef", 6), 6);
    // The last argument is the origin: 0 the start, 1 the current position, 2 the end. Here 6 - 2
    // = 4, which leaves two bytes to read.
    EXPECT_EQ(FileSeek(H, -2, 2), 4);
    char Buffer[8] = {};
    // Asking for 8 bytes yields the 2 that remain. The zeroed buffer supplies the terminator that
    // the string comparison needs.
    EXPECT_EQ(FileRead(H, Buffer, 8), 2);
    EXPECT_STREQ(Buffer, "ef");
    EXPECT_EQ(FileSeek(H, 1, 0), 1);
    EXPECT_EQ(FileSeek(H, 1, 1), 2);
    // An unknown origin gives -1, like the other failures of these handle routines.
    EXPECT_EQ(FileSeek(H, 0, 7), -1);
    FileClose(H);
    H = FileOpen(Name, fmOpenRead | fmShareDenyNone);
    ASSERT_NE(H, InvalidHandleValue);
    EXPECT_EQ(FileWrite(H, "x", 1), -1); // opened for reading only
    FileClose(H);
    EXPECT_EQ(FileOpen(Name, 0x0003), InvalidHandleValue); // no such access mode
}

TEST(FileDates, PackedFormRoundTrips) {
    int Date = EncodeFileDate(2024, 2, 29, 13, 45, 58);
    // The date is the high word, the time the low one. 2024 - 1980 = 44, so the high word is 44 *
    // 512 + 2 * 32 + 29 = 22621. The time is 13 * 2048 + 45 * 32 + 29 = 28093, where the last 29
    // is 58 seconds halved. Odd seconds would lose one, which is why the dates in these tests have
    // even ones.
    EXPECT_EQ(static_cast<unsigned>(Date),
              (((2024u - 1980) << 9 | 2 << 5 | 29) << 16) | (13 << 11 | 45 << 5 | 29));
    int Y, Mo, D, H, Mi, S;
    DecodeFileDate(Date, Y, Mo, D, H, Mi, S);
    EXPECT_EQ(std::vector<int>({Y, Mo, D, H, Mi, S}), std::vector<int>({2024, 2, 29, 13, 45, 58}));

    TTempFolder Dir;
    std::string Name = Dir / "dated.txt";
    WriteTextFile(Name, "x");
    EXPECT_NE(FileAge(Name), -1);
    EXPECT_EQ(FileAge(Dir / "missing.txt"), -1);
    EXPECT_EQ(FileAge(ExcludeTrailingBackslash(Dir.Path())), -1); // a folder has no file age

    // Setting a date through a handle needs write access, hence fmOpenReadWrite.
    THandle F = FileOpen(Name, fmOpenReadWrite);
    ASSERT_NE(F, InvalidHandleValue);
    EXPECT_EQ(FileSetDate(F, Date), 0);
    EXPECT_EQ(FileGetDate(F), Date);
    FileClose(F);
    EXPECT_EQ(FileAge(Name), Date);

    int Older = EncodeFileDate(1999, 12, 31, 23, 59, 58);
    EXPECT_EQ(FileSetDate(Name, Older), 0);
    EXPECT_EQ(FileAge(Name), Older);
    // FileSetDate reports failure by a nonzero result, where FileAge uses -1.
    EXPECT_NE(FileSetDate(Dir / "missing.txt", Older), 0);
    TSearchRec R;
    ASSERT_EQ(FindFirst(Name, faAnyFile, R), 0);
    EXPECT_EQ(R.Time, Older);
    FindClose(R);
}

namespace {
// Collects the names a search finds. A set is returned because the file system decides the order
// of the results. When nothing matches, FindFirst gives a nonzero code, the loop body is skipped
// and the set stays empty; FindClose is called in that case too.
std::set<std::string> List(const std::string& Path, int Attr) {
    std::set<std::string> Names;
    TSearchRec F;
    for (int R = FindFirst(Path, Attr, F); R == 0; R = FindNext(F))
        Names.insert(F.Name);
    FindClose(F);
    return Names;
}
using Names = std::set<std::string>;
} // namespace

TEST(FindFirst, AttributeFilters) {
    TTempFolder Dir;
    WriteTextFile(Dir / "plain.txt", "12345");
    WriteTextFile(Dir / "ro.txt", "");
    WriteTextFile(Dir / "hidden.txt", "");
    WriteTextFile(Dir / "system.dat", "");
    CreateDir(Dir / "sub");
    ASSERT_EQ(FileSetAttr(Dir / "ro.txt", faReadOnly), 0);
    ASSERT_EQ(FileSetAttr(Dir / "hidden.txt", faHidden), 0);
    ASSERT_EQ(FileSetAttr(Dir / "system.dat", faSysFile), 0);
    EXPECT_TRUE(FileGetAttr(Dir / "ro.txt") & faReadOnly);
    EXPECT_TRUE(FileGetAttr(Dir / "sub") & faDirectory);
    EXPECT_EQ(FileGetAttr(Dir / "missing"), -1);

    // Attr adds kinds of entries to the plain files and does not restrict the result to them.
    // Read-only files count as plain, so ro.txt shows up with 0, and adding faReadOnly or
    // faArchive changes nothing.
    EXPECT_EQ(List(Dir / "*", 0), (Names{"plain.txt", "ro.txt"}));
    EXPECT_EQ(List(Dir / "*", faReadOnly | faArchive), (Names{"plain.txt", "ro.txt"}));
    EXPECT_EQ(List(Dir / "*", faHidden), (Names{"plain.txt", "ro.txt", "hidden.txt"}));
    EXPECT_EQ(List(Dir / "*", faHidden | faSysFile),
              (Names{"plain.txt", "ro.txt", "hidden.txt", "system.dat"}));
    // Asking for folders also brings the "." and ".." entries, so callers that walk a tree have to
    // skip them.
    EXPECT_EQ(List(Dir / "*", faDirectory), (Names{".", "..", "sub", "plain.txt", "ro.txt"}));
    EXPECT_EQ(List(Dir / "*", faAnyFile),
              (Names{".", "..", "sub", "plain.txt", "ro.txt", "hidden.txt", "system.dat"}));
    EXPECT_EQ(List(Dir / "*.txt", 0), (Names{"plain.txt", "ro.txt"}));
    EXPECT_EQ(List(Dir / "*.none", faAnyFile), Names{});

    TSearchRec F;
    ASSERT_EQ(FindFirst(Dir / "plain.*", 0, F), 0);
    EXPECT_EQ(F.Name, "plain.txt");
    EXPECT_EQ(F.Size, 5);
    EXPECT_EQ(F.Time, FileAge(Dir / "plain.txt"));
    EXPECT_EQ(F.Attr & faDirectory, 0);
    // The end of a search is a system error code, not -1 or false, and can so be told from a real
    // failure such as the missing path below.
    EXPECT_EQ(FindNext(F), ERROR_NO_MORE_FILES);
    FindClose(F);
    EXPECT_EQ(FindFirst(Dir / "missing\\*", faAnyFile, F), ERROR_PATH_NOT_FOUND);
    // A failed FindFirst leaves the record with an invalid handle, so there is no search to close
    // here.
    EXPECT_EQ(F.FindHandle, InvalidHandleValue);
    // Makes ro.txt deletable again, as a read-only file would stand in the way of clearing the
    // folder.
    FileSetAttr(Dir / "ro.txt", 0);
}

namespace {
// Keeps attributes in a table, as a test of incremental backup needs them.
class TFakeAttributes : public TFileAttributeAccess {
public:
    std::map<std::string, int> Table;
    // A name that was not set through SetAttr falls through to the real attributes. Keys are in
    // lower case because Windows file names ignore case.
    int GetAttr(const std::string& FileName) override {
        auto It = Table.find(LowerCase(FileName));
        return It == Table.end() ? TFileAttributeAccess::GetAttr(FileName) : It->second;
    }
    // Writes to the table alone and leaves the file untouched; 0 reports success.
    int SetAttr(const std::string& FileName, int Attr) override {
        Table[LowerCase(FileName)] = Attr;
        return 0;
    }
};
} // namespace

TEST(FileAttributes, TheSeamServesGetSetAndFindFirst) {
    TTempFolder Dir;
    WriteTextFile(Dir / "a.txt", "");
    WriteTextFile(Dir / "b.txt", "");
    TFakeAttributes Fake;
    // The replacement is global and Fake is a local, so Previous has to be installed again before
    // this test returns.
    TFileAttributeAccess* Previous = SetFileAttributeAccess(&Fake);
    // The inner FileGetAttr still reads the real attributes, as the table is empty. The result
    // without faArchive is then stored, and later reads come from the table.
    EXPECT_EQ(FileSetAttr(Dir / "a.txt", FileGetAttr(Dir / "a.txt") & ~faArchive), 0);
    EXPECT_EQ(FileGetAttr(Dir / "a.txt") & faArchive, 0);
    FileSetAttr(Dir / "b.txt", faArchive | faHidden);

    std::map<std::string, int> Seen;
    TSearchRec F;
    for (int R = FindFirst(Dir / "*.txt", faHidden, F); R == 0; R = FindNext(F))
        Seen[F.Name] = F.Attr;
    FindClose(F);
    EXPECT_EQ(Seen.at("a.txt") & faArchive, 0);
    // Full equality holds because b.txt's value comes whole from the table, so FindFirst must
    // report the replaced attributes and not those it read from disk.
    EXPECT_EQ(Seen.at("b.txt"), faArchive | faHidden);
    // The fake hides b.txt from a listing that does not ask for hidden files.
    EXPECT_EQ(List(Dir / "*.txt", 0), Names{"a.txt"});

    EXPECT_EQ(SetFileAttributeAccess(Previous), &Fake);
    // b.txt was hidden in the table alone, so it appears again once the fake is out.
    EXPECT_EQ(List(Dir / "*.txt", 0), (Names{"a.txt", "b.txt"})); // the system's view again
}

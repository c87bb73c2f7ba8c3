// File names in any language and paths past 260 characters through the component, in a program
// whose code page is UTF-8 (its manifest): what a program must do for names that no single-byte
// code page holds.
#include "Support.h"

#include "backup.h"

#include <gtest/gtest.h>

using namespace backuptest;

namespace {

// One name per script: letters with accents, Cyrillic, Greek, CJK, a character outside the
// basic plane (two UTF-16 units), right-to-left Hebrew.
const std::vector<std::string> ScriptNames{
    "Crème brûlée", "Кириллица", "Ελληνικά", "漢字とかな", "smile 😀", "עברית",
};

// The length of Path in characters as the system counts them (UTF-16 units).
std::size_t SystemLength(const std::string& Path) {
    return WideFileName(Path).size();
}

// Folders below Root whose path passes 300 characters, in CJK (one UTF-16 unit, three bytes
// each): the limits counted in characters and in bytes are both passed.
std::string DeepFolder(const std::string& Root) {
    std::string Path = Root;
    for (int Level = 0; SystemLength(Path) < 300; ++Level)
        Path += "深い階層のフォルダー" + IntToStr(Level) + "\\";
    return Path;
}

struct AnyLanguage : testing::Test {
    TSandbox Box;
    TBackupFile Backup{nullptr};
    TErrorLog Errors;
    std::vector<std::string> LeftOut, Refused;
    AnyLanguage() {
        Errors.Attach(Backup);
        Backup.OnFileLeftOut = [this](TObject*, const std::string& Name, const std::string& Why) {
            LeftOut.push_back(Name + ": " + Why);
        };
        Backup.OnFileRefused = [this](TObject*, const std::string& Name, const std::string& Why) {
            Refused.push_back(Name + ": " + Why);
        };
    }
};

} // namespace

TEST_F(AnyLanguage, FilesAndFoldersInEveryScriptAndPastThreeHundredCharactersRoundTrip) {
    ASSERT_EQ(GetACP(), static_cast<UINT>(CP_UTF8)) << "the manifest sets the code page";
    int Day = 1;
    for (const std::string& Name : ScriptNames)
        WriteFileBytes(Box.Path("src\\" + Name + "\\" + Name + ".txt"), bytesOf("data of " + Name),
                       StampOf(2021, 3, Day++, 10, 20, 30));
    const std::string Deep = DeepFolder(Box.Path("src\\"));
    const std::string DeepFile = Deep + "עברית 😀.txt";
    ASSERT_GT(SystemLength(DeepFile), 300u);
    WriteFileBytes(DeepFile, textData(40000, 1), StampOf(2022, 1, 2, 3, 4, 6));
    const TSnapshot Source = Snapshot(Box.Path("src"));
    ASSERT_EQ(Source.size(), ScriptNames.size() + 1);

    ASSERT_TRUE(Backup.Backup(Masks({Box.Path("src\\*.* /s")}).get(), Box.Path("a.qv")));
    EXPECT_EQ(LeftOut, std::vector<std::string>{});
    EXPECT_EQ(Backup.FilesDone(), static_cast<int>(Source.size()));

    // Into a fresh folder, then again over what the first run put there: both go through the
    // temporaries beside each target, at the deep one too.
    Backup.SetRestoreFullPath(true);
    const std::string Stored = LowerCase(Box.Path("src\\")).substr(3);
    for (int Round = 0; Round < 2; ++Round) {
        ASSERT_TRUE(Backup.Restore(Box.Path("a.qv"), Box.Path("out"))) << Round;
        EXPECT_EQ(Refused, std::vector<std::string>{});
        TSnapshot Expected;
        for (const auto& [Name, State] : Source)
            Expected[LowerCase(Stored) + Name] = State;
        EXPECT_EQ(Snapshot(Box.Path("out")), Expected) << Round;
    }
    EXPECT_TRUE(Errors.Reports.empty());
}

// An archive written in code page 1252 holds "é" as the one byte E9, which is no UTF-8: named by
// its code page it comes back exactly; read as the code page in use it is refused and named,
// never created under U+FFFD.
TEST_F(AnyLanguage, AnArchiveOfAnotherCodePageRestoresItsNamesExactly) {
    const int Stamp = StampOf(2019, 8, 7, 6, 5, 4);
    WriteFileBytes(Box.Path("1252.qv"), Builder()
                                            .header("", 2, 2)
                                            .file("c:\\caf\xE9\\na\xEFve.txt", Stamp, bytesOf("a"))
                                            .file("c:\\plain.txt", Stamp, bytesOf("b"))
                                            .i32(0)
                                            .build());
    Backup.SetRestoreFullPath(true);
    std::vector<std::string> Offered;
    Backup.OnRestoreFile = [&](TObject*, std::string& Name, std::int32_t, bool&) {
        Offered.push_back(Name);
    };

    EXPECT_TRUE(Backup.Restore(Box.Path("1252.qv"), Box.Path("as-utf8")));
    ASSERT_EQ(Refused.size(), 1u);
    EXPECT_NE(Refused[0].find("no text of code page 65001"), std::string::npos) << Refused[0];
    EXPECT_EQ(Snapshot(Box.Path("as-utf8")), (TSnapshot{{"plain.txt", {bytesOf("b"), Stamp}}}));

    Refused.clear();
    Offered.clear();
    Backup.SetRestoreCodePage(1252);
    EXPECT_TRUE(Backup.Restore(Box.Path("1252.qv"), Box.Path("as-1252")));
    EXPECT_EQ(Refused, std::vector<std::string>{});
    EXPECT_EQ(Snapshot(Box.Path("as-1252")), (TSnapshot{{"café\\naïve.txt", {bytesOf("a"), Stamp}},
                                                        {"plain.txt", {bytesOf("b"), Stamp}}}));
    ASSERT_EQ(Offered.size(), 2u);
    EXPECT_EQ(Offered[0], Box.Path("as-1252\\café\\naïve.txt"))
        << "events speak the code page in use";
}

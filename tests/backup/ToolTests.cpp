// qvbackup end to end: the program beside this one, run as a user runs it, on a small tree.
#include "Support.h"

#include "qv2/Format.h"

#include <gtest/gtest.h>

#include <set>

using namespace backuptest;

namespace {

struct TRun {
    DWORD Status = 0;
    std::string Out;
    std::string Err;
};

std::string ToolPath() {
    char Buffer[MAX_PATH];
    GetModuleFileNameA(nullptr, Buffer, sizeof Buffer);
    return ExtractFilePath(Buffer) + "qvbackup.exe";
}

std::string Quoted(const std::string& Arg) {
    return Arg.find_first_of(" \t") == std::string::npos ? Arg : "\"" + Arg + "\"";
}

// Runs qvbackup with Args, Input on its standard input (empty: at its end at once, as from
// /dev/null) in Folder (empty: this program's), and collects its output and status.
TRun RunTool(const TSandbox& Box, const std::vector<std::string>& Args,
             const std::string& Input = {}, const std::string& Folder = {}) {
    std::string Command = Quoted(ToolPath());
    for (const std::string& Arg : Args)
        Command += " " + Quoted(Arg);
    const std::string In = Box.Path("stdin.txt"), Out = Box.Path("stdout.txt"),
                      Err = Box.Path("stderr.txt");
    WriteFileBytes(In, bytesOf(Input));
    SECURITY_ATTRIBUTES Inherit{sizeof Inherit, nullptr, TRUE};
    const auto Open = [&](const std::string& Name, bool Write) {
        return CreateFileA(Name.c_str(), Write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ,
                           &Inherit, Write ? CREATE_ALWAYS : OPEN_EXISTING, 0, nullptr);
    };
    STARTUPINFOA Startup{};
    Startup.cb = sizeof Startup;
    Startup.dwFlags = STARTF_USESTDHANDLES;
    Startup.hStdInput = Open(In, false);
    Startup.hStdOutput = Open(Out, true);
    Startup.hStdError = Open(Err, true);
    PROCESS_INFORMATION Process{};
    const BOOL Started =
        CreateProcessA(nullptr, Command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       Folder.empty() ? nullptr : Folder.c_str(), &Startup, &Process);
    CloseHandle(Startup.hStdInput);
    CloseHandle(Startup.hStdOutput);
    CloseHandle(Startup.hStdError);
    TRun Result;
    if (!Started) {
        ADD_FAILURE() << "cannot start " << Command;
        return Result;
    }
    WaitForSingleObject(Process.hProcess, 120000);
    GetExitCodeProcess(Process.hProcess, &Result.Status);
    CloseHandle(Process.hProcess);
    CloseHandle(Process.hThread);
    Result.Out = StringOf(ReadFileBytes(Out));
    Result.Err = StringOf(ReadFileBytes(Err));
    return Result;
}

// Makes the sandbox's src folder with a shell script run on the Linux side (whose names Windows
// cannot make); false where the script could not run.
bool MakeTreeWithShell(const TSandbox& Box, const std::string& Script) {
    WriteFileBytes(Box.Path("make-tree.sh"), bytesOf(Script + "printf done > ../made\n"));
    ForceDirectories(Box.Path("src"));
    return RunUnix({"/bin/sh", UnixPathOf(Box.Path("make-tree.sh")), UnixPathOf(Box.Path("src"))},
                   [&] { return FileExists(Box.Path("made")); });
}

// The lines of Text that contain Part.
std::vector<std::string> LinesWith(const std::string& Text, const std::string& Part) {
    std::vector<std::string> Out;
    for (std::size_t Start = 0; Start < Text.size();) {
        const std::size_t End = std::min(Text.find('\n', Start), Text.size());
        const std::string Line = Text.substr(Start, End - Start);
        if (Line.find(Part) != std::string::npos) Out.push_back(Line);
        Start = End + 1;
    }
    return Out;
}

} // namespace

TEST(Qvbackup, BacksUpListsTestsAndRestoresATree) {
    TSandbox Box;
    WriteFileBytes(Box.Path("src\\a.txt"), textData(50000, 1), StampOf(2020, 4, 5, 6, 7, 8));
    WriteFileBytes(Box.Path("src\\sub\\b.bin"), randomData(40000, 2));
    WriteFileBytes(Box.Path("src\\sub\\deeper\\empty"), {});
    const TSnapshot Source = Snapshot(Box.Path("src"));
    const std::string Archive = Box.Path("tree.qv");

    TRun R = RunTool(Box, {"backup", "--title", "End to end", "--file-id", "--threads", "2",
                           Archive, Box.Path("src\\*.*"), "/s"});
    ASSERT_EQ(R.Status, 0u) << R.Err;
    EXPECT_NE(R.Out.find("3 files"), std::string::npos) << R.Out;

    R = RunTool(Box, {"list", Archive});
    ASSERT_EQ(R.Status, 0u) << R.Err;
    EXPECT_NE(R.Out.find("title: End to end"), std::string::npos) << R.Out;
    EXPECT_NE(R.Out.find("total size: "), std::string::npos) << R.Out;
    EXPECT_NE(R.Out.find("files: 3"), std::string::npos) << R.Out;
    EXPECT_NE(R.Out.find("file-ID list:"), std::string::npos) << R.Out;
    EXPECT_NE(R.Out.find("2020-04-05 06:07:08        50000  " + LowerCase(Box.Path("src\\a.txt"))),
              std::string::npos)
        << R.Out;
    EXPECT_NE(R.Out.find("FILE:LIST"), std::string::npos) << R.Out;

    R = RunTool(Box, {"test", Archive});
    ASSERT_EQ(R.Status, 0u) << R.Err;
    EXPECT_EQ(R.Out.rfind("ok: 4 entries", 0), 0u) << R.Out;

    R = RunTool(Box, {"restore", "--full-path", Archive, Box.Path("out")});
    ASSERT_EQ(R.Status, 0u) << R.Err;
    TSnapshot Expected;
    for (const auto& [Name, State] : Source)
        Expected[LowerCase(Box.Path("src\\")).substr(3) + Name] = State;
    EXPECT_EQ(Snapshot(Box.Path("out")), Expected);

    // The same archive named by its Linux path.
    const std::string Unix = UnixPathOf(Archive);
    if (!Unix.empty()) {
        R = RunTool(Box, {"test", Unix});
        EXPECT_EQ(R.Status, 0u) << Unix << ": " << R.Err;
    }
}

// From a script, with nothing on standard input: the volumes go into the archive's folder and
// come back from it without a prompt.
TEST(Qvbackup, VolumesWithNobodyAtTheTerminal) {
    TSandbox Box;
    WriteFileBytes(Box.Path("src\\noise.bin"), randomData(70000, 3));
    const std::string Archive = Box.Path("vol.arc");
    TRun R = RunTool(Box, {"backup", "--volume-size", "20000", Archive, Box.Path("src\\*.*")});
    ASSERT_EQ(R.Status, 0u) << R.Err;
    EXPECT_EQ(R.Err.find("Insert disk"), std::string::npos) << R.Err;
    EXPECT_TRUE(FileExists(Box.Path("vol.005")));

    for (const std::string Threads : {"0", "3"}) {
        const std::string Out = Box.Path("out" + Threads);
        R = RunTool(Box, {"restore", "--threads", Threads, Archive, Out});
        ASSERT_EQ(R.Status, 0u) << R.Err;
        EXPECT_EQ(R.Err.find("Insert disk"), std::string::npos) << R.Err;
        EXPECT_EQ(ReadFileBytes(Out + "\\noise.bin"), randomData(70000, 3));
    }

    // A prompt that standard input cannot answer ends the run with one line that says so.
    R = RunTool(Box, {"backup", "--ask-for-disks", "--volume-size", "20000", Box.Path("ask.arc"),
                      Box.Path("src\\*.*")});
    EXPECT_EQ(R.Status, 3u) << R.Err;
    const std::vector<std::string> NoAnswer = LinesWith(R.Err, "standard input gives no answer");
    ASSERT_EQ(NoAnswer.size(), 1u) << R.Err;
    EXPECT_NE(NoAnswer[0].find("disk 2 (" + Box.Path("ask.002") + ")"), std::string::npos);
    // A missing volume is the one thing restore asks for: the same rule.
    DeleteFile(Box.Path("vol.003"));
    R = RunTool(Box, {"restore", Archive, Box.Path("out2")});
    EXPECT_EQ(R.Status, 3u) << R.Err;
    EXPECT_EQ(LinesWith(R.Err, "standard input gives no answer").size(), 1u) << R.Err;
}

TEST(Qvbackup, VolumesPromptOnStandardInputWhenAsked) {
    TSandbox Box;
    WriteFileBytes(Box.Path("src\\noise.bin"), randomData(70000, 3));
    const std::string Archive = Box.Path("vol.arc");
    // Every disk prompt is answered with Enter.
    TRun R = RunTool(
        Box, {"backup", "--ask-for-disks", "--volume-size", "20000", Archive, Box.Path("src\\*.*")},
        std::string(10, '\n'));
    ASSERT_EQ(R.Status, 0u) << R.Err;
    EXPECT_NE(R.Err.find("Insert disk 2"), std::string::npos) << R.Err;
    EXPECT_TRUE(FileExists(Box.Path("vol.005")));

    // Restoring finds the volumes by name and asks for none.
    R = RunTool(Box, {"restore", Archive, Box.Path("out")});
    ASSERT_EQ(R.Status, 0u) << R.Err;
    EXPECT_EQ(R.Err.find("Insert disk"), std::string::npos) << R.Err;
    EXPECT_EQ(ReadFileBytes(Box.Path("out\\noise.bin")), randomData(70000, 3));

    // q at a prompt stops the run.
    R = RunTool(Box,
                {"backup", "--ask-for-disks", "--volume-size", "20000", Box.Path("stop.arc"),
                 Box.Path("src\\*.*")},
                "q\n");
    EXPECT_EQ(R.Status, 3u) << R.Err;
    // A missing volume, with no answer on the terminal, also stops.
    DeleteFile(Box.Path("vol.003"));
    R = RunTool(Box, {"restore", Archive, Box.Path("out2")});
    EXPECT_EQ(R.Status, 3u) << R.Err;
    R = RunTool(Box, {"test", Archive});
    EXPECT_EQ(R.Status, 1u);
    EXPECT_NE(R.Err.find("vol.003 is missing"), std::string::npos) << R.Err;
}

// Masks as a shell user writes them: forward slashes are folders, recursion comes from a
// separate /s or --recursive; a mask that finds nothing is named, and with nothing selected no
// archive is written.
TEST(Qvbackup, MasksAsAShellUserWritesThem) {
    TSandbox Box;
    WriteFileBytes(Box.Path("lib\\src\\a.c"), bytesOf("a"));
    WriteFileBytes(Box.Path("lib\\src\\b.h"), bytesOf("b"));
    WriteFileBytes(Box.Path("lib\\src\\sub\\c.c"), bytesOf("c"));
    const auto Stored = [&](const std::string& Archive) {
        std::vector<std::string> Names;
        for (const TEntry& E : Parse(ReadFileBytes(Box.Path(Archive))).Entries)
            Names.push_back(E.Name.substr(LowerCase(Box.Path("")).size()));
        return Names;
    };
    const std::vector<std::string> Flat{"lib\\src\\a.c"};
    const std::vector<std::string> Deep{"lib\\src\\sub\\c.c", "lib\\src\\a.c"};
    struct Case {
        std::vector<std::string> Options;
        std::vector<std::string> Masks;
        std::vector<std::string> Names;
    };
    const Case Cases[] = {
        {{}, {"lib/src/*.c"}, Flat},
        {{}, {"lib/src/*.c", "/s"}, Deep},
        {{"--recursive"}, {"lib/src/*.c"}, Deep},
    };
    for (const Case& C : Cases) {
        std::vector<std::string> Args{"backup"};
        Args.insert(Args.end(), C.Options.begin(), C.Options.end());
        Args.push_back("masks.qv");
        Args.insert(Args.end(), C.Masks.begin(), C.Masks.end());
        const TRun R = RunTool(Box, Args, {}, Box.Path(""));
        ASSERT_EQ(R.Status, 0u) << R.Err;
        EXPECT_EQ(Stored("masks.qv"), C.Names) << C.Masks.size();
    }

    TRun R = RunTool(Box, {"backup", "some.qv", "lib/src/*.c", "nowhere/*.x"}, {}, Box.Path(""));
    EXPECT_EQ(R.Status, 0u) << R.Err;
    EXPECT_EQ(LinesWith(R.Err, "nowhere\\*.x: matches no file").size(), 1u) << R.Err;
    // Nothing selected: an archive standing there stays as it was.
    WriteFileBytes(Box.Path("none.qv"), bytesOf("old"));
    R = RunTool(Box, {"backup", "none.qv", "nowhere/*.x", "lib/*.y"}, {}, Box.Path(""));
    EXPECT_EQ(R.Status, 1u) << R.Err;
    EXPECT_EQ(LinesWith(R.Err, "matches no file").size(), 2u) << R.Err;
    EXPECT_EQ(LinesWith(R.Err, "nothing to back up").size(), 1u) << R.Err;
    EXPECT_EQ(ReadFileBytes(Box.Path("none.qv")), bytesOf("old"));
    EXPECT_EQ(RunTool(Box, {"backup", "x.qv", "/s", "lib/*.c"}, {}, Box.Path("")).Status, 2u);
}

// A title past what a command line takes comes from a file.
TEST(Qvbackup, ALongTitleComesFromAFile) {
    TSandbox Box;
    WriteFileBytes(Box.Path("a.txt"), bytesOf("a"));
    const std::string Title(40000, 't');
    WriteFileBytes(Box.Path("title.txt"), bytesOf(Title + "\r\n"));
    TRun R = RunTool(Box, {"backup", "--title-file", Box.Path("title.txt"), Box.Path("t.qv"),
                           Box.Path("a.txt")});
    ASSERT_EQ(R.Status, 0u) << R.Err;
    EXPECT_EQ(Parse(ReadFileBytes(Box.Path("t.qv"))).Title, Title);
    R = RunTool(
        Box, {"backup", "--title-file", Box.Path("none.txt"), Box.Path("u.qv"), Box.Path("a.txt")});
    EXPECT_EQ(R.Status, 1u);
    EXPECT_EQ(LinesWith(R.Err, "none.txt").size(), 1u) << R.Err;
    EXPECT_FALSE(FileExists(Box.Path("u.qv")));
}

// Stored names cannot drive the terminal, and a failing restore names the file and the reason.
TEST(Qvbackup, OutputNamesCausesAndEscapesControlCharacters) {
    TSandbox Box;
    const std::string Archive = Box.Path("odd.qv");
    WriteFileBytes(Archive, Builder()
                                .header("title\x1b]0;x\x07", 1, 1)
                                .file("c:\\a\x1b[2Jb.txt", 0, bytesOf("x"))
                                .i32(0)
                                .build());
    TRun R = RunTool(Box, {"list", Archive});
    ASSERT_EQ(R.Status, 0u) << R.Err;
    EXPECT_EQ(R.Out.find_first_of("\x1b\x07"), std::string::npos) << R.Out;
    EXPECT_EQ(LinesWith(R.Out, "c:\\a\\x1B[2Jb.txt").size(), 1u) << R.Out;
    EXPECT_EQ(LinesWith(R.Out, "title\\x1B]0;x\\x07").size(), 1u) << R.Out;

    // C1 controls: CSI in UTF-8 and as a lone byte (no UTF-8 at all); other characters stay.
    WriteFileBytes(Archive, Builder()
                                .header("", 1, 1)
                                .file("c:\\\xC2\x9B"
                                      "2J\xC3\xA9\x9B"
                                      "2J.txt",
                                      0, bytesOf("x"))
                                .i32(0)
                                .build());
    R = RunTool(Box, {"list", Archive});
    ASSERT_EQ(R.Status, 0u) << R.Err;
    EXPECT_EQ(R.Out.find("\x9B"), std::string::npos) << R.Out;
    EXPECT_EQ(LinesWith(R.Out, "c:\\\\u009B2J\xC3\xA9\\x9B2J.txt").size(), 1u) << R.Out;

    // A name longer than the file system takes: the component's text, then the file and the
    // system's reason.
    const std::string Long = std::string(300, 'n') + ".txt";
    WriteFileBytes(Archive,
                   Builder().header("", 1, 1).file("c:\\" + Long, 0, bytesOf("x")).i32(0).build());
    R = RunTool(Box, {"restore", Archive, Box.Path("out")});
    EXPECT_EQ(R.Status, 1u) << R.Err;
    const std::vector<std::string> Lines = LinesWith(R.Err, Archive + ": ");
    ASSERT_EQ(Lines.size(), 1u) << R.Err;
    const std::size_t Cause = Lines[0].find(" (" + Box.Path("out\\" + Long) + ": ");
    ASSERT_NE(Cause, std::string::npos) << Lines[0];
    EXPECT_GT(Lines[0].size(), Cause + Long.size() + 10) << "a reason follows the name";
}

TEST(Qvbackup, FaultsAndUsage) {
    TSandbox Box;
    WriteFileBytes(Box.Path("src\\a.txt"), textData(60000, 1));
    const std::string Archive = Box.Path("a.qv");
    ASSERT_EQ(RunTool(Box, {"backup", "--threads", "0", Archive, Box.Path("src\\a.txt")}).Status,
              0u);
    Bytes Data = ReadFileBytes(Archive);
    Data[Data.size() / 2] ^= 0x5A;
    Data[Data.size() / 2 + 7] ^= 0xA5;
    WriteFileBytes(Archive, Data);

    TRun R = RunTool(Box, {"test", Archive});
    EXPECT_EQ(R.Status, 1u);
    EXPECT_NE(R.Err.find("offset"), std::string::npos) << R.Err;
    EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), 1) << R.Err;
    R = RunTool(Box, {"restore", Archive, Box.Path("out")});
    EXPECT_EQ(R.Status, 1u);
    EXPECT_NE(R.Err.find("Compression error"), std::string::npos) << R.Err;
    // The file, and where in the archive its data goes wrong.
    EXPECT_NE(R.Err.find(Box.Path("out\\a.txt") + ": the block at offset "), std::string::npos)
        << R.Err;

    // A small file comes out larger, and says so without a negative "smaller".
    WriteFileBytes(Box.Path("ten.txt"), bytesOf("0123456789"));
    R = RunTool(Box, {"backup", Box.Path("ten.qv"), Box.Path("ten.txt")});
    EXPECT_EQ(R.Status, 0u) << R.Err;
    EXPECT_NE(R.Out.find("% larger)"), std::string::npos) << R.Out;
    EXPECT_EQ(R.Out.find("(-"), std::string::npos) << R.Out;

    const std::vector<std::vector<std::string>> BadUsage{
        {},
        {"frobnicate"},
        {"backup", Archive},
        {"backup", "--level", "extreme", Archive, "x"},
        {"backup", "--volume-size", "100", Archive, "x"},
        {"restore", "--mode", "sometimes", Archive},
        {"backup", "--title", "t", "--title-file", Archive, Archive, "x"},
        {"list"},
        {"test", Archive, Archive}};
    for (const auto& Args : BadUsage)
        EXPECT_EQ(RunTool(Box, Args).Status, 2u) << (Args.empty() ? "" : Args[0]);
    R = RunTool(Box, {"--help"});
    EXPECT_EQ(R.Status, 0u);
    EXPECT_NE(R.Out.find("usage: qvbackup"), std::string::npos);
    R = RunTool(Box, {"list", Box.Path("missing.qv")});
    EXPECT_EQ(R.Status, 1u);
    EXPECT_NE(R.Err.find("no such archive"), std::string::npos) << R.Err;
}

namespace {

// The data (its first 4 KiB) and time of a file by its UTF-8 name, as the tool spells names,
// opened through the wide interface; no data and time 0 when it cannot be opened.
TFileState Utf8NamedState(const std::string& Name) {
    HANDLE H = CreateFileW(WideFileName(Name, CP_UTF8).c_str(), GENERIC_READ, FILE_SHARE_READ,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (H == INVALID_HANDLE_VALUE) return {};
    TFileState State{Bytes(4096), FileGetDate(H)};
    DWORD Got = 0;
    ReadFile(H, State.Data.data(), static_cast<DWORD>(State.Data.size()), &Got, nullptr);
    CloseHandle(H);
    State.Data.resize(Got);
    return State;
}

Bytes ReadUtf8Named(const std::string& Name) {
    return Utf8NamedState(Name).Data;
}

} // namespace

// A tree of names Windows cannot take, names only Linux has, device names, a path past 260
// characters and a locked file: each file left out is named with its reason, the rest (the long
// path too) is archived and comes back, and the exit status is 1. --strict stops at the first.
TEST(Qvbackup, EveryFileLeftOutIsNamed) {
    TSandbox Box;
    const std::string Cyrillic = "\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86"
                                 "\xD0\xB0.txt";
    if (!MakeTreeWithShell(Box,
                           "cd \"$1\"\n"
                           "for n in 'a*b.txt' 'q?.txt' 'quo\"te.txt' 'pi|pe.txt' 'lt<gt>.txt' "
                           "'space ' '" +
                               Cyrillic +
                               "' Index.html index.html plain.txt dot. CON aux nul.txt com1.log "
                               "locked.txt; do printf 'data of %s' \"$n\" > \"$n\"; done\n"
                               "printf x > \"$(printf 'ctl\\001.txt')\"\n"
                               "d=$(printf '%0150d' 0 | tr 0 d)\n"
                               "mkdir -p \"$d/$d\" && printf long > \"$d/$d/long.txt\"\n"))
        GTEST_SKIP() << "the tree is made through Wine";
    const std::string Archive = Box.Path("odd.qv");
    TRun R;
    {
        TFileStream Lock(Box.Path("src\\locked.txt"), fmOpenRead | fmShareExclusive);
        R = RunTool(Box, {"backup", Archive, Box.Path("src\\*.*"), "/s"});
    }
    EXPECT_EQ(R.Status, 1u) << R.Err;
    EXPECT_EQ(LinesWith(R.Err, "some files were left out").size(), 1u) << R.Err;
    EXPECT_NE(R.Out.find("9 files"), std::string::npos) << R.Out;
    for (const std::string& Name :
         {std::string("a*b.txt"), std::string("q?.txt"), std::string("quo\"te.txt"),
          std::string("pi|pe.txt"), std::string("lt<gt>.txt"),
          std::string("ctl\\x01.txt"), // control characters are shown escaped
          std::string("space "), std::string("locked.txt")})
        EXPECT_EQ(LinesWith(R.Err, "\\" + Name + ": ").size(), 1u) << Name << "\n" << R.Err;
    const auto Cased = LinesWith(R.Err, "differs only in case");
    ASSERT_EQ(Cased.size(), 1u) << R.Err;
    EXPECT_EQ(LinesWith(R.Err, "cannot be searched").size(), 0u) << R.Err;

    const TParsed Read = Parse(ReadFileBytes(Archive));
    std::map<std::string, std::string> Stored;
    for (const TEntry& E : Read.Entries)
        Stored[ExtractFileName(E.Name)] = StringOf(E.Data);
    EXPECT_EQ(Read.Count, 9);
    EXPECT_EQ(Stored["long.txt"], "long");
    for (const std::string& Name :
         {std::string("plain.txt"), std::string("dot."), std::string("aux"), std::string("nul.txt"),
          std::string("com1.log"), Cyrillic})
        EXPECT_EQ(Stored[Name], "data of " + Name) << Name;
    EXPECT_EQ(Stored["con"], "data of CON");
    // The one kept is in the archive; the message names the other.
    const bool KeptUpper = Stored["index.html"] == "data of Index.html";
    EXPECT_TRUE(KeptUpper || Stored["index.html"] == "data of index.html");
    EXPECT_NE(Cased[0].find(KeptUpper ? "\\index.html: " : "\\Index.html: "), std::string::npos)
        << Cased[0];

    // Back under the same names; device names are named and passed over.
    R = RunTool(Box, {"restore", Archive, Box.Path("out")});
    EXPECT_EQ(R.Status, 1u) << R.Err;
    EXPECT_EQ(LinesWith(R.Err, "its name is a device's").size(), 4u) << R.Err;
    EXPECT_EQ(StringOf(ReadUtf8Named(Box.Path("out\\" + Cyrillic))), "data of " + Cyrillic);
    EXPECT_EQ(StringOf(ReadFileBytes("\\\\?\\" + Box.Path("out\\dot."))), "data of dot.");
    EXPECT_EQ(StringOf(ReadFileBytes(Box.Path("out\\long.txt"))), "long");

    R = RunTool(Box, {"backup", "--strict", Box.Path("strict.qv"), Box.Path("src\\*.*"), "/s"});
    EXPECT_EQ(R.Status, 1u);
    EXPECT_EQ(LinesWith(R.Err, "(--strict)").size(), 1u) << R.Err;
    EXPECT_FALSE(FileExists(Box.Path("strict.qv")));
}

// Entries restore passes over are named with the reason and make the exit status 1.
TEST(Qvbackup, RestoreNamesWhatItRefuses) {
    TSandbox Box;
    WriteFileBytes(Box.Path("hostile.qv"), Builder()
                                               .header("", 0, 2)
                                               .file("c:\\..\\evil.txt", 0, bytesOf("evil"))
                                               .file("c:\\ok.txt", 0, bytesOf("ok"))
                                               .i32(0)
                                               .build());
    const TRun R =
        RunTool(Box, {"restore", "--full-path", Box.Path("hostile.qv"), Box.Path("out")});
    EXPECT_EQ(R.Status, 1u) << R.Err;
    EXPECT_EQ(LinesWith(R.Err, "evil.txt: not restored: its name would leave").size(), 1u) << R.Err;
    EXPECT_NE(R.Out.find("1 files restored"), std::string::npos) << R.Out;
    EXPECT_EQ(StringOf(ReadFileBytes(Box.Path("out\\ok.txt"))), "ok");
}

// Past volume 999 the digits repeat: the run stops before it would overwrite volume 2 and says
// what to do.
TEST(Qvbackup, AChainThatWouldOverwriteItsOwnVolumeStops) {
    TSandbox Box;
    WriteFileBytes(Box.Path("big.bin"), randomData(1003 * 16384, 5));
    const std::string Archive = Box.Path("v.qv");
    const TRun R = RunTool(Box,
                           {"backup", "--volume-size", IntToStr(qv2::kMinVolumeSize), "--level",
                            "none", Archive, Box.Path("big.bin")},
                           std::string(1100, '\n'));
    EXPECT_EQ(R.Status, 1u);
    EXPECT_EQ(LinesWith(R.Err, "choose a larger --volume-size").size(), 1u);
    EXPECT_EQ(LinesWith(R.Err, "v.002 is a volume of this run").size(), 1u);
    // Volume 2 still holds the first chunk.
    const TParsed Read = Parse({ReadFileBytes(Archive), ReadFileBytes(Box.Path("v.002"))});
    ASSERT_EQ(Read.Entries.size(), 1u);
    EXPECT_EQ(Read.Entries[0].Data, randomData(16384, 5));

    // Such a set, whether it ends at volume 1001 or leads back to volume 2 from there (as
    // earlier versions left it), ends test, list and restore with one clear error.
    for (const bool LeadsBack : {false, true}) {
        if (LeadsBack) {
            Bytes Last = ReadFileBytes(Box.Path("v.001"));
            const Bytes Record = Builder().str("NEXT:DISK002").build();
            Last.insert(Last.end(), Record.begin(), Record.end());
            WriteFileBytes(Box.Path("v.001"), Last);
        }
        const std::string Expected =
            LeadsBack ? "goes back to " + Box.Path("v.002") + ", its volume 2" : "cut short";
        for (const std::string Command : {"test", "list", "restore"}) {
            std::vector<std::string> Args{Command, Archive};
            if (Command == "restore") Args.push_back(Box.Path("out"));
            const TRun Left = RunTool(Box, Args);
            EXPECT_EQ(Left.Status, 1u) << Command << LeadsBack;
            EXPECT_EQ(LinesWith(Left.Err, Expected).size(), 1u) << Command << "\n" << Left.Err;
        }
    }
    EXPECT_FALSE(FileExists(Box.Path("out\\big.bin")));
}

// What Linux trees hold and Windows names cannot say: each such file is archived right (a name
// that makes the path pass 260 characters) or named with its reason, the exit status is 1, and
// the header's count is what the archive holds.
TEST(Qvbackup, NothingIsDroppedSilently) {
    TSandbox Box;
    const std::string Long(240, 'l');
    if (!MakeTreeWithShell(Box, "cd \"$1\"\n"
                                "mkfifo fifo\n"
                                "ln -s /dev/null device\n"
                                "printf a > 'back\\slash.txt'\n"
                                "printf b > \"$(printf 'x\\377.txt')\"\n"
                                "printf c > \"$(printf 'x\\376.txt')\"\n"
                                "mkdir 'dot.' 'space ' && printf d > dot./in.txt && "
                                "printf e > 'space /in.txt'\n"
                                "printf long > " +
                                    Long +
                                    ".txt\n"
                                    "printf plain > plain.txt\n"))
        GTEST_SKIP() << "the tree is made through Wine";
    const std::string Archive = Box.Path("odd.qv");
    const TRun R = RunTool(Box, {"backup", Archive, Box.Path("src\\*.*"), "/s"});
    EXPECT_EQ(R.Status, 1u) << R.Err;
    EXPECT_NE(R.Out.find("2 files"), std::string::npos) << R.Out;
    const struct {
        std::string Name, Reason;
    } Named[] = {
        {"fifo", "is a pipe (FIFO) or a socket, not a file"},
        {"device", "is a device, not a file"},
        {"back\\slash.txt", "its name holds a backslash"},
        {"dot.", "its name ends in a dot or a space"},
        {"space ", "its name ends in a dot or a space"},
    };
    for (const auto& N : Named)
        EXPECT_EQ(LinesWith(R.Err, "\\" + N.Name + ": " + N.Reason).size(), 1u) << N.Name << "\n"
                                                                                << R.Err;
    // The two names that are no UTF-8: both named, neither lost as the other.
    EXPECT_EQ(LinesWith(R.Err, "not valid in the system's encoding").size(), 2u) << R.Err;

    const TParsed Read = Parse(ReadFileBytes(Archive));
    ASSERT_EQ(Read.Entries.size(), 2u);
    EXPECT_EQ(Read.Count, 2);
    std::map<std::string, std::string> Stored;
    for (const TEntry& E : Read.Entries)
        Stored[ExtractFileName(E.Name)] = StringOf(E.Data);
    EXPECT_EQ(Stored[Long + ".txt"], "long");
    EXPECT_EQ(Stored["plain.txt"], "plain");
}

// --incremental on a file system that keeps no archive attribute says so once, with status 4.
TEST(Qvbackup, IncrementalWhereTheArchiveAttributeDoesNotStick) {
    TSandbox Box;
    for (const char* Name : {"a.txt", "b.txt", "c.txt"})
        WriteFileBytes(Box.Path("src\\") + Name, bytesOf(Name));
    const TRun R =
        RunTool(Box, {"backup", "--incremental", Box.Path("inc.qv"), Box.Path("src\\*.txt")});
    const bool Sticks =
        (GetFileAttributesA(Box.Path("src\\a.txt").c_str()) & FILE_ATTRIBUTE_ARCHIVE) == 0;
    EXPECT_EQ(R.Status, Sticks ? 0u : 4u) << R.Err;
    EXPECT_EQ(LinesWith(R.Err, "--incremental takes every file").size(), Sticks ? 0u : 1u) << R.Err;
    EXPECT_NE(R.Out.find("3 files"), std::string::npos) << R.Out;
}

namespace {

// The file names of the lines of Text that contain Part, before their ": ".
std::set<std::string> NamesOnLinesWith(const std::string& Text, const std::string& Part) {
    std::set<std::string> Names;
    for (const std::string& Line : LinesWith(Text, Part))
        Names.insert(ExtractFileName(Line.substr(0, Line.find(": ", Line.find(":\\") + 2))));
    return Names;
}

} // namespace

// Device names round the trip as backup tells: archived with their data, each named by backup
// as one that restore will not create, and exactly those passed over by restore.
TEST(Qvbackup, DeviceNamedFilesAreNamedByBackupAsRestoreRefusesThem) {
    TSandbox Box;
    if (!MakeTreeWithShell(Box,
                           "cd \"$1\"\n"
                           "for n in con aux nul.txt com1.log 'conin$' prn lpt1.txt plain.txt; do "
                           "printf 'data of %s' \"$n\" > \"$n\"; done\n"))
        GTEST_SKIP() << "the tree is made through Wine";
    const std::string Archive = Box.Path("dev.qv");
    TRun R = RunTool(Box, {"backup", Archive, Box.Path("src\\*.*")});
    EXPECT_EQ(R.Status, 1u) << R.Err;
    const std::set<std::string> Warned = NamesOnLinesWith(R.Err, "name is a device's");
    EXPECT_TRUE(Warned.count("con") && Warned.count("nul.txt") && Warned.count("com1.log"))
        << R.Err;
    EXPECT_FALSE(Warned.count("plain.txt"));
    const TParsed Read = Parse(ReadFileBytes(Archive));
    EXPECT_EQ(Read.Count, 8);
    for (const TEntry& E : Read.Entries)
        EXPECT_EQ(StringOf(E.Data), "data of " + ExtractFileName(E.Name)) << E.Name;

    R = RunTool(Box, {"restore", Archive, Box.Path("out")});
    EXPECT_EQ(R.Status, 1u) << R.Err;
    EXPECT_EQ(NamesOnLinesWith(R.Err, "not restored: its name is a device's"), Warned) << R.Err;
    EXPECT_EQ(StringOf(ReadFileBytes(Box.Path("out\\plain.txt"))), "data of plain.txt");
}

// A destination on a file system where no folder can be made: the cause is access denied, not
// a file that was not found.
TEST(Qvbackup, AFolderThatCannotBeMadeGivesItsCause) {
    if (!DirectoryExists("Z:\\sys\\kernel")) GTEST_SKIP() << "needs Linux's /sys through Wine";
    TSandbox Box;
    WriteFileBytes(Box.Path("a.txt"), bytesOf("a"));
    ASSERT_EQ(RunTool(Box, {"backup", Box.Path("a.qv"), Box.Path("a.txt")}).Status, 0u);
    const TRun R = RunTool(Box, {"restore", Box.Path("a.qv"), "Z:\\sys\\kel-out"});
    EXPECT_EQ(R.Status, 1u) << R.Err;
    EXPECT_EQ(
        LinesWith(R.Err, "its folder cannot be created: " + SysErrorMessage(ERROR_ACCESS_DENIED))
            .size(),
        1u)
        << R.Err;
}

// Files and folders named in every script, and a path past 300 characters, through backup and
// restore with their data and times; and a second restore over the first.
TEST(Qvbackup, NamesInEveryScriptAndPathsPastThreeHundredCharactersRoundTrip) {
    TSandbox Box;
    const std::vector<std::string> Names{"Crème brûlée", "Кириллица", "Ελληνικά",
                                         "漢字とかな",   "smile 😀",   "עברית"};
    std::string Script = "cd \"$1\"\nfor n in";
    for (const std::string& Name : Names)
        Script += " '" + Name + "'";
    Script += "; do mkdir \"$n\" && printf 'data of %s' \"$n\" > \"$n/$n.txt\"; done\n"
              "p=deep; for i in $(seq 1 30); do p=\"$p/深い階層のフォルダー$i\"; done\n"
              "mkdir -p \"$p\" && printf deep > \"$p/עברית 😀.txt\"\n";
    if (!MakeTreeWithShell(Box, Script)) GTEST_SKIP() << "the tree is made through Wine";
    std::vector<std::string> Files;
    for (const std::string& Name : Names)
        Files.push_back(Name + "\\" + Name + ".txt");
    std::string Deep = "deep";
    for (int Level = 1; Level <= 30; ++Level)
        Deep += "\\深い階層のフォルダー" + IntToStr(Level);
    Files.push_back(Deep + "\\עברית 😀.txt");
    ASSERT_GT(WideFileName(Box.Path("src\\" + Files.back()), CP_UTF8).size(), 300u);

    const std::string Archive = Box.Path("names.qv");
    TRun R = RunTool(Box, {"backup", Archive, Box.Path("src\\*.*"), "/s"});
    ASSERT_EQ(R.Status, 0u) << R.Err;
    EXPECT_NE(R.Out.find(IntToStr(static_cast<int>(Files.size())) + " files"), std::string::npos)
        << R.Out;
    const std::string Stored = LowerCase(Box.Path("src\\")).substr(3);
    for (int Round = 0; Round < 2; ++Round) {
        R = RunTool(Box, {"restore", "--full-path", Archive, Box.Path("out")});
        ASSERT_EQ(R.Status, 0u) << R.Err;
        for (const std::string& File : Files) {
            const TFileState Source = Utf8NamedState(Box.Path("src\\" + File));
            ASSERT_FALSE(Source.Data.empty()) << File;
            EXPECT_EQ(Utf8NamedState(Box.Path("out\\" + Stored + File)), Source) << File;
        }
    }
}

// An archive written in code page 1252 ("é" is the byte E9, no UTF-8): --code-page 1252 restores
// its names exactly; without it the entry is named and not created under another name.
TEST(Qvbackup, RestoreReadsTheNamesOfAnotherCodePage) {
    TSandbox Box;
    const std::string Archive = Box.Path("1252.qv");
    WriteFileBytes(Archive, Builder()
                                .header("", 2, 2)
                                .file("c:\\caf\xE9\\na\xEFve.txt", 0, bytesOf("accented"))
                                .file("c:\\plain.txt", 0, bytesOf("plain"))
                                .i32(0)
                                .build());
    TRun R =
        RunTool(Box, {"restore", "--full-path", "--code-page", "1252", Archive, Box.Path("named")});
    EXPECT_EQ(R.Status, 0u) << R.Err;
    EXPECT_EQ(StringOf(ReadUtf8Named(Box.Path("named\\café\\naïve.txt"))), "accented");
    EXPECT_EQ(StringOf(ReadFileBytes(Box.Path("named\\plain.txt"))), "plain");

    R = RunTool(Box, {"restore", "--full-path", Archive, Box.Path("unnamed")});
    EXPECT_EQ(R.Status, 1u) << R.Err;
    EXPECT_EQ(
        LinesWith(R.Err, "not restored: its stored name is no text of code page 65001").size(), 1u)
        << R.Err;
    EXPECT_EQ(StringOf(ReadFileBytes(Box.Path("unnamed\\plain.txt"))), "plain");
    EXPECT_EQ(Snapshot(Box.Path("unnamed")).size(), 1u);

    for (const std::string Bad : {"klingon", "99999", "0", "65000"})
        EXPECT_EQ(RunTool(Box, {"restore", "--code-page", Bad, Archive}).Status, 2u) << Bad;
    R = RunTool(Box, {"--help"});
    EXPECT_EQ(LinesWith(R.Out, "--code-page CP").size(), 1u) << R.Out;
}

// qvbackup end to end: the program beside this one, run as a user runs it, on a small tree.
#include "Support.h"

#include <gtest/gtest.h>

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

// Runs qvbackup with Args, Input on its standard input, and collects its output and status.
TRun RunTool(const TSandbox& Box, const std::vector<std::string>& Args,
             const std::string& Input = {}) {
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
    const BOOL Started = CreateProcessA(nullptr, Command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &Startup, &Process);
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

TEST(Qvbackup, VolumesPromptOnStandardInput) {
    TSandbox Box;
    WriteFileBytes(Box.Path("src\\noise.bin"), randomData(70000, 3));
    const std::string Archive = Box.Path("vol.arc");
    // Every disk prompt is answered with Enter.
    TRun R = RunTool(Box, {"backup", "--volume-size", "20000", Archive, Box.Path("src\\*.*")},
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
                {"backup", "--volume-size", "20000", Box.Path("stop.arc"), Box.Path("src\\*.*")},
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

    const std::vector<std::vector<std::string>> BadUsage{
        {},
        {"frobnicate"},
        {"backup", Archive},
        {"backup", "--level", "extreme", Archive, "x"},
        {"backup", "--volume-size", "100", Archive, "x"},
        {"restore", "--mode", "sometimes", Archive},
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

// Every C++ example of docs/guide.md as it is written there: each fragment runs on a shown form
// of its own, and the whole program is started, shown and closed by its button.
#include "FormFixture.h"

#include "KelTlbr.h"
#include "vcl/GdiGuards.h"
#include "vcl/Menus.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the guide's fragments take as made before them.
struct TGuideNames {
    TForm* Form;
    TToolbarKel* Bar;
    TDockKel* RightDock;
    TBitmap* BoldGlyph;
    TPopupMenu* RecentFiles;
};

#define GUIDE_EXAMPLE_NAMES                                                                        \
    [[maybe_unused]] TForm* Form = Names.Form;                                                     \
    [[maybe_unused]] TToolbarKel* Bar = Names.Bar;                                                 \
    [[maybe_unused]] TDockKel* RightDock = Names.RightDock;                                        \
    [[maybe_unused]] TBitmap* BoldGlyph = Names.BoldGlyph;                                         \
    [[maybe_unused]] TPopupMenu* RecentFiles = Names.RecentFiles;

struct TGuideExample {
    int Line; // of the example's first line in the guide
    void (*Run)(TGuideNames&);
};

} // namespace

// The examples' includes sit at its top.
#include "GuideExamples.inc"

namespace {

constexpr const char* RegistryKey = "Software\\MyApp";

// A folder of its own as the current folder, with files for the backup example to pack.
class TScratchFolder {
public:
    TScratchFolder() {
        char Temp[MAX_PATH];
        GetTempPathA(MAX_PATH, Temp);
        FPath = IncludeTrailingBackslash(Temp) + "guide-examples-" +
                std::to_string(GetCurrentProcessId());
        ForceDirectories(FPath + "\\Projects\\Kel");
        WriteFile(FPath + "\\Projects\\plan.txt", "the plan");
        WriteFile(FPath + "\\Projects\\Kel\\notes.txt", "notes");
        FPrevious = GetCurrentDir();
        SetCurrentDirectoryA(FPath.c_str());
    }
    ~TScratchFolder() {
        SetCurrentDirectoryA(FPrevious.c_str());
        std::error_code Ignored;
        std::filesystem::remove_all(FPath, Ignored);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

private:
    static void WriteFile(const std::string& Name, const std::string& Text) {
        TFileStream File(Name, fmCreate);
        File.Write(Text.data(), static_cast<int>(Text.size()));
    }
    std::string FPath, FPrevious;
};

// The first floating bar's frame makes objects that the system keeps for the next ones: made
// once, before the leak check counts.
void WarmUpFloatingBars() {
    static const bool Done = [] {
        TForm Owner(nullptr);
        Owner.Show();
        auto* Bar = new TToolbarKel(&Owner);
        Bar->SetParent(&Owner);
        PumpMessages();
        return true;
    }();
    (void)Done;
}

class GuideExampleTest : public FormTest, public testing::WithParamInterface<TGuideExample> {
protected:
    void SetUp() override {
        WarmUpFloatingBars();
        FormTest::SetUp();
    }
    void TearDown() override {
        FormTest::TearDown();
        RegDeleteTreeA(HKEY_CURRENT_USER, RegistryKey);
    }
};

TEST_P(GuideExampleTest, RunsAsWritten) {
    TScratchFolder Folder;
    // Named, as saved layouts need them.
    auto* Top = new TDockKel(Form);
    Top->SetName("TopDock");
    Top->SetParent(Form);
    auto* Right = new TDockKel(Form);
    Right->SetName("RightDock");
    Right->SetParent(Form);
    Right->SetPosition(dpRight);
    auto* Bar = new TToolbarKel(Form);
    Bar->SetName("Bar");
    Bar->SetDockedTo(Top);
    TBitmap Glyph(16, 16, pf24bit);
    auto* Menu = new TPopupMenu(Form);
    TGuideNames Names{Form, Bar, Right, &Glyph, Menu};
    EXPECT_NO_THROW(GetParam().Run(Names));
    PumpMessages();
    // The backup example's archive holds the folder, and its restore brought the files back.
    if (std::filesystem::exists("projects.qv2")) {
        std::vector<std::string> Restored;
        for (const auto& Entry : std::filesystem::recursive_directory_iterator("Restored"))
            if (Entry.is_regular_file()) Restored.push_back(Entry.path().filename().string());
        std::sort(Restored.begin(), Restored.end());
        EXPECT_EQ(Restored, (std::vector<std::string>{"notes.txt", "plan.txt"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Guide, GuideExampleTest, testing::ValuesIn(GuideExamples),
                         [](const testing::TestParamInfo<TGuideExample>& Info) {
                             return "Line" + std::to_string(Info.param.Line);
                         });

HWND FindChildWithText(HWND Parent, const std::string& Text) {
    struct TSearch {
        std::string Text;
        HWND Found;
    } Search{Text, nullptr};
    EnumChildWindows(
        Parent,
        [](HWND Child, LPARAM Data) -> BOOL {
            auto* S = reinterpret_cast<TSearch*>(Data);
            char Buffer[64] = {};
            GetWindowTextA(Child, Buffer, sizeof(Buffer));
            if (S->Text != Buffer) return TRUE;
            S->Found = Child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&Search));
    return Search.Found;
}

// The minimal program shows its form and ends when its button closes it.
TEST(GuideProgramTest, ShowsItsFormAndEndsOnClose) {
    char Self[MAX_PATH];
    GetModuleFileNameA(nullptr, Self, MAX_PATH);
    std::string Command = ExtractFilePath(Self) + GUIDE_PROGRAM;
    STARTUPINFOA Startup = {};
    Startup.cb = sizeof(Startup);
    PROCESS_INFORMATION Process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, Command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &Startup, &Process))
        << Command;
    // A failed check must not leave the program running behind the test.
    TScopeExit EndProgram([&Process] {
        if (WaitForSingleObject(Process.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(Process.hProcess, 1);
        CloseHandle(Process.hThread);
        CloseHandle(Process.hProcess);
    });
    // The form's window gets its caption before its button is made: wait for the button.
    HWND Close = nullptr;
    PumpUntil(
        [&] {
            const HWND Form = FindWindowA(nullptr, "Hello");
            Close = Form ? FindChildWithText(Form, "&Close") : nullptr;
            return Close && IsWindowVisible(Close);
        },
        10000);
    ASSERT_NE(Close, nullptr) << "the program's form and its button did not show";
    PostMessageA(Close, BM_CLICK, 0, 0);
    EXPECT_EQ(WaitForSingleObject(Process.hProcess, 10000), WAIT_OBJECT_0);
    DWORD ExitCode = 1;
    GetExitCodeProcess(Process.hProcess, &ExitCode);
    EXPECT_EQ(ExitCode, 0u);
}

} // namespace

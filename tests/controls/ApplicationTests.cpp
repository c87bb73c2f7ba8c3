// The application: its hidden window owning the forms, minimizing and restoring them all,
// activation, the message loop and the main form.
#include "FormFixture.h"

using ApplicationTest = FormTest;

TEST_F(ApplicationTest, MinimizeHidesTheFormsAndRestoreBringsThemBack) {
    HWND App = Application->Handle();
    // Windows hides the windows a minimized window owns, so this ownership is what lets minimizing
    // reach the form.
    EXPECT_EQ(GetWindow(Form->Handle(), GW_OWNER), App);
    int Minimized = 0, Restored = 0;
    Application->OnMinimize = [&](TObject*) { ++Minimized; };
    Application->OnRestore = [&](TObject*) { ++Restored; };
    Application->Minimize();
    EXPECT_TRUE(IsIconic(App));
    EXPECT_TRUE(Application->Minimized());
    // The form's window may vanish only once messages have been handled, so the test pumps until
    // it does.
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(Form->Handle()); }));
    EXPECT_TRUE(Form->Visible()) << "the form itself stays visible";
    Application->Restore();
    EXPECT_FALSE(IsIconic(App));
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(Form->Handle()); }));
    EXPECT_EQ(Minimized, 1);
    EXPECT_EQ(Restored, 1);
    // The handlers capture locals of this test, and Application outlives it.
    Application->OnMinimize = nullptr;
    Application->OnRestore = nullptr;
}

TEST_F(ApplicationTest, ActivationComesWithWmActivateApp) {
    std::vector<std::string> Log;
    Application->OnActivate = [&](TObject*) { Log.push_back("activate"); };
    Application->OnDeactivate = [&](TObject*) { Log.push_back("deactivate"); };
    SendMessageA(Application->Handle(), WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_FALSE(Application->Active());
    SendMessageA(Application->Handle(), WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_TRUE(Application->Active());
    // Active has changed as soon as each send returns, but the events are waited for with messages
    // running.
    EXPECT_TRUE(PumpUntil([&] { return Log.size() == 2; }));
    EXPECT_EQ(Log, (std::vector<std::string>{"deactivate", "activate"}));
    Application->OnActivate = nullptr;
    Application->OnDeactivate = nullptr;
}

TEST_F(ApplicationTest, OnMessageSeesMessagesBeforeTheyAreDispatched) {
    constexpr UINT WM_PROBE = WM_APP + 3;
    int Seen = 0;
    Application->OnMessage = [&](MSG& Msg, bool& Handled) {
        if (Msg.message == WM_PROBE) {
            ++Seen;
            Handled = true;
        }
    };
    // Posted, not sent: a sent message goes straight to the window procedure and does not pass
    // through the message loop, where OnMessage is asked.
    PostMessageA(Form->Handle(), WM_PROBE, 0, 0);
    PumpMessages();
    Application->OnMessage = nullptr;
    EXPECT_EQ(Seen, 1);
}

TEST_F(ApplicationTest, RunEndsWhenTheMainFormCloses) {
    TForm* Main = Application->CreateForm<TForm>();
    ASSERT_EQ(Application->MainForm(), Main);
    EXPECT_EQ(Main->Owner(), Application);
    Main->SetBounds(100, 100, 200, 100);
    // The script has to be started before Run, which does not return until the loop has ended.
    TInputScript Script;
    Script.Call([&] { EXPECT_TRUE(IsWindowVisible(Main->Handle())) << "Run shows the main form"; })
        .Call([&] { Main->Close(); });
    Script.Start();
    // Ends a Run that would otherwise hang the tests; Expired below tells that end from the one
    // the script causes.
    TDeadline Deadline(10000, [] { Application->Terminate(); });
    Application->Run();
    EXPECT_FALSE(Deadline.Expired());
    EXPECT_TRUE(Script.Done());
    EXPECT_TRUE(Application->Terminated());
    // Closing ended the loop but left the object alive, so it is deleted here, which must also
    // clear MainForm.
    delete Main;
    EXPECT_EQ(Application->MainForm(), nullptr);
    // Without a main form Run returns at once, and the application runs on afresh.
    Application->Run();
    // The first Run left Terminated true; it must be false again after the second.
    EXPECT_FALSE(Application->Terminated());
}

namespace {
class TPainted : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    void Paint() override { Canvas()->TextOut(0, 0, "left behind"); }
};
} // namespace

// The application frees the forms it owns when the library unloads: the program must end
// cleanly with one still there, its window, its canvas context and an object instance alive.
TEST(ApplicationUnloading, FormsLeftToTheApplicationGoWithIt) {
    // Neither the form nor the object instance is freed below: the form belongs to Application and
    // the child to the form.
    auto* Left = new TForm(Application);
    Left->SetBounds(-500, -500, 100, 100);
    auto* Child = new TPainted(Left);
    Child->SetBounds(0, 0, 50, 50);
    Child->SetParent(Left);
    // Drawing makes the canvas take a device context, which then stays held.
    Child->Canvas()->TextOut(0, 0, "held");
    EXPECT_TRUE(Child->Canvas()->HandleAllocated());
    WNDPROC Instance = MakeObjectInstance([](TMessage&) {});
    EXPECT_NE(Instance, nullptr);
}

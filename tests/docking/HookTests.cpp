/*
 * Drives the shared hook registry with real window messages and checks which callbacks run, in
 * what order and with what parameters. A test registers callbacks, makes a TTestWindow and moves
 * it, destroys it or posts to it; the callbacks append to Calls, which the test compares with the
 * list it expects. The registry outlives a test, so the fixture insists on finding it empty and
 * afterwards removes what the test left.
 */
#include "KelCmn.h"
#include "RawWindow.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Calls;
// The system creates helper windows of its own (IME windows): only ours are recorded.
HWND Watched = nullptr;

// An entry joins the callback's tag and the numeric code: A called for a position change gives
// "A1", B called before a destruction gives "B2".
void Record(const char* Who, THookProcCode Code, HWND Wnd) {
    if (Wnd == Watched) Calls.push_back(Who + std::to_string(Code));
}
void RecordA(THookProcCode Code, HWND Wnd, WPARAM, LPARAM) {
    Record("A", Code, Wnd);
}
void RecordB(THookProcCode Code, HWND Wnd, WPARAM, LPARAM) {
    Record("B", Code, Wnd);
}
WPARAM SeenKeys = 0;
LPARAM SeenPoint = 0;
void RecordMove(THookProcCode Code, HWND Wnd, WPARAM WParam, LPARAM LParam) {
    Record("M", Code, Wnd);
    SeenKeys = WParam;
    SeenPoint = LParam;
}
// Records before it throws, so a test can tell a callback that failed from one that was not
// called.
void Throwing(THookProcCode Code, HWND Wnd, WPARAM, LPARAM) {
    Record("throw", Code, Wnd);
    throw Exception("callback failed");
}

// A plain top-level window that counts the WM_WINDOWPOSCHANGED messages reaching it.
struct TTestWindow {
    HWND Handle;
    static inline int PosChanged = 0;
    static LRESULT CALLBACK Proc(HWND W, UINT M, WPARAM WP, LPARAM LP) {
        if (M == WM_WINDOWPOSCHANGED) ++PosChanged;
        return DefWindowProcA(W, M, WP, LP);
    }
    // Watched is set only after creation, and the destructor leaves it set, so the callback for
    // the destruction itself still finds its window and is recorded.
    TTestWindow() : Handle(MakeRawWindow("KelHookTestWindow", Proc, WS_POPUP, 0, 0, 50, 50)) {
        Watched = Handle;
    }
    ~TTestWindow() {
        if (Handle) DestroyWindow(Handle);
    }
    void Move(int X) { SetWindowPos(Handle, nullptr, X, 0, 50, 50, SWP_NOZORDER | SWP_NOACTIVATE); }
};

class HookRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        Calls.clear();
        ASSERT_EQ(GetHookRegistryState().EntryCount, 0);
    }
    // Each uninstall drops one reference, so the loop runs until a callback registered twice is
    // gone; a leftover would fail the next test's SetUp.
    void TearDown() override {
        for (auto P : {RecordA, RecordB, Throwing, RecordMove})
            while (GetHookProcRefCount(P) > 0)
                UninstallHookProc(P);
    }
};

} // namespace

TEST_F(HookRegistry, SharedRegistrationKeepsTheHookUntilTheLastGoes) {
    InstallHookProc(RecordA, {hpSendWindowPosChanged}, false);
    InstallHookProc(RecordA, {hpPreDestroy}, false); // codes stay as first registered
    THookRegistryState S = GetHookRegistryState();
    EXPECT_EQ(S.EntryCount, 1);
    EXPECT_EQ(GetHookProcRefCount(RecordA), 2);
    EXPECT_EQ(S.RefCount[0], 2);
    EXPECT_TRUE(S.Installed[0]);
    EXPECT_FALSE(S.Installed[1]);

    TTestWindow W;
    W.Move(10);
    EXPECT_EQ(Calls, (std::vector<std::string>{"A1"}));

    // The first removal takes the count from 2 to 1 and the hook stays; the second takes it to 0,
    // and the entry and the hook go.
    UninstallHookProc(RecordA);
    EXPECT_TRUE(GetHookRegistryState().Installed[0]);
    UninstallHookProc(RecordA);
    S = GetHookRegistryState();
    EXPECT_EQ(S.EntryCount, 0);
    EXPECT_FALSE(S.Installed[0]);
    Calls.clear();
    W.Move(20);
    EXPECT_TRUE(Calls.empty());
}

TEST_F(HookRegistry, RegisterOnlyInstallsNothingAndDoesNotUnhookLiveRegistrations) {
    InstallHookProc(RecordA, {hpSendWindowPosChanged}, true);
    EXPECT_FALSE(GetHookRegistryState().Installed[0]);
    EXPECT_EQ(GetHookRegistryState().RefCount[0], 0);

    InstallHookProc(RecordA, {hpSendWindowPosChanged}, false);
    EXPECT_TRUE(GetHookRegistryState().Installed[0]);
    UninstallHookProc(RecordA); // one of the two goes: the live one may be the one left
    EXPECT_TRUE(GetHookRegistryState().Installed[0]);
    UninstallHookProc(RecordA);
    EXPECT_FALSE(GetHookRegistryState().Installed[0]);
    EXPECT_EQ(GetHookRegistryState().RefCount[0], 0);
}

// Collects what the application would show while it lives, instead of a message box.
struct TReportedMessages {
    std::vector<std::string> Texts;
    // The handler captures this, so the object must stay where it was made. Texts is declared
    // first and so exists before the handler goes in; IDOK lets the caller go on as if the box had
    // been dismissed.
    TMessageBoxHandler Saved = Application->SetMessageBoxHandler(
        [this](const std::string& Text, const std::string&, UINT) {
            Texts.push_back(Text);
            return IDOK;
        });
    ~TReportedMessages() { Application->SetMessageBoxHandler(Saved); }
};

TEST_F(HookRegistry, DispatchFollowsCodesAndSurvivesAThrowingCallback) {
    TReportedMessages Reported;
    InstallHookProc(RecordA, {hpSendActivateApp}, false);
    InstallHookProc(Throwing, {hpSendWindowPosChanged}, false);
    // Registered behind the throwing callback, so "B1" in the list shows that the exception did
    // not stop the callbacks after it.
    InstallHookProc(RecordB, {hpSendWindowPosChanged, hpPreDestroy}, false);
    TTestWindow::PosChanged = 0;
    {
        TTestWindow W;
        W.Move(30);
        EXPECT_EQ(TTestWindow::PosChanged, 1); // the message still reached the window
    }
    // A only listens to activation: not called for the move or the destruction.
    EXPECT_EQ(Calls, (std::vector<std::string>{"throw1", "B1", "B2"}));
}

TEST_F(HookRegistry, AThrowingCallbackReachesTheApplicationsHandler) {
    InstallHookProc(Throwing, {hpSendWindowPosChanged}, false);
    TReportedMessages Reported;
    {
        TTestWindow W;
        W.Move(30);
    }
    // There is one text because the callback listens to the move and not to the destruction; the
    // full stop is added to the exception's own message.
    EXPECT_EQ(Reported.Texts, (std::vector<std::string>{"callback failed."}));
}

TEST_F(HookRegistry, UnknownProcedureChangesNothing) {
    UninstallHookProc(RecordB);
    EXPECT_EQ(GetHookRegistryState().EntryCount, 0);
}

TEST_F(HookRegistry, MouseMovesAreSeenWhenPeekedAndWhenRetrieved) {
    InstallHookProc(RecordMove, {hpPostMouseMove}, false);
    EXPECT_TRUE(GetHookRegistryState().Installed[2]);
    TTestWindow W;
    MSG M;
    // A click is no move; the move itself is seen by a look at the queue and again by its
    // retrieval, with the message's own parameters.
    PostMessageA(W.Handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    PostMessageA(W.Handle, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(7, 9));
    // The filter takes only the click off the queue and leaves the move waiting.
    while (PeekMessageA(&M, W.Handle, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE)) {
    }
    EXPECT_TRUE(Calls.empty());
    ASSERT_TRUE(PeekMessageA(&M, W.Handle, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE));
    EXPECT_EQ(Calls, (std::vector<std::string>{"M3"}));
    ASSERT_TRUE(PeekMessageA(&M, W.Handle, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    EXPECT_EQ(Calls, (std::vector<std::string>{"M3", "M3"}));
    EXPECT_EQ(SeenKeys, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(SeenPoint, MAKELPARAM(7, 9));
    UninstallHookProc(RecordMove);
    EXPECT_FALSE(GetHookRegistryState().Installed[2]);
}

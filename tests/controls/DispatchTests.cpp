// Messages reach the handlers a subclass overrides, the inherited handling reaches the window's
// default procedure, WindowProc can be replaced and put back, and exceptions stop at the window
// procedure.
#include "FormFixture.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr UINT WM_OWN = WM_APP + 17;
constexpr UINT WM_THROW = WM_APP + 18;

class TDispatcher : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    std::vector<LRESULT> DefaultHitCodes;
    int OwnCount = 0;
    std::function<void()> Thrower;

protected:
    // The two private messages end here, without the inherited handling. WM_THROW sets no result
    // of its own, so the sender's answer depends on how the exception is caught.
    void Dispatch(TMessage& M) override {
        if (M.Msg == WM_OWN) {
            ++OwnCount;
            M.Result = 42;
        } else if (M.Msg == WM_THROW) {
            Thrower();
        } else {
            TCustomControl::Dispatch(M);
        }
    }
    // The top 5 pixels drag the window; everything else is as the default says.
    void WMNCHitTest(TWMNCHitTest& M) override {
        TCustomControl::WMNCHitTest(M);
        // Recorded before the next line can replace it, so the list holds the inherited answers.
        DefaultHitCodes.push_back(M.Result);
        if (ScreenToClient(M.Pos()).Y < 5) M.Result = HTCAPTION;
    }
    // A frame of 4 pixels of its own.
    void WMNCCalcSize(TWMNCCalcSize& M) override {
        TCustomControl::WMNCCalcSize(M);
        // On the way in the first rectangle is the proposed window, on the way out the client
        // area, so shrinking it after the inherited call leaves a border of 4 on each side: 100 x
        // 60 becomes 92 x 52.
        InflateRect(&M.CalcSize_Params->rgrc[0], -4, -4);
    }
};

// The system's edit control behind one of our classes.
class TEditLike : public TWinControl {
public:
    using TWinControl::TWinControl;

protected:
    // The inherited call fills in Params first; CreateSubClass then bases the window class on the
    // system's EDIT class.
    void CreateParams(TCreateParams& Params) override {
        TWinControl::CreateParams(Params);
        CreateSubClass(Params, "EDIT");
    }
};

struct TReported {
    TObject* Sender = nullptr;
    std::string Message;
    int Count = 0;
};

// Routes the application's exception reports into Reported for the test's lifetime.
class TExceptionCatcher {
public:
    TExceptionCatcher() {
        Saved = Application->OnException;
        // The lambda holds this, so the catcher must stay where it is until the destructor has put
        // the old handler back.
        Application->OnException = [this](TObject* Sender, const Exception& E) {
            Reported.Sender = Sender;
            Reported.Message = E.Message();
            ++Reported.Count;
        };
    }
    ~TExceptionCatcher() { Application->OnException = Saved; }
    TReported Reported;

private:
    TExceptionEvent Saved;
};

} // namespace

using Dispatch = FormTest;

TEST_F(Dispatch, OverriddenHandlersRunAndReachTheInheritedHandling) {
    auto* C = MakeChild<TDispatcher>(Form, 10, 10, 100, 60);
    TPoint Top = C->ClientToScreen({20, 1}), Middle = C->ClientToScreen({20, 30});
    EXPECT_EQ(SendMessageA(C->Handle(), WM_NCHITTEST, 0, MAKELPARAM(Top.X, Top.Y)), HTCAPTION);
    EXPECT_EQ(SendMessageA(C->Handle(), WM_NCHITTEST, 0, MAKELPARAM(Middle.X, Middle.Y)), HTCLIENT);
    // Both are HTCLIENT, because the first became HTCAPTION only after it was recorded.
    EXPECT_EQ(C->DefaultHitCodes, (std::vector<LRESULT>{HTCLIENT, HTCLIENT}));
    EXPECT_EQ(C->ClientRect(), Rect(0, 0, 92, 52));
    EXPECT_EQ(C->ClientOrigin(), Form->ClientToScreen({14, 14}));

    // A message of its own, whether the system or Perform delivers it.
    EXPECT_EQ(SendMessageA(C->Handle(), WM_OWN, 0, 0), 42);
    EXPECT_EQ(C->Perform(WM_OWN), 42);
    EXPECT_EQ(C->OwnCount, 2);
}

TEST_F(Dispatch, DefaultHandlerReachesTheSuperclassedProcedure) {
    auto* E = MakeChild<TEditLike>(Form, 10, 10, 120, 22);
    E->SetText("hello");
    char Class[32] = {};
    GetClassNameA(E->Handle(), Class, sizeof Class);
    EXPECT_STREQ(Class, "TEditLike");
    // The edit control's own messages work: it selects and replaces text.
    SendMessageA(E->Handle(), EM_SETSEL, 0, 2);
    // Replaces the selected "he": the selection runs from 0 up to but not including 2.
    SendMessageA(E->Handle(), EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("J"));
    EXPECT_EQ(E->Text(), "Jllo");
    // Nothing in TEditLike answers this message, so the number comes from the edit control.
    EXPECT_EQ(SendMessageA(E->Handle(), EM_GETLIMITTEXT, 0, 0), 30000);
}

TEST_F(Dispatch, WindowProcCanBeReplacedAndPutBack) {
    auto* C = MakeChild<TDispatcher>(Form, 10, 10, 100, 60);
    C->SetCaption("own");
    // Kept both for passing messages on and for putting the procedure back.
    TWndMethod Old = C->WindowProc();
    int SetTexts = 0;
    // Like a component that answers the text messages itself and passes on the rest.
    C->SetWindowProc([&](TMessage& M) {
        if (M.Msg == WM_SETTEXT) ++SetTexts;
        if (M.Msg == WM_GETTEXTLENGTH) {
            // The length of "replaced" without the closing null; it has to agree with the
            // WM_GETTEXT answer below.
            M.Result = 8;
            return;
        }
        if (M.Msg == WM_GETTEXT) {
            // WParam is the buffer size including the null, and lstrcpynA cuts the text to fit it.
            lstrcpynA(reinterpret_cast<char*>(M.LParam), "replaced", static_cast<int>(M.WParam));
            M.Result = lstrlenA(reinterpret_cast<char*>(M.LParam));
            return;
        }
        Old(M);
    });
    EXPECT_EQ(C->Caption(), "replaced");
    C->SetCaption("new");
    SendMessageA(C->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("sent"));
    // One from SetCaption and one from the sent message. Both were also passed on to Old, which is
    // why "sent" shows up once Old is back.
    EXPECT_EQ(SetTexts, 2);
    EXPECT_EQ(C->Perform(WM_OWN), 42) << "what it passes on still arrives";
    C->SetWindowProc(Old);
    EXPECT_EQ(C->Caption(), "sent");
    C->SetCaption("after");
    EXPECT_EQ(SetTexts, 2);
    // An empty replacement means the control's own dispatch.
    C->SetWindowProc(nullptr);
    EXPECT_EQ(C->Perform(WM_OWN), 42);
}

TEST_F(Dispatch, ExceptionsInHandlersGoToTheApplication) {
    TExceptionCatcher Catcher;
    auto* C = MakeChild<TDispatcher>(Form, 10, 10, 100, 60);
    // One of the library's own exceptions, one standard exception and one thrown value that is
    // neither, for which a fixed text is reported.
    struct TCase {
        std::function<void()> Throw;
        std::string Message;
    } Cases[] = {
        {[] { throw EInvalidOperation("Bad state"); }, "Bad state"},
        {[] { throw std::runtime_error("from the library"); }, "from the library"},
        {[] { throw 7; }, "Unknown exception"},
    };
    for (const TCase& Case : Cases) {
        C->Thrower = Case.Throw;
        // SendMessage returns normally with 0: the exception does not travel back to the sender.
        EXPECT_EQ(SendMessageA(C->Handle(), WM_THROW, 0, 0), 0);
        EXPECT_EQ(Catcher.Reported.Message, Case.Message);
        EXPECT_EQ(Catcher.Reported.Sender, C);
    }
    EXPECT_EQ(Catcher.Reported.Count, 3);
    EXPECT_TRUE(IsWindow(C->Handle()));
}

TEST_F(Dispatch, UnhandledExceptionIsShownInAMessageBox) {
    std::string Text, Caption;
    // No catcher is installed here, so the report goes to the message box. The handler answers
    // IDOK in its place, and no box waits for a click.
    TMessageBoxHandler Saved =
        Application->SetMessageBoxHandler([&](const std::string& T, const std::string& C, UINT) {
            Text = T;
            Caption = C;
            return IDOK;
        });
    auto* C = MakeChild<TDispatcher>(Form, 10, 10, 100, 60);
    C->Thrower = [] { throw Exception("Disk full"); };
    SendMessageA(C->Handle(), WM_THROW, 0, 0);
    Application->SetMessageBoxHandler(Saved);
    // The report ends the message with a full stop that the exception did not have.
    EXPECT_EQ(Text, "Disk full.");
    EXPECT_EQ(Caption, Application->Title());
}

TEST_F(Dispatch, ObjectInstanceSubclassesAWindowAndIsRemoved) {
    TExceptionCatcher Catcher;
    auto* C = MakeChild<TDispatcher>(Form, 10, 10, 100, 60);
    HWND Wnd = C->Handle();
    // Read before the window gets the new procedure, because the hook passes its messages on to
    // it.
    auto OldProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(Wnd, GWLP_WNDPROC));
    int Seen = 0;
    WNDPROC Instance = MakeObjectInstance([&](TMessage& M) {
        if (M.Msg == WM_OWN) ++Seen;
        if (M.Msg == WM_THROW) throw EInvalidOperation("in the hook");
        M.Result = CallWindowProcA(OldProc, Wnd, M.Msg, M.WParam, M.LParam);
    });
    SetWindowLongPtrA(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Instance));
    EXPECT_EQ(SendMessageA(Wnd, WM_OWN, 0, 0), 42);
    EXPECT_EQ(Seen, 1);
    SendMessageA(Wnd, WM_THROW, 0, 0);
    EXPECT_EQ(Catcher.Reported.Message, "in the hook");

    // Many at once, each bound to its own method.
    std::vector<WNDPROC> Many;
    std::vector<int> Calls(300);
    for (int I = 0; I < 300; ++I)
        Many.push_back(MakeObjectInstance([&Calls, I](TMessage& M) {
            ++Calls[I];
            M.Result = I;
        }));
    // Each procedure must return the index it was made with, which shows that the instances do not
    // share a method.
    for (int I = 0; I < 300; ++I)
        EXPECT_EQ(CallWindowProcA(Many[I], nullptr, WM_NULL, 0, 0), I);
    EXPECT_EQ(std::count(Calls.begin(), Calls.end(), 1), 300);
    for (WNDPROC P : Many)
        FreeObjectInstance(P);

    // The old procedure goes back before the instance is freed, or the window would keep calling
    // freed code.
    SetWindowLongPtrA(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OldProc));
    FreeObjectInstance(Instance);
    SendMessageA(Wnd, WM_OWN, 0, 0);
    EXPECT_EQ(Seen, 1);
}

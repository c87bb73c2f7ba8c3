/*
 * Checks message dialogs in two ways: through a replaceable handler that answers in place of a
 * window, and through real dialogs driven by a script. A real dialog blocks its caller until it
 * closes, so the script is started first and does its work from inside the dialog's message loop.
 * It copies what it sees into local variables, which are checked once the call has returned and
 * the window is gone. Buttons that the system box cannot offer bring up the library's own dialog,
 * so most of these tests run both kinds.
 */
#include "FormFixture.h"
#include "LanguageTexts.h"

#include "vcl/Dialogs.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Holds copies of one call's arguments, so they can be checked after the handler has returned.
struct TSeenDialog {
    std::string Msg;
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
};

std::string WindowText(HWND Wnd) {
    // Zeroed, so a window without text gives an empty string. Longer texts are cut to 255
    // characters plus the final zero.
    char Text[256] = {};
    GetWindowTextA(Wnd, Text, sizeof(Text));
    return Text;
}

// The texts of a dialog's children: its message and its button captions.
std::vector<std::string> ChildTexts(HWND Dlg) {
    std::vector<std::string> Texts;
    // The callback cannot capture anything, so the vector travels as the LPARAM. A pointer to a
    // local works because the enumeration finishes before the call returns.
    EnumChildWindows(
        Dlg,
        [](HWND Child, LPARAM Param) -> BOOL {
            reinterpret_cast<std::vector<std::string>*>(Param)->push_back(WindowText(Child));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&Texts));
    return Texts;
}

bool Contains(const std::vector<std::string>& Texts, const std::string& Text) {
    return std::find(Texts.begin(), Texts.end(), Text) != Texts.end();
}

} // namespace

class MessageDlgTest : public FormTest {};

TEST_F(MessageDlgTest, TheSeamAnswersEveryDialogAndCanBeStacked) {
    std::vector<TSeenDialog> Seen;
    TMessageDlgHandler Previous =
        SetMessageDlgHandler([&](const std::string& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons) {
            // Seen is captured by reference, so the handler must be removed before this test ends.
            Seen.push_back({Msg, Type, Buttons});
            return mrRetry;
        });
    EXPECT_FALSE(Previous);
    // mrRetry matches neither button, so it can only have come from the handler.
    EXPECT_EQ(MessageDlg("Insert disk 2", mtInformation, mbOKCancel, 0), mrRetry);
    EXPECT_EQ(MessageDlgPos("Where", mtWarning, {mbYes, mbNo}, 0, 10, 10), mrRetry);
    ShowMessage("Done");
    // Stops here on a wrong count, since the lines below index into the vector.
    ASSERT_EQ(Seen.size(), 3u);
    EXPECT_EQ(Seen[0].Msg, "Insert disk 2");
    EXPECT_EQ(Seen[0].Type, mtInformation);
    EXPECT_EQ(Seen[0].Buttons, (TMsgDlgButtons{mbOK, mbCancel}));
    EXPECT_EQ(Seen[2].Type, mtCustom);
    EXPECT_EQ(Seen[2].Buttons, TMsgDlgButtons{mbOK});

    // Takes the handler out and returns it, so later tests get real dialogs again. It can still be
    // called here because Seen is alive.
    TMessageDlgHandler Mine = SetMessageDlgHandler(nullptr);
    EXPECT_TRUE(Mine);
    EXPECT_EQ(Mine("x", mtError, {mbOK}), mrRetry);
}

// Real dialogs, answered by keys of a script that runs inside their modal loops.
TEST_F(MessageDlgTest, SystemBoxAndOwnDialogAnswerScriptedKeys) {
    struct TCase {
        TMsgDlgType Type;
        TMsgDlgButtons Buttons;
        WORD Key;
        // Return gives the first button in these cases. Escape gives mrCancel even for No and Yes
        // to All, where there is no Cancel button.
        int Expected;
        const char* Title;
        // Left empty for the system box, whose button captions are not checked.
        std::vector<std::string> Captions;
    };
    const TCase Cases[] = {
        {mtInformation, mbOKCancel, VK_ESCAPE, mrCancel, "Information", {}},
        {mtConfirmation, mbYesNoCancel, VK_RETURN, mrYes, "Confirm", {}},
        {mtError, {mbOK}, VK_RETURN, mrOk, "Error", {}},
        // Not a set of the system box: our own dialog with exactly these buttons.
        {mtWarning,
         {mbYes, mbAll, mbNoToAll},
         VK_RETURN,
         mrYes,
         "Warning",
         {"&Yes", "&All", "N&o to All"}},
        {mtWarning, {mbNo, mbYesToAll}, VK_ESCAPE, mrCancel, "Warning", {"&No", "Yes to &All"}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Title);
        std::string Title;
        std::vector<std::string> Texts;
        HWND Owner = nullptr;
        TInputScript Answer(TInputScript::imPosted, 100);
        // Waits until the dialog is up, since before that there is no window to read and nothing
        // to take the key.
        Answer.WaitFor(DialogShown)
            .Call([&] {
                HWND Dlg = FindThreadDialog();
                Title = WindowText(Dlg);
                Texts = ChildTexts(Dlg);
                Owner = GetWindow(Dlg, GW_OWNER);
            })
            .Key(C.Key);
        Answer.Start();
        // Returns only after the scripted key has closed the dialog; the variables filled by the
        // script are complete from here on.
        int Result = MessageDlg("Overwrite the file?", C.Type, C.Buttons, 0);
        EXPECT_TRUE(Answer.Run()); // the key's release comes after the dialog closed
        EXPECT_EQ(Result, C.Expected);
        EXPECT_EQ(Title, C.Title);
        // The form must own the dialog even though the call names no owner.
        EXPECT_EQ(Owner, Form->Handle());
        EXPECT_TRUE(Contains(Texts, "Overwrite the file?"));
        for (const std::string& Caption : C.Captions)
            EXPECT_TRUE(Contains(Texts, Caption));
        if (!C.Captions.empty()) {
            // Rules out extra buttons: three captions must give five children, two must give four.
            EXPECT_EQ(Texts.size(), C.Captions.size() + 2); // icon, text
        }
    }
}

// The system's box and the library's own dialog show a message in any language as written.
TEST_F(MessageDlgTest, MessagesInAnyLanguage) {
    for (const TLanguageText& T : LanguageTexts())
        for (TMsgDlgButtons Buttons : {TMsgDlgButtons{mbOK}, TMsgDlgButtons{mbAll}}) {
            // Each text is shown twice, once with OK in the system box and once with All in the
            // library's dialog.
            std::vector<std::string> Texts;
            TInputScript Answer(TInputScript::imPosted, 100);
            Answer.WaitFor(DialogShown)
                .Call([&] { Texts = ChildTexts(FindThreadDialog()); })
                .Key(VK_ESCAPE);
            Answer.Start();
            MessageDlg(T.Text, mtInformation, Buttons, 0);
            EXPECT_TRUE(Answer.Run());
            EXPECT_TRUE(Contains(Texts, T.Text)) << T.Script;
        }
}

TEST_F(MessageDlgTest, PosPlacesTheDialogAtThePoint) {
    for (TMsgDlgButtons Buttons : {TMsgDlgButtons{mbOK}, TMsgDlgButtons{mbAll}}) {
        RECT Place{};
        TInputScript Close(TInputScript::imPosted, 100);
        Close.WaitFor(DialogShown).Call([&] {
            HWND Dlg = FindThreadDialog();
            // Read while the dialog is open, in screen coordinates; after the call there is no
            // window left to measure.
            GetWindowRect(Dlg, &Place);
            // Posted rather than sent, so the script step ends before the dialog handles the
            // command and closes.
            PostMessageA(Dlg, WM_COMMAND, IDCANCEL, 0);
        });
        Close.Start();
        MessageDlgPos("Here", mtCustom, Buttons, 0, 120, 90);
        // No key release is left over after closing here, so the script must already be finished.
        EXPECT_TRUE(Close.Done());
        EXPECT_EQ(Place.left, 120);
        EXPECT_EQ(Place.top, 90);
    }
}

TEST_F(MessageDlgTest, TheFormWaitsWhileTheDialogIsOpen) {
    for (TMsgDlgButtons Buttons : {mbOKCancel, TMsgDlgButtons{mbYes, mbAll}}) {
        // Starts as true, so the check below fails if the script never got to look at the form.
        bool EnabledMeanwhile = true;
        TInputScript Close(TInputScript::imPosted, 100);
        Close.WaitFor(DialogShown).Call([&] {
            EnabledMeanwhile = IsWindowEnabled(Form->Handle());
            PostMessageA(FindThreadDialog(), WM_COMMAND, IDCANCEL, 0);
        });
        Close.Start();
        MessageDlg("Wait", mtWarning, Buttons, 0);
        EXPECT_TRUE(Close.Done());
        EXPECT_FALSE(EnabledMeanwhile);
        // The form must be usable again once the dialog has closed, or the program would stay
        // locked.
        EXPECT_TRUE(IsWindowEnabled(Form->Handle()));
    }
}

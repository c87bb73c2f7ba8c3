#include "WidgetTestSupport.h"

#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct TSeenDialog {
    std::string Msg;
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
};

std::string WindowText(HWND Wnd) {
    char Text[256] = {};
    GetWindowTextA(Wnd, Text, sizeof(Text));
    return Text;
}

// Collects the texts of a dialog's children: its message and its button captions.
std::vector<std::string> ChildTexts(HWND Dlg) {
    std::vector<std::string> Texts;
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

TEST(MessageDlg, TheSeamAnswersEveryDialogAndCanBeStacked) {
    std::vector<TSeenDialog> Seen;
    TMessageDlgHandler Previous = SetMessageDlgHandler(
        [&](const std::string& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons) {
            Seen.push_back({Msg, Type, Buttons});
            return mrRetry;
        });
    EXPECT_FALSE(Previous);
    EXPECT_EQ(MessageDlg("Insert disk 2", mtInformation, mbOKCancel, 0), mrRetry);
    EXPECT_EQ(MessageDlgPos("Where", mtWarning, {mbYes, mbNo}, 0, 10, 10), mrRetry);
    ShowMessage("Done");
    ASSERT_EQ(Seen.size(), 3u);
    EXPECT_EQ(Seen[0].Msg, "Insert disk 2");
    EXPECT_EQ(Seen[0].Type, mtInformation);
    EXPECT_EQ(Seen[0].Buttons, (TMsgDlgButtons{mbOK, mbCancel}));
    EXPECT_EQ(Seen[2].Type, mtCustom);
    EXPECT_EQ(Seen[2].Buttons, TMsgDlgButtons{mbOK});

    TMessageDlgHandler Mine = SetMessageDlgHandler(nullptr);
    EXPECT_TRUE(Mine);
    EXPECT_EQ(Mine("x", mtError, {mbOK}), mrRetry);
}

// Real dialogs, closed by a key posted from a timer that runs inside their modal loop.
TEST(MessageDlg, SystemBoxAndOwnDialogAnswerScriptedKeys) {
    struct TCase {
        TMsgDlgType Type;
        TMsgDlgButtons Buttons;
        WORD Key;
        int Expected;
        const char* Title;
        std::vector<std::string> Captions;
    };
    const TCase Cases[] = {
        {mtInformation, mbOKCancel, VK_ESCAPE, mrCancel, "Information", {}},
        {mtConfirmation, mbYesNoCancel, VK_RETURN, mrYes, "Confirm", {}},
        {mtError, {mbOK}, VK_RETURN, mrOk, "Error", {}},
        // Not a set of the system box: our own dialog with exactly these buttons.
        {mtWarning, {mbYes, mbAll, mbNoToAll}, VK_RETURN, mrYes, "Warning",
         {"&Yes", "&All", "N&o to All"}},
        {mtWarning, {mbNo, mbYesToAll}, VK_ESCAPE, mrCancel, "Warning", {"&No", "Yes to &All"}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Title);
        std::string Title;
        std::vector<std::string> Texts;
        TScriptedStep Close(100, [&] {
            HWND Dlg = FindThreadDialog();
            if (!Dlg) return;
            Title = WindowText(Dlg);
            Texts = ChildTexts(Dlg);
            PostKey(Dlg, C.Key);
        });
        int Result = MessageDlg("Overwrite the file?", C.Type, C.Buttons, 0);
        EXPECT_TRUE(Close.Fired());
        EXPECT_EQ(Result, C.Expected);
        EXPECT_EQ(Title, C.Title);
        EXPECT_TRUE(Contains(Texts, "Overwrite the file?"));
        for (const std::string& Caption : C.Captions) EXPECT_TRUE(Contains(Texts, Caption));
        if (!C.Captions.empty()) {
            EXPECT_EQ(Texts.size(), C.Captions.size() + 2); // icon, text
        }
    }
}

TEST(MessageDlg, PosPlacesTheDialogAtThePoint) {
    for (TMsgDlgButtons Buttons : {TMsgDlgButtons{mbOK}, TMsgDlgButtons{mbAll}}) {
        RECT Place{};
        TScriptedStep Close(100, [&] {
            HWND Dlg = FindThreadDialog();
            if (!Dlg) return;
            GetWindowRect(Dlg, &Place);
            PostMessageA(Dlg, WM_COMMAND, IDCANCEL, 0);
        });
        MessageDlgPos("Here", mtCustom, Buttons, 0, 120, 90);
        EXPECT_TRUE(Close.Fired());
        EXPECT_EQ(Place.left, 120);
        EXPECT_EQ(Place.top, 90);
    }
}

TEST(MessageDlg, TheFormsWaitWhileTheDialogIsOpen) {
    TForm Form(nullptr);
    Form.SetBounds(100, 100, 200, 150);
    Form.Show();
    PumpFor(50);
    for (TMsgDlgButtons Buttons : {mbOKCancel, TMsgDlgButtons{mbYes, mbAll}}) {
        bool EnabledMeanwhile = true;
        TScriptedStep Close(100, [&] {
            EnabledMeanwhile = IsWindowEnabled(Form.Handle());
            PostMessageA(FindThreadDialog(), WM_COMMAND, IDCANCEL, 0);
        });
        MessageDlg("Wait", mtWarning, Buttons, 0);
        EXPECT_TRUE(Close.Fired());
        EXPECT_FALSE(EnabledMeanwhile);
        EXPECT_TRUE(IsWindowEnabled(Form.Handle()));
    }
}

// Text in any language through the class library's windows: what a control is given is what
// the system shows (read back in UTF-16) and what the control gives back.
#include "FormFixture.h"
#include "LanguageTexts.h"

#include "vcl/StdCtrls.h"
#include "vcl/TextChars.h"

#include <string>

namespace {

std::wstring WindowTextW(HWND Wnd) {
    std::wstring Text(static_cast<std::size_t>(GetWindowTextLengthW(Wnd)) + 1, L'\0');
    Text.resize(static_cast<std::size_t>(GetWindowTextW(Wnd, Text.data(), static_cast<int>(Text.size()))));
    return Text;
}

class LanguageTextTest : public FormTest, public ::testing::WithParamInterface<TLanguageText> {};

std::string ScriptName(const ::testing::TestParamInfo<TLanguageText>& Info) {
    return Info.param.Script;
}

} // namespace

TEST(TextCodePage, ProgramsRunInUtf8) {
    EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
}

TEST_P(LanguageTextTest, TypedIntoAnEdit) {
    const std::wstring Wide = ToWide(GetParam().Text);
    auto* Edit = MakeChild<TEdit>(Form, 10, 10, 300, 25);
    Edit->SetFocus();
    std::vector<INPUT> Inputs;
    for (wchar_t C : Wide)
        for (DWORD Up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
            INPUT I{};
            I.type = INPUT_KEYBOARD;
            I.ki.wScan = C;
            I.ki.dwFlags = KEYEVENTF_UNICODE | Up;
            Inputs.push_back(I);
        }
    SendInput(static_cast<UINT>(Inputs.size()), Inputs.data(), sizeof(INPUT));
    PumpUntil([&] { return WindowTextW(Edit->Handle()).size() >= Wide.size(); }, 2000);
    EXPECT_EQ(WindowTextW(Edit->Handle()), Wide);
    EXPECT_EQ(Edit->Text(), GetParam().Text);
}

TEST_P(LanguageTextTest, FormCaptionAndEditText) {
    const std::string& Text = GetParam().Text;
    Form->SetCaption(Text);
    EXPECT_EQ(WindowTextW(Form->Handle()), ToWide(Text));
    EXPECT_EQ(Form->Caption(), Text);
    auto* Edit = MakeChild<TEdit>(Form, 10, 10, 300, 25);
    Edit->SetText(Text);
    EXPECT_EQ(WindowTextW(Edit->Handle()), ToWide(Text));
    EXPECT_EQ(Edit->Text(), Text);
}

INSTANTIATE_TEST_SUITE_P(Scripts, LanguageTextTest, ::testing::ValuesIn(LanguageTexts()), ScriptName);

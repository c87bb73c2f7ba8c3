// Text in any language through the class library's windows: what a control is given is what
// the system shows (read back in UTF-16) and what the control gives back.
#include "FormFixture.h"
#include "LanguageTexts.h"

#include "vcl/Accessible.h"
#include "vcl/Draw.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/TextChars.h"

#include <memory>
#include <string>

namespace {

std::wstring WindowTextW(HWND Wnd) {
    std::wstring Text(static_cast<std::size_t>(GetWindowTextLengthW(Wnd)) + 1, L'\0');
    Text.resize(static_cast<std::size_t>(GetWindowTextW(Wnd, Text.data(), static_cast<int>(Text.size()))));
    return Text;
}

class LanguageTextTest : public FormTest, public ::testing::WithParamInterface<TLanguageText> {};

// The code points of Text, one per character the walk finds.
std::u32string CodePoints(const std::string& Text) {
    std::u32string Result;
    for (std::size_t I = 0; I < Text.size(); I = NextCharIndex(Text, I))
        Result += CharCodeAt(Text, I);
    return Result;
}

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
    TypeText(Wide);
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

// Forward and back the walk stops at the same boundaries, each piece between them is one
// character (a surrogate pair in UTF-16 where it lies beyond the basic plane).
TEST_P(LanguageTextTest, WalkStepsOverWholeCharacters) {
    const std::string& Text = GetParam().Text;
    std::vector<std::size_t> Forward{0}, Back{Text.size()};
    for (std::size_t I = 0; I < Text.size();)
        Forward.push_back(I = NextCharIndex(Text, I));
    for (std::size_t I = Text.size(); I > 0;)
        Back.insert(Back.begin(), I = PrevCharIndex(Text, I));
    EXPECT_EQ(Forward, Back);
    for (std::size_t K = 0; K + 1 < Forward.size(); ++K) {
        const std::wstring One = ToWide(Text.substr(Forward[K], Forward[K + 1] - Forward[K]));
        const bool Pair = One.size() == 2 && One[0] >= 0xD800 && One[0] < 0xDC00;
        EXPECT_TRUE(One.size() == 1 || Pair) << "piece " << K;
        EXPECT_NE(One[0], L'\xFFFD') << "piece " << K;
    }
    EXPECT_EQ(CharOfCode(CharCodeAt(Text, 0)), Text.substr(0, Forward[1]));
}

// A control without a window gives its text into a buffer of any size as whole characters.
TEST_P(LanguageTextTest, TextIntoShortBuffersEndsBetweenCharacters) {
    const std::string& Text = GetParam().Text;
    auto* Label = MakeChild<TLabel>(Form, 10, 10, 100, 20);
    Label->SetCaption(Text);
    for (std::size_t Size = 1; Size <= Text.size() + 1; ++Size) {
        std::string Buffer(Size, '#');
        const auto Got = static_cast<std::size_t>(
            Label->Perform(WM_GETTEXT, Size, reinterpret_cast<LPARAM>(Buffer.data())));
        const std::string Given = Buffer.substr(0, Got);
        EXPECT_TRUE(Text.starts_with(Given)) << Size;
        EXPECT_EQ(FromWide(ToWide(Given)), Given) << Size << ": a character was cut";
        EXPECT_GT(Got + 4, Size - 1) << "no more is left out than one character";
    }
}

// At every width the shortened text is whole characters of the text and the ellipsis.
TEST_P(LanguageTextTest, EllipsisNeverCutsACharacter) {
    const std::string& Text = GetParam().Text;
    const std::u32string All = CodePoints(Text);
    auto Width = [](const std::string& S) { return static_cast<int>(CodePoints(S).size()); };
    for (int W = 0; W <= static_cast<int>(All.size()); ++W) {
        const std::string Shown = FitWithEllipsis(Text, W, Width);
        if (Shown == Text) continue;
        const std::u32string Kept = CodePoints(Shown.substr(0, Shown.size() - 3));
        EXPECT_EQ(Kept, All.substr(0, std::max<std::size_t>(1, W > 3 ? W - 3 : 1))) << W;
    }
}

TEST_P(LanguageTextTest, MenuItemsAndTheirAccelerators) {
    const std::string& Text = GetParam().Text;
    TPopupMenu Menu(nullptr);
    auto* Item = new TMenuItem(&Menu);
    Item->SetCaption("&" + Text);
    Menu.Items()->Add(Item);
    wchar_t Shown[128] = {};
    GetMenuStringW(Menu.Handle(), 0, Shown, 128, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(Shown), ToWide("&" + Text));
    EXPECT_EQ(StripHotkey(Item->Caption()), Text);
    // The accelerator is the whole first character, in either case.
    const char32_t First = CharCodeAt(Text, 0);
    if (First < 0x10000) {
        EXPECT_TRUE(IsAccel(static_cast<WORD>(First), Item->Caption()));
        std::wstring Lower = ToWide(CharOfCode(First));
        CharLowerBuffW(Lower.data(), static_cast<DWORD>(Lower.size()));
        EXPECT_TRUE(IsAccel(static_cast<WORD>(Lower[0]), Item->Caption()));
    }
    EXPECT_FALSE(IsAccel(static_cast<WORD>(CharCodeAt(Text, NextCharIndex(Text, 0))), Item->Caption()));
    // Assistive technology reads the same whole character as the item's shortcut.
    std::wstring Upper = ToWide(CharOfCode(First));
    CharUpperBuffW(Upper.data(), static_cast<DWORD>(Upper.size()));
    EXPECT_EQ(AccessibleShortcut(Item->Caption()), "Alt+" + FromWide(Upper));
}

// The canvas measures and paints the characters themselves, whatever character set the font
// names: as the system's W functions do with the text in UTF-16.
TEST_P(LanguageTextTest, CanvasMeasuresAndPaintsTheCharacters) {
    const std::wstring Wide = ToWide(GetParam().Text);
    TBitmap Ours(400, 30, pf24bit), Wides(400, 30, pf24bit);
    for (TBitmap* B : {&Ours, &Wides}) {
        B->Canvas()->Font()->SetName("Tahoma");
        B->Canvas()->Font()->SetCharset(ANSI_CHARSET);
        B->Canvas()->Brush()->SetColor(clWhite);
        B->Canvas()->FillRect({0, 0, 400, 30});
    }
    Ours.Canvas()->TextOut(2, 2, GetParam().Text);
    HDC DC = Wides.Canvas()->Handle();
    ExtTextOutW(DC, 2, 2, 0, nullptr, Wide.c_str(), static_cast<UINT>(Wide.size()), nullptr);
    SIZE Size{};
    GetTextExtentPoint32W(DC, Wide.c_str(), static_cast<int>(Wide.size()), &Size);
    EXPECT_EQ(Ours.Canvas()->TextWidth(GetParam().Text), Size.cx);
    for (int Y = 0; Y < 30; ++Y)
        for (int X = 0; X < 400; ++X)
            ASSERT_EQ(Ours.Canvas()->GetPixels(X, Y), Wides.Canvas()->GetPixels(X, Y)) << X << "," << Y;
}

TEST_P(LanguageTextTest, ClipboardCarriesTheEditsText) {
    const std::string& Text = GetParam().Text;
    auto* Edit = MakeChild<TEdit>(Form, 10, 10, 300, 25);
    Edit->SetText(Text);
    Edit->SelectAll();
    Edit->CopyToClipboard();
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE Data = GetClipboardData(CF_UNICODETEXT);
    std::wstring Copied = Data ? static_cast<const wchar_t*>(GlobalLock(Data)) : L"";
    if (Data) GlobalUnlock(Data);
    CloseClipboard();
    EXPECT_EQ(Copied, ToWide(Text));
    Edit->SetText("");
    Edit->PasteFromClipboard();
    EXPECT_EQ(Edit->Text(), Text);
}

// Mixed text reads in the direction of the control that draws it: the same words come out in
// another order when it reads right to left.
TEST(RightToLeftText, SmallCaptionsReadInTheControlsDirection) {
    const std::string Mixed = Utf8(u8"abc שלום 123");
    auto Painted = [&](bool RightToLeft) {
        auto B = std::make_unique<TBitmap>(200, 16, pf24bit);
        DrawSmallCaptionText(B->Canvas()->Handle(), {0, 0, 200, 16}, Mixed, RGB(0, 0, 0),
                             RGB(255, 255, 255), DefaultDpi, RightToLeft);
        std::vector<TColor> Pixels;
        for (int Y = 0; Y < 16; ++Y)
            for (int X = 0; X < 200; ++X)
                Pixels.push_back(B->Canvas()->GetPixels(X, Y));
        return Pixels;
    };
    EXPECT_NE(Painted(true), Painted(false));
}

INSTANTIATE_TEST_SUITE_P(Scripts, LanguageTextTest, ::testing::ValuesIn(LanguageTexts()), ScriptName);

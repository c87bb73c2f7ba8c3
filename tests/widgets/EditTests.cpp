/*
 * Tests the single-line edit and the memo by setting properties on the control and reading the
 * outcome back from the system, through window styles, edit messages and input-method calls, or
 * from the control itself. The fixture makes an edit that has an owner but no parent, so a test
 * calls SetParent before it does anything that needs a window. An OnChange handler logs the text
 * at each event in Changes, and tests compare that log with an expected list or clear it just
 * before the step they check. Typing goes through an input script instead of SetText, because the
 * two differ in what they do to Modified.
 */
#include "FormFixture.h"

#include "vcl/StdCtrls.h"

#include <imm.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Gives tests the styles the class asks for at creation, which can differ from those the finished
// window reports.
class TProbeEdit : public TEdit {
public:
    using TEdit::TEdit;
    TCreateParams Params() {
        TCreateParams P;
        CreateParams(P);
        return P;
    }
};

class EditTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        // Parented by each test, so that a test can work on it before it has a window.
        Edit = new TProbeEdit(Form);
        Edit->SetBounds(10, 10, 150, 25);
        // The handler reads the text at the time of the event, so each entry in Changes is the
        // text after that change.
        Edit->OnChange = [this](TObject* Sender) {
            EXPECT_EQ(Sender, Edit);
            Changes.push_back(Edit->Text());
        };
    }
    // The handle is fetched on every call, so the style comes from the current window even after a
    // property change has made a new one.
    LONG Style() { return GetWindowLongA(Edit->Handle(), GWL_STYLE); }
    LONG ExStyle() { return GetWindowLongA(Edit->Handle(), GWL_EXSTYLE); }
    // Keys pressed with the caret at the end of the text (letters come out in lower case).
    void Type(const std::string& Keys) {
        // Focus comes first because the keys go to the focused window. Equal start and end in
        // EM_SETSEL leave a bare caret, so the keys append instead of replacing a selection.
        Edit->SetFocus();
        int End = GetWindowTextLengthA(Edit->Handle());
        SendMessageA(Edit->Handle(), EM_SETSEL, End, End);
        TInputScript Script;
        // Characters are passed on as virtual-key codes, which match ASCII only for digits and
        // capital letters. Callers therefore write "S" to get "s"; a lower-case 's' is 0x73, the
        // code of F4.
        for (char C : Keys)
            Script.Key(static_cast<WORD>(C));
        // A failed ASSERT here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(Script.Run());
    }

    TProbeEdit* Edit = nullptr;
    std::vector<std::string> Changes;
};

} // namespace

TEST_F(EditTest, TextAndOnChangeWithAndWithoutAWindow) {
    Edit->SetText("before the window");
    EXPECT_FALSE(Edit->HandleAllocated());
    Edit->SetParent(Form);
    HWND Wnd = Edit->Handle();
    char Class[32] = {};
    GetClassNameA(Wnd, Class, sizeof(Class));
    EXPECT_EQ(Edit->Text(), "before the window");
    char Buffer[64] = {};
    GetWindowTextA(Wnd, Buffer, sizeof(Buffer));
    EXPECT_STREQ(Buffer, "before the window");

    Edit->SetText("after");
    Edit->SetText("after"); // unchanged: no event
    Type("S");
    // Three entries for four steps: the text set without a window counts once and is not reported
    // again when the window is made, and the repeated "after" adds nothing.
    EXPECT_EQ(Changes, (std::vector<std::string>{"before the window", "after", "afters"}));
}

TEST_F(EditTest, TypingSetsModifiedAndTheProgramClearsIt) {
    Edit->SetParent(Form);
    Edit->SetText("x");
    EXPECT_FALSE(Edit->Modified());
    Type("YZ");
    EXPECT_TRUE(Edit->Modified());
    EXPECT_EQ(Edit->Text(), "xyz");
    Edit->SetModified(false);
    EXPECT_FALSE(Edit->Modified());
}

TEST_F(EditTest, SelectionAndReplacement) {
    Edit->SetParent(Form);
    Edit->SetText("hello world");
    // Positions count from zero: "hello " takes 0 to 5, so start 6 with length 5 covers "world".
    Edit->SetSelStart(6);
    Edit->SetSelLength(5);
    EXPECT_EQ(Edit->SelStart(), 6);
    EXPECT_EQ(Edit->SelLength(), 5);
    EXPECT_EQ(Edit->SelText(), "world");
    Edit->SetSelText("there");
    EXPECT_EQ(Edit->Text(), "hello there");
    Edit->SelectAll();
    EXPECT_EQ(Edit->SelLength(), 11);
    Edit->ClearSelection();
    EXPECT_EQ(Edit->Text(), "");
}

TEST_F(EditTest, MaxLengthAndReadOnlyReachTheWindow) {
    Edit->SetParent(Form);
    Edit->SetMaxLength(4);
    Edit->SetReadOnly(true);
    Edit->HandleNeeded();
    EXPECT_TRUE(Style() & ES_READONLY);
    EXPECT_EQ(SendMessageA(Edit->Handle(), EM_GETLIMITTEXT, 0, 0), 4);
    Edit->SetReadOnly(false);
    EXPECT_FALSE(Style() & ES_READONLY);
    // Six keys against a limit of 4 leave "abcd". A limit of 0 then means no limit, so the next
    // key is accepted as the fifth character.
    Type("ABCDEF");
    EXPECT_EQ(Edit->Text(), "abcd");
    Edit->SetMaxLength(0);
    Type("E");
    EXPECT_EQ(Edit->Text(), "abcde");
}

TEST_F(EditTest, RecreatingTheWindowKeepsTextAndModifiedWithoutAChange) {
    Edit->SetParent(Form);
    Edit->SetText("keep");
    Type("S");
    HWND Before = Edit->Handle();
    // "keep" and "keeps" are already logged; clearing them leaves only events that making the new
    // window might raise.
    Changes.clear();
    Edit->SetHideSelection(false);
    HWND After = Edit->Handle();
    EXPECT_NE(Before, After);
    EXPECT_TRUE(GetWindowLongA(After, GWL_STYLE) & ES_NOHIDESEL);
    EXPECT_EQ(Edit->Text(), "keeps");
    EXPECT_TRUE(Edit->Modified());
    EXPECT_TRUE(Changes.empty());
}

TEST_F(EditTest, BorderStylesAndTheHeightThatFollowsTheFont) {
    Edit->SetParent(Form);
    struct TCase {
        TBorderStyle Border;
        bool Ctl3D;
        bool ClientEdge, Border1;
    };
    // A single border is a sunken edge with the 3D look and a plain line without it; with bsNone
    // there is neither, even though Ctl3D is true.
    for (TCase C : {TCase{bsSingle, true, true, false}, TCase{bsSingle, false, false, true},
                    TCase{bsNone, true, false, false}}) {
        Edit->SetBorderStyle(C.Border);
        Edit->SetCtl3D(C.Ctl3D);
        EXPECT_EQ((ExStyle() & WS_EX_CLIENTEDGE) != 0, C.ClientEdge);
        // The system edit takes WS_BORDER off its window and draws the line itself.
        EXPECT_EQ((Edit->Params().Style & WS_BORDER) != 0, C.Border1);
    }
    Edit->SetBorderStyle(bsSingle);
    Edit->SetCtl3D(true);
    Edit->Font()->SetHeight(-20);
    // The expected height is measured independently, with the edit's own font on a screen DC. The
    // old font goes back in before the DC is released.
    HDC DC = GetDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, Edit->Font()->Handle());
    TEXTMETRICA Metrics{};
    GetTextMetricsA(DC, &Metrics);
    SelectObject(DC, Old);
    ReleaseDC(nullptr, DC);
    // The height is the font's plus eight border lines: a tmHeight of 24 with one-pixel borders
    // gives 32.
    EXPECT_EQ(Edit->Height(), Metrics.tmHeight + 8 * GetSystemMetrics(SM_CYBORDER));
    // With AutoSize off, the smaller font must leave the height of 40 alone.
    Edit->SetAutoSize(false);
    Edit->SetHeight(40);
    Edit->Font()->SetHeight(-8);
    EXPECT_EQ(Edit->Height(), 40);
}

TEST_F(EditTest, ReadingOrderSetsTheWindowsStylesAndFollowsTheParent) {
    Edit->SetParent(Form);
    struct TCase {
        TBiDiMode Mode;
        LONG Styles;
    };
    constexpr LONG AllStyles = WS_EX_RTLREADING | WS_EX_RIGHT | WS_EX_LEFTSCROLLBAR;
    // The modes run from all three styles down to none, so each step also proves that styles no
    // longer wanted are taken off the window.
    for (TCase C : {TCase{bdRightToLeft, AllStyles},
                    TCase{bdRightToLeftNoAlign, WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR},
                    TCase{bdRightToLeftReadingOnly, WS_EX_RTLREADING}, TCase{bdLeftToRight, 0}}) {
        SCOPED_TRACE(C.Mode);
        Form->SetBiDiMode(C.Mode);
        EXPECT_EQ(Edit->BiDiMode(), C.Mode);
        EXPECT_EQ(ExStyle() & AllStyles, C.Styles);
    }
    // A mode set on the edit itself cuts the link to the parent, so the form's next change passes
    // it by. Restoring ParentBiDiMode takes over the form's present mode at once.
    Edit->SetBiDiMode(bdRightToLeftReadingOnly);
    EXPECT_FALSE(Edit->ParentBiDiMode());
    Form->SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(ExStyle() & AllStyles, WS_EX_RTLREADING);
    Edit->SetParentBiDiMode(true);
    EXPECT_EQ(ExStyle() & AllStyles, AllStyles);
}

TEST_F(EditTest, ThreeDLookFollowsTheParentUntilSetOnTheControl) {
    Edit->SetParent(Form);
    Form->SetCtl3D(false);
    EXPECT_FALSE(Edit->Ctl3D());
    EXPECT_EQ(ExStyle() & WS_EX_CLIENTEDGE, 0);
    Edit->SetCtl3D(true);
    EXPECT_FALSE(Edit->ParentCtl3D());
    // The form already has the look off, so it goes on and off again to produce real changes; the
    // edit must ignore both.
    Form->SetCtl3D(true);
    Form->SetCtl3D(false);
    EXPECT_TRUE(Edit->Ctl3D());
    EXPECT_NE(ExStyle() & WS_EX_CLIENTEDGE, 0);
}

TEST_F(EditTest, InputMethodModeIsAppliedWhenTheEditTakesTheFocus) {
    Edit->SetParent(Form);
    auto* Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetTop(50);
    Form->Show();
    const auto OpenStatus = [this]() -> std::optional<bool> {
        HIMC Context = ImmGetContext(Edit->Handle());
        if (!Context) return std::nullopt;
        const bool Open = ImmGetOpenStatus(Context);
        ImmReleaseContext(Edit->Handle(), Context);
        return Open;
    };
    struct TCase {
        TImeMode Mode;
        std::optional<bool> Open; // none: no input context at all
    };
    for (TCase C : {TCase{imOpen, true}, TCase{imClose, false}, TCase{imDisable, std::nullopt},
                    TCase{imHira, true}, TCase{imClose, false}}) {
        SCOPED_TRACE(C.Mode);
        // The mode takes effect when focus arrives, so focus is moved away before each new mode is
        // set. imHira straight after imDisable shows that the input context comes back.
        Other->SetFocus();
        Edit->SetImeMode(C.Mode);
        Edit->SetFocus();
        EXPECT_EQ(OpenStatus(), C.Open);
    }
    Other->SetFocus();
    Edit->SetImeMode(imHira);
    Edit->SetFocus();
    HIMC Context = ImmGetContext(Edit->Handle());
    ASSERT_NE(Context, nullptr);
    DWORD Conversion = 0;
    DWORD Sentence = 0;
    ImmGetConversionStatus(Context, &Conversion, &Sentence);
    ImmReleaseContext(Edit->Handle(), Context);
    EXPECT_EQ(Conversion & (IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE),
              DWORD{IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE});
}

TEST_F(EditTest, MemoHoldsLinesWrapsAndKeepsItsHeight) {
    auto* Memo = new TMemo(Form);
    Memo->SetBounds(10, 50, 120, 90);
    Memo->SetParent(Form);
    Memo->SetText("one\r\ntwo\r\nthree");
    // Asks for the handle each time, because SetWordWrap replaces the window.
    auto MemoStyle = [Memo] { return GetWindowLongA(Memo->Handle(), GWL_STYLE); };
    EXPECT_NE(MemoStyle() & ES_MULTILINE, 0);
    EXPECT_NE(MemoStyle() & ES_WANTRETURN, 0);
    EXPECT_EQ(MemoStyle() & ES_AUTOHSCROLL, 0);
    // EM_GETLINECOUNT counts wrapped lines too, so 3 also shows that none of these short lines was
    // broken.
    EXPECT_EQ(SendMessageA(Memo->Handle(), EM_GETLINECOUNT, 0, 0), 3);
    // Its height is the program's, whatever the font.
    Memo->Font()->SetHeight(-20);
    EXPECT_EQ(Memo->Height(), 90);

    // Without wrapping the window is made again, with the same text.
    Memo->SetWordWrap(false);
    EXPECT_NE(MemoStyle() & ES_AUTOHSCROLL, 0);
    EXPECT_EQ(Memo->Text(), "one\r\ntwo\r\nthree");
    EXPECT_NE(ComponentToObjectText(Memo).find("WordWrap = False"), std::string::npos);
}

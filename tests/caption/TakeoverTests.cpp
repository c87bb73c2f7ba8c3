// Taking the form over and giving it back: window procedure, WindowProc and style exactly as
// they were, in every order of release; the text messages; exceptions from the form's handlers.
#include "CaptionSupport.h"
#include "Orvo.h"

#include <cstring>
#include <stdexcept>
#include <typeinfo>

namespace {

// What of the form the caption changes while it wears it.
struct TFormWiring {
    LONG_PTR WndProc;
    // The targets of two std::function objects can't be compared, so the target's type stands for
    // it. Type information lives as long as the program, which keeps the pointer valid.
    const std::type_info* WindowProcType;
    bool SystemMenuStyle;

    // Takes a snapshot. The tests take one before the caption is put on and compare it with
    // another after the release.
    static TFormWiring Of(TCustomForm* Form) {
        HWND Wnd = Form->Handle();
        return {GetWindowLongPtrA(Wnd, GWLP_WNDPROC), &Form->WindowProc().target_type(),
                (GetWindowLongA(Wnd, GWL_STYLE) & WS_SYSMENU) != 0};
    }
    friend bool operator==(const TFormWiring& A, const TFormWiring& B) {
        // The types are compared by value, since one type may have its information at more than
        // one address.
        return A.WndProc == B.WndProc && *A.WindowProcType == *B.WindowProcType &&
               A.SystemMenuStyle == B.SystemMenuStyle;
    }
};

std::string OwnText(TCustomForm* Form) {
    WCHAR Text[256] = {};
    // Reads the text stored in the window without sending WM_GETTEXT, which the caption would
    // answer with its own text.
    InternalGetWindowText(Form->Handle(), Text, 256);
    std::string Narrow;
    // Keeps the low part of each character, which is enough for the plain ASCII titles used here.
    for (WCHAR* C = Text; *C; ++C)
        Narrow += static_cast<char>(*C);
    return Narrow;
}

// The form's messages reach it again: its text goes into its window.
void ExpectFormAnswersItself(TCustomForm* Form) {
    // While a caption is worn the window's own text stays as it was, so a new text arriving there
    // shows that the form's messages no longer stop at the caption.
    Form->SetCaption("Own again");
    EXPECT_EQ(OwnText(Form), "Own again");
}

} // namespace

TEST_F(CaptionTest, OwnerMustBeAForm) {
    TComponent Plain(nullptr);
    try {
        TVeskCaption Caption(&Plain);
        FAIL() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "The VeskCaption's owner must be a Form!");
    }
    // The constructor throws after an owner was given, and the owner must not keep an entry for
    // the component that never came to be.
    EXPECT_EQ(Plain.ComponentCount(), 0);
}

TEST_F(CaptionTest, TakeoverAndReleaseInEveryOrder) {
    const struct {
        const char* Name;
        std::function<void(TForm*)> WhileWorn;
        // False leaves out the checks on a worn form's window, for the case where the window went
        // while the form was hidden.
        bool TakenOverAfterwards;
    } Cases[] = {
        {"released at once", [](TForm*) {}, true},
        {"window made anew", [](TForm* F) { F->RecreateWnd(); }, true},
        {"border changed", [](TForm* F) { F->SetBorderStyle(bsSingle); }, true},
        {"window gone while hidden",
         [](TForm* F) {
             F->Hide();
             F->RecreateWnd();
         },
         false},
        {"hidden while worn", [](TForm* F) { F->Hide(); }, true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::unique_ptr<TForm> F(ShownForm());
        // Taken before the caption is put on; every case has to come back to exactly this state.
        const TFormWiring Own = TFormWiring::Of(F.get());
        TVeskCaption* Caption = Wear(F.get());
        EXPECT_FALSE(TFormWiring::Of(F.get()) == Own);
        C.WhileWorn(F.get());
        PumpMessages();
        if (C.TakenOverAfterwards) {
            HWND Wnd = F->Handle();
            // The window may be a new one by now, so its handle is asked for again and its
            // procedure must once more differ from the form's own.
            EXPECT_NE(GetWindowLongPtrA(Wnd, GWLP_WNDPROC), Own.WndProc) << "taken over again";
            EXPECT_EQ(GetWindowLongA(Wnd, GWL_STYLE) & WS_SYSMENU, 0);
            EXPECT_EQ(Caption->Form()->Caption(), "Caption");
        }
        delete Caption;
        // Releasing the caption must not show a form that was hidden. IsWindowVisible gives any
        // nonzero value for true, hence the comparison with FALSE.
        EXPECT_EQ(IsWindowVisible(F->Handle()) != FALSE, F->Visible()) << "shown only if it was";
        // Shown again so that the cases that hid the form end with a visible window like the
        // others before the wiring is compared.
        F->Show();
        PumpMessages();
        EXPECT_TRUE(TFormWiring::Of(F.get()) == Own);
        ExpectFormAnswersItself(F.get());
    }
}

TEST_F(CaptionTest, FreedWithItsFormAndTwoFormsApart) {
    std::unique_ptr<TForm> Second(ShownForm(520, 100));
    const TFormWiring Own = TFormWiring::Of(Second.get());
    Wear(Form);
    TVeskCaption* SecondCaption = Wear(Second.get());
    Form->SetCaption("First");
    Second->SetCaption("Second");
    EXPECT_EQ(Form->Caption(), "First");
    EXPECT_EQ(Second->Caption(), "Second");
    // The first form goes with its caption; the second keeps its own.
    delete Form;
    // The fixture's pointer gets a new form, because the old one has just been freed.
    Form = ShownForm();
    PumpMessages();
    EXPECT_EQ(Second->Caption(), "Second");
    // "Second" was kept by the caption only; the window still has the text it was shown with.
    EXPECT_EQ(OwnText(Second.get()), "Caption");
    delete SecondCaption;
    EXPECT_TRUE(TFormWiring::Of(Second.get()) == Own);
}

TEST_F(CaptionTest, DesignedFormKeepsItsSystemMenuStyle) {
    // Set before the caption is put on, because the takeover is what removes the style from a form
    // that isn't being designed.
    Form->SetDesigning(true);
    Wear(Form);
    EXPECT_NE(GetWindowLongA(Form->Handle(), GWL_STYLE) & WS_SYSMENU, 0);
}

TEST_F(CaptionTest, TextMessagesAnsweredFromTheCaptionText) {
    TVeskCaption* Caption = Wear(Form);
    (void)Caption;
    Form->SetCaption("0123456789");
    EXPECT_EQ(Form->Caption(), "0123456789");
    EXPECT_EQ(OwnText(Form), "Caption") << "the window's own text stays";
    char Buffer[16];
    std::memset(Buffer, 'x', sizeof(Buffer));
    // The size of 5 includes the terminator, so 4 characters are copied, and the result counts
    // them without it.
    EXPECT_EQ(SendMessageA(Form->Handle(), WM_GETTEXT, 5, reinterpret_cast<LPARAM>(Buffer)), 4);
    EXPECT_STREQ(Buffer, "0123");
    EXPECT_EQ(SendMessageA(Form->Handle(), WM_GETTEXT, 0, reinterpret_cast<LPARAM>(Buffer)), 0);
    // The buffer still begins with the text from the call before, so an unchanged first character
    // shows that a size of 0 wrote not even a terminator.
    EXPECT_EQ(Buffer[0], '0') << "nothing written into an empty buffer";
    // The full length, without the terminator and whatever size of buffer was asked for before.
    EXPECT_EQ(SendMessageA(Form->Handle(), WM_GETTEXTLENGTH, 0, 0), 10);
    SetWindowTextA(Form->Handle(), "Set from outside");
    EXPECT_EQ(Form->Caption(), "Set from outside");
    EXPECT_EQ(OwnText(Form), "Caption");
}

TEST_F(CaptionTest, MdiFrameKeepsItsWindowText) {
    TMdiForms Mdi = MakeMdiForms();
    Wear(Mdi.Frame.get());
    Mdi.Frame->SetCaption("Frame text");
    // Unlike other forms, a frame passes its text on to its window, so both places have to agree.
    EXPECT_EQ(OwnText(Mdi.Frame.get()), "Frame text");
    EXPECT_EQ(Mdi.Frame->Caption(), "Frame text");
    // A frame's window made anew is taken over again.
    Mdi.Frame->RecreateWnd();
    PumpMessages();
    // The new window is created with the form's usual style, so a cleared bit shows that the
    // caption took it over as well.
    EXPECT_EQ(GetWindowLongA(Mdi.Frame->Handle(), GWL_STYLE) & WS_SYSMENU, 0);
    Mdi.Frame->SetCaption("New text");
    EXPECT_EQ(OwnText(Mdi.Frame.get()), "New text");
}

TEST_F(CaptionTest, FormKeepsWorkingAfterItsHandlersRaise) {
    Wear(Form);
    std::vector<std::string> Reported;
    // The handler set below refers to locals of this test, so the old one has to be put back
    // before they go.
    TExceptionEvent Saved = Application->OnException;
    Application->OnException = [&](TObject*, const Exception& E) {
        Reported.push_back(E.Message());
    };
    int Closes = 0;
    Form->OnClose = [&](TObject*, TCloseAction& Action) {
        // Set before the exception, so the action is already caNone when the first close fails.
        Action = caNone;
        if (++Closes == 1) throw Exception("close failed");
    };
    Form->OnResize = [&](TObject*) {
        // Raises only while maximized. The later restore resizes the form too but adds no report,
        // which leaves exactly two.
        if (IsZoomed(Form->Handle())) throw Exception("resize failed");
    };
    SendMessageA(Form->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    SendMessageA(Form->Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    PumpMessages();
    EXPECT_TRUE(IsZoomed(Form->Handle()));
    SendMessageA(Form->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    SendMessageA(Form->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    PumpMessages();
    Application->OnException = Saved;
    EXPECT_EQ(Reported, (std::vector<std::string>{"close failed", "resize failed"}));
    // The second close reached the handler although the first had ended in an exception.
    EXPECT_EQ(Closes, 2);
    EXPECT_FALSE(IsZoomed(Form->Handle()));
    Form->SetCaption("Still here");
    EXPECT_EQ(Form->Caption(), "Still here");
}

TEST_F(CaptionTest, MaximizedMdiChildHasTheSystemMenuStyle) {
    TMdiForms Mdi = MakeMdiForms();
    TForm* Child = Mdi.Child;
    Wear(Child);
    // Asks the window anew at each call, as the style has to change with every maximize and
    // restore.
    auto SystemMenuStyle = [&] {
        return (GetWindowLongA(Child->Handle(), GWL_STYLE) & WS_SYSMENU) != 0;
    };
    EXPECT_FALSE(SystemMenuStyle());
    SendMessageA(Child->Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(IsZoomed(Child->Handle()));
    EXPECT_TRUE(SystemMenuStyle()) << "the frame's menu bar shows the child's icon and buttons";
    SendMessageA(Child->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsZoomed(Child->Handle()));
    EXPECT_FALSE(SystemMenuStyle());
}

TEST_F(CaptionTest, PropertiesStreamedInOrderWithTheirInitialValues) {
    TVeskCaption* Caption = Wear(Form);
    Caption->SetName("Caption1");
    Caption->SetApplicationName("App"); // an empty string is never written
    const std::string Text = ComponentToObjectText(Caption);
    const char* Lines[] = {"ActiveBeginColor = clNavy",
                           "ActiveEndColor = clBlue",
                           "ActiveFontColor = clWhite",
                           "InactiveBeginColor = clGray",
                           "InactiveEndColor = clSilver",
                           "InactiveFontColor = clSilver",
                           "ApplicationName = 'App'",
                           "ApplicationNameFont.",
                           "fsBold",
                           "CaptionFont.",
                           "NumColors = 64",
                           "AutoSize = False"};
    // Each search starts at the place of the last find, so a property written too early isn't
    // found. The search minds case, so ActiveBeginColor can't match inside InactiveBeginColor.
    std::size_t At = 0;
    for (const char* Line : Lines) {
        const std::size_t Found = Text.find(Line, At);
        ASSERT_NE(Found, std::string::npos) << Line << " in order in\n" << Text;
        At = Found;
    }
    Orvo::Register();
    const std::vector<TPaletteEntry> Page = PalettePage("Vesk");
    // Exactly one entry is expected, and the check must stop the test before Page[0] is read from
    // an empty list.
    ASSERT_EQ(Page.size(), 1u);
    EXPECT_EQ(Page[0].Class.ClassName, "TVeskCaption");
}

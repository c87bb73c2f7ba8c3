// An application's own form text read with every streamable component of the packages, as an
// application that compiles the units in reads it: no package's Register has run.
#include "KelCtls.h"
#include "KelTlbr.h"
#include "KelTlwn.h"
#include "backup.h"
#include "veskCap.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace {

// A raw string, so the backslash in 'C:\' is a single character that form text does not treat as
// an escape either. Several objects carry no properties and must read with just their name and
// class.
const char* const EveryComponent = R"(object Form1: TForm
  Left = 100
  Top = 100
  Width = 500
  Height = 300
  object Dock1: TDockKel
    object Bar1: TToolbarKel
      Caption = 'Standard'
      object Button1: TToolbarButtonKel
        Caption = 'Open'
      end
      object Sep1: TToolbarSepKel
      end
      object Edit1: TEditKel
        Text = 'C:\'
      end
    end
    object Window1: TToolWindowKel
      Caption = 'Notes'
      DockRow = 1
    end
  end
  object Backup1: TBackupFile
  end
  object Caption1: TVeskCaption
  end
end
)";

// Whether Text holds Line, indentation and line ends aside.
bool HasLine(const std::string& Text, std::string_view Line) {
    // Line must not be empty: an empty match would leave At where it was and the loop would not
    // advance.
    std::size_t At = 0;
    while ((At = Text.find(Line, At)) != std::string::npos) {
        const std::size_t End = At + Line.size();
        // A match counts when text start, a space or a newline stands before it and a line end or
        // text end after it. Searching for "Ctl3D = True" in "ParentCtl3D = True" finds a match
        // preceded by 't', which is rejected.
        const bool Starts = At == 0 || Text[At - 1] == ' ' || Text[At - 1] == '\n';
        const bool Ends = End == Text.size() || Text[End] == '\r' || Text[End] == '\n';
        if (Starts && Ends) return true;
        // Resumes behind the rejected match, so a later line can still satisfy the search.
        At = End;
    }
    return false;
}

// The result is null both when no component has the name and when it has another class. The
// expectation only records the failure and lets the test go on, so the tests assert on the
// pointers they use repeatedly.
template <class T> T* Found(TComponent* Root, const char* Name) {
    auto* C = dynamic_cast<T*>(Root->FindComponent(Name));
    EXPECT_NE(C, nullptr) << Name;
    return C;
}

} // namespace

TEST(FormText, ReadsEveryComponentOfThePackages) {
    auto Form = std::make_unique<TForm>(nullptr);
    // Nested objects are owned by the form being read and merely parented to their container,
    // which is why each lookup below can start at the form.
    Form->ReadFromText(EveryComponent);
    auto* Dock = Found<TDockKel>(Form.get(), "Dock1");
    auto* Bar = Found<TToolbarKel>(Form.get(), "Bar1");
    ASSERT_TRUE(Dock && Bar);
    EXPECT_EQ(Bar->DockedTo(), Dock);
    EXPECT_EQ(Found<TToolbarButtonKel>(Form.get(), "Button1")->Caption(), "Open");
    EXPECT_EQ(Found<TToolbarSepKel>(Form.get(), "Sep1")->Parent(), Bar);
    EXPECT_EQ(Found<TEditKel>(Form.get(), "Edit1")->Text(), "C:\\");
    EXPECT_EQ(Found<TToolWindowKel>(Form.get(), "Window1")->DockedTo(), Dock);
    EXPECT_NE(Found<TBackupFile>(Form.get(), "Backup1"), nullptr);
    EXPECT_NE(Found<TVeskCaption>(Form.get(), "Caption1"), nullptr);
}

TEST(FormText, FlatEditsReadingOrderInputMethodAndLookTravelWithTheFormText) {
    const char* const Text = R"(object Form1: TForm
  Left = 100
  Top = 100
  Width = 300
  Height = 200
  object Edit1: TEditKel
    BiDiMode = bdRightToLeft
    ImeMode = imClose
    ImeName = 'Input Method X'
    ParentCtl3D = True
  end
  object Edit2: TEditKel
    Top = 30
  end
end
)";
    auto Form = std::make_unique<TForm>(nullptr);
    // Set before reading, because the text gives neither the form nor Edit2 a reading order: Edit2
    // has to take this one from its parent, while Edit1 keeps the mode its own line states.
    Form->SetBiDiMode(bdRightToLeftReadingOnly);
    Form->ReadFromText(Text);
    auto* Edit1 = Found<TEditKel>(Form.get(), "Edit1");
    auto* Edit2 = Found<TEditKel>(Form.get(), "Edit2");
    ASSERT_TRUE(Edit1 && Edit2);
    EXPECT_EQ(Edit1->ImeMode(), imClose);
    EXPECT_EQ(Edit1->ImeName(), "Input Method X");
    EXPECT_TRUE(Edit1->Ctl3D()); // the form's
    EXPECT_FALSE(Edit2->Ctl3D());
    EXPECT_EQ(Edit2->BiDiMode(), bdRightToLeftReadingOnly); // the form's
    // Asking for the handle creates the window if need be, so the styles can be read although the
    // form is never shown.
    const auto ExStyle = [](TWinControl* C) { return GetWindowLongA(C->Handle(), GWL_EXSTYLE); };
    constexpr LONG AllStyles = WS_EX_RTLREADING | WS_EX_RIGHT | WS_EX_LEFTSCROLLBAR;
    // Full right-to-left sets reading order, right alignment and a left scroll bar; the
    // reading-only mode sets just the first of the three.
    EXPECT_EQ(ExStyle(Edit1) & AllStyles, AllStyles);
    EXPECT_EQ(ExStyle(Edit2) & AllStyles, WS_EX_RTLREADING);

    const std::string Written = ComponentToObjectText(Form.get());
    SCOPED_TRACE(Written);
    // In the list of absent names further down, " Ctl3D" starts with a space so that the
    // ParentCtl3D line required here does not match it.
    for (const char* Line : {"BiDiMode = bdRightToLeft", "ImeMode = imClose",
                             "ImeName = 'Input Method X'", "ParentCtl3D = True"})
        EXPECT_TRUE(HasLine(Written, Line)) << Line;
    // The edit sizes, borders and draws itself: those are not its properties.
    for (const char* Name : {"AutoSize", "BorderStyle", " Ctl3D", "BiDiMode = bdRightToLeftReadingOnly"})
        EXPECT_EQ(Written.find(Name), std::string::npos) << Name;
    // The written text does not hold the form's reading order, as the search above shows, so it is
    // set by hand again before the second reading.
    auto Again = std::make_unique<TForm>(nullptr);
    Again->SetBiDiMode(bdRightToLeftReadingOnly);
    Again->ReadFromText(Written);
    EXPECT_EQ(ComponentToObjectText(Again.get()), Written);

    // Each property is tried on a form of its own, so whatever a failed read leaves behind cannot
    // influence the next case.
    for (const char* Property : {"AutoSize = False", "BorderStyle = bsSingle", "Ctl3D = True"}) {
        auto Refused = std::make_unique<TForm>(nullptr);
        EXPECT_THROW(Refused->ReadFromText(std::string("object Form1: TForm\n  object Edit1: "
                                                       "TEditKel\n    ") +
                                           Property + "\n  end\nend\n"),
                     EReadError)
            << Property;
    }
}

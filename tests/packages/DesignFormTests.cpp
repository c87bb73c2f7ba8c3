// The palette host's design form with the real packages' components: placing them where they
// belong, and saving the form as form text and reading it back.
#include "DesignForm.h"
#include "PaletteForm.h"
#include "VclTestSupport.h"
#include "PaletteListing.h"
#include "LanguageTexts.h"

#include "vcl/Packages.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// Both edition-4 packages loaded around a shown design form, which goes before they do.
class DesignFormTest : public testing::Test {
protected:
    void SetUp() override {
        Kel = LoadPackage("Kel_d4.dll");
        Orvo = LoadPackage("Orvo40.dll");
        Form = std::make_unique<TDesignForm>(nullptr);
        Form->Show();
    }
    void TearDown() override {
        Form.reset();
        UnloadPackage(Orvo);
        UnloadPackage(Kel);
    }

    // Class, name and parent of each component, in the form's order.
    static std::vector<std::string> Outline(TDesignForm& F) {
        std::vector<std::string> Lines;
        for (int i = 0; i < F.ComponentCount(); ++i) {
            TComponent* C = F.Components(i);
            auto* Control = dynamic_cast<TControl*>(C);
            const TWinControl* Parent = Control ? Control->Parent() : nullptr;
            Lines.push_back(C->ClassName() + " " + C->Name() + " in " +
                            (Parent ? Parent->Name() : "-"));
        }
        return Lines;
    }

    HMODULE Kel = nullptr;
    HMODULE Orvo = nullptr;
    std::unique_ptr<TDesignForm> Form;
};

// A click at Offset in Target's client area, in the form's client coordinates.
TPoint ClickOn(TDesignForm& Form, const TComponent* Target, TPoint Offset) {
    return Form.ScreenToClient(static_cast<const TControl*>(Target)->ClientToScreen(Offset));
}

bool Overlap(const TRect& A, const TRect& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

TEST_F(DesignFormTest, ComponentsGoIntoTheContainerUnderTheClickAtFreePlacesAndStayDesigned) {
    TComponent* Dock = Form->Place("TDockKel", Point(40, 4));
    TComponent* Bar = Form->Place("TToolbarKel", ClickOn(*Form, Dock, Point(4, 2)));
    Form->Place("TToolbarSepKel", ClickOn(*Form, Bar, Point(4, 4)));
    TComponent* Notes = Form->Place("TToolWindowKel", Point(16, 90));
    auto* Button = static_cast<TControl*>(Form->Place("TToolbarButtonKel", Point(250, 90)));
    // Where the button is: beside it, not over it, and not into the tool window placed before.
    auto* Edit = static_cast<TControl*>(Form->Place("TEditKel", Point(250, 90)));
    Form->Place("TToolbarButtonKel", ClickOn(*Form, Notes, Point(8, 8)));
    TComponent* Backup = Form->Place("TBackupFile", Point(250, 90));
    EXPECT_EQ(Outline(*Form), (std::vector<std::string>{
                                  "TDockKel DockKel1 in DesignForm",
                                  "TToolbarKel ToolbarKel1 in DockKel1",
                                  "TToolbarSepKel ToolbarSepKel1 in ToolbarKel1",
                                  "TToolWindowKel ToolWindowKel1 in DesignForm",
                                  "TToolbarButtonKel ToolbarButtonKel1 in DesignForm",
                                  "TEditKel EditKel1 in DesignForm",
                                  "TToolbarButtonKel ToolbarButtonKel2 in ToolWindowKel1",
                                  "TBackupFile BackupFile1 in -",
                              }));
    EXPECT_EQ(Button->BoundsRect().TopLeft(), Point(250, 90));
    EXPECT_FALSE(Overlap(Edit->BoundsRect(), Button->BoundsRect()));
    // The component that is no control shows as its palette image, clear of the controls.
    TComponentIcon* Icon = Form->IconOf(Backup);
    ASSERT_NE(Icon, nullptr);
    EXPECT_EQ(Icon->Parent(), Form.get());
    EXPECT_EQ(Icon->Width(), 24);
    for (const TControl* C : {Button, Edit})
        EXPECT_FALSE(Overlap(Icon->BoundsRect(), C->BoundsRect()));
    for (int i = 0; i < Form->ComponentCount(); ++i)
        EXPECT_TRUE(Form->Components(i)->ComponentState().Contains(csDesigning));
    auto* DockControl = static_cast<TControl*>(Dock);
    EXPECT_EQ(DockControl->Width(), Form->ClientWidth());
    EXPECT_GT(DockControl->Height(), 0);
}

TEST_F(DesignFormTest, WhatNothingTakesAndUnknownClassesAreRefusedAndLeaveNothing) {
    EXPECT_THROW(Form->Place("TToolbarSepKel", Point(20, 20)), EInvalidOperation);
    EXPECT_THROW(Form->Place("TNoSuchKel", Point(20, 20)), EClassNotFound);
    EXPECT_EQ(Form->ComponentCount(), 0);
}

// The caption bar shows the buttons the form's border icons name: the design form's window has
// the same, as made and as read from form text, with the caption bar on it or not.
TEST_F(DesignFormTest, WindowShowsTheBorderIconsACaptionBarReads) {
    auto Boxes = [](TDesignForm& F) {
        const LONG Style = GetWindowLongA(F.Handle(), GWL_STYLE);
        return std::pair{(Style & WS_MINIMIZEBOX) != 0, (Style & WS_MAXIMIZEBOX) != 0};
    };
    EXPECT_EQ(Boxes(*Form), std::pair(true, true));
    Form->Place("TVeskCaption", Point(8, 8));
    EXPECT_EQ(Boxes(*Form), std::pair(true, true));
    Form->Clear();

    Form->SetBorderIcons({biSystemMenu});
    TDesignForm Copy(nullptr);
    Copy.LoadFromText(Form->SaveToText());
    EXPECT_EQ(Boxes(Copy), std::pair(false, false));
}

TEST_F(DesignFormTest, SavedFormReadsBackWithTheSameComponentsAndProperties) {
    TComponent* Dock = Form->Place("TDockKel", Point(40, 4));
    auto* Bar =
        static_cast<TControl*>(Form->Place("TToolbarKel", ClickOn(*Form, Dock, Point(4, 2))));
    Form->Place("TToolbarSepKel", ClickOn(*Form, Bar, Point(4, 4)));
    Form->Place("TBackupFile", Point(200, 100));
    Bar->SetHint("second row");
    const std::string Saved = Form->SaveToText();
    EXPECT_EQ(Saved.find("ComponentIcon"), std::string::npos) << Saved;

    TDesignForm Copy(nullptr);
    Copy.LoadFromText(Saved);
    EXPECT_EQ(Outline(Copy), Outline(*Form));
    EXPECT_NE(Copy.IconOf(Copy.Components(3)), nullptr);
    EXPECT_NE(Saved.find("Hint = 'second row'"), std::string::npos) << Saved;
    EXPECT_EQ(static_cast<TControl*>(Copy.Components(1))->Hint(), "second row");
    // A toolbar sizes itself around a separator placed on it once it is read: from then on the
    // text goes round unchanged.
    const std::string Again = Copy.SaveToText();
    TDesignForm Second(nullptr);
    Second.LoadFromText(Again);
    EXPECT_EQ(Second.SaveToText(), Again);

    // Reading replaces what was there.
    Copy.Place("TDockKel", Point(8, 8));
    Copy.LoadFromText(Saved);
    EXPECT_EQ(Outline(Copy), Outline(*Form));
}

// The palette window's button for ClassName on the page shown.
TControl* PaletteButton(TPaletteForm& Palette, const std::string& ClassName) {
    for (int i = 0; i < Palette.ControlCount(); ++i)
        if (Palette.Controls(i)->Hint() == ClassName) return Palette.Controls(i);
    throw std::runtime_error("no palette button " + ClassName);
}

// With real clicks: a palette button chooses, the next click on the design form places there.
TEST(PaletteWindow, AChosenComponentGoesWhereTheDesignFormIsClicked) {
    TPaletteForm Palette(nullptr);
    Palette.LoadPackageFile("Kel_d4.dll");
    Palette.Show();
    PumpMessages();
    TDesignForm* Form = Palette.DesignForm();
    ClickControl(PaletteButton(Palette, "TDockKel"));
    EXPECT_EQ(Palette.ChosenClass(), "TDockKel");
    ClickControl(Form, Point(60, 20));
    ASSERT_EQ(Form->ComponentCount(), 1);
    EXPECT_EQ(Palette.ChosenClass(), "");
    auto* Dock = static_cast<TControl*>(Form->Components(0));
    ClickControl(PaletteButton(Palette, "TToolbarKel"));
    ClickControl(Dock, Point(6, 2));
    ASSERT_EQ(Form->ComponentCount(), 2);
    EXPECT_EQ(static_cast<TControl*>(Form->Components(1))->Parent(), Dock);
    // Escape, or the same button again, chooses none: a click then places nothing.
    ClickControl(PaletteButton(Palette, "TEditKel"));
    PressKey(VK_ESCAPE);
    EXPECT_EQ(Palette.ChosenClass(), "");
    ClickControl(PaletteButton(Palette, "TEditKel"));
    ClickControl(PaletteButton(Palette, "TEditKel"));
    EXPECT_EQ(Palette.ChosenClass(), "");
    ClickControl(Form, Point(60, 120));
    EXPECT_EQ(Form->ComponentCount(), 2);
}

TEST_F(DesignFormTest, ListingGivesEachPageWithItsClassesThenTheDescriptions) {
    const std::vector<std::string> Lines = PaletteListing();
    ASSERT_EQ(Lines.size(), 5u);
    EXPECT_EQ(Lines[0], "Kel: TDockKel TToolbarKel TToolWindowKel TToolbarButtonKel "
                        "TToolbarSepKel TEditKel");
    EXPECT_EQ(Lines[1], "QV: TBackupFile");
    EXPECT_EQ(Lines[2], "Vesk: TVeskCaption");
    EXPECT_EQ(Lines[3], "Kel_d4 - Kel Components (design time only; requires vcl40)");
    EXPECT_EQ(Lines[4], "Orvo40 - Orvo components (design time only; requires Vclx40, vcl40)");
}

} // namespace

// Captions, hints and names in any language are written as the program's text (UTF-8) and
// read back as they were.
TEST_F(DesignFormTest, TextInAnyLanguageIsSavedAndReadBack) {
    TComponent* Dock = Form->Place("TDockKel", Point(40, 4));
    auto* Window =
        static_cast<TControl*>(Form->Place("TToolbarKel", ClickOn(*Form, Dock, Point(4, 2))));
    for (const TLanguageText& T : LanguageTexts()) {
        Window->SetCaption(T.Text);
        Window->SetHint(T.Text + "|" + T.Text);
        Form->SetCaption(T.Text);
        const std::string Saved = Form->SaveToText();
        EXPECT_NE(Saved.find("'" + T.Text + "'"), std::string::npos) << T.Script << "\n" << Saved;
        TDesignForm Copy(nullptr);
        Copy.LoadFromText(Saved);
        auto* Read = static_cast<TControl*>(Copy.Components(1));
        EXPECT_EQ(Read->Caption(), T.Text) << T.Script;
        EXPECT_EQ(Read->Hint(), T.Text + "|" + T.Text) << T.Script;
        EXPECT_EQ(Copy.Caption(), T.Text) << T.Script;
        // The same through a file, named in the language too.
        const std::string File = GetTempDirectory() + T.Text + ".txt";
        Form->SaveToFile(File);
        TDesignForm FromFile(nullptr);
        FromFile.LoadFromFile(File);
        EXPECT_EQ(FromFile.SaveToText(), Saved) << T.Script;
        EXPECT_TRUE(DeleteFile(File)) << T.Script;
    }
}

// The palette host's design form with the real packages' components: placing them where they
// belong, and saving the form as form text and reading it back.
#include "DesignForm.h"
#include "PaletteListing.h"

#include "vcl/Packages.h"

#include <gtest/gtest.h>

#include <memory>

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

TEST_F(DesignFormTest, ComponentsGoIntoTheNewestContainerThatTakesThemAndStayDesigned) {
    for (const char* Class :
         {"TDockKel", "TToolbarKel", "TToolbarSepKel", "TToolbarKel", "TDockKel", "TBackupFile"})
        Form->Place(Class);
    EXPECT_EQ(Outline(*Form), (std::vector<std::string>{
                                  "TDockKel DockKel1 in DesignForm",
                                  "TToolbarKel ToolbarKel1 in DockKel1",
                                  "TToolbarSepKel ToolbarSepKel1 in ToolbarKel1",
                                  "TToolbarKel ToolbarKel2 in DockKel1",
                                  "TDockKel DockKel2 in DesignForm",
                                  "TBackupFile BackupFile1 in -",
                              }));
    for (int i = 0; i < Form->ComponentCount(); ++i)
        EXPECT_TRUE(Form->Components(i)->ComponentState().Contains(csDesigning));
    auto* Dock = static_cast<TControl*>(Form->Components(0));
    EXPECT_EQ(Dock->Width(), Form->ClientWidth());
    EXPECT_GT(Dock->Height(), 0);
}

TEST_F(DesignFormTest, WhatNothingTakesAndUnknownClassesAreRefusedAndLeaveNothing) {
    EXPECT_THROW(Form->Place("TToolbarSepKel"), EInvalidOperation);
    EXPECT_THROW(Form->Place("TNoSuchKel"), EClassNotFound);
    EXPECT_EQ(Form->ComponentCount(), 0);
}

TEST_F(DesignFormTest, SavedFormReadsBackWithTheSameComponentsAndProperties) {
    for (const char* Class : {"TDockKel", "TToolbarKel", "TToolbarSepKel", "TBackupFile"})
        Form->Place(Class);
    auto* Bar = static_cast<TControl*>(Form->Components(1));
    Bar->SetHint("second row");
    const std::string Saved = Form->SaveToText();

    TDesignForm Copy(nullptr);
    Copy.LoadFromText(Saved);
    EXPECT_EQ(Outline(Copy), Outline(*Form));
    EXPECT_NE(Saved.find("Hint = 'second row'"), std::string::npos) << Saved;
    EXPECT_EQ(static_cast<TControl*>(Copy.Components(1))->Hint(), "second row");
    // A toolbar sizes itself around a separator placed on it once it is read: from then on the
    // text goes round unchanged.
    const std::string Again = Copy.SaveToText();
    TDesignForm Second(nullptr);
    Second.LoadFromText(Again);
    EXPECT_EQ(Second.SaveToText(), Again);

    // Reading replaces what was there.
    Copy.Place("TDockKel");
    Copy.LoadFromText(Saved);
    EXPECT_EQ(Outline(Copy), Outline(*Form));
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

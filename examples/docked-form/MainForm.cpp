/*
 * Builds a window whose constructor fills two docks with toolbars, and keeps the layout of the
 * bars in an INI file beside the program. Closing the window writes that file, and so does the
 * menu command, which then packs it into an archive. The backup reads the file on disk, not the
 * bars themselves, so a save has to come first.
 */
#include "MainForm.h"

#include "KelCtls.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "veskCap.h"

#include <algorithm>

namespace {

constexpr const char* LayoutSection = "Bars";

std::string BesideProgram(const std::string& Name) {
    char Path[MAX_PATH] = {};
    // A null module handle gives the path of the running program, so the result does not depend on
    // the current directory.
    GetModuleFileNameA(nullptr, Path, MAX_PATH);
    return ExtractFilePath(Path) + Name;
}

int TextWidthIn(TFont* Font, const std::string& Text) {
    // A bitmap of one pixel lends its canvas for measuring, so no window has to exist yet.
    TBitmap Measure(1, 1, pf24bit);
    Measure.Canvas()->Font()->Assign(Font);
    return Measure.Canvas()->TextWidth(Text);
}

} // namespace

TMainForm::TMainForm(TComponent* AOwner)
    : TForm(AOwner), FTopDock(new TDockKel(this)), FLeftDock(new TDockKel(this)),
      FBackup(new TBackupFile(this)) {
    SetName("MainForm");
    SetCaption("Docked form");
    SetBounds(80, 80, 520, 340);
    new TVeskCaption(this);
    FTopDock->SetName("TopDock");
    FTopDock->SetParent(this);
    FTopDock->SetBoundLines({blBottom});
    FLeftDock->SetName("LeftDock");
    FLeftDock->SetParent(this);
    FLeftDock->SetPosition(dpLeft);
    AddToolbar("Standard", FTopDock, 0, 3)->SetName("StandardBar");
    AddToolbar("Format", FTopDock, 0, 2)->SetName("FormatBar");
    AddToolbar("Tools", FLeftDock, 0, 2)->SetName("ToolsBar");
    FBackup->SetBackupTitle("Docked form layout");
    BuildMenu();
}

TToolbarKel* TMainForm::AddToolbar(const std::string& Caption, TDockKel* Dock, int Row,
                                   int Buttons) {
    auto* Bar = new TToolbarKel(this);
    Bar->SetCaption(Caption);
    Bar->SetDockRow(Row);
    for (int i = 0; i < Buttons; ++i) {
        // The separator goes in just before the last button: with three buttons the order is 1, 2,
        // separator, 3.
        if (i == Buttons - 1) (new TToolbarSepKel(this))->SetParent(Bar);
        auto* Button = new TToolbarButtonKel(this);
        Button->SetCaption(Caption + " " + std::to_string(i + 1));
        Button->SetParent(Bar);
        // Every button is 23 x 22 whatever its caption: this one is as wide as its text.
        Button->SetWidth(
            std::max(Button->Width(), TextWidthIn(Button->Font(), Button->Caption()) + 8));
    }
    Bar->SetDockedTo(Dock);
    return Bar;
}

void TMainForm::BuildMenu() {
    auto* Menu = new TMainMenu(this);
    TMenuItem* File = NewMenuItem(this, Menu->Items(), "&File", {});
    NewMenuItem(this, File, "&Back up layout", [this](TObject*) {
        std::string Error;
        // Saved first, so that the archive holds the bars as they stand now.
        SaveLayout();
        if (BackUpLayout(Error))
            ShowMessage("The layout is backed up in docked-form-layout.qv2.");
        else
            ShowMessage("The backup failed: " + Error);
    });
    NewMenuItem(this, File, "E&xit", [this](TObject*) { Close(); });
    SetMenu(Menu);
}

std::string TMainForm::LayoutFile() {
    return BesideProgram("docked-form.ini");
}

void TMainForm::SaveLayout() {
    IniSaveToolbarPositions(this, LayoutFile(), LayoutSection);
}

void TMainForm::LoadLayout() {
    // Before the first save there is no file, and the bars stay where the constructor docked them.
    if (FileExists(LayoutFile())) IniLoadToolbarPositions(this, LayoutFile(), LayoutSection);
}

bool TMainForm::BackUpLayout(std::string& Error) {
    FBackup->OnError = [&Error](TObject*, std::int32_t, std::string Text) { Error = Text; };
    TStringList Files;
    Files.Add(LayoutFile());
    return FBackup->Backup(&Files, BesideProgram("docked-form-layout.qv2"));
}

void TMainForm::DoClose(TCloseAction& Action) {
    SaveLayout();
    TForm::DoClose(Action);
}

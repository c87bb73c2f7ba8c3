#include "DockingForm.h"

#include "ToolButtons.h"

#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"

#include <shlobj.h>

#include <algorithm>

namespace {

// The saved layout in memory, through the callbacks of the custom save and load: one map of
// "bar/entry" to the value's text.
using TLayoutMap = std::map<std::string, std::string>;

std::string LayoutKey(const std::string& Bar, const std::string& Entry) {
    return Bar + '/' + Entry;
}

void SaveString(const std::string& Bar, const std::string& Entry, const std::string& Value,
                void* Context) {
    (*static_cast<TLayoutMap*>(Context))[LayoutKey(Bar, Entry)] = Value;
}

void SaveInteger(const std::string& Bar, const std::string& Entry, int Value, void* Context) {
    SaveString(Bar, Entry, std::to_string(Value), Context);
}

std::string LoadString(const std::string& Bar, const std::string& Entry, const std::string& Default,
                       void* Context) {
    const auto& Layout = *static_cast<const TLayoutMap*>(Context);
    const auto Found = Layout.find(LayoutKey(Bar, Entry));
    return Found == Layout.end() ? Default : Found->second;
}

int LoadInteger(const std::string& Bar, const std::string& Entry, int Default, void* Context) {
    return StrToIntDef(LoadString(Bar, Entry, std::to_string(Default), Context), Default);
}

} // namespace

TDockingForm::TDockingForm(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("Kel demo: docks and toolbars");
    SetBounds(660, 100, 560, 380);
    SetPosition(poDesigned);

    auto* Body = new TPanel(this);
    Body->SetParent(this);
    Body->SetAlign(alClient);
    Body->SetCaption("Bars dock on every edge, wrap when floating");

    TDockKel* TopDock = AddDock(dpTop, "TopDock");
    TDockKel* BottomDock = AddDock(dpBottom, "BottomDock");
    TDockKel* LeftDock = AddDock(dpLeft, "LeftDock");
    TDockKel* RightDock = AddDock(dpRight, "RightDock");
    TopDock->SetBoundLines({blTop, blBottom});

    // A letter per button (its glyph, in the order of TDemoGlyph: n o s l m r b x c p), a bar
    // for a separator.
    AddToolbar("Standard", TopDock, 0, "nos|xcp");
    AddToolbar("Format", TopDock, 0, "b|lmr");
    TToolbarKel* Address = AddToolbar("Address", TopDock, 1, "o|");
    auto* Edit = new TEditKel(this);
    Edit->SetBounds(0, 0, 160, Edit->Height());
    Edit->SetText("C:\\Projects\\Kel");
    Edit->SetParent(Address);
    AddToolbar("Align", LeftDock, 0, "lmr|b");
    AddToolbar("Clipboard", RightDock, 0, "xcp");
    FNotesWindow = AddNotesWindow(RightDock);
    AddToolbar("Files", BottomDock, 0, "nos|lmr|b");

    // Floating over the window's body, wrapped into two rows with a line between them.
    FFloatingBar = AddToolbar("Tools", nullptr, 0, "xc|pb");
    FFloatingBar->SetHideWhenInactive(false);
    FFloatingBar->SetFloatingWidth(60);
    FFloatingBar->SetBounds(Left() + 400, Top() + 230, FFloatingBar->Width(),
                            FFloatingBar->Height());

    CustomSaveToolbarPositions(this, SaveInteger, SaveString, &FStartLayout);
    BuildMenu();
}

std::vector<TCustomToolWindowKel*> TDockingForm::Bars() const {
    std::vector<TCustomToolWindowKel*> Result;
    auto Add = [&Result](TCustomToolWindowKel* Bar) {
        if (std::find(Result.begin(), Result.end(), Bar) == Result.end()) Result.push_back(Bar);
    };
    // A closed docked bar stays among its dock's bars; a floating one, closed or not, among the
    // floating bars.
    for (TDockKel* Dock : FDocks)
        for (int i = 0; i < Dock->DockedBarCount(); ++i)
            Add(Dock->DockedBar(i));
    if (TList<TCustomToolWindowKel>* Floating = FloatingToolWindows())
        for (int i = 0; i < Floating->Count(); ++i)
            if (Floating->Get(i)->Owner() == this) Add(Floating->Get(i));
    std::sort(Result.begin(), Result.end(),
              [](auto* A, auto* B) { return A->Caption() < B->Caption(); });
    return Result;
}

void TDockingForm::ResetLayout() {
    CustomLoadToolbarPositions(this, LoadInteger, LoadString, &FStartLayout);
}

void TDockingForm::BuildMenu() {
    auto* Menu = new TMainMenu(this);
    TMenuItem* View = NewMenuItem(this, Menu->Items(), "&View");
    // Opening the submenu clicks it: the checks follow the bars closed or shown meanwhile.
    FToolbarsMenu = NewMenuItem(this, View, "&Toolbars", [this](TObject*) { CheckShownBars(); });
    FListedBars = Bars();
    for (TCustomToolWindowKel* Bar : FListedBars)
        NewMenuItem(this, FToolbarsMenu, Bar->Caption(),
                    [Bar](TObject*) { Bar->SetVisible(!Bar->Visible()); });
    CheckShownBars();
    // F10 and Alt open the menu bar here, so the bars get a key of their own: F6 moves between
    // the parts of a window.
    NewMenuItem(this, View, "&Go to the toolbars", [this](TObject*) {
        EnterBarsFromKeyboard(this);
    })->SetShortCut(ShortCutFromKey(VK_F6, false, false, false));
    NewMenuItem(this, View, "-");
    NewMenuItem(this, View, "&Reset layout", [this](TObject*) { ResetLayout(); });
    SetMenu(Menu);
}

void TDockingForm::CheckShownBars() {
    for (int i = 0; i < FToolbarsMenu->Count(); ++i)
        FToolbarsMenu->Items(i)->SetChecked(FListedBars[i]->Visible());
}

TToolbarKel* TDockingForm::GetBar(const std::string& Caption) const {
    auto* Bar = dynamic_cast<TToolbarKel*>(FindComponent(Caption + "Bar"));
    if (!Bar) throw Exception("the docking window has no bar " + Caption);
    return Bar;
}

void TDockingForm::KeepLayoutIn(const std::string& FileName) {
    FLayoutFile = FileName;
    if (FileExists(FileName)) IniLoadToolbarPositions(this, FileName, "");
}

void TDockingForm::SaveLayout() {
    if (!FLayoutFile.empty()) IniSaveToolbarPositions(this, FLayoutFile, "");
}

void TDockingForm::DoClose(TCloseAction& Action) {
    TForm::DoClose(Action);
    if (Action != caNone) SaveLayout();
}

TDockKel* TDockingForm::AddDock(TDockPosition Position, const std::string& Name) {
    auto* Dock = new TDockKel(this);
    Dock->SetName(Name);
    Dock->SetParent(this);
    Dock->SetPosition(Position);
    FDocks[Position] = Dock;
    return Dock;
}

TToolbarKel* TDockingForm::AddToolbar(const std::string& Caption, TDockKel* Dock, int Row,
                                      const char* Glyphs) {
    auto* Bar = new TToolbarKel(this);
    // Saved layouts know bars by their names.
    Bar->SetName(Caption + "Bar");
    Bar->SetCaption(Caption);
    Bar->SetDockRow(Row);
    for (const char* G = Glyphs; *G; ++G) {
        if (*G == '|') {
            (new TToolbarSepKel(this))->SetParent(Bar);
            continue;
        }
        static const std::string Codes = "noslmrbxcp";
        static const char* Hints[] = {"New",         "Open", "Save", "Align left", "Centre",
                                      "Align right", "Bold", "Cut",  "Copy",       "Paste"};
        const auto Index = Codes.find(*G);
        AddToolButton(this, Bar, static_cast<TDemoGlyph>(Index), Hints[Index]);
    }
    if (Dock)
        Bar->SetDockedTo(Dock);
    else
        Bar->SetParent(this);
    return Bar;
}

// A tool window whose children the class library aligns: a heading over a memo. It keeps its
// client size docked and floating; the user sizes it by any edge or corner while it floats.
TToolWindowKel* TDockingForm::AddNotesWindow(TDockKel* Dock) {
    auto* Window = new TToolWindowKel(this);
    Window->SetName("Notes");
    Window->SetCaption("Notes");
    Window->SetDockRow(1);
    Window->SetClientAreaSize(130, 150);
    Window->SetMinClientWidth(80);
    Window->SetMinClientHeight(60);
    Window->SetDockedTo(Dock);

    auto* Heading = new TLabel(this);
    Heading->SetParent(Window);
    Heading->SetCaption(" Things to try:");
    Heading->SetAlign(alTop);
    auto* Memo = new TMemo(this);
    Memo->SetParent(Window);
    Memo->SetText("Size the floating Tools bar by an edge: it snaps between its row counts.\r\n"
                  "\r\nFloat this window and size it by a corner: it keeps that size docked.");
    Memo->SetAlign(alClient);
    return Window;
}

std::string DemoLayoutFile() {
    char AppData[MAX_PATH];
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, AppData)))
        throw Exception("the application-data folder is unknown");
    const std::string Folder = IncludeTrailingBackslash(AppData) + "Kel demo";
    if (!ForceDirectories(Folder)) throw Exception("cannot create the folder " + Folder);
    return Folder + "\\layout.ini";
}

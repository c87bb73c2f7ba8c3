/*
 * Drives a palette window beside a design form: the menu loads and unloads packages, their classes
 * appear as buttons by page, and a chosen class lands where the user next clicks on the design
 * form. Loading and unloading both end in Rebuild, which derives buttons and descriptions afresh
 * from the loaded packages. FChosenClass carries the choice from ChooseComponent to FilterMessage,
 * and PickUpChoice ends it. Rebuilding deletes buttons, so a button's handler must not rebuild its
 * own row.
 */
#include "PaletteForm.h"

#include "PaletteImages.h"
#include "PaletteListing.h"

#include "vcl/Dialogs.h"
#include "vcl/Packages.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>

namespace {

// The page row runs from 6 to 28 (22 high) and the component row from 34 to 64; the descriptions
// start at 72 and the status line at 124.
constexpr int PageButtonTop = 6;
constexpr int ComponentButtonTop = 34;
constexpr int ComponentButtonSize = 30;
constexpr int DescriptionsTop = 72;

// Label and pattern alternate, each ended by a NUL; the literal's own terminator adds the second
// NUL that closes the list, so a filter must stay a raw literal.
const TPaletteForm::TFileKind PackageFiles{"Packages (*.dll)\0*.dll\0All files\0*.*\0", "dll"};
const TPaletteForm::TFileKind FormFiles{"Form text (*.txt)\0*.txt\0All files\0*.*\0", "txt"};

// A file name from the system's open or save dialog; empty when the user cancels.
std::string AskFileName(HWND Owner, bool Save, const TPaletteForm::TFileKind& Kind,
                        const std::string& Folder) {
    char Name[MAX_PATH] = {};
    OPENFILENAMEA Ofn{};
    Ofn.lStructSize = sizeof Ofn;
    Ofn.hwndOwner = Owner;
    Ofn.lpstrFilter = Kind.Filter;
    Ofn.lpstrFile = Name;
    Ofn.nMaxFile = MAX_PATH;
    Ofn.lpstrDefExt = Kind.Extension;
    Ofn.lpstrInitialDir = Folder.empty() ? nullptr : Folder.c_str();
    Ofn.Flags = OFN_HIDEREADONLY | (Save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL Chosen = Save ? GetSaveFileNameA(&Ofn) : GetOpenFileNameA(&Ofn);
    return Chosen ? Name : "";
}

} // namespace

TPaletteForm::TPaletteForm(TComponent* AOwner)
    : TForm(AOwner), FDesignForm(new TDesignForm(this)), FDescriptions(new TLabel(this)),
      FStatus(new TLabel(this)) {
    SetCaption(Application->Title());
    SetBounds(20, 80, 470, 170);
    FDescriptions->SetParent(this);
    FDescriptions->SetLeft(8);
    FDescriptions->SetTop(DescriptionsTop);
    FStatus->SetParent(this);
    FStatus->SetLeft(8);
    FStatus->SetTop(DescriptionsTop + 52);
    BuildMenu();
    Rebuild();
    Application->OnMessage = [this](MSG& Msg, bool& Handled) { FilterMessage(Msg, Handled); };
}

// The message hook captures this, so it goes first. The tool tip goes last because UnloadPackages
// still takes the old buttons' tools out of it.
TPaletteForm::~TPaletteForm() {
    Application->OnMessage = nullptr;
    UnloadPackages();
    if (FToolTip) DestroyWindow(FToolTip);
}

void TPaletteForm::BuildMenu() {
    auto* Menu = new TMainMenu(this);
    TMenuItem* Package = NewMenuItem(this, Menu->Items(), "&Package");
    NewMenuItem(this, Package, "&Load...", [this](TObject*) {
        WithChosenFile(false, PackageFiles, PackageFolder(),
                       [this](const std::string& F) { LoadPackageFile(F); });
    });
    NewMenuItem(this, Package, "&Unload all", [this](TObject*) { UnloadPackages(); });
    NewMenuItem(this, Package, "-");
    NewMenuItem(this, Package, "E&xit", [this](TObject*) { Close(); });
    TMenuItem* Form = NewMenuItem(this, Menu->Items(), "&Form");
    NewMenuItem(this, Form, "&Open...", [this](TObject*) {
        WithChosenFile(false, FormFiles, "",
                       [this](const std::string& F) { FDesignForm->LoadFromFile(F); });
    });
    NewMenuItem(this, Form, "&Save as...", [this](TObject*) {
        WithChosenFile(true, FormFiles, "",
                       [this](const std::string& F) { FDesignForm->SaveToFile(F); });
    });
    NewMenuItem(this, Form, "&Clear...", [this](TObject*) { ClearDesignForm(); });
    SetMenu(Menu);
}

void TPaletteForm::DoShow() {
    TForm::DoShow();
    FDesignForm->Show();
}

// When LoadPackage throws, Rebuild is skipped; the menu reports the error through WithChosenFile,
// while main ends the program with it.
void TPaletteForm::LoadPackageFile(const std::string& FileName) {
    LoadPackage(FileName);
    Rebuild();
}

// The order matters: the choice may name a class about to vanish, and components on the design
// form run code from the DLLs, so both go before any module is unloaded. Rebuild then drops the
// stale buttons.
void TPaletteForm::UnloadPackages() {
    PickUpChoice();
    FDesignForm->Clear();
    for (HMODULE Module : LoadedPackages())
        UnloadPackage(Module);
    Rebuild();
}

void TPaletteForm::ShowPage(const std::string& Page) {
    FActivePage = Page;
    // The page buttons are kept, since this can run inside the click handler of one of them;
    // raising the previous one is left to their shared group.
    for (TSpeedButton* B : FPageButtons)
        if (B->Caption() == Page) B->SetDown(true);
    RebuildComponentButtons();
}

void TPaletteForm::Rebuild() {
    const std::vector<std::string> Pages = PalettePages();
    // Keeps the page in view if it still exists, else takes the first; with no pages the name is
    // empty.
    if (std::find(Pages.begin(), Pages.end(), FActivePage) == Pages.end())
        FActivePage = Pages.empty() ? "" : Pages.front();
    RebuildPageButtons();
    RebuildComponentButtons();
    RebuildDescriptions();
}

void TPaletteForm::ClearButtons(std::vector<TSpeedButton*>& Buttons) {
    for (TSpeedButton* B : Buttons)
        delete B;
    Buttons.clear();
}

void TPaletteForm::RebuildPageButtons() {
    ClearButtons(FPageButtons);
    int Left = 8;
    for (const std::string& Page : PalettePages()) {
        auto* B = new TSpeedButton(this);
        B->SetParent(this);
        B->SetBounds(Left, PageButtonTop, 64, 22);
        B->SetCaption(Page);
        B->SetGroupIndex(1);
        B->SetDown(Page == FActivePage);
        // Page is captured by copy because the handler outlives the loop's variable.
        B->OnClick = [this, Page](TObject*) { ShowPage(Page); };
        FPageButtons.push_back(B);
        Left += 66;
    }
}

void TPaletteForm::RebuildComponentButtons() {
    ClearComponentButtons();
    int Left = 8;
    for (const TPaletteEntry& E : PalettePage(FActivePage)) {
        auto* B = new TSpeedButton(this);
        B->SetParent(this);
        B->SetBounds(Left, ComponentButtonTop, ComponentButtonSize, ComponentButtonSize);
        B->SetGlyph(PaletteImage(E).get());
        B->SetHint(E.Class.ClassName);
        B->SetShowHint(true);
        // Down while its class is chosen.
        B->SetGroupIndex(2);
        B->SetAllowAllUp(true);
        const std::string ClassName = E.Class.ClassName;
        // The choice survives a change of page, so its button comes back pressed when its page is
        // shown again.
        B->SetDown(ClassName == FChosenClass);
        B->OnClick = [this, ClassName](TObject*) { ChooseComponent(ClassName); };
        // Called before push_back, so the size is the index this button will get, and
        // ClearComponentButtons can remove the tool by that same index.
        ChangeHint(TTM_ADDTOOLA, FComponentButtons.size(), B);
        FComponentButtons.push_back(B);
        Left += ComponentButtonSize + 2;
    }
}

// The tools go while the buttons still exist, because ChangeHint reads each button's rectangle and
// hint.
void TPaletteForm::ClearComponentButtons() {
    for (std::size_t i = 0; i < FComponentButtons.size(); ++i)
        ChangeHint(TTM_DELTOOLA, i, FComponentButtons[i]);
    ClearButtons(FComponentButtons);
}

// The class library shows no hints of its own: a tool tip over each button's rectangle does.
void TPaletteForm::ChangeHint(UINT Message, std::size_t Id, TSpeedButton* Button) {
    if (!FToolTip)
        FToolTip =
            CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0,
                            0, 0, Handle(), nullptr, nullptr, nullptr);
    TOOLINFOA Tool{};
    Tool.cbSize = sizeof Tool;
    // The tip control subclasses the form's window to see the mouse itself, so no messages need
    // relaying.
    Tool.uFlags = TTF_SUBCLASS;
    Tool.hwnd = Handle();
    // Window and id together name a tool, which is how TTM_DELTOOLA finds it; the rectangle, in
    // the form's client coordinates, and the text serve TTM_ADDTOOLA.
    Tool.uId = Id;
    const TRect R = Button->BoundsRect();
    Tool.rect = {R.Left, R.Top, R.Right, R.Bottom};
    Tool.lpszText = const_cast<char*>(Button->Hint().c_str());
    SendMessageA(FToolTip, Message, 0, reinterpret_cast<LPARAM>(&Tool));
}

void TPaletteForm::RebuildDescriptions() {
    std::string Text;
    for (HMODULE Module : LoadedPackages())
        Text += DescriptionLine(LoadedPackageInfo(Module)->Package) + "\n";
    FDescriptions->SetCaption(Text.empty() ? "No package loaded: Package > Load..." : Text);
}

void TPaletteForm::ChooseComponent(const std::string& ClassName) {
    if (ClassName == FChosenClass) {
        PickUpChoice();
        return;
    }
    FChosenClass = ClassName;
    FStatus->SetCaption("Click the design form where the " + ClassName + " goes (Esc: none)");
}

// Clears the status line too, so a caller with its own message sets it afterwards, as
// PlaceChosenAt does.
void TPaletteForm::PickUpChoice() {
    FChosenClass.clear();
    for (TSpeedButton* B : FComponentButtons)
        B->SetDown(false);
    FStatus->SetCaption("");
}

// While a class is chosen, a left click on the design form or on anything on it places the
// component at the click, and Escape chooses none.
void TPaletteForm::FilterMessage(MSG& Msg, bool& Handled) {
    if (FChosenClass.empty()) return;
    if (Msg.message == WM_KEYDOWN && Msg.wParam == VK_ESCAPE) {
        PickUpChoice();
        Handled = true;
        return;
    }
    const HWND Design = FDesignForm->Handle();
    // IsChild covers descendants at any depth but not the form itself, hence the separate
    // comparison.
    if (Msg.message != WM_LBUTTONDOWN || (Msg.hwnd != Design && !IsChild(Design, Msg.hwnd))) return;
    PlaceChosenAt(Msg.hwnd, Msg.lParam);
    Handled = true;
}

void TPaletteForm::PlaceChosenAt(HWND Window, LPARAM ClientPos) {
    POINT At{GET_X_LPARAM(ClientPos), GET_Y_LPARAM(ClientPos)};
    // The click is relative to the window hit: (5, 6) in a control whose client area starts at
    // (40, 30) of the form becomes (45, 36).
    MapWindowPoints(Window, FDesignForm->Handle(), &At, 1);
    // Copied because PickUpChoice empties FChosenClass. The choice is dropped before Place, so a
    // failed placement ends it too.
    const std::string ClassName = FChosenClass;
    PickUpChoice();
    try {
        TComponent* Placed = FDesignForm->Place(ClassName, Point(At.x, At.y));
        FStatus->SetCaption("Placed " + Placed->Name() + ": " + ClassName);
    } catch (const Exception& E) {
        ReportError(E);
    }
}

void TPaletteForm::ClearDesignForm() {
    if (FDesignForm->ComponentCount() == 0) return;
    if (MessageDlg("Take every component off the design form?", mtConfirmation, {mbYes, mbNo}, 0) ==
        mrYes)
        FDesignForm->Clear();
}

std::string TPaletteForm::PackageFolder() const {
    char Path[MAX_PATH] = {};
    const std::vector<HMODULE> Loaded = LoadedPackages();
    GetModuleFileNameA(Loaded.empty() ? nullptr : Loaded.front(), Path, MAX_PATH);
    return ExtractFilePath(Path);
}

void TPaletteForm::ReportError(const std::exception& E) {
    FStatus->SetCaption(E.what());
    MessageDlg(E.what(), mtError, {mbOK}, 0);
}

void TPaletteForm::WithChosenFile(bool Save, const TFileKind& Kind, const std::string& Folder,
                                  const std::function<void(const std::string&)>& Action) {
    const std::string File = AskFileName(Handle(), Save, Kind, Folder);
    if (File.empty()) return;
    try {
        Action(File);
    } catch (const Exception& E) {
        ReportError(E);
    }
}

#include "PaletteForm.h"

#include "PaletteImages.h"
#include "PaletteListing.h"

#include "vcl/Dialogs.h"
#include "vcl/Packages.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>

namespace {

constexpr int PageButtonTop = 6;
constexpr int ComponentButtonTop = 34;
constexpr int ComponentButtonSize = 30;
constexpr int DescriptionsTop = 72;

const TPaletteForm::TFileKind PackageFiles{"Packages (*.dll)\0*.dll\0All files\0*.*\0", "dll"};
const TPaletteForm::TFileKind FormFiles{"Form text (*.txt)\0*.txt\0All files\0*.*\0", "txt"};

// A file name from the system's open or save dialog; empty when the user cancels.
std::string AskFileName(HWND Owner, bool Save, const TPaletteForm::TFileKind& Kind) {
    char Name[MAX_PATH] = {};
    OPENFILENAMEA Ofn{};
    Ofn.lStructSize = sizeof Ofn;
    Ofn.hwndOwner = Owner;
    Ofn.lpstrFilter = Kind.Filter;
    Ofn.lpstrFile = Name;
    Ofn.nMaxFile = MAX_PATH;
    Ofn.lpstrDefExt = Kind.Extension;
    Ofn.Flags = OFN_HIDEREADONLY | (Save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL Chosen = Save ? GetSaveFileNameA(&Ofn) : GetOpenFileNameA(&Ofn);
    return Chosen ? Name : "";
}

TMenuItem* AddItem(TMenuItem* Parent, const std::string& Caption, TNotifyEvent OnClick = {}) {
    auto* Item = new TMenuItem(Parent->Owner());
    Item->SetCaption(Caption);
    Item->OnClick = std::move(OnClick);
    Parent->Add(Item);
    return Item;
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
}

TPaletteForm::~TPaletteForm() {
    UnloadPackages();
    if (FToolTip) DestroyWindow(FToolTip);
}

void TPaletteForm::BuildMenu() {
    auto* Menu = new TMainMenu(this);
    TMenuItem* Package = AddItem(Menu->Items(), "&Package");
    AddItem(Package, "&Load...", [this](TObject*) {
        WithChosenFile(false, PackageFiles, [this](const std::string& F) { LoadPackageFile(F); });
    });
    AddItem(Package, "&Unload all", [this](TObject*) { UnloadPackages(); });
    AddItem(Package, "-");
    AddItem(Package, "E&xit", [this](TObject*) { Close(); });
    TMenuItem* Form = AddItem(Menu->Items(), "&Form");
    AddItem(Form, "&Open...", [this](TObject*) {
        WithChosenFile(false, FormFiles,
                       [this](const std::string& F) { FDesignForm->LoadFromFile(F); });
    });
    AddItem(Form, "&Save as...", [this](TObject*) {
        WithChosenFile(true, FormFiles,
                       [this](const std::string& F) { FDesignForm->SaveToFile(F); });
    });
    AddItem(Form, "&Clear", [this](TObject*) { FDesignForm->Clear(); });
    SetMenu(Menu);
}

void TPaletteForm::DoShow() {
    TForm::DoShow();
    FDesignForm->Show();
}

void TPaletteForm::LoadPackageFile(const std::string& FileName) {
    LoadPackage(FileName);
    Rebuild();
}

void TPaletteForm::UnloadPackages() {
    FDesignForm->Clear();
    for (HMODULE Module : LoadedPackages())
        UnloadPackage(Module);
    Rebuild();
}

void TPaletteForm::ShowPage(const std::string& Page) {
    FActivePage = Page;
    for (TSpeedButton* B : FPageButtons)
        if (B->Caption() == Page) B->SetDown(true);
    RebuildComponentButtons();
}

void TPaletteForm::Rebuild() {
    const std::vector<std::string> Pages = PalettePages();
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
        const std::string ClassName = E.Class.ClassName;
        B->OnClick = [this, ClassName](TObject*) { PlaceComponent(ClassName); };
        ChangeHint(TTM_ADDTOOLA, FComponentButtons.size(), B);
        FComponentButtons.push_back(B);
        Left += ComponentButtonSize + 2;
    }
}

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
    Tool.uFlags = TTF_SUBCLASS;
    Tool.hwnd = Handle();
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

void TPaletteForm::PlaceComponent(const std::string& ClassName) {
    try {
        TComponent* Placed = FDesignForm->Place(ClassName);
        FStatus->SetCaption("Placed " + Placed->Name() + ": " + ClassName);
    } catch (const Exception& E) {
        ReportError(E);
    }
}

void TPaletteForm::ReportError(const std::exception& E) {
    FStatus->SetCaption(E.what());
    MessageDlg(E.what(), mtError, {mbOK}, 0);
}

void TPaletteForm::WithChosenFile(bool Save, const TFileKind& Kind,
                                  const std::function<void(const std::string&)>& Action) {
    const std::string File = AskFileName(Handle(), Save, Kind);
    if (File.empty()) return;
    try {
        Action(File);
    } catch (const Exception& E) {
        ReportError(E);
    }
}

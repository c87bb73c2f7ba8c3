#pragma once
// The palette host's window: the packages it loaded, the palette as pages of buttons with the
// components' images (the class names as hints), the package descriptions, and the design form
// that a button places its component on.
#include "DesignForm.h"

#include "vcl/Buttons.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TPaletteForm : public TForm {
public:
    explicit TPaletteForm(TComponent* AOwner);
    // Takes the design form's components away and unloads the packages while their code is
    // still there; the palette's images are copies that outlive them.
    ~TPaletteForm() override;

    // Loads the package DLL and shows its pages; EPackageError as LoadPackage gives it.
    void LoadPackageFile(const std::string& FileName);
    void UnloadPackages();

    TDesignForm* DesignForm() const { return FDesignForm; }
    const std::string& ActivePage() const { return FActivePage; }
    void ShowPage(const std::string& Page);
    const std::string& ChosenClass() const { return FChosenClass; }

    // What the file dialogs offer: the filter, and the extension a name typed without one gets.
    struct TFileKind {
        const char* Filter;
        const char* Extension;
    };

protected:
    void DoShow() override;

private:
    void BuildMenu();
    void Rebuild();
    void RebuildPageButtons();
    void RebuildComponentButtons();
    void RebuildDescriptions();
    void ClearButtons(std::vector<TSpeedButton*>& Buttons);
    void ClearComponentButtons();
    void ChangeHint(UINT Message, std::size_t Id, TSpeedButton* Button);
    // A length of the layout, given at 96 DPI, at the window's DPI.
    int Scaled(int Length) const;
    // A component button chooses its class; the next click on the design form places it there.
    void ChooseComponent(const std::string& ClassName);
    void PlaceChosenAt(HWND Window, LPARAM ClientPos);
    void PickUpChoice();
    void FilterMessage(MSG& Msg, bool& Handled);
    void ClearDesignForm();
    // Where the Open dialog of packages starts: beside the packages loaded, else the program.
    std::string PackageFolder() const;
    void ReportError(const std::exception& E);
    // Asks for a file and runs Action on it; a failure is reported, not raised.
    void WithChosenFile(bool Save, const TFileKind& Kind, const std::string& Folder,
                        const std::function<void(const std::string&)>& Action);

    TDesignForm* FDesignForm;
    TLabel* FDescriptions;
    TLabel* FStatus;
    std::vector<TSpeedButton*> FPageButtons;
    std::vector<TSpeedButton*> FComponentButtons;
    HWND FToolTip = nullptr;
    std::string FActivePage;
    std::string FChosenClass;
};

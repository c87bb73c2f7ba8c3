#pragma once
// The demo's docking window: docks on all four edges holding toolbars of buttons and
// separators, a toolbar with an edit, a tool window of notes on the right, one toolbar
// floating beside the window, and a View menu that shows and hides each bar and puts every bar
// back where it started.
#include "KelTlbr.h"
#include "KelTlwn.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <map>
#include <string>
#include <vector>

class TDockingForm : public TForm {
public:
    explicit TDockingForm(TComponent* AOwner);

    TToolbarKel* GetFloatingBar() const { return FFloatingBar; }
    TToolWindowKel* GetNotesWindow() const { return FNotesWindow; }
    TDockKel* GetDock(TDockPosition Position) const { return FDocks[Position]; }
    // A bar by its caption ("Standard", "Format", ...).
    TToolbarKel* GetBar(const std::string& Caption) const;

    // Puts the bars where the INI file FileName says (when it exists) and saves their layout
    // there whenever the window closes and at SaveLayout.
    void KeepLayoutIn(const std::string& FileName);
    void SaveLayout();
    // Every bar and tool window of the window, wherever it is and whether shown or closed.
    std::vector<TCustomToolWindowKel*> Bars() const;
    // The layout the window started with, every bar shown.
    void ResetLayout();
    // View > Toolbars, a check item per bar.
    TMenuItem* GetToolbarsMenu() const { return FToolbarsMenu; }

protected:
    void DoClose(TCloseAction& Action) override;

private:
    TDockKel* AddDock(TDockPosition Position, const std::string& Name);
    TToolbarKel* AddToolbar(const std::string& Caption, TDockKel* Dock, int Row,
                            const char* Glyphs);
    TToolWindowKel* AddNotesWindow(TDockKel* Dock);
    void BuildMenu();
    void CheckShownBars();

    TDockKel* FDocks[4] = {};
    TToolbarKel* FFloatingBar = nullptr;
    TToolWindowKel* FNotesWindow = nullptr;
    std::string FLayoutFile;
    TMenuItem* FToolbarsMenu = nullptr;
    std::vector<TCustomToolWindowKel*> FListedBars; // in the order of FToolbarsMenu's items
    // Bar name and entry to value, as the window was built.
    std::map<std::string, std::string> FStartLayout;
};

// "Kel demo\layout.ini" in the user's application-data folder, the folder made when missing.
std::string DemoLayoutFile();

#pragma once
// The example's window: docks on two edges with toolbars on them, the gradient caption, a menu
// whose File menu backs up the saved layout, and the layout kept in an INI file between runs.
#include "Kel.h"
#include "KelTlbr.h"
#include "backup.h"

#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <string>

class TMainForm : public TForm {
public:
    explicit TMainForm(TComponent* AOwner);

    // Where the bars' layout is saved: "docked-form.ini" beside the program.
    static std::string LayoutFile();
    void SaveLayout();
    void LoadLayout();
    // Packs the saved layout into "docked-form-layout.qv2" beside it; false on failure, with
    // the reason in Error.
    bool BackUpLayout(std::string& Error);

protected:
    void DoClose(TCloseAction& Action) override;

private:
    TToolbarKel* AddToolbar(const std::string& Caption, TDockKel* Dock, int Row, int Buttons);
    void BuildMenu();

    TDockKel* FTopDock;
    TDockKel* FLeftDock;
    TBackupFile* FBackup;
};

#pragma once
// The demo's docking window: docks on all four edges holding toolbars of buttons and
// separators, a toolbar with an edit, a tool window of notes on the right, and one toolbar
// floating beside the window.
#include "KelTlbr.h"
#include "KelTlwn.h"
#include "vcl/Forms.h"

#include <string>

class TDockingForm : public TForm {
public:
    explicit TDockingForm(TComponent* AOwner);

    TToolbarKel* GetFloatingBar() const { return FFloatingBar; }
    TToolWindowKel* GetNotesWindow() const { return FNotesWindow; }

private:
    TDockKel* AddDock(TDockPosition Position);
    TToolbarKel* AddToolbar(const std::string& Caption, TDockKel* Dock, int Row,
                            const char* Glyphs);
    TToolWindowKel* AddNotesWindow(TDockKel* Dock);

    TToolbarKel* FFloatingBar = nullptr;
    TToolWindowKel* FNotesWindow = nullptr;
};

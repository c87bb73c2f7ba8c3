#pragma once
// The demo's main form: a menu bar, a tool strip of flat toolbar buttons (a group, a toggle, a
// repeating button, a dropdown and a combo button), flat edits, a check box, push buttons, a
// popup menu with images, actions and a status line that a timer keeps current.
#include "Glyphs.h"
#include "KelCtls.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <initializer_list>
#include <string>

class TDemoForm : public TForm {
public:
    explicit TDemoForm(TComponent* AOwner);

    TPopupMenu* GetEditMenu() const { return FEditMenu; }
    TEditKel* GetNameEdit() const { return FNameEdit; }
    // The tool strip's buttons that the screenshots show hovered, pressed and dropped down.
    TToolbarButtonKel* GetSaveButton() const { return FSaveButton; }
    TToolbarButtonKel* GetOpenButton() const { return FOpenButton; }
    TPanel* GetToolStrip() const { return FToolStrip; }
    TPanel* GetStatusBar() const { return FStatusBar; }
    TTimer* GetClock() const { return FClock; }
    // Greets the name of the edit in a message dialog.
    void SayHello();

private:
    void BuildMenus();
    void BuildToolStrip();
    void BuildBody();
    TToolbarButtonKel* AddStripButton(TDemoGlyph Glyph, const std::string& Hint, int Gap = 0);
    TPopupMenu* AddMenu(std::initializer_list<const char*> Captions);
    TAction* AddAction(const std::string& Caption, TShortCut ShortCut, int ImageIndex);
    void ShowStatus(const std::string& Text);
    void ClockTick();

    TImageList* FImages = nullptr;
    TActionList* FActions = nullptr;
    TMainMenu* FMainMenu = nullptr;
    TPopupMenu* FEditMenu = nullptr;
    TPanel* FToolStrip = nullptr;
    TPanel* FStatusBar = nullptr;
    TEditKel* FNameEdit = nullptr;
    TEditKel* FFolderEdit = nullptr;
    TToolbarButtonKel* FSaveButton = nullptr;
    TToolbarButtonKel* FOpenButton = nullptr;
    int FZoom = 100;
    TCheckBox* FShowClock = nullptr;
    TTimer* FClock = nullptr;
    TAction* FNew = nullptr;
    TAction* FOpen = nullptr;
    TAction* FSave = nullptr;
    std::string FMessage = "Ready";
    int FTicks = 0;
};

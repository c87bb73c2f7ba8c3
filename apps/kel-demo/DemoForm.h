#pragma once
// The demo's main form: a menu bar, a tool strip of speed buttons, edits, a check box, push
// buttons, a popup menu with images, actions and a status line that a timer keeps current.
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <string>

class TDemoForm : public TForm {
public:
    explicit TDemoForm(TComponent* AOwner);

    TPopupMenu* GetEditMenu() const { return FEditMenu; }
    TEdit* GetNameEdit() const { return FNameEdit; }
    TTimer* GetClock() const { return FClock; }
    // Greets the name of the edit in a message dialog.
    void SayHello();

private:
    void BuildMenus();
    void BuildToolStrip();
    void BuildBody();
    TSpeedButton* AddSpeedButton(TWinControl* Parent, int X, int Glyph, TAction* Action);
    TAction* AddAction(const std::string& Caption, TShortCut ShortCut, int ImageIndex);
    TMenuItem* AddItem(TMenuItem* Parent, const std::string& Caption, TNotifyEvent OnClick = {});
    void ShowStatus(const std::string& Text);
    void ClockTick();

    TImageList* FImages = nullptr;
    TActionList* FActions = nullptr;
    TMainMenu* FMainMenu = nullptr;
    TPopupMenu* FEditMenu = nullptr;
    TPanel* FToolStrip = nullptr;
    TPanel* FStatusBar = nullptr;
    TEdit* FNameEdit = nullptr;
    TEdit* FFolderEdit = nullptr;
    TCheckBox* FShowClock = nullptr;
    TTimer* FClock = nullptr;
    TAction* FNew = nullptr;
    TAction* FOpen = nullptr;
    TAction* FSave = nullptr;
    std::string FMessage = "Ready";
    int FTicks = 0;
};

/*
 * Builds forms that wear a gradient caption bar: one that can take it off again, a column of small
 * forms with different border icons, and an MDI frame with two children. All of them get their bar
 * from one helper, which sets the shared name prefix. The helper runs after a form's title, style
 * and border icons are set. In the toggling form a single pointer serves as both the bar and the
 * record of whether it is worn.
 */
#include "CaptionForms.h"

#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

namespace {

// Every caption bar of the demo carries the application's name before the caption text.
TVeskCaption* Dress(TCustomForm* Form) {
    auto* Caption = new TVeskCaption(Form);
    Caption->SetApplicationName("Kel demo - ");
    return Caption;
}

} // namespace

TCaptionedForm::TCaptionedForm(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("Gradient caption");
    SetBounds(120, 470, 500, 200);
    SetColor(clBtnFace);
    SetPosition(poDesigned);

    int Top = 16;
    for (const char* Line : {"Move, size, minimize and maximize this form through its caption.",
                             "Click its icon, or right-click the caption, for the system menu."}) {
        auto* Note = new TLabel(this);
        Note->SetParent(this);
        Note->SetBounds(16, Top, 460, 18);
        Note->SetCaption(Line);
        Top += 20;
    }

    auto* Wear = new TCheckBox(this);
    Wear->SetParent(this);
    Wear->SetBounds(16, 70, 200, 20);
    Wear->SetCaption("Wear the gradient caption");
    Wear->SetChecked(true);
    // Assigned after the box is checked, so setting up the box does not run it; the explicit call
    // below puts the first caption on.
    Wear->OnClick = [this, Wear](TObject*) { SetWearsCaption(Wear->Checked()); };
    SetWearsCaption(true);
}

void TCaptionedForm::SetWearsCaption(bool Value) {
    // A bar that exists counts as worn. Asking for the present state does nothing, so a second
    // true cannot build another bar and lose the pointer to the first.
    if ((FCaptionBar != nullptr) == Value) return;
    if (Value) {
        FCaptionBar = Dress(this);
    } else {
        delete FCaptionBar; // the form has its own caption back, untouched
        // Must be cleared, or the test above would take the deleted bar for one still worn.
        FCaptionBar = nullptr;
    }
}

std::vector<std::unique_ptr<TForm>> MakeButtonSetForms(int X, int Y) {
    const struct {
        const char* Title;
        TFormBorderStyle Style;
        TBorderIcons Icons;
    } Sets[] = {
        {"Sizeable: minimize, maximize, close", bsSizeable, {biSystemMenu, biMinimize, biMaximize}},
        {"No maximize icon: its button disabled", bsSingle, {biSystemMenu, biMinimize}},
        {"Dialog: help and close", bsDialog, {biSystemMenu, biHelp}},
        {"Tool window: close only", bsToolWindow, {biSystemMenu}},
    };
    std::vector<std::unique_ptr<TForm>> Forms;
    for (const auto& S : Sets) {
        // Made without an owner, so the returned vector alone keeps these forms alive: dropping it
        // destroys them.
        auto Form = std::make_unique<TForm>(nullptr);
        Form->SetCaption(S.Title);
        Form->SetBorderStyle(S.Style);
        Form->SetBorderIcons(S.Icons);
        Form->SetBounds(X, Y, 330, 60);
        Form->SetColor(clBtnFace);
        Form->Show();
        // The caption reads the border icons when it is put on.
        Dress(Form.get());
        // Each form is 60 high, which leaves a gap of 10: from Y = 100 the tops are 100, 170, 240
        // and 310.
        Y += 70;
        Forms.push_back(std::move(Form));
    }
    return Forms;
}

TCaptionMdiForm::TCaptionMdiForm(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("MDI frame");
    SetBounds(660, 500, 480, 300);
    SetFormStyle(fsMDIForm);
    // A menu bar, where a maximized child shows its icon and buttons.
    auto* Menu = new TMainMenu(this);
    auto* Window = new TMenuItem(Menu);
    Window->SetCaption("&Window");
    auto* Cascade = new TMenuItem(Menu);
    Cascade->SetCaption("&Cascade");
    // The explicit this-> is needed because the local menu item hides the form's method of the
    // same name.
    Cascade->OnClick = [this](TObject*) { this->Cascade(); };
    Window->Add(Cascade);
    Menu->Items()->Add(Window);
    SetMenu(Menu);
    Dress(this);
    Show();
    for (const char* Title : {"First document", "Second document"}) {
        auto* Child = new TForm(this);
        Child->SetCaption(Title);
        Child->SetBounds(20, 20, 240, 160);
        Child->SetFormStyle(fsMDIChild);
        Dress(Child);
    }
    // The maximized child shows its icon and buttons in the frame's menu bar.
    SendMessageA(ActiveMDIChild()->Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
}

#pragma once
// Standard controls over the system's window classes: edit, memo, label, push button, check
// box.
#include "vcl/Alignment.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// A single-line edit over the system EDIT control. Text, selection and the modified flag live
// in the window while it exists and survive its re-creation.
class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* AOwner);

    int MaxLength() const { return FMaxLength; }
    // 0 = no limit beyond the system's.
    void SetMaxLength(int Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool AutoSize() const { return FAutoSize; }
    // With a single border the height follows the font.
    void SetAutoSize(bool Value);
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool Value) { FAutoSelect = Value; }
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    // bsNone or bsSingle.
    void SetBorderStyle(TBorderStyle Value);
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    char PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(char Value);
    bool OEMConvert() const { return FOEMConvert; }
    void SetOEMConvert(bool Value);

    // Set by typing (and by setting Text while the window exists); cleared by the program.
    bool Modified();
    void SetModified(bool Value);
    int SelStart();
    void SetSelStart(int Value);
    int SelLength();
    void SetSelLength(int Value);
    std::string SelText();
    // Replaces the selection, as typing would.
    void SetSelText(const std::string& Value);
    void SelectAll();
    void ClearSelection();
    void Clear() { SetText(""); }
    bool CanUndo();
    void Undo();
    void ClearUndo();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();

    // Raised after every change of the text, by the user or the program.
    TNotifyEvent OnChange;

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    virtual void Change();
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Dispatch(TMessage& Message) override;
    // A typed character of several bytes (the application's loop sends it as WM_UNICHAR),
    // which the system's edit takes as text.
    virtual void WMUniChar(TWMChar& Message);
    void CMTextChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CMEnter(TMessage& Message) override;
    // A sunken client edge instead of a flat line for the single border.
    void CMCtl3DChanged(TMessage& Message) override;
    // Sets the height from the font when AutoSize applies.
    void UpdateHeight();
    void AdjustHeight();

private:
    void CNCommand(TWMCommand& Message);

    int FMaxLength = 0;
    bool FReadOnly = false;
    bool FAutoSize = true;
    bool FAutoSelect = true;
    TBorderStyle FBorderStyle = bsSingle;
    TEditCharCase FCharCase = ecNormal;
    bool FHideSelection = true;
    char FPasswordChar = 0;
    bool FOEMConvert = false;
    bool FModified = false;
    bool FCreating = false;
};

class TEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
};

// A multi-line edit with a vertical scroll bar. Its Text holds the lines separated by CR LF;
// Return starts a new line. Its height is the program's, not the font's.
class TCustomMemo : public TCustomEdit {
public:
    explicit TCustomMemo(TComponent* AOwner);

    bool WordWrap() const { return FWordWrap; }
    // Lines wrap at the right edge; otherwise they scroll sideways.
    void SetWordWrap(bool Value);

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    bool FWordWrap = true;
};

class TMemo : public TCustomMemo {
public:
    using TCustomMemo::TCustomMemo;
};

enum TTextLayout { tlTop, tlCenter, tlBottom };

// Text painted on the parent, optionally the accelerator of another control.
class TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(TComponent* AOwner);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool AutoSize() const { return FAutoSize; }
    // The label's size follows its text (its width too unless WordWrap).
    void SetAutoSize(bool Value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);
    // The control that receives the focus on the label's accelerator.
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* Value);

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void Paint() override;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CMTextChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CMDialogChar(TCMDialogChar& Message) override;
    void AdjustBounds();

private:
    unsigned TextFlags() const;
    void DoDrawText(TRect& R, unsigned Flags);

    TAlignment FAlignment = taLeftJustify;
    bool FAutoSize = true;
    TTextLayout FLayout = tlTop;
    bool FTransparent = false;
    bool FWordWrap = false;
    bool FShowAccelChar = true;
    TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
public:
    using TCustomLabel::TCustomLabel;
};

// A push button over the system BUTTON control.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* AOwner);

    bool Default() const { return FDefault; }
    // Enter clicks the default button of a form.
    void SetDefault(bool Value);
    bool Cancel() const { return FCancel; }
    // Escape clicks the cancel button of a form.
    void SetCancel(bool Value) { FCancel = Value; }
    TModalResult ModalResult() const { return FModalResult; }
    // Written to the parent form when the button is clicked.
    void SetModalResult(TModalResult Value) { FModalResult = Value; }

    void Click() override;

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    void CMDialogKey(TCMDialogKey& Message) override;
    void CMDialogChar(TCMDialogChar& Message) override;

private:
    bool FDefault = false;
    bool FCancel = false;
    TModalResult FModalResult = mrNone;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// A check box over the system BUTTON control; a click cycles through the states (grayed only
// with AllowGrayed) and raises OnClick, as does a change of State by the program.
class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* AOwner);

    TCheckBoxState State() const { return FState; }
    void SetState(TCheckBoxState Value);
    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
    TAlignment Alignment() const { return FAlignment; }
    // taRightJustify puts the text right of the box.
    void SetAlignment(TAlignment Value);

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    virtual void Toggle();
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    void CMDialogChar(TCMDialogChar& Message) override;

private:
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
    TAlignment FAlignment = taRightJustify;
};

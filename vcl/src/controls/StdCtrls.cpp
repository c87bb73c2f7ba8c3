/*
 * Wraps the system EDIT and BUTTON windows, and a label painted without a window, as controls
 * whose settings hold whether or not a window exists. A setter typically stores its field, then
 * either sends a live window the matching message or has the window made again. CreateParams and
 * CreateWnd read the same fields, so a window made later comes out alike. What the user does comes
 * back as CN_COMMAND through Dispatch and ends in Change, Click or Toggle. The label has no such
 * traffic: it measures and paints its caption through one routine, so its size and its drawing
 * agree.
 */
#include "vcl/StdCtrls.h"
#include "vcl/Dpi.h"
#include "vcl/GdiGuards.h"
#include "vcl/TextChars.h"

#include <algorithm>

// The order is that of the enum's values, which TextFlags also relies on when it picks a DT_ flag
// by alignment. Label and check box share this table.
const TEnumNames AlignmentNames = {"taLeftJustify", "taRightJustify", "taCenter"};

namespace {

const TEnumNames BorderStyleNames = {"bsNone", "bsSingle"};
// Same order as the CharCases styles in TCustomEdit::CreateParams, which are picked by the same
// value.
const TEnumNames CharCaseNames = {"ecNormal", "ecUpperCase", "ecLowerCase"};
const TEnumNames BiDiModeNames = {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign",
                                   "bdRightToLeftReadingOnly"};
const TEnumNames ImeModeNames = {"imDisable", "imClose",   "imOpen",     "imDontCare",
                                 "imSAlpha",  "imAlpha",   "imHira",     "imSKata",
                                 "imKata",    "imChinese", "imSHanguel", "imHanguel"};
const TEnumNames TextLayoutNames = {"tlTop", "tlCenter", "tlBottom"};
const TEnumNames CheckBoxStateNames = {"cbUnchecked", "cbChecked", "cbGrayed"};

} // namespace

// ---- TCustomEdit ----

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    // This replaces the inherited style set, where the label further down adds to its own. A base
    // style wanted here has to be named.
    SetControlStyle({csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight});
    SetBounds(Left(), Top(), 121, 25);
    SetTabStop(true);
    // An edit shows the window colour whatever its parent's colour is.
    SetParentColor(false);
    SetColor(clWindow);
}

// The table is built once, on first use, and linked to the base class's table, so inherited
// properties need no repeating here. A StoredWhen belongs to the property added just before it, so
// the two lines must stay together.
const TPropertyTable& TCustomEdit::ClassProperties() {
    static const TPropertyTable Table = [] {
        using C = TCustomEdit;
        TPropertyTable T(&TWinControl::ClassProperties());
        T.Boolean<C>("AutoSelect", &C::AutoSelect, &C::SetAutoSelect, true);
        T.Boolean<C>("AutoSize", &C::AutoSize, &C::SetAutoSize, true);
        T.Enum<C, TBorderStyle>("BorderStyle", &C::BorderStyle, &C::SetBorderStyle,
                                BorderStyleNames, bsSingle);
        T.Enum<C, TEditCharCase>("CharCase", &C::CharCase, &C::SetCharCase, CharCaseNames,
                                 ecNormal);
        T.Enum<C, TBiDiMode>("BiDiMode", &C::BiDiMode, &C::SetBiDiMode, BiDiModeNames,
                             bdLeftToRight);
        T.StoredWhen<C>(&C::IsBiDiModeStored);
        T.Boolean<C>("Ctl3D", &C::Ctl3D, &C::SetCtl3D, true);
        T.StoredWhen<C>(&C::IsCtl3DStored);
        T.Boolean<C>("HideSelection", &C::HideSelection, &C::SetHideSelection, true);
        T.Enum<C, TImeMode>("ImeMode", &C::ImeMode, &C::SetImeMode, ImeModeNames, imDontCare);
        T.String<C>("ImeName", &C::ImeName, &C::SetImeName);
        T.Integer<C>("MaxLength", &C::MaxLength, &C::SetMaxLength, 0);
        T.Boolean<C>("OEMConvert", &C::OEMConvert, &C::SetOEMConvert, false);
        T.Boolean<C>("ParentBiDiMode", &C::ParentBiDiMode, &C::SetParentBiDiMode, true);
        T.Boolean<C>("ParentCtl3D", &C::ParentCtl3D, &C::SetParentCtl3D, true);
        // The character goes under its number: '*' is 42, and 0 means that the text is shown
        // plainly.
        T.Integer<C>("PasswordChar", &C::PasswordChar, &C::SetPasswordChar, 0);
        T.Boolean<C>("ReadOnly", &C::ReadOnly, &C::SetReadOnly, false);
        T.String<C>("Text", &C::Text, &C::SetText);
        return T;
    }();
    return Table;
}

// The base call comes first because it resets Params, and CreateSubClass comes next because it
// overwrites the whole window class. The styles are then added to what the base chose. A
// read-only, upper-case edit, for example, gains ES_UPPERCASE and ES_READONLY on top of the two
// scrolling styles.
void TCustomEdit::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, "EDIT");
    static const DWORD CharCases[] = {0, ES_UPPERCASE, ES_LOWERCASE};
    Params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL | CharCases[FCharCase];
    if (FPasswordChar) Params.Style |= ES_PASSWORD;
    if (FReadOnly) Params.Style |= ES_READONLY;
    if (!FHideSelection) Params.Style |= ES_NOHIDESEL;
    if (FOEMConvert) Params.Style |= ES_OEMCONVERT;
    // A single border is either the sunken edge, an extended style, or the flat frame, a plain
    // one. The two are not combined, and AdjustHeight allows a different margin for each.
    if (FBorderStyle == bsSingle) {
        if (Ctl3D())
            Params.ExStyle |= WS_EX_CLIENTEDGE;
        else
            Params.Style |= WS_BORDER;
    }
}

// Hands the new window the state that its creation styles cannot carry. This has to follow the
// base call, which makes the window and gives it its text.
void TCustomEdit::CreateWnd() {
    // The window's first EN_CHANGE, for the text it is made with, is no change.
    FCreating = true;
    // Runs on an exception too. If the flag stayed set, CNCommand would swallow every later
    // EN_CHANGE.
    TScopeExit Done([this] { FCreating = false; });
    TWinControl::CreateWnd();
    // A limit of 0 asks the edit for its own largest length; it does not forbid text.
    SendMessageA(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
    // Sent once the text is in, since setting a window's text clears the flag. DestroyWnd saved
    // the value, so making the window again does not lose it.
    SendMessageA(Handle(), EM_SETMODIFY, FModified, 0);
    if (FPasswordChar)
        SendMessageA(Handle(), EM_SETPASSWORDCHAR, static_cast<unsigned char>(FPasswordChar), 0);
    UpdateHeight();
}

// The modified flag lives in the window while there is one, so it is read before the base call
// destroys it. CreateWnd puts it back.
void TCustomEdit::DestroyWnd() {
    FModified = SendMessageA(Handle(), EM_GETMODIFY, 0, 0) != 0;
    TWinControl::DestroyWnd();
}

void TCustomEdit::SetMaxLength(int Value) {
    // Clamped before the comparison, so -5 on a control without a limit counts as no change.
    Value = std::max(Value, 0);
    if (Value == FMaxLength) return;
    FMaxLength = Value;
    if (HandleAllocated()) SendMessageA(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(Value), 0);
}

// The edit can switch this on a live window, so text, selection and undo survive, which a new
// window would not give.
void TCustomEdit::SetReadOnly(bool Value) {
    if (Value == FReadOnly) return;
    FReadOnly = Value;
    if (HandleAllocated()) SendMessageA(Handle(), EM_SETREADONLY, Value, 0);
}

// Turning it on fits the height at once if there is a border. Turning it off leaves the height as
// it is and only lets it be changed.
void TCustomEdit::SetAutoSize(bool Value) {
    if (Value == FAutoSize) return;
    FAutoSize = Value;
    UpdateHeight();
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    // The height is settled first because CreateParams takes it for the new window.
    UpdateHeight();
    RecreateWnd();
}

// Ctl3D decides both the kind of edge and the margin in the height, so both are worked out again,
// after the base has handled the change.
void TCustomEdit::CMCtl3DChanged(TMessage& Message) {
    TWinControl::CMCtl3DChanged(Message);
    UpdateHeight();
    RecreateWnd();
}

// The case style is given in CreateParams alone, hence the new window. RecreateWnd does nothing
// when there is none, and DestroyWnd carries the text over.
void TCustomEdit::SetCharCase(TEditCharCase Value) {
    if (Value == FCharCase) return;
    FCharCase = Value;
    RecreateWnd();
}

void TCustomEdit::SetHideSelection(bool Value) {
    if (Value == FHideSelection) return;
    FHideSelection = Value;
    RecreateWnd();
}

void TCustomEdit::SetPasswordChar(char Value) {
    if (Value == FPasswordChar) return;
    FPasswordChar = Value;
    if (HandleAllocated()) {
        // The cast keeps a character above 127 from being sign-extended where char is signed: 0xB7
        // is sent as 183, not as a huge number made from -73.
        SendMessageA(Handle(), EM_SETPASSWORDCHAR, static_cast<unsigned char>(Value), 0);
        InvalidateRect(Handle(), nullptr, TRUE);
    }
}

void TCustomEdit::SetOEMConvert(bool Value) {
    if (Value == FOEMConvert) return;
    FOEMConvert = Value;
    RecreateWnd();
}

// Asks the window when there is one and refreshes the field from it; otherwise the last known
// value stands. No window is made just to answer.
bool TCustomEdit::Modified() {
    if (HandleAllocated()) FModified = SendMessageA(Handle(), EM_GETMODIFY, 0, 0) != 0;
    return FModified;
}

void TCustomEdit::SetModified(bool Value) {
    FModified = Value;
    if (HandleAllocated()) SendMessageA(Handle(), EM_SETMODIFY, Value, 0);
}

// The selection is kept by the window: CreateWnd restores text, limit and modified flag, but no
// selection.
int TCustomEdit::SelStart() {
    DWORD Start = 0;
    SendMessageA(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&Start), 0);
    return static_cast<int>(Start);
}

// Equal ends make an empty selection, so this moves the caret and drops what was selected. To
// select a range, set the start first and the length after it: 3 and then 4 selects from 3 up to
// 7.
void TCustomEdit::SetSelStart(int Value) {
    SendMessageA(Handle(), EM_SETSEL, Value, Value);
}

int TCustomEdit::SelLength() {
    DWORD Start = 0, End = 0;
    SendMessageA(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&Start),
                 reinterpret_cast<LPARAM>(&End));
    return static_cast<int>(End - Start);
}

// The start is read back from the window, so only the end of the selection moves.
void TCustomEdit::SetSelLength(int Value) {
    int Start = SelStart();
    SendMessageA(Handle(), EM_SETSEL, Start, Start + Value);
}

// Text and selection are fetched by separate messages, so both offsets are clamped to the text and
// substr cannot throw. With "abcde", a start of 3 and a length of 10, the length is cut to 2 and
// the result is "de".
std::string TCustomEdit::SelText() {
    std::string All = Text();
    int Start = std::clamp(SelStart(), 0, static_cast<int>(All.size()));
    int Length = std::clamp(SelLength(), 0, static_cast<int>(All.size()) - Start);
    return All.substr(Start, Length);
}

// With nothing selected the text goes in at the caret. TRUE lets the user undo the replacement.
void TCustomEdit::SetSelText(const std::string& Value) {
    SendMessageA(Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Value.c_str()));
}

// The end of -1 stands for the end of the text, so the length need not be known.
void TCustomEdit::SelectAll() {
    if (HandleAllocated()) SendMessageA(Handle(), EM_SETSEL, 0, -1);
}

// Deletes the selection without putting it on the clipboard, unlike CutToClipboard.
void TCustomEdit::ClearSelection() {
    SendMessageA(Handle(), WM_CLEAR, 0, 0);
}
bool TCustomEdit::CanUndo() {
    return SendMessageA(Handle(), EM_CANUNDO, 0, 0) != 0;
}
void TCustomEdit::Undo() {
    SendMessageA(Handle(), WM_UNDO, 0, 0);
}
void TCustomEdit::ClearUndo() {
    SendMessageA(Handle(), EM_EMPTYUNDOBUFFER, 0, 0);
}
void TCustomEdit::CopyToClipboard() {
    SendMessageA(Handle(), WM_COPY, 0, 0);
}
void TCustomEdit::CutToClipboard() {
    SendMessageA(Handle(), WM_CUT, 0, 0);
}
void TCustomEdit::PasteFromClipboard() {
    SendMessageA(Handle(), WM_PASTE, 0, 0);
}

// The handler is copied before the call, so it may assign another OnChange while it runs.
void TCustomEdit::Change() {
    if (TNotifyEvent Handler = OnChange) Handler(this);
}

// Takes out the two messages this class answers itself; neither goes on to the base.
void TCustomEdit::Dispatch(TMessage& Message) {
    if (Message.Msg == CN_COMMAND) {
        TWMCommand View(Message);
        CNCommand(View);
        return;
    }
    if (Message.Msg == WM_UNICHAR) {
        TWMChar View(Message);
        WMUniChar(View);
        return;
    }
    TWinControl::Dispatch(Message);
}

// Takes a character that arrives as a whole code point. UNICODE_NOCHAR carries no character: with
// it the sender asks whether the window accepts this message at all, and TRUE says so.
void TCustomEdit::WMUniChar(TWMChar& Message) {
    if (Message.CharCode == UNICODE_NOCHAR) {
        Message.Result = TRUE; // yes, characters come this way
        return;
    }
    Message.Result = FALSE;
    // What the edit refuses of a typed character it refuses here too: no letter is a digit.
    if (GetWindowLongA(Handle(), GWL_STYLE) & (ES_READONLY | ES_NUMBER)) {
        MessageBeep(MB_OK);
        return;
    }
    // Passed as a string because one code point may take more than one byte. Replacing the
    // selection does what typing would do, and the step can be undone.
    const std::string Text = CharOfCode(static_cast<char32_t>(Message.CharCode));
    SendMessageA(Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Text.c_str()));
}

// Reports edits made in a live window, by the user or by a message. CMTextChanged covers the time
// without a window, so a change is not announced twice.
void TCustomEdit::CNCommand(TWMCommand& Message) {
    if (Message.NotifyCode == EN_CHANGE && !FCreating) Change();
}

void TCustomEdit::CMTextChanged(TMessage& Message) {
    TWinControl::CMTextChanged(Message);
    // With a window the edit itself reports the change (EN_CHANGE).
    if (!HandleAllocated()) Change();
}

void TCustomEdit::CMFontChanged(TMessage& Message) {
    TWinControl::CMFontChanged(Message);
    UpdateHeight();
}

// Selects everything when focus comes by keyboard or from code. With the left button down the
// click is about to place the caret, so the selection is left to it.
void TCustomEdit::CMEnter(TMessage& Message) {
    if (FAutoSelect && !ControlState().Contains(csLButtonDown)) SelectAll();
    TWinControl::CMEnter(Message);
}

// Ties the height to the font only while the edit both sizes itself and has a border; otherwise
// csFixedHeight is dropped and the height is free. Called from each place that changes one of the
// inputs: font, border, Ctl3D, AutoSize and a new window.
void TCustomEdit::UpdateHeight() {
    TControlStyle Style = ControlStyle();
    if (FAutoSize && FBorderStyle == bsSingle) {
        SetControlStyle(Style + TControlStyle{csFixedHeight});
        // A form being loaded in the designer keeps the height it was stored with. At run time the
        // height is adjusted during loading as well.
        if (!(ComponentState().Contains(csDesigning) && ComponentState().Contains(csLoading)))
            AdjustHeight();
    } else {
        SetControlStyle(Style - TControlStyle{csFixedHeight});
    }
}

void TCustomEdit::AdjustHeight() {
    TEXTMETRICA Metrics{};
    {
        // Without a screen DC the text is taken to have no height: the border still counts.
        TScreenDC Screen(TDCFailure::Empty);
        // Declared after the DC, so the old font is selected back before the DC is released at the
        // end of the block.
        TSelection Font(Screen.DC(), this->Font()->Handle());
        GetTextMetricsA(Screen.DC(), &Metrics);
    }
    // Room for the border and the edit's own margins above and below the text, which grow
    // with the DPI.
    int Border = ScaleToDpi(GetSystemMetrics(SM_CYBORDER) * (Ctl3D() ? 8 : 6), CurrentDpi());
    SetHeight(Metrics.tmHeight + Border);
}

// ---- TCustomLabel ----

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetControlStyle(ControlStyle() + TControlStyle{csOpaque, csReplicatable});
    SetBounds(Left(), Top(), 65, 17);
}

const TPropertyTable& TCustomLabel::ClassProperties() {
    static const TPropertyTable Table = [] {
        using C = TCustomLabel;
        TPropertyTable T(&TGraphicControl::ClassProperties());
        T.Enum<C, TAlignment>("Alignment", &C::Alignment, &C::SetAlignment, AlignmentNames,
                              taLeftJustify);
        T.Boolean<C>("AutoSize", &C::AutoSize, &C::SetAutoSize, true);
        T.Reference<C, TWinControl>("FocusControl", &C::FocusControl, &C::SetFocusControl);
        T.Enum<C, TTextLayout>("Layout", &C::Layout, &C::SetLayout, TextLayoutNames, tlTop);
        T.Boolean<C>("ShowAccelChar", &C::ShowAccelChar, &C::SetShowAccelChar, true);
        T.Boolean<C>("Transparent", &C::Transparent, &C::SetTransparent, false);
        T.Boolean<C>("WordWrap", &C::WordWrap, &C::SetWordWrap, false);
        return T;
    }();
    return Table;
}

// Used for measuring and for painting alike. A flag added in only one of the two places would make
// the measured size differ from what is drawn.
unsigned TCustomLabel::TextFlags() const {
    static const unsigned Alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    unsigned Flags = DT_EXPANDTABS | Alignments[FAlignment];
    if (FWordWrap) Flags |= DT_WORDBREAK;
    if (!FShowAccelChar) Flags |= DT_NOPREFIX;
    return Flags;
}

// Draws the caption, or with DT_CALCRECT only measures it and leaves the size in R.
void TCustomLabel::DoDrawText(TRect& R, unsigned Flags) {
    // An empty line still measures one line high.
    const std::string Caption = TGraphicControl::Caption();
    // A lone "&" marks an accelerator with no letter after it and draws nothing, so it counts as
    // empty while accelerators are shown.
    const bool Blank = Caption.empty() || (FShowAccelChar && Caption == "&");
    const std::string Text = (Flags & DT_CALCRECT) && Blank ? std::string(" ") : Caption;
    TCanvas* C = Canvas();
    C->SetFont(Font());
    // Disabled text looks engraved: a highlight copy one pixel down and right, then the shadow
    // copy over it. The first copy has its own rectangle, so when measuring, R gets its result
    // from the last call only.
    if (!Enabled()) {
        TRect Shifted = R.Translated(1, 1);
        C->Font()->SetColor(clBtnHighlight);
        C->DrawText(Text, Shifted, Flags);
        C->Font()->SetColor(clBtnShadow);
    }
    C->DrawText(Text, R, Flags);
}

void TCustomLabel::Paint() {
    TCanvas* C = Canvas();
    TRect R = ClientRect();
    if (!FTransparent) {
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(Color());
        C->FillRect(R);
    }
    // A clear brush keeps the text from painting a box behind itself, which a transparent label
    // must not show.
    C->Brush()->SetStyle(bsClear);
    // The height is measured on a copy, since measuring would also narrow R and upset the
    // horizontal alignment. In a label 40 high with text 16 high the offset is 24: the text starts
    // 24 down for tlBottom and 12 down for tlCenter.
    if (FLayout != tlTop) {
        TRect Measure = R;
        DoDrawText(Measure, TextFlags() | DT_CALCRECT);
        int Offset = R.Height() - Measure.Height();
        R.Top += FLayout == tlBottom ? Offset : Offset / 2;
    }
    DoDrawText(R, TextFlags());
}

void TCustomLabel::AdjustBounds() {
    // While loading, the properties that decide the size arrive one by one, so Loaded does this
    // once at the end.
    if (ComponentState().Contains(csLoading) || !FAutoSize) return;
    // Measuring starts from the present width, which is where wrapped lines break.
    TRect R = ClientRect();
    DoDrawText(R, TextFlags() | DT_CALCRECT);
    int X = Left();
    // Without word wrap, the edge the text is aligned to stays put. A label at 10, 65 wide, whose
    // text needs 40 moves to 35 when right-aligned, keeping its right edge at 75; centred it moves
    // to 22.
    if (FAlignment == taRightJustify)
        X += Width() - R.Width();
    else if (FAlignment == taCenter)
        X += (Width() - R.Width()) / 2;
    SetBounds(X, Top(), FWordWrap ? Width() : R.Width(), R.Height());
}

// The base call ends the loading state; before it AdjustBounds would return at once.
void TCustomLabel::Loaded() {
    TGraphicControl::Loaded();
    AdjustBounds();
}

// Adjust is true for the properties that can change the measured size. Alignment, layout and
// transparency only change how the same area is painted.
#define LABEL_SETTER(Name, Type, Field, Adjust)                                                    \
    void TCustomLabel::Set##Name(Type Value) {                                                     \
        if (Value == Field) return;                                                                \
        Field = Value;                                                                             \
        if (Adjust) AdjustBounds();                                                                \
        Invalidate();                                                                              \
    }
LABEL_SETTER(Alignment, TAlignment, FAlignment, false)
LABEL_SETTER(Layout, TTextLayout, FLayout, false)
LABEL_SETTER(Transparent, bool, FTransparent, false)
LABEL_SETTER(WordWrap, bool, FWordWrap, true)
LABEL_SETTER(ShowAccelChar, bool, FShowAccelChar, true)
LABEL_SETTER(AutoSize, bool, FAutoSize, true)
#undef LABEL_SETTER

void TCustomLabel::SetFocusControl(TWinControl* Value) {
    // The early return also keeps the free notification from being withdrawn and asked for again.
    if (Value == FFocusControl) return;
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = Value;
    if (Value) Value->FreeNotification(this);
}

// The other half of SetFocusControl: when the target is freed the pointer is cleared, so
// CMDialogChar cannot reach a dead control.
void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::CMTextChanged(TMessage& Message) {
    TGraphicControl::CMTextChanged(Message);
    AdjustBounds();
    // New text of the same size leaves the bounds as they were, so the repaint is asked for
    // separately.
    Invalidate();
}

void TCustomLabel::CMFontChanged(TMessage& Message) {
    TGraphicControl::CMFontChanged(Message);
    AdjustBounds();
}

// A label cannot take focus, so its accelerator works for another control: with the caption
// "&Name", Alt+N focuses FocusControl. A result of 1 says the key is used up; if a condition
// fails, the base decides.
void TCustomLabel::CMDialogChar(TCMDialogChar& Message) {
    if (FFocusControl && Enabled() && FShowAccelChar &&
        IsAccel(static_cast<WORD>(Message.CharCode), Caption()) && FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        Message.Result = 1;
        return;
    }
    TGraphicControl::CMDialogChar(Message);
}

// ---- TButton ----

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
    // csClickEvents is left out because the click comes from BN_CLICKED in Dispatch; with it one
    // press would count twice.
    SetControlStyle({csSetCaption, csDoubleClicks});
    SetBounds(Left(), Top(), 75, 25);
    SetTabStop(true);
}

const TPropertyTable& TButton::ClassProperties() {
    static const TPropertyTable Table = [] {
        using C = TButton;
        TPropertyTable T(&TWinControl::ClassProperties());
        T.Boolean<C>("Cancel", &C::Cancel, &C::SetCancel, false);
        T.Boolean<C>("Default", &C::Default, &C::SetDefault, false);
        T.Integer<C>("ModalResult", &C::ModalResult, &C::SetModalResult, mrNone);
        return T;
    }();
    return Table;
}

void TButton::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, "BUTTON");
    Params.Style |= FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

// The heavy default border can be switched on a live window, so none is made anew. TRUE asks for a
// redraw.
void TButton::SetDefault(bool Value) {
    if (Value == FDefault) return;
    FDefault = Value;
    if (HandleAllocated())
        SendMessageA(Handle(), BM_SETSTYLE, Value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click() {
    // Set before the click handler runs, so the handler can still change the form's result, for
    // instance back to mrNone to keep a dialog open.
    if (TCustomForm* Form = GetParentForm(this)) Form->SetModalResult(FModalResult);
    TWinControl::Click();
}

void TButton::Dispatch(TMessage& Message) {
    if (Message.Msg == CN_COMMAND && HIWORD(Message.WParam) == BN_CLICKED) {
        Click();
        return;
    }
    TWinControl::Dispatch(Message);
}

void TButton::CMDialogKey(TCMDialogKey& Message) {
    bool Key =
        (Message.CharCode == VK_RETURN && FDefault) || (Message.CharCode == VK_ESCAPE && FCancel);
    // Return or Escape counts only without Shift, Ctrl or Alt, and only while the button could
    // take the focus, so a disabled default button ignores Return.
    if (Key && KeyDataToShiftState(Message.KeyData).Empty() && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
    }
    TWinControl::CMDialogKey(Message);
}

// Clicks without moving the focus, unlike the check box, which takes the focus first.
void TButton::CMDialogChar(TCMDialogChar& Message) {
    if (IsAccel(static_cast<WORD>(Message.CharCode), Caption()) && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
    }
    TWinControl::CMDialogChar(Message);
}

// ---- TCheckBox ----

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
    SetControlStyle({csSetCaption, csDoubleClicks});
    SetBounds(Left(), Top(), 97, 17);
    SetTabStop(true);
}

const TPropertyTable& TCheckBox::ClassProperties() {
    static const TPropertyTable Table = [] {
        using C = TCheckBox;
        TPropertyTable T(&TWinControl::ClassProperties());
        T.Enum<C, TAlignment>("Alignment", &C::Alignment, &C::SetAlignment, AlignmentNames,
                              taRightJustify);
        T.Boolean<C>("AllowGrayed", &C::AllowGrayed, &C::SetAllowGrayed, false);
        T.Enum<C, TCheckBoxState>("State", &C::State, &C::SetState, CheckBoxStateNames,
                                  cbUnchecked);
        return T;
    }();
    return Table;
}

// BS_3STATE does not change its mark when clicked; it only notifies. The click runs through
// Dispatch and Toggle to SetState, which sends the new mark back.
void TCheckBox::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, "BUTTON");
    // The state is ours: the system box only shows it.
    Params.Style |= BS_3STATE;
    if (FAlignment == taLeftJustify) Params.Style |= BS_LEFTTEXT;
}

void TCheckBox::CreateWnd() {
    TWinControl::CreateWnd();
    // The enum's values 0, 1 and 2 are those of BST_UNCHECKED, BST_CHECKED and BST_INDETERMINATE,
    // so the state is sent as it is.
    SendMessageA(Handle(), BM_SETCHECK, FState, 0);
}

// A change made from code raises Click just as the user's does, except while loading. Field and
// window are updated first, so the handler sees the new state.
void TCheckBox::SetState(TCheckBoxState Value) {
    if (Value == FState) return;
    FState = Value;
    if (HandleAllocated()) SendMessageA(Handle(), BM_SETCHECK, Value, 0);
    if (!ComponentState().Contains(csLoading)) Click();
}

void TCheckBox::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    RecreateWnd();
}

// With AllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it grayed is
// skipped. A box set to grayed from code still leaves that state, to checked.
void TCheckBox::Toggle() {
    switch (FState) {
    case cbUnchecked:
        SetState(FAllowGrayed ? cbGrayed : cbChecked);
        break;
    case cbChecked:
        SetState(cbUnchecked);
        break;
    case cbGrayed:
        SetState(cbChecked);
        break;
    }
}

void TCheckBox::Dispatch(TMessage& Message) {
    if (Message.Msg == CN_COMMAND) {
        if (HIWORD(Message.WParam) == BN_CLICKED) Toggle();
        return;
    }
    TWinControl::Dispatch(Message);
}

void TCheckBox::CMDialogChar(TCMDialogChar& Message) {
    if (IsAccel(static_cast<WORD>(Message.CharCode), Caption()) && CanFocus()) {
        SetFocus();
        // Taking the focus can fail, for example when the control losing it moves it elsewhere;
        // the state is then left alone, though the key still counts as used.
        if (Focused()) Toggle();
        Message.Result = 1;
        return;
    }
    TWinControl::CMDialogChar(Message);
}

// ---- memo ----

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner) {
    // A memo holds several lines, so fitting its height to one line is switched off before the
    // bounds are set.
    SetControlStyle(ControlStyle() - TControlStyle{csFixedHeight});
    SetAutoSize(false);
    SetBounds(Left(), Top(), 185, 89);
}

const TPropertyTable& TCustomMemo::ClassProperties() {
    static const TPropertyTable Table = [] {
        using C = TCustomMemo;
        TPropertyTable T(&TCustomEdit::ClassProperties());
        T.Boolean<C>("WordWrap", &C::WordWrap, &C::SetWordWrap, true);
        return T;
    }();
    return Table;
}

void TCustomMemo::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    // The system edit takes its wrapping from its styles at creation only.
    RecreateWnd();
}

void TCustomMemo::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    Params.Style |= ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL;
    // A multiline edit wraps exactly when it lacks ES_AUTOHSCROLL, which the base has already set,
    // so it is taken out here.
    if (FWordWrap) Params.Style &= ~ES_AUTOHSCROLL;
}

namespace {
// Runs during static initialisation, so the classes are registered before a form asks for them.
// The comma expression only gives the constant a value to hold.
const bool Registered = (RegisterClasses<TEdit, TMemo, TLabel, TButton, TCheckBox>(), true);
}

// TWinControl: focus, tab order and the routing of keys through forms, menus and dialogs.
#include "ControlsPrivate.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <type_traits>

namespace {

// A key goes to the form first when the form previews keys, then to the control's own event,
// which may change it or clear it; a cleared key is used up.
template <class TKey, class FEvent>
bool DeliverKey(TWinControl* Control, TWMKey& Message, bool (TWinControl::*FormStep)(TWMKey&),
                FEvent Event) {
    TCustomForm* Form = GetParentForm(Control);
    // The form runs this same step on itself, so its style check and event apply there first, and
    // any change it makes to the key is what the control's event sees. Testing Form != Control
    // keeps a form from previewing its own key, which would recurse without end.
    if (Form && Form != Control && Form->KeyPreview() && (Form->*FormStep)(Message)) return true;
    if (Control->ControlStyle().Contains(csNoStdEvents)) return false;
    auto Key = static_cast<TKey>(Message.CharCode);
    Event(Key, KeyDataToShiftState(Message.KeyData));
    // The cast to the unsigned type stops sign extension: a char of 0xE9 is -23 where char is
    // signed, and would turn into 0xFFE9 in a 16-bit field instead of staying 0xE9.
    Message.CharCode = static_cast<std::make_unsigned_t<TKey>>(Key);
    return Key == 0;
}

} // namespace

// ---- focus ----

void TWinControl::CMFocusChanged(TCMFocusChanged& Message) {
    Broadcast(Message.Message);
}

void TWinControl::CMEnter(TMessage&) {
    DoEnter();
}

void TWinControl::CMExit(TMessage&) {
    DoExit();
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

bool TWinControl::Focused() const {
    return FHandle && GetFocus() == FHandle;
}

// Climbs from the control to its form; one hidden or disabled link on the way rules out focus. The
// form's own state is not looked at, so a control can qualify while its form is still hidden.
bool TWinControl::CanFocus() const {
    TCustomForm* Form = GetParentForm(this);
    if (!Form) return false;
    for (const TWinControl* C = this; C != Form; C = C->Parent())
        if (!C->Visible() || !C->Enabled()) return false;
    return true;
}

void TWinControl::SetFocus() {
    if (TCustomForm* Form = GetParentForm(this))
        Form->FocusControl(this);
    else if (FParentWindow)
        ::SetFocus(GetHandle());
    else
        ValidParentForm(this);
}

void TWinControl::RemoveFocus(bool Removing) {
    if (TCustomForm* Form = GetParentForm(this)) Form->DefocusControl(this, Removing);
}

// Under a parent, the position in the parent's FTabList is the tab order; FTabOrder only stands in
// while there is no parent.
int TWinControl::TabOrder() const {
    return Parent() ? Parent()->FTabList.IndexOf(this) : FTabOrder;
}

void TWinControl::SetTabOrder(int Value) {
    FTabOrder = Value;
    // While loading, the siblings may not all be in the list yet, so the wished-for value just
    // waits in FTabOrder.
    if (!Parent() || ComponentState().Contains(csLoading) ||
        ControlState().Contains(csReadingState))
        return;
    TList<TWinControl>& List = Parent()->FTabList;
    int Current = List.IndexOf(this);
    if (Current < 0) return;
    // Out-of-range values mean the last place: with 4 controls, both 9 and -1 become 3.
    if (Value < 0 || Value >= List.Count()) Value = List.Count() - 1;
    List.Move(Current, Value);
    FTabOrder = -1;
}

void TWinControl::SetTabStop(bool Value) {
    if (FTabStop == Value) return;
    FTabStop = Value;
    if (FHandle) {
        LONG Style = GetWindowLongA(FHandle, GWL_STYLE);
        SetWindowLongA(FHandle, GWL_STYLE, Value ? Style | WS_TABSTOP : Style & ~WS_TABSTOP);
    }
    // Sent once the field and the window style both hold the new value, so a handler sees them in
    // agreement.
    Perform(CM_TABSTOPCHANGED, 0, 0);
}

// Lists a control, then its descendants, before its next sibling: A holding A1 and A2, followed by
// B, gives A, A1, A2, B.
void TWinControl::GetTabOrderList(TList<TWinControl>& List) {
    for (TWinControl* C : FTabList) {
        List.Add(C);
        C->GetTabOrderList(List);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward,
                                          bool CheckTabStop, bool CheckParent) {
    TList<TWinControl> List;
    GetTabOrderList(List);
    int Count = List.Count();
    if (Count == 0) return nullptr;
    int Start = List.IndexOf(CurControl);
    // An unknown or null CurControl starts one step before the wanted end: with 4 entries, going
    // forward starts at 3 and looks at 0 first, going back starts at 0 and looks at 3 first.
    if (Start < 0) Start = GoForward ? Count - 1 : 0;
    int I = Start;
    do {
        // Adding Count before subtracting keeps the operand from going negative, since -1 % Count
        // is -1 in C++. The starting control is examined last, so it is returned when nothing else
        // qualifies.
        I = GoForward ? (I + 1) % Count : (I + Count - 1) % Count;
        TWinControl* C = List[I];
        if (C->CanFocus() && (!CheckTabStop || C->TabStop()) &&
            (!CheckParent || C->Parent() == this))
            return C;
    } while (I != Start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
    // A move by tab stop may land on nested controls; a move that ignores tab stops stays among
    // the direct children.
    if (TWinControl* Next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
        Next->SetFocus();
}

// ---- keyboard ----

void TWinControl::CMDialogKey(TCMDialogKey& Message) {
    Broadcast(Message.Message);
}

void TWinControl::CMDialogChar(TCMDialogChar& Message) {
    Broadcast(Message.Message);
}

void TWinControl::CMWantSpecialKey(TCMWantSpecialKey& Message) {
    DefaultHandler(Message.Message);
}

void TWinControl::CMChildKey(TMessage& Message) {
    // Climbs one parent at a time, and the answer comes back down the same way. A nonzero result
    // makes CNKeyDown stop there.
    if (Parent()) Message.Result = Parent()->Perform(CM_CHILDKEY, Message.WParam, Message.LParam);
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
}

bool TWinControl::DoKeyDown(TWMKey& Message) {
    return DeliverKey<WORD>(this, Message, &TWinControl::DoKeyDown,
                            [this](WORD& Key, TShiftState Shift) { KeyDown(Key, Shift); });
}

bool TWinControl::DoKeyUp(TWMKey& Message) {
    return DeliverKey<WORD>(this, Message, &TWinControl::DoKeyUp,
                            [this](WORD& Key, TShiftState Shift) { KeyUp(Key, Shift); });
}

bool TWinControl::DoKeyPress(TWMKey& Message) {
    return DeliverKey<char>(this, Message, &TWinControl::DoKeyPress,
                            [this](char& Key, TShiftState) { KeyPress(Key); });
}

void TWinControl::WMKeyDown(TWMKeyDown& Message) {
    if (!DoKeyDown(Message)) DefaultHandler(Message.Message);
}

void TWinControl::WMSysKeyDown(TWMSysKeyDown& Message) {
    if (!DoKeyDown(Message)) DefaultHandler(Message.Message);
}

void TWinControl::WMKeyUp(TWMKeyUp& Message) {
    if (!DoKeyUp(Message)) DefaultHandler(Message.Message);
}

void TWinControl::WMSysKeyUp(TWMSysKeyUp& Message) {
    if (!DoKeyUp(Message)) DefaultHandler(Message.Message);
}

void TWinControl::WMChar(TWMChar& Message) {
    if (!DoKeyPress(Message)) DefaultHandler(Message.Message);
}

bool TWinControl::IsMenuKey(TWMKey& Message) {
    if (IsDesigning(this)) return false;
    TShiftState Shift = KeyDataToShiftState(Message.KeyData);
    TShortCut ShortCut =
        ShortCutFromKey(static_cast<WORD>(Message.CharCode), Shift.Contains(ssShift),
                        Shift.Contains(ssCtrl), Shift.Contains(ssAlt));
    // The nearest popup menu is asked first, starting with the control's own; the form's shortcuts
    // come last.
    for (TControl* C = this; C; C = C->Parent())
        if (C->PopupMenu() && C->PopupMenu()->IsShortCut(ShortCut)) return true;
    TCustomForm* Form = GetParentForm(this);
    return Form && Form->IsShortCut(Message);
}

void TWinControl::CNKeyDown(TWMKeyDown& Message) {
    // Set in advance so that each early return reports the key as used; only falling through to
    // the end resets it to 0 and lets the key be dispatched.
    Message.Result = 1;
    if (IsMenuKey(Message)) return;
    if (!IsDesigning(this)) {
        if (Perform(CM_CHILDKEY, Message.CharCode, reinterpret_cast<LPARAM>(this)) != 0) return;
        // Mask is the dialog code by which a control claims the key. For Tab, a control whose
        // WM_GETDLGCODE answer includes DLGC_WANTTAB keeps it, and the form gets no CM_DIALOGKEY.
        // Keys outside the switch leave Mask at 0 and are not offered to the form here.
        LRESULT Mask = 0;
        switch (Message.CharCode) {
        case VK_TAB:
            Mask = DLGC_WANTTAB;
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            Mask = DLGC_WANTARROWS;
            break;
        case VK_RETURN:
        case VK_EXECUTE:
        case VK_ESCAPE:
        case VK_CANCEL:
            Mask = DLGC_WANTALLKEYS;
            break;
        default:
            break;
        }
        TCustomForm* Form = GetParentForm(this);
        if (Mask != 0 && Perform(CM_WANTSPECIALKEY, Message.CharCode, 0) == 0 &&
            (Perform(WM_GETDLGCODE, 0, 0) & Mask) == 0 && Form &&
            Form->Perform(CM_DIALOGKEY, Message.CharCode, Message.KeyData) != 0)
            return;
    }
    Message.Result = 0;
}

void TWinControl::CNKeyUp(TWMKeyUp& Message) {
    Message.Result = 0;
}

void TWinControl::CNChar(TWMChar& Message) {
    Message.Result = 0;
    if (IsDesigning(this)) return;
    TCustomForm* Form = GetParentForm(this);
    // A control that wants characters, such as an edit, keeps what is typed; otherwise the form
    // may use a plain letter as an accelerator.
    if ((Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) == 0 && Form &&
        Form->Perform(CM_DIALOGCHAR, Message.CharCode, Message.KeyData) != 0)
        Message.Result = 1;
}

void TWinControl::CNSysKeyDown(TWMKeyDown& Message) {
    Message.Result = IsMenuKey(Message) ? 1 : 0;
}

void TWinControl::CNSysChar(TWMChar& Message) {
    Message.Result = 0;
    // Alt+Space is left to the system, which opens the window menu with it.
    if (IsDesigning(this) || Message.CharCode == VK_SPACE) return;
    TCustomForm* Form = GetParentForm(this);
    // DLGC_WANTCHARS is not asked for here, so Alt with a letter reaches the form's accelerators
    // even from an edit.
    if (Form && Form->Perform(CM_DIALOGCHAR, Message.CharCode, Message.KeyData) != 0)
        Message.Result = 1;
}

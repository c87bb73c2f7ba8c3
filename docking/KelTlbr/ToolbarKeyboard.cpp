// The toolbar's keyboard: the children it visits in layout order, moving among them, pressing
// and dropping down buttons, and the flat edit's part in the same order.
#include "KelCtls.h"
#include "KelTlbr.h"

namespace {

// Keeps one current item, FKeyboardItem, and moves it through the toolbar's controls in layout
// order. KeyDown and CMChildKey turn keys into a start index and a step,
// ToolbarLayout::NextKeyboardItem picks the next item that can take the keyboard, and
// SetKeyboardItem focuses it. A windowed item gets the focus itself; for any other item the
// toolbar's own window holds it, so the keys arrive here and are passed to the button. WMKillFocus
// and CMExit drop the item once the focus is outside the toolbar and its child windows.
TToolbarButtonKel* AsButton(TControl* Control) {
    return dynamic_cast<TToolbarButtonKel*>(Control);
}

// The flags share their indexes with Items, so an index found in one is used directly in the
// other.
std::vector<bool> TakersOf(const std::vector<TControl*>& Items) {
    std::vector<bool> CanTake;
    for (TControl* C : Items)
        CanTake.push_back(TCustomToolbarKel::KeyboardCanTake(C));
    return CanTake;
}

bool IsPressKey(WORD Key) {
    return Key == VK_RETURN || Key == VK_SPACE;
}

} // namespace

std::vector<TControl*> TCustomToolbarKel::ItemsInOrder() {
    CleanOrderList();
    std::vector<TControl*> Items;
    for (int I = 0; I < FControlOrder.Count(); ++I)
        Items.push_back(FControlOrder[I]);
    return Items;
}

// Buttons qualify without CanFocus, which is asked only of other controls; one that is neither a
// button nor windowed is passed over.
bool TCustomToolbarKel::KeyboardCanTake(const TControl* Control) {
    if (!Control->Visible() || !Control->Enabled()) return false;
    if (dynamic_cast<const TToolbarButtonKel*>(Control)) return true;
    const auto* Windowed = dynamic_cast<const TWinControl*>(Control);
    return Windowed && Windowed->CanFocus();
}

bool TCustomToolbarKel::IsVertical() const {
    return IsLeftRight(DockedTo());
}

// Searched afresh at each call, because the order can change between keys; -1 when there is no
// current item or it is no longer in the list.
int TCustomToolbarKel::KeyboardIndex() {
    const std::vector<TControl*> Items = ItemsInOrder();
    for (std::size_t I = 0; I < Items.size(); ++I)
        if (Items[I] == FKeyboardItem) return static_cast<int>(I);
    return -1;
}

bool TCustomToolbarKel::EnterFromKeyboard() {
    if (!HandleAllocated() || ComponentState().Contains(csDesigning)) return false;
    const std::vector<TControl*> Items = ItemsInOrder();
    const int First = ToolbarLayout::NextKeyboardItem(TakersOf(Items), -1, 1);
    if (First < 0) return false;
    SetKeyboardItem(Items[First]);
    return true;
}

void TCustomToolbarKel::SetKeyboardItem(TControl* Item) {
    if (Item != FKeyboardItem) {
        // The old button is unmarked while the field still points to it; with no previous item
        // AsButton gives null and nothing happens.
        if (TToolbarButtonKel* Old = AsButton(FKeyboardItem)) Old->SetKeyboardFocus(false);
        // Known before the focus moves, so that losing it to the item keeps the keyboard here.
        FKeyboardItem = Item;
    }
    if (!Item) return;
    auto* Windowed = dynamic_cast<TWinControl*>(Item);
    const HWND Target = Windowed ? Windowed->Handle() : Handle();
    // Between two items without windows the target stays the toolbar's own window, so the focus
    // does not move and only the marks change.
    if (GetFocus() != Target) ::SetFocus(Target);
    if (TToolbarButtonKel* Button = AsButton(Item)) Button->SetKeyboardFocus(true);
}

void TCustomToolbarKel::DropKeyboardItem() {
    if (TToolbarButtonKel* Button = AsButton(FKeyboardItem)) Button->SetKeyboardFocus(false);
    FKeyboardItem = nullptr;
    KeyboardLeftBar(this);
}

// From itself is tried last, after a full circle; when nothing can take the keyboard the current
// item stays.
void TCustomToolbarKel::MoveKeyboard(int From, int Step) {
    const std::vector<TControl*> Items = ItemsInOrder();
    const int Next = ToolbarLayout::NextKeyboardItem(TakersOf(Items), From, Step);
    if (Next >= 0) SetKeyboardItem(Items[Next]);
}

void TCustomToolbarKel::KeyDown(WORD& Key, TShiftState Shift) {
    TCustomToolWindowKel::KeyDown(Key, Shift);
    TToolbarButtonKel* Button = AsButton(FKeyboardItem);
    // The inherited handler runs first and may use up the key by setting it to 0.
    if (!Button || Key == 0) return;
    const bool Vertical = IsVertical();
    const bool Alt = Shift.Contains(ssAlt);
    const WORD Forward = Vertical ? VK_DOWN : VK_RIGHT;
    const WORD Back = Vertical ? VK_UP : VK_LEFT;
    const bool Tab = Key == VK_TAB && !Shift.Contains(ssCtrl);
    // Arrows with Alt are left out here so that Alt+Down on a vertical toolbar reaches the
    // drop-down branch; plain Down moves there, while on a horizontal one it drops down.
    if ((Key == Forward && !Alt) || (Tab && !Shift.Contains(ssShift)))
        MoveKeyboard(KeyboardIndex(), 1);
    else if ((Key == Back && !Alt) || (Tab && Shift.Contains(ssShift)))
        MoveKeyboard(KeyboardIndex(), -1);
    else if (Key == VK_HOME)
        MoveKeyboard(-1, 1);
    else if (Key == VK_END)
        MoveKeyboard(static_cast<int>(ItemsInOrder().size()), -1);
    else if (IsPressKey(Key))
        Button->PressByKey();
    else if (Key == VK_F4 || (Key == VK_DOWN && (Alt || !Vertical)))
        Button->DropDownByKey();
    else
        return;
    // Reached only when a branch above used the key; the others return with it intact.
    Key = 0;
}

void TCustomToolbarKel::KeyUp(WORD& Key, TShiftState Shift) {
    TCustomToolWindowKel::KeyUp(Key, Shift);
    TToolbarButtonKel* Button = AsButton(FKeyboardItem);
    if (!Button || !IsPressKey(Key)) return;
    Key = 0;
    Button->ReleaseByKey();
}

void TCustomToolbarKel::CMWantSpecialKey(TCMWantSpecialKey& Message) {
    // Arrows, Tab and Enter move and press here instead of moving the form's focus.
    if (AsButton(FKeyboardItem)) {
        Message.Result = 1;
        return;
    }
    TCustomToolWindowKel::CMWantSpecialKey(Message);
}

void TCustomToolbarKel::CMChildKey(TMessage& Message) {
    const auto* Sender = reinterpret_cast<TWinControl*>(Message.LParam);
    // Only Tab is taken from a windowed item, so an edit keeps its arrows, Home and End.
    // GetKeyState is negative while a key is held, so this also requires Ctrl to be up.
    if (FKeyboardItem && Sender != this && Sender == FKeyboardItem && Message.WParam == VK_TAB &&
        GetKeyState(VK_CONTROL) >= 0) {
        MoveKeyboard(KeyboardIndex(), GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
        Message.Result = 1;
        return;
    }
    TCustomToolWindowKel::CMChildKey(Message);
}

void TCustomToolbarKel::WMKillFocus(TWMKillFocus& Message) {
    TCustomToolWindowKel::WMKillFocus(Message);
    const HWND To = Message.FocusedWnd;
    // FKeyboardItem already names the new item when SetKeyboardItem moves the focus to a child
    // window, and IsChild then keeps it.
    if (FKeyboardItem && !(To && IsChild(Handle(), To))) DropKeyboardItem();
}

void TCustomToolbarKel::CMExit(TMessage& Message) {
    TCustomToolWindowKel::CMExit(Message);
    // The focus left a windowed item for a window outside the toolbar.
    const HWND Focus = GetFocus();
    // The toolbar's own handle counts as inside, since going from the edit to a button puts the
    // focus there.
    if (FKeyboardItem && !(Focus && (Focus == Handle() || IsChild(Handle(), Focus))))
        DropKeyboardItem();
}

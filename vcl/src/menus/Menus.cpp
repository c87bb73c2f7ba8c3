/*
 * Keeps menus as trees of items and mirrors them into Win32 menu handles, which are created on
 * first request. A change to an item refills its parent's handle and climbs to a hidden root item,
 * which informs the menu; a main menu then redraws its window's bar. The system reports choices as
 * command numbers and opening submenus as handles, and both are looked up in the tree and turned
 * into Click. Command numbers come from one pool for the whole process. A shortcut is one number
 * with the key in its low byte and the modifiers as flags.
 */
#include "vcl/Menus.h"

#include "vcl/Dpi.h"
#include "vcl/ImgList.h"
#include "vcl/WidgetConsts.h"
#include "vcl/WinUtils.h"

#include <algorithm>
#include <utility>

// ---- shortcuts ----

namespace {

// These names are tried before those of the keyboard layout, so they stay the same whatever layout
// is active.
const char* NamedKey(WORD Key) {
    switch (Key) {
    case VK_BACK:
        return "BkSp";
    case VK_TAB:
        return "Tab";
    case VK_ESCAPE:
        return "Esc";
    case VK_RETURN:
        return "Enter";
    case VK_SPACE:
        return "Space";
    case VK_PRIOR:
        return "PgUp";
    case VK_NEXT:
        return "PgDn";
    case VK_END:
        return "End";
    case VK_HOME:
        return "Home";
    case VK_LEFT:
        return "Left";
    case VK_UP:
        return "Up";
    case VK_RIGHT:
        return "Right";
    case VK_DOWN:
        return "Down";
    case VK_INSERT:
        return "Ins";
    case VK_DELETE:
        return "Del";
    }
    return nullptr;
}

std::string KeyName(WORD Key) {
    if (const char* Name = NamedKey(Key)) return Name;
    // These virtual key codes equal the ASCII codes of their characters, so the code itself is the
    // name.
    if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z')) return std::string(1, char(Key));
    // VK_F5 lies four above VK_F1 and gives 4 + 1, so "F5".
    if (Key >= VK_F1 && Key <= VK_F24) return "F" + std::to_string(Key - VK_F1 + 1);
    // Other keys (punctuation, keypad) carry the names of the keyboard layout.
    UINT Scan = MapVirtualKeyA(Key, MAPVK_VK_TO_VSC);
    char Name[64] = {};
    // GetKeyNameText expects the scan code in bits 16 to 23, as in the LParam of a key message.
    if (Scan && GetKeyNameTextA(static_cast<LONG>(Scan << 16), Name, sizeof(Name)) > 0) return Name;
    return {};
}

} // namespace

// The modifiers come out in a fixed order: S with Ctrl and Shift gives "Shift+Ctrl+S". If the key
// has no name the result is empty, even with modifiers set.
std::string ShortCutToText(TShortCut ShortCut) {
    std::string Name = KeyName(ShortCut & 0xFF);
    if (Name.empty()) return {};
    std::string Text;
    if (ShortCut & scShift) Text += "Shift+";
    if (ShortCut & scCtrl) Text += "Ctrl+";
    if (ShortCut & scAlt) Text += "Alt+";
    return Text + Name;
}

// Reads what ShortCutToText writes, but takes the modifiers in other orders and letter cases too.
// For "ctrl+shift+s" the first pass strips "ctrl+", the second "shift+", and the third finds
// nothing and ends the loop; "s" then matches key 0x53. An unknown key gives 0.
TShortCut TextToShortCut(const std::string& Text) {
    std::string_view Rest = Text;
    TShortCut Modifiers = 0;
    for (bool Found = true; Found;) {
        Found = false;
        for (auto [Prefix, Flag] :
             {std::pair{"Shift+", scShift}, {"Ctrl+", scCtrl}, {"Alt+", scAlt}}) {
            std::string_view P = Prefix;
            // The strict comparison demands something after the prefix, so a bare "Ctrl+" is not
            // stripped down to nothing.
            if (Rest.size() > P.size() && SameText(Rest.substr(0, P.size()), P)) {
                Modifiers |= Flag;
                Rest.remove_prefix(P.size());
                Found = true;
            }
        }
    }
    // Comparing with KeyName keeps both directions in step without a second table. If two keys
    // share a name, the lower code wins.
    for (WORD Key = 1; Key < 0x100; ++Key) {
        std::string Name = KeyName(Key);
        if (!Name.empty() && SameText(Name, Rest)) return static_cast<TShortCut>(Key | Modifiers);
    }
    return 0;
}

TShortCut ShortCutFromKey(WORD Key, bool Shift, bool Ctrl, bool Alt) {
    // A larger code would not fit the low byte, the part that ShortCutToText reads as the key.
    if (Key & 0xFF00) return 0;
    return static_cast<TShortCut>(Key | (Shift ? scShift : 0) | (Ctrl ? scCtrl : 0) |
                                  (Alt ? scAlt : 0));
}

// A negative GetKeyState means that the key is down, as of the message being handled and not of
// this very instant.
TShortCut ShortCutOfKeyState(WORD Key) {
    return ShortCutFromKey(Key, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0,
                           GetKeyState(VK_MENU) < 0);
}

// ---- command identifiers, unique among the items of the process ----

namespace {

// Built on first use, so the pool is there even for items created during static initialisation.
TBits& CommandPool() {
    static TBits Pool;
    return Pool;
}

WORD AllocateCommand() {
    TBits& Pool = CommandPool();
    Pool.Set(0, true); // 0 means "no choice" to the system
    int Command = Pool.OpenBit();
    // Menu commands travel in 16 bits, so 0xFFFF is the last usable number.
    if (Command > 0xFFFF) throw EMenuError(SMenuIndexError);
    Pool.Set(Command, true);
    return static_cast<WORD>(Command);
}

// A released number may be handed out again, so its item must be finished with it.
void ReleaseCommand(WORD Command) {
    CommandPool().Set(Command, false);
}

} // namespace

// Drops an "&" and keeps the character after it: "&File" gives "File", and "A && B" gives "A & B".
// An "&" at the very end marks nothing and is kept.
std::string StripHotkey(const std::string& Text) {
    std::string Result;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '&' && i + 1 < Text.size()) ++i;
        Result += Text[i];
    }
    return Result;
}

// ---- TMenuItem ----

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(AllocateCommand()) {}

// Makes the root of a menu. It has no owner, and its FMenu is what GetParentMenu finds at the top
// of the tree. Like other items it takes a command number, which DispatchCommand has to rule out.
TMenuItem::TMenuItem(TMenu& Menu, bool MenuBar) : TMenuItem(nullptr) {
    FMenuBar = MenuBar;
    FMenu = &Menu;
}

TMenuItem* NewMenuItem(TComponent* Owner, TMenuItem* Parent, const std::string& Caption,
                       TNotifyEvent OnClick) {
    auto* Item = new TMenuItem(Owner);
    Item->SetCaption(Caption);
    Item->OnClick = std::move(OnClick);
    // Added last, so the parent's native menu is refilled with the caption already in place.
    Parent->Add(Item);
    return Item;
}

// The order matters. Destroying stops refills of this item's handle while its children go. Remove
// then lets a parent that is not itself being destroyed drop its entry before the submenu behind
// it is destroyed. The command number goes back last.
TMenuItem::~TMenuItem() {
    Destroying();
    Clear();
    if (FParent) FParent->Remove(this);
    DestroyHandle();
    ReleaseCommand(FCommand);
}

const TPropertyTable& TMenuItem::ClassProperties() {
    static const TPropertyTable Table = [] {
        using C = TMenuItem;
        TPropertyTable T(&TComponent::ClassProperties());
        T.String<C>("Caption", &C::Caption, &C::SetCaption);
        T.Boolean<C>("Checked", &C::Checked, &C::SetChecked, false);
        T.Boolean<C>("Default", &C::Default, &C::SetDefault, false);
        T.Boolean<C>("Enabled", &C::Enabled, &C::SetEnabled, true);
        T.Integer<C>("GroupIndex", &C::GroupIndex, &C::SetGroupIndex, 0);
        T.Integer<C>("HelpContext", &C::HelpContext, &C::SetHelpContext, 0);
        T.String<C>("Hint", &C::Hint, &C::SetHint);
        T.Integer<C>("ImageIndex", &C::ImageIndex, &C::SetImageIndex, -1);
        T.Boolean<C>("RadioItem", &C::RadioItem, &C::SetRadioItem, false);
        T.Integer<C>("ShortCut", &C::ShortCut, &C::SetShortCut, 0);
        T.Boolean<C>("Visible", &C::Visible, &C::SetVisible, true);
        return T;
    }();
    return Table;
}

// An equal value returns early, because a real change refills the native menus of the parent and
// of the levels above it.
#define MENU_ITEM_SETTER(Name, Type, Field)                                                        \
    void TMenuItem::Set##Name(Type Value) {                                                        \
        if (Field == Value) return;                                                                \
        Field = Value;                                                                             \
        MenuChanged();                                                                             \
    }
MENU_ITEM_SETTER(Caption, const std::string&, FCaption)
MENU_ITEM_SETTER(Enabled, bool, FEnabled)
MENU_ITEM_SETTER(Visible, bool, FVisible)
MENU_ITEM_SETTER(Default, bool, FDefault)
MENU_ITEM_SETTER(ShortCut, TShortCut, FShortCut)
MENU_ITEM_SETTER(ImageIndex, int, FImageIndex)
#undef MENU_ITEM_SETTER

void TMenuItem::SetChecked(bool Value) {
    if (FChecked == Value) return;
    FChecked = Value;
    // Only switching on touches the siblings, so a group can end up with no item checked.
    if (Value && FRadioItem) TurnSiblingsOff();
    MenuChanged();
}

void TMenuItem::SetRadioItem(bool Value) {
    if (FRadioItem == Value) return;
    FRadioItem = Value;
    if (FChecked && FRadioItem) TurnSiblingsOff();
    MenuChanged();
}

void TMenuItem::SetGroupIndex(int Value) {
    if (FGroupIndex == Value) return;
    FGroupIndex = Value;
    // A checked radio item that enters another group takes over from the one checked there.
    if (FChecked && FRadioItem) TurnSiblingsOff();
    MenuChanged();
}

// Leaves this item as the one checked radio item with its parent and group index. If B is checked
// and C gets checked, B is cleared, while plain items and other groups keep their marks. The
// refills set off here do not alter the FItems being walked.
void TMenuItem::TurnSiblingsOff() {
    if (!FParent) return;
    for (TMenuItem* Sibling : FParent->FItems)
        if (Sibling != this && Sibling->FRadioItem && Sibling->FGroupIndex == FGroupIndex &&
            Sibling->FChecked) {
            Sibling->FChecked = false;
            Sibling->MenuChanged();
        }
}

void TMenuItem::Click() {
    if (!FEnabled) return;
    // A copy: the handler may free the item.
    if (TNotifyEvent Handler = OnClick) Handler(this);
}

TMenuItem* TMenuItem::Items(int Index) const {
    if (Index < 0 || Index >= Count()) throw EMenuError(SMenuIndexError);
    return FItems[Index];
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
    auto It = std::find(FItems.begin(), FItems.end(), Item);
    return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

void TMenuItem::SetMenuIndex(int Value) {
    if (!FParent) return;
    TMenuItem* P = FParent;
    // Values out of range go to the nearest end: with 4 items, 9 becomes 3. An item with a parent
    // is in that parent's list, so the count is at least 1 and the bounds are in order.
    Value = std::clamp(Value, 0, P->Count() - 1);
    int Current = MenuIndex();
    if (Value == Current) return;
    // Value is the final position, as the item is taken out first: in A, B, C, D, moving A to 2
    // gives B, C, A, D.
    P->FItems.erase(P->FItems.begin() + Current);
    P->FItems.insert(P->FItems.begin() + Value, this);
    P->RebuildHandle();
}

// Looks at direct children only and returns the first match. Hotkey marks and letter case make no
// difference, so "open" finds "&Open".
TMenuItem* TMenuItem::Find(const std::string& ACaption) const {
    std::string Wanted = StripHotkey(ACaption);
    for (TMenuItem* Item : FItems)
        if (SameText(StripHotkey(Item->FCaption), Wanted)) return Item;
    return nullptr;
}

void TMenuItem::Add(TMenuItem* Item) {
    Insert(Count(), Item);
}

void TMenuItem::Insert(int Index, TMenuItem* Item) {
    if (!Item) return;
    // An item sits in one list at a time and must leave its old parent first. An index equal to
    // Count() is valid and appends.
    if (Item->FParent) throw EMenuError(SMenuReinserted);
    if (Index < 0 || Index > Count()) throw EMenuError(SMenuIndexError);
    FItems.insert(FItems.begin() + Index, Item);
    // Set before the refill, because MakeImage reaches the menu's image list through the parent.
    Item->FParent = this;
    RebuildHandle();
}

// Takes the item out without freeing it; it then has no parent and can be inserted elsewhere.
void TMenuItem::Delete(int Index) {
    TMenuItem* Item = Items(Index);
    FItems.erase(FItems.begin() + Index);
    Item->FParent = nullptr;
    RebuildHandle();
}

void TMenuItem::Remove(TMenuItem* Item) {
    int Index = IndexOf(Item);
    if (Index < 0) throw EMenuError(SMenuNotFound);
    Delete(Index);
}

// The destructor of each child removes it from FItems, and that is what ends this loop.
void TMenuItem::Clear() {
    while (!FItems.empty())
        delete FItems.back();
}

// The handle belongs to this item even while it hangs in the parent's menu, and DestroyHandle ends
// it.
HMENU TMenuItem::Handle() {
    if (!FHandle) {
        FHandle = FMenuBar ? CreateMenu() : CreatePopupMenu();
        if (!FHandle) throw EMenuError(SWindowCreate);
        // Only filled: the parent asking for it is filling its own handle right now.
        FillHandle();
    }
    return FHandle;
}

// The system puts the text after the tab in a column of its own, as in "Open\tCtrl+O".
std::string TMenuItem::DisplayText() const {
    std::string Text = FCaption;
    if (FShortCut) Text += "\t" + ShortCutToText(FShortCut);
    return Text;
}

// The item's image on the menu's background, or nullptr when it shows none.
HBITMAP TMenuItem::MakeImage() {
    TMenu* Menu = FParent ? FParent->GetParentMenu() : nullptr;
    TCustomImageList* Images = Menu ? Menu->Images() : nullptr;
    // The old bitmap can go at this point, because FillHandle removes the entries before it calls
    // AppendTo.
    if (!Images || FImageIndex < 0 || FImageIndex >= Images->Count()) {
        FImage.reset();
        return nullptr;
    }
    // The image centred in a column at least as wide as the check mark, followed by the space
    // the system's menus keep between columns (4 pixels at 96 DPI; menus are drawn at the
    // system's DPI), so that the caption never touches it.
    const int ColumnGap = ScaleToDpi(4, SystemDpi());
    // The size of the list's images nearest theirs at the DPI menus are drawn at.
    TCustomImageList& List = Images->NearestSize(ScaleToDpi(Images->Width(), SystemDpi()),
                                                 FImageIndex);
    // At 96 DPI a 10-pixel image and a 15-pixel check mark give a column of 15, a bitmap 15 + 4 =
    // 19 wide and an image offset of (15 - 10) / 2 = 2.
    const int Column = std::max(List.Width(), GetSystemMetrics(SM_CXMENUCHECK));
    if (!FImage) FImage = std::make_unique<TBitmap>();
    FImage->SetSize(Column + ColumnGap, List.Height());
    FImage->Canvas()->Brush()->SetColor(clMenu);
    FImage->Canvas()->FillRect(Rect(0, 0, FImage->Width(), FImage->Height()));
    List.Draw(FImage->Canvas(), (Column - List.Width()) / 2, 0, FImageIndex, FEnabled);
    // FImage goes on owning the bitmap, which has to live as long as the native entry refers to
    // it.
    return FImage->Handle();
}

void TMenuItem::AppendTo(HMENU Menu) {
    MENUITEMINFOA Info{};
    Info.cbSize = sizeof(Info);
    Info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE;
    Info.wID = FCommand;
    std::string Text = DisplayText();
    if (IsLine()) {
        Info.fType = MFT_SEPARATOR;
    } else {
        Info.fMask |= MIIM_STRING;
        Info.fType = MFT_STRING | (FRadioItem ? MFT_RADIOCHECK : 0);
        // Points into Text, which must therefore live until the insert below is done.
        Info.dwTypeData = Text.data();
        Info.fState = (FChecked ? MFS_CHECKED : 0) | (FEnabled ? 0 : MFS_GRAYED) |
                      (FDefault ? MFS_DEFAULT : 0);
        // Handle() creates and fills the submenu on first use, so asking for the top handle builds
        // the levels below it as well.
        if (Count() > 0) {
            Info.fMask |= MIIM_SUBMENU;
            Info.hSubMenu = Handle();
        }
        if (HBITMAP Image = MakeImage()) {
            Info.fMask |= MIIM_BITMAP;
            Info.hbmpItem = Image;
        }
    }
    if (!InsertMenuItemA(Menu, GetMenuItemCount(Menu), TRUE, &Info)) RaiseLastOSError();
}

// Refills the existing handle and makes no new one, so whoever holds it can go on using it. Before
// the first Handle() there is nothing to refill.
void TMenuItem::FillHandle() {
    if (!FHandle) return;
    // RemoveMenu, not DeleteMenu: the submenus belong to the child items.
    while (GetMenuItemCount(FHandle) > 0)
        RemoveMenu(FHandle, 0, MF_BYPOSITION);
    // Hidden items get no entry, so native positions can differ from the indexes in FItems; the
    // lookups go by command number or handle instead.
    for (TMenuItem* Item : FItems)
        if (Item->FVisible) Item->AppendTo(FHandle);
}

void TMenuItem::RebuildHandle() {
    if (ComponentState().Contains(csDestroying)) return;
    FillHandle();
    // A first or last child changes whether this item's own entry opens a submenu.
    MenuChanged();
}

// Refills level by level without climbing. Refilling just the root would leave submenus that
// already exist with their old images. ImagesChanged reports the change once afterwards.
void TMenuItem::RebuildTree() {
    for (TMenuItem* Item : FItems)
        Item->RebuildTree();
    FillHandle();
}

// Climbs by way of RebuildHandle: a change to Open in a File menu refills File, then the root, and
// ends in the root's TreeChanged. An item being destroyed stops the climb.
void TMenuItem::MenuChanged() {
    if (ComponentState().Contains(csDestroying)) return;
    if (FParent) {
        FParent->RebuildHandle();
    } else {
        TreeChanged();
    }
}

void TMenuItem::DestroyHandle() {
    if (!FHandle) return;
    // DestroyMenu would also destroy submenus that are still attached, and those belong to the
    // child items.
    while (GetMenuItemCount(FHandle) > 0)
        RemoveMenu(FHandle, 0, MF_BYPOSITION);
    DestroyMenu(FHandle);
    FHandle = nullptr;
}

// Null when the topmost item is not the root of a menu, as for a branch not yet inserted.
TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* Item = this;
    while (Item->FParent)
        Item = Item->FParent;
    return Item->FMenu;
}

TMenuItem* TMenuItem::FindItemByCommand(WORD Command) {
    if (FCommand == Command) return this;
    for (TMenuItem* Item : FItems)
        if (TMenuItem* Found = Item->FindItemByCommand(Command)) return Found;
    return nullptr;
}

TMenuItem* TMenuItem::FindItemByHandle(HMENU Menu) {
    // An item without a handle is passed over, so a null Menu matches nothing.
    if (FHandle && FHandle == Menu) return this;
    for (TMenuItem* Item : FItems)
        if (TMenuItem* Found = Item->FindItemByHandle(Menu)) return Found;
    return nullptr;
}

// The root stays out of sight: its children give the menu itself as their parent.
TComponent* TMenuItem::GetParentComponent() const {
    if (FParent && FParent->FMenu) return FParent->FMenu;
    return FParent;
}

// The counterpart of GetParentComponent, taking a menu or an item. The removal comes first because
// Insert refuses an item that has a parent. With null or another type of component the item stays
// without one.
void TMenuItem::SetParentComponent(TComponent* Value) {
    if (FParent) FParent->Remove(this);
    if (auto* Menu = dynamic_cast<TMenu*>(Value))
        Menu->Items()->Add(this);
    else if (auto* Item = dynamic_cast<TMenuItem*>(Value))
        Item->Add(this);
}

void TMenuItem::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
    // Reports just the direct children that Root owns; items with another owner are left out.
    for (TMenuItem* Item : FItems)
        if (Item->Owner() == Root) Proc(Item);
}

// ---- TMenu ----

TMenu::TMenu(TComponent* AOwner) : TMenu(AOwner, false) {}

class TMenu::TRootItem final : public TMenuItem {
public:
    TRootItem(TMenu& Menu, bool MenuBar) : TMenuItem(Menu, MenuBar) {}

protected:
    // Joins the tree to the menu's virtual MenuChanged, where TMainMenu redraws its bar.
    void TreeChanged() override { GetParentMenu()->MenuChanged(); }
};

TMenu::TMenu(TComponent* AOwner, bool MenuBar)
    : TComponent(AOwner), FItems(new TRootItem(*this, MenuBar)) {}

// Destroying has to come first: SetImages sees csDestroying and skips ImagesChanged, which would
// use the root that has just been deleted.
TMenu::~TMenu() {
    Destroying();
    delete FItems;
    SetImages(nullptr);
}

const TPropertyTable& TMenu::ClassProperties() {
    static const TPropertyTable Table = [] {
        TPropertyTable T(&TComponent::ClassProperties());
        T.Reference<TMenu, TCustomImageList>("Images", &TMenu::Images, &TMenu::SetImages);
        return T;
    }();
    return Table;
}

void TMenu::SetImages(TCustomImageList* Value) {
    // The link is made with the first list and kept for later ones.
    if (Value && !FImageChangeLink) {
        FImageChangeLink = std::make_unique<TChangeLink>();
        FImageChangeLink->OnChange = [this](TObject*) { ImagesChanged(); };
    }
    if (!FollowImageList(this, FImages, Value, FImageChangeLink.get())) return;
    if (!ComponentState().Contains(csDestroying)) ImagesChanged();
}

void TMenu::ImagesChanged() {
    FItems->RebuildTree();
    MenuChanged();
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // When the image list is freed, the pointer to it is dropped here and the entries are refilled
    // without images.
    if (Operation == opRemove && AComponent == FImages) SetImages(nullptr);
}

bool TMenu::DispatchCommand(WORD Command) {
    TMenuItem* Item = FItems->FindItemByCommand(Command);
    // The root has a number too but is no choice. True means that the number belongs to this menu,
    // even if the item was disabled and Click did nothing.
    if (!Item || Item == FItems) return false;
    Item->Click();
    return true;
}

// Clicks the item whose submenu is about to open, so that its handler can still change the
// entries. Refilling keeps the handle, so the system opens the changed menu.
bool TMenu::DispatchPopup(HMENU Submenu) {
    TMenuItem* Item = FItems->FindItemByHandle(Submenu);
    if (!Item) return false;
    Item->Click();
    return true;
}

namespace {
TMenuItem* FindShortCut(TMenuItem* Parent, TShortCut ShortCut) {
    for (int i = 0; i < Parent->Count(); ++i) {
        TMenuItem* Item = Parent->Items(i);
        // A hidden item takes its whole subtree out of the search, while a disabled one is still
        // found.
        if (!Item->Visible()) continue;
        if (Item->ShortCut() == ShortCut) return Item;
        if (TMenuItem* Found = FindShortCut(Item, ShortCut)) return Found;
    }
    return nullptr;
}
} // namespace

// Clicks the parents from the outermost inwards, as opening the menus by hand would. For an item
// in File > Recent, Chain holds Recent and File and is walked backwards, so File comes first.
bool TMenu::IsShortCut(TShortCut ShortCut) {
    if (ShortCut == 0) return false;
    TMenuItem* Item = FindShortCut(FItems, ShortCut);
    if (!Item) return false;
    std::vector<TMenuItem*> Chain;
    for (TMenuItem* P = Item->Parent(); P && P != FItems; P = P->Parent())
        Chain.push_back(P);
    for (auto It = Chain.rbegin(); It != Chain.rend(); ++It)
        (*It)->Click();
    // A parent's handler may have freed or changed the item; look it up again.
    Item = FindShortCut(FItems, ShortCut);
    // A disabled item gives true without a click, so its shortcut counts as taken. False here
    // means that the parents' handlers left no item with this shortcut.
    if (!Item || !Item->Enabled()) return Item != nullptr;
    Item->Click();
    return true;
}

void TMenu::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
    FItems->GetChildren(Proc, Root);
}

// ---- TMainMenu ----

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner, true) {}

void TMainMenu::SetWindowHandle(HWND Value) {
    FWindowHandle = Value;
}

void TMainMenu::MenuChanged() {
    // The system does not redraw a menu bar by itself when its entries change. IsWindow covers a
    // window that has been destroyed since it was set.
    if (FWindowHandle && IsWindow(FWindowHandle)) DrawMenuBar(FWindowHandle);
}

// ---- TPopupMenu ----

namespace {
const TEnumNames PopupAlignmentNames = {"paLeft", "paRight", "paCenter"};
const TEnumNames TrackButtonNames = {"tbRightButton", "tbLeftButton"};
} // namespace

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {
    // The menu loop sends its messages to this window. The lambda holds this, so the window must
    // not outlive the object, and the destructor frees it.
    FWindow = AllocateHWnd([this](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
        return WndProc(Wnd, Msg, WParam, LParam);
    });
}

TPopupMenu::~TPopupMenu() {
    Destroying();
    DeallocateHWnd(FWindow);
}

const TPropertyTable& TPopupMenu::ClassProperties() {
    static const TPropertyTable Table = [] {
        using C = TPopupMenu;
        TPropertyTable T(&TMenu::ClassProperties());
        T.Enum<C, TPopupAlignment>("Alignment", &C::Alignment, &C::SetAlignment,
                                   PopupAlignmentNames, paLeft);
        T.Boolean<C>("AutoPopup", &C::AutoPopup, &C::SetAutoPopup, true);
        T.Integer<C>("HelpContext", &C::HelpContext, &C::SetHelpContext, 0);
        T.Enum<C, TTrackButton>("TrackButton", &C::TrackButton, &C::SetTrackButton,
                                TrackButtonNames, tbRightButton);
        return T;
    }();
    return Table;
}

// The free notification follows the component, so that Notification can clear the pointer if the
// component is freed first.
void TPopupMenu::SetPopupComponent(TComponent* Value) {
    if (FPopupComponent == Value) return;
    if (FPopupComponent) FPopupComponent->RemoveFreeNotification(this);
    FPopupComponent = Value;
    if (Value) Value->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TMenu::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}

void TPopupMenu::DoPopup(TObject* Sender) {
    // A copy again, as in Click, so the handler can replace OnPopup while it runs.
    if (TNotifyEvent Handler = OnPopup) Handler(Sender);
}

void TPopupMenu::Popup(int X, int Y) {
    // Indexed by FAlignment and FTrackButton, so the order of the flags must follow the order of
    // the enum values.
    static const UINT AlignFlags[] = {TPM_LEFTALIGN, TPM_RIGHTALIGN, TPM_CENTERALIGN};
    static const UINT ButtonFlags[] = {TPM_RIGHTBUTTON, TPM_LEFTBUTTON};
    // Runs before Handle(), so the handler can still build or change the items to be shown.
    DoPopup(this);
    HMENU Menu = Handle();
    FPendingError = nullptr;
    // TPM_RETURNCMD makes the call return the chosen number and send no WM_COMMAND; 0 means that
    // nothing was chosen.
    UINT Flags = AlignFlags[FAlignment] | ButtonFlags[FTrackButton] | TPM_RETURNCMD;
    int Command = TrackPopupMenu(Menu, Flags, X, Y, 0, FWindow, nullptr);
    // Lets the system finish the menu's own clean-up before anything else runs.
    PostMessageA(FWindow, WM_NULL, 0, 0);
    // A stored error comes before the choice: it is rethrown and the command is not dispatched.
    // The exchange clears it, so it is raised once.
    if (std::exception_ptr Error = std::exchange(FPendingError, nullptr))
        std::rethrow_exception(Error);
    if (Command > 0) DispatchCommand(static_cast<WORD>(Command));
}

LRESULT TPopupMenu::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    // Arrives while TrackPopupMenu is still running, for the top menu and for each submenu as it
    // opens.
    if (Msg == WM_INITMENUPOPUP) {
        // No exception may leave the menu's loop: the first one is raised by Popup.
        try {
            DispatchPopup(reinterpret_cast<HMENU>(WParam));
        } catch (...) {
            if (!FPendingError) FPendingError = std::current_exception();
        }
        return 0;
    }
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

namespace {
// The constant exists for its initialiser, which registers the classes at start-up; the comma
// operator then supplies the value true.
const bool Registered = (RegisterClasses<TMenuItem, TPopupMenu, TMainMenu>(), true);
}

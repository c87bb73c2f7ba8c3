#pragma once
// Menus: items that build real menu handles, popup and main menus, and keyboard shortcuts.
#include "vcl/Classes.h"

#include <windows.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

class TBitmap;
class TChangeLink;
class TCustomImageList;

// A virtual-key code in the low byte plus the scShift/scCtrl/scAlt flags; 0 = none.
using TShortCut = std::uint16_t;

inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;

// "Ctrl+Shift+F5", "Alt+X", "Del"; empty for 0 or an unnamed key.
std::string ShortCutToText(TShortCut ShortCut);
// The inverse of ShortCutToText, without regard to case; 0 when Text names no shortcut.
TShortCut TextToShortCut(const std::string& Text);
// The shortcut of a virtual key while the shift, control and alt keys are down as given.
TShortCut ShortCutFromKey(WORD Key, bool Shift, bool Ctrl, bool Alt);
// The shortcut of the key just pressed, with the modifier state the system reports now.
TShortCut ShortCutOfKeyState(WORD Key);

// The text without its accelerator ampersands ("&&" stays one "&").
std::string StripHotkey(const std::string& Text);

class TMenu;
class TMenuItem;

// A new item of Parent showing Caption ("-" for a separator) that runs OnClick; Owner keeps it
// by name as it does any component, and Parent frees it.
TMenuItem* NewMenuItem(TComponent* Owner, TMenuItem* Parent, const std::string& Caption,
                       TNotifyEvent OnClick = {});

// One entry of a menu. An item with children is a submenu; its Handle is that submenu's menu
// handle, built on demand and kept in step with every change. A caption of "-" is a separator;
// an ampersand marks the accelerator.
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    bool Checked() const { return FChecked; }
    // Checking a radio item unchecks the radio items of its group among its siblings.
    void SetChecked(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool Default() const { return FDefault; }
    void SetDefault(bool Value);
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value) { FHint = Value; }
    bool IsLine() const { return FCaption == "-"; }

    TNotifyEvent OnClick;
    // Runs OnClick of an enabled item. A submenu's item is clicked when its submenu opens.
    virtual void Click();

    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int Index) const;
    TMenuItem* operator[](int Index) const { return Items(Index); }
    TMenuItem* Parent() const { return FParent; }
    int IndexOf(const TMenuItem* Item) const;
    int MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }
    void SetMenuIndex(int Value);
    // The child item with this caption, ignoring ampersands and case; nullptr when none.
    TMenuItem* Find(const std::string& ACaption) const;
    // An item can be in one menu only: inserting one that has a parent raises EMenuError.
    void Add(TMenuItem* Item);
    void Insert(int Index, TMenuItem* Item);
    // Takes the item out without freeing it.
    void Delete(int Index);
    void Remove(TMenuItem* Item);
    // Frees every child item.
    void Clear();

    // The submenu handle (a popup menu), built with the current children.
    HMENU Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    // The command identifier the system reports when this item is chosen.
    WORD Command() const { return FCommand; }
    // The menu whose tree this item belongs to, or nullptr.
    TMenu* GetParentMenu() const;
    // Searches this item and its descendants.
    TMenuItem* FindItemByCommand(WORD Command);
    TMenuItem* FindItemByHandle(HMENU Menu);
    // Fills every handle of the subtree again, as after a change of the menu's images.
    void RebuildTree();

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;
    void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    // The root item of Menu, which builds a menu bar when MenuBar is set.
    TMenuItem(TMenu& Menu, bool MenuBar);
    // Rebuilds the entry of this item in its parent's menu handle.
    void MenuChanged();
    // Called on the root item when the handle of its tree changed.
    virtual void TreeChanged() {}

private:
    void FillHandle();
    void RebuildHandle();
    void AppendTo(HMENU Menu);
    void DestroyHandle();
    void TurnSiblingsOff();
    std::string DisplayText() const;
    HBITMAP MakeImage();

    std::string FCaption;
    bool FChecked = false;
    bool FEnabled = true;
    bool FVisible = true;
    bool FDefault = false;
    bool FRadioItem = false;
    int FGroupIndex = 0;
    TShortCut FShortCut = 0;
    int FImageIndex = -1;
    int FHelpContext = 0;
    std::string FHint;
    WORD FCommand = 0;
    HMENU FHandle = nullptr;
    bool FMenuBar = false; // the root item of a main menu builds a menu bar
    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr; // set on the root item only
    std::vector<TMenuItem*> FItems;
    std::unique_ptr<TBitmap> FImage; // ImageIndex of the menu's Images, shown in the entry
};

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;

    // The root item: its children are the menu's entries.
    TMenuItem* Items() const { return FItems; }
    HMENU Handle() { return FItems->Handle(); }

    // Clicks the item with this command; true when one was found.
    bool DispatchCommand(WORD Command);
    // Clicks the item whose submenu opens; true when one was found.
    bool DispatchPopup(HMENU Submenu);
    // Clicks the enabled item with this shortcut, after clicking its parents so that they can
    // update it; true when one was found.
    bool IsShortCut(TShortCut ShortCut);

    // The images that items show by their ImageIndex; cleared when the list is freed.
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);

    void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    // Called after the handle of the menu's tree changed.
    virtual void MenuChanged() {}
    explicit TMenu(TComponent* AOwner, bool MenuBar);
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    class TRootItem; // passes the changes of the tree on to the menu
    void ImagesChanged();

    TMenuItem* FItems;
    TCustomImageList* FImages = nullptr;
    std::unique_ptr<TChangeLink> FImageChangeLink;
};

// A menu bar for a form: the form puts Handle() into its window and names itself with
// SetWindowHandle so that changes redraw the bar.
class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* AOwner);
    HWND WindowHandle() const { return FWindowHandle; }
    void SetWindowHandle(HWND Value);

protected:
    void MenuChanged() override;

private:
    HWND FWindowHandle = nullptr;
};

enum TPopupAlignment { paLeft, paRight, paCenter };
enum TTrackButton { tbRightButton, tbLeftButton };

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;

    // Shows the menu at the screen point and tracks it modally. Returns once the menu has
    // closed, after running the chosen item's OnClick; an exception from OnPopup or from an
    // item's OnClick (also of a submenu's item while the menu was open) comes out of here.
    virtual void Popup(int X, int Y);

    TPopupAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TPopupAlignment Value) { FAlignment = Value; }
    TTrackButton TrackButton() const { return FTrackButton; }
    void SetTrackButton(TTrackButton Value) { FTrackButton = Value; }
    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool Value) { FAutoPopup = Value; }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }
    // The component the menu was last shown for; cleared when it is freed.
    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* Value);

    TNotifyEvent OnPopup;

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    virtual void DoPopup(TObject* Sender);
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

    TPopupAlignment FAlignment = paLeft;
    TTrackButton FTrackButton = tbRightButton;
    bool FAutoPopup = true;
    int FHelpContext = 0;
    TComponent* FPopupComponent = nullptr;
    HWND FWindow = nullptr;
    std::exception_ptr FPendingError;
};

// The toolbar's accessible object: the toolbar named by its caption and its children in layout
// order as parts, each button with its kind, name, hint, shortcut, states, place and default
// action read from its public state.
#include "KelCnst.h"
#include "KelCtls.h"
#include "KelTlbr.h"
#include "vcl/Accessible.h"

namespace {

// Serves accessibility clients from the toolbar's live state. Part 0 is the toolbar and part n is
// entry n - 1 of ItemsInOrder, fetched anew at each query, so part numbers follow the current
// order and can shift when it changes. A default action travels as a posted WM_KELPRESSITEM with
// the zero-based index; Dispatch gives it to PressItem, which looks the button up again.
// CMAccessiblePart turns a control into its part number by the same rule.
long ButtonRole(const TToolbarButtonKel* B) {
    if (B->State().HasDropdown)
        return B->DropdownCombo() ? ROLE_SYSTEM_SPLITBUTTON : ROLE_SYSTEM_BUTTONDROPDOWN;
    return B->GroupIndex() != 0 ? ROLE_SYSTEM_CHECKBUTTON : ROLE_SYSTEM_PUSHBUTTON;
}

long ButtonState(const TToolbarButtonKel* B, bool ToolbarFocused) {
    const TToolbarButtonState& S = B->State();
    long State = 0;
    // Pressed is the momentary state while mouse or key holds the button, checked the lasting one;
    // a latched button being held reports both.
    if (S.ButtonState == bsDown || S.KeyHeld) State |= STATE_SYSTEM_PRESSED;
    if (B->Down()) State |= STATE_SYSTEM_CHECKED;
    if (!B->Enabled()) State |= STATE_SYSTEM_UNAVAILABLE;
    if (S.Hovered || S.KeyboardFocused) State |= STATE_SYSTEM_HOTTRACKED;
    // The keyboard's item can stay marked while the focus is elsewhere, so it counts as focused
    // only when the toolbar's window has the focus.
    if (S.KeyboardFocused && ToolbarFocused) State |= STATE_SYSTEM_FOCUSED;
    if (TCustomToolbarKel::KeyboardCanTake(B)) State |= STATE_SYSTEM_FOCUSABLE;
    if (S.HasDropdown) State |= STATE_SYSTEM_HASPOPUP;
    return State;
}

void DescribeButton(const TToolbarButtonKel* B, bool ToolbarFocused, TAccessibleElement& E) {
    E.Name = StripHotkey(B->Caption());
    // A button that shows only its glyph is named by its hint, as is one without a caption. The
    // hint "Save|Saves the file" gives the name "Save" and, below, the description "Saves the
    // file".
    if (E.Name.empty() || B->DisplayMode() == dmGlyphOnly) E.Name = GetShortHint(B->Hint());
    E.Description = GetLongHint(B->Hint());
    // A shortcut is reported only where the caption that carries it is displayed.
    if (B->DisplayMode() != dmGlyphOnly) E.KeyboardShortcut = AccessibleShortcut(B->Caption());
    E.Role = ButtonRole(B);
    E.State = ButtonState(B, ToolbarFocused);
    E.DefaultAction = SKelAccPress;
}

class TToolbarAccessible : public TAccessibleObject {
public:
    using TAccessibleObject::TAccessibleObject;

protected:
    // The toolbar itself, part 0, is not counted.
    int PartCount() override { return static_cast<int>(Items().size()); }

    bool Describe(int Part, TAccessibleElement& E) override {
        TCustomToolbarKel* Bar = Toolbar();
        // IsWindowVisible is also false when a parent window is hidden, so the toolbar's own
        // Visible would not be enough.
        const bool Shown = IsWindowVisible(Window()) != FALSE;
        if (Part == 0) {
            E.Name = Bar->Caption();
            E.Role = ROLE_SYSTEM_TOOLBAR;
            E.State = Shown ? 0 : STATE_SYSTEM_INVISIBLE;
            RECT R;
            GetWindowRect(Window(), &R);
            E.Bounds = Rect(R.left, R.top, R.right, R.bottom);
            return true;
        }
        // Part 1 is entry 0. The list may have shrunk since the client got its number, and at()
        // then throws instead of reading past the end.
        TControl* C = Items().at(static_cast<std::size_t>(Part - 1));
        const TRect Box = C->BoundsRect();
        // Child bounds are relative to the toolbar's client area; only the corner needs
        // converting, as the size is the same on screen.
        const TPoint Origin = Bar->ClientToScreen(Box.TopLeft());
        E.Bounds = Bounds(Origin.X, Origin.Y, Box.Width(), Box.Height());
        if (const auto* Button = dynamic_cast<const TToolbarButtonKel*>(C))
            DescribeButton(Button, GetFocus() == Window(), E);
        else if (dynamic_cast<const TToolbarSepKel*>(C))
            E.Role = ROLE_SYSTEM_SEPARATOR;
        else {
            E.Name = StripHotkey(C->Caption());
            E.Role = ROLE_SYSTEM_GRAPHIC;
        }
        // These flags are added after DescribeButton, which assigns State as a whole and would
        // wipe them.
        if (!C->Visible()) E.State |= STATE_SYSTEM_INVISIBLE;
        if (!Shown || !Box.Intersects(Bar->ClientRect())) E.State |= STATE_SYSTEM_OFFSCREEN;
        return true;
    }

    // A windowed child is represented by its own window's object, and the caller receives the
    // reference to it. The handle is tested first so that a query does not create the window; null
    // means the part has no object of its own.
    IDispatch* PartObject(int Part) override {
        auto* Windowed = dynamic_cast<TWinControl*>(Items().at(static_cast<std::size_t>(Part - 1)));
        if (!Windowed || !Windowed->HandleAllocated()) return nullptr;
        IDispatch* Object = nullptr;
        if (FAILED(AccessibleObjectFromWindow(Windowed->Handle(), static_cast<DWORD>(OBJID_WINDOW),
                                              __uuidof(IDispatch),
                                              reinterpret_cast<void**>(&Object))))
            return nullptr;
        return Object;
    }

    bool DoDefaultAction(int Part) override {
        if (Part == 0) return false;
        const auto* Button =
            dynamic_cast<const TToolbarButtonKel*>(Items().at(static_cast<std::size_t>(Part - 1)));
        if (!Button || !Button->Enabled()) return false;
        // Posted rather than sent, so the client gets its answer at once even if the press opens a
        // modal dialog. True therefore means only that the press was queued.
        return PostMessageA(Window(), WM_KELPRESSITEM, static_cast<WPARAM>(Part - 1), 0) != 0;
    }

    int FocusedPart() override {
        // The keyboard's item, while the focus is on the toolbar or on a windowed item.
        const HWND Focus = GetFocus();
        // -1 says the focus is not in this toolbar at all, unlike 0, which says it is on the
        // toolbar with no item chosen. GetFocus may return null, which IsChild must not be given.
        if (Focus != Window() && !(Focus && IsChild(Window(), Focus))) return -1;
        return PartOfControl(Toolbar()->KeyboardItem());
    }

    // Where an item shows, whether or not it takes the mouse: a separator does not.
    int PartAt(TPoint ScreenPoint) override {
        const TPoint P = Toolbar()->ScreenToClient(ScreenPoint);
        // One copy of the list serves the whole search. Where items overlap the first in layout
        // order wins, and a point on none of them belongs to the toolbar.
        const std::vector<TControl*> List = Items();
        for (std::size_t I = 0; I < List.size(); ++I)
            if (List[I]->Visible() && List[I]->BoundsRect().Contains(P))
                return static_cast<int>(I) + 1;
        return 0;
    }

private:
    TCustomToolbarKel* Toolbar() const { return dynamic_cast<TCustomToolbarKel*>(Control()); }
    std::vector<TControl*> Items() const {
        TCustomToolbarKel* Bar = Toolbar();
        return Bar ? Bar->ItemsInOrder() : std::vector<TControl*>{};
    }
    // Its part number, 0 (the toolbar itself) for nil or a stranger.
    int PartOfControl(const TControl* C) const {
        const std::vector<TControl*> List = Items();
        for (std::size_t I = 0; I < List.size(); ++I)
            if (List[I] == C) return static_cast<int>(I) + 1;
        return 0;
    }
};

} // namespace

void TCustomToolbarKel::WMGetObject(TMessage& Message) {
    // The object id is a negative 32-bit number that may arrive without sign extension in a 64-bit
    // LParam; cutting it to LONG makes the comparison hold either way.
    if (static_cast<LONG>(Message.LParam) == OBJID_CLIENT) {
        Message.Result = AnswerGetObject(new TToolbarAccessible(Handle()), Message.WParam);
        return;
    }
    TCustomToolWindowKel::WMGetObject(Message);
}

void TCustomToolbarKel::CMAccessiblePart(TMessage& Message) {
    // The pointer is only compared, never followed, so a control that is not in the toolbar simply
    // yields 0.
    const auto* Child = reinterpret_cast<const TControl*>(Message.LParam);
    const std::vector<TControl*> Items = ItemsInOrder();
    Message.Result = 0;
    for (std::size_t I = 0; I < Items.size(); ++I)
        if (Items[I] == Child) Message.Result = static_cast<LRESULT>(I) + 1;
}

// Checks everything again, because the order, the enabled state or the visibility may have changed
// while the message was waiting in the queue. An index now out of range is ignored.
void TCustomToolbarKel::PressItem(int Index) {
    const std::vector<TControl*> Items = ItemsInOrder();
    if (Index < 0 || Index >= static_cast<int>(Items.size())) return;
    auto* Button = dynamic_cast<TToolbarButtonKel*>(Items[static_cast<std::size_t>(Index)]);
    if (!Button || !Button->Enabled() || !Button->Visible()) return;
    // Both halves are needed: the release completes the press that the first call begins.
    Button->PressByKey();
    Button->ReleaseByKey();
}

void TCustomToolbarKel::Dispatch(TMessage& Message) {
    // Taken before the inherited dispatch, so this message goes no further.
    if (Message.Msg == WM_KELPRESSITEM) {
        PressItem(static_cast<int>(Message.WParam));
        return;
    }
    TCustomToolWindowKel::Dispatch(Message);
}

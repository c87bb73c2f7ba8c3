// The accessible objects of the dock unit: a dock is a grouping of its bars, each bar an
// object of its own window; a floating bar's title bar is named by its caption and offers its
// close button.
#include "Kel.h"
#include "KelCnst.h"
#include "vcl/Accessible.h"

namespace {

TRect WindowBounds(HWND Wnd) {
    RECT R;
    GetWindowRect(Wnd, &R);
    return Rect(R.left, R.top, R.right, R.bottom);
}

// Returns the standard accessible object for the whole window, or nullptr when none can be had.
// The reference obtained here is handed on to the caller, who has to release it.
IDispatch* WindowObject(HWND Wnd) {
    IDispatch* Object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(Wnd, static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
                                          reinterpret_cast<void**>(&Object))))
        return nullptr;
    return Object;
}

// Part 0 is the dock itself, parts 1 and up are the bars in BarsInOrder order, and -1 means no
// part. The list is read afresh in each call, so a part number is a position at that moment and
// not a lasting identity: when the first bar is hidden, the former part 2 becomes part 1.
class TDockAccessible : public TAccessibleObject {
public:
    using TAccessibleObject::TAccessibleObject;

protected:
    int PartCount() override { return static_cast<int>(Bars().size()); }

    bool Describe(int Part, TAccessibleElement& E) override {
        if (Part == 0) {
            // Indexed by the position value, so the names must stand in the order of
            // TDockPosition.
            E.Name = SKelAccDockNames[Dock()->Position()];
            E.Role = ROLE_SYSTEM_GROUPING;
            E.State = IsWindowVisible(Window()) ? 0 : STATE_SYSTEM_INVISIBLE;
            E.Bounds = WindowBounds(Window());
            return true;
        }
        // Part 1 is index 0. A part beyond the current list makes at() throw std::out_of_range
        // instead of reading past the end.
        TCustomToolWindowKel* Bar = Bars().at(static_cast<std::size_t>(Part - 1));
        E.Name = Bar->Caption();
        E.Role = ROLE_SYSTEM_TOOLBAR;
        E.Bounds = WindowBounds(Bar->Handle());
        return true;
    }

    IDispatch* PartObject(int Part) override {
        return WindowObject(Bars().at(static_cast<std::size_t>(Part - 1))->Handle());
    }

    int FocusedPart() override {
        const HWND Focus = GetFocus();
        const std::vector<TCustomToolWindowKel*> List = Bars();
        // The focus usually sits on a control inside a bar, so a bar counts as focused when the
        // window is its own or one of its descendants.
        for (std::size_t I = 0; I < List.size(); ++I)
            if (Focus == List[I]->Handle() || IsChild(List[I]->Handle(), Focus))
                return static_cast<int>(I) + 1;
        return Focus == Window() ? 0 : -1;
    }

    int PartAt(TPoint ScreenPoint) override {
        const std::vector<TCustomToolWindowKel*> List = Bars();
        for (std::size_t I = 0; I < List.size(); ++I)
            if (WindowBounds(List[I]->Handle()).Contains(ScreenPoint))
                return static_cast<int>(I) + 1;
        // A point on no bar belongs to the dock itself; the dock's own bounds are not tested here.
        return 0;
    }

private:
    TDockKel* Dock() const { return dynamic_cast<TDockKel*>(Control()); }
    std::vector<TCustomToolWindowKel*> Bars() const {
        TDockKel* D = Dock();
        // If the control is not a dock, the list is empty and PartCount gives 0.
        return D ? D->BarsInOrder() : std::vector<TCustomToolWindowKel*>{};
    }
};

// A floating bar's title bar: its caption band, and the close button as its one part when the
// bar has one.
class TFloatingTitleAccessible : public TAccessibleObject {
public:
    using TAccessibleObject::TAccessibleObject;

protected:
    int PartCount() override { return Bar() && Bar()->CloseButton() ? 1 : 0; }

    bool Describe(int Part, TAccessibleElement& E) override {
        TCustomToolWindowKel* B = Bar();
        if (Part == 0) {
            E.Name = B->Caption();
            E.Role = ROLE_SYSTEM_TITLEBAR;
            E.Bounds = OnScreen(CaptionBandRect(B, true, false));
            return true;
        }
        E.Name = SKelAccClose;
        E.Role = ROLE_SYSTEM_PUSHBUTTON;
        E.DefaultAction = SKelAccPress;
        // CloseButtonPressed is the flag that TrackCloseButton sets and clears as the mouse moves
        // on and off the button.
        E.State = B->State().CloseButtonPressed ? STATE_SYSTEM_PRESSED : 0;
        E.Bounds = OnScreen(FloatingCloseRect(B, true));
        return true;
    }

    // Only the button has an action; part 0 returns false. True means that the message was queued,
    // not that the bar has closed.
    bool DoDefaultAction(int Part) override {
        // Posted: OnCloseQuery may ask the user, and the client must not wait for that.
        return Part == 1 && PostMessageA(Window(), WM_KELCLOSEBYBUTTON, 0, 0) != 0;
    }

    int FocusedPart() override { return -1; }

    int PartAt(TPoint ScreenPoint) override {
        return PartCount() > 0 && OnScreen(FloatingCloseRect(Bar(), true)).Contains(ScreenPoint)
                   ? 1
                   : 0;
    }

private:
    TCustomToolWindowKel* Bar() const { return dynamic_cast<TCustomToolWindowKel*>(Control()); }
    // A rectangle of the window's coordinates on the screen.
    TRect OnScreen(const TRect& R) const {
        // Window coordinates count from the window's top left corner, frame included. With the
        // window at (100, 50), a button at (180, 3) is at (280, 53) on the screen.
        const TRect Window = WindowBounds(this->Window());
        return R.Translated(Window.Left, Window.Top);
    }
};

} // namespace

void TCustomToolWindowKel::WMGetObject(TMessage& Message) {
    // The object identifiers are negative 32-bit values, so LParam is cut to LONG before
    // comparing. A docked bar, one without a caption, or one in the designer falls through to the
    // inherited answer.
    if (static_cast<LONG>(Message.LParam) == OBJID_TITLEBAR && !FDockedTo && FShowCaption &&
        !ComponentState().Contains(csDesigning)) {
        Message.Result = AnswerGetObject(new TFloatingTitleAccessible(Handle()), Message.WParam);
        return;
    }
    TCustomControl::WMGetObject(Message);
}

void TDockKel::WMGetObject(TMessage& Message) {
    if (static_cast<LONG>(Message.LParam) == OBJID_CLIENT) {
        Message.Result = AnswerGetObject(new TDockAccessible(Handle()), Message.WParam);
        return;
    }
    TCustomControl::WMGetObject(Message);
}

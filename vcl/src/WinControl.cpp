// TWinControl: the window made on demand, its procedure and dispatch, children, alignment,
// painting of graphic children, focus and keyboard routing.
#include "ControlsPrivate.h"
#include "vcl/ControlConsts.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <algorithm>

namespace {

// The control whose window CreateWindowEx is making: its first messages arrive before the
// window handle is known to it.
thread_local TWinControl* CreationControl = nullptr;

// Hands a notification a parent received to the child control it concerns, as CN_....
bool ReflectToChild(HWND Child, TMessage& Message) {
    // False means that the window belongs to no control of ours; callers then fall back on the
    // default handler.
    TWinControl* Control = FindControl(Child);
    if (!Control) return false;
    // The child's answer is stored in the parent's message, so that Windows receives it as the
    // result of the original notification.
    Message.Result = Control->Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam);
    return true;
}

bool IsDesigning(const TComponent* C) {
    return C->ComponentState().Contains(csDesigning);
}

} // namespace

// ---- construction ----

TWinControl::TWinControl(TComponent* AOwner)
    : TControl(AOwner), FBrush(std::make_unique<TBrush>()) {
    // The brush paints the background and must follow the color; CMColorChanged keeps the two
    // together later.
    FBrush->SetColor(Color());
}

// The order matters: focus is given up while the form can still be reached through the parent, the
// window goes next, then the children, and the link to the parent is cut last.
TWinControl::~TWinControl() {
    Destroying();
    if (Parent()) RemoveFocus(true);
    DestroyOwnWindow();
    // Children go with their parent, whoever owns them.
    while (ControlCount() > 0) {
        TControl* Child = Controls(ControlCount() - 1);
        // Unlinking first clears the child's parent, so the child's own destructor does not call
        // RemoveControl on this half destroyed object.
        Remove(Child);
        delete Child;
    }
    if (Parent()) Parent()->RemoveControl(this);
}

// Used by the destructor. Unlike DestroyWindowHandle it ignores a failing DestroyWindow, because
// an exception leaving a destructor would end the program.
void TWinControl::DestroyOwnWindow() {
    if (!FHandle) return;
    FControlState << csDestroyingHandle;
    HWND Wnd = FHandle;
    FreeControlCanvases(this);
    DestroyWindow(Wnd);
    // A replaced window procedure may have kept WM_NCDESTROY from us.
    if (FHandle == Wnd) {
        DetachControl(Wnd);
        FHandle = nullptr;
    }
    FShowing = false;
    FControlState >> csDestroyingHandle;
}

const TPropertyTable& TWinControl::ClassProperties() {
    // The table is built on the first call and shared from then on. It is given the table of
    // TControl as its base, so only the properties added here are registered.
    static const TPropertyTable Table = [] {
        using C = TWinControl;
        TPropertyTable T(&TControl::ClassProperties());
        T.Integer<C>("TabOrder", &C::TabOrder, &C::SetTabOrder, -1);
        T.Boolean<C>("TabStop", &C::TabStop, &C::SetTabStop, false);
        return T;
    }();
    return Table;
}

// ---- window creation ----

void TWinControl::CreateParams(TCreateParams& Params) {
    Params = {};
    Params.Caption = FText;
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    // A container clips its child windows out of its own painting, and WS_EX_CONTROLPARENT lets
    // dialog navigation descend into them.
    if (ControlStyle().Contains(csAcceptsControls)) {
        Params.Style |= WS_CLIPCHILDREN;
        Params.ExStyle |= WS_EX_CONTROLPARENT;
    }
    // A disabled window gets no mouse input, so a control being designed is created enabled
    // whatever its property says.
    if (!IsDesigning(this) && !Enabled()) Params.Style |= WS_DISABLED;
    if (FTabStop) Params.Style |= WS_TABSTOP;
    Params.X = Left();
    Params.Y = Top();
    Params.Width = Width();
    Params.Height = Height();
    // Asking the parent for its handle creates the parent's window if there is none yet, and so on
    // up the chain.
    Params.WndParent = Parent() ? Parent()->GetHandle() : FParentWindow;
    Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    // This procedure ends up in FDefWndProc. PaintWindow compares against it to tell plain windows
    // from superclassed system controls.
    Params.WindowClass.lpfnWndProc = DefWindowProcA;
    Params.WindowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    Params.WindowClass.hInstance = VclInstance();
    Params.WinClassName = ClassName();
}

// Replaces the window class in Params with a copy of a system class. The copied window procedure
// is what CreateWnd stores as FDefWndProc, so unhandled messages reach the system control's code.
void TWinControl::CreateSubClass(TCreateParams& Params, const char* ControlClassName) {
    WNDCLASSA Class{};
    if (!GetClassInfoA(nullptr, ControlClassName, &Class) &&
        !GetClassInfoA(VclInstance(), ControlClassName, &Class))
        RaiseLastOSError();
    // Our class takes the system one's behaviour; its own instance and private DCs stay
    // with the system class.
    Class.hInstance = VclInstance();
    Class.style &= ~(CS_OWNDC | CS_CLASSDC | CS_PARENTDC | CS_GLOBALCLASS);
    Params.WindowClass = Class;
}

void TWinControl::CreateWnd() {
    TCreateParams Params;
    CreateParams(Params);
    // A child window needs a parent. While the owner is still being read from a stream its window
    // stands in; otherwise creation fails with an exception.
    if (!Params.WndParent && (Params.Style & WS_CHILD)) {
        auto* OwnerControl = dynamic_cast<TWinControl*>(Owner());
        if (OwnerControl && OwnerControl->ComponentState().Contains(csReading))
            Params.WndParent = OwnerControl->GetHandle();
        else
            throw EInvalidOperation(SParentRequired, {Name()});
    }
    // Keep the class's own procedure before registering the class with InitWndProc, since
    // DefaultHandler passes messages on to it.
    FDefWndProc = Params.WindowClass.lpfnWndProc ? Params.WindowClass.lpfnWndProc : DefWindowProcA;
    RegisterControlClass(Params, InitWndProc);
    {
        // The guard clears CreationControl even if creation throws. A pointer left behind would
        // tie the next unknown window on this thread to this control.
        struct TCreation {
            TCreation(TWinControl* C) { CreationControl = C; }
            ~TCreation() { CreationControl = nullptr; }
        } Creation(this);
        CreateWindowHandle(Params);
    }
    if (!FHandle) throw EOSError(SCreateWindowError, {SysErrorMessage(GetLastError())});
    // The caption went into the window at creation, and from here on the window holds the text.
    FText.clear();
    // The window may have come out with other bounds than those asked for, so read them back.
    UpdateBounds();
    // A new window starts with the system font; the final 1 asks for a redraw.
    Perform(WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), 1);
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
    HWND Wnd =
        CreateWindowExA(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(),
                        Params.Style, Params.X, Params.Y, Params.Width, Params.Height,
                        Params.WndParent, nullptr, Params.WindowClass.hInstance, Params.Param);
    // Normally InitWndProc has set FHandle while CreateWindowEx was still running. This covers a
    // window whose messages did not pass through it.
    if (Wnd && !FHandle) {
        FHandle = Wnd;
        AttachControl(Wnd, this);
    }
}

// Making the window does not put it in its place among its siblings, so it is inserted behind the
// window that PrecedingWindow finds.
void TWinControl::CreateHandle() {
    if (FHandle) return;
    CreateWnd();
    if (Parent())
        SetWindowPos(FHandle, Parent()->PrecedingWindow(this), 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::DestroyWnd() {
    // The text lives in the window while there is one; keep it for the next window.
    std::string Saved = GetText();
    // Cached canvases are released while the window they draw on still exists.
    FreeControlCanvases(this);
    DestroyWindowHandle();
    // CreateParams uses the saved text as the caption of the next window.
    FText = std::move(Saved);
}

// Needs an existing window. The guard takes csDestroyingHandle back even when DestroyWindow fails
// and the error is raised.
void TWinControl::DestroyWindowHandle() {
    FControlState << csDestroyingHandle;
    struct TClear {
        TWinControl* C;
        ~TClear() { C->FControlState >> csDestroyingHandle; }
    } Clear{this};
    HWND Wnd = FHandle;
    if (!DestroyWindow(Wnd)) RaiseLastOSError();
    // WMNCDestroy has normally cleared FHandle inside DestroyWindow; an unchanged handle means
    // that it did not run.
    if (FHandle == Wnd) {
        DetachControl(Wnd);
        FHandle = nullptr;
    }
    FShowing = false;
}

// Children go first, each through its own DestroyWnd, so that each saves its text. Destroying the
// parent's window first would take their windows along and lose it.
void TWinControl::DestroyHandle() {
    if (!FHandle) return;
    for (int I = 0; I < FWinControls.Count(); ++I)
        FWinControls[I]->DestroyHandle();
    DestroyWnd();
}

void TWinControl::HandleNeeded() {
    if (FHandle) return;
    if (Parent()) Parent()->HandleNeeded();
    // CreateHandle checks FHandle again, which is needed because making the parent's window may
    // already have made this one.
    CreateHandle();
}

HWND TWinControl::GetHandle() {
    HandleNeeded();
    return FHandle;
}

// Has no effect while there is a parent control. Moving from one foreign window to another keeps
// the handle; going to or from none destroys the window, and it is made again if the control
// should show.
void TWinControl::SetParentWindow(HWND Value) {
    if (Parent() || FParentWindow == Value) return;
    if (FHandle && FParentWindow && Value) {
        FParentWindow = Value;
        ::SetParent(FHandle, Value);
    } else {
        DestroyHandle();
        FParentWindow = Value;
    }
    UpdateControlState();
}

void TWinControl::RecreateWnd() {
    // Without a window there is nothing to renew; the next one will pick up the changed settings
    // through CreateParams anyway.
    if (FHandle) Perform(CM_RECREATEWND, 0, 0);
}

void TWinControl::CMRecreateWnd(TMessage&) {
    // Ask before the window goes, because afterwards Focused can only answer no.
    bool WasFocused = Focused();
    DestroyHandle();
    UpdateControlState();
    // UpdateControlState makes a new window only for a control that should be showing, so FHandle
    // may still be null here.
    if (WasFocused && FHandle) ::SetFocus(FHandle);
}

// FWinControls runs from the bottom of the z order to the top, so the search looks at later
// siblings and skips those without a window. For A in the list A, B, C with no window for B, it
// returns C's window.
HWND TWinControl::PrecedingWindow(TWinControl* Control) const {
    for (int I = FWinControls.IndexOf(Control) + 1; I < FWinControls.Count(); ++I)
        if (HWND W = FWinControls[I]->FHandle) return W;
    return HWND_TOP;
}

// ---- the window procedure ----

LRESULT CALLBACK TWinControl::InitWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    TWinControl* Control = FindControl(Wnd);
    // The first message of a new window finds no control yet and is tied to the one being created.
    // CreationControl is cleared at once, so that windows created from within the handlers are not
    // tied to it as well.
    if (!Control && CreationControl) {
        Control = CreationControl;
        CreationControl = nullptr;
        Control->FHandle = Wnd;
        AttachControl(Wnd, Control);
    }
    if (!Control) return DefWindowProcA(Wnd, Msg, WParam, LParam);
    TMessage Message{Msg, WParam, LParam, 0};
    Control->MainWndProc(Message);
    FreeDeviceContexts();
    // The message lives on this stack frame, so its result can be read even if the control is
    // gone.
    return Message.Result;
}

void TWinControl::MainWndProc(TMessage& Message) {
    // The control may be freed by its own handler: nothing of it is touched afterwards.
    try {
        // The procedure is held in a local, so a handler may replace WindowProc while it is
        // running.
        TWndMethod Proc = WindowProc();
        Proc(Message);
    } catch (...) {
        try {
            if (Application) Application->HandleException(this);
        } catch (...) {
            // The exception handler failed too; nothing may leave a window procedure.
        }
    }
}

// Filters messages before the inherited processing. Returning here without calling
// TControl::WndProc swallows the message.
void TWinControl::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SETFOCUS: {
        TCustomForm* Form = GetParentForm(this);
        // The form may refuse the focus change, and then this control's own focus handling does
        // not run.
        if (Form && !Form->SetFocusedControl(this)) return;
        break;
    }
    case WM_KILLFOCUS:
        if (ControlState().Contains(csFocusing)) return;
        break;
    case WM_CAPTURECHANGED: {
        // LParam names the window that gains the capture. If it is another one, the graphic child
        // that held the capture through this window has lost it.
        TControl* Captured = CaptureControlOf();
        if (Captured && Captured->Parent() == this &&
            reinterpret_cast<HWND>(Message.LParam) != FHandle)
            ClearCaptureControl(Captured);
        break;
    }
    case WM_CANCELMODE: {
        // The capture is ours on behalf of a graphic child: the child's mode is the one to end.
        TControl* Captured = CaptureControlOf();
        if (Captured && Captured->Parent() == this && GetCapture() == FHandle)
            Captured->Perform(WM_CANCELMODE, 0, 0);
        break;
    }
    default:
        // Graphic children have no window, so their mouse messages arrive here and are passed on.
        // Once a child has taken one, this control's own mouse handling is skipped.
        if (Message.Msg >= WM_MOUSEMOVE && Message.Msg <= WM_MBUTTONDBLCLK &&
            IsControlMouseMsg(Message)) {
            // The handler may have destroyed the window (a child moved the parent away).
            if (Message.Result == 0 && FHandle)
                DefWindowProcA(FHandle, Message.Msg, Message.WParam, Message.LParam);
            return;
        }
        break;
    }
    TControl::WndProc(Message);
}

// Finds the graphic child a mouse message is meant for and sends it there. False leaves the
// message to this control.
bool TWinControl::IsControlMouseMsg(TMessage& Message) {
    TControl* Control = nullptr;
    // During a capture the position does not matter: the capturing child gets the message even
    // when the pointer is outside it. If this control captured for itself, no child is chosen.
    if (FHandle && GetCapture() == FHandle) {
        TControl* Captured = CaptureControlOf();
        if (Captured && Captured->Parent() == this) Control = Captured;
    } else {
        Control = ControlAtPos(SmallPointToPoint(Message.LParam), false);
    }
    if (!Control) return false;
    TPoint P = SmallPointToPoint(Message.LParam);
    // The child expects its own coordinates: with the child at 30,20 a click at 35,28 arrives as
    // 5,8.
    P.X -= Control->Left();
    P.Y -= Control->Top();
    Message.Result = Control->Perform(Message.Msg, Message.WParam, PointToLParam(P));
    return true;
}

// Maps message numbers to handler methods, wrapping the raw message in the typed record a handler
// takes where it needs one. A subclass can therefore override one handler without touching the
// switch, and numbers not listed go to TControl.
void TWinControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_PAINT: {
        TWMPaint V(M);
        WMPaint(V);
        break;
    }
    case WM_ERASEBKGND: {
        TWMEraseBkgnd V(M);
        WMEraseBkgnd(V);
        break;
    }
    case WM_NCPAINT: {
        TWMNCPaint V(M);
        WMNCPaint(V);
        break;
    }
    case WM_NCCALCSIZE: {
        TWMNCCalcSize V(M);
        WMNCCalcSize(V);
        break;
    }
    case WM_NCHITTEST: {
        TWMNCHitTest V(M);
        WMNCHitTest(V);
        break;
    }
    case WM_NCLBUTTONDOWN: {
        TWMNCMouse V(M);
        WMNCLButtonDown(V);
        break;
    }
    case WM_NCLBUTTONDBLCLK: {
        TWMNCMouse V(M);
        WMNCLButtonDblClk(V);
        break;
    }
    case WM_NCLBUTTONUP: {
        TWMNCMouse V(M);
        WMNCLButtonUp(V);
        break;
    }
    case WM_NCMOUSEMOVE: {
        TWMNCMouse V(M);
        WMNCMouseMove(V);
        break;
    }
    case WM_NCACTIVATE: {
        TWMNCActivate V(M);
        WMNCActivate(V);
        break;
    }
    case WM_PRINT: {
        TWMPrint V(M);
        WMPrint(V);
        break;
    }
    case WM_PRINTCLIENT: {
        TWMPrint V(M);
        WMPrintClient(V);
        break;
    }
    case WM_SIZE: {
        TWMSize V(M);
        WMSize(V);
        break;
    }
    case WM_MOVE: {
        TWMMove V(M);
        WMMove(V);
        break;
    }
    case WM_WINDOWPOSCHANGING: {
        TWMWindowPosMsg V(M);
        WMWindowPosChanging(V);
        break;
    }
    case WM_WINDOWPOSCHANGED: {
        TWMWindowPosMsg V(M);
        WMWindowPosChanged(V);
        break;
    }
    case WM_GETMINMAXINFO: {
        TWMGetMinMaxInfo V(M);
        WMGetMinMaxInfo(V);
        break;
    }
    case WM_ACTIVATE: {
        TWMActivate V(M);
        WMActivate(V);
        break;
    }
    case WM_MOUSEACTIVATE: {
        TWMMouseActivate V(M);
        WMMouseActivate(V);
        break;
    }
    case WM_ENABLE: {
        TWMEnable V(M);
        WMEnable(V);
        break;
    }
    case WM_CLOSE: {
        TWMClose V(M);
        WMClose(V);
        break;
    }
    case WM_SHOWWINDOW: {
        TWMShowWindow V(M);
        WMShowWindow(V);
        break;
    }
    case WM_SETCURSOR: {
        TWMSetCursor V(M);
        WMSetCursor(V);
        break;
    }
    case WM_SETFOCUS: {
        TWMFocus V(M);
        WMSetFocus(V);
        break;
    }
    case WM_KILLFOCUS: {
        TWMFocus V(M);
        WMKillFocus(V);
        break;
    }
    case WM_KEYDOWN: {
        TWMKey V(M);
        WMKeyDown(V);
        break;
    }
    case WM_KEYUP: {
        TWMKey V(M);
        WMKeyUp(V);
        break;
    }
    case WM_SYSKEYDOWN: {
        TWMKey V(M);
        WMSysKeyDown(V);
        break;
    }
    case WM_SYSKEYUP: {
        TWMKey V(M);
        WMSysKeyUp(V);
        break;
    }
    case WM_CHAR: {
        TWMKey V(M);
        WMChar(V);
        break;
    }
    case WM_COMMAND: {
        TWMCommand V(M);
        WMCommand(V);
        break;
    }
    case WM_NOTIFY: {
        TWMNotify V(M);
        WMNotify(V);
        break;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        TWMCtlColor V(M);
        WMCtlColor(V);
        break;
    }
    // Owner-draw messages go to the parent, but the child knows its items. The child's window is
    // named in the structure.
    case WM_DRAWITEM:
        if (!ReflectToChild(reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam)->hwndItem, M))
            DefaultHandler(M);
        break;
    case WM_DELETEITEM:
        if (!ReflectToChild(reinterpret_cast<DELETEITEMSTRUCT*>(M.LParam)->hwndItem, M))
            DefaultHandler(M);
        break;
    case WM_COMPAREITEM:
        if (!ReflectToChild(reinterpret_cast<COMPAREITEMSTRUCT*>(M.LParam)->hwndItem, M))
            DefaultHandler(M);
        break;
    case WM_MEASUREITEM: {
        auto* Item = reinterpret_cast<MEASUREITEMSTRUCT*>(M.LParam);
        // This structure holds a control id and no window, so the child is looked up by id. The
        // message can come before our handle is known, hence the test.
        if (!FHandle || !ReflectToChild(GetDlgItem(FHandle, static_cast<int>(Item->CtlID)), M))
            DefaultHandler(M);
        break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        // LParam is zero for scroll bars that belong to this window itself, and there is no child
        // to reflect to.
        if (!M.LParam || !ReflectToChild(reinterpret_cast<HWND>(M.LParam), M)) DefaultHandler(M);
        break;
    case WM_SYSCOLORCHANGE:
        // Turned into a control message so that CMSysColorChange can hand it on to the children,
        // including those without a window.
        Perform(CM_SYSCOLORCHANGE, 0, 0);
        DefaultHandler(M);
        break;
    case WM_DESTROY: {
        TWMDestroy V(M);
        WMDestroy(V);
        break;
    }
    case WM_NCDESTROY: {
        TWMNCDestroy V(M);
        WMNCDestroy(V);
        break;
    }
    case CM_SHOWINGCHANGED:
        CMShowingChanged(M);
        break;
    case CM_CONTROLLISTCHANGE: {
        TCMControlListChange V(M);
        CMControlListChange(V);
        break;
    }
    case CM_CONTROLCHANGE: {
        TCMControlChange V(M);
        CMControlChange(V);
        break;
    }
    case CM_FOCUSCHANGED: {
        TCMFocusChanged V(M);
        CMFocusChanged(V);
        break;
    }
    case CM_RECREATEWND:
        CMRecreateWnd(M);
        break;
    case CM_INVALIDATE:
        CMInvalidate(M);
        break;
    case CM_WANTSPECIALKEY: {
        TWMKey V(M);
        CMWantSpecialKey(V);
        break;
    }
    case CM_CHILDKEY:
        CMChildKey(M);
        break;
    case CM_ENTER:
        CMEnter(M);
        break;
    case CM_EXIT:
        CMExit(M);
        break;
    case CN_KEYDOWN: {
        TWMKey V(M);
        CNKeyDown(V);
        break;
    }
    case CN_KEYUP: {
        TWMKey V(M);
        CNKeyUp(V);
        break;
    }
    case CN_CHAR: {
        TWMKey V(M);
        CNChar(V);
        break;
    }
    case CN_SYSKEYDOWN: {
        TWMKey V(M);
        CNSysKeyDown(V);
        break;
    }
    case CN_SYSCHAR: {
        TWMKey V(M);
        CNSysChar(V);
        break;
    }
    case CN_CTLCOLORMSGBOX:
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORLISTBOX:
    case CN_CTLCOLORBTN:
    case CN_CTLCOLORDLG:
    case CN_CTLCOLORSCROLLBAR:
    case CN_CTLCOLORSTATIC: {
        TWMCtlColor V(M);
        CNCtlColor(V);
        break;
    }
    default:
        TControl::Dispatch(M);
        break;
    }
}

void TWinControl::DefaultHandler(TMessage& M) {
    // Our own notifications mean nothing to a window procedure.
    if (!FHandle || (M.Msg >= CM_BASE && M.Msg <= 0xBFFF)) {
        TControl::DefaultHandler(M);
        return;
    }
    // For a superclassed system control this runs the original class's procedure, and that is
    // where its built-in behaviour comes from.
    M.Result = CallWindowProcA(FDefWndProc, FHandle, M.Msg, M.WParam, M.LParam);
}

// ---- children ----

TControl* TWinControl::Controls(int Index) const {
    // One index covers both lists, graphic children first. With two graphic and three windowed
    // children, index 3 is the second windowed one.
    int N = FControls.Count();
    return Index < N ? FControls[Index] : FWinControls[Index - N];
}

// A control counts as containing itself, and null is contained nowhere.
bool TWinControl::ContainsControl(const TControl* Control) const {
    for (; Control; Control = Control->Parent())
        if (Control == this) return true;
    return false;
}

// Pos is in this control's client coordinates. Both lists are searched from the end, because the
// last child is on top, and windowed children come first, because they cover the graphic ones.
TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls) {
    auto Accepts = [&](TControl* C) {
        TPoint P{Pos.X - C->Left(), Pos.Y - C->Top()};
        if (!Rect(0, 0, C->Width(), C->Height()).Contains(P)) return false;
        // In the designer hidden and disabled children can be hit too, except hidden ones that ask
        // not to be shown there.
        if (IsDesigning(C)) return C->Visible() || !C->ControlStyle().Contains(csNoDesignVisible);
        // CM_HITTEST lets a child decline points inside its rectangle, for instance where it is
        // transparent.
        return C->Visible() && (C->Enabled() || AllowDisabled) &&
               C->Perform(CM_HITTEST, 0, PointToLParam(P)) != 0;
    };
    if (AllowWinControls)
        for (int I = FWinControls.Count() - 1; I >= 0; --I)
            if (Accepts(FWinControls[I])) return FWinControls[I];
    for (int I = FControls.Count() - 1; I >= 0; --I)
        if (Accepts(FControls[I])) return FControls[I];
    return nullptr;
}

// Only links the child into the lists, with no messages and no layout; InsertControl does the
// rest. A windowed child also goes to the end of the tab order.
void TWinControl::Insert(TControl* AControl) {
    if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
        FWinControls.Add(W);
        FTabList.Add(W);
    } else {
        FControls.Add(AControl);
    }
    AControl->FParent = this;
}

// The counterpart of Insert: it unlinks the child without deleting it or touching its window.
void TWinControl::Remove(TControl* AControl) {
    if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
        FTabList.Remove(W);
        FWinControls.Remove(W);
    } else {
        FControls.Remove(AControl);
    }
    AControl->FParent = nullptr;
}

// CM_CONTROLLISTCHANGE goes out before the child is in the list and CM_CONTROLCHANGE once it is
// fully set up.
void TWinControl::InsertControl(TControl* AControl) {
    AControl->ValidateContainer(this);
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
    Insert(AControl);
    // A child being read from a stream skips all this; Loaded makes up for the windows and the
    // alignment.
    if (!AControl->ComponentState().Contains(csReading)) {
        AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
        AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
        AControl->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
        if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
            // A tab order set before there was a parent was only remembered, and can be applied
            // now that the child is in the list.
            if (W->FTabOrder >= 0) W->SetTabOrder(W->FTabOrder);
            W->UpdateControlState();
        } else if (FHandle) {
            AControl->Invalidate();
        }
        AlignControl(AControl);
    }
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
}

// Both notifications, the loss of focus and the repainting need the child to be still linked, so
// Remove comes after them. Realign then gives its space to the others.
void TWinControl::RemoveControl(TControl* AControl) {
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
        W->RemoveFocus(true);
        W->DestroyHandle();
    } else if (FHandle) {
        AControl->InvalidateControl(AControl->Visible(), false);
    }
    Remove(AControl);
    Realign();
}

// Offers the same message to the children in turn and stops at the first one that sets a result. A
// handler must leave the result at zero if the others are to see the message.
void TWinControl::Broadcast(TMessage& Message) {
    for (int I = 0; I < ControlCount(); ++I) {
        TWndMethod Proc = Controls(I)->WindowProc();
        Proc(Message);
        if (Message.Result != 0) return;
    }
}

void TWinControl::NotifyControls(UINT Msg) {
    TMessage M{Msg, 0, 0, 0};
    Broadcast(M);
}

void TWinControl::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
    // Children owned by another component than Root are left out, even though they sit in this
    // control.
    for (int I = 0; I < ControlCount(); ++I)
        if (Controls(I)->Owner() == Root) Proc(Controls(I));
}

void TWinControl::Loaded() {
    TControl::Loaded();
    // While loading, SetTabOrder only stores its value, because the siblings may not exist yet.
    // All are there now, so the list can be sorted.
    FixupTabList();
    // Reading held back the windows and the alignment; now they can follow the stream.
    UpdateControlState();
    Realign();
}

void TWinControl::FixupTabList() {
    // Children without a stored order go last, and equal ones keep their present sequence because
    // the sort is stable. Orders 2, -1, 0 come out as 0, 2, -1.
    std::vector<TWinControl*> Order(FWinControls.begin(), FWinControls.end());
    std::stable_sort(Order.begin(), Order.end(), [](TWinControl* A, TWinControl* B) {
        int TA = A->FTabOrder < 0 ? INT32_MAX : A->FTabOrder;
        int TB = B->FTabOrder < 0 ? INT32_MAX : B->FTabOrder;
        return TA < TB;
    });
    FTabList.Clear();
    for (TWinControl* W : Order)
        FTabList.Add(W);
}

void TWinControl::ShowControl(TControl*) {
    // Hands the request upwards with itself as the control to show, so that a container overriding
    // this method can bring the right part into view.
    if (Parent()) Parent()->ShowControl(this);
}

// ---- showing ----

void TWinControl::UpdateShowing() {
    bool Designing = IsDesigning(this);
    // Works out whether the window should be visible. A control still being read or loaded stays
    // hidden; Loaded asks again later.
    bool ShowControl = (Visible() || (Designing && !ControlStyle().Contains(csNoDesignVisible))) &&
                       !ControlState().Contains(csReadingState) &&
                       !ComponentState().Contains(csLoading);
    if (ShowControl) {
        if (!FHandle) CreateHandle();
        // Children are brought up to date before this window is shown, so they are in place when
        // it appears.
        for (int I = 0; I < FWinControls.Count(); ++I)
            FWinControls[I]->UpdateShowing();
    }
    if (FHandle && FShowing != ShowControl) {
        // Set before the message, because CMShowingChanged reads it to choose between showing and
        // hiding. If the handler throws, the old value comes back and a later call can try again.
        FShowing = ShowControl;
        try {
            Perform(CM_SHOWINGCHANGED, 0, 0);
        } catch (...) {
            FShowing = !ShowControl;
            throw;
        }
    }
    if (!ShowControl)
        for (int I = 0; I < FWinControls.Count(); ++I)
            FWinControls[I]->StopShowing();
}

void TWinControl::StopShowing() {
    // Showing means this control and all its parents are visible: a parent going away takes
    // its children's showing with it, after its own window is hidden.
    if (!FShowing) return;
    FShowing = false;
    if (FHandle) Perform(CM_SHOWINGCHANGED, 0, 0);
    for (int I = 0; I < FWinControls.Count(); ++I)
        FWinControls[I]->StopShowing();
}

// Updates only if all ancestors are showing; otherwise the ancestor will reach this control when
// it is shown itself. The topmost one must be a form or sit in a foreign window, since without
// either there is nowhere to show.
void TWinControl::UpdateControlState() {
    TWinControl* Control = this;
    while (Control->Parent()) {
        Control = Control->Parent();
        if (!Control->Showing()) return;
    }
    if (dynamic_cast<TCustomForm*>(Control) || Control->FParentWindow) UpdateShowing();
}

void TWinControl::CMShowingChanged(TMessage&) {
    UINT Flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    // Shows or hides without moving, resizing, restacking or activating the window.
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                 Flags | (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMVisibleChanged(TMessage&) {
    // A hidden control must not keep the focus, so the form is told before the window disappears.
    if (!Visible() && Parent()) RemoveFocus(false);
    // In the designer hiding a control normally changes nothing on screen, so there is no state to
    // update.
    if (!IsDesigning(this) || ControlStyle().Contains(csNoDesignVisible)) UpdateControlState();
}

// ---- bounds ----

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (!CheckNewSize(AWidth, AHeight)) return;
    if (ALeft == Left() && ATop == Top() && AWidth == Width() && AHeight == Height()) return;
    if (FHandle && !IsIconic(FHandle)) {
        // The stored bounds are not written here: moving the window sends WM_WINDOWPOSCHANGED, and
        // its handler reads them back through UpdateBounds.
        SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        TControl::UpdateBoundsRect(Bounds(ALeft, ATop, AWidth, AHeight));
        if (FHandle) {
            // For a minimized window the bounds mean the restored position. It is kept as corners,
            // so 10,20 with size 100 by 50 becomes 10,20,110,70.
            WINDOWPLACEMENT P{};
            P.length = sizeof(P);
            GetWindowPlacement(FHandle, &P);
            P.rcNormalPosition = {ALeft, ATop, ALeft + AWidth, ATop + AHeight};
            SetWindowPlacement(FHandle, &P);
        }
    }
#if VCL_EDITION >= 4
    UpdateAnchorRules();
#endif
    RequestAlign();
}

void TWinControl::UpdateBounds() {
    RECT R;
    // The rectangle of a minimized window is that of its icon, so take the restored position
    // instead.
    if (IsIconic(FHandle)) {
        WINDOWPLACEMENT P{};
        P.length = sizeof(P);
        GetWindowPlacement(FHandle, &P);
        R = P.rcNormalPosition;
    } else {
        GetWindowRect(FHandle, &R);
        // Child bounds are relative to the parent's client area while GetWindowRect answers in
        // screen coordinates. Mapping the two corners as points converts the rectangle.
        if (GetWindowLongA(FHandle, GWL_STYLE) & WS_CHILD)
            if (HWND ParentWnd = GetParent(FHandle))
                MapWindowPoints(nullptr, ParentWnd, reinterpret_cast<POINT*>(&R), 2);
    }
    UpdateBoundsRect({R.left, R.top, R.right, R.bottom});
}

// Asking for the client area creates the window if there is none, which is why constness is cast
// away.
TRect TWinControl::GetClientRect() const {
    RECT R{};
    ::GetClientRect(const_cast<TWinControl*>(this)->GetHandle(), &R);
    return {R.left, R.top, R.right, R.bottom};
}

TPoint TWinControl::GetClientOrigin() const {
    POINT P{0, 0};
    ::ClientToScreen(const_cast<TWinControl*>(this)->GetHandle(), &P);
    return {P.x, P.y};
}

void TWinControl::SetZOrder(bool TopMost) {
    HWND After = TopMost ? HWND_TOP : HWND_BOTTOM;
    if (TWinControl* P = Parent()) {
        TList<TWinControl>& List = P->FWinControls;
        int I = List.IndexOf(this);
        // The end of the list is the top of the z order. The list must follow the windows, since
        // painting, hit tests and the placing of new windows go by it.
        int Target = TopMost ? List.Count() - 1 : 0;
        if (I >= 0 && I != Target) List.Move(I, Target);
        if (FHandle)
            SetWindowPos(FHandle, After, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else if (FHandle) {
        SetWindowPos(FHandle, After, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
}

void TWinControl::WMSize(TWMSize& Message) {
    // The stored bounds are refreshed first, so that the alignment and the Resize handlers work
    // with the new size.
    UpdateBounds();
    DefaultHandler(Message.Message);
    // A minimized window has no client area to align in.
    if (Message.SizeType != SIZE_MINIMIZED) Realign();
    if (!ComponentState().Contains(csLoading)) Resize();
}

void TWinControl::WMMove(TWMMove& Message) {
    DefaultHandler(Message.Message);
    UpdateBounds();
}

void TWinControl::WMWindowPosChanging(TWMWindowPosChanging& Message) {
    DefaultHandler(Message.Message);
}

void TWinControl::WMWindowPosChanged(TWMWindowPosChanged& Message) {
    // Changes reported while the window is being destroyed are ignored, so the control keeps its
    // last bounds for the next window.
    if (!ControlState().Contains(csDestroyingHandle)) UpdateBounds();
    DefaultHandler(Message.Message);
}

// ---- alignment ----

void TWinControl::EnableAlign() {
    // Calls pair up with DisableAlign and may nest. The outermost one carries out an alignment
    // that was asked for in between.
    --FAlignLevel;
    if (FAlignLevel == 0 && ControlState().Contains(csAlignmentNeeded)) Realign();
}

// Without a window there is no client area to lay out. AControl is the child that caused the
// request and may be null.
void TWinControl::AlignControl(TControl* AControl) {
    if (!FHandle || ComponentState().Contains(csDestroying)) return;
    if (FAlignLevel != 0) {
        // A layout is running or held back, so just remember that another was wanted.
        FControlState << csAlignmentNeeded;
        return;
    }
    DisableAlign();
    struct TEnable {
        TWinControl* C;
        ~TEnable() {
            // Moving children raises new requests during the layout. They are dropped here before
            // the level goes back to zero, otherwise EnableAlign would start the layout over
            // again.
            C->FControlState >> csAlignmentNeeded;
            C->EnableAlign();
        }
    } Enable{this};
    TRect R = GetClientRect();
    AlignControls(AControl, R);
}

// Docks the aligned children one after the other, each taking its strip from Rect, and then moves
// the anchored ones.
void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
    auto Shown = [](TControl* C) {
        return C->Visible() || (IsDesigning(C) && !C->ControlStyle().Contains(csNoDesignVisible));
    };
    bool Work = false;
    // Stop early if no child is aligned or anchored in any unusual way, which also spares the call
    // of AdjustClientRect.
    for (int I = 0; I < ControlCount() && !Work; ++I) {
        TControl* C = Controls(I);
        Work = C->Align() != alNone;
#if VCL_EDITION >= 4
        Work = Work || C->Anchors() != TAnchors{akLeft, akTop};
#endif
    }
    if (!Work) return;
    AdjustClientRect(Rect);

    // Whether C1 goes before C2 in the stacking of one alignment.
    auto InsertBefore = [](TControl* C1, TControl* C2, TAlign A) {
        // Children of one alignment keep the order they have on screen, so dragging one past
        // another swaps them. The far edge decides for bottom and right, which are stacked from
        // the outside in.
        switch (A) {
        case alTop:
            return C1->Top() < C2->Top();
        case alBottom:
            return C1->Top() + C1->Height() >= C2->Top() + C2->Height();
        case alLeft:
            return C1->Left() < C2->Left();
        case alRight:
            return C1->Left() + C1->Width() >= C2->Left() + C2->Width();
        default:
            return false;
        }
    };

    auto DoPosition = [&](TControl* C, TAlign A) {
#if VCL_EDITION >= 4
        // Aligned children take this step only when their anchors differ from those their
        // alignment implies.
        if (A == alNone || C->FAnchors != AnchorAlign[A]) {
            // Without a recorded parent size there is nothing to measure the change against, and
            // the division below would have no divisor.
            if (C->FOriginalParentSize.X != 0 && C->FOriginalParentSize.Y != 0) {
                int L = C->Left(), T = C->Top(), W = C->Width(), H = C->Height();
                TPoint ParentSize = GetClientRect().BottomRight();
                TPoint Orig = C->FOriginalParentSize, Rules = C->FAnchorRules;
                // Rules.X is the width, the left edge or the center, depending on the anchors. If
                // the parent grew from 400 to 500, a value of 300 becomes 400, which keeps the
                // distance to the right edge.
                if (C->FAnchors.Contains(akRight)) {
                    if (C->FAnchors.Contains(akLeft))
                        W = ParentSize.X - (Orig.X - Rules.X);
                    else
                        L = ParentSize.X - (Orig.X - Rules.X);
                } else if (!C->FAnchors.Contains(akLeft)) {
                    // Without a side anchor the center keeps its share of the parent: a center at
                    // 200 of 400 moves to 250 of 500, and a width of 60 puts the left edge at 220.
                    L = MulDiv(Rules.X, ParentSize.X, Orig.X) - W / 2;
                }
                if (C->FAnchors.Contains(akBottom)) {
                    if (C->FAnchors.Contains(akTop))
                        H = ParentSize.Y - (Orig.Y - Rules.Y);
                    else
                        T = ParentSize.Y - (Orig.Y - Rules.Y);
                } else if (!C->FAnchors.Contains(akTop)) {
                    T = MulDiv(Rules.Y, ParentSize.Y, Orig.Y) - H / 2;
                }
                // The flag marks a move made by the layout itself, and the guard lowers it even if
                // SetBounds throws.
                C->FAnchorMove = true;
                struct TReset {
                    TControl* C;
                    ~TReset() { C->FAnchorMove = false; }
                } Reset{C};
                C->SetBounds(L, T, W, H);
            }
        }
#endif
        if (A == alNone) return;
        // A child fills the remaining width unless it is docked left or right. When no room is
        // left and the difference is negative, it keeps its own width; the height works alike.
        int W = Rect.Right - Rect.Left;
        if (W < 0 || A == alLeft || A == alRight) W = C->Width();
        int H = Rect.Bottom - Rect.Top;
        if (H < 0 || A == alTop || A == alBottom) H = C->Height();
        int L = Rect.Left, T = Rect.Top;
        switch (A) {
        case alTop:
            // In a 200 by 100 area a top child 30 high gets 0,0 and 200 by 30, and the next one
            // starts at 30.
            Rect.Top += H;
            break;
        case alBottom:
            Rect.Bottom -= H;
            T = Rect.Bottom;
            break;
        case alLeft:
            Rect.Left += W;
            break;
        case alRight:
            Rect.Right -= W;
            L = Rect.Right;
            break;
        default:
            break;
        }
        {
#if VCL_EDITION >= 4
            C->FAnchorMove = true;
            struct TReset {
                TControl* C;
                ~TReset() { C->FAnchorMove = false; }
            } Reset{C};
#endif
            C->SetBounds(L, T, W, H);
        }
        // A control that would not take the size it was given keeps the room it took.
        if (C->Width() != W || C->Height() != H) switch (A) {
            case alTop:
                // With 30 asked for and 40 taken, Top moves on by the missing 10, so the next
                // child does not overlap.
                Rect.Top -= H - C->Height();
                break;
            case alBottom:
                Rect.Bottom += H - C->Height();
                break;
            case alLeft:
                Rect.Left -= W - C->Width();
                break;
            case alRight:
                Rect.Right += W - C->Width();
                break;
            case alClient:
                Rect.Right += C->Width() - W;
                Rect.Bottom += C->Height() - H;
                break;
            default:
                break;
            }
    };

    std::vector<TControl*> List;
    auto DoAlign = [&](TAlign A) {
        List.clear();
        // The child that caused the request enters the list first and the others are sorted around
        // it. For top and left a tie therefore leaves it in front.
        if (AControl && (A == alNone || Shown(AControl)) && AControl->Align() == A)
            List.push_back(AControl);
        for (int I = 0; I < ControlCount(); ++I) {
            TControl* C = Controls(I);
            // Hidden children take no room when aligned, but anchored ones are still moved, so
            // that they are in the right place when shown.
            if (C->Align() != A || C == AControl || (A != alNone && !Shown(C))) continue;
            auto It = List.begin();
            while (It != List.end() && !InsertBefore(C, *It, A))
                ++It;
            List.insert(It, C);
        }
        for (TControl* C : List)
            DoPosition(C, A);
    };
    // The order decides the corners: top and bottom get the full width, left and right share what
    // is between, and client takes the rest. In 400 by 300 with 30 on top, 20 at the bottom and
    // 100 on the left, client gets 300 by 250.
    DoAlign(alTop);
    DoAlign(alBottom);
    DoAlign(alLeft);
    DoAlign(alRight);
    DoAlign(alClient);
#if VCL_EDITION >= 4
    DoAlign(alNone);
#endif
}

// ---- painting ----

void TWinControl::Invalidate() {
    Perform(CM_INVALIDATE, 0, 0);
}

void TWinControl::CMInvalidate(TMessage& Message) {
    if (!FHandle) return;
    // WParam 1 tells the ancestors that something inside them was invalidated; they pass it on
    // without invalidating themselves.
    if (Parent()) Parent()->Perform(CM_INVALIDATE, 1, 0);
    // Opaque controls cover their whole area, so erasing the background first would only cause
    // flicker.
    if (Message.WParam == 0) InvalidateRect(FHandle, nullptr, !ControlStyle().Contains(csOpaque));
}

void TWinControl::Update() {
    if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
    Invalidate();
    // Forces the painting now instead of when the message queue runs empty.
    Update();
}

HDC TWinControl::GetDeviceContext(HWND& WindowHandle) {
    // The window is handed out along with the DC, because ReleaseDC needs both.
    WindowHandle = GetHandle();
    HDC DC = GetDC(WindowHandle);
    if (!DC) throw EOutOfResources(SysErrorMessage(GetLastError()));
    return DC;
}

void TWinControl::PaintWindow(HDC DC) {
    // The plain default procedure paints nothing; its WM_PAINT would only validate the window.
    if (FDefWndProc == DefWindowProcA) return;
    // Passes the DC in WParam, so that a superclassed system control draws into it instead of
    // starting its own paint cycle.
    TMessage M{WM_PAINT, reinterpret_cast<WPARAM>(DC), 0, 0};
    DefaultHandler(M);
}

void TWinControl::PaintHandler(TWMPaint& Message) {
    HDC DC = Message.DC();
    PAINTSTRUCT PS{};
    // A DC in the message means that someone else manages the painting, such as a print request or
    // the double buffer. Otherwise BeginPaint must be matched by EndPaint, which the guard ensures
    // even on an exception.
    bool OwnCycle = DC == nullptr;
    if (OwnCycle) DC = BeginPaint(FHandle, &PS);
    struct TEnd {
        bool Own;
        HWND W;
        PAINTSTRUCT* PS;
        ~TEnd() {
            if (Own) EndPaint(W, PS);
        }
    } End{OwnCycle, FHandle, &PS};
    if (FControls.Count() == 0) {
        PaintWindow(DC);
    } else {
        // The window paints only where no opaque graphic child covers it.
        int Clip = SIMPLEREGION;
        {
            // The saved state brings back the clip region before the children paint; without that
            // the opaque ones would stay cut out.
            TSavedDC Saved(DC);
            for (int I = 0; I < FControls.Count(); ++I) {
                TControl* C = FControls[I];
                bool Shown = C->Visible() ||
                             (IsDesigning(C) && !C->ControlStyle().Contains(csNoDesignVisible));
                if (Shown && C->ControlStyle().Contains(csOpaque)) {
                    Clip = ExcludeClipRect(DC, C->Left(), C->Top(), C->Left() + C->Width(),
                                           C->Top() + C->Height());
                    if (Clip == NULLREGION) break;
                }
            }
            if (Clip != NULLREGION) PaintWindow(DC);
        }
    }
    PaintControls(DC, nullptr);
}

// Paints the graphic children from First upwards, or all of them when it is null. Later ones are
// painted over earlier ones.
void TWinControl::PaintControls(HDC DC, TControl* First) {
    int I = First ? std::max(FControls.IndexOf(First), 0) : 0;
    for (; I < FControls.Count(); ++I) {
        TControl* C = FControls[I];
        bool Shown =
            C->Visible() || (IsDesigning(C) && !C->ControlStyle().Contains(csNoDesignVisible));
        RECT R{C->Left(), C->Top(), C->Left() + C->Width(), C->Top() + C->Height()};
        // Children outside the area to be painted are skipped.
        if (!Shown || !RectVisible(DC, &R)) continue;
        if (ControlState().Contains(csPaintCopy)) C->FControlState << csPaintCopy;
        {
            TSavedDC Saved(DC);
            // Gives the child a DC whose origin is its own corner and whose clip is its own
            // rectangle, so it can neither see nor paint outside its place.
            MoveWindowOrg(DC, C->Left(), C->Top());
            IntersectClipRect(DC, 0, 0, C->Width(), C->Height());
            C->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
        }
        C->FControlState >> csPaintCopy;
    }
}

void TWinControl::WMPaint(TWMPaint& Message) {
#if VCL_EDITION >= 4
    // Only a paint without a DC starts buffering. The second pass comes with the buffer's DC and
    // falls through to the normal painting.
    if (FDoubleBuffered && !Message.DC()) {
        DoubleBufferedPaint(Message);
        return;
    }
#endif
    // Without children or custom painting the original window procedure can run the whole paint
    // cycle.
    if (!Message.DC() && !ControlState().Contains(csCustomPaint) && ControlCount() == 0)
        DefaultHandler(Message.Message);
    else
        PaintHandler(Message);
}

// Draws the background and the contents into a bitmap in memory and copies it to the screen in one
// step, so no half painted state shows.
void TWinControl::DoubleBufferedPaint(TWMPaint& Message) {
    PAINTSTRUCT PS{};
    HDC DC = BeginPaint(FHandle, &PS);
    struct TEnd {
        HWND W;
        PAINTSTRUCT* PS;
        ~TEnd() { EndPaint(W, PS); }
    } End{FHandle, &PS};
    RECT Client;
    ::GetClientRect(FHandle, &Client);
    HDC MemDC = CreateCompatibleDC(DC);
    HBITMAP Bitmap = CreateCompatibleBitmap(DC, Client.right, Client.bottom);
    struct TFree {
        HDC D;
        HBITMAP B;
        HGDIOBJ Old;
        ~TFree() {
            // The bitmap has to be deselected before it can be deleted, and the DC goes last.
            if (Old) SelectObject(D, Old);
            if (B) DeleteObject(B);
            if (D) DeleteDC(D);
        }
    } Free{MemDC, Bitmap, MemDC && Bitmap ? SelectObject(MemDC, Bitmap) : nullptr};
    if (!Free.Old) return;
    // Sending the DC in both parameters is the sign by which WMEraseBkgnd recognizes the buffer.
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(MemDC), reinterpret_cast<LPARAM>(MemDC));
    // Now WMPaint finds a DC and does not start buffering again.
    Message.DCParam = reinterpret_cast<WPARAM>(MemDC);
    struct TResetDC {
        TWMPaint& M;
        ~TResetDC() { M.DCParam = 0; }
    } Reset{Message};
    WMPaint(Message);
    BitBlt(DC, 0, 0, Client.right, Client.bottom, MemDC, 0, 0, SRCCOPY);
}

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& Message) {
#if VCL_EDITION >= 4
    // While double buffering, only the buffer (sent with both parameters) is erased.
    if (FDoubleBuffered && Message.Message.WParam != static_cast<WPARAM>(Message.Message.LParam)) {
        Message.Result = 1;
        return;
    }
#endif
    RECT R;
    ::GetClientRect(FHandle, &R);
    FillRect(Message.DC, &R, FBrush->Handle());
    // A nonzero result tells Windows that the background is done.
    Message.Result = 1;
}

void TWinControl::WMPrint(TWMPrint& Message) {
    if ((Message.Flags & PRF_CHECKVISIBLE) && !IsWindowVisible(FHandle)) return;
    HDC DC = Message.DC;
    TSavedDC Saved(DC);
    if (Message.Flags & PRF_NONCLIENT) {
        TSavedDC SavedNC(DC);
        // The default procedure is asked for the frame alone; the client area is printed by the
        // steps below.
        TMessage NC{WM_PRINT, Message.Message.WParam, PRF_NONCLIENT, 0};
        DefaultHandler(NC);
    }
    RECT Window;
    GetWindowRect(FHandle, &Window);
    POINT Client{0, 0};
    ::ClientToScreen(FHandle, &Client);
    if (Message.Flags & PRF_NONCLIENT)
        MoveWindowOrg(DC, Client.x - Window.left, Client.y - Window.top);
    if (Message.Flags & PRF_CLIENT) {
        RECT R;
        ::GetClientRect(FHandle, &R);
        IntersectClipRect(DC, 0, 0, R.right, R.bottom);
        if (Message.Flags & PRF_ERASEBKGND) {
            TSavedDC SavedErase(DC);
            Perform(WM_ERASEBKGND, Message.Message.WParam, 0);
        }
        {
            TSavedDC SavedClient(DC);
            Perform(WM_PRINTCLIENT, Message.Message.WParam, Message.Flags);
        }
        if (Message.Flags & PRF_CHILDREN) {
            // From the bottom of the z order up, so that upper windows paint last.
            for (HWND Child = GetWindow(GetWindow(FHandle, GW_CHILD), GW_HWNDLAST); Child;
                 Child = GetWindow(Child, GW_HWNDPREV)) {
                if (IsWindowVisible(Child))
                    PrintChildWindow(FHandle, Child, DC,
                                     PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
            }
        }
    }
    Message.Result = 1;
}

void TWinControl::WMPrintClient(TWMPrintClient& Message) {
    if ((Message.Flags & PRF_CHECKVISIBLE) && !Visible()) {
        DefaultHandler(Message.Message);
        return;
    }
    // A superclassed system control prints itself; ours paint through their paint handler.
    if (FDefWndProc != DefWindowProcA && FControls.Count() == 0) {
        DefaultHandler(Message.Message);
        return;
    }
    // With the DC in WParam, WMPaint draws into it without a paint cycle of its own.
    Perform(WM_PAINT, Message.Message.WParam, 0);
    Message.Result = 0;
}

// Handles the color request a parent reflected back, so each child decides its own colors. The
// brush stays with the control; Windows only uses it.
void TWinControl::CNCtlColor(TWMCtlColor& Message) {
    SetTextColor(Message.ChildDC, static_cast<COLORREF>(ColorToRGB(Font()->Color())));
    SetBkColor(Message.ChildDC, static_cast<COLORREF>(ColorToRGB(FBrush->Color())));
    Message.Result = reinterpret_cast<LRESULT>(FBrush->Handle());
}

void TWinControl::WMCtlColor(TWMCtlColor& Message) {
    if (!ReflectToChild(Message.ChildWnd, Message.Message)) DefaultHandler(Message.Message);
}

void TWinControl::WMCommand(TWMCommand& Message) {
    // Commands from menus and accelerators carry no control window, so there is nobody to reflect
    // them to.
    if (!Message.Ctl || !ReflectToChild(Message.Ctl, Message.Message))
        DefaultHandler(Message.Message);
}

void TWinControl::WMNotify(TWMNotify& Message) {
    if (!Message.NMHdr || !ReflectToChild(Message.NMHdr->hwndFrom, Message.Message))
        DefaultHandler(Message.Message);
}

// ---- handlers left to the default procedure unless overridden ----

void TWinControl::WMNCPaint(TWMNCPaint& Message) {
    DefaultHandler(Message.Message);
}
void TWinControl::WMNCCalcSize(TWMNCCalcSize& Message) {
    DefaultHandler(Message.Message);
}
void TWinControl::WMNCHitTest(TWMNCHitTest& Message) {
    DefaultHandler(Message.Message);
}
void TWinControl::WMNCLButtonDown(TWMNCLButtonDown& Message) {
    DefaultHandler(Message.Message);
}
void TWinControl::WMNCLButtonDblClk(TWMNCLButtonDblClk& Message) {
    DefaultHandler(Message.Message);
}
void TWinControl::WMNCLButtonUp(TWMNCLButtonUp& Message) {
    DefaultHandler(Message.Message);
}
void TWinControl::WMNCMouseMove(TWMNCMouseMove& Message) {
    DefaultHandler(Message.Message);
}
void TWinControl::WMNCActivate(TWMNCActivate& Message) {
    DefaultHandler(Message.Message);
}
void TWinControl::WMGetMinMaxInfo(TWMGetMinMaxInfo& Message) {
    DefaultHandler(Message.Message);
}
void TWinControl::WMActivate(TWMActivate& Message) {
    DefaultHandler(Message.Message);
}
void TWinControl::WMMouseActivate(TWMMouseActivate& Message) {
    DefaultHandler(Message.Message);
}
void TWinControl::WMEnable(TWMEnable& Message) {
    DefaultHandler(Message.Message);
}
void TWinControl::WMClose(TWMClose& Message) {
    DefaultHandler(Message.Message);
}
void TWinControl::WMShowWindow(TWMShowWindow& Message) {
    DefaultHandler(Message.Message);
}
void TWinControl::WMSetFocus(TWMSetFocus& Message) {
    DefaultHandler(Message.Message);
}
void TWinControl::WMKillFocus(TWMKillFocus& Message) {
    DefaultHandler(Message.Message);
}
void TWinControl::WMDestroy(TWMDestroy& Message) {
    DefaultHandler(Message.Message);
}

// The last message a window gets, also when it was destroyed from outside or along with its
// parent. The default handler runs first because it still needs the handle; clearing FHandle lets
// a later request create a new window.
void TWinControl::WMNCDestroy(TWMNCDestroy& Message) {
    DefaultHandler(Message.Message);
    if (FHandle) {
        FreeControlCanvases(this);
        DetachControl(FHandle);
    }
    FHandle = nullptr;
    FShowing = false;
}

void TWinControl::WMSetCursor(TWMSetCursor& Message) {
    // Only our own client area counts. Borders and child windows that pass the message up keep the
    // default handling.
    if (Message.CursorWnd == FHandle && Message.HitTest == HTCLIENT) {
        TCursor Cursor = Screen ? Screen->Cursor() : crDefault;
        // Here crDefault means no preference: a cursor set on the screen wins, then the graphic
        // child under the pointer, then this control.
        if (Cursor == crDefault) {
            POINT P;
            GetCursorPos(&P);
            TControl* Control = ControlAtPos(ScreenToClient({P.x, P.y}), false);
            if (Control && !IsDesigning(Control)) Cursor = Control->Cursor();
            if (Cursor == crDefault && !IsDesigning(this)) Cursor = this->Cursor();
        }
        if (Cursor != crDefault && Screen) {
            ::SetCursor(Screen->Cursors(Cursor));
            // A nonzero result stops Windows from setting another cursor afterwards.
            Message.Result = 1;
            return;
        }
    }
    DefaultHandler(Message.Message);
}

void TWinControl::WMContextMenu(TWMContextMenu& Message) {
    if (Message.Result != 0) return;
    TPoint Pt = Message.Pos();
    // A position of -1,-1 means the menu was asked for by keyboard, so there is no point at which
    // to look for a child.
    if (!(Pt.X == -1 && Pt.Y == -1))
        if (TControl* Child = ControlAtPos(ScreenToClient(Pt), false))
            Message.Result = Child->Perform(WM_CONTEXTMENU, 0, Message.Message.LParam);
    if (Message.Result == 0) TControl::WMContextMenu(Message);
}

// ---- notifications ----

void TWinControl::CMEnabledChanged(TMessage&) {
    // The focus is moved while the window can still take part, before it is disabled.
    if (!Enabled() && Parent()) RemoveFocus(false);
    if (FHandle && !IsDesigning(this)) EnableWindow(FHandle, Enabled());
    Invalidate();
}

void TWinControl::CMColorChanged(TMessage& Message) {
    TControl::CMColorChanged(Message);
    FBrush->SetColor(Color());
    // Each child learns of the change and can decide whether it takes over the new color.
    NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMFontChanged(TMessage& Message) {
    TControl::CMFontChanged(Message);
    // Without a window nothing needs to be sent, because CreateWnd sets the font of a new one.
    if (FHandle) Perform(WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), 0);
    NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMShowHintChanged(TMessage&) {
    NotifyControls(CM_PARENTSHOWHINTCHANGED);
}

void TWinControl::CMSysColorChange(TMessage& Message) {
    Broadcast(Message);
}

void TWinControl::CMDialogKey(TCMDialogKey& Message) {
    // The first child that sets a result has used the key, and the rest do not see it.
    Broadcast(Message.Message);
}

void TWinControl::CMDialogChar(TCMDialogChar& Message) {
    Broadcast(Message.Message);
}

void TWinControl::CMControlListChange(TCMControlListChange& Message) {
    DefaultHandler(Message.Message);
}

void TWinControl::CMControlChange(TCMControlChange& Message) {
    DefaultHandler(Message.Message);
}

void TWinControl::CMFocusChanged(TCMFocusChanged& Message) {
    Broadcast(Message.Message);
}

void TWinControl::CMWantSpecialKey(TCMWantSpecialKey& Message) {
    DefaultHandler(Message.Message);
}

// Climbs from parent to parent, so any container can claim a key meant for a control inside it.
// The result stays as it was if nobody does.
void TWinControl::CMChildKey(TMessage& Message) {
    if (Parent()) Message.Result = Parent()->Perform(CM_CHILDKEY, Message.WParam, Message.LParam);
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

// ---- focus ----

bool TWinControl::Focused() const {
    // Looks at FHandle directly, so that asking does not create a window.
    return FHandle && GetFocus() == FHandle;
}

bool TWinControl::CanFocus() const {
    TCustomForm* Form = GetParentForm(this);
    if (!Form) return false;
    // One hidden or disabled ancestor is enough to refuse the focus. The form itself is not
    // checked.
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

// Removing is true when the control leaves its parent or is destroyed, and false when it was only
// hidden or disabled.
void TWinControl::RemoveFocus(bool Removing) {
    if (TCustomForm* Form = GetParentForm(this)) Form->DefocusControl(this, Removing);
}

// Once there is a parent, the place in its tab list is the truth; the field only holds a wish made
// before that.
int TWinControl::TabOrder() const {
    return Parent() ? Parent()->FTabList.IndexOf(this) : FTabOrder;
}

void TWinControl::SetTabOrder(int Value) {
    FTabOrder = Value;
    if (!Parent() || ComponentState().Contains(csLoading) ||
        ControlState().Contains(csReadingState))
        return;
    TList<TWinControl>& List = Parent()->FTabList;
    int Current = List.IndexOf(this);
    if (Current < 0) return;
    // Out of range values mean the end: in a list of four both -1 and 9 become 3.
    if (Value < 0 || Value >= List.Count()) Value = List.Count() - 1;
    List.Move(Current, Value);
    // The list holds the order now, and a value left here would be applied again on the next
    // InsertControl.
    FTabOrder = -1;
}

void TWinControl::SetTabStop(bool Value) {
    if (FTabStop == Value) return;
    FTabStop = Value;
    // The style of an existing window has to be changed by hand; a later window gets it from
    // CreateParams.
    if (FHandle) {
        LONG Style = GetWindowLongA(FHandle, GWL_STYLE);
        SetWindowLongA(FHandle, GWL_STYLE, Value ? Style | WS_TABSTOP : Style & ~WS_TABSTOP);
    }
    Perform(CM_TABSTOPCHANGED, 0, 0);
}

// Appends the whole subtree in tab sequence, each control followed by its own descendants. List is
// not emptied first.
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
    // For an unknown start the index is placed so that the first step lands on the first control
    // going forward, or on the last going back.
    if (Start < 0) Start = GoForward ? Count - 1 : 0;
    int I = Start;
    // Wraps around and tries each control once, the starting one last, so a lone candidate finds
    // itself and the loop ends.
    do {
        I = GoForward ? (I + 1) % Count : (I + Count - 1) % Count;
        TWinControl* C = List[I];
        if (C->CanFocus() && (!CheckTabStop || C->TabStop()) &&
            (!CheckParent || C->Parent() == this))
            return C;
    } while (I != Start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
    // Without the tab stop check the search is limited to direct children.
    if (TWinControl* Next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
        Next->SetFocus();
}

// ---- keyboard ----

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
    TCustomForm* Form = GetParentForm(this);
    // With KeyPreview on the form sees the key first and may use it up. The test against this
    // keeps a form from calling itself forever.
    if (Form && Form != this && Form->KeyPreview() && Form->DoKeyDown(Message)) return true;
    if (!ControlStyle().Contains(csNoStdEvents)) {
        auto Key = static_cast<WORD>(Message.CharCode);
        KeyDown(Key, KeyDataToShiftState(Message.KeyData));
        // The event handler may have changed the key, and the default procedure must see the new
        // one. Zero means that the key is used up.
        Message.CharCode = Key;
        if (Key == 0) return true;
    }
    return false;
}

bool TWinControl::DoKeyUp(TWMKey& Message) {
    TCustomForm* Form = GetParentForm(this);
    if (Form && Form != this && Form->KeyPreview() && Form->DoKeyUp(Message)) return true;
    if (!ControlStyle().Contains(csNoStdEvents)) {
        auto Key = static_cast<WORD>(Message.CharCode);
        KeyUp(Key, KeyDataToShiftState(Message.KeyData));
        Message.CharCode = Key;
        if (Key == 0) return true;
    }
    return false;
}

bool TWinControl::DoKeyPress(TWMKey& Message) {
    TCustomForm* Form = GetParentForm(this);
    if (Form && Form != this && Form->KeyPreview() && Form->DoKeyPress(Message)) return true;
    if (!ControlStyle().Contains(csNoStdEvents)) {
        char Ch = static_cast<char>(Message.CharCode);
        KeyPress(Ch);
        // Going through unsigned char keeps characters from 128 up from widening to a negative
        // code.
        Message.CharCode = static_cast<unsigned char>(Ch);
        if (Ch == 0) return true;
    }
    return false;
}

void TWinControl::WMKeyDown(TWMKeyDown& Message) {
    // A key that was used up does not reach the original window procedure.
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

// Looks for a shortcut in the popup menus of this control and its parents, nearest first, and then
// asks the form. In the designer keys are not treated as shortcuts.
bool TWinControl::IsMenuKey(TWMKey& Message) {
    if (IsDesigning(this)) return false;
    TShiftState Shift = KeyDataToShiftState(Message.KeyData);
    TShortCut ShortCut =
        ShortCutFromKey(static_cast<WORD>(Message.CharCode), Shift.Contains(ssShift),
                        Shift.Contains(ssCtrl), Shift.Contains(ssAlt));
    for (TControl* C = this; C; C = C->Parent())
        if (C->PopupMenu() && C->PopupMenu()->IsShortCut(ShortCut)) return true;
    TCustomForm* Form = GetParentForm(this);
    return Form && Form->IsShortCut(Message);
}

void TWinControl::CNKeyDown(TWMKeyDown& Message) {
    // Set in advance so that each early return reports the key as handled; only reaching the end
    // resets it to 0.
    Message.Result = 1;
    if (IsMenuKey(Message)) return;
    if (!IsDesigning(this)) {
        // The containers get their chance before the form's dialog keys do.
        if (Perform(CM_CHILDKEY, Message.CharCode, reinterpret_cast<LPARAM>(this)) != 0) return;
        // The mask is the dialog code with which a control claims this key for itself. Zero marks
        // an ordinary key that the form is not asked about.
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
        // The form gets the key only if the control wants it neither by CM_WANTSPECIALKEY nor by
        // its dialog code. A control answering DLGC_WANTTAB thus keeps the Tab key.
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
    // A control that wants characters, such as an edit field, keeps them; otherwise the form may
    // use the letter as an accelerator.
    if ((Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) == 0 && Form &&
        Form->Perform(CM_DIALOGCHAR, Message.CharCode, Message.KeyData) != 0)
        Message.Result = 1;
}

void TWinControl::CNSysKeyDown(TWMKeyDown& Message) {
    Message.Result = IsMenuKey(Message) ? 1 : 0;
}

void TWinControl::CNSysChar(TWMChar& Message) {
    Message.Result = 0;
    // Alt+Space opens the system menu of the window, so it is left to Windows.
    if (IsDesigning(this) || Message.CharCode == VK_SPACE) return;
    TCustomForm* Form = GetParentForm(this);
    // Unlike CNChar this does not ask for the dialog code, so Alt with a letter works as an
    // accelerator even from a control that wants characters.
    if (Form && Form->Perform(CM_DIALOGCHAR, Message.CharCode, Message.KeyData) != 0)
        Message.Result = 1;
}

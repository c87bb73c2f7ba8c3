// TWinControl: the window made on demand and the window procedure that hands its messages on.
#include "ControlsPrivate.h"
#include "vcl/ControlConsts.h"
#include "vcl/Dpi.h"
#include "vcl/Forms.h"
#include "vcl/TextChars.h"

namespace {

// The control whose window CreateWindowEx is making: its first messages arrive before the
// window handle is known to it.
thread_local TWinControl* CreationControl = nullptr;

} // namespace

// ---- construction ----

TWinControl::TWinControl(TComponent* AOwner)
    : TControl(AOwner), FBrush(std::make_unique<TBrush>()) {
    FBrush->SetColor(Color());
}

// The order matters: focus is given up while the parent is still known, the window goes before the
// children because the system destroys child windows with it, and the parent lets go of this
// control last.
TWinControl::~TWinControl() {
    Destroying();
    if (Parent()) RemoveFocus(true);
    DestroyOwnWindow();
    // Children go with their parent, whoever owns them.
    while (ControlCount() > 0) {
        TControl* Child = Controls(ControlCount() - 1);
        // Taken off the list before it is deleted, so the loop advances and the list does not hold
        // a dead child.
        Remove(Child);
        delete Child;
    }
    if (Parent()) Parent()->RemoveControl(this);
}

// The destructor's way to close the window: unlike DestroyWnd it saves no text, and it does not
// throw if DestroyWindow fails.
void TWinControl::DestroyOwnWindow() {
    if (!FHandle) return;
    TControlStateScope Destroying(this, csDestroyingHandle);
    // Kept in a local because the messages sent while the window is destroyed may clear FHandle.
    HWND Wnd = FHandle;
    FreeControlCanvases(this);
    DestroyWindow(Wnd);
    // A replaced window procedure may have kept WM_NCDESTROY from us.
    ForgetWindow(Wnd);
}

const TPropertyTable& TWinControl::ClassProperties() {
    static const TPropertyTable Table = [] {
        using C = TWinControl;
        TPropertyTable T(&TControl::ClassProperties());
        T.Integer<C>("TabOrder", &C::TabOrder, &C::SetTabOrder, -1);
        T.Boolean<C>("TabStop", &C::TabStop, &C::SetTabStop, false);
        T.Integer<C>("HelpContext", &C::HelpContext, &C::SetHelpContext, 0);
#if VCL_EDITION >= 4
        T.StoredWhen<C>(&C::IsHelpContextStored);
#endif
        return T;
    }();
    return Table;
}

// ---- window creation ----

void TWinControl::CreateParams(TCreateParams& Params) {
    // Everything is reset here, so an override has to call this first and add its own styles
    // afterwards.
    Params = {};
    Params.Caption = KeptText();
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    // A container does not paint over its children, and WS_EX_CONTROLPARENT lets dialog navigation
    // step into them.
    if (ControlStyle().Contains(csAcceptsControls)) {
        Params.Style |= WS_CLIPCHILDREN;
        Params.ExStyle |= WS_EX_CONTROLPARENT;
    }
    // In the designer a disabled control keeps an enabled window, so it can still be clicked.
    if (!IsDesigning(this) && !Enabled()) Params.Style |= WS_DISABLED;
    if (FTabStop) Params.Style |= WS_TABSTOP;
    if (UseRightToLeftReading()) Params.ExStyle |= WS_EX_RTLREADING;
    if (UseRightToLeftAlignment()) Params.ExStyle |= WS_EX_RIGHT;
    if (UseRightToLeftScrollBar()) Params.ExStyle |= WS_EX_LEFTSCROLLBAR;
    Params.X = Left();
    Params.Y = Top();
    Params.Width = Width();
    Params.Height = Height();
    // Asking for the parent's handle makes the parent's window if need be, and so on up the chain.
    // The result may be null, which CreateWnd deals with.
    Params.WndParent = Parent() ? Parent()->GetHandle() : FParentWindow;
    Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    Params.WindowClass.lpfnWndProc = DefWindowProcA;
    Params.WindowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    Params.WindowClass.hInstance = VclInstance();
    Params.WinClassName = ClassName();
}

// Replaces the whole window class with a copy of a system one. Its window procedure stays in the
// copy for CreateWnd to save, while WinClassName still holds our own class name.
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
    // A child window needs a parent. While the owner is being read the real parent may not be set
    // yet, so the owner's window stands in; otherwise this is an error.
    if (!Params.WndParent && (Params.Style & WS_CHILD)) {
        auto* OwnerControl = dynamic_cast<TWinControl*>(Owner());
        if (OwnerControl && OwnerControl->ComponentState().Contains(csReading))
            Params.WndParent = OwnerControl->GetHandle();
        else
            throw EInvalidOperation(SParentRequired, {Name()});
    }
    // Saved before InitWndProc is registered in its place. DefaultHandler passes on to it whatever
    // the control does not handle.
    FDefWndProc = Params.WindowClass.lpfnWndProc ? Params.WindowClass.lpfnWndProc : DefWindowProcA;
    RegisterControlClass(Params, InitWndProc);
    {
        CreationControl = this;
        // InitWndProc normally clears this at the first message. The guard covers a creation that
        // fails before one arrives, which would otherwise bind the next unknown window to this
        // control.
        TScopeExit Created([] { CreationControl = nullptr; });
        CreateWindowHandle(Params);
    }
    if (!FHandle) throw EOSError(SCreateWindowError, {SysErrorMessage(GetLastError())});
    HandTextToWindow();
    UpdateBounds();
    Perform(WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), 1);
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
    HWND Wnd =
        CreateWindowExA(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(),
                        Params.Style, Params.X, Params.Y, Params.Width, Params.Height,
                        Params.WndParent, nullptr, Params.WindowClass.hInstance, Params.Param);
    AdoptWindow(Wnd);
}

// Usually finds FHandle already set by InitWndProc and does nothing. It matters when the window's
// messages did not pass through there.
void TWinControl::AdoptWindow(HWND Wnd) {
    if (!Wnd || FHandle) return;
    FHandle = Wnd;
    AttachControl(Wnd, this);
}

// May be called twice for one window: the second time the handle no longer matches and nothing is
// detached.
void TWinControl::ForgetWindow(HWND Wnd) {
    if (FHandle == Wnd) {
        DetachControl(Wnd);
        FHandle = nullptr;
    }
    FShowing = false;
}

void TWinControl::CreateHandle() {
    if (FHandle) return;
    CreateWnd();
    // A new child window starts on top of its siblings, so it is moved down to the place the
    // control has in its parent's list.
    if (Parent())
        SetWindowPos(FHandle, Parent()->PrecedingWindow(this), 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::DestroyWnd() {
    // The text lives in the window while there is one; keep it for the next window.
    std::string Saved = GetText();
    FreeControlCanvases(this);
    DestroyWindowHandle();
    TakeTextFromWindow(std::move(Saved));
}

// Unlike DestroyOwnWindow this reports failure, and then the handle is kept because the window
// still exists.
void TWinControl::DestroyWindowHandle() {
    TControlStateScope Destroying(this, csDestroyingHandle);
    HWND Wnd = FHandle;
    if (!DestroyWindow(Wnd)) RaiseLastOSError();
    ForgetWindow(Wnd);
}

void TWinControl::DestroyHandle() {
    if (!FHandle) return;
    // Children go first, each through its own DestroyWnd, so each can save its text. Left to the
    // system, their windows would vanish with this one.
    for (int I = 0; I < FWinControls.Count(); ++I)
        FWinControls[I]->DestroyHandle();
    DestroyWnd();
}

void TWinControl::HandleNeeded() {
    if (FHandle) return;
    if (Parent()) Parent()->HandleNeeded();
    CreateHandle();
}

// The nearest source wins: the topmost parent answers for all below it, with the DPI announced to
// it, else that of its window, else that of the foreign parent window, else the system's.
int TWinControl::CurrentDpi() const {
    if (Parent()) return Parent()->CurrentDpi();
    if (FAnnouncedDpi) return FAnnouncedDpi;
    if (FHandle) return WindowDpi(FHandle);
    return FParentWindow ? WindowDpi(FParentWindow) : SystemDpi();
}

HWND TWinControl::GetHandle() {
    HandleNeeded();
    return FHandle;
}

void TWinControl::SetParentWindow(HWND Value) {
    if (Parent() || FParentWindow == Value) return;
    // Only a move from one foreign parent to another keeps the window. When either side is null
    // the window is destroyed, and UpdateControlState decides whether a new one is due.
    if (FHandle && FParentWindow && Value) {
        FParentWindow = Value;
        ::SetParent(FHandle, Value);
    } else {
        DestroyHandle();
        FParentWindow = Value;
    }
    UpdateControlState();
}

// Without a window there is nothing to do: the new setting is read when one is made.
void TWinControl::RecreateWnd() {
    if (FHandle) Perform(CM_RECREATEWND, 0, 0);
}

void TWinControl::CMRecreateWnd(TMessage&) {
    // Asked before the window goes, since the focus goes with it. UpdateControlState may leave the
    // control without a window, hence the later check of FHandle.
    bool WasFocused = Focused();
    DestroyHandle();
    UpdateControlState();
    if (WasFocused && FHandle) ::SetFocus(FHandle);
}

// Later controls lie above earlier ones. In a list A, B, C the window of B goes behind that of C;
// if C has none yet, B goes on top.
HWND TWinControl::PrecedingWindow(TWinControl* Control) const {
    for (int I = FWinControls.IndexOf(Control) + 1; I < FWinControls.Count(); ++I)
        if (HWND W = FWinControls[I]->FHandle) return W;
    return HWND_TOP;
}

// ---- the window procedure ----

LRESULT CALLBACK TWinControl::InitWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    TWinControl* Control = FindControl(Wnd);
    if (!Control && CreationControl) {
        Control = CreationControl;
        // Cleared at once, so that a window made while this first message is handled is not taken
        // for the same control.
        CreationControl = nullptr;
        Control->FHandle = Wnd;
        AttachControl(Wnd, Control);
    }
    if (!Control) return DefWindowProcA(Wnd, Msg, WParam, LParam);
    TMessage Message{Msg, WParam, LParam, 0};
    Control->MainWndProc(Message);
    // The control may be gone; giving the contexts back copies a list and may fail.
    GuardedCall(nullptr, FreeDeviceContexts);
    return Message.Result;
}

void TWinControl::MainWndProc(TMessage& Message) {
    // The control may be freed by its own handler: nothing of it is touched afterwards.
    GuardedCall(this, [this, &Message] {
        TWndMethod Proc = WindowProc();
        Proc(Message);
    });
}

void TWinControl::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SETFOCUS: {
        TCustomForm* Form = GetParentForm(this);
        // The form may refuse the focus, and then the message stops here before any handler sees
        // it.
        if (Form && !Form->SetFocusedControl(this)) return;
        break;
    }
    case WM_KILLFOCUS:
        if (ControlState().Contains(csFocusing)) return;
        break;
    case WM_CAPTURECHANGED: {
        TControl* Captured = CaptureControlOf();
        // A graphic child has no window, so its parent holds the capture for it. When another
        // window takes the capture, the child must be told; LParam names the window that gains it.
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

// Passes a mouse message to the graphic child it concerns, in the child's own coordinates: a point
// at 50, 30 over a child at 40, 20 arrives as 10, 10. False means that the message is for this
// control itself.
bool TWinControl::IsControlMouseMsg(TMessage& Message) {
    TControl* Control = nullptr;
    // During a capture only the capturing child gets the mouse, even when the pointer is over
    // another one.
    if (FHandle && GetCapture() == FHandle) {
        TControl* Captured = CaptureControlOf();
        if (Captured && Captured->Parent() == this) Control = Captured;
    } else {
        Control = ControlAtPos(SmallPointToPoint(Message.LParam), false);
    }
    if (!Control) return false;
    TPoint P = SmallPointToPoint(Message.LParam);
    P.X -= Control->Left();
    P.Y -= Control->Top();
    Message.Result = Control->Perform(Message.Msg, Message.WParam, PointToLParam(P));
    return true;
}

void TWinControl::DefaultHandler(TMessage& M) {
    // Our own notifications mean nothing to a window procedure.
    if (!FHandle || (M.Msg >= CM_BASE && M.Msg <= 0xBFFF)) {
        TControl::DefaultHandler(M);
        return;
    }
    const bool SystemChar = M.Msg == WM_SYSCHAR || M.Msg == WM_SYSDEADCHAR || M.Msg == WM_DEADCHAR;
    // Only for windows that end in DefWindowProcA itself; a wrapped system class gets the message
    // through its own procedure below.
    if (SystemChar && FDefWndProc == DefWindowProcA && KeyCharIsCodePoint(static_cast<std::uint32_t>(M.WParam))) {
        // The system's own handling of such a character, a menu bar's accelerator, takes it
        // in UTF-16: the A form would read a byte of the code point.
        const std::wstring Unit = ToWide(KeyCharText(static_cast<std::uint32_t>(M.WParam)));
        M.Result = DefWindowProcW(FHandle, M.Msg, Unit.empty() ? 0 : Unit[0], M.LParam);
        return;
    }
    M.Result = CallWindowProcA(FDefWndProc, FHandle, M.Msg, M.WParam, M.LParam);
}

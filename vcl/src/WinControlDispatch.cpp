// TWinControl: the dispatch of window messages to handlers, notifications reflected to the
// child they concern, and the handlers that fall back on the default procedure.
#include "ControlsPrivate.h"
#include "vcl/Forms.h"

namespace {

// Hands a notification a parent received to the child control it concerns, as CN_....
bool ReflectToChild(HWND Child, TMessage& Message) {
    TWinControl* Control = FindControl(Child);
    // False tells the caller that nobody handled the message, so each caller in Dispatch and the
    // WM handlers then runs DefaultHandler. A handle that belongs to a window without a
    // TWinControl behind it ends up there.
    if (!Control) return false;
    // Both parameters go through unchanged and only the number is shifted, so WM_COMMAND (0x0111)
    // reaches the child as CN_BASE + 0x0111. The child's answer becomes the parent's own result.
    // True is returned even when that answer is 0, so a child that ignores the notification still
    // keeps DefaultHandler from running.
    Message.Result = Control->Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam);
    return true;
}

} // namespace

// ---- dispatch ----

void TWinControl::Dispatch(TMessage& M) {
    // Most cases wrap M in a typed view and call one handler, which reaches the raw message again
    // through the view's Message member. The braces around such a case are required: C++ does not
    // allow a jump to a later case label past the initialisation of V in the same scope.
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
    // The parent's side of colour handling. WMCtlColor reflects the message, and the control it
    // concerns receives the matching CN_CTLCOLOR number, handled further down by CNCtlColor.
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
    // The child is named inside the structure that LParam points to, so LParam must be a valid
    // pointer here. For owner-drawn menus hwndItem holds a menu handle instead of a window; when
    // no control is found for it, the default procedure gets the message.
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
        // MEASUREITEMSTRUCT has no window handle, only a control ID, so the child is looked up
        // among the children of FHandle. Without a window of its own the control has nothing to
        // search, and the message goes to DefaultHandler.
        auto* Item = reinterpret_cast<MEASUREITEMSTRUCT*>(M.LParam);
        if (!FHandle || !ReflectToChild(GetDlgItem(FHandle, static_cast<int>(Item->CtlID)), M))
            DefaultHandler(M);
        break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        // LParam is the handle of the scroll bar or list box that sent the message. It is 0 when
        // the window's own standard scroll bar is used, and then there is no child to reflect to.
        if (!M.LParam || !ReflectToChild(reinterpret_cast<HWND>(M.LParam), M)) DefaultHandler(M);
        break;
    case WM_QUERYNEWPALETTE:
        WMQueryNewPalette(M);
        break;
    case WM_PALETTECHANGED:
        WMPaletteChanged(M);
        break;
    case WM_SYSCOLORCHANGE:
        // The system message is announced as CM_SYSCOLORCHANGE first, in a separate message whose
        // result is dropped; M itself still goes to the default procedure and takes its result
        // from there.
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
    case CM_CTL3DCHANGED:
        CMCtl3DChanged(M);
        break;
    case CM_PARENTCTL3DCHANGED:
        CMParentCtl3DChanged(M);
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
        // Messages without a case above, such as WM_CONTEXTMENU, are left to the base class.
        TControl::Dispatch(M);
        break;
    }
}

// Runs in the child whose colours are wanted, after its parent reflected the message. Text and
// background colours are set on the child's device context, and the brush handle is returned for
// Windows to fill the background with. The brush stays owned by FBrush, so it has to outlive the
// painting. ColorToRGB comes first because GDI needs real RGB values.
void TWinControl::CNCtlColor(TWMCtlColor& Message) {
    SetTextColor(Message.ChildDC, static_cast<COLORREF>(ColorToRGB(Font()->Color())));
    SetBkColor(Message.ChildDC, static_cast<COLORREF>(ColorToRGB(FBrush->Color())));
    Message.Result = reinterpret_cast<LRESULT>(FBrush->Handle());
}

void TWinControl::WMCtlColor(TWMCtlColor& Message) {
    if (!ReflectToChild(Message.ChildWnd, Message.Message)) DefaultHandler(Message.Message);
}

void TWinControl::WMCommand(TWMCommand& Message) {
    // Ctl is null when the command comes from a menu or an accelerator, which concerns no child.
    if (!Message.Ctl || !ReflectToChild(Message.Ctl, Message.Message))
        DefaultHandler(Message.Message);
}

void TWinControl::WMNotify(TWMNotify& Message) {
    // The null test must stay first, as the right-hand side reads hwndFrom through the pointer.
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
    // The default procedure handles the focus change before the input method is applied. Design
    // mode skips the second step.
    DefaultHandler(Message.Message);
    if (!IsDesigning(this)) ApplyInputMethod();
}
void TWinControl::WMKillFocus(TWMKillFocus& Message) {
    DefaultHandler(Message.Message);
}
// FHandle stays valid here. Children still exist and more messages follow, so the cleanup waits
// for WM_NCDESTROY.
void TWinControl::WMDestroy(TWMDestroy& Message) {
    DefaultHandler(Message.Message);
}

// WM_NCDESTROY is the last message a window receives, which makes this the place to cut the tie
// between object and window. Canvases and the handle's link to the control are released while
// FHandle still holds its value; clearing it earlier would skip both calls.
void TWinControl::WMNCDestroy(TWMNCDestroy& Message) {
    DefaultHandler(Message.Message);
    if (FHandle) {
        FreeControlCanvases(this);
        DetachControl(FHandle);
    }
    // From here on the object has no window. CMFontChanged and CMEnabledChanged test FHandle for
    // this state and leave out their window calls.
    FHandle = nullptr;
    FShowing = false;
}

// Picks the first cursor that isn't crDefault, in this order: the screen-wide one, that of the
// child control under the pointer, then this control's own. If the screen and the child both say
// crDefault and this control has crIBeam, crIBeam is shown. When all three are crDefault, the
// default procedure decides.
void TWinControl::WMSetCursor(TWMSetCursor& Message) {
    // Borders, captions and windows of child controls are left to the default procedure.
    if (Message.CursorWnd == FHandle && Message.HitTest == HTCLIENT) {
        TCursor Cursor = Screen ? Screen->Cursor() : crDefault;
        if (Cursor == crDefault) {
            POINT P;
            GetCursorPos(&P);
            // GetCursorPos reports screen coordinates, while ControlAtPos is given client ones.
            TControl* Control = ControlAtPos(ScreenToClient({P.x, P.y}), false);
            if (Control && !IsDesigning(Control)) Cursor = Control->Cursor();
            if (Cursor == crDefault && !IsDesigning(this)) Cursor = this->Cursor();
        }
        if (Cursor != crDefault && Screen) {
            ::SetCursor(Screen->Cursors(Cursor));
            // A nonzero result tells Windows that the cursor is set and stops further processing,
            // which could replace it.
            Message.Result = 1;
            return;
        }
    }
    DefaultHandler(Message.Message);
}

void TWinControl::WMContextMenu(TWMContextMenu& Message) {
    // A nonzero result means the request was already handled, so no second menu is tried.
    if (Message.Result != 0) return;
    TPoint Pt = Message.Pos();
    // Windows sends (-1, -1) when the menu is requested from the keyboard, so there is no point to
    // look up a child with. Both values must be -1: (-1, 300) can be a real position on a monitor
    // to the left of the primary one.
    if (!(Pt.X == -1 && Pt.Y == -1))
        if (TControl* Child = ControlAtPos(ScreenToClient(Pt), false))
            Message.Result = Child->Perform(WM_CONTEXTMENU, 0, Message.Message.LParam);
    // The control's own handling runs only if no child was found or the child left the result at
    // 0.
    if (Message.Result == 0) TControl::WMContextMenu(Message);
}

// ---- notifications ----

void TWinControl::CMEnabledChanged(TMessage&) {
    // Focus is dealt with before the window is disabled, because EnableWindow does not move the
    // keyboard focus elsewhere.
    if (!Enabled() && Parent()) RemoveFocus(false);
    // In design mode the native window keeps its enabled state; only the property and the repaint
    // reflect the change.
    if (FHandle && !IsDesigning(this)) EnableWindow(FHandle, Enabled());
    Invalidate();
}

void TWinControl::CMColorChanged(TMessage& Message) {
    TControl::CMColorChanged(Message);
    // CNCtlColor paints with FBrush, so the brush has to follow Color. It is updated before the
    // children are told, so that they find the new state.
    FBrush->SetColor(Color());
    NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMFontChanged(TMessage& Message) {
    TControl::CMFontChanged(Message);
    // The 0 in LParam asks for no immediate redraw. Without a window this step is skipped, but the
    // children are still notified.
    if (FHandle) Perform(WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), 0);
    NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMShowHintChanged(TMessage&) {
    NotifyControls(CM_PARENTSHOWHINTCHANGED);
}

void TWinControl::CMSysColorChange(TMessage& Message) {
    Broadcast(Message);
}

void TWinControl::CMControlListChange(TCMControlListChange& Message) {
    DefaultHandler(Message.Message);
}

void TWinControl::CMControlChange(TCMControlChange& Message) {
    DefaultHandler(Message.Message);
}

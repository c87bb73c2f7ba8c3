// TWinControl: the dispatch of window messages to handlers, notifications reflected to the
// child they concern, and the handlers that fall back on the default procedure.
#include "ControlsPrivate.h"
#include "vcl/Forms.h"
#include "vcl/MessageRoutes.h"

namespace {

// Hands a notification a parent received to the child control it concerns, as CN_....
bool ReflectToChild(HWND Child, TMessage& Message) {
    // A window that belongs to no control gives false, which tells the caller to fall back on the
    // default procedure. Otherwise the child's answer becomes the parent's result: WM_COMMAND
    // arrives at the child as CN_BASE + WM_COMMAND, with both parameters unchanged.
    TWinControl* Control = FindControl(Child);
    if (!Control) return false;
    Message.Result = Control->Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam);
    return true;
}

// An owner-drawn item's message goes to the control the item belongs to.
template <class TItemStruct> void ReflectItemMessage(TWinControl& Parent, TMessage& M) {
    // Each item structure keeps hwndItem at its own offset, so the structure type must match the
    // message in the route table.
    if (!ReflectToChild(reinterpret_cast<TItemStruct*>(M.LParam)->hwndItem, M))
        Parent.DefaultHandler(M);
}

// A measured item names its control by its child identifier alone.
void ReflectMeasureItem(TWinControl& Parent, TMessage& M) {
    auto* Item = reinterpret_cast<MEASUREITEMSTRUCT*>(M.LParam);
    // GetDlgItem needs this control's window to look the identifier up, and Handle is only asked
    // for once the window is known to exist. An identifier that leads to no control ends in the
    // default procedure.
    if (!Parent.HandleAllocated() ||
        !ReflectToChild(GetDlgItem(Parent.Handle(), static_cast<int>(Item->CtlID)), M))
        Parent.DefaultHandler(M);
}

// Scroll bars and list boxes send their notifications with their own window in LParam.
void ReflectToSender(TWinControl& Parent, TMessage& M) {
    // LParam is zero when the message comes from the window's own standard scroll bar, so there is
    // no child to reflect to.
    if (!M.LParam || !ReflectToChild(reinterpret_cast<HWND>(M.LParam), M)) Parent.DefaultHandler(M);
}

void TellSysColorChange(TWinControl& Control, TMessage& M) {
    // The controls hear of the new colors through CM_SYSCOLORCHANGE before the default procedure
    // sees the system message.
    Control.Perform(CM_SYSCOLORCHANGE, 0, 0);
    Control.DefaultHandler(M);
}

} // namespace

// ---- dispatch ----

void TWinControl::Dispatch(TMessage& M) {
    // Maps message numbers to handlers. Entries made with Route call a method, the others a free
    // function that receives the control. The seven WM_CTLCOLOR messages share one handler, which
    // reflects them, and the CN_CTLCOLOR ones share the handler that answers on the child's side.
    // A new message needs an entry here, or handling in TControl::Dispatch, to reach its handler.
    static constexpr TMessageRoute<TWinControl> Routes[] = {
        Route<TWinControl, &TWinControl::WMPaint>(WM_PAINT),
        Route<TWinControl, &TWinControl::WMEraseBkgnd>(WM_ERASEBKGND),
        Route<TWinControl, &TWinControl::WMNCPaint>(WM_NCPAINT),
        Route<TWinControl, &TWinControl::WMNCCalcSize>(WM_NCCALCSIZE),
        Route<TWinControl, &TWinControl::WMNCHitTest>(WM_NCHITTEST),
        Route<TWinControl, &TWinControl::WMNCLButtonDown>(WM_NCLBUTTONDOWN),
        Route<TWinControl, &TWinControl::WMNCLButtonDblClk>(WM_NCLBUTTONDBLCLK),
        Route<TWinControl, &TWinControl::WMNCLButtonUp>(WM_NCLBUTTONUP),
        Route<TWinControl, &TWinControl::WMNCMouseMove>(WM_NCMOUSEMOVE),
        Route<TWinControl, &TWinControl::WMNCActivate>(WM_NCACTIVATE),
        Route<TWinControl, &TWinControl::WMPrint>(WM_PRINT),
        Route<TWinControl, &TWinControl::WMPrintClient>(WM_PRINTCLIENT),
        Route<TWinControl, &TWinControl::WMSize>(WM_SIZE),
        Route<TWinControl, &TWinControl::WMMove>(WM_MOVE),
        Route<TWinControl, &TWinControl::WMWindowPosChanging>(WM_WINDOWPOSCHANGING),
        Route<TWinControl, &TWinControl::WMWindowPosChanged>(WM_WINDOWPOSCHANGED),
        Route<TWinControl, &TWinControl::WMGetMinMaxInfo>(WM_GETMINMAXINFO),
        Route<TWinControl, &TWinControl::WMActivate>(WM_ACTIVATE),
        Route<TWinControl, &TWinControl::WMMouseActivate>(WM_MOUSEACTIVATE),
        Route<TWinControl, &TWinControl::WMEnable>(WM_ENABLE),
        Route<TWinControl, &TWinControl::WMClose>(WM_CLOSE),
        Route<TWinControl, &TWinControl::WMShowWindow>(WM_SHOWWINDOW),
        Route<TWinControl, &TWinControl::WMSetCursor>(WM_SETCURSOR),
        Route<TWinControl, &TWinControl::WMGetObject>(WM_GETOBJECT),
        Route<TWinControl, &TWinControl::CMAccessiblePart>(CM_ACCESSIBLEPART),
        Route<TWinControl, &TWinControl::WMSetFocus>(WM_SETFOCUS),
        Route<TWinControl, &TWinControl::WMKillFocus>(WM_KILLFOCUS),
        Route<TWinControl, &TWinControl::WMKeyDown>(WM_KEYDOWN),
        Route<TWinControl, &TWinControl::WMKeyUp>(WM_KEYUP),
        Route<TWinControl, &TWinControl::WMSysKeyDown>(WM_SYSKEYDOWN),
        Route<TWinControl, &TWinControl::WMSysKeyUp>(WM_SYSKEYUP),
        Route<TWinControl, &TWinControl::WMChar>(WM_CHAR),
        Route<TWinControl, &TWinControl::WMCommand>(WM_COMMAND),
        Route<TWinControl, &TWinControl::WMNotify>(WM_NOTIFY),
        Route<TWinControl, &TWinControl::WMCtlColor>(WM_CTLCOLORMSGBOX),
        Route<TWinControl, &TWinControl::WMCtlColor>(WM_CTLCOLOREDIT),
        Route<TWinControl, &TWinControl::WMCtlColor>(WM_CTLCOLORLISTBOX),
        Route<TWinControl, &TWinControl::WMCtlColor>(WM_CTLCOLORBTN),
        Route<TWinControl, &TWinControl::WMCtlColor>(WM_CTLCOLORDLG),
        Route<TWinControl, &TWinControl::WMCtlColor>(WM_CTLCOLORSCROLLBAR),
        Route<TWinControl, &TWinControl::WMCtlColor>(WM_CTLCOLORSTATIC),
        {WM_DRAWITEM, &ReflectItemMessage<DRAWITEMSTRUCT>},
        {WM_DELETEITEM, &ReflectItemMessage<DELETEITEMSTRUCT>},
        {WM_COMPAREITEM, &ReflectItemMessage<COMPAREITEMSTRUCT>},
        {WM_MEASUREITEM, &ReflectMeasureItem},
        {WM_HSCROLL, &ReflectToSender},
        {WM_VSCROLL, &ReflectToSender},
        {WM_VKEYTOITEM, &ReflectToSender},
        {WM_CHARTOITEM, &ReflectToSender},
        {WM_SYSCOLORCHANGE, &TellSysColorChange},
        Route<TWinControl, &TWinControl::WMQueryNewPalette>(WM_QUERYNEWPALETTE),
        Route<TWinControl, &TWinControl::WMPaletteChanged>(WM_PALETTECHANGED),
        Route<TWinControl, &TWinControl::WMDestroy>(WM_DESTROY),
        Route<TWinControl, &TWinControl::WMNCDestroy>(WM_NCDESTROY),
        Route<TWinControl, &TWinControl::CMShowingChanged>(CM_SHOWINGCHANGED),
        Route<TWinControl, &TWinControl::CMControlListChange>(CM_CONTROLLISTCHANGE),
        Route<TWinControl, &TWinControl::CMControlChange>(CM_CONTROLCHANGE),
        Route<TWinControl, &TWinControl::CMFocusChanged>(CM_FOCUSCHANGED),
        Route<TWinControl, &TWinControl::CMRecreateWnd>(CM_RECREATEWND),
        Route<TWinControl, &TWinControl::CMCtl3DChanged>(CM_CTL3DCHANGED),
        Route<TWinControl, &TWinControl::CMParentCtl3DChanged>(CM_PARENTCTL3DCHANGED),
        Route<TWinControl, &TWinControl::CMInvalidate>(CM_INVALIDATE),
        Route<TWinControl, &TWinControl::CMWantSpecialKey>(CM_WANTSPECIALKEY),
        Route<TWinControl, &TWinControl::CMChildKey>(CM_CHILDKEY),
        Route<TWinControl, &TWinControl::CMEnter>(CM_ENTER),
        Route<TWinControl, &TWinControl::CMExit>(CM_EXIT),
        Route<TWinControl, &TWinControl::CNKeyDown>(CN_KEYDOWN),
        Route<TWinControl, &TWinControl::CNKeyUp>(CN_KEYUP),
        Route<TWinControl, &TWinControl::CNChar>(CN_CHAR),
        Route<TWinControl, &TWinControl::CNSysKeyDown>(CN_SYSKEYDOWN),
        Route<TWinControl, &TWinControl::CNSysChar>(CN_SYSCHAR),
        Route<TWinControl, &TWinControl::CNCtlColor>(CN_CTLCOLORMSGBOX),
        Route<TWinControl, &TWinControl::CNCtlColor>(CN_CTLCOLOREDIT),
        Route<TWinControl, &TWinControl::CNCtlColor>(CN_CTLCOLORLISTBOX),
        Route<TWinControl, &TWinControl::CNCtlColor>(CN_CTLCOLORBTN),
        Route<TWinControl, &TWinControl::CNCtlColor>(CN_CTLCOLORDLG),
        Route<TWinControl, &TWinControl::CNCtlColor>(CN_CTLCOLORSCROLLBAR),
        Route<TWinControl, &TWinControl::CNCtlColor>(CN_CTLCOLORSTATIC),
    };
    // Whatever finds no route here goes on to the base class.
    if (!DeliverByRoute(Routes, *this, M)) TControl::Dispatch(M);
}

// Runs in the child whose colors are wanted, after its parent reflected the request. The text and
// background colors are set in the device context and the brush handle is the answer, which
// ReflectToChild carries back to the system. The brush still belongs to FBrush, so it must outlive
// the painting.
void TWinControl::CNCtlColor(TWMCtlColor& Message) {
    SetTextColor(Message.ChildDC, static_cast<COLORREF>(ColorToRGB(Font()->Color())));
    SetBkColor(Message.ChildDC, static_cast<COLORREF>(ColorToRGB(FBrush->Color())));
    Message.Result = reinterpret_cast<LRESULT>(FBrush->Handle());
}

void TWinControl::WMCtlColor(TWMCtlColor& Message) {
    // The parent answers by default only for a window that is not one of the controls.
    if (!ReflectToChild(Message.ChildWnd, Message.Message)) DefaultHandler(Message.Message);
}

void TWinControl::WMCommand(TWMCommand& Message) {
    // Ctl is null for menu and accelerator commands, which have no child to reflect to.
    if (!Message.Ctl || !ReflectToChild(Message.Ctl, Message.Message))
        DefaultHandler(Message.Message);
}

void TWinControl::WMNotify(TWMNotify& Message) {
    // The sender is named in the header that LParam points to, so a null header is ruled out
    // before hwndFrom is read.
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
    // The code returned here decides which non-client mouse messages follow, and it comes back as
    // HitTest in WMSetCursor.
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
    // The keyboard layout is a setting of the thread and not of the window, so it has to be
    // applied each time the focus arrives. Designing leaves the user's input method alone.
    if (!IsDesigning(this)) ApplyInputMethod();
}
void TWinControl::WMKillFocus(TWMKillFocus& Message) {
    DefaultHandler(Message.Message);
}
void TWinControl::WMDestroy(TWMDestroy& Message) {
    DefaultHandler(Message.Message);
}

// This is the last message a window receives. The default procedure runs while FHandle is still
// valid, then the canvases are freed and the control is detached from the handle, which both have
// to happen before the field is cleared.
void TWinControl::WMNCDestroy(TWMNCDestroy& Message) {
    DefaultHandler(Message.Message);
    if (FHandle) {
        FreeControlCanvases(this);
        DetachControl(FHandle);
    }
    FHandle = nullptr;
    // With FShowing cleared, UpdateShowing sees a difference once a new window exists and shows
    // it; left at true, the new window would stay hidden.
    FShowing = false;
}

void TWinControl::WMGetObject(TMessage& Message) {
    DefaultHandler(Message);
}

void TWinControl::CMAccessiblePart(TMessage& Message) {
    // Zero is the answer of a control that has no part to offer.
    Message.Result = 0;
}

// Chooses the cursor in three steps: the one set for the whole screen, that of the child under the
// mouse, then this control's own. The first that is not crDefault wins, so a child with crDefault
// lets its parent's cursor show. If all are crDefault, the default procedure decides.
void TWinControl::WMSetCursor(TWMSetCursor& Message) {
    // The default procedure passes this message up to parent windows, so one that started in a
    // child window can arrive here; it is left to the default procedure, as are the borders and
    // caption.
    if (Message.CursorWnd == FHandle && Message.HitTest == HTCLIENT) {
        TCursor Cursor = Screen ? Screen->Cursor() : crDefault;
        if (Cursor == crDefault) {
            POINT P;
            GetCursorPos(&P);
            TControl* Control = ControlAtPos(ScreenToClient({P.x, P.y}), false);
            // While designing, the cursors set on the controls are not used; only the screen's can
            // apply.
            if (Control && !IsDesigning(Control)) Cursor = Control->Cursor();
            if (Cursor == crDefault && !IsDesigning(this)) Cursor = this->Cursor();
        }
        if (Cursor != crDefault && Screen) {
            ::SetCursor(Screen->Cursors(Cursor));
            // A nonzero result stops further processing, which could replace the cursor just set.
            Message.Result = 1;
            return;
        }
    }
    DefaultHandler(Message.Message);
}

void TWinControl::WMContextMenu(TWMContextMenu& Message) {
    // A nonzero result means the menu was already handled.
    if (Message.Result != 0) return;
    TPoint Pt = Message.Pos();
    // The position -1, -1 marks a menu asked for from the keyboard. No child lies under it, so the
    // request goes straight to this control's own handling.
    if (!(Pt.X == -1 && Pt.Y == -1))
        if (TControl* Child = ControlAtPos(ScreenToClient(Pt), false))
            Message.Result = Child->Perform(WM_CONTEXTMENU, 0, Message.Message.LParam);
    if (Message.Result == 0) TControl::WMContextMenu(Message);
}

// ---- notifications ----

void TWinControl::CMEnabledChanged(TMessage&) {
    // The focus is given up before the window is disabled, since a disabled window can no longer
    // take keyboard input.
    if (!Enabled() && Parent()) RemoveFocus(false);
    // A disabled window gets no mouse input, so while designing the window stays enabled and only
    // the property changes.
    if (FHandle && !IsDesigning(this)) EnableWindow(FHandle, Enabled());
    Invalidate();
}

void TWinControl::CMColorChanged(TMessage& Message) {
    TControl::CMColorChanged(Message);
    // CNCtlColor and the children take their colors from here, so the brush must follow Color
    // before the children are told.
    FBrush->SetColor(Color());
    NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMFontChanged(TMessage& Message) {
    TControl::CMFontChanged(Message);
    // The window keeps its own font setting, so it needs the new handle. The zero LParam asks it
    // not to redraw at once.
    if (FHandle) Perform(WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), 0);
    // Comes last, so that children which follow their parent's font read the new one.
    NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMShowHintChanged(TMessage&) {
    NotifyControls(CM_PARENTSHOWHINTCHANGED);
}

// Passes on the very message received, so a child that sets a nonzero result ends the round and
// that result goes back to the sender. NotifyControls would send a fresh message and drop the
// result.
void TWinControl::CMSysColorChange(TMessage& Message) {
    Broadcast(Message);
}

// Sent by InsertControl before the child enters the lists and by RemoveControl just before it
// leaves them; WParam is the child, LParam 1 for inserting and 0 for removing.
void TWinControl::CMControlListChange(TCMControlListChange& Message) {
    DefaultHandler(Message.Message);
}

// Takes the same parameters as CM_CONTROLLISTCHANGE but arrives at the outer ends: after an
// insertion is complete, and before a removal has begun. In both cases the child is in the lists
// at that moment.
void TWinControl::CMControlChange(TCMControlChange& Message) {
    DefaultHandler(Message.Message);
}

// TControl: the dispatch of its messages, the mouse and the notifications of the library.
#include "ControlsPrivate.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/MessageRoutes.h"
#include "vcl/TextChars.h"

#include <algorithm>
#include <cstring>

// The key flags of a mouse message cover Shift, Ctrl and the buttons but not Alt, so Alt is asked
// of the keyboard state, where a negative value means down. Keys of 5, MK_SHIFT with MK_LBUTTON,
// gives ssShift and ssLeft.
TShiftState KeysToShiftState(WPARAM Keys) {
    TShiftState S;
    if (Keys & MK_SHIFT) S << ssShift;
    if (Keys & MK_CONTROL) S << ssCtrl;
    if (Keys & MK_LBUTTON) S << ssLeft;
    if (Keys & MK_RBUTTON) S << ssRight;
    if (Keys & MK_MBUTTON) S << ssMiddle;
    if (GetKeyState(VK_MENU) < 0) S << ssAlt;
    return S;
}

// The counterpart for key messages: KeyData tells about Alt only, so Shift and Ctrl come from the
// keyboard state.
TShiftState KeyDataToShiftState(LPARAM KeyData) {
    TShiftState S;
    if (GetKeyState(VK_SHIFT) < 0) S << ssShift;
    if (GetKeyState(VK_CONTROL) < 0) S << ssCtrl;
    // Bit 29 is the context code: Alt was down when the key was pressed.
    if (KeyData & 0x20000000) S << ssAlt;
    return S;
}
// ---- messages ----

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    // The message goes straight to FWindowProc without passing through a queue, so a procedure set
    // with SetWindowProc sees it too. The result is 0 unless a handler sets it.
    TMessage M{Msg, WParam, LParam, 0};
    FWindowProc(M);
    return M.Result;
}

void TControl::SetWindowProc(TWndMethod Value) {
    // An empty Value restores the default route to WndProc, so Perform always has something to
    // call after this.
    if (Value)
        FWindowProc = std::move(Value);
    else
        FWindowProc = [this](TMessage& M) { WndProc(M); };
}

void TControl::WndProc(TMessage& Message) {
    // A reference, so that a message number changed below is the one that Dispatch sees.
    UINT& Msg = Message.Msg;
    if (Msg >= WM_MOUSEMOVE && Msg <= WM_MBUTTONDBLCLK) {
        // Without csDoubleClicks the second press counts as a plain one. The distance between the
        // two messages is 2 for each button: WM_RBUTTONDBLCLK, 0x206, becomes WM_RBUTTONDOWN,
        // 0x204. This has to come before the tests for a left press.
        if (!FControlStyle.Contains(csDoubleClicks) &&
            (Msg == WM_LBUTTONDBLCLK || Msg == WM_RBUTTONDBLCLK || Msg == WM_MBUTTONDBLCLK))
            Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
        if (Msg == WM_MOUSEMOVE && Application) Application->HintMouseMessage(this, Message);
        if (Msg == WM_LBUTTONDOWN || Msg == WM_LBUTTONDBLCLK) {
            if (FDragMode == dmAutomatic && !IsDesigning(this)) {
                // The press is the drag's: the control sees neither it nor its release.
                BeginDrag(Mouse->DragImmediate(), Mouse->DragThreshold());
                return;
            }
            // Records a press in progress. BeginDrag and WMCancelMode read it to know whether
            // there is one to end.
            FControlState << csLButtonDown;
        } else if (Msg == WM_LBUTTONUP) {
            FControlState >> csLButtonDown;
        }
    }
    Dispatch(Message);
}

void TControl::Dispatch(TMessage& M) {
    // Messages are matched here by number. Derived classes take their own first and pass the rest
    // on, as TGraphicControl does with WM_PAINT; whatever has no route ends in DefaultHandler.
    static constexpr TMessageRoute<TControl> Routes[] = {
        Route<TControl, &TControl::WMLButtonDown>(WM_LBUTTONDOWN),
        Route<TControl, &TControl::WMRButtonDown>(WM_RBUTTONDOWN),
        Route<TControl, &TControl::WMMButtonDown>(WM_MBUTTONDOWN),
        Route<TControl, &TControl::WMLButtonDblClk>(WM_LBUTTONDBLCLK),
        Route<TControl, &TControl::WMRButtonDblClk>(WM_RBUTTONDBLCLK),
        Route<TControl, &TControl::WMMButtonDblClk>(WM_MBUTTONDBLCLK),
        Route<TControl, &TControl::WMLButtonUp>(WM_LBUTTONUP),
        Route<TControl, &TControl::WMRButtonUp>(WM_RBUTTONUP),
        Route<TControl, &TControl::WMMButtonUp>(WM_MBUTTONUP),
        Route<TControl, &TControl::WMMouseMove>(WM_MOUSEMOVE),
        Route<TControl, &TControl::WMCancelMode>(WM_CANCELMODE),
        Route<TControl, &TControl::WMWindowPosChanged>(WM_WINDOWPOSCHANGED),
        Route<TControl, &TControl::WMContextMenu>(WM_CONTEXTMENU),
        Route<TControl, &TControl::CMEnabledChanged>(CM_ENABLEDCHANGED),
        Route<TControl, &TControl::CMVisibleChanged>(CM_VISIBLECHANGED),
        Route<TControl, &TControl::CMColorChanged>(CM_COLORCHANGED),
        Route<TControl, &TControl::CMFontChanged>(CM_FONTCHANGED),
        Route<TControl, &TControl::CMTextChanged>(CM_TEXTCHANGED),
        Route<TControl, &TControl::CMCursorChanged>(CM_CURSORCHANGED),
        Route<TControl, &TControl::CMParentColorChanged>(CM_PARENTCOLORCHANGED),
        Route<TControl, &TControl::CMParentFontChanged>(CM_PARENTFONTCHANGED),
        Route<TControl, &TControl::CMParentShowHintChanged>(CM_PARENTSHOWHINTCHANGED),
        Route<TControl, &TControl::CMShowHintChanged>(CM_SHOWHINTCHANGED),
        Route<TControl, &TControl::CMBiDiModeChanged>(CM_BIDIMODECHANGED),
        Route<TControl, &TControl::CMParentBiDiModeChanged>(CM_PARENTBIDIMODECHANGED),
        Route<TControl, &TControl::CMSysColorChange>(CM_SYSCOLORCHANGE),
        Route<TControl, &TControl::CMDpiChanged>(CM_DPICHANGED),
        Route<TControl, &TControl::CMMouseEnter>(CM_MOUSEENTER),
        Route<TControl, &TControl::CMMouseLeave>(CM_MOUSELEAVE),
        Route<TControl, &TControl::CMHitTest>(CM_HITTEST),
        Route<TControl, &TControl::CMDialogKey>(CM_DIALOGKEY),
        Route<TControl, &TControl::CMDialogChar>(CM_DIALOGCHAR),
        Route<TControl, &TControl::CMCancelMode>(CM_CANCELMODE),
        Route<TControl, &TControl::CMDrag>(CM_DRAG),
        Route<TControl, &TControl::CMHintShow>(CM_HINTSHOW),
    };
    if (!DeliverByRoute(Routes, *this, M)) DefaultHandler(M);
}

// Answers the text messages from FText. For any other message the result stays as it was.
void TControl::DefaultHandler(TMessage& M) {
    switch (M.Msg) {
    case WM_GETTEXT: {
        // WParam is the size of the buffer with its terminator. It is unsigned, so a size of 0
        // would wrap to a huge number in the subtraction below.
        if (M.WParam == 0 || !M.LParam) {
            M.Result = 0;
            break;
        }
        // One byte is kept for the terminator: a buffer of 10 leaves at most 9 for text, and a
        // longer text is cut.
        const std::size_t N = WholeCharsWithin(FText, M.WParam - 1);
        auto* Buffer = reinterpret_cast<char*>(M.LParam);
        std::memcpy(Buffer, FText.data(), N);
        Buffer[N] = '\0';
        M.Result = static_cast<LRESULT>(N);
        break;
    }
    case WM_GETTEXTLENGTH:
        // Counted in bytes without the terminator, so a caller needs one byte more for WM_GETTEXT.
        M.Result = static_cast<LRESULT>(FText.size());
        break;
    case WM_SETTEXT:
        // A null pointer clears the text; a std::string must not be assigned from one.
        FText = M.LParam ? reinterpret_cast<const char*>(M.LParam) : "";
        M.Result = 1;
        break;
    default:
        break;
    }
}

void TControl::SendCancelMode(TControl* Sender) {
    // The walk starts at the control itself and does not stop at the first form, so a form lying
    // within another passes the call to both.
    for (TControl* C = this; C; C = C->FParent)
        if (auto* Form = dynamic_cast<TCustomForm*>(C)) Form->SendCancelMode(Sender);
}

// ---- mouse ----

void TControl::DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift) {
    // Shift adds what the message flags cannot tell, which is ssDouble for a double click.
    if (!FControlStyle.Contains(csNoStdEvents))
        MouseDown(Button, KeysToShiftState(Message.Keys) + Shift, Message.XPos, Message.YPos);
}

void TControl::DoMouseUp(TWMMouse& Message, TMouseButton Button) {
    if (!FControlStyle.Contains(csNoStdEvents))
        MouseUp(Button, KeysToShiftState(Message.Keys), Message.XPos, Message.YPos);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Click() {
    // An explicit handler wins over the action's.
    if (OnClick) {
        OnClick(this);
        return;
    }
#if VCL_EDITION >= 4
    // The action runs only for a control without an OnClick of its own, and not while designing.
    if (FActionLink && !ComponentState().Contains(csDesigning)) FActionLink->Execute(this);
#endif
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

// Capture and csClicked are set before the event runs. A handler that calls BeginDrag then leads
// to WMCancelMode, which must find both in place to end the press without a click.
void TControl::WMLButtonDown(TWMLButtonDown& Message) {
    SendCancelMode(this);
    DefaultHandler(Message.Message);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    if (FControlStyle.Contains(csClickEvents)) FControlState << csClicked;
    DoMouseDown(Message, mbLeft, {});
}

// No csClicked here: only the left button leads to Click().
void TControl::WMRButtonDown(TWMRButtonDown& Message) {
    SendCancelMode(this);
    DefaultHandler(Message.Message);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    DoMouseDown(Message, mbRight, {});
}

void TControl::WMMButtonDown(TWMMButtonDown& Message) {
    SendCancelMode(this);
    DefaultHandler(Message.Message);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    DoMouseDown(Message, mbMiddle, {});
}

void TControl::WMLButtonDblClk(TWMLButtonDblClk& Message) {
    SendCancelMode(this);
    DefaultHandler(Message.Message);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    // DblClick() stands in for arming csClicked, so the release that follows gives no second
    // Click(). A double click thus runs as Click on the first release, DblClick on the second
    // press and nothing but MouseUp on the last release.
    if (FControlStyle.Contains(csClickEvents)) DblClick();
    DoMouseDown(Message, mbLeft, {ssDouble});
}

void TControl::WMRButtonDblClk(TWMRButtonDblClk& Message) {
    SendCancelMode(this);
    DefaultHandler(Message.Message);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    DoMouseDown(Message, mbRight, {ssDouble});
}

void TControl::WMMButtonDblClk(TWMMButtonDblClk& Message) {
    SendCancelMode(this);
    DefaultHandler(Message.Message);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    DoMouseDown(Message, mbMiddle, {ssDouble});
}

void TControl::WMLButtonUp(TWMLButtonUp& Message) {
    DefaultHandler(Message.Message);
    // Capture brought the release here even from outside the control, which is why the position is
    // checked below.
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
    if (FControlState.Contains(csClicked)) {
        // Cleared before Click(), so that a release arriving while the handler runs cannot click
        // again.
        FControlState >> csClicked;
        // A press that is dragged off the control is taken back: at a width of 75, a release at X
        // = 80 gives no click, though MouseUp still follows.
        if (GetClientRect().Contains(Message.Pos())) Click();
    }
    DoMouseUp(Message, mbLeft);
}

void TControl::WMRButtonUp(TWMRButtonUp& Message) {
    DefaultHandler(Message.Message);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
    DoMouseUp(Message, mbRight);
}

void TControl::WMMButtonUp(TWMMButtonUp& Message) {
    DefaultHandler(Message.Message);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
    DoMouseUp(Message, mbMiddle);
}

void TControl::WMMouseMove(TWMMouseMove& Message) {
    DefaultHandler(Message.Message);
    if (!FControlStyle.Contains(csNoStdEvents))
        MouseMove(KeysToShiftState(Message.Keys), Message.XPos, Message.YPos);
}

void TControl::WMCancelMode(TWMCancelMode& Message) {
    if (MouseCapture()) {
        // Capture goes first, then the made-up release runs through the whole window procedure:
        // WndProc clears csLButtonDown, and WMLButtonUp drops csClicked because -1, -1 lies
        // outside the client area.
        SetMouseCapture(false);
        // The press ends away from every control: no click.
        if (FControlState.Contains(csLButtonDown))
            Perform(WM_LBUTTONUP, 0, PointToLParam({-1, -1}));
    } else {
        FControlState >> csLButtonDown;
    }
    DefaultHandler(Message.Message);
}

void TControl::WMWindowPosChanged(TWMWindowPosChanged& Message) {
    DefaultHandler(Message.Message);
}

void TControl::WMContextMenu(TWMContextMenu& Message) {
    // A result other than 0 means that the message has been answered already, so a second menu
    // does not open.
    if (Message.Result != 0 || ComponentState().Contains(csDesigning)) return;
    TPoint Pt = Message.Pos();
    // Windows sends -1, -1 when the menu was asked for by key. There is no mouse point to test
    // then, and the menu opens at the control's top left corner.
    bool FromKeyboard = Pt.X == -1 && Pt.Y == -1;
    if (!FromKeyboard && !GetClientRect().Contains(ScreenToClient(Pt))) {
        DefaultHandler(Message.Message);
        return;
    }
    TPopupMenu* Menu = FPopupMenu;
    if (Menu && Menu->AutoPopup()) {
        SendCancelMode(nullptr);
        // Set before Popup(), so that code run by the menu can tell which control it was opened
        // for.
        Menu->SetPopupComponent(this);
        if (FromKeyboard) Pt = ClientToScreen({0, 0});
        Menu->Popup(Pt.X, Pt.Y);
        Message.Result = 1;
        return;
    }
    DefaultHandler(Message.Message);
}

// ---- notifications ----

void TControl::CMEnabledChanged(TMessage&) {
    Invalidate();
}

void TControl::CMVisibleChanged(TMessage&) {
    // A designer shows hidden controls as well, so a change matters there only with
    // csNoDesignVisible. The first argument is true even for a control just hidden, since its old
    // area must be repainted. Opacity counts only while visible: a hidden control no longer covers
    // its background, which must be erased.
    if (!ComponentState().Contains(csDesigning) || FControlStyle.Contains(csNoDesignVisible))
        InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque));
}

void TControl::CMColorChanged(TMessage&) {
    Invalidate();
}

void TControl::CMFontChanged(TMessage&) {
    Invalidate();
}

void TControl::CMTextChanged(TMessage& Message) {
    // Ends in the default case of DefaultHandler: TControl does not repaint by itself when its
    // text changes.
    DefaultHandler(Message);
}

void TControl::CMCursorChanged(TMessage& Message) {
    DefaultHandler(Message);
}

void TControl::CMParentColorChanged(TMessage& Message) {
    if (!FParentColor) return;
    // With WParam set, the sender gives the colour in LParam. With 0 it is read from the parent,
    // so FParent must not be null.
    SetColor(Message.WParam ? static_cast<TColor>(Message.LParam) : FParent->FColor);
    // Set again after the setter, so that a colour taken from the parent does not end the
    // following of the parent.
    FParentColor = true;
}

void TControl::CMParentFontChanged(TMessage& Message) {
    if (!FParentFont) return;
    // As with the colour, but LParam holds a pointer to the font.
    SetFont(Message.WParam ? reinterpret_cast<TFont*>(Message.LParam) : FParent->Font());
    FParentFont = true;
}

void TControl::CMParentShowHintChanged(TMessage&) {
    if (!FParentShowHint) return;
    SetShowHint(FParent->FShowHint);
    FParentShowHint = true;
}

void TControl::CMShowHintChanged(TMessage& Message) {
    DefaultHandler(Message);
}

void TControl::CMBiDiModeChanged(TMessage&) {
    Invalidate();
}

void TControl::CMParentBiDiModeChanged(TMessage&) {
    if (!FParentBiDiMode) return;
    SetBiDiMode(FParent->FBiDiMode);
    FParentBiDiMode = true;
}

// Zero parameters make each handler read from FParent, so a parent must be set by now. Attributes
// whose follow flag is off keep their own value.
void TControl::InheritParentAttributes() {
    Perform(CM_PARENTCOLORCHANGED, 0, 0);
    Perform(CM_PARENTFONTCHANGED, 0, 0);
    Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
    // TControl has no route for this message, so it has an effect only where a derived class
    // handles it.
    Perform(CM_PARENTCTL3DCHANGED, 0, 0);
}

void TControl::CMSysColorChange(TMessage& Message) {
    DefaultHandler(Message);
}

void TControl::CMDpiChanged(TMessage& Message) {
    DefaultHandler(Message);
}

void TControl::CMMouseEnter(TMessage& Message) {
    DefaultHandler(Message);
}

void TControl::CMMouseLeave(TMessage& Message) {
    DefaultHandler(Message);
}

void TControl::CMHitTest(TCMHitTest& Message) {
    // Every point counts as part of the control; the position is not looked at.
    Message.Result = HTCLIENT;
}

void TControl::CMDialogKey(TCMDialogKey& Message) {
    DefaultHandler(Message.Message);
}

void TControl::CMDialogChar(TCMDialogChar& Message) {
    DefaultHandler(Message.Message);
}

void TControl::CMCancelMode(TCMCancelMode& Message) {
    DefaultHandler(Message.Message);
}
void TControl::CMHintShow(TCMHintShow& Message) {
    DefaultHandler(Message.Message);
}

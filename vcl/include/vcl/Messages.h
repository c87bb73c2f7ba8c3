#pragma once
// Window messages as the controls see them: the raw message, typed views of its parameters, and
// the class library's own notifications.
#include "vcl/Types.h"

#include <windows.h>

#include <cstdint>

// One message on its way through a control's WindowProc. Result is what the window procedure
// returns to the sender.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;

    WORD WParamLo() const { return LOWORD(WParam); }
    WORD WParamHi() const { return HIWORD(WParam); }
    WORD LParamLo() const { return LOWORD(LParam); }
    WORD LParamHi() const { return HIWORD(LParam); }
};

// A point packed into a message parameter: two signed 16-bit halves, x in the low one.
inline TPoint SmallPointToPoint(LPARAM Value) {
    return {static_cast<short>(LOWORD(Value)), static_cast<short>(HIWORD(Value))};
}
inline LPARAM PointToLParam(TPoint P) {
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(P.X), static_cast<WORD>(P.Y)));
}

// ---- the class library's notifications ----

inline constexpr UINT CM_BASE = 0xB000;
inline constexpr UINT CM_ACTIVATE = CM_BASE + 0;
inline constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
inline constexpr UINT CM_GOTFOCUS = CM_BASE + 2;
inline constexpr UINT CM_LOSTFOCUS = CM_BASE + 3;
inline constexpr UINT CM_CANCELMODE = CM_BASE + 4;
inline constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
inline constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
inline constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
inline constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
inline constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
inline constexpr UINT CM_HITTEST = CM_BASE + 10;
inline constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
inline constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
inline constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
inline constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
inline constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
inline constexpr UINT CM_TEXTCHANGED = CM_BASE + 16;
inline constexpr UINT CM_MOUSEENTER = CM_BASE + 17;
inline constexpr UINT CM_MOUSELEAVE = CM_BASE + 18;
inline constexpr UINT CM_MENUCHANGED = CM_BASE + 19;
inline constexpr UINT CM_APPKEYDOWN = CM_BASE + 20;
inline constexpr UINT CM_APPSYSCOMMAND = CM_BASE + 21;
inline constexpr UINT CM_BUTTONPRESSED = CM_BASE + 22;
inline constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 23;
inline constexpr UINT CM_ENTER = CM_BASE + 24;
inline constexpr UINT CM_EXIT = CM_BASE + 25;
inline constexpr UINT CM_ICONCHANGED = CM_BASE + 26;
inline constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 27;
inline constexpr UINT CM_RELEASE = CM_BASE + 28;
inline constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 29;
inline constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 30;
inline constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 31;
inline constexpr UINT CM_WININICHANGE = CM_BASE + 32;
inline constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 33;
inline constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 34;
inline constexpr UINT CM_CHILDKEY = CM_BASE + 35;
inline constexpr UINT CM_HINTSHOW = CM_BASE + 36;
inline constexpr UINT CM_RECREATEWND = CM_BASE + 37;
inline constexpr UINT CM_INVALIDATE = CM_BASE + 38;
inline constexpr UINT CM_CONTROLCHANGE = CM_BASE + 39;
inline constexpr UINT CM_CHANGED = CM_BASE + 40;
inline constexpr UINT CM_ACTIONUPDATE = CM_BASE + 41;
inline constexpr UINT CM_ACTIONEXECUTE = CM_BASE + 42;
inline constexpr UINT CM_MOUSEWHEEL = CM_BASE + 43;
// A drag over a control: WParam is a TDragMessage, LParam a TDragRec (Controls.h).
inline constexpr UINT CM_DRAG = CM_BASE + 44;
inline constexpr UINT CM_BIDIMODECHANGED = CM_BASE + 45;
inline constexpr UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 46;
inline constexpr UINT CM_CTL3DCHANGED = CM_BASE + 47;
inline constexpr UINT CM_PARENTCTL3DCHANGED = CM_BASE + 48;
// Sent to a windowed control for a graphic child (LParam): the number of the part its
// accessible object counts the child as, 0 when it counts none.
inline constexpr UINT CM_ACCESSIBLEPART = CM_BASE + 80;
// First number free for components' own notifications.
inline constexpr UINT CM_LAST = CM_BASE + 0x100;

// Notifications a parent reflects back to the child control they concern (WM_COMMAND becomes
// CN_COMMAND, ...), and the keyboard messages the application sends before dispatching.
inline constexpr UINT CN_BASE = 0xBC00;
inline constexpr UINT CN_CHARTOITEM = CN_BASE + WM_CHARTOITEM;
inline constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
inline constexpr UINT CN_COMPAREITEM = CN_BASE + WM_COMPAREITEM;
inline constexpr UINT CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN;
inline constexpr UINT CN_CTLCOLORDLG = CN_BASE + WM_CTLCOLORDLG;
inline constexpr UINT CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
inline constexpr UINT CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX;
inline constexpr UINT CN_CTLCOLORMSGBOX = CN_BASE + WM_CTLCOLORMSGBOX;
inline constexpr UINT CN_CTLCOLORSCROLLBAR = CN_BASE + WM_CTLCOLORSCROLLBAR;
inline constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;
inline constexpr UINT CN_DELETEITEM = CN_BASE + WM_DELETEITEM;
inline constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
inline constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
inline constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;
inline constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;
inline constexpr UINT CN_VKEYTOITEM = CN_BASE + WM_VKEYTOITEM;
inline constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;
inline constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
inline constexpr UINT CN_KEYUP = CN_BASE + WM_KEYUP;
inline constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;
inline constexpr UINT CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
inline constexpr UINT CN_SYSKEYUP = CN_BASE + WM_SYSKEYUP;
inline constexpr UINT CN_SYSCHAR = CN_BASE + WM_SYSCHAR;

// ---- typed views ----
// A view refers to its message: fields that are a whole parameter are references (a handler
// may change them before passing the message on); packed fields are decoded copies.

struct TMessageView {
    explicit TMessageView(TMessage& M) : Message(M), Msg(M.Msg), Result(M.Result) {}
    TMessage& Message;
    UINT& Msg;
    LRESULT& Result;
};

// WM_MOUSEMOVE, WM_xBUTTONDOWN/UP/DBLCLK: client coordinates.
struct TWMMouse : TMessageView {
    explicit TWMMouse(TMessage& M)
        : TMessageView(M), Keys(M.WParam), XPos(static_cast<short>(LOWORD(M.LParam))),
          YPos(static_cast<short>(HIWORD(M.LParam))) {}
    WPARAM& Keys;
    const int XPos;
    const int YPos;
    TPoint Pos() const { return {XPos, YPos}; }
};
using TWMMouseMove = TWMMouse;
using TWMLButtonDown = TWMMouse;
using TWMLButtonUp = TWMMouse;
using TWMLButtonDblClk = TWMMouse;
using TWMRButtonDown = TWMMouse;
using TWMRButtonUp = TWMMouse;
using TWMRButtonDblClk = TWMMouse;
using TWMMButtonDown = TWMMouse;
using TWMMButtonUp = TWMMouse;
using TWMMButtonDblClk = TWMMouse;

// WM_MOUSEWHEEL: screen coordinates.
struct TWMMouseWheel : TMessageView {
    explicit TWMMouseWheel(TMessage& M)
        : TMessageView(M), Keys(LOWORD(M.WParam)), WheelDelta(static_cast<short>(HIWORD(M.WParam))),
          XPos(static_cast<short>(LOWORD(M.LParam))), YPos(static_cast<short>(HIWORD(M.LParam))) {}
    const int Keys;
    const int WheelDelta;
    const int XPos;
    const int YPos;
};

// WM_NCMOUSEMOVE, WM_NCxBUTTONDOWN/UP/DBLCLK: a hit-test code and screen coordinates.
struct TWMNCMouse : TMessageView {
    explicit TWMNCMouse(TMessage& M)
        : TMessageView(M), HitTest(M.WParam), XCursor(static_cast<short>(LOWORD(M.LParam))),
          YCursor(static_cast<short>(HIWORD(M.LParam))) {}
    WPARAM& HitTest;
    const int XCursor;
    const int YCursor;
    TPoint Pos() const { return {XCursor, YCursor}; }
};
using TWMNCMouseMove = TWMNCMouse;
using TWMNCLButtonDown = TWMNCMouse;
using TWMNCLButtonUp = TWMNCMouse;
using TWMNCLButtonDblClk = TWMNCMouse;
using TWMNCRButtonDown = TWMNCMouse;
using TWMNCRButtonUp = TWMNCMouse;

// WM_NCHITTEST: screen coordinates; Result is the HT... code.
struct TWMNCHitTest : TMessageView {
    explicit TWMNCHitTest(TMessage& M)
        : TMessageView(M), XPos(static_cast<short>(LOWORD(M.LParam))),
          YPos(static_cast<short>(HIWORD(M.LParam))) {}
    const int XPos;
    const int YPos;
    TPoint Pos() const { return {XPos, YPos}; }
};

// CM_HITTEST: client coordinates; a non-zero Result means the point belongs to the control.
using TCMHitTest = TWMNCHitTest;

// WM_NCCALCSIZE. Without CalcValidRects the parameter is a single rectangle, which is the first
// member of NCCALCSIZE_PARAMS, so CalcSize_Params->rgrc[0] serves both cases.
struct TWMNCCalcSize : TMessageView {
    explicit TWMNCCalcSize(TMessage& M)
        : TMessageView(M), CalcValidRects(M.WParam != 0),
          CalcSize_Params(reinterpret_cast<NCCALCSIZE_PARAMS*>(M.LParam)) {}
    const bool CalcValidRects;
    NCCALCSIZE_PARAMS* const CalcSize_Params;
};

// WM_NCPAINT: the update region (screen coordinates), or 1 for the whole window.
struct TWMNCPaint : TMessageView {
    explicit TWMNCPaint(TMessage& M) : TMessageView(M), RGN(M.WParam) {}
    WPARAM& RGN;
    HRGN Rgn() const { return reinterpret_cast<HRGN>(RGN); }
};

struct TWMNCActivate : TMessageView {
    explicit TWMNCActivate(TMessage& M) : TMessageView(M), Active(M.WParam) {}
    WPARAM& Active;
};

// WM_PAINT; a non-zero DC asks for painting into that context without a paint cycle.
struct TWMPaint : TMessageView {
    explicit TWMPaint(TMessage& M) : TMessageView(M), DCParam(M.WParam) {}
    WPARAM& DCParam;
    HDC DC() const { return reinterpret_cast<HDC>(DCParam); }
};

struct TWMEraseBkgnd : TMessageView {
    explicit TWMEraseBkgnd(TMessage& M) : TMessageView(M), DC(reinterpret_cast<HDC>(M.WParam)) {}
    const HDC DC;
};

// WM_PRINT and WM_PRINTCLIENT.
struct TWMPrint : TMessageView {
    explicit TWMPrint(TMessage& M)
        : TMessageView(M), DC(reinterpret_cast<HDC>(M.WParam)), Flags(M.LParam) {}
    const HDC DC;
    LPARAM& Flags;
};
using TWMPrintClient = TWMPrint;

struct TWMSize : TMessageView {
    explicit TWMSize(TMessage& M)
        : TMessageView(M), SizeType(M.WParam), Width(LOWORD(M.LParam)), Height(HIWORD(M.LParam)) {}
    WPARAM& SizeType;
    const int Width;
    const int Height;
};

struct TWMMove : TMessageView {
    explicit TWMMove(TMessage& M)
        : TMessageView(M), XPos(static_cast<short>(LOWORD(M.LParam))),
          YPos(static_cast<short>(HIWORD(M.LParam))) {}
    const int XPos;
    const int YPos;
};

// WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED; the record may be changed while changing. A
// graphic control's own notice of new bounds comes without a record (WindowPos is nil).
struct TWMWindowPosMsg : TMessageView {
    explicit TWMWindowPosMsg(TMessage& M)
        : TMessageView(M), WindowPos(reinterpret_cast<WINDOWPOS*>(M.LParam)) {}
    WINDOWPOS* const WindowPos;
};
using TWMWindowPosChanging = TWMWindowPosMsg;
using TWMWindowPosChanged = TWMWindowPosMsg;

struct TWMGetMinMaxInfo : TMessageView {
    explicit TWMGetMinMaxInfo(TMessage& M)
        : TMessageView(M), MinMaxInfo(reinterpret_cast<MINMAXINFO*>(M.LParam)) {}
    MINMAXINFO* const MinMaxInfo;
};

// WM_ACTIVATE: Active is WA_INACTIVE, WA_ACTIVE or WA_CLICKACTIVE.
struct TWMActivate : TMessageView {
    explicit TWMActivate(TMessage& M)
        : TMessageView(M), Active(LOWORD(M.WParam)), Minimized(HIWORD(M.WParam) != 0),
          ActiveWindow(reinterpret_cast<HWND>(M.LParam)) {}
    const int Active;
    const bool Minimized;
    // The window losing or gaining the activation in exchange.
    const HWND ActiveWindow;
};

struct TWMActivateApp : TMessageView {
    explicit TWMActivateApp(TMessage& M)
        : TMessageView(M), Active(M.WParam != 0), ThreadId(static_cast<DWORD>(M.LParam)) {}
    const bool Active;
    const DWORD ThreadId;
};

// WM_MOUSEACTIVATE; Result is one of the MA_... codes.
struct TWMMouseActivate : TMessageView {
    explicit TWMMouseActivate(TMessage& M)
        : TMessageView(M), TopLevel(reinterpret_cast<HWND>(M.WParam)),
          HitTestCode(static_cast<short>(LOWORD(M.LParam))), MouseMsg(HIWORD(M.LParam)) {}
    const HWND TopLevel;
    const int HitTestCode;
    const UINT MouseMsg;
};

struct TWMSetCursor : TMessageView {
    explicit TWMSetCursor(TMessage& M)
        : TMessageView(M), CursorWnd(reinterpret_cast<HWND>(M.WParam)),
          HitTest(static_cast<short>(LOWORD(M.LParam))), MouseMsg(HIWORD(M.LParam)) {}
    const HWND CursorWnd;
    const int HitTest;
    const UINT MouseMsg;
};

// WM_SETFOCUS and WM_KILLFOCUS: the window losing, or receiving, the focus.
struct TWMFocus : TMessageView {
    explicit TWMFocus(TMessage& M)
        : TMessageView(M), FocusedWnd(reinterpret_cast<HWND>(M.WParam)) {}
    const HWND FocusedWnd;
};
using TWMSetFocus = TWMFocus;
using TWMKillFocus = TWMFocus;

// WM_KEYDOWN, WM_KEYUP, WM_CHAR and their system forms; also CM_DIALOGKEY, CM_DIALOGCHAR,
// CM_WANTSPECIALKEY and the CN_ keyboard messages. Setting CharCode to 0 eats the key.
struct TWMKey : TMessageView {
    explicit TWMKey(TMessage& M) : TMessageView(M), CharCode(M.WParam), KeyData(M.LParam) {}
    WPARAM& CharCode;
    LPARAM& KeyData;
};
using TWMKeyDown = TWMKey;
using TWMKeyUp = TWMKey;
using TWMChar = TWMKey;
using TWMSysKeyDown = TWMKey;
using TWMSysKeyUp = TWMKey;
using TWMSysChar = TWMKey;
using TCMDialogKey = TWMKey;
using TCMDialogChar = TWMKey;
using TCMWantSpecialKey = TWMKey;

struct TWMCommand : TMessageView {
    explicit TWMCommand(TMessage& M)
        : TMessageView(M), ItemID(LOWORD(M.WParam)), NotifyCode(HIWORD(M.WParam)),
          Ctl(reinterpret_cast<HWND>(M.LParam)) {}
    const WORD ItemID;
    const WORD NotifyCode;
    const HWND Ctl;
};

struct TWMNotify : TMessageView {
    explicit TWMNotify(TMessage& M)
        : TMessageView(M), IDCtrl(static_cast<int>(M.WParam)),
          NMHdr(reinterpret_cast<NMHDR*>(M.LParam)) {}
    const int IDCtrl;
    NMHDR* const NMHdr;
};

// WM_CTLCOLOR...: Result is the brush to paint the child with.
struct TWMCtlColor : TMessageView {
    explicit TWMCtlColor(TMessage& M)
        : TMessageView(M), ChildDC(reinterpret_cast<HDC>(M.WParam)),
          ChildWnd(reinterpret_cast<HWND>(M.LParam)) {}
    const HDC ChildDC;
    const HWND ChildWnd;
};

// WM_SYSCOMMAND: compare CmdType & 0xFFF0 with the SC_ codes.
struct TWMSysCommand : TMessageView {
    explicit TWMSysCommand(TMessage& M)
        : TMessageView(M), CmdType(M.WParam), XPos(static_cast<short>(LOWORD(M.LParam))),
          YPos(static_cast<short>(HIWORD(M.LParam))) {}
    WPARAM& CmdType;
    const int XPos;
    const int YPos;
};

// WM_CONTEXTMENU: screen coordinates, (-1, -1) when raised from the keyboard.
struct TWMContextMenu : TMessageView {
    explicit TWMContextMenu(TMessage& M)
        : TMessageView(M), hWnd(reinterpret_cast<HWND>(M.WParam)),
          XPos(static_cast<short>(LOWORD(M.LParam))), YPos(static_cast<short>(HIWORD(M.LParam))) {}
    const HWND hWnd;
    const int XPos;
    const int YPos;
    TPoint Pos() const { return {XPos, YPos}; }
};

struct TWMEnable : TMessageView {
    explicit TWMEnable(TMessage& M) : TMessageView(M), Enabled(M.WParam != 0) {}
    const bool Enabled;
};

struct TWMShowWindow : TMessageView {
    explicit TWMShowWindow(TMessage& M)
        : TMessageView(M), Show(M.WParam != 0), Status(static_cast<int>(M.LParam)) {}
    const bool Show;
    const int Status;
};

// WM_MDIACTIVATE as an MDI child receives it.
struct TWMMDIActivate : TMessageView {
    explicit TWMMDIActivate(TMessage& M)
        : TMessageView(M), DeactiveWnd(reinterpret_cast<HWND>(M.WParam)),
          ActiveWnd(reinterpret_cast<HWND>(M.LParam)) {}
    const HWND DeactiveWnd;
    const HWND ActiveWnd;
};

struct TWMCancelMode : TMessageView {
    using TMessageView::TMessageView;
};
using TWMClose = TWMCancelMode;
using TWMDestroy = TWMCancelMode;
using TWMNCDestroy = TWMCancelMode;
using TWMGetDlgCode = TWMCancelMode;
using TWMQueryEndSession = TWMCancelMode;

class TControl;
class TWinControl;

// CM_CONTROLLISTCHANGE and CM_CONTROLCHANGE: a child about to be inserted or removed.
struct TCMControlListChange : TMessageView {
    explicit TCMControlListChange(TMessage& M)
        : TMessageView(M), Control(reinterpret_cast<TControl*>(M.WParam)),
          Inserting(M.LParam != 0) {}
    TControl* const Control;
    const bool Inserting;
};
using TCMControlChange = TCMControlListChange;

// CM_FOCUSCHANGED: the control that received the focus.
struct TCMFocusChanged : TMessageView {
    explicit TCMFocusChanged(TMessage& M)
        : TMessageView(M), Sender(reinterpret_cast<TWinControl*>(M.LParam)) {}
    TWinControl* const Sender;
};

// CM_CANCELMODE: the control that caused it (it keeps its mouse mode).
struct TCMCancelMode : TMessageView {
    explicit TCMCancelMode(TMessage& M)
        : TMessageView(M), Sender(reinterpret_cast<TControl*>(M.LParam)) {}
    TControl* const Sender;
};

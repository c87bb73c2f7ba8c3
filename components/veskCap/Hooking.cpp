// The two places the caption takes the form's messages from: the window procedure of the form's
// window, and the form's WindowProc. Whatever it does not consume goes on to what it replaced.
#include "veskCap.h"

#include "Accessible.h"
#include "Picture.h"

#include "vcl/GdiGuards.h"

#include <algorithm>
#include <cstring>

namespace {

// Posted to the form's window once per burst of activation messages.
UINT ActivationPaintMessage() {
    static const UINT Message = RegisterWindowMessageA("VeskCaptionActivationPaint");
    return Message;
}

} // namespace

// ---- installing and removing ----

void TVeskCaption::HookWindowProc() {
    FOldWndProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(FFormHandle, GWLP_WNDPROC));
    FObjectInstance = MakeObjectInstance([this](TMessage& Msg) { VeskCaptionWindowProc(Msg); });
    SetWindowLongPtrA(FFormHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FObjectInstance));
}

void TVeskCaption::UnHookWindowProc() {
    if (!FObjectInstance) return;
    if (FFormHandle)
        SetWindowLongPtrA(FFormHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FOldWndProc));
    FreeObjectInstance(FObjectInstance);
    FObjectInstance = nullptr;
    FOldWndProc = nullptr;
}

void TVeskCaption::SaveStyleAndClearSysmenu() {
    FSavedStyle = static_cast<DWORD>(GetWindowLongA(FFormHandle, GWL_STYLE));
    // The system makes a window's system menu only while it has the system-menu style: have it
    // made now, the caption shows it later.
    GetSystemMenu(FFormHandle, FALSE);
    if (!Designing()) SetStyle(FSavedStyle & ~WS_SYSMENU);
}

void TVeskCaption::SetStyle(DWORD Style) {
    // Shown, minimized, maximized and enabled are the window's state now, not the saved one.
    constexpr DWORD State = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED;
    const auto Now = static_cast<DWORD>(GetWindowLongA(FFormHandle, GWL_STYLE));
    SetWindowLongA(FFormHandle, GWL_STYLE, static_cast<LONG>((Style & ~State) | (Now & State)));
}

// A form that makes its window anew (a border change, RecreateWnd) gets the caption again.
void TVeskCaption::TakeOverWindow() {
    FFormHandle = FForm->Handle();
    FSavedBorderIcons = FForm->BorderIcons();
    HookWindowProc();
    SaveStyleAndClearSysmenu();
}

void TVeskCaption::CallOldWindowProc(TMessage& Msg) {
    Msg.Result = CallWindowProcA(FOldWndProc, FFormHandle, Msg.Msg, Msg.WParam, Msg.LParam);
}

// ---- the replacement procedures ----

void TVeskCaption::VeskCaptionFormWindowProc(TMessage& Msg) {
    // A frame keeps its window's own text.
    const bool Frame = FForm->FormStyle() == fsMDIForm;
    const bool Text = Msg.Msg == WM_SETTEXT || Msg.Msg == WM_GETTEXT || Msg.Msg == WM_GETTEXTLENGTH;
    if (Text && !Frame) {
        VeskCaptionWindowProc(Msg);
        return;
    }
    FOldFormWindowProc(Msg);
    if (Msg.Msg == WM_CREATE && !FFormHandle)
        TakeOverWindow();
    else if (Msg.Msg == WM_SETTEXT)
        Repaint();
}

void TVeskCaption::VeskCaptionWindowProc(TMessage& Msg) {
    switch (Msg.Msg) {
    case WM_NCDESTROY:
        CallOldWindowProc(Msg);
        UnHookWindowProc();
        FFormHandle = nullptr;
        FActivationPaintPosted = false;
        break;
    case WM_ACTIVATE:
        WMActivate(Msg);
        break;
    case WM_SETTEXT:
        WMSetText(Msg);
        break;
    case WM_GETTEXT:
        WMGetText(Msg);
        break;
    case WM_GETTEXTLENGTH:
        Msg.Result = static_cast<LRESULT>(FCaptionText.size());
        break;
    case WM_NCPAINT:
        WMNCPaint(Msg);
        break;
    case WM_NCACTIVATE:
        WMNCActivate(Msg);
        break;
    case WM_COMMAND:
        WMCommand(Msg);
        break;
    case WM_SYSCOMMAND:
        WMSysCommand(Msg);
        break;
    case WM_GETOBJECT:
        WMGetObject(Msg);
        break;
    case WM_RBUTTONUP:
        FRightPressPending = false;
        CallOldWindowProc(Msg);
        break;
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
    case WM_DISPLAYCHANGE:
    case WM_DPICHANGED:
    case WM_THEMECHANGED:
        // The metrics, the buttons' faces and the system colours may be different now.
        ForgetSystemLook();
        CallOldWindowProc(Msg);
        break;
    default:
        if (Msg.Msg >= WM_NCMOUSEMOVE && Msg.Msg <= WM_NCMBUTTONDBLCLK) {
            WMNCMouseMessages(Msg);
        } else if (Msg.Msg == ActivationPaintMessage()) {
            FActivationPaintPosted = false;
            Paint(FActivationLook);
        } else if (Msg.Msg == CaptionAccessibleActionMessage()) {
            RunAccessibleAction(static_cast<int>(Msg.WParam));
        } else {
            CallOldWindowProc(Msg);
        }
    }
}

// ---- message handlers ----

void TVeskCaption::WMActivate(TMessage& Msg) {
    // The default activation draws the system's caption again: paint after it.
    CallOldWindowProc(Msg);
    PostActivationPaint(LOWORD(Msg.WParam) != WA_INACTIVE);
}

void TVeskCaption::PostActivationPaint(bool Active) {
    FActivationLook = Active;
    if (FActivationPaintPosted || !FFormHandle) return;
    FActivationPaintPosted = PostMessageA(FFormHandle, ActivationPaintMessage(), 0, 0) != FALSE;
}

void TVeskCaption::WMSetText(TMessage& Msg) {
    const char* Text = reinterpret_cast<const char*>(Msg.LParam);
    FCaptionText = Text ? Text : "";
    Repaint();
    Msg.Result = 1;
}

void TVeskCaption::WMGetText(TMessage& Msg) {
    Msg.Result = 0;
    if (Msg.WParam == 0) return;
    const std::size_t Count = std::min<std::size_t>(Msg.WParam - 1, FCaptionText.size());
    char* Buffer = reinterpret_cast<char*>(Msg.LParam);
    std::memcpy(Buffer, FCaptionText.data(), Count);
    Buffer[Count] = '\0';
    Msg.Result = static_cast<LRESULT>(Count);
}

void TVeskCaption::WMNCPaint(TMessage& Msg) {
    Paint(WindowIsActive());
    // The system paints borders, menu bar and scroll bars, not the caption.
    TRegionHandle Outside = RegionOutsideCaption(reinterpret_cast<HRGN>(Msg.WParam));
    TMessage Rest = Msg;
    if (Outside) Rest.WParam = reinterpret_cast<WPARAM>(Outside.Handle());
    CallOldWindowProc(Rest);
    Msg.Result = Rest.Result;
}

TRegionHandle TVeskCaption::RegionOutsideCaption(HRGN Update) {
    RECT W;
    if (!GetWindowRect(FFormHandle, &W)) return TRegionHandle();
    try {
        TWindowDC Window(FFormHandle);
        HDC DC = Window.DC();
        TRegionHandle Region(CreateRectRgnIndirect(&W));
        // The message names no region (1: the whole window): the whole window it is.
        if (SelectClipRgn(DC, Update) == ERROR) SelectClipRgn(DC, Region.Handle());
        OffsetClipRgn(DC, -W.left, -W.top);
        ExcludeClipRect(DC, FGeometry.CaptionRect.Left, FGeometry.CaptionRect.Top,
                        FGeometry.CaptionRect.Right, FGeometry.CaptionRect.Bottom);
        OffsetClipRgn(DC, W.left, W.top);
        GetClipRgn(DC, Region.Handle());
        return Region;
    } catch (const EOutOfResources&) {
        return TRegionHandle();
    }
}

void TVeskCaption::WMNCActivate(TMessage& Msg) {
    if (Msg.WParam) CallOldWindowProc(Msg);
    PostActivationPaint(Msg.WParam != 0);
    Msg.Result = 1;
}

void TVeskCaption::WMCommand(TMessage& Msg) {
    switch (Msg.WParam) {
    case SC_SIZE:
    case SC_MOVE:
    case SC_MINIMIZE:
    case SC_MAXIMIZE:
    case SC_CLOSE:
    case SC_RESTORE:
        break;
    default:
        CallOldWindowProc(Msg);
        return;
    }
    POINT Cursor;
    GetCursorPos(&Cursor);
    HWND Target = FFormHandle;
    if (FForm->FormStyle() == fsMDIForm) {
        // The frame's menu bar shows a minimized or maximized child's commands.
        TCustomForm* Child = FForm->ActiveMDIChild();
        if (Child && Child->HandleAllocated() &&
            (IsIconic(Child->Handle()) || IsZoomed(Child->Handle())) &&
            !FGeometry.CaptionRect.Contains(WindowPoint(MAKELPARAM(Cursor.x, Cursor.y))))
            Target = Child->Handle();
    }
    SendMessageA(Target, WM_SYSCOMMAND, Msg.WParam, MAKELPARAM(Cursor.x, Cursor.y));
}

bool TVeskCaption::IsKeyboardSystemMenu(const TMessage& Msg) const {
    if ((Msg.WParam & 0xFFF0) != SC_KEYMENU) return false;
    // An MDI child hears of Alt+- (the system may pass it on as a space); Alt+Space goes to
    // the frame.
    return Msg.LParam == ' ' || (IsMDIChild() && Msg.LParam == '-');
}

void TVeskCaption::WMSysCommand(TMessage& Msg) {
    // Without the system-menu style the system opens no menu for the keys: ours opens instead.
    if (IsKeyboardSystemMenu(Msg)) {
        HMENU Menu;
        VeskGetMenu(Menu);
        TrackSystemMenu(Menu);
        return;
    }
    if (!IsMDIChild()) {
        CallOldWindowProc(Msg);
        return;
    }
    // A maximized child has the system-menu style (the frame's menu bar shows its icon and
    // buttons); a child in the normal state has not.
    const bool WasMaximized = IsZoomed(FFormHandle) != FALSE;
    if (Msg.WParam == SC_MAXIMIZE || (Msg.WParam == SC_RESTORE && IsIconic(FFormHandle)))
        RestoreSysmenuStyle();
    CallOldWindowProc(Msg);
    if (!FFormHandle) return;
    if ((Msg.WParam == SC_MINIMIZE && WasMaximized) ||
        (Msg.WParam == SC_RESTORE && !IsZoomed(FFormHandle)))
        DeleteSysmenuStyle();
}

void TVeskCaption::SetStyleKeepingPlacement(DWORD Style) {
    WINDOWPLACEMENT Placement{};
    Placement.length = sizeof(Placement);
    GetWindowPlacement(FFormHandle, &Placement);
    if (!Designing()) SetStyle(Style);
    SetWindowPlacement(FFormHandle, &Placement);
}

void TVeskCaption::RestoreSysmenuStyle() {
    SetStyleKeepingPlacement(FSavedStyle);
}

void TVeskCaption::DeleteSysmenuStyle() {
    SetStyleKeepingPlacement(FSavedStyle & ~WS_SYSMENU);
}

TPoint TVeskCaption::WindowPoint(LPARAM ScreenPoint) const {
    TPoint P = SmallPointToPoint(ScreenPoint);
    RECT W{};
    GetWindowRect(FFormHandle, &W);
    return {P.X - W.left, P.Y - W.top};
}

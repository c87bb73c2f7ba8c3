// The mouse on the caption: presses re-sent to the caption buttons, the system menu from the
// icon and from a right click, double-click actions, and minimized forms.
#include "veskCap.h"

#include "IconPress.h"

namespace {

// The WH_MOUSE hook of the thread while a minimized form's menu is open, and what it sees.
HHOOK IconMenuHook = nullptr;
bool IconMenuDoubleClick = false;
DWORD IconMenuOpenedAt = 0;
RECT IconMenuWindow{};

// A double click, or a second press on the form in time: while a menu holds the mouse the
// platform need not make the second click of a double click into one.
bool IsSecondClick(WPARAM Msg, const MOUSEHOOKSTRUCT& Mouse) {
    if (Msg == WM_LBUTTONDBLCLK || Msg == WM_NCLBUTTONDBLCLK) return true;
    return (Msg == WM_LBUTTONDOWN || Msg == WM_NCLBUTTONDOWN) &&
           PtInRect(&IconMenuWindow, Mouse.pt) &&
           GetTickCount() - IconMenuOpenedAt <= GetDoubleClickTime();
}

LRESULT CALLBACK IconMenuHookProc(int Code, WPARAM WParam, LPARAM LParam) {
    if (Code >= 0 && IsSecondClick(WParam, *reinterpret_cast<const MOUSEHOOKSTRUCT*>(LParam)))
        IconMenuDoubleClick = true;
    return CallNextHookEx(IconMenuHook, Code, WParam, LParam);
}

// Installs the hook for the thread while the menu of the minimized form in Window is open;
// removes it on every way out.
class TIconMenuMouseHook {
public:
    explicit TIconMenuMouseHook(const RECT& Window) {
        IconMenuDoubleClick = false;
        IconMenuOpenedAt = GetTickCount();
        IconMenuWindow = Window;
        IconMenuHook = SetWindowsHookExA(WH_MOUSE, IconMenuHookProc, nullptr, GetCurrentThreadId());
    }
    ~TIconMenuMouseHook() {
        if (IconMenuHook) UnhookWindowsHookEx(IconMenuHook);
        IconMenuHook = nullptr;
    }
    TIconMenuMouseHook(const TIconMenuMouseHook&) = delete;
    TIconMenuMouseHook& operator=(const TIconMenuMouseHook&) = delete;
};

TBorderIcon IconOf(TVeskCaptionSystemButtonKind Kind) {
    switch (Kind) {
    case sbMinimize:
        return biMinimize;
    case sbMaximize:
        return biMaximize;
    case sbHelp:
        return biHelp;
    case sbClose:
        break;
    }
    return biSystemMenu;
}

void Gray(HMENU Menu, UINT Command) {
    EnableMenuItem(Menu, Command, MF_BYCOMMAND | MF_GRAYED);
}

} // namespace

void TVeskCaption::WMNCMouseMessages(TMessage& Msg) {
    if (Msg.WParam != HTCAPTION) {
        CallOldWindowProc(Msg);
        return;
    }
    if (Msg.Msg == WM_NCLBUTTONDOWN || Msg.Msg == WM_NCRBUTTONDOWN || Msg.Msg == WM_NCMBUTTONDOWN)
        FForm->BringToFront();
    const TPoint P = WindowPoint(Msg.LParam);
    if (TVeskCaptionSystemButton* B = ButtonAt(P)) {
        if (Msg.Msg == WM_NCRBUTTONUP) FRightPressPending = false;
        // The client message of the same kind, at the button's own coordinates.
        B->Perform(Msg.Msg + (WM_MOUSEMOVE - WM_NCMOUSEMOVE), 0,
                   PointToLParam({P.X - B->DLeft(), P.Y - B->DTop()}));
        return;
    }
    if (IsIconic(FFormHandle)) {
        if (Msg.Msg == WM_NCLBUTTONDOWN) PressMinimizedCaption();
        return;
    }
    bool Consumed = false;
    switch (Msg.Msg) {
    case WM_NCLBUTTONDOWN:
        Consumed = NCLButtonDown(Msg, P);
        break;
    case WM_NCLBUTTONUP:
        Consumed = NCLButtonUp();
        break;
    case WM_NCLBUTTONDBLCLK:
        Consumed = NCLButtonDblClk(P);
        break;
    case WM_NCRBUTTONDOWN:
        Consumed = NCRButtonDown(P);
        break;
    case WM_NCRBUTTONUP:
        Consumed = NCRButtonUp();
        break;
    }
    if (!Consumed) CallOldWindowProc(Msg);
}

TVeskCaptionSystemButton* TVeskCaption::ButtonAt(TPoint P) const {
    for (TVeskCaptionSystemButtonKind Kind : {sbClose, sbMaximize, sbMinimize, sbHelp}) {
        TVeskCaptionSystemButton* B = Button(Kind);
        if (B->Visible() &&
            CaptionButtonHitRect(Kind, B->DBounds(), FForm->CurrentDpi()).Contains(P))
            return B;
    }
    return nullptr;
}

bool TVeskCaption::ButtonUsable(TVeskCaptionSystemButtonKind Kind) const {
    return FGeometry.Buttons.Contains(IconOf(Kind)) && Button(Kind)->Enabled();
}

bool TVeskCaption::NCLButtonDown(TMessage& Msg, TPoint P) {
    if (FGeometry.IconRect.Contains(P)) {
        ShowIconMenu();
        return true;
    }
    // A maximized form is not dragged by its caption.
    if (IsZoomed(FFormHandle)) Msg.WParam = HTNOWHERE;
    return false;
}

bool TVeskCaption::NCLButtonUp() {
    if (FMenuTime == 0) return false;
    // The release of a second click on the icon while its menu was open closes the form.
    const bool Close = GetTickCount() - FMenuTime <= GetDoubleClickTime();
    FMenuTime = 0;
    if (Close) SendMessageA(FFormHandle, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
}

bool TVeskCaption::NCLButtonDblClk(TPoint P) {
    if (!FGeometry.TextRect.Contains(P)) return false;
    if (ButtonUsable(sbMaximize)) SendSysCommand(IsZoomed(FFormHandle) ? SC_RESTORE : SC_MAXIMIZE);
    return true;
}

bool TVeskCaption::NCRButtonDown(TPoint P) {
    if (P.X >= FGeometry.ButtonsRect.Left || IsMDIChild()) return false;
    FRightPressPending = true;
    return true;
}

bool TVeskCaption::NCRButtonUp() {
    if (!FRightPressPending) return false;
    HMENU Menu;
    VeskGetMenu(Menu);
    POINT Cursor;
    GetCursorPos(&Cursor);
    FRightPressPending = false;
    TrackPopupMenu(Menu, TPM_LEFTBUTTON, Cursor.x, Cursor.y, 0, FFormHandle, nullptr);
    return true;
}

void TVeskCaption::SendSysCommand(WPARAM Command) {
    SendMessageA(FFormHandle, WM_SYSCOMMAND, Command, 0);
}

void TVeskCaption::VeskGetMenu(HMENU& Menu) {
    Menu = GetSystemMenu(FFormHandle, FALSE);
    for (UINT Command : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MAXIMIZE, SC_MINIMIZE})
        EnableMenuItem(Menu, Command, MF_BYCOMMAND | MF_ENABLED);
    SetMenuDefaultItem(Menu, SC_CLOSE, FALSE);
    const bool Maximized = IsZoomed(FFormHandle) != FALSE;
    if (Maximized || IsIconic(FFormHandle)) {
        if (!(Maximized && IsMDIChild())) SetMenuDefaultItem(Menu, SC_RESTORE, FALSE);
        Gray(Menu, SC_SIZE);
        Gray(Menu, SC_MOVE);
        Gray(Menu, Maximized ? SC_MAXIMIZE : SC_MINIMIZE);
    } else {
        SetMenuDefaultItem(Menu, SC_CLOSE, FALSE);
        Gray(Menu, SC_RESTORE);
    }
    if (!ButtonUsable(sbMaximize)) Gray(Menu, SC_MAXIMIZE);
    if (!ButtonUsable(sbMinimize)) Gray(Menu, SC_MINIMIZE);
}

void TVeskCaption::ShowIconMenu() {
    HMENU Menu;
    VeskGetMenu(Menu);
    FMenuTime = GetTickCount();
    TrackSystemMenu(Menu);
    // A second click on the icon only closes the menu; its release closes the form.
    RemoveQueuedIconClick(true);
}

void TVeskCaption::TrackSystemMenu(HMENU Menu) {
    RECT W;
    GetWindowRect(FFormHandle, &W);
    if (IsIconic(FFormHandle)) {
        TPMPARAMS Params{sizeof(TPMPARAMS), W};
        TrackPopupMenuEx(Menu, TPM_VERTICAL, W.left, W.top + 2 * FGeometry.FrameX + FGeometry.CaptionHeight,
                         FFormHandle, &Params);
        return;
    }
    const int X = W.left + FGeometry.FrameY;
    const int Top = W.top + FGeometry.FrameX;
    TPMPARAMS Params{sizeof(TPMPARAMS), {X, Top, X + 1, Top + FGeometry.CaptionHeight}};
    TrackPopupMenuEx(Menu, TPM_VERTICAL, X, Top + FGeometry.CaptionHeight, FFormHandle, &Params);
}

void TVeskCaption::RemoveQueuedIconClick(bool OnlyOnIcon) {
    // A second click in time comes as a double click.
    for (UINT Press : {WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK}) {
        MSG M;
        if (!PeekMessageA(&M, FFormHandle, Press, Press, PM_NOREMOVE)) continue;
        if (!OnlyOnIcon || FGeometry.IconRect.Contains(WindowPoint(M.lParam)))
            PeekMessageA(&M, FFormHandle, Press, Press, PM_REMOVE);
        return;
    }
}

// ---- minimized forms ----

void TVeskCaption::PressMinimizedCaption() {
    bool Clicked;
    {
        TMinimizedIconPress Press(FFormHandle);
        Clicked = Press.Clicked();
        if (Press.Moved()) KeepMinimizedPosition();
    }
    if (Clicked) ShowMinimizedMenu();
}

void TVeskCaption::KeepMinimizedPosition() {
    WINDOWPLACEMENT Placement{};
    Placement.length = sizeof(Placement);
    GetWindowPlacement(FFormHandle, &Placement);
    Placement.flags = WPF_SETMINPOSITION;
    Placement.ptMinPosition = TMinimizedIconPress::TopLeftInParent(FFormHandle);
    SetWindowPlacement(FFormHandle, &Placement);
}

void TVeskCaption::ShowMinimizedMenu() {
    HMENU Menu;
    VeskGetMenu(Menu);
    RECT W;
    GetWindowRect(FFormHandle, &W);
    bool Restore;
    {
        TIconMenuMouseHook Hook(W);
        TrackSystemMenu(Menu);
        Restore = IconMenuDoubleClick;
    }
    if (Restore) SendSysCommand(SC_RESTORE);
    RemoveQueuedIconClick(false);
}

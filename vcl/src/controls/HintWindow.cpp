// THintWindow: the pop-up that shows a hint, in the info colours and the status font of its DPI.
#include "ControlsPrivate.h"
#include "vcl/Dpi.h"
#include "vcl/Forms.h"

#include <algorithm>

#include <commctrl.h>

namespace {

constexpr unsigned TextFormat = DT_LEFT | DT_NOPREFIX | DT_WORDBREAK;
constexpr DWORD HintStyle = WS_POPUP | WS_BORDER;
constexpr DWORD HintExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;

// The border of a hint window at Dpi, which its client area leaves out.
TRect BorderWidths(int Dpi) {
    const int X = SystemMetricForDpi(SM_CXBORDER, Dpi), Y = SystemMetricForDpi(SM_CYBORDER, Dpi);
    return {X, Y, X, Y};
}

// How far the text lies inside the window on each side at the system's DPI: what the
// platform's own tooltips leave, read once from one of them; its border is as wide as ours.
const TRect& SystemTextMargins() {
    static const TRect Margins = [] {
        INITCOMMONCONTROLSEX Classes{sizeof Classes, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&Classes);
        RECT R{0, 0, 0, 0};
        HWND Tip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX, 0, 0,
                                   0, 0, nullptr, nullptr, nullptr, nullptr);
        const bool Adjusted =
            Tip && SendMessageA(Tip, TTM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&R)) &&
            R.bottom > 0;
        if (Tip) DestroyWindow(Tip);
        if (!Adjusted) {
            // A tooltip that does not tell: its border and the two pixels it keeps around text.
            R = {0, 0, 0, 0};
            AdjustWindowRectEx(&R, HintStyle, FALSE, HintExStyle);
            InflateRect(&R, 2, 2);
        }
        return TRect{-R.left, -R.top, R.right, R.bottom};
    }();
    return Margins;
}

// The margins at Dpi: the border there, and the room inside it scaled from the system's.
TRect TextMargins(int Dpi) {
    const TRect& M = SystemTextMargins();
    const TRect SystemBorder = BorderWidths(SystemDpi()), Border = BorderWidths(Dpi);
    auto At = [Dpi](int Room) { return MulDiv(Room, Dpi, SystemDpi()); };
    return {Border.Left + At(M.Left - SystemBorder.Left), Border.Top + At(M.Top - SystemBorder.Top),
            Border.Right + At(M.Right - SystemBorder.Right),
            Border.Bottom + At(M.Bottom - SystemBorder.Bottom)};
}

void UseStatusFont(TFont& Font, int Dpi) {
    NONCLIENTMETRICSA Metrics{};
    if (!NonClientMetricsForDpi(Metrics, Dpi)) return;
    Font.SetName(Metrics.lfStatusFont.lfFaceName);
    Font.SetHeight(Metrics.lfStatusFont.lfHeight);
}

// The rectangle of the monitor a hint at Rect shows on.
TRect MonitorRectOf(const TRect& Rect) {
    MONITORINFO Info{};
    Info.cbSize = sizeof Info;
    HMONITOR Monitor = MonitorFromPoint({Rect.Left, Rect.Top}, MONITOR_DEFAULTTONEAREST);
    if (Monitor && GetMonitorInfoA(Monitor, &Info))
        return {Info.rcMonitor.left, Info.rcMonitor.top, Info.rcMonitor.right,
                Info.rcMonitor.bottom};
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

} // namespace

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner), FDpi(SystemDpi()) {
    SetVisible(false);
    SetColor(clInfoBk);
    UseStatusFont(*Font(), FDpi);
    Font()->SetColor(clInfoText);
}

void THintWindow::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style = HintStyle;
    Params.ExStyle = HintExStyle;
    // The pixels below come back without a repaint when the hint goes.
    Params.WindowClass.style |= CS_SAVEBITS;
    Params.WndParent = Application ? Application->Handle() : nullptr;
}

void THintWindow::SetDpi(int Value) {
    if (Value == FDpi) return;
    FDpi = Value;
    UseStatusFont(*Font(), Value);
}

TRect THintWindow::CalcHintRect(int MaxWidth, const std::string& AHint) {
    FMaxWidth = MaxWidth;
    TRect R = Rect(0, 0, MaxWidth, 0);
    Canvas()->SetFont(Font());
    Canvas()->DrawText(AHint, R, TextFormat | DT_CALCRECT);
    const TRect M = TextMargins(FDpi);
    return Rect(0, 0, R.Width() + M.Left + M.Right, R.Height() + M.Top + M.Bottom);
}

void THintWindow::ActivateHint(TRect Rect, const std::string& AHint) {
    SetCaption(AHint);
    const TRect Screen = MonitorRectOf(Rect);
    const int Left = std::max(Screen.Left, std::min(Rect.Left, Screen.Right - Rect.Width()));
    const int Top = std::max(Screen.Top, std::min(Rect.Top, Screen.Bottom - Rect.Height()));
    Rect = Bounds(Left, Top, Rect.Width(), Rect.Height());
    SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    SetWindowPos(Handle(), HWND_TOPMOST, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Invalidate();
}

bool THintWindow::IsHintMsg(const MSG& Msg) {
    const UINT M = Msg.message;
    return (M >= WM_KEYFIRST && M <= WM_KEYLAST) ||
           (M >= WM_LBUTTONDOWN && M <= WM_MBUTTONDBLCLK) ||
           (M >= WM_NCLBUTTONDOWN && M <= WM_NCMBUTTONDBLCLK) || M == CM_ACTIVATE ||
           M == CM_DEACTIVATE;
}

void THintWindow::Paint() {
    const TRect M = TextMargins(FDpi);
    const TRect B = BorderWidths(FDpi);
    TRect R = ClientRect();
    R = Rect(R.Left + M.Left - B.Left, R.Top + M.Top - B.Top, R.Right - (M.Right - B.Right),
             R.Bottom - (M.Bottom - B.Bottom));
    Canvas()->SetFont(Font());
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->DrawText(Caption(), R, TextFormat);
}

void THintWindow::WMNCHitTest(TWMNCHitTest& Message) {
    // The mouse goes through to the window below.
    Message.Result = HTTRANSPARENT;
}

void THintWindow::WMDpiChanged(TWMDpiChanged& Message) {
    if (Message.Dpi != FDpi) Perform(CM_DPICHANGED, static_cast<WPARAM>(Message.Dpi), FDpi);
    Message.Result = 0;
}

void THintWindow::CMDpiChanged(TMessage& Message) {
    TCustomControl::CMDpiChanged(Message);
    const int Dpi = static_cast<int>(Message.WParam);
    if (Dpi == FDpi) return;
    SetDpi(Dpi);
    if (!HandleAllocated() || !IsWindowVisible(Handle())) return;
    // A hint sized by its caller, unmeasured, keeps that size.
    if (FMaxWidth == 0) return Invalidate();
    const std::string Hint = Caption();
    const TRect R = CalcHintRect(FMaxWidth, Hint);
    ActivateHint(Bounds(Left(), Top(), R.Width(), R.Height()), Hint);
}

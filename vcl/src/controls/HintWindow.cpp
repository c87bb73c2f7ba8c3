// THintWindow: the pop-up that shows a hint, in the info colours and the system's status font.
#include "ControlsPrivate.h"
#include "vcl/Dpi.h"
#include "vcl/Forms.h"

#include <algorithm>

#include <commctrl.h>

namespace {

constexpr unsigned TextFormat = DT_LEFT | DT_NOPREFIX | DT_WORDBREAK;
constexpr DWORD HintStyle = WS_POPUP | WS_BORDER;
constexpr DWORD HintExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;

// How far the text lies inside the window on each side: what the platform's own tooltips
// leave, read once from one of them; its border is as wide as ours.
const TRect& TextMargins() {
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

// The window's border, which the client area leaves out.
TRect BorderWidths() {
    RECT R{0, 0, 0, 0};
    AdjustWindowRectEx(&R, HintStyle, FALSE, HintExStyle);
    return {-R.left, -R.top, R.right, R.bottom};
}

void UseStatusFont(TFont& Font, int Dpi) {
    NONCLIENTMETRICSA Metrics{};
    if (!NonClientMetricsForDpi(Metrics, Dpi)) return;
    Font.SetName(Metrics.lfStatusFont.lfFaceName);
    Font.SetHeight(Metrics.lfStatusFont.lfHeight);
}

} // namespace

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
    SetVisible(false);
    SetColor(clInfoBk);
    UseStatusFont(*Font(), SystemDpi());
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

TRect THintWindow::CalcHintRect(int MaxWidth, const std::string& AHint) {
    TRect R = Rect(0, 0, MaxWidth, 0);
    Canvas()->SetFont(Font());
    Canvas()->DrawText(AHint, R, TextFormat | DT_CALCRECT);
    const TRect& M = TextMargins();
    return Rect(0, 0, R.Width() + M.Left + M.Right, R.Height() + M.Top + M.Bottom);
}

void THintWindow::ActivateHint(TRect Rect, const std::string& AHint) {
    SetCaption(AHint);
    const int Left = std::max(0, std::min(Rect.Left, GetSystemMetrics(SM_CXSCREEN) - Rect.Width()));
    const int Top = std::max(0, std::min(Rect.Top, GetSystemMetrics(SM_CYSCREEN) - Rect.Height()));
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
    const TRect& M = TextMargins();
    const TRect B = BorderWidths();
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

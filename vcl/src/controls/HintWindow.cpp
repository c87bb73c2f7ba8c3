// THintWindow: the pop-up that shows a hint, in the info colours and the system's status font.
#include "ControlsPrivate.h"
#include "vcl/Forms.h"

#include <algorithm>

namespace {

// Room around the text: the border and a little air.
constexpr int TextLeft = 2;
constexpr int TextTop = 2;
constexpr int ExtraWidth = 6;
constexpr int ExtraHeight = 2;
constexpr unsigned TextFormat = DT_LEFT | DT_NOPREFIX | DT_WORDBREAK;

void UseStatusFont(TFont& Font) {
    NONCLIENTMETRICSA Metrics{};
    Metrics.cbSize = sizeof Metrics;
    if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof Metrics, &Metrics, 0)) return;
    Font.SetName(Metrics.lfStatusFont.lfFaceName);
    Font.SetHeight(Metrics.lfStatusFont.lfHeight);
}

} // namespace

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
    SetVisible(false);
    SetColor(clInfoBk);
    UseStatusFont(*Font());
    Font()->SetColor(clInfoText);
}

void THintWindow::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style = WS_POPUP | WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    // The pixels below come back without a repaint when the hint goes.
    Params.WindowClass.style |= CS_SAVEBITS;
    Params.WndParent = Application ? Application->Handle() : nullptr;
}

TRect THintWindow::CalcHintRect(int MaxWidth, const std::string& AHint) {
    TRect R = Rect(0, 0, MaxWidth, 0);
    Canvas()->SetFont(Font());
    Canvas()->DrawText(AHint, R, TextFormat | DT_CALCRECT);
    R.Right += ExtraWidth;
    R.Bottom += ExtraHeight;
    return R;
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
    TRect R = ClientRect();
    R.Left += TextLeft;
    R.Top += TextTop;
    Canvas()->SetFont(Font());
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->DrawText(Caption(), R, TextFormat);
}

void THintWindow::WMNCHitTest(TWMNCHitTest& Message) {
    // The mouse goes through to the window below.
    Message.Result = HTTRANSPARENT;
}

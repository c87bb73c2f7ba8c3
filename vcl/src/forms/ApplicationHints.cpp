// The application's hints: the timer that waits for the mouse to rest on a control, the hint
// window it shows, the messages that put it away, and the long hint of the control under the
// mouse.
#include "ControlsPrivate.h"
#include "vcl/Dpi.h"
#include "vcl/Forms.h"

namespace {

// The standard arrow fills about the upper five eighths of its cell: the hint goes below that.
int CursorHeightMargin(TPoint CursorPos) {
    return SystemMetricForDpi(SM_CYCURSOR, DpiAtPoint({CursorPos.X, CursorPos.Y})) * 5 / 8;
}

// The control whose hint shows at Control: the nearest one up the parents with ShowHint.
TControl* GetHintControl(TControl* Control) {
    while (Control && !Control->ShowHint())
        Control = Control->Parent();
    if (Control && IsDesigning(Control)) return nullptr;
    return Control;
}

TRect ScreenRectOf(const TControl* Control, const TRect& Client) {
    TPoint TopLeft = Control->ClientToScreen(Client.TopLeft());
    return Bounds(TopLeft.X, TopLeft.Y, Client.Width(), Client.Height());
}

} // namespace

std::string GetShortHint(const std::string& Hint) {
    return Hint.substr(0, Hint.find('|'));
}

std::string GetLongHint(const std::string& Hint) {
    auto Bar = Hint.find('|');
    return Bar == std::string::npos ? Hint : Hint.substr(Bar + 1);
}

std::string GetHint(const TControl* Control) {
    for (; Control; Control = Control->Parent())
        if (!Control->Hint().empty()) return Control->Hint();
    return {};
}

void TApplication::SetShowHint(bool Value) {
    if (FShowHint == Value) return;
    FShowHint = Value;
    if (!Value) CancelHint();
}

void TApplication::SetHintColor(TColor Value) {
    if (FHintColor == Value) return;
    FHintColor = Value;
    if (FHintWindow) FHintWindow->SetColor(Value);
}

void TApplication::SetHint(const std::string& Value) {
    if (FHint == Value) return;
    FHint = Value;
    if (OnHint) OnHint(this);
}

void TApplication::HintMouseMessage(TControl* Control, TMessage& Message) {
    // A graphic control without a parent has nowhere to be on the screen.
    if (!FShowHint || (!Control->Parent() && !dynamic_cast<TWinControl*>(Control))) return;
    TPoint Pos = Control->ClientToScreen(SmallPointToPoint(Message.LParam));
    TControl* NewHintControl = GetHintControl(FindDragTarget(Pos, true));
    if (!NewHintControl) {
        CancelHint();
        return;
    }
    if (NewHintControl == FHintControl && FHintCursorRect.Contains(Pos)) return;
    // Moving on from a hint that shows takes the short pause; the old hint waits for the new.
    FHintControl = NewHintControl;
    FHintCursorRect = ScreenRectOf(NewHintControl, NewHintControl->ClientRect());
    StartHintTimer(FHintActive ? FHintShortPause : FHintPause, htShow);
}

void TApplication::ActivateHint(TPoint CursorPos) {
    FHintControl = FShowHint ? GetHintControl(FindDragTarget(CursorPos, true)) : nullptr;
    if (!FHintControl) return CancelHint();
    StopHintTimer();
    THintInfo Info;
    Info.HintControl = FHintControl;
    Info.HintPos = {CursorPos.X, CursorPos.Y + CursorHeightMargin(CursorPos)};
    Info.HintMaxWidth = Screen->Width();
    Info.HintColor = FHintColor;
    Info.CursorRect = FHintControl->ClientRect();
    Info.CursorPos = FHintControl->ScreenToClient(CursorPos);
    Info.HideTimeout = FHintHidePause;
    Info.HintStr = GetShortHint(GetHint(FHintControl));
    bool CanShow = FHintControl->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info)) == 0;
    if (CanShow && OnShowHint) OnShowHint(Info.HintStr, CanShow, Info);
    // A handler may have freed the control (and so cancelled the hint).
    if (!FHintControl) return;
    FHintCursorRect = ScreenRectOf(FHintControl, Info.CursorRect);
    FHintActive = CanShow && !Info.HintStr.empty();
    if (!FHintActive) return HideHint();
    if (!FHintWindow) FHintWindow = std::make_unique<THintWindow>(nullptr);
    FHintWindow->SetColor(Info.HintColor);
    FHintWindow->SetDpi(DpiAtPoint({Info.HintPos.X, Info.HintPos.Y}));
    TRect R = FHintWindow->CalcHintRect(Info.HintMaxWidth, Info.HintStr);
    FHintWindow->ActivateHint(Bounds(Info.HintPos.X, Info.HintPos.Y, R.Width(), R.Height()),
                              Info.HintStr);
    if (Info.HideTimeout > 0) StartHintTimer(Info.HideTimeout, htHide);
}

void TApplication::CancelHint() {
    StopHintTimer();
    HideHint();
    FHintControl = nullptr;
    FHintActive = false;
}

void TApplication::HideHint() {
    // The window and its font go with the hint.
    FHintWindow.reset();
}

void TApplication::StartHintTimer(int Pause, THintTimerMode Mode) {
    StopHintTimer();
    FHintTimerMode = Mode;
    FHintTimerRunning = SetTimer(Handle(), HintTimerId, static_cast<UINT>(Pause), nullptr) != 0;
}

void TApplication::StopHintTimer() {
    if (!FHintTimerRunning) return;
    FHintTimerRunning = false;
    KillTimer(FHandle, HintTimerId);
}

void TApplication::HintTimerExpired() {
    StopHintTimer();
    if (FHintTimerMode == htShow) {
        ActivateHint(Mouse->CursorPos());
        return;
    }
    // The hint goes by itself; it comes back once the mouse has left the control and returned.
    HideHint();
    FHintActive = false;
}

void TApplication::CheckHintMsg(const MSG& Msg) {
    if (FHintControl && THintWindow::IsHintMsg(Msg)) CancelHint();
}

#include "IconPress.h"

namespace {

TPoint CursorPos() {
    POINT P;
    GetCursorPos(&P);
    return {P.x, P.y};
}

} // namespace

TMinimizedIconPress::TMinimizedIconPress(TVeskCaption& Caption, TPoint PressPos)
    : TCaptionPressLoop(Caption.FFormHandle), FCaption(Caption) {
    FCaption.FIconPressed = true;
    FCaption.FIconMoving = false;
    FCaption.FPressPos = PressPos;
    FCaption.FLastPos = CursorPos();
}

TMinimizedIconPress::~TMinimizedIconPress() {
    FCaption.FIconPressed = false;
    FCaption.FIconMoving = false;
}

bool TMinimizedIconPress::Clicked() {
    return RunToRelease() && FCaption.FIconPressed;
}

POINT TMinimizedIconPress::TopLeftInParent(HWND Wnd) {
    RECT W;
    GetWindowRect(Wnd, &W);
    POINT P{W.left, W.top};
    if (GetWindowLongA(Wnd, GWL_STYLE) & WS_CHILD) ScreenToClient(GetParent(Wnd), &P);
    return P;
}

void TMinimizedIconPress::MouseMoved() {
    const TPoint Cursor = CursorPos();
    if (Cursor == FCaption.FLastPos) return;
    FCaption.FIconPressed = false;
    FCaption.FIconMoving = true;
    POINT P = TopLeftInParent(FCaption.FFormHandle);
    SetWindowPos(FCaption.FFormHandle, nullptr, P.x + Cursor.X - FCaption.FLastPos.X,
                 P.y + Cursor.Y - FCaption.FLastPos.Y, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
    FCaption.FLastPos = Cursor;
}

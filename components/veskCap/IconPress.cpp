/*
 * Drags a minimized form by hand: each cursor move shifts the window by the distance from the last
 * position, and any such move keeps the release from counting as a click.
 */
#include "IconPress.h"

namespace {

TPoint CursorPos() {
    POINT P;
    GetCursorPos(&P);
    return {P.x, P.y};
}

} // namespace

TMinimizedIconPress::TMinimizedIconPress(HWND Form)
    : TCaptionPressLoop(Form), FForm(Form), FLastPos(CursorPos()) {}

bool TMinimizedIconPress::Clicked() {
    return RunToRelease() && !FMoved;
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
    // Windows can send a mouse move with the cursor still in place; that must not spoil a click.
    if (Cursor == FLastPos) return;
    FMoved = true;
    POINT P = TopLeftInParent(FForm);
    SetWindowPos(FForm, nullptr, P.x + Cursor.X - FLastPos.X, P.y + Cursor.Y - FLastPos.Y, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
    FLastPos = Cursor;
}

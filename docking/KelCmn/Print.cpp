// Printing windows with self-drawn frames and the DC their non-client painting draws on.
#include "KelCmn.h"
#include "vcl/Messages.h"

// Null and 1 both stand for the whole window, as in WM_NCPAINT, and leave the DC's clipping alone.
// Any other region is in screen coordinates while a window DC starts at the window's corner, so
// the clip is shifted by that corner: with the window at (100, 50) it moves by (-100, -50).
// Selecting copies the region, so the caller still owns Rgn.
void SelectNCUpdateRgn(HWND Wnd, HDC DC, HRGN Rgn) {
    if (Rgn == nullptr || Rgn == reinterpret_cast<HRGN>(1)) return;
    RECT R;
    GetWindowRect(Wnd, &R);
    // If the region cannot be selected, the whole window rectangle becomes the clip, in the same
    // screen coordinates, so the shift below suits both cases.
    if (SelectClipRgn(DC, Rgn) == ERROR) {
        HRGN Whole = CreateRectRgnIndirect(&R);
        SelectClipRgn(DC, Whole);
        DeleteObject(Whole);
    }
    OffsetClipRgn(DC, -R.left, -R.top);
}

TNCPaintDC::TNCPaintDC(HWND Wnd, bool DrawToDC, HDC DC, HRGN Clip) {
    if (DrawToDC) {
        FGiven = DC;
        return;
    }
    FWindow.emplace(Wnd, TDCFailure::Empty);
    if (*FWindow) SelectNCUpdateRgn(Wnd, FWindow->DC(), Clip);
}

namespace {

constexpr LPARAM PrintChildFlags = PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN;

struct TEnumPrint {
    HWND Wnd;
    HDC DC;
    LPARAM Flags;
};

BOOL CALLBACK PrintChild(HWND W, LPARAM Data) {
    auto* E = reinterpret_cast<TEnumPrint*>(Data);
    // The enumeration also reaches grandchildren. Direct children alone pass here, and
    // PRF_CHILDREN in their flags asks each to print its own.
    if (GetParent(W) == E->Wnd && IsWindowVisible(W))
        PrintChildWindow(E->Wnd, W, E->DC, PrintChildFlags);
    return TRUE;
}

BOOL CALLBACK PrintOwned(HWND W, LPARAM Data) {
    auto* E = reinterpret_cast<TEnumPrint*>(Data);
    if (GetWindow(W, GW_OWNER) == E->Wnd && IsWindowVisible(W))
        PrintChildWindow(E->Wnd, W, E->DC, E->Flags);
    return TRUE;
}

} // namespace

void HandleWMPrint(HWND Wnd, TMessage& Message, TNCPaintFunc NCPaintFunc, LPARAM AppData) {
    HDC DC = reinterpret_cast<HDC>(Message.WParam);
    LPARAM Flags = Message.LParam;
    Message.Result = 1;
    if ((Flags & PRF_CHECKVISIBLE) && !IsWindowVisible(Wnd)) return;
    TSavedDC Saved(DC);
    if (Flags & PRF_NONCLIENT) {
        TSavedDC AroundFrame(DC);
        if (NCPaintFunc) NCPaintFunc(Wnd, DC, AppData);
    }
    RECT WindowRect;
    GetWindowRect(Wnd, &WindowRect);
    POINT ClientOrigin{0, 0};
    ClientToScreen(Wnd, &ClientOrigin);
    const int PX = ClientOrigin.x - WindowRect.left;
    const int PY = ClientOrigin.y - WindowRect.top;
    if (!(Flags & PRF_CLIENT)) return;
    auto SendShifted = [&](UINT Msg, LPARAM Param) {
        TSavedDC AroundClient(DC);
        // With the frame printed too, the DC's origin is the window's corner, so the client area
        // moves in by the frame: a window at x 100 whose client area starts at 104 gives PX = 4.
        if (Flags & PRF_NONCLIENT) MoveWindowOrg(DC, PX, PY);
        SendMessageA(Wnd, Msg, reinterpret_cast<WPARAM>(DC), Param);
    };
    if (Flags & PRF_ERASEBKGND) SendShifted(WM_ERASEBKGND, 0);
    SendShifted(WM_PRINTCLIENT, 0);
    MoveWindowOrg(DC, PX, PY);
    TEnumPrint E{Wnd, DC, Flags};
    if (Flags & PRF_CHILDREN) EnumChildWindows(Wnd, PrintChild, reinterpret_cast<LPARAM>(&E));
    if (Flags & PRF_OWNED) EnumWindows(PrintOwned, reinterpret_cast<LPARAM>(&E));
}

void HandleWMPrintClient(TWinControl* Control, TMessage& Message) {
    HDC DC = reinterpret_cast<HDC>(Message.WParam);
    TSavedDC Saved(DC);
    // A paint message that carries a DC paints into it without a paint cycle.
    Control->Perform(WM_PAINT, Message.WParam, 0);
}

/*
 * Tests PrintWindowToBitmap on windows whose look is fully known. Solid creates windows that fill
 * their client area with one colour, and SolidWndProc paints that colour both for normal painting
 * and when asked to draw into a given DC. The tests build a small window tree or a framed window,
 * capture it, and compare single pixels with what should be on top at that point.
 */
#include "Support.h"

namespace {

// Windows of this class paint their client area in the colour kept in their user data,
// for WM_PAINT and WM_PRINTCLIENT alike.
LRESULT CALLBACK SolidWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto Paint = [Wnd](HDC DC) {
        RECT R;
        GetClientRect(Wnd, &R);
        HBRUSH Brush =
            CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(Wnd, GWLP_USERDATA)));
        FillRect(DC, &R, Brush);
        DeleteObject(Brush);
    };
    switch (Msg) {
    case WM_PAINT: {
        PAINTSTRUCT PS;
        Paint(BeginPaint(Wnd, &PS));
        EndPaint(Wnd, &PS);
        return 0;
    }
    case WM_PRINTCLIENT:
        Paint(reinterpret_cast<HDC>(WParam));
        return 0;
    // Claims the background is already erased, so the pixels come only from the Paint lambda.
    case WM_ERASEBKGND:
        return 1;
    }
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

HWND Solid(HWND Parent, DWORD Style, int X, int Y, int W, int H, TColor Color) {
    // The static initializer registers the window class on the first call only, since registering
    // the same name twice fails.
    static const ATOM Class = [] {
        WNDCLASSA WC = {};
        WC.lpfnWndProc = SolidWndProc;
        WC.hInstance = GetModuleHandleA(nullptr);
        WC.lpszClassName = "GraphicsTestsSolid";
        return RegisterClassA(&WC);
    }();
    (void)Class;
    HWND Wnd = CreateWindowExA(0, "GraphicsTestsSolid", "", Style, X, Y, W, H, Parent, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    // The colour is set after creation, so painting during CreateWindowEx would still find 0,
    // which is black.
    SetWindowLongPtrA(Wnd, GWLP_USERDATA, Color);
    return Wnd;
}

} // namespace

using WindowCapture = GdiLeakTest;

TEST_F(WindowCapture, CapturesTheWindowAndItsVisibleChildrenInZOrder) {
    // Top has no WS_VISIBLE style and is not shown, so its content cannot come from the screen.
    HWND Top = Solid(nullptr, WS_POPUP, 100, 100, 60, 40, clRed);
    ASSERT_NE(Top, nullptr) << "windows need a display";
    Solid(Top, WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, clBlue);
    Solid(Top, WS_CHILD | WS_VISIBLE, 20, 20, 20, 10, clLime); // created later, so below blue
    Solid(Top, WS_CHILD, 40, 0, 20, 20, clYellow);             // hidden
    HWND Outer = Solid(Top, WS_CHILD | WS_VISIBLE, 50, 30, 20, 20, clFuchsia);
    Solid(Outer, WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, clAqua); // clipped to its parent

    TBitmap Shot;
    PrintWindowToBitmap(Top, Shot);
    EXPECT_EQ(Shot.Width(), 60);
    EXPECT_EQ(Shot.Height(), 40);
    struct Case {
        int X, Y;
        TColor Color;
    };
    // The points are in Top's coordinates. (25, 25) lies in both blue and lime, and blue is above.
    // (45, 5) lies in the hidden yellow child, so red shows. Aqua starts at 50 + 5, 30 + 5, so
    // (57, 37) is inside it and (51, 31) is still fuchsia.
    const Case Cases[] = {{2, 2, clRed},  {12, 12, clBlue},    {25, 25, clBlue}, {32, 25, clLime},
                          {45, 5, clRed}, {51, 31, clFuchsia}, {57, 37, clAqua}};
    for (const Case& C : Cases)
        EXPECT_EQ(PixelOf(Shot, C.X, C.Y), C.Color) << C.X << "," << C.Y;
    // This destroys the children too, and leaves a dead handle for the next check.
    DestroyWindow(Top);
    EXPECT_THROW(PrintWindowToBitmap(Top, Shot), EInvalidOperation);
}

TEST_F(WindowCapture, IncludesTheFrame) {
    HWND Top =
        Solid(nullptr, WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME, 100, 100, 120, 80, clBlue);
    ASSERT_NE(Top, nullptr);
    TBitmap Shot;
    PrintWindowToBitmap(Top, Shot);
    RECT Window, Client;
    GetWindowRect(Top, &Window);
    GetClientRect(Top, &Client);
    POINT Origin = {0, 0};
    ClientToScreen(Top, &Origin);
    // The picture starts at the window's corner, not the client area's. If the window's left edge
    // is at 100 and its client area starts at 108, CX is 8.
    const int CX = Origin.x - Window.left, CY = Origin.y - Window.top;
    EXPECT_GT(CY, 0);
    EXPECT_EQ(PixelOf(Shot, CX + 1, CY + 1), clBlue);
    EXPECT_EQ(PixelOf(Shot, CX + Client.right - 1, CY + Client.bottom - 1), clBlue);
    // Half of CY is a row in the strip above the client area.
    EXPECT_NE(PixelOf(Shot, CX + 1, CY / 2), clBlue) << "the caption is painted, not the client";
    DestroyWindow(Top);
}

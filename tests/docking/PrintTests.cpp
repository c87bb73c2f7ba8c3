/*
 * Checks two low-level painting helpers, HandleWMPrint and SelectNCUpdateRgn, on raw windows by
 * looking at pixels and clip regions. The print tests send WM_PRINT to a window whose procedure
 * passes it to HandleWMPrint, which calls back for the frame and has the client drawn through
 * WM_PRINTCLIENT. Red frame, black client and green child land on a white bitmap, so one pixel
 * tells which part was drawn last there, or that nothing was. The region test works on the
 * window's own DC instead.
 */
#include "KelCmn.h"
#include "RawWindow.h"
#include "vcl/Messages.h"

#include <gtest/gtest.h>

namespace {

// A window whose frame is one painted colour and whose client area another, as a self-drawn
// frame would answer WM_PRINT.
struct TPrintedWindow {
    HWND Handle = nullptr;
    HWND Child = nullptr;
    // Static because the frame callback is a plain function without access to the object. Tests
    // share the count, so one that reads it must reset it first.
    static inline int NCPaints = 0;

    // Fills the whole 60 by 40 window, client included, so the client shows black only if it is
    // drawn after the frame. The colour arrives through AppData.
    static void PaintFrame(HWND, HDC DC, LPARAM AppData) {
        ++NCPaints;
        RECT R{0, 0, 60, 40};
        HBRUSH B = CreateSolidBrush(static_cast<COLORREF>(AppData));
        FillRect(DC, &R, B);
        DeleteObject(B);
    }
    static LRESULT CALLBACK Proc(HWND W, UINT M, WPARAM WP, LPARAM LP) {
        switch (M) {
        // LP points to a RECT or to NCCALCSIZE_PARAMS, which begins with one, so the cast suits
        // both forms. Taking 5 off each side of 60 by 40 leaves a 50 by 30 client at (5, 5).
        case WM_NCCALCSIZE: {
            auto* R = reinterpret_cast<RECT*>(LP);
            InflateRect(R, -5, -5);
            return 0;
        }
        case WM_PRINT: {
            TMessage Msg{M, WP, LP, 0};
            HandleWMPrint(W, Msg, PaintFrame, RGB(255, 0, 0));
            return Msg.Result;
        }
        // Draws from (0, 0) in client coordinates; whoever sends the message has to shift the DC's
        // origin first.
        case WM_PRINTCLIENT: {
            RECT R{0, 0, 50, 30};
            FillRect(reinterpret_cast<HDC>(WP), &R,
                     static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        }
        return DefWindowProcA(W, M, WP, LP);
    }
    static LRESULT CALLBACK ChildProc(HWND W, UINT M, WPARAM WP, LPARAM LP) {
        if (M == WM_PRINT) {
            RECT R{0, 0, 8, 8};
            HBRUSH B = CreateSolidBrush(RGB(0, 255, 0));
            FillRect(reinterpret_cast<HDC>(WP), &R, B);
            DeleteObject(B);
            return 1;
        }
        return DefWindowProcA(W, M, WP, LP);
    }
    // The popup is created without WS_VISIBLE, so it stays hidden until a test shows it. The child
    // is placed in client coordinates.
    TPrintedWindow() {
        Handle = MakeRawWindow("KelPrintTestWindow", Proc, WS_POPUP, 0, 0, 60, 40);
        Child = MakeRawWindow("KelPrintTestChild", ChildProc, WS_CHILD | WS_VISIBLE, 10, 10, 8, 8,
                              Handle);
    }
    // Destroying the parent destroys the child with it.
    ~TPrintedWindow() { DestroyWindow(Handle); }
};

struct TWhiteBitmapDC {
    HDC DC;
    HBITMAP Bitmap;
    HGDIOBJ Old;
    TWhiteBitmapDC(int W, int H) {
        HDC Screen = GetDC(nullptr);
        DC = CreateCompatibleDC(Screen);
        // Made from the screen DC, since a new memory DC holds a monochrome bitmap and would lose
        // the colours.
        Bitmap = CreateCompatibleBitmap(Screen, W, H);
        ReleaseDC(nullptr, Screen);
        Old = SelectObject(DC, Bitmap);
        RECT R{0, 0, W, H};
        FillRect(DC, &R, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~TWhiteBitmapDC() {
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(DC, Old);
        DeleteObject(Bitmap);
        DeleteDC(DC);
    }
    COLORREF At(int X, int Y) const { return GetPixel(DC, X, Y) & 0xFFFFFF; }
};

LRESULT Print(HWND W, HDC DC, LPARAM Flags) {
    return SendMessageA(W, WM_PRINT, reinterpret_cast<WPARAM>(DC), Flags);
}

} // namespace

TEST(HandleWMPrint, FrameThenClientShiftedByTheClientOffset) {
    TPrintedWindow W;
    ShowWindow(W.Handle, SW_SHOWNOACTIVATE);
    TWhiteBitmapDC M(60, 40);
    EXPECT_EQ(Print(W.Handle, M.DC, PRF_NONCLIENT | PRF_CLIENT), 1);
    EXPECT_EQ(M.At(2, 2), RGB(255, 0, 0)); // frame
    EXPECT_EQ(M.At(6, 6), RGB(0, 0, 0));   // client, moved by (5, 5)
    EXPECT_EQ(M.At(16, 16), RGB(0, 0, 0)); // no children printed without PRF_CHILDREN
}

TEST(HandleWMPrint, HiddenWindowWithVisibilityCheckDrawsNothing) {
    TPrintedWindow W;
    // The window is not shown here, so the visibility check must stop the frame callback too,
    // while the message still answers 1.
    TPrintedWindow::NCPaints = 0;
    TWhiteBitmapDC M(60, 40);
    EXPECT_EQ(Print(W.Handle, M.DC, PRF_CHECKVISIBLE | PRF_NONCLIENT | PRF_CLIENT), 1);
    EXPECT_EQ(TPrintedWindow::NCPaints, 0);
    EXPECT_EQ(M.At(6, 6), RGB(255, 255, 255));
}

TEST(HandleWMPrint, ChildrenArePrintedAtTheirPlace) {
    TPrintedWindow W;
    ShowWindow(W.Handle, SW_SHOWNOACTIVATE);
    TWhiteBitmapDC M(60, 40);
    Print(W.Handle, M.DC, PRF_NONCLIENT | PRF_CLIENT | PRF_CHILDREN);
    // The child sits at client (10, 10), that is window (15, 15), over the black client.
    EXPECT_EQ(M.At(15, 15), RGB(0, 255, 0));
    // Eight pixels from 15 reach to 22, so 14 and 23 are the first points outside the child.
    EXPECT_EQ(M.At(22, 22), RGB(0, 255, 0));
    EXPECT_EQ(M.At(14, 14), RGB(0, 0, 0));
    EXPECT_EQ(M.At(23, 23), RGB(0, 0, 0));
}

TEST(SelectNCUpdateRgn, WholeWindowValuesLeaveTheDCUnclipped) {
    TPrintedWindow W;
    HDC DC = GetWindowDC(W.Handle);
    // As in WM_NCPAINT, the value 1 stands for the whole window and is not a real region handle.
    SelectNCUpdateRgn(W.Handle, DC, reinterpret_cast<HRGN>(1));
    // GetClipRgn copies into an existing region, so an empty one is made beforehand.
    HRGN Clip = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(DC, Clip), 0); // no clipping region selected
    RECT R;
    GetWindowRect(W.Handle, &R);
    // The update region is in screen coordinates and the clip in window ones: R.left + 1 becomes 1
    // and R.left + 4 becomes 4.
    HRGN Update = CreateRectRgn(R.left + 1, R.top + 1, R.left + 4, R.top + 3);
    SelectNCUpdateRgn(W.Handle, DC, Update);
    ASSERT_EQ(GetClipRgn(DC, Clip), 1);
    RECT Box;
    GetRgnBox(Clip, &Box);
    EXPECT_EQ(Box.left, 1);
    EXPECT_EQ(Box.top, 1);
    EXPECT_EQ(Box.right, 4);
    DeleteObject(Update);
    DeleteObject(Clip);
    ReleaseDC(W.Handle, DC);
}

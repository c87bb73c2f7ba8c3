// The package's window and monitor utilities on plain system windows.
#include "KelWnd.h"
#include "RawWindow.h"

#include <gtest/gtest.h>

namespace {

struct TPaintCounter {
    static inline int Paints = 0;
    // BeginPaint and EndPaint are needed though nothing is drawn: they clear the update region,
    // and without that the system would go on producing WM_PAINT. The count is static because a
    // window procedure has no object.
    static LRESULT CALLBACK Proc(HWND W, UINT M, WPARAM WP, LPARAM LP) {
        if (M == WM_PAINT) {
            ++Paints;
            PAINTSTRUCT PS;
            BeginPaint(W, &PS);
            EndPaint(W, &PS);
            return 0;
        }
        return DefWindowProcA(W, M, WP, LP);
    }
};

class WindowUtility : public ::testing::Test {
protected:
    void SetUp() override {
        Wnd = MakeRawWindow("KelPaintCounter", TPaintCounter::Proc, WS_POPUP | WS_VISIBLE, 10, 10,
                            60, 40);
        ASSERT_TRUE(Wnd);
        // Flushes the new window's first paint, so each test counts only what it causes.
        UpdateWindow(Wnd);
        TPaintCounter::Paints = 0;
    }
    void TearDown() override { DestroyWindow(Wnd); }
    bool NeedsPaint() const { return GetUpdateRect(Wnd, nullptr, FALSE) != FALSE; }
    HWND Wnd = nullptr;
};

} // namespace

TEST_F(WindowUtility, PendingPaintIsDispatchedAndOtherMessagesWait) {
    PostMessageA(Wnd, WM_USER + 1, 0, 0);
    InvalidateRect(Wnd, nullptr, FALSE);
    ASSERT_TRUE(NeedsPaint());
    DispatchPendingPaints();
    EXPECT_EQ(TPaintCounter::Paints, 1);
    EXPECT_FALSE(NeedsPaint());
    MSG Msg;
    // The posted message must still be in the queue, neither dispatched nor dropped.
    EXPECT_TRUE(PeekMessageA(&Msg, Wnd, WM_USER + 1, WM_USER + 1, PM_REMOVE));
    DispatchPendingPaints(); // nothing waiting: returns at once
    EXPECT_EQ(TPaintCounter::Paints, 1);
}

TEST_F(WindowUtility, QueuedQuitIsPostedAgain) {
    InvalidateRect(Wnd, nullptr, FALSE);
    // The exit code 7 has to survive the reposting, and the quit must be there exactly once: if it
    // were lost, a program's main loop would never end.
    PostQuitMessage(7);
    DispatchPendingPaints();
    MSG Msg;
    ASSERT_TRUE(PeekMessageA(&Msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(Msg.wParam, 7u);
    EXPECT_FALSE(PeekMessageA(&Msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    DispatchPendingPaints(); // the paint still waiting goes once the quit is taken
    EXPECT_FALSE(NeedsPaint());
}

TEST(WindowUtilities, SingleMonitorWorkAreasArePrimary) {
    if (IsMultiMonitor()) GTEST_SKIP() << "needs a single monitor";
    const TRect Primary = PrimaryWorkArea();
    EXPECT_FALSE(Primary.IsEmpty());
    // Both lie outside the work area and still get an answer, that of the only monitor.
    EXPECT_EQ(WorkAreaOfRect({-500, -500, -400, -400}), Primary);
    EXPECT_EQ(WorkAreaOfPoint({Primary.Right + 100, 0}), Primary);
}

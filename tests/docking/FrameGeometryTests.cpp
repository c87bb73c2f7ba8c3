/*
 * Checks the frame arithmetic around a tool window's client area, docked and floating, against
 * worked pixel values. Fixed metrics keep most expectations independent of the desktop; the last
 * test reads the live system metrics instead. Size helpers grow a client size, while the
 * NCCalcSize functions shrink an outer rectangle.
 */
#include "Kel/FrameGeometry.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {
// Caption height, sizing frame, fixed frame: the two frames differ so that a result shows which
// one was used.
const TFrameMetrics Metrics{15, {4, 4}, {3, 3}};
}

TEST(FrameGeometry, DockedFrames) {
    struct Case {
        TFrameOptions Options;
        bool LeftRight;
        bool AllowDrag;
        int FrameWidth, FrameHeight;
    };
    // Borders take 4 on each axis; the handle adds 9, 6 or 14 to one axis, chosen by LeftRight.
    const Case Cases[] = {
        {{dhDouble, false}, false, true, 13, 4},
        {{dhDouble, false}, true, true, 4, 13},
        {{dhSingle, false}, false, true, 10, 4},
        {{dhNone, false}, false, true, 4, 4},
        {{dhNone, true}, false, true, 18, 4},
        {{dhDouble, true}, true, false, 4, 4}, // no dragging, no handle
    };
    for (const Case& C : Cases) {
        TNCCalcResult R = DockedNCCalcSize(C.Options, {0, 0, 100, 30}, C.AllowDrag, C.LeftRight);
        EXPECT_EQ(R.FrameWidth, C.FrameWidth);
        EXPECT_EQ(R.FrameHeight, C.FrameHeight);
        EXPECT_EQ(R.Client.Width(), 100 - C.FrameWidth);
        EXPECT_EQ(R.Client.Height(), 30 - C.FrameHeight);
    }
    // The size helper always counts the handle, even where the dock hides it.
    TPoint Size{10, 10};
    // Width is 10 + 4; height is 10 + 4 + 14.
    AddDockedNCAreaToSize({dhDouble, true}, true, Size);
    EXPECT_EQ(Size, (TPoint{14, 28}));
}

TEST(FrameGeometry, FloatingFrames) {
    TFrameOptions NoCaption{.ShowCaption = false};
    TPoint TL, BR;
    FloatingNCArea(Metrics, NoCaption, TL, BR);
    EXPECT_EQ(TL, (TPoint{4, 4}));
    EXPECT_EQ(BR, (TPoint{4, 4}));
    FloatingNCArea(Metrics, {}, TL, BR);
    EXPECT_EQ(TL, (TPoint{4, 19}));
    // A window that can't be resized uses the 3-pixel frame, so its top is 3 + 15.
    FloatingNCArea(Metrics, {.Resizable = false}, TL, BR);
    EXPECT_EQ(TL, (TPoint{3, 18}));
    EXPECT_EQ(BR, (TPoint{3, 3}));
    TNCCalcResult R = FloatingNCCalcSize(Metrics, {}, {100, 100, 200, 150});
    EXPECT_EQ(R.Client, (TRect{104, 119, 196, 146}));
    EXPECT_EQ(R.FrameWidth, 8);
    EXPECT_EQ(R.FrameHeight, 23);
}

TEST(FrameGeometry, CaptionAndCloseRectangles) {
    // The band is 15 - 1 high and ends at 4 + 100 - 14, where the close rectangle below begins.
    EXPECT_EQ(CaptionBandRect(Metrics, {}, 100, true, true), (TRect{4, 4, 90, 18}));
    EXPECT_EQ(CaptionBandRect(Metrics, {}, 100, false, false), (TRect{0, 0, 100, 14}));
    EXPECT_EQ(FloatingCloseRect(Metrics, {}, 100, true), (TRect{90, 4, 104, 18}));
    TFrameOptions WithClose{.CloseButtonWhenDocked = true};
    EXPECT_EQ(DockedCloseRect(WithClose, 60, true), (TRect{51, 3, 62, 14}));
    EXPECT_EQ(DockedCloseRect(WithClose, 60, false), (TRect{3, 2, 14, 13}));
}

TEST(FrameGeometry, SystemMetricsUnderWine) {
    TFrameMetrics M = SystemFrameMetrics();
    EXPECT_EQ(M.SmallCaptionHeight, GetSystemMetrics(SM_CYSMCAPTION));
    TPoint Size{50, 20};
    // Default options are resizable with a caption: the sizing frame counts on both sides, the
    // caption once.
    AddFloatingNCAreaToSize(M, {}, Size);
    EXPECT_EQ(Size.X, 50 + 2 * M.SizingFrame.X);
    EXPECT_EQ(Size.Y, 20 + 2 * M.SizingFrame.Y + M.SmallCaptionHeight);
}

#pragma once
// Floating bars sized by scripted mouse input on real windows: a shown form with docks, and
// drags that press on an edge or corner and follow a path of screen points.
#include "BarTestSupport.h"
#include "VclTestSupport.h"

#include <functional>
#include <initializer_list>

class SizingFixture : public BarTest {
protected:
    TDockKel* Right = nullptr;

    void SetUp() override {
        BarTest::SetUp();
        Right = MakeDock("Right", dpRight);
        Form->SetBounds(100, 100, 600, 450);
        Form->Show();
        PumpMessages();
    }

    static TRect WindowRect(TWinControl* Bar) {
        RECT R;
        GetWindowRect(Bar->Handle(), &R);
        return {R.left, R.top, R.right, R.bottom};
    }
    // A point just inside the outer border, on the middle of an edge or at a corner.
    static TPoint GripPoint(TWinControl* Bar, TToolWindowSizeHandle Handle) {
        const TRect W = WindowRect(Bar);
        const bool L = Handle == twshLeft || Handle == twshTopLeft || Handle == twshBottomLeft;
        const bool R = Handle == twshRight || Handle == twshTopRight || Handle == twshBottomRight;
        const bool T = Handle == twshTop || Handle == twshTopLeft || Handle == twshTopRight;
        const bool B =
            Handle == twshBottom || Handle == twshBottomLeft || Handle == twshBottomRight;
        return {L   ? W.Left + 1
                : R ? W.Right - 2
                    : (W.Left + W.Right) / 2,
                T   ? W.Top + 1
                : B ? W.Bottom - 2
                    : (W.Top + W.Bottom) / 2};
    }
    // Presses at From, moves through each offset from it in turn and releases, or presses
    // Escape first when Cancel. Middle runs at the last point, before the release.
    bool Drag(TPoint From, std::initializer_list<TPoint> Offsets, bool Cancel = false,
              const std::function<void()>& Middle = {}) {
        TInputScript S;
        S.MoveTo(From).Press();
        for (TPoint D : Offsets)
            S.MoveSmoothly({From.X + D.X, From.Y + D.Y}, 3);
        if (Middle) S.Call(Middle);
        if (Cancel) S.Key(VK_ESCAPE);
        S.Release();
        TDeadline Rescue(8000, [] { ReleaseCapture(); });
        const bool Ran = S.Run(10000) && !Rescue.Expired();
        PumpMessages();
        return Ran;
    }
};

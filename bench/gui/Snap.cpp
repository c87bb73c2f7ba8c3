// Sizing floating toolbars, under Wine: building the possible sizes of a 40-control toolbar
// against 40 bare layout passes over the same controls, and one sizing step (choosing the
// snapped outline) against the XOR drawing of that outline, each pair measured in the same run.
#include "KelTlbr.h"
#include "Timing.h"
#include "vcl/Buttons.h"
#include "vcl/Forms.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Goal 0: a ratio to watch, without a target.
void Report(const char* What, double Ours, const char* PeerName, double Peer, double Goal = 0) {
    const double Ratio = Ours / Peer;
    std::printf("%-30s %9.2f us   %-26s %9.2f us   ratio %5.2f", What, Ours * 1e6, PeerName,
                Peer * 1e6, Ratio);
    if (Goal > 0) std::printf("  (goal <= %.1f)%s", Goal, Ratio <= Goal ? "" : "  MISSED");
    std::printf("\n");
}

} // namespace

int main() {
    try {
        TForm Form(nullptr);
        Form.SetBounds(100, 100, 400, 300);
        Form.Show();
        auto* Bar = new TToolbarKel(&Form);
        Bar->SetHideWhenInactive(false);
        Bar->SetParent(&Form);
        Bar->BeginUpdate();
        for (int I = 0; I < 40; ++I) {
            auto* B = new TSpeedButton(&Form);
            B->SetBounds(0, 0, 23, 22);
            B->SetParent(Bar);
        }
        Bar->EndUpdate();
        Bar->SetFloatingWidth(200);
        Bar->SetBounds(150, 150, Bar->Width(), Bar->Height());
        Application->ProcessMessages();

        TValueList<TSmallPoint> Sizes;
        const double Build = BestSecondsPerCall(7, 200, [&] {
            Sizes.Clear();
            Bar->BuildPotentialSizesList(Sizes);
        });
        TToolbarLayoutInput Input = Bar->LayoutInput(true, dtNotDocked, nullptr);
        const int Unwrapped = 40 * 23 + 8;
        const double Passes = BestSecondsPerCall(7, 200, [&] {
            for (int I = 0; I < 40; ++I) {
                Input.Params.WrapWidth = Unwrapped - I * 23;
                ToolbarLayout::Layout(Input.Items, Input.Params);
            }
        });
        std::printf("possible sizes of a 40-button toolbar: %d\n", Sizes.Count());
        Report("building the possible sizes", Build, "40 bare layout passes", Passes, 1.2);

        // One step of the sizing loop: the cursor 15 pixels outside the right edge.
        RECT W;
        GetWindowRect(Bar->Handle(), &W);
        SetCursorPos(W.right + 15, (W.top + W.bottom) / 2);
        const TRect Orig{W.left, W.top, W.right, W.bottom};
        Bar->ResizeBegin(twshRight);
        TRect Outline = Orig;
        const double Step = BestSecondsPerCall(7, 500, [&] {
            Outline = Orig;
            Bar->ResizeTrack(Outline, Orig);
        });
        Bar->ResizeEnd(false);
        // Drawing the new outline and erasing the old one, as the loop does after each step; an
        // even number of calls leaves the screen as it was.
        HDC Screen = GetDCEx(GetDesktopWindow(), nullptr, DCX_CACHE | DCX_WINDOW);
        bool Flip = false;
        const double Xor = BestSecondsPerCall(7, 500, [&] {
            Bar->DrawDraggingOutline(Screen, Flip ? &Orig : &Outline, Flip ? &Outline : &Orig,
                                     false, false);
            Flip = !Flip;
        });
        ReleaseDC(GetDesktopWindow(), Screen);
        Report("one sizing step", Step, "its XOR outline drawing", Xor);
        return 0;
    } catch (const std::exception& E) {
        std::fprintf(stderr, "gui-bench-snap: %s\n", E.what());
        return 1;
    }
}

// The toolbar button benchmark, run under Wine: repainting a toolbar of 40 flat buttons against
// 40 bare BitBlt of the same cells in the same run (goal: at most 2 times), and the cost of a
// mouse move over a toolbar of buttons, whose hover changes as it goes, against the same moves
// over a bare strip.
#include "KelCtls.h"
#include "Timing.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int ButtonCount = 40;

struct TOptions {
    int Reps = 200;
    int Moves = 2000;
};

TOptions ParseOptions(int Argc, char** Argv) {
    TOptions Options;
    for (int I = 1; I < Argc; ++I) {
        const std::string Arg = Argv[I];
        if ((Arg == "--reps" || Arg == "--moves") && I + 1 < Argc) {
            const int Value = std::atoi(Argv[++I]);
            if (Value < 1) throw std::invalid_argument(Arg + " needs a positive number");
            (Arg == "--reps" ? Options.Reps : Options.Moves) = Value;
        } else if (Arg == "--help" || Arg == "-h") {
            std::printf("usage: gui-bench-button [--reps R] [--moves M]\n"
                        "Repaints a toolbar of %d buttons R times (default 200) against as many "
                        "rounds of bare\nBitBlt of its cells, and moves the mouse M times "
                        "(default 2000) over it against a bare strip.\n",
                        ButtonCount);
            std::exit(0);
        } else {
            throw std::invalid_argument("unknown argument " + Arg);
        }
    }
    return Options;
}

std::unique_ptr<TBitmap> MakeGlyph(int Index) {
    auto Glyph = std::make_unique<TBitmap>(16, 16, pf24bit);
    TCanvas* C = Glyph->Canvas();
    C->Brush()->SetColor(clFuchsia);
    C->FillRect(Rect(0, 0, 16, 16));
    static const TColor Ink[] = {clRed, clBlue, clGreen, clNavy, clMaroon};
    C->Brush()->SetColor(Ink[Index % 5]);
    C->Ellipse(2, 2, 14, 14);
    return Glyph;
}

TPanel* MakeStrip(TForm* Form, int Top) {
    auto* Strip = new TPanel(Form);
    Strip->SetBounds(0, Top, ButtonCount * 23, 28);
    Strip->SetParent(Form);
    return Strip;
}

void PumpMessages() {
    MSG Msg;
    while (PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&Msg);
        DispatchMessageA(&Msg);
    }
}

// One mouse move over Strip at X, as the system would post it, handled at once.
void MoveOver(TPanel* Strip, int X) {
    const TPoint Screen = Strip->ClientToScreen({X, 12});
    SetCursorPos(Screen.X, Screen.Y);
    PostMessageA(Strip->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(X, 12));
    PumpMessages();
}

} // namespace

int main(int Argc, char** Argv) {
    try {
        const TOptions Options = ParseOptions(Argc, Argv);
        TForm Form(nullptr);
        Form.SetBounds(0, 0, ButtonCount * 23 + 40, 120);
        TPanel* Bar = MakeStrip(&Form, 0);
        TPanel* Bare = MakeStrip(&Form, 40);
        for (int I = 0; I < ButtonCount; ++I) {
            auto* B = new TToolbarButtonKel(&Form);
            B->SetBounds(I * 23, 3, 23, 22);
            B->SetGlyph(MakeGlyph(I).get());
            B->SetGroupIndex(I % 4 == 0 ? 1 + I : 0);
            B->SetDown(I % 8 == 0);
            B->SetParent(Bar);
        }
        Form.Show();
        PumpMessages();

        // The buttons' share of a repaint: the strip's own background is the same for both.
        const double Repaint = BestSecondsPerCall(3, Options.Reps, [Bar] { Bar->Repaint(); });
        const double BareRepaint = BestSecondsPerCall(3, Options.Reps, [Bare] { Bare->Repaint(); });
        TBitmap Cells(ButtonCount * 23, 22);
        const double Blits = BestSecondsPerCall(3, Options.Reps, [Bar, &Cells] {
            HDC DC = GetDC(Bar->Handle());
            for (int I = 0; I < ButtonCount; ++I)
                BitBlt(DC, I * 23, 3, 23, 22, Cells.Canvas()->Handle(), I * 23, 0, SRCCOPY);
            ReleaseDC(Bar->Handle(), DC);
        });
        const double Buttons = Repaint - BareRepaint;
        std::printf(
            "repaint of %d buttons %9.1f us (strip %.1f us, bare strip %.1f us)   %d BitBlt "
            "%9.1f us   ratio %.2f (goal <= 2)\n",
            ButtonCount, Buttons * 1e6, Repaint * 1e6, BareRepaint * 1e6, ButtonCount, Blits * 1e6,
            Buttons / Blits);

        int Step = 0;
        auto Sweep = [&Step](TPanel* Strip) {
            return [&Step, Strip] {
                // Back and forth across every button, two moves per button.
                const int Span = ButtonCount * 2;
                const int Position = Step++ % (2 * Span);
                const int Cell = Position < Span ? Position : 2 * Span - 1 - Position;
                MoveOver(Strip, Cell * 23 / 2 + 5);
            };
        };
        const double OverButtons = BestSecondsPerCall(3, Options.Moves, Sweep(Bar));
        const double OverBare = BestSecondsPerCall(3, Options.Moves, Sweep(Bare));
        std::printf("mouse move over buttons %9.1f us   over a bare strip %9.1f us   ratio %.2f\n",
                    OverButtons * 1e6, OverBare * 1e6, OverButtons / OverBare);
        return 0;
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "gui-bench-button: %s\n", Error.what());
        return 1;
    }
}

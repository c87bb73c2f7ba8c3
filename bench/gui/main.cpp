// The GUI benchmark, run under Wine: the gradient caption's repaint against a bare BitBlt of the
// same caption rectangle in the same run (a ratio; the goal is at most 3), and the repaints that
// one change of activation causes (the goal is one).
#include "veskCap.h"

#include "vcl/Forms.h"
#include "vcl/GdiGuards.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

void Pump() {
    Application->ProcessMessages();
}

// Seconds per call of Step, over Reps calls.
double SecondsPerCall(int Reps, const std::function<void()>& Step) {
    GdiFlush();
    const Clock::time_point Start = Clock::now();
    for (int I = 0; I < Reps; ++I)
        Step();
    GdiFlush();
    return std::chrono::duration<double>(Clock::now() - Start).count() / Reps;
}

TForm* ShownForm(int X, const char* Caption) {
    auto* Form = new TForm(nullptr);
    Form->SetBounds(X, 100, 500, 300);
    Form->SetCaption(Caption);
    Form->Show();
    Pump();
    return Form;
}

void Activate(TForm* Form) {
    SetActiveWindow(Form->Handle());
    Pump();
}

int Run(int Reps) {
    std::unique_ptr<TForm> Form(ShownForm(100, "Caption benchmark"));
    std::unique_ptr<TForm> Other(ShownForm(640, "The other form"));
    auto* Caption = new TVeskCaption(Form.get());
    Caption->SetApplicationName("Bench - ");
    Activate(Form.get());

    // The peer: the caption's picture copied into the window as the repaint's last step does.
    const TRect R = Caption->CaptionRect();
    TWindowDC Window(Form->Handle());
    TMemoryDC Picture(Window.DC());
    TSelectedBitmap Bitmap(Picture.DC(), CreateCompatibleBitmap(Window.DC(), R.Right, R.Bottom));
    BitBlt(Picture.DC(), 0, 0, R.Right, R.Bottom, Window.DC(), 0, 0, SRCCOPY);
    const double Copy = SecondsPerCall(Reps, [&] {
        BitBlt(Window.DC(), R.Left, R.Top, R.Width(), R.Height(), Picture.DC(), R.Left, R.Top,
               SRCCOPY);
    });
    const double Repaint = SecondsPerCall(Reps, [&] { Caption->Paint(true); });
    std::printf("caption repaint (%d x %d, %d bands)  %8.1f us\n", R.Width(), R.Height(),
                Caption->NumColors(), Repaint * 1e6);
    std::printf("bare BitBlt of the caption         %8.1f us\n", Copy * 1e6);
    std::printf("ratio repaint / BitBlt             %8.2f   (goal <= 3)\n", Repaint / Copy);
    const double Fetch = SecondsPerCall(Reps, [&] { TWindowDC Fetched(Form->Handle()); });
    const double Metrics = SecondsPerCall(Reps, [] { SystemCaptionMetrics(); });
    // The metrics are read anew at every paint, so that a change takes effect unannounced.
    std::printf("  of it: the window's DC           %8.1f us\n", Fetch * 1e6);
    std::printf("  of it: the system metrics        %8.1f us\n", Metrics * 1e6);

    // Activation back and forth; each change is one burst of messages.
    const int Changes = 20;
    const int Before = Caption->PaintCount();
    for (int I = 0; I < Changes / 2; ++I) {
        Activate(Other.get());
        Activate(Form.get());
    }
    const double PerChange = double(Caption->PaintCount() - Before) / Changes;
    std::printf("repaints per activation change     %8.2f   (goal 1)\n", PerChange);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int Reps = 2000;
    for (int I = 1; I < argc; ++I) {
        if (!std::strcmp(argv[I], "--help")) {
            std::puts("usage: gui-bench [--reps N]\n"
                      "  times the gradient caption's repaint against a bare BitBlt of its\n"
                      "  rectangle (N calls each, 2000 by default) and counts the repaints one\n"
                      "  activation change causes");
            return 0;
        }
        if (!std::strcmp(argv[I], "--reps") && I + 1 < argc && std::atoi(argv[I + 1]) > 0) {
            Reps = std::atoi(argv[++I]);
            continue;
        }
        std::fprintf(stderr, "gui-bench: unknown argument '%s' (try --help)\n", argv[I]);
        return 2;
    }
    try {
        return Run(Reps);
    } catch (const std::exception& E) {
        std::fprintf(stderr, "gui-bench: %s\n", E.what());
        return 1;
    }
}

#include "CaptionBench.h"
#include "Timing.h"

#include "veskCap.h"

#include "vcl/Forms.h"
#include "vcl/GdiGuards.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int CallsPerRun = 500;

std::unique_ptr<TForm> ShownForm(int X, const char* Caption) {
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(X, 100, 500, 300);
    Form->SetCaption(Caption);
    Form->Show();
    Application->ProcessMessages();
    return Form;
}

void Activate(TForm* Form) {
    SetActiveWindow(Form->Handle());
    Application->ProcessMessages();
}

} // namespace

void BenchCaption(int Runs) {
    std::unique_ptr<TForm> Form = ShownForm(100, "Caption benchmark");
    std::unique_ptr<TForm> Other = ShownForm(640, "The other form");
    auto* Caption = new TVeskCaption(Form.get());
    Caption->SetApplicationName("Bench - ");
    Activate(Form.get());

    // The peer: the caption's picture copied into the window, as a repaint's last step does.
    const TRect R = Caption->CaptionRect();
    TWindowDC Window(Form->Handle());
    TMemoryDC Picture(Window.DC());
    TSelectedBitmap Bitmap(Picture.DC(), CreateCompatibleBitmap(Window.DC(), R.Right, R.Bottom));
    BitBlt(Picture.DC(), 0, 0, R.Right, R.Bottom, Window.DC(), 0, 0, SRCCOPY);
    const double Copy = BestSecondsPerCall(Runs, CallsPerRun, [&] {
        BitBlt(Window.DC(), R.Left, R.Top, R.Width(), R.Height(), Picture.DC(), R.Left, R.Top,
               SRCCOPY);
    });
    const double Repaint = BestSecondsPerCall(Runs, CallsPerRun, [&] { Caption->Paint(true); });
    // The platform's own caption painting of a form like it: the default non-client painting
    // that follows an activation change.
    std::unique_ptr<TForm> Plain = ShownForm(640, "Bench - Caption benchmark");
    const double Platform = BestSecondsPerCall(Runs, CallsPerRun, [&] {
        DefWindowProcA(Plain->Handle(), WM_NCACTIVATE, TRUE, 0);
    });
    const double Fetch =
        BestSecondsPerCall(Runs, CallsPerRun, [&] { TWindowDC Fetched(Form->Handle()); });
    // What a paint would cost if it read the metrics anew: they are kept until the system
    // announces a change.
    const double Metrics = BestSecondsPerCall(Runs, CallsPerRun, [] { SystemCaptionMetrics(); });
    std::printf("caption bar (%d x %d, %d bands); best of %d runs of %d calls\n", R.Width(),
                R.Height(), Caption->NumColors(), Runs, CallsPerRun);
    std::printf("  repaint               %8.1f us\n", Repaint * 1e6);
    std::printf("  bare BitBlt           %8.1f us\n", Copy * 1e6);
    std::printf("  ratio repaint / bare  %8.2f   (goal <= 3)\n", Repaint / Copy);
    std::printf("  platform's painting   %8.1f us\n", Platform * 1e6);
    std::printf("  ratio repaint / platform %5.2f   (goal <= 1.0)\n", Repaint / Platform);
    std::printf("  of it: window's DC    %8.1f us\n", Fetch * 1e6);
    std::printf("  reading the metrics   %8.1f us (not part of a repaint)\n", Metrics * 1e6);

    // Activation back and forth; each change is one burst of messages.
    const int Changes = 20;
    const int Before = Caption->PaintCount();
    for (int I = 0; I < Changes / 2; ++I) {
        Activate(Other.get());
        Activate(Form.get());
    }
    std::printf("  repaints per activation change %5.2f   (goal 1)\n",
                double(Caption->PaintCount() - Before) / Changes);
}

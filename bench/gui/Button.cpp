// The toolbar button benchmark, run under Wine: repainting a strip of 40 flat buttons and a mouse
// move over it, whose hover changes as it goes, against the platform's own toolbar control with
// the same buttons, image list and flat style, and against bare BitBlts and a bare strip, in the
// same run, the peers' rounds taken in turn; then the peak working set of 1,000 buttons, ours and
// the platform's, each in a process of its own.
#include "../ProcessMemory.h"
#include "KelCtls.h"
#include "Timing.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int ButtonCount = 40;

struct TOptions {
    int Reps = 200;
    int Moves = 1000;
    int Rounds = 5;
    std::string Peak; // "kel" or "platform": only the working set of 1,000 buttons of that kind
};

TOptions ParseOptions(int Argc, char** Argv) {
    TOptions Options;
    for (int I = 1; I < Argc; ++I) {
        const std::string Arg = Argv[I];
        if ((Arg == "--reps" || Arg == "--moves" || Arg == "--rounds") && I + 1 < Argc) {
            const int Value = std::atoi(Argv[++I]);
            if (Value < 1) throw std::invalid_argument(Arg + " needs a positive number");
            (Arg == "--reps" ? Options.Reps : Arg == "--moves" ? Options.Moves : Options.Rounds) =
                Value;
        } else if (Arg == "--peak" && I + 1 < Argc) {
            Options.Peak = Argv[++I];
            if (Options.Peak != "kel" && Options.Peak != "platform")
                throw std::invalid_argument("--peak takes kel or platform");
        } else if (Arg == "--help" || Arg == "-h") {
            std::printf("usage: gui-bench-button [--reps R] [--moves M] [--rounds N] "
                        "[--peak kel|platform]\n"
                        "Repaints a strip of %d buttons R times (default 200) against the "
                        "platform's toolbar\ncontrol and bare BitBlts of its cells, and moves the "
                        "mouse M times (default 1000)\nover it against the same control and a bare "
                        "strip, each the fastest of N rounds\n(default 5) taken in turn; then the "
                        "peak working set of 1,000 buttons. --peak\nmeasures only that, for one "
                        "kind of button.\n",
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

// Handles what is queued; returns how many mouse moves were among it.
int PumpMessages() {
    int Moves = 0;
    MSG Msg;
    while (PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE)) {
        if (Msg.message == WM_MOUSEMOVE) ++Moves;
        TranslateMessage(&Msg);
        DispatchMessageA(&Msg);
    }
    return Moves;
}

// One mouse move to X over Window as a mouse makes it: the cursor goes there and the system's
// own move message reaches the window under it, handled at once with the paints it causes.
// Returns how many moves were handled.
int MoveOver(HWND Window, int X) {
    POINT Screen{X, 12};
    ClientToScreen(Window, &Screen);
    SetCursorPos(Screen.x, Screen.y);
    return PumpMessages();
}

// Our buttons, as the benchmark lays them out: Count of them in rows of ButtonCount on Strip.
void AddButtons(TForm* Form, TPanel* Strip, int Count) {
    for (int I = 0; I < Count; ++I) {
        auto* B = new TToolbarButtonKel(Form);
        B->SetBounds(I % ButtonCount * 23, 3 + I / ButtonCount * 28, 23, 22);
        B->SetGlyph(MakeGlyph(I).get());
        B->SetGroupIndex(I % 4 == 0 ? 1 + I : 0);
        B->SetDown(I % 8 == 0);
        B->SetParent(Strip);
    }
}

// The platform's own: a flat toolbar with the same Count buttons, the same glyphs in one image
// list, the same check buttons, at Top of Form, in rows of ButtonCount.
class TPlatformToolbar {
public:
    TPlatformToolbar(TForm* Form, int Top, int Count)
        : FImages(ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, Count, 0)) {
        INITCOMMONCONTROLSEX Init{sizeof Init, ICC_BAR_CLASSES};
        InitCommonControlsEx(&Init);
        const int Rows = (Count + ButtonCount - 1) / ButtonCount;
        FWindow = CreateWindowExA(0, TOOLBARCLASSNAMEA, "",
                                  WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_WRAPABLE |
                                      CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER,
                                  0, Top, ButtonCount * 23, Rows * 28, Form->Handle(), nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        if (!FWindow) throw std::runtime_error("no toolbar control");
        SendMessageA(FWindow, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        SendMessageA(FWindow, TB_SETBITMAPSIZE, 0, MAKELPARAM(16, 16));
        std::vector<TBBUTTON> Buttons(static_cast<std::size_t>(Count));
        for (int I = 0; I < Count; ++I) {
            ImageList_AddMasked(FImages, MakeGlyph(I)->Handle(), RGB(255, 0, 255));
            TBBUTTON& B = Buttons[static_cast<std::size_t>(I)];
            B.iBitmap = I;
            B.idCommand = 100 + I;
            B.fsState = static_cast<BYTE>(TBSTATE_ENABLED | (I % 8 == 0 ? TBSTATE_CHECKED : 0) |
                                          ((I + 1) % ButtonCount == 0 ? TBSTATE_WRAP : 0));
            B.fsStyle = static_cast<BYTE>(I % 4 == 0 ? TBSTYLE_CHECK : TBSTYLE_BUTTON);
        }
        SendMessageA(FWindow, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(FImages));
        SendMessageA(FWindow, TB_ADDBUTTONSA, Buttons.size(),
                     reinterpret_cast<LPARAM>(Buttons.data()));
        SendMessageA(FWindow, TB_SETBUTTONSIZE, 0, MAKELPARAM(23, 22));
    }
    ~TPlatformToolbar() {
        DestroyWindow(FWindow);
        ImageList_Destroy(FImages);
    }
    TPlatformToolbar(const TPlatformToolbar&) = delete;
    TPlatformToolbar& operator=(const TPlatformToolbar&) = delete;
    HWND Window() const { return FWindow; }
    void Repaint() const {
        RedrawWindow(FWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }

private:
    HIMAGELIST FImages;
    HWND FWindow = nullptr;
};

// The peak working set of 1,000 buttons of one kind, shown, painted and hovered over.
void MeasurePeak(const std::string& Kind) {
    constexpr int Count = 1000;
    const bench::WorkingSet Start = bench::workingSetNow();
    {
        TForm Form(nullptr);
        Form.SetBounds(0, 0, ButtonCount * 23 + 40, 28 * Count / ButtonCount + 60);
        std::unique_ptr<TPlatformToolbar> Platform;
        HWND Window = nullptr;
        if (Kind == "kel") {
            TPanel* Strip = MakeStrip(&Form, 0);
            Strip->SetHeight(28 * Count / ButtonCount);
            AddButtons(&Form, Strip, Count);
            Window = Strip->Handle();
        } else {
            Platform = std::make_unique<TPlatformToolbar>(&Form, 0, Count);
            Window = Platform->Window();
        }
        Form.Show();
        PumpMessages();
        for (int X = 5; X < ButtonCount * 23; X += 11)
            MoveOver(Window, X);
        RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    bench::printPeakAbove(
        (std::to_string(Count) + (Kind == "kel" ? " of our buttons" : " platform toolbar buttons"))
            .c_str(),
        Start, 0);
}

} // namespace

int main(int Argc, char** Argv) {
    try {
        const TOptions Options = ParseOptions(Argc, Argv);
        if (!Options.Peak.empty()) {
            MeasurePeak(Options.Peak);
            return 0;
        }
        TForm Form(nullptr);
        Form.SetBounds(0, 0, ButtonCount * 23 + 40, 160);
        TPanel* Bar = MakeStrip(&Form, 0);
        TPanel* Bare = MakeStrip(&Form, 40);
        AddButtons(&Form, Bar, ButtonCount);
        const TPlatformToolbar Platform(&Form, 80, ButtonCount);
        Form.Show();
        PumpMessages();

        // The buttons' share of a repaint: the strip's own background is the same for both.
        TBitmap Cells(ButtonCount * 23, 22);
        const std::vector<double> Repaints = BestSecondsPerCallInTurn(
            3, Options.Reps,
            {[Bar] { Bar->Repaint(); }, [Bare] { Bare->Repaint(); },
             [&Platform] { Platform.Repaint(); },
             [Bar, &Cells] {
                 HDC DC = GetDC(Bar->Handle());
                 for (int I = 0; I < ButtonCount; ++I)
                     BitBlt(DC, I * 23, 3, 23, 22, Cells.Canvas()->Handle(), I * 23, 0, SRCCOPY);
                 ReleaseDC(Bar->Handle(), DC);
             }});
        const double Repaint = Repaints[0], BareRepaint = Repaints[1],
                     PlatformRepaint = Repaints[2], Blits = Repaints[3];
        const double Buttons = Repaint - BareRepaint;
        std::printf(
            "repaint of %d buttons %9.1f us (strip %.1f us, bare strip %.1f us)   %d BitBlt "
            "%9.1f us   ratio %.2f (goal <= 2)\n",
            ButtonCount, Buttons * 1e6, Repaint * 1e6, BareRepaint * 1e6, ButtonCount, Blits * 1e6,
            Buttons / Blits);
        std::printf("repaint of the strip %9.1f us   the platform's toolbar %9.1f us   ratio %.2f "
                    "(goal <= 1.0)\n",
                    Repaint * 1e6, PlatformRepaint * 1e6, Repaint / PlatformRepaint);

        // Every strip is swept from the same step, back and forth across every button, two moves
        // per button; a move the system did not deliver would time nothing.
        std::vector<int> Steps(3, 0), Delivered(3, 0);
        auto Sweep = [&Steps, &Delivered](std::size_t Peer, HWND Strip) {
            return [&Steps, &Delivered, Peer, Strip] {
                // No position twice in a row: the cursor put where it is moves nothing.
                const int Span = ButtonCount * 2;
                const int Position = Steps[Peer]++ % (2 * Span - 2);
                const int Cell = Position < Span ? Position : 2 * Span - 2 - Position;
                Delivered[Peer] += MoveOver(Strip, Cell * 23 / 2 + 5);
            };
        };
        const std::vector<double> Moves = BestSecondsPerCallInTurn(
            Options.Rounds, Options.Moves,
            {Sweep(0, Bar->Handle()), Sweep(1, Bare->Handle()), Sweep(2, Platform.Window())});
        for (std::size_t Peer = 0; Peer < Steps.size(); ++Peer)
            if (Delivered[Peer] != Steps[Peer])
                throw std::runtime_error("the system delivered " + std::to_string(Delivered[Peer]) +
                                         " mouse moves for " + std::to_string(Steps[Peer]) +
                                         " cursor moves");
        const double OverButtons = Moves[0], OverBare = Moves[1], OverPlatform = Moves[2];
        std::printf("mouse move over buttons %9.1f us   over a bare strip %9.1f us   ratio %.2f\n",
                    OverButtons * 1e6, OverBare * 1e6, OverButtons / OverBare);
        std::printf("mouse move over buttons %9.1f us   over the platform's toolbar %9.1f us   "
                    "ratio %.2f (goal <= 1.0)\n",
                    OverButtons * 1e6, OverPlatform * 1e6, OverButtons / OverPlatform);
        std::printf("  beyond a bare strip's move: buttons %.1f us, the platform's toolbar %.1f us\n",
                    (OverButtons - OverBare) * 1e6, (OverPlatform - OverBare) * 1e6);
        std::printf("peak working set of 1,000 buttons, each kind in a process of its own:\n");
        bench::runSelf("--peak kel");
        bench::runSelf("--peak platform");
        return 0;
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "gui-bench-button: %s\n", Error.what());
        return 1;
    }
}

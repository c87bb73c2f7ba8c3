// The GUI benchmark, run under Wine: the state images of many toolbar buttons that share a few
// glyph strips, made by the glyph engine, against as many bare ImageList_AddMasked calls of
// ready cell bitmaps in the same run; and the GDI objects and image lists they leave behind,
// which must not grow with the number of buttons. Then the gradient caption (CaptionBench.cpp).
#include "CaptionBench.h"
#include "KelCtls/ButtonGlyph.h"
#include "VclTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point Start) {
    return std::chrono::duration<double>(Clock::now() - Start).count();
}

struct TOptions {
    // The speed run uses Buttons as it stands; the resource run takes a fifth of it, the same
    // number and twice it. Reps also sets the runs of the caption benchmark.
    int Buttons = 500;
    int Reps = 5;
};

TOptions ParseOptions(int Argc, char** Argv) {
    TOptions Options;
    for (int I = 1; I < Argc; ++I) {
        const std::string Arg = Argv[I];
        if ((Arg == "--buttons" || Arg == "--reps") && I + 1 < Argc) {
            // atoi gives 0 for text that does not begin with a number, so the check below turns
            // away words as well as zero. An option without a value misses this branch and ends as
            // an unknown argument.
            const int Value = std::atoi(Argv[++I]);
            if (Value < 1) throw std::invalid_argument(Arg + " needs a positive number");
            (Arg == "--buttons" ? Options.Buttons : Options.Reps) = Value;
        } else if (Arg == "--help" || Arg == "-h") {
            std::printf("usage: gui-bench [--buttons N] [--reps R]\n"
                        "Times the glyph engine's state images for N buttons (default 500) "
                        "sharing three strips\nagainst bare ImageList_AddMasked calls, best of R "
                        "runs (default 5), and counts the GDI\nobjects and image lists left; then "
                        "the caption bar's repaint against a bare\nBitBlt of its rectangle, and "
                        "the repaints of an activation change.\n");
            std::exit(0);
        } else {
            throw std::invalid_argument("unknown argument " + Arg);
        }
    }
    return Options;
}

// A strip of Cells square cells of Size: shapes in a few colours on a teal background.
std::unique_ptr<TBitmap> MakeStrip(int Size, int Cells) {
    auto Strip = std::make_unique<TBitmap>(Size * Cells, Size, pf24bit);
    TCanvas* C = Strip->Canvas();
    // Teal is RGB(0, 128, 128), the mask colour BareAddMasked passes; no ink below uses it, so the
    // shapes stay opaque.
    C->Brush()->SetColor(clTeal);
    C->FillRect(Rect(0, 0, Strip->Width(), Size));
    static const TColor Ink[] = {clRed, clGray, clBlue, clBlack, clYellow};
    for (int Cell = 0; Cell < Cells; ++Cell) {
        C->Brush()->SetColor(Ink[Cell % 5]);
        C->Pen()->SetColor(clBlack);
        // With Size 16, cell 1 gets an ellipse from x 18 to 30 and a white block from 21 to 24,
        // all inside its own 16 pixels.
        C->Ellipse(Cell * Size + 2, 2, Cell * Size + Size - 2, Size - 2);
        C->Brush()->SetColor(clWhite);
        C->FillRect(Rect(Cell * Size + Size / 3, Size / 3, Cell * Size + Size / 2, Size / 2));
    }
    return Strip;
}

struct TStrips {
    std::vector<std::unique_ptr<TBitmap>> Bitmaps;
    TStrips() {
        Bitmaps.push_back(MakeStrip(16, 1));
        Bitmaps.push_back(MakeStrip(16, 5));
        Bitmaps.push_back(MakeStrip(24, 1));
    }
};

std::vector<std::unique_ptr<TButtonGlyph>> MakeEngines(const TStrips& Strips, int Count) {
    std::vector<std::unique_ptr<TButtonGlyph>> Engines;
    for (int I = 0; I < Count; ++I) {
        Engines.push_back(std::make_unique<TButtonGlyph>());
        // Engines take the strips in turn: with three strips, engines 0, 3 and 6 get the same
        // bitmap, so their images can be shared.
        Engines.back()->AssignGlyph(Strips.Bitmaps[I % Strips.Bitmaps.size()].get());
    }
    return Engines;
}

// Every state image of every engine; returns the sizes of the images made.
std::vector<TSize> PrepareAll(std::vector<std::unique_ptr<TButtonGlyph>>& Engines) {
    std::vector<TSize> Made;
    for (auto& E : Engines)
        for (int S = bsUp; S <= bsMouseIn; ++S) {
            // Asked before PrepareCell, so that an image another engine has already made for the
            // same glyph is told from a new one. bsDisabled is looked up under entry 0 and the
            // other states under entry 1.
            const int Before =
                E->CellIndex(S == bsDisabled ? 0 : 1, static_cast<TButtonStateKel>(S));
            const TCellRef Cell = E->PrepareCell(static_cast<TButtonStateKel>(S));
            // Missing before and present now means that this call made the image. Its size is
            // noted once, so the peer later adds exactly as many images of the same sizes.
            if (Before == -1 && E->CellIndex(Cell.Entry, static_cast<TButtonStateKel>(S)) != -1) {
                TGlyphList* List = E->CellLists(Cell.Entry);
                Made.push_back({List->Width(), List->Height()});
            }
        }
    return Made;
}

// The peer: one ImageList_AddMasked per image, from ready bitmaps, into one list per size that
// grows as the glyph lists do.
double BareAddMasked(const std::vector<TSize>& Sizes) {
    std::map<std::pair<int, int>, HIMAGELIST> Lists;
    std::map<std::pair<int, int>, std::unique_ptr<TBitmap>> Cells;
    for (TSize S : Sizes) {
        auto Key = std::make_pair(S.cx, S.cy);
        if (Lists.count(Key)) continue;
        Lists[Key] = ImageList_Create(S.cx, S.cy, ILC_COLOR24 | ILC_MASK, TGlyphList::GrowBy,
                                      TGlyphList::GrowBy);
        Cells[Key] = MakeStrip(S.cx, 1);
        Cells[Key]->SetSize(S.cx, S.cy);
    }
    // The pairs are gathered first so that the clock covers the AddMasked calls alone, without map
    // lookups or the fetching of bitmap handles.
    std::vector<std::pair<HIMAGELIST, HBITMAP>> Calls;
    for (TSize S : Sizes) {
        auto Key = std::make_pair(S.cx, S.cy);
        Calls.push_back({Lists[Key], Cells[Key]->Handle()});
    }
    const Clock::time_point Start = Clock::now();
    for (auto [List, Bitmap] : Calls)
        if (ImageList_AddMasked(List, Bitmap, RGB(0, 128, 128)) < 0)
            throw std::runtime_error("ImageList_AddMasked failed");
    const double Seconds = Since(Start);
    for (auto& [Key, List] : Lists)
        ImageList_Destroy(List);
    return Seconds;
}

void BenchSpeed(const TStrips& Strips, const TOptions& Options) {
    double Engine = 1e30, Peer = 1e30;
    std::size_t Images = 0;
    for (int Rep = 0; Rep < Options.Reps; ++Rep) {
        // Creating the engines and assigning their glyphs stays outside the clock. What is timed
        // is the making of images, and the lookups for engines that find theirs ready.
        auto Engines = MakeEngines(Strips, Options.Buttons);
        const Clock::time_point Start = Clock::now();
        const std::vector<TSize> Made = PrepareAll(Engines);
        Engine = std::min(Engine, Since(Start));
        Images = Made.size();
        // Frees the engines, and the shared cache with them, before the peer runs, so the peer
        // does not work beside their image lists. The next repetition then starts without cached
        // images and makes them all again.
        Engines.clear();
        Peer = std::min(Peer, BareAddMasked(Made));
    }
    std::printf("state images of %d buttons sharing 3 strips: %zu images\n", Options.Buttons,
                Images);
    std::printf("  glyph engine          %8.2f ms  %6.1f us/image\n", Engine * 1e3,
                Engine * 1e6 / Images);
    std::printf("  bare AddMasked        %8.2f ms  %6.1f us/image\n", Peer * 1e3,
                Peer * 1e6 / Images);
    // The goal is printed for the reader; missing it does not change the exit status.
    std::printf("  ratio engine / bare   %8.2f   (goal <= 1.3)\n", Engine / Peer);
}

// Fails when what the buttons leave behind depends on how many there are.
void BenchResources(const TStrips& Strips, const TOptions& Options) {
    std::printf("resources after making every state image (3 strips, 4 distinct cell sizes):\n");
    std::pair<int, int> First{-1, -1};
    for (int Count : {Options.Buttons / 5, Options.Buttons, Options.Buttons * 2}) {
        // Taken before the engines exist, so the difference counts what they and their images
        // hold.
        const int Before = GdiObjectCount();
        auto Engines = MakeEngines(Strips, Count);
        PrepareAll(Engines);
        // Must be read while the engines live, because clearing them takes the shared cache away.
        const std::pair<int, int> Left{SharedGlyphCache->SizeLists().Count(),
                                       GdiObjectCount() - Before};
        std::printf("  %5d buttons: %d image lists, %d more GDI objects\n", Count, Left.first,
                    Left.second);
        Engines.clear();
        if (SharedGlyphCache) throw std::runtime_error("the glyph cache outlived its engines");
        // The smallest count sets the baseline, -1 marking that none is set yet. Later counts must
        // match both numbers exactly, so by default 100, 500 and 1000 buttons must leave the same
        // lists and objects.
        if (First.first == -1) First = Left;
        if (Left != First) throw std::runtime_error("the resources grow with the buttons");
    }
}

} // namespace

int main(int Argc, char** Argv) {
    try {
        const TOptions Options = ParseOptions(Argc, Argv);
        // Comes before the first GdiObjectCount, so objects it creates are part of the baseline
        // and are not charged to the buttons.
        WarmUpResources();
        const TStrips Strips;
        std::printf("glyph engine under Wine; best of %d runs\n", Options.Reps);
        BenchSpeed(Strips, Options);
        BenchResources(Strips, Options);
        BenchCaption(Options.Reps);
    } catch (const std::exception& Error) {
        // A resource count that differs or a cache left behind arrives here too, so it fails the
        // run with status 1.
        std::fprintf(stderr, "gui-bench: %s\n", Error.what());
        return 1;
    }
    return 0;
}

// Bars under the mouse, measured under Wine against the bare work they cannot avoid, in the
// same run: one mouse-move step of the drag loop against the XOR drawing of its two outlines,
// the arrangement of a dock of 60 bars on 12 rows against the SetBounds calls it makes, and a
// saved layout of 60 bars through an INI file against as many bare profile-string calls.
#include "Kel/MoveLoop.h"
#include "KelTlbr.h"
#include "Timing.h"

#include "vcl/Buttons.h"
#include "vcl/Draw.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Seconds per call of Work, which makes Calls calls itself.
double PerCall(int Calls, const std::function<void()>& Work) {
    return BestSecondsPerCall(1, 1, Work) / Calls;
}

void Report(const char* What, double Ours, const char* Peer, double Theirs, const char* Goal) {
    std::printf("%-44s %9.2f us\n%-44s %9.2f us\n  ratio %.2f%s\n\n", What, Ours * 1e6, Peer,
                Theirs * 1e6, Ours / Theirs, Goal);
}

// A toolbar that hands the bounds its dock gives it to a recorder while one listens.
class TBenchBar : public TToolbarKel {
public:
    using TToolbarKel::TToolbarKel;
    struct TCall {
        TBenchBar* Bar;
        TRect Bounds;
    };
    static inline std::vector<TCall>* Recorder = nullptr;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override {
        if (Recorder && State().BoundsLockCount > 0 && State().ArrangeControlsLockCount == 0)
            Recorder->push_back({this, Bounds(ALeft, ATop, AWidth, AHeight)});
        TToolbarKel::SetBounds(ALeft, ATop, AWidth, AHeight);
    }
    // The call as the arrangement makes it (nothing records while the peer is timed).
    void PlaceAs(const TRect& R) { TakeDockPlacement({DockRow(), DockPos(), R}); }
};

struct TBench {
    TForm* Form;
    TDockKel* Top;
    TDockKel* Left;
    std::vector<TBenchBar*> Bars;
};

TDockKel* AddDock(TForm* Form, const char* Name, TDockPosition Position) {
    auto* Dock = new TDockKel(Form);
    Dock->SetName(Name);
    Dock->SetParent(Form);
    Dock->SetPosition(Position);
    return Dock;
}

// A form with a top dock holding Count bars of two buttons, five to a row, and an empty left
// dock for the drag to pass over.
TBench MakeBench(int Count) {
    TBench B;
    B.Form = new TForm(nullptr);
    B.Form->SetBounds(40, 40, 900, 700);
    B.Form->HandleNeeded();
    B.Top = AddDock(B.Form, "TopDock", dpTop);
    B.Left = AddDock(B.Form, "LeftDock", dpLeft);
    B.Top->BeginUpdate();
    for (int I = 0; I < Count; ++I) {
        auto* Bar = new TBenchBar(B.Form);
        Bar->SetName("Bar" + std::to_string(I));
        Bar->SetHideWhenInactive(false);
        for (int K = 0; K < 2; ++K) {
            auto* Button = new TSpeedButton(B.Form);
            Button->SetBounds(0, 0, 23, 22);
            Button->SetParent(Bar);
        }
        Bar->SetDockRow(I / 5);
        Bar->SetDockPos(I % 5 * 150);
        Bar->SetDockedTo(B.Top);
        B.Bars.push_back(Bar);
    }
    B.Top->EndUpdate();
    B.Form->Show();
    Application->ProcessMessages();
    return B;
}

// ---- one step of the drag loop ----

void MeasureDragStep(TBench& B) {
    TBenchBar* Bar = B.Bars.front();
    // A sweep from the form's body over the left dock and back: floating and docked outlines.
    std::vector<TPoint> Path;
    const TPoint Body = B.Form->ClientToScreen({400, 400});
    const TPoint Dock = B.Left->ClientToScreen({0, 300});
    for (int I = 0; I <= 40; ++I)
        Path.push_back({Body.X + (Dock.X - Body.X) * I / 40, Body.Y + (Dock.Y - Body.Y) * I / 40});
    for (int I = 40; I >= 0; --I)
        Path.push_back(Path[static_cast<std::size_t>(I)]);

    struct TDrawn {
        TRect Rect;
        bool Docking;
    };
    std::vector<TDrawn> Drawn;
    const int Reps = 15;
    double Loop = 1e30, Xor = 1e30;
    for (int R = 0; R < Reps; ++R) {
        {
            TMoveLoop Move(*Bar, 5, 10);
            const bool Record = Drawn.empty();
            Loop = std::min(Loop, PerCall(static_cast<int>(Path.size()), [&] {
                                for (TPoint P : Path)
                                    Move.MovedTo(P);
                            }));
            if (Record)
                for (TPoint P : Path) {
                    Move.MovedTo(P);
                    Drawn.push_back({Move.OutlineRect(), Move.OverDock()});
                }
        }
        // The same outlines, each drawn as the previous one is erased, on the same locked
        // desktop.
        LockWindowUpdate(GetDesktopWindow());
        HDC DC =
            GetDCEx(GetDesktopWindow(), nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
        const TBrushHandle Brush = CreateMonoCheckPatternBrush();
        const int Border = Bar->GetFloatingBorderSize().X;
        auto Size = [Border](bool Docking) {
            return Docking ? TPoint{1, 1} : TPoint{Border, Border};
        };
        Xor = std::min(
            Xor, PerCall(static_cast<int>(Drawn.size()), [&] {
                const TDrawn* Old = nullptr;
                for (const TDrawn& New : Drawn) {
                    XorFrameRects(DC, &New.Rect, Old ? &Old->Rect : nullptr, Size(New.Docking),
                                  Size(Old && Old->Docking), Brush.Handle());
                    Old = &New;
                }
                XorFrameRects(DC, nullptr, &Old->Rect, {}, Size(Old->Docking), Brush.Handle());
            }));
        ReleaseDC(GetDesktopWindow(), DC);
        LockWindowUpdate(nullptr);
    }
    Report("drag loop, one mouse-move step", Loop, "XOR drawing of its two outlines", Xor,
           " (goal <= 1.5)");
}

// ---- arranging a dock ----

void MeasureArrangement(TBench& B) {
    // Two layouts that differ for every bar, so that each arrangement moves all of them. The
    // dock must be held while they are set.
    auto SetPositions = [&](int Shift) {
        for (std::size_t I = 0; I < B.Bars.size(); ++I)
            B.Bars[I]->SetDockPos(static_cast<int>(I % 5) * 150 + Shift);
    };
    std::vector<TBenchBar::TCall> Calls[2];
    for (int S = 0; S < 2; ++S) {
        B.Top->BeginUpdate();
        SetPositions(S * 20);
        TBenchBar::Recorder = &Calls[S];
        B.Top->EndUpdate();
        TBenchBar::Recorder = nullptr;
    }
    // Interleaved, so that whatever else the machine does meets both alike: the arrangement
    // moves every bar to the first layout, its calls alone move them back to the second. Those
    // run with the dock held, as the arrangement holds it: a bar that moves asks its dock to
    // arrange.
    const int Reps = 30;
    double Arrange = 1e30, Place = 1e30;
    for (int R = 0; R < Reps; ++R) {
        B.Top->BeginUpdate();
        SetPositions(0);
        Arrange = std::min(Arrange, PerCall(1, [&] { B.Top->EndUpdate(); }));
        B.Top->BeginUpdate();
        Place = std::min(Place, PerCall(1, [&] {
                             for (const TBenchBar::TCall& C : Calls[1])
                                 C.Bar->PlaceAs(C.Bounds);
                         }));
        SetPositions(20);
        B.Top->EndUpdate();
    }
    std::printf("(%zu bars on %d rows, %zu SetBounds calls per arrangement)\n", B.Bars.size(),
                B.Top->GetHighestRow() + 1, Calls[0].size());
    Report("dock arrangement", Arrange, "its SetBounds calls alone", Place, " (goal <= 1.1)");
}

// ---- saving and loading a layout ----

// Entries kept in memory, with the calls that wrote and read them in their order.
struct TRecordingStore {
    struct TCall {
        std::string Section, Key, Value;
    };
    std::map<std::string, std::string> Entries;
    std::vector<TCall> Writes;
    std::vector<TCall> Reads;

    static TRecordingStore& Of(void* Context) { return *static_cast<TRecordingStore*>(Context); }
    static void WriteInt(const std::string& Bar, const std::string& Entry, int Value, void* C) {
        WriteString(Bar, Entry, std::to_string(Value), C);
    }
    static void WriteString(const std::string& Bar, const std::string& Entry,
                            const std::string& Value, void* C) {
        Of(C).Writes.push_back({Bar, Entry, Value});
        Of(C).Entries[Bar + "." + Entry] = Value;
    }
    static int ReadInt(const std::string& Bar, const std::string& Entry, int Default, void* C) {
        const std::string S = ReadString(Bar, Entry, "", C);
        return S.empty() ? Default : std::stoi(S);
    }
    static std::string ReadString(const std::string& Bar, const std::string& Entry,
                                  const std::string& Default, void* C) {
        Of(C).Reads.push_back({Bar, Entry, Default});
        auto It = Of(C).Entries.find(Bar + "." + Entry);
        return It == Of(C).Entries.end() ? Default : It->second;
    }
};

void MeasureLayoutFile(TBench& B) {
    char Temp[MAX_PATH];
    GetTempPathA(MAX_PATH, Temp);
    const std::string File = std::string(Temp) + "gui-bench-bars.ini";
    DeleteFileA(File.c_str());
    // The calls a save and a load make, recorded once.
    TRecordingStore Calls;
    CustomSaveToolbarPositions(B.Form, TRecordingStore::WriteInt, TRecordingStore::WriteString,
                               &Calls);
    CustomLoadToolbarPositions(B.Form, TRecordingStore::ReadInt, TRecordingStore::ReadString,
                               &Calls);
    IniSaveToolbarPositions(B.Form, File, "");

    // The same calls made bare, with the same sections, keys and values, so that both find the
    // file as the other left it; the two interleaved.
    double Ours = 1e30, Bare = 1e30;
    for (int R = 0; R < 9; ++R) {
        Ours = std::min(Ours, PerCall(1, [&] {
                            IniSaveToolbarPositions(B.Form, File, "");
                            IniLoadToolbarPositions(B.Form, File, "");
                        }));
        Bare = std::min(Bare, PerCall(1, [&] {
                            char Buffer[256];
                            for (const TRecordingStore::TCall& W : Calls.Writes)
                                WritePrivateProfileStringA(W.Section.c_str(), W.Key.c_str(),
                                                           W.Value.c_str(), File.c_str());
                            for (const TRecordingStore::TCall& Rd : Calls.Reads)
                                GetPrivateProfileStringA(Rd.Section.c_str(), Rd.Key.c_str(),
                                                         Rd.Value.c_str(), Buffer, sizeof Buffer,
                                                         File.c_str());
                        }));
    }
    DeleteFileA(File.c_str());
    std::printf("(%zu entries written and %zu read for %zu bars)\n", Calls.Writes.size(),
                Calls.Reads.size(), B.Bars.size());
    Report("layout saved and loaded through an INI file", Ours, "as many bare profile-string calls",
           Bare, "");
}

} // namespace

int main(int Argc, char** Argv) {
    for (int I = 1; I < Argc; ++I) {
        if (!std::strcmp(Argv[I], "--help") || !std::strcmp(Argv[I], "-h")) {
            std::puts("usage: gui-bench-bars\n"
                      "  times a drag step, a dock arrangement and a saved layout of 60 bars\n"
                      "  against the bare calls they make, and prints the ratios");
            return 0;
        }
        std::fprintf(stderr, "gui-bench-bars: unknown argument '%s' (try --help)\n", Argv[I]);
        return 2;
    }
    try {
        std::puts("bars under the mouse: a drag step, a dock arrangement, a saved layout\n");
        TBench B = MakeBench(60);
        MeasureDragStep(B);
        MeasureArrangement(B);
        MeasureLayoutFile(B);
        delete B.Form;
        return 0;
    } catch (const std::exception& E) {
        std::fprintf(stderr, "gui-bench-bars: %s\n", E.what());
        return 1;
    }
}

#include "BarScreenshots.h"

#include "DemoDpi.h"
#include "Screenshots.h"

#include "vcl/SysUtils.h"

#include <exception>
#include <vector>

namespace {

// Mouse input through the system's input queue, one step per timer tick: once a press has
// started a bar's move or sizing loop, the next steps reach that loop, as a person's would.
class TMouseScript {
public:
    TMouseScript& MoveTo(TPoint P) {
        FSteps.push_back([this, P] {
            FPos = P;
            Send(MOUSEEVENTF_MOVE);
        });
        return *this;
    }
    // In Steps equal steps from where the script stands then.
    TMouseScript& Glide(TPoint To, int Steps) {
        for (int I = 1; I <= Steps; ++I)
            FSteps.push_back([this, To, I, Steps] {
                if (I == 1) FFrom = FPos;
                FPos = {FFrom.X + (To.X - FFrom.X) * I / Steps,
                        FFrom.Y + (To.Y - FFrom.Y) * I / Steps};
                Send(MOUSEEVENTF_MOVE);
            });
        return *this;
    }
    TMouseScript& Press() {
        FSteps.push_back([this] { Send(MOUSEEVENTF_LEFTDOWN); });
        return *this;
    }
    TMouseScript& Release() {
        FSteps.push_back([this] { Send(MOUSEEVENTF_LEFTUP); });
        return *this;
    }
    // Action runs inside whatever loop the earlier steps started; what it raises comes out of
    // Run.
    TMouseScript& Call(std::function<void()> Action) {
        FSteps.push_back([this, Action = std::move(Action)] {
            try {
                Action();
            } catch (...) {
                FError = std::current_exception();
            }
        });
        return *this;
    }
    // Runs every step and lets the windows settle; raises when the steps did not all run.
    void Run() {
        Active = this;
        const UINT_PTR Timer = SetTimer(nullptr, 0, 30, &Tick);
        const DWORD Start = GetTickCount();
        while (FNext < FSteps.size() && GetTickCount() - Start < 10000)
            PumpFor(30);
        KillTimer(nullptr, Timer);
        Active = nullptr;
        if (FError) std::rethrow_exception(FError);
        if (FNext < FSteps.size()) throw Exception("the scripted mouse input did not all run");
        PumpFor(400);
    }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        TMouseScript* S = Active;
        // Taken before the step runs: a press enters a loop in which the next steps run.
        if (S && S->FNext < S->FSteps.size()) S->FSteps[S->FNext++]();
    }
    void Send(DWORD Flags) const {
        INPUT In{};
        In.type = INPUT_MOUSE;
        In.mi.dwFlags = Flags | MOUSEEVENTF_ABSOLUTE;
        // Absolute coordinates map the primary screen onto 0..65535.
        In.mi.dx = MulDiv(FPos.X, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        In.mi.dy = MulDiv(FPos.Y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
        SendInput(1, &In, sizeof(In));
    }

    static inline TMouseScript* Active = nullptr;
    std::vector<std::function<void()>> FSteps;
    std::size_t FNext = 0;
    TPoint FPos;
    TPoint FFrom;
    std::exception_ptr FError;
};

TRect WindowRectOf(const TWinControl* C) {
    RECT R;
    GetWindowRect(const_cast<TWinControl*>(C)->Handle(), &R);
    return {R.left, R.top, R.right, R.bottom};
}

// Where a person takes hold of a bar: its drag handle when docked, its caption when floating.
TPoint GripPoint(const TToolbarKel* Bar) {
    const TRect W = WindowRectOf(Bar);
    if (!Bar->DockedTo()) return {W.Left + 8, W.Top + Bar->GetFloatingBorderSize().Y + 4};
    if (GetDockTypeOf(Bar->DockedTo()) == dtLeftRight) return {(W.Left + W.Right) / 2, W.Top + 5};
    return {W.Left + 5, (W.Top + W.Bottom) / 2};
}

// Held is called while the button is still down over To.
void Drag(TPoint From, TPoint To, std::function<void()> Held = {}) {
    TMouseScript S;
    S.MoveTo(From).Press().Glide(To, 8);
    if (Held) S.Call(std::move(Held));
    S.Release().Run();
}

void Expect(bool Holds, const std::string& What) {
    if (!Holds) throw Exception("screenshot step failed: " + What);
}

// The docking window with every floating bar of it.
void SaveWindow(TDockingForm& Form, const TSaveScreenshot& Save, const std::string& Name) {
    std::vector<HWND> Windows{Form.Handle()};
    for (int I = 0; I < Form.ComponentCount(); ++I) {
        auto* Bar = dynamic_cast<TToolbarKel*>(Form.Components(I));
        if (Bar && !Bar->DockedTo() && IsWindowVisible(Bar->Handle()))
            Windows.push_back(Bar->Handle());
    }
    TBitmap Shot;
    CaptureWindows(Windows, Shot);
    Save(Shot, Name);
}

std::string PlaceOf(const TToolbarKel* Bar) {
    if (!Bar->DockedTo())
        return "floating at " + std::to_string(Bar->Left()) + "," + std::to_string(Bar->Top());
    return Bar->DockedTo()->Name() + " row " + std::to_string(Bar->DockRow()) + " at " +
           std::to_string(Bar->DockPos());
}

// What a restart of the demo finds: the layout saved as the window closes, restored by a new
// window from the same file.
void ShowRestoredLayout(TDockingForm& Form, const TSaveScreenshot& Save) {
    char Temp[MAX_PATH];
    GetTempPathA(MAX_PATH, Temp);
    const std::string File = std::string(Temp) + "kel-demo-screenshot-layout.ini";
    DeleteFileA(File.c_str());
    Form.KeepLayoutIn(File);
    Form.Close();
    TDockingForm Restored(nullptr);
    Restored.KeepLayoutIn(File);
    Restored.Show();
    PumpFor(600);
    DeleteFileA(File.c_str());
    for (int I = 0; I < Form.ComponentCount(); ++I)
        if (auto* Bar = dynamic_cast<TToolbarKel*>(Form.Components(I)))
            Expect(PlaceOf(Restored.GetBar(Bar->Caption())) == PlaceOf(Bar),
                   Bar->Caption() + " restored " + PlaceOf(Bar));
    SaveWindow(Restored, Save, "kel-demo-bars-8-restored.png");
}

} // namespace

void TakeBarScreenshots(TDockingForm& Form, const TSaveScreenshot& Save) {
    TDockKel* Left = Form.GetDock(dpLeft);

    // From the top dock onto the left dock, below the bar already there: the outline takes the
    // bar's size on that dock while the button is held.
    TToolbarKel* Standard = Form.GetBar("Standard");
    Drag(GripPoint(Standard), Left->ClientToScreen({Left->Width() / 2, Left->Height() - Px(40)}),
         [&] { SaveWindow(Form, Save, "kel-demo-bars-1-dragging-to-left.png"); });
    Expect(Standard->DockedTo() == Left, "Standard onto the left dock");
    SaveWindow(Form, Save, "kel-demo-bars-2-docked-left.png");

    // One bar off every dock, each let go over its own part of the window's body.
    struct TFloatStep {
        const char* Bar;
        TPoint At; // client point of the form where the bar is let go
        const char* Picture;
    };
    const TFloatStep Steps[] = {
        {"Format", {200, 110}, "kel-demo-bars-3-float-from-top.png"},
        {"Files", {150, 290}, "kel-demo-bars-4-float-from-bottom.png"},
        {"Align", {120, 160}, "kel-demo-bars-5-float-from-left.png"},
        {"Clipboard", {300, 190}, "kel-demo-bars-6-float-from-right.png"},
    };
    for (const TFloatStep& Step : Steps) {
        TToolbarKel* Bar = Form.GetBar(Step.Bar);
        Drag(GripPoint(Bar), Form.ClientToScreen({Px(Step.At.X), Px(Step.At.Y)}));
        Expect(!Bar->DockedTo(), std::string(Step.Bar) + " floating");
        SaveWindow(Form, Save, Step.Picture);
    }

    // The floating Tools bar, wrapped in two rows, sized by its right edge: the outline shows
    // the new size while the button is held.
    TToolbarKel* Tools = Form.GetFloatingBar();
    const TRect Was = WindowRectOf(Tools);
    const TPoint Edge{Was.Right - 2, (Was.Top + Was.Bottom) / 2};
    Drag(Edge, {Edge.X + Px(70), Edge.Y}, [&] {
        Expect(GetCapture() == Tools->Handle(), "Tools being sized");
        SaveWindow(Form, Save, "kel-demo-bars-7-sizing-floating.png");
    });
    Expect(!Tools->DockedTo() && GetCapture() == nullptr, "Tools sized");

    ShowRestoredLayout(Form, Save);
}

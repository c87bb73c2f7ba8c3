// The keyboard's way through a form's bars: their order, entering them from the form, moving
// from bar to bar and giving the focus back.
#include "Kel.h"

#include <algorithm>

namespace {

// The one keyboard visit in progress: the focus has one place, so there is at most one.
struct TKeyboardVisit {
    TCustomToolWindowKel* Bar = nullptr;
    HWND ReturnFocus = nullptr;
};
TKeyboardVisit Visit;

void CollectDocks(TWinControl* Parent, std::vector<TDockKel*>& Docks) {
    for (int I = 0; I < Parent->ControlCount(); ++I) {
        auto* Child = dynamic_cast<TWinControl*>(Parent->Controls(I));
        if (!Child) continue;
        if (auto* Dock = dynamic_cast<TDockKel*>(Child))
            Docks.push_back(Dock);
        else
            CollectDocks(Child, Docks);
    }
}

bool IsShownBar(TCustomToolWindowKel* Bar) {
    return Bar->HandleAllocated() && IsWindowVisible(Bar->Handle()) && Bar->Enabled();
}

bool InsideBar(HWND Wnd) {
    for (; Wnd; Wnd = GetParent(Wnd))
        if (dynamic_cast<TCustomToolWindowKel*>(FindControl(Wnd))) return true;
    return false;
}

// The keyboard is in use in the bar's window: focus and accelerator cues show there from now
// on, also where the system hides them until then.
void ShowKeyboardCues(TCustomToolWindowKel* Bar) {
    SendMessageA(GetAncestor(Bar->Handle(), GA_ROOT), WM_CHANGEUISTATE,
                 MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
}

// Tries Bars from Start on, in the direction Step, Count of them; true once one took it.
bool EnterFrom(const std::vector<TCustomToolWindowKel*>& Bars, int Start, int Step, int Count) {
    const int N = static_cast<int>(Bars.size());
    for (int K = 0; K < Count; ++K) {
        TCustomToolWindowKel* Bar = Bars[((Start + Step * K) % N + N) % N];
        TCustomToolWindowKel* Previous = Visit.Bar;
        // Known before the focus moves: a floating bar keeps the activation it gets for it.
        Visit.Bar = Bar;
        if (Bar->EnterFromKeyboard()) {
            ShowKeyboardCues(Bar);
            return true;
        }
        Visit.Bar = Previous;
    }
    return false;
}

} // namespace

std::vector<TCustomToolWindowKel*> KeyboardBarsOf(TCustomForm* Form) {
    std::vector<TCustomToolWindowKel*> Bars;
    if (!Form) return Bars;
    std::vector<TDockKel*> Docks;
    CollectDocks(Form, Docks);
    std::stable_sort(Docks.begin(), Docks.end(), [](const TDockKel* A, const TDockKel* B) {
        return A->Position() < B->Position();
    });
    for (TDockKel* Dock : Docks)
        for (TCustomToolWindowKel* Bar : Dock->BarsInOrder())
            if (Bar->Enabled()) Bars.push_back(Bar);
    if (TList<TCustomToolWindowKel>* Floating = FloatingToolWindows())
        for (TCustomToolWindowKel* Bar : *Floating)
            if (GetToolWindowParentForm(Bar) == Form && IsShownBar(Bar)) Bars.push_back(Bar);
    return Bars;
}

bool EnterBarsFromKeyboard(TCustomForm* Form) {
    const std::vector<TCustomToolWindowKel*> Bars = KeyboardBarsOf(Form);
    if (Bars.empty()) return false;
    const HWND Focus = GetFocus();
    const bool Returning = Visit.Bar != nullptr;
    if (!EnterFrom(Bars, 0, 1, static_cast<int>(Bars.size()))) return false;
    // Entering again from inside the bars keeps the way back of the first entry.
    if (!Returning && !InsideBar(Focus)) Visit.ReturnFocus = Focus;
    return true;
}

void CycleKeyboardBar(TCustomToolWindowKel* Bar, bool Forward) {
    const std::vector<TCustomToolWindowKel*> Bars = KeyboardBarsOf(GetToolWindowParentForm(Bar));
    const auto It = std::find(Bars.begin(), Bars.end(), Bar);
    if (It == Bars.end()) return;
    const int Step = Forward ? 1 : -1;
    const int Here = static_cast<int>(It - Bars.begin());
    EnterFrom(Bars, Here + Step, Step, static_cast<int>(Bars.size()) - 1);
}

TCustomToolWindowKel* KeyboardBar() {
    return Visit.Bar;
}

void LeaveKeyboardBars() {
    TCustomToolWindowKel* Bar = Visit.Bar;
    const HWND Back = Visit.ReturnFocus;
    Visit = {};
    if (Back && IsWindow(Back)) {
        SetFocus(Back);
        return;
    }
    TCustomForm* Form = Bar ? GetToolWindowParentForm(Bar) : nullptr;
    if (Form && Form->HandleAllocated()) SetFocus(Form->Handle());
}

void KeyboardLeftBar(const TCustomToolWindowKel* Bar) {
    if (Visit.Bar == Bar) Visit = {};
}

// ---- the bar's part ----

bool TCustomToolWindowKel::EnterFromKeyboard() {
    TWinControl* First = FindNextControl(nullptr, true, true, false);
    if (!First || !First->HandleAllocated()) return false;
    ::SetFocus(First->Handle());
    return true;
}

void TCustomToolWindowKel::CMChildKey(TMessage& Message) {
    if (KeyboardBar() == this) {
        const bool Ctrl = GetKeyState(VK_CONTROL) < 0;
        const bool Shift = GetKeyState(VK_SHIFT) < 0;
        if (Message.WParam == VK_TAB && Ctrl) {
            CycleKeyboardBar(this, !Shift);
            Message.Result = 1;
            return;
        }
        if (Message.WParam == VK_ESCAPE && !Ctrl && !Shift) {
            LeaveKeyboardBars();
            Message.Result = 1;
            return;
        }
    }
    TCustomControl::CMChildKey(Message);
}

void TDockKel::CMDialogKey(TCMDialogKey& Message) {
    if (Message.CharCode == VK_F10 && !ComponentState().Contains(csDesigning) &&
        EnterBarsFromKeyboard(GetParentForm(this))) {
        Message.Result = 1;
        return;
    }
    TCustomControl::CMDialogKey(Message);
}

#pragma once
// Services shared by the docking package's windows: the sort routine, the dock-position query,
// a reference-counted registry of thread hooks, and helpers for self-drawn frames.
#include "vcl/Classes.h"
#include "vcl/Controls.h" // TSavedDC

#include <windows.h>

#include <optional>

class TControl;
class TWinControl;
struct TMessage;

// ---- sorting ----

template <class T> using TListSortExCompare = int (*)(T* Item1, T* Item2, void* Context);
template <class T>
using TValueListSortExCompare = int (*)(const T& Item1, const T& Item2, void* Context);

// Quicksort with Hoare partitioning that reads and swaps only through the list's indexed read
// and Exchange. Callers' comparisons see the pivot as their second argument, in a fixed order.
template <class T> void ListSortEx(TList<T>* List, TListSortExCompare<T> Compare, void* Context);
// The same over values held in the list; the pivot is a copy of the middle item.
template <class T>
void ListSortEx(TValueList<T>* List, TValueListSortExCompare<T> Compare, void* Context);

// ---- the dock edge a control sits on ----

enum TGetToolbarDockPosType { gtpTop, gtpBottom, gtpLeft, gtpRight, gtpNone };
using TGetToolbarDockPosProcType = TGetToolbarDockPosType (*)(TControl* Ctl);

// Assigned by every tool window's constructor; unassigned means gtpNone.
extern TGetToolbarDockPosProcType GetToolbarDockPosProc;

// ---- thread hooks ----

enum THookProcCode {
    hpSendActivateApp,
    hpSendWindowPosChanged,
    hpPreDestroy,
    hpPostMouseMove,
    hpSendActivate,
    hpSendSetFocus
};
using THookProcCodes = TSet<THookProcCode>;
using THookProcedure = void (*)(THookProcCode Code, HWND Wnd, WPARAM WParam, LPARAM LParam);

// Registers Proc for the events in Codes; a second registration of the same Proc only counts.
// RegisterOnly (components in design state) records the entry without installing hooks.
void InstallHookProc(THookProcedure Proc, THookProcCodes Codes, bool RegisterOnly);
void UninstallHookProc(THookProcedure Proc);

// What the registry holds, for diagnostics and tests.
struct THookRegistryState {
    int EntryCount;
    int RefCount[3]; // per system hook: call-window-procedure, CBT, get-message
    bool Installed[3];
};
THookRegistryState GetHookRegistryState();
int GetHookProcRefCount(THookProcedure Proc); // 0 when not registered

// True when one of the calling thread's windows is the active window.
bool ApplicationIsActive();

// ---- printing and non-client painting ----

// Clips a whole-window DC to the update region that WM_NCPAINT delivered (screen coordinates;
// 0 and 1 mean the whole window), moved into window coordinates.
void SelectNCUpdateRgn(HWND Wnd, HDC DC, HRGN Rgn);

// The DC that non-client painting draws on: the caller's when DrawToDC (printing), otherwise the
// window's own, clipped to the update region Clip and released on every way out.
class TNCPaintDC {
public:
    TNCPaintDC(HWND Wnd, bool DrawToDC, HDC DC, HRGN Clip);
    // Null when the window's DC could not be had: nothing to paint on.
    HDC DC() const { return FWindow ? FWindow->DC() : FGiven; }

private:
    HDC FGiven = nullptr;
    std::optional<TWindowDC> FWindow;
};

using TNCPaintFunc = void (*)(HWND Wnd, HDC DC, LPARAM AppData);

// Answers WM_PRINT for a window with a self-drawn frame; the result is always 1.
void HandleWMPrint(HWND Wnd, TMessage& Message, TNCPaintFunc NCPaintFunc, LPARAM AppData);
// Answers WM_PRINTCLIENT by running the control's paint handler on the given DC.
void HandleWMPrintClient(TWinControl* Control, TMessage& Message);

// ---- implementation of the template ----

template <class TListType, class TCompare>
void ListSortExRange(TListType* List, int L, int R, TCompare Compare, void* Context) {
    int I;
    do {
        I = L;
        int J = R;
        const auto Pivot = List->Get((L + R) >> 1);
        do {
            while (Compare(List->Get(I), Pivot, Context) < 0)
                ++I;
            while (Compare(List->Get(J), Pivot, Context) > 0)
                --J;
            if (I <= J) {
                List->Exchange(I, J);
                ++I;
                --J;
            }
        } while (I <= J);
        if (L < J) ListSortExRange(List, L, J, Compare, Context);
        L = I;
    } while (I < R);
}

template <class T> void ListSortEx(TList<T>* List, TListSortExCompare<T> Compare, void* Context) {
    if (List->Count() > 1) ListSortExRange(List, 0, List->Count() - 1, Compare, Context);
}

template <class T>
void ListSortEx(TValueList<T>* List, TValueListSortExCompare<T> Compare, void* Context) {
    if (List->Count() > 1) ListSortExRange(List, 0, List->Count() - 1, Compare, Context);
}

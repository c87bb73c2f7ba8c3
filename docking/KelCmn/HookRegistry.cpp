// The registry of thread hooks that the package's windows share: one system hook of each kind,
// counted, whatever number of components listen.
#include "KelCmn.h"
#include "vcl/GdiGuards.h"

#include <vector>

namespace {

struct THookProcEntry {
    THookProcedure Proc;
    int RefCount;
    THookProcCodes Codes;
    // Registrations that raised the system hooks' counts (not RegisterOnly ones).
    int HookedRefs;
};

constexpr int HookCount = 3;
const int HookIds[HookCount] = {WH_CALLWNDPROC, WH_CBT, WH_GETMESSAGE};
const THookProcCodes HookServes[HookCount] = {
    {hpSendActivateApp, hpSendWindowPosChanged, hpSendActivate, hpSendSetFocus},
    {hpPreDestroy},
    {hpPostMouseMove}};

struct THookRegistry {
    std::vector<THookProcEntry> Entries;
    HHOOK Handles[HookCount] = {};
    int RefCounts[HookCount] = {};

    // Unit finalisation: whatever the counts say, no hook outlives the package.
    ~THookRegistry() {
        for (HHOOK& H : Handles)
            if (H) {
                UnhookWindowsHookEx(H);
                H = nullptr;
            }
    }
};

THookRegistry& Registry() {
    static THookRegistry R;
    return R;
}

LRESULT CALLBACK CallWndProcHook(int Code, WPARAM WParam, LPARAM LParam);
LRESULT CALLBACK CBTHook(int Code, WPARAM WParam, LPARAM LParam);
LRESULT CALLBACK GetMessageHook(int Code, WPARAM WParam, LPARAM LParam);
const HOOKPROC HookProcs[HookCount] = {CallWndProcHook, CBTHook, GetMessageHook};

bool NeedsHook(THookProcCodes Codes, int Index) {
    return !(Codes * HookServes[Index]).Empty();
}

void Dispatch(THookProcCode Code, HWND Wnd, WPARAM WParam, LPARAM LParam) {
    auto& Entries = Registry().Entries;
    // Callbacks may register or unregister procedures: read the live list by index, bounded
    // by both the count at the start and the current size.
    const std::size_t Count = Entries.size();
    for (std::size_t i = 0; i < Count && i < Entries.size(); ++i) {
        THookProcEntry Entry = Entries[i];
        if (!Entry.Codes.Contains(Code)) continue;
        // A failing component must not take the others or the message down with it: its
        // exception goes to the application's handler.
        GuardedCall(nullptr, [&] { Entry.Proc(Code, Wnd, WParam, LParam); });
    }
}

LRESULT CALLBACK CallWndProcHook(int Code, WPARAM WParam, LPARAM LParam) {
    if (Code == HC_ACTION && !Registry().Entries.empty()) {
        auto* Msg = reinterpret_cast<const CWPSTRUCT*>(LParam);
        if (Msg->message == WM_ACTIVATEAPP)
            Dispatch(hpSendActivateApp, Msg->hwnd, Msg->wParam, Msg->lParam);
        else if (Msg->message == WM_WINDOWPOSCHANGED)
            Dispatch(hpSendWindowPosChanged, Msg->hwnd, Msg->wParam, Msg->lParam);
        else if (Msg->message == WM_ACTIVATE)
            Dispatch(hpSendActivate, Msg->hwnd, Msg->wParam, Msg->lParam);
        else if (Msg->message == WM_SETFOCUS)
            Dispatch(hpSendSetFocus, Msg->hwnd, Msg->wParam, Msg->lParam);
    }
    return CallNextHookEx(Registry().Handles[0], Code, WParam, LParam);
}

LRESULT CALLBACK CBTHook(int Code, WPARAM WParam, LPARAM LParam) {
    if (Code == HCBT_DESTROYWND && !Registry().Entries.empty())
        Dispatch(hpPreDestroy, reinterpret_cast<HWND>(WParam), 0, 0);
    return CallNextHookEx(Registry().Handles[1], Code, WParam, LParam);
}

LRESULT CALLBACK GetMessageHook(int Code, WPARAM WParam, LPARAM LParam) {
    if (Code == HC_ACTION && !Registry().Entries.empty()) {
        auto* Msg = reinterpret_cast<const MSG*>(LParam);
        if (Msg->message == WM_MOUSEMOVE)
            Dispatch(hpPostMouseMove, Msg->hwnd, Msg->wParam, Msg->lParam);
    }
    return CallNextHookEx(Registry().Handles[2], Code, WParam, LParam);
}

THookProcEntry* FindEntry(THookProcedure Proc) {
    for (THookProcEntry& E : Registry().Entries)
        if (E.Proc == Proc) return &E;
    return nullptr;
}

} // namespace

void InstallHookProc(THookProcedure Proc, THookProcCodes Codes, bool RegisterOnly) {
    THookRegistry& R = Registry();
    THookProcEntry* Entry = FindEntry(Proc);
    if (Entry)
        ++Entry->RefCount;
    else
        Entry = &R.Entries.emplace_back(THookProcEntry{Proc, 1, Codes, 0});
    if (RegisterOnly) return;
    ++Entry->HookedRefs;
    // The hooks follow the codes of the first registration, which the entry keeps.
    for (int i = 0; i < HookCount; ++i) {
        if (!NeedsHook(Entry->Codes, i)) continue;
        ++R.RefCounts[i];
        // A hook that fails to install keeps handle 0 and is tried again by the next install.
        if (!R.Handles[i])
            R.Handles[i] =
                SetWindowsHookExA(HookIds[i], HookProcs[i], nullptr, GetCurrentThreadId());
    }
}

void UninstallHookProc(THookProcedure Proc) {
    THookRegistry& R = Registry();
    THookProcEntry* Entry = FindEntry(Proc);
    if (!Entry) return;
    THookProcCodes Codes = Entry->Codes;
    --Entry->RefCount;
    // Lower the hook counts only when the remaining registrations can no longer all be
    // hooked ones: a design-state registration going away must not unhook a live one.
    bool Unhook = Entry->HookedRefs > Entry->RefCount;
    if (Unhook) --Entry->HookedRefs;
    if (Entry->RefCount == 0)
        std::erase_if(R.Entries, [&](const THookProcEntry& E) { return E.Proc == Proc; });
    if (!Unhook) return;
    for (int i = 0; i < HookCount; ++i) {
        if (!NeedsHook(Codes, i) || R.RefCounts[i] == 0) continue;
        if (--R.RefCounts[i] == 0 && R.Handles[i]) {
            UnhookWindowsHookEx(R.Handles[i]);
            R.Handles[i] = nullptr;
        }
    }
}

THookRegistryState GetHookRegistryState() {
    const THookRegistry& R = Registry();
    THookRegistryState S{static_cast<int>(R.Entries.size()), {}, {}};
    for (int i = 0; i < HookCount; ++i) {
        S.RefCount[i] = R.RefCounts[i];
        S.Installed[i] = R.Handles[i] != nullptr;
    }
    return S;
}

int GetHookProcRefCount(THookProcedure Proc) {
    const THookProcEntry* Entry = FindEntry(Proc);
    return Entry ? Entry->RefCount : 0;
}

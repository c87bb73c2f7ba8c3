/*
 * Pumps the calling thread's messages under a deadline, runs scripted steps from timers, and finds
 * windows or posts keys to them. A step registers itself under its timer id, and TimerProc looks
 * it up there when a message loop dispatches the tick. That loop may be PumpUntil's or a modal
 * window's own.
 */
#include "WidgetTestSupport.h"

#include <map>
#include <string_view>

bool PumpUntil(const std::function<bool()>& Done, DWORD TimeoutMs) {
    DWORD Start = GetTickCount();
    while (!Done()) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32.
        DWORD Elapsed = GetTickCount() - Start;
        if (Elapsed >= TimeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, TimeoutMs - Elapsed, QS_ALLINPUT);
        MSG Msg;
        while (PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&Msg);
            DispatchMessageA(&Msg);
        }
    }
    return true;
}

void PumpFor(DWORD Ms) {
    DWORD Start = GetTickCount();
    PumpUntil([&] { return GetTickCount() - Start >= Ms; }, Ms + 100);
}

namespace {
std::map<UINT_PTR, TScriptedStep*>& Steps() {
    static std::map<UINT_PTR, TScriptedStep*> Map;
    return Map;
}
} // namespace

TScriptedStep::TScriptedStep(DWORD DelayMs, std::function<void()> Action)
    : FAction(std::move(Action)) {
    // Without a window the id passed in is ignored, so the returned one is the key.
    FId = SetTimer(nullptr, 0, DelayMs, &TimerProc);
    Steps()[FId] = this;
}

TScriptedStep::~TScriptedStep() {
    if (!FFired) KillTimer(nullptr, FId);
    Steps().erase(FId);
}

void CALLBACK TScriptedStep::TimerProc(HWND, UINT, UINT_PTR Id, DWORD) {
    // Killed before the action runs, so a nested message loop inside it gets no further ticks for
    // this step.
    KillTimer(nullptr, Id);
    auto It = Steps().find(Id);
    if (It == Steps().end() || It->second->FFired) return;
    It->second->FFired = true;
    It->second->FAction();
}

HWND FindThreadWindow(const char* ClassName) {
    struct TSearch {
        std::string_view Class;
        HWND Found = nullptr;
    } Search{ClassName};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND Wnd, LPARAM Param) -> BOOL {
            auto* S = reinterpret_cast<TSearch*>(Param);
            char Class[64] = {};
            GetClassNameA(Wnd, Class, sizeof(Class));
            if (S->Class == Class && IsWindowVisible(Wnd)) {
                S->Found = Wnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&Search));
    return Search.Found;
}

void PostKey(HWND Wnd, WORD VirtualKey) {
    HWND Target = GetFocus();
    if (!Target) Target = Wnd;
    UINT Scan = MapVirtualKeyA(VirtualKey, MAPVK_VK_TO_VSC);
    // The low word is the repeat count, the scan code sits above it: Enter, scan 0x1C, gives
    // 0x001C0001 here and 0xC01C0001 on release.
    PostMessageA(Target, WM_KEYDOWN, VirtualKey, 1 | (Scan << 16));
    PostMessageA(Target, WM_KEYUP, VirtualKey, 1 | (Scan << 16) | (3u << 30));
}

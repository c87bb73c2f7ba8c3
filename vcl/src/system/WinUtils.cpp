/*
 * Gives a callable its own invisible window, so that it can receive window messages. The callable
 * lives on the heap with its address in the window's user data, where one shared window procedure
 * looks it up for each message. Allocation and deallocation must therefore be paired, as the
 * latter frees that heap object. A separate search finds a visible window of the calling thread by
 * class name.
 */
#include "vcl/WinUtils.h"

#include "vcl/GdiGuards.h"
#include "vcl/SysUtils.h"
#include "vcl/WidgetConsts.h"

#include <memory>
#include <string_view>

namespace {

constexpr const char* UtilWindowClass = "VclUtilWindow";

// Held by a shared pointer so that the procedure outlives a DeallocateHWnd it makes itself.
using THolder = std::shared_ptr<TUtilWndProc>;

THolder* HolderOf(HWND Wnd) {
    return reinterpret_cast<THolder*>(GetWindowLongPtrA(Wnd, GWLP_USERDATA));
}

LRESULT CALLBACK UtilWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    THolder* Holder = HolderOf(Wnd);
    // The slot is null while CreateWindowExA sends its creation messages and again during
    // teardown, so those get default handling and don't reach the callable.
    if (!Holder) return DefWindowProcA(Wnd, Msg, WParam, LParam);
    THolder Keep = *Holder;
    LRESULT Result = 0;
    GuardedCall(nullptr, [&] { Result = (*Keep)(Wnd, Msg, WParam, LParam); });
    return Result;
}

// This module's own instance: each build of the library that a process loads keeps its class.
HINSTANCE ModuleInstance() {
    HMODULE Module = nullptr;
    // The refcount stays unchanged, so the handle must not be passed to FreeLibrary.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&UtilWindowProc), &Module);
    return Module;
}

void RegisterUtilClass() {
    // Runs once per process image; a failure is remembered, and later calls throw without
    // retrying.
    static const bool Registered = [] {
        WNDCLASSA Class{};
        Class.lpfnWndProc = UtilWindowProc;
        Class.hInstance = ModuleInstance();
        Class.lpszClassName = UtilWindowClass;
        return RegisterClassA(&Class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    if (!Registered) throw EOutOfResources(SWindowClass);
}

} // namespace

HWND AllocateHWnd(TUtilWndProc Proc) {
    RegisterUtilClass();
    HWND Wnd = CreateWindowExA(WS_EX_TOOLWINDOW, UtilWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                               nullptr, ModuleInstance(), nullptr);
    if (!Wnd) throw EOutOfResources(SWindowCreate);
    auto* Holder = new THolder(std::make_shared<TUtilWndProc>(std::move(Proc)));
    SetWindowLongPtrA(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Holder));
    return Wnd;
}

void DeallocateHWnd(HWND Wnd) {
    if (!Wnd) return;
    std::unique_ptr<THolder> Holder(HolderOf(Wnd));
    // Cleared before DestroyWindow, which sends WM_DESTROY synchronously; the callable never sees
    // that message.
    SetWindowLongPtrA(Wnd, GWLP_USERDATA, 0);
    DestroyWindow(Wnd);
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
            // Holds 63 characters and a terminator; longer class names arrive cut off and can't
            // match.
            char Class[64] = {};
            GetClassNameA(Wnd, Class, sizeof(Class));
            if (S->Class == Class && IsWindowVisible(Wnd)) {
                S->Found = Wnd;
                // FALSE ends the enumeration at the first match; without one, Found stays null.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&Search));
    return Search.Found;
}

#pragma once
// Plain system windows with a procedure of the test's own, for checking the package's
// routines below the class library.
#include <windows.h>

// Registers ClassName for Proc (once; later calls find it registered) and makes a window of it.
inline HWND MakeRawWindow(const char* ClassName, WNDPROC Proc, DWORD Style, int X, int Y,
                          int Width, int Height, HWND Parent = nullptr) {
    WNDCLASSA C{};
    C.lpfnWndProc = Proc;
    C.hInstance = GetModuleHandleA(nullptr);
    C.lpszClassName = ClassName;
    RegisterClassA(&C);
    return CreateWindowExA(0, ClassName, "", Style, X, Y, Width, Height, Parent, nullptr,
                           C.hInstance, nullptr);
}

// Window classes of the controls, the tie between a window and its object, the mouse capture
// of graphic controls, and finding controls on the screen.
#include "ControlsPrivate.h"
#include "vcl/ControlConsts.h"

#include <map>
#include <mutex>

namespace {

// A window class registered for one set of class parameters.
struct TClassKey {
    // The defaulted comparison orders keys by these fields in turn, so two requests share a
    // registered class only when all of them are equal.
    std::string Name;
    UINT Style;
    int ClsExtra;
    int WndExtra;
    HICON Icon;
    HCURSOR Cursor;
    HBRUSH Background;
    std::string MenuName;
    auto operator<=>(const TClassKey&) const = default;
};

// Held from the lookup through the registration to the insert, so two threads cannot both miss the
// same key or pick the same numbered name.
std::mutex ClassLock;
// Never freed, like the name below: windows of forms that the application frees at unloading
// still need them.
std::map<TClassKey, std::string>& RegisteredClasses() {
    static auto* Classes = new std::map<TClassKey, std::string>;
    return *Classes;
}

// Each build of the library loaded in a process finds only its own objects.
const std::string& ControlPropName() {
    static const auto* Name = new std::string(Format(
        "VclControl%p_%u", {static_cast<const void*>(VclInstance()), GetCurrentProcessId()}));
    return *Name;
}

TControl* GCaptureControl = nullptr;

} // namespace

HINSTANCE VclInstance() {
    // Asking for the module that contains this function's own address gives the right handle
    // whether the code sits in the program or in a DLL. The reference count stays unchanged, so
    // there is nothing to free later.
    static const HINSTANCE Instance = [] {
        HMODULE Module = nullptr;
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&VclInstance), &Module);
        return Module;
    }();
    return Instance;
}

// Looks Params up among the classes registered so far and registers a new one only on a miss.
// Either way Params.WinClassName ends up as the name to create the window with, which may differ
// from the one passed in.
void RegisterControlClass(TCreateParams& Params, WNDPROC Proc) {
    WNDCLASSA& W = Params.WindowClass;
    TClassKey Key{Params.WinClassName,
                  W.style,
                  W.cbClsExtra,
                  W.cbWndExtra,
                  W.hIcon,
                  W.hCursor,
                  W.hbrBackground,
                  W.lpszMenuName && !IS_INTRESOURCE(W.lpszMenuName) ? W.lpszMenuName : ""};
    std::lock_guard Guard(ClassLock);
    auto& Classes = RegisteredClasses();
    if (auto It = Classes.find(Key); It != Classes.end()) {
        Params.WinClassName = It->second;
        return;
    }
    // Another class of the same name but other parameters gets a name of its own.
    std::string Name = Params.WinClassName;
    // Counts the variants already registered under the requested name. The first TFoo keeps its
    // name, a second with another style becomes TFoo.1 and a third TFoo.2.
    int Same = 0;
    for (const auto& [K, V] : Classes)
        if (K.Name == Key.Name) ++Same;
    if (Same > 0) Name += "." + IntToStr(Same);
    // Registration works on a copy, because lpszClassName points into the local Name and must not
    // outlive this call in Params.
    WNDCLASSA Class = W;
    Class.lpfnWndProc = Proc;
    Class.hInstance = VclInstance();
    Class.lpszClassName = Name.c_str();
    // A class that already exists under this name counts as success and is recorded like a fresh
    // one.
    if (!RegisterClassA(&Class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw EOutOfResources(SRegisterClassError, {Name, SysErrorMessage(GetLastError())});
    Classes.emplace(Key, Name);
    Params.WinClassName = Name;
    W.hInstance = VclInstance();
}

// The property holds a plain pointer and owns nothing, so DetachControl has to run before the
// object goes away, or FindControl would return a dead pointer.
void AttachControl(HWND Wnd, TWinControl* Control) {
    SetPropA(Wnd, ControlPropName().c_str(), Control);
}

void DetachControl(HWND Wnd) {
    RemovePropA(Wnd, ControlPropName().c_str());
}

// Null for no window, for a window of another process, whose pointers mean nothing here, and for a
// window without our property.
TWinControl* FindControl(HWND Wnd) {
    if (!Wnd) return nullptr;
    DWORD Process = 0;
    GetWindowThreadProcessId(Wnd, &Process);
    if (Process != GetCurrentProcessId()) return nullptr;
    return static_cast<TWinControl*>(GetPropA(Wnd, ControlPropName().c_str()));
}

bool IsVCLControl(HWND Wnd) {
    return FindControl(Wnd) != nullptr;
}

// Climbs from the window under Pos until one belongs to a control, so a foreign child window
// inside a control counts as that control. For a pop-up window GetParent gives the owner, and the
// search goes on there.
TWinControl* FindVCLWindow(TPoint Pos) {
    for (HWND Wnd = WindowFromPoint({Pos.X, Pos.Y}); Wnd; Wnd = GetParent(Wnd))
        if (TWinControl* C = FindControl(Wnd)) return C;
    return nullptr;
}

// Prefers a child that ControlAtPos finds at the point, which may be a graphic control without a
// window, and falls back to the windowed control itself.
TControl* FindDragTarget(TPoint Pos, bool AllowDisabled) {
    TWinControl* Window = FindVCLWindow(Pos);
    if (!Window) return nullptr;
    if (TControl* C = Window->ControlAtPos(Window->ScreenToClient(Pos), AllowDisabled)) return C;
    return Window;
}

TControl* CaptureControlOf() {
    return GCaptureControl;
}

// Does nothing unless Control is the one recorded. The system capture is released only while the
// parent's window still holds it, so a capture taken by another window since then survives.
void ClearCaptureControl(const TControl* Control) {
    if (GCaptureControl != Control) return;
    GCaptureControl = nullptr;
    // A graphic control going away gives up the capture its parent held for it.
    TWinControl* P = Control->Parent();
    if (P && P->HandleAllocated() && GetCapture() == P->Handle()) ReleaseCapture();
}

// The system knows only the parent's window, so a graphic control is reported in its place.
// Comparing the parent guards against a GCaptureControl left over after the capture moved to
// another window.
TControl* GetCaptureControl() {
    TControl* Result = FindControl(GetCapture());
    if (Result && GCaptureControl && GCaptureControl->Parent() == Result) Result = GCaptureControl;
    return Result;
}

// Any earlier capture is dropped first, so null simply releases. A graphic control without a
// parent has no window to capture with and leaves nothing captured.
void SetCaptureControl(TControl* Control) {
    ReleaseCapture();
    GCaptureControl = nullptr;
    if (!Control) return;
    auto* Window = dynamic_cast<TWinControl*>(Control);
    if (!Window) {
        if (!Control->Parent()) return;
        // Recorded before the parent's window takes the capture, so that GetCaptureControl can
        // already name the graphic control during messages SetCapture sends.
        GCaptureControl = Control;
        Window = Control->Parent();
    }
    SetCapture(Window->Handle());
}

// ---- the mouse ----

namespace {
TMouse MouseInstance;
} // namespace
TMouse* Mouse = &MouseInstance;

TPoint TMouse::CursorPos() const {
    // Zeroed, so a failing call reports the point 0, 0.
    POINT P{};
    GetCursorPos(&P);
    return {P.x, P.y};
}

void TMouse::SetCursorPos(TPoint Value) {
    ::SetCursorPos(Value.X, Value.Y);
}

// Works on windows alone and leaves GCaptureControl as it is; a graphic control has to go through
// SetCaptureControl.
void TMouse::SetCapture(HWND Value) {
    if (Value)
        ::SetCapture(Value);
    else
        ReleaseCapture();
}

int TMouse::WheelScrollLines() const {
    // Three lines stand when the system call fails. The setting for scrolling by whole pages,
    // WHEEL_PAGESCROLL, is the largest UINT and comes back as -1.
    UINT Lines = 3;
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &Lines, 0);
    return static_cast<int>(Lines);
}

const TIdentMap& CursorIdents() {
    static const TIdentMap Map = {{crDefault, "crDefault"},     {crNone, "crNone"},
                                  {crArrow, "crArrow"},         {crCross, "crCross"},
                                  {crIBeam, "crIBeam"},         {crSizeNESW, "crSizeNESW"},
                                  {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"},
                                  {crSizeWE, "crSizeWE"},       {crUpArrow, "crUpArrow"},
                                  {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
                                  {crNoDrop, "crNoDrop"},       {crNo, "crNo"},
                                  {crAppStart, "crAppStart"},   {crHelp, "crHelp"},
                                  {crHandPoint, "crHandPoint"}, {crSizeAll, "crSizeAll"}};
    return Map;
}

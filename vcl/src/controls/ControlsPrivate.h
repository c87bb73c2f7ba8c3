#pragma once
// What the control, form and application sources share behind the public headers.
#include "vcl/Controls.h"

#include <windows.h>

#include <vector>

// The module of this build of the library; its window classes are registered for it.
HINSTANCE VclInstance();
// Registers the system's common control classes (image lists among them), once.
void InitCommonControlClasses();
// Registers (once) a window class for Params and stores its name in Params.WinClassName.
// Classes that differ in anything but their name get names of their own.
void RegisterControlClass(TCreateParams& Params, WNDPROC Proc);
// The object of a window of ours, found through the window property.
void AttachControl(HWND Wnd, TWinControl* Control);
void DetachControl(HWND Wnd);
// The graphic control that holds the capture through its parent window.
TControl* CaptureControlOf();
void ClearCaptureControl(const TControl* Control);
// Canvases of controls hold window contexts; a window going away takes them back.
void FreeControlCanvases(const TControl* Control);
// Gives back the window contexts of the canvases nobody is drawing with; done after every
// message, as contexts are a shared resource.
void FreeDeviceContexts();

// Sends a focus message (CM_ENTER, CM_EXIT, CM_ACTIVATE, ...); false when a handler moved the
// focus elsewhere meanwhile.
bool SendFocusMessage(HWND Wnd, UINT Msg);

inline bool IsDesigning(const TComponent* C) {
    return C->ComponentState().Contains(csDesigning);
}
// Whether a child takes part in its parent's layout and painting: visible, or shown by the
// designer although hidden.
inline bool ShownInParent(const TControl* C) {
    return C->Visible() || (IsDesigning(C) && !C->ControlStyle().Contains(csNoDesignVisible));
}

// Sets a control-state flag for as long as the scope lasts.
class TControlStateScope {
public:
    TControlStateScope(TControl* Control, TControlStateFlag Flag) : Control(Control), Flag(Flag) {
        Control->SetControlState(Control->ControlState() + TControlState{Flag});
    }
    ~TControlStateScope() { Control->SetControlState(Control->ControlState() - TControlState{Flag}); }
    TControlStateScope(const TControlStateScope&) = delete;
    TControlStateScope& operator=(const TControlStateScope&) = delete;

private:
    TControl* Control;
    TControlStateFlag Flag;
};

// Runs Paint with Canvas drawing on DC, locked; the canvas lets go of DC afterwards, also when
// Paint raises.
template <class F> void PaintOnDC(TControlCanvas& Canvas, HDC DC, F&& Paint) {
    Canvas.Lock();
    TScopeExit Release([&Canvas] {
        Canvas.SetHandle(nullptr);
        Canvas.Unlock();
    });
    Canvas.FreeHandle();
    Canvas.SetHandle(DC);
    Paint();
}

// Disables the thread's visible, enabled windows but Except for the scope, as a window modal to
// the whole thread does; Enable gives them back early.
class TThreadWindowsDisabled {
public:
    explicit TThreadWindowsDisabled(HWND Except = nullptr);
    ~TThreadWindowsDisabled() { Enable(); }
    TThreadWindowsDisabled(const TThreadWindowsDisabled&) = delete;
    TThreadWindowsDisabled& operator=(const TThreadWindowsDisabled&) = delete;
    void Enable();

private:
    HWND FExcept;
    std::vector<HWND> FDisabled;
};

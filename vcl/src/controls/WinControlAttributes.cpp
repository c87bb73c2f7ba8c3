// What a windowed control inherits from its parent and gives its window: the 3-D look, the
// reading order and the input method.
#include "vcl/Controls.h"

#include <imm.h>

#include <algorithm>

#include <vector>

namespace {

// The conversion mode each input mode asks for; 0 for the modes that only open or close.
DWORD ConversionModeOf(TImeMode Mode) {
    switch (Mode) {
    case imSAlpha:
        return IME_CMODE_ALPHANUMERIC;
    case imAlpha:
        return IME_CMODE_ALPHANUMERIC | IME_CMODE_FULLSHAPE;
    case imHira:
    case imChinese:
    case imHanguel:
        return IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE;
    case imSKata:
        return IME_CMODE_NATIVE | IME_CMODE_KATAKANA;
    case imKata:
        return IME_CMODE_NATIVE | IME_CMODE_KATAKANA | IME_CMODE_FULLSHAPE;
    case imSHanguel:
        return IME_CMODE_NATIVE;
    default:
        return 0;
    }
}

void SetInputMode(HWND Window, TImeMode Mode) {
    if (Mode == imDisable) {
        ImmAssociateContext(Window, nullptr);
        return;
    }
    // A control that had the input method switched off gets the default context back.
    ImmAssociateContextEx(Window, nullptr, IACE_DEFAULT);
    if (Mode == imDontCare) return;
    HIMC Context = ImmGetContext(Window);
    if (!Context) return;
    ImmSetOpenStatus(Context, Mode != imClose);
    if (const DWORD Conversion = ConversionModeOf(Mode)) {
        DWORD Current = 0;
        DWORD Sentence = 0;
        ImmGetConversionStatus(Context, &Current, &Sentence);
        ImmSetConversionStatus(Context, Conversion, Sentence);
    }
    ImmReleaseContext(Window, Context);
}

std::string DescriptionOf(HKL Layout) {
    char Name[256] = {};
    const UINT Length = ImmGetDescriptionA(Layout, Name, sizeof Name);
    return std::string(Name, Length);
}

void ActivateLayoutNamed(const std::string& Name) {
    const int Count = GetKeyboardLayoutList(0, nullptr);
    std::vector<HKL> Layouts(static_cast<std::size_t>(std::max(Count, 0)));
    GetKeyboardLayoutList(Count, Layouts.data());
    for (HKL Layout : Layouts)
        if (DescriptionOf(Layout) == Name) {
            ActivateKeyboardLayout(Layout, 0);
            return;
        }
}

} // namespace

void TWinControl::ApplyInputMethod() {
    if (!FImeName.empty()) ActivateLayoutNamed(FImeName);
    SetInputMode(FHandle, FImeMode);
}

void TWinControl::SetCtl3D(bool Value) {
    FParentCtl3D = false;
    if (FCtl3D == Value) return;
    FCtl3D = Value;
    Perform(CM_CTL3DCHANGED, 0, 0);
}

void TWinControl::SetParentCtl3D(bool Value) {
    if (FParentCtl3D == Value) return;
    FParentCtl3D = Value;
    if (Parent() && !ComponentState().Contains(csReading)) Perform(CM_PARENTCTL3DCHANGED, 0, 0);
}

void TWinControl::CMCtl3DChanged(TMessage&) {
    NotifyControls(CM_PARENTCTL3DCHANGED);
}

void TWinControl::CMParentCtl3DChanged(TMessage&) {
    if (!FParentCtl3D) return;
    SetCtl3D(Parent()->FCtl3D);
    FParentCtl3D = true;
}

void TWinControl::CMBiDiModeChanged(TMessage& Message) {
    TControl::CMBiDiModeChanged(Message);
    // The system reads the reading order and alignment styles when it makes the window.
    RecreateWnd();
    NotifyControls(CM_PARENTBIDIMODECHANGED);
}

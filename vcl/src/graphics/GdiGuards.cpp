#include "vcl/GdiGuards.h"

#include "GraphicsSupport.h"
#include "vcl/Forms.h"

TMemoryDC::TMemoryDC(HDC Compatible) : FDC(CreateCompatibleDC(Compatible)) {
    if (!FDC) OutOfResources();
}

TScreenDC::TScreenDC() : FDC(GetDC(nullptr)) {
    if (!FDC) OutOfResources();
}

TWindowDC::TWindowDC(HWND Wnd) : FWnd(Wnd), FDC(GetWindowDC(Wnd)) {
    if (!FDC) OutOfResources();
}

void HandleGuardedException(TObject* Sender) noexcept {
    try {
        if (Application) Application->HandleException(Sender);
    } catch (...) {
        // The handler failed too; nothing may leave a window procedure.
    }
}

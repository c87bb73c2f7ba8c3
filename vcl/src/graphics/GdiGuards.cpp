/*
 * Supports scoped drawing resources, where a missing DC either throws or leaves an empty guard,
 * and gives exceptions a last stop before they reach a window procedure.
 */
#include "vcl/GdiGuards.h"

#include "GraphicsSupport.h"
#include "vcl/Forms.h"

TDCGuard::TDCGuard(HDC DC, TDCFailure OnFailure) : FDC(DC) {
    if (!FDC && OnFailure == TDCFailure::Throw) OutOfResources();
}

// The bitmap is made compatible with Target because a fresh memory DC holds a monochrome one.
// Without a memory DC, no bitmap is created and CopyTo does nothing.
TOffscreenBuffer::TOffscreenBuffer(HDC Target, int Width, int Height)
    : FWidth(Width), FHeight(Height), FMemory(Target, TDCFailure::Empty),
      FBitmap(FMemory.DC(), FMemory ? CreateCompatibleBitmap(Target, Width, Height) : nullptr) {}

void TOffscreenBuffer::CopyTo(HDC Target, int X, int Y) const {
    if (DC()) BitBlt(Target, X, Y, FWidth, FHeight, DC(), 0, 0, SRCCOPY);
}

void HandleGuardedException(TObject* Sender) noexcept {
    try {
        if (Application) Application->HandleException(Sender);
    } catch (...) {
        // The handler failed too; nothing may leave a window procedure.
    }
}

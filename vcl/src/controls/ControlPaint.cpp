// Canvases of controls and the two painting control classes.
#include "ControlsPrivate.h"

#include <algorithm>
#include <vector>

namespace {

// Canvases holding a window context. Window contexts are a shared resource: few are kept at a
// time, and each goes back when its window does.
constexpr std::size_t CanvasCacheSize = 4;
// Never freed: controls that the application frees at unloading still use it.
std::vector<TControlCanvas*>& CanvasList() {
    static auto* List = new std::vector<TControlCanvas*>;
    return *List;
}

} // namespace

void FreeControlCanvases(const TControl* Control) {
    // A copy: freeing a canvas takes it out of the list.
    std::vector<TControlCanvas*> List = CanvasList();
    for (TControlCanvas* Canvas : List) {
        const TControl* C = Canvas->Control();
        // The control itself, or a graphic child painting through this window.
        if (C == Control || (C && C->Parent() == Control && !dynamic_cast<const TWinControl*>(C)))
            Canvas->FreeHandle();
    }
}

void FreeDeviceContexts() {
    std::vector<TControlCanvas*> List = CanvasList();
    for (TControlCanvas* Canvas : List)
        if (Canvas->LockCount() == 0) Canvas->FreeHandle();
}

TControlCanvas::~TControlCanvas() {
    FreeHandle();
}

void TControlCanvas::SetControl(TControl* Value) {
    if (FControl == Value) return;
    FreeHandle();
    FControl = Value;
}

void TControlCanvas::FreeHandle() {
    if (!FDeviceContext) return;
    SetHandle(nullptr);
    ReleaseDC(FWindowHandle, FDeviceContext);
    FDeviceContext = nullptr;
    FWindowHandle = nullptr;
    std::erase(CanvasList(), this);
}

void TControlCanvas::CreateHandle() {
    if (!FControl) return;
    if (!FDeviceContext) {
        auto& List = CanvasList();
        // Give back the oldest context that is not being drawn with.
        if (List.size() >= CanvasCacheSize)
            for (TControlCanvas* Old : std::vector<TControlCanvas*>(List))
                if (Old->LockCount() == 0) {
                    Old->FreeHandle();
                    break;
                }
        FDeviceContext = FControl->GetDeviceContext(FWindowHandle);
        List.push_back(this);
    }
    SetHandle(FDeviceContext);
}

// ---- TCustomControl ----

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>()) {
    FCanvas->SetControl(this);
}

TCustomControl::~TCustomControl() {
    Destroying();
    FCanvas->FreeHandle();
}

void TCustomControl::WMPaint(TWMPaint& Message) {
    TControlStateScope CustomPaint(this, csCustomPaint);
    TWinControl::WMPaint(Message);
}

void TCustomControl::PaintWindow(HDC DC) {
    PaintOnDC(*FCanvas, DC, [this] { Paint(); });
}

// ---- TGraphicControl ----

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), FCanvas(std::make_unique<TControlCanvas>()) {
    FCanvas->SetControl(this);
}

TGraphicControl::~TGraphicControl() {
    Destroying();
    FCanvas->FreeHandle();
}

void TGraphicControl::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_PAINT) {
        TWMPaint V(Message);
        WMPaint(V);
        return;
    }
    TControl::Dispatch(Message);
}

void TGraphicControl::WMPaint(TWMPaint& Message) {
    HDC DC = Message.DC();
    if (!DC) return;
    PaintOnDC(*FCanvas, DC, [this] { Paint(); });
}

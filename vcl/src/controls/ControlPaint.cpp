// TControl's painting and palette, canvases of controls and the two painting control classes.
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

// Frees the contexts taken from a window, even those of locked canvases, unlike
// FreeDeviceContexts. Graphic children count because GetDeviceContext gives them the context of
// their parent's window.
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
    // A locked canvas is being drawn with and keeps its context.
    for (TControlCanvas* Canvas : List)
        if (Canvas->LockCount() == 0) Canvas->FreeHandle();
}

TControlCanvas::~TControlCanvas() {
    FreeHandle();
}

void TControlCanvas::SetControl(TControl* Value) {
    if (FControl == Value) return;
    // The context belongs to the old control's window, so it goes back before the control changes.
    FreeHandle();
    FControl = Value;
}

void TControlCanvas::FreeHandle() {
    if (!FDeviceContext) return;
    // The canvas lets go of the context before it is released, and FWindowHandle is cleared only
    // after ReleaseDC has used it. Leaving the list keeps it to canvases that hold a context; a
    // second call returns at the top.
    SetHandle(nullptr);
    ReleaseDC(FWindowHandle, FDeviceContext);
    FDeviceContext = nullptr;
    FWindowHandle = nullptr;
    std::erase(CanvasList(), this);
}

void TControlCanvas::CreateHandle() {
    if (!FControl) return;
    if (!FDeviceContext) {
        // New entries go to the end, so the front is the oldest. The limit is soft: with four
        // canvases all locked, none is freed and the list grows to five.
        auto& List = CanvasList();
        // Give back the oldest context that is not being drawn with.
        if (List.size() >= CanvasCacheSize)
            for (TControlCanvas* Old : std::vector<TControlCanvas*>(List))
                if (Old->LockCount() == 0) {
                    Old->FreeHandle();
                    break;
                }
        // This throws for a control without a parent. The canvas joins the list only afterwards,
        // so a failure leaves no entry behind.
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
    // Done in the body, because the base destructor runs later and the context should go back
    // while the control is still whole.
    FCanvas->FreeHandle();
}

void TCustomControl::WMPaint(TWMPaint& Message) {
    // The state holds for the length of the inherited handler.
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
    // Taken here because the routes of TControl have none for painting.
    if (Message.Msg == WM_PAINT) {
        TWMPaint V(Message);
        WMPaint(V);
        return;
    }
    TControl::Dispatch(Message);
}

void TGraphicControl::WMPaint(TWMPaint& Message) {
    HDC DC = Message.DC();
    // A graphic control has no window to begin painting on, so it draws only on a context that
    // comes with the message.
    if (!DC) return;
    PaintOnDC(*FCanvas, DC, [this] { Paint(); });
}

void MoveWindowOrg(HDC DC, int DX, int DY) {
    POINT P;
    GetWindowOrgEx(DC, &P);
    // Lowering the window origin moves the output right and down. From 0, 0 a move by 10, 20 gives
    // -10, -20, and what is drawn at 0, 0 appears at 10, 20.
    SetWindowOrgEx(DC, P.x - DX, P.y - DY, nullptr);
}

void PrintChildWindow(HWND Parent, HWND Child, HDC DC, LPARAM Flags) {
    RECT R;
    GetWindowRect(Child, &R);
    // Turns both corners from screen coordinates into the parent's client coordinates.
    MapWindowPoints(nullptr, Parent, reinterpret_cast<POINT*>(&R), 2);
    TSavedDC Saved(DC);
    MoveWindowOrg(DC, R.left, R.top);
    // The origin has moved already, so the clip starts at 0, 0. A child at 10, 20 to 110, 70 gets
    // a clip of 100 by 50. Saved undoes both changes at the end.
    IntersectClipRect(DC, 0, 0, R.right - R.left, R.bottom - R.top);
    SendMessageA(Child, WM_PRINT, reinterpret_cast<WPARAM>(DC), Flags);
}

// ---- painting ----

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
    bool Designing = ComponentState().Contains(csDesigning);
    if (!(IsVisible || (Designing && !FControlStyle.Contains(csNoDesignVisible)))) return;
    if (!FParent || !FParent->HandleAllocated()) return;
    // The control has no area of its own to invalidate, so this is in the parent's coordinates: at
    // 10, 20 and 75 by 25 in size, it reaches to 85, 45.
    RECT R{FLeft, FTop, FLeft + FWidth, FTop + FHeight};
    // Erasing is left out if the control or the parent covers the background anyway, which saves
    // flicker.
    bool Erase = !(IsOpaque || FParent->ControlStyle().Contains(csOpaque));
    InvalidateRect(FParent->Handle(), &R, Erase);
}

void TControl::Invalidate() {
    InvalidateControl(FVisible, FControlStyle.Contains(csOpaque));
}

void TControl::Update() {
    if (FParent) FParent->Update();
}

void TControl::Repaint() {
    bool Designing = ComponentState().Contains(csDesigning);
    if (!(FVisible || (Designing && !FControlStyle.Contains(csNoDesignVisible)))) return;
    if (!FParent || !FParent->HandleAllocated()) return;
    if (FControlStyle.Contains(csOpaque)) {
        // An opaque control covers its area: paint it at once without erasing.
        const TClientDC DC(FParent->Handle(), TDCFailure::Empty);
        if (!DC) return;
        IntersectClipRect(DC.DC(), FLeft, FTop, FLeft + FWidth, FTop + FHeight);
        FParent->PaintControls(DC.DC(), this);
    } else {
        Invalidate();
        Update();
    }
}

HDC TControl::GetDeviceContext(HWND& WindowHandle) {
    if (!FParent) throw EInvalidOperation(SParentRequired, {Name()});
    HDC DC = FParent->GetDeviceContext(WindowHandle);
    // The origin moves to the control's corner first, so the clip can start at 0, 0. The caller
    // must release the context with the WindowHandle it got back.
    SetViewportOrgEx(DC, FLeft, FTop, nullptr);
    IntersectClipRect(DC, 0, 0, FWidth, FHeight);
    return DC;
}

void TControl::SetZOrder(bool TopMost) {
    // The top is clamped to the last of the graphic children.
    if (FParent) SetZOrderPosition(TopMost ? FParent->ControlCount() : 0);
}

void TControl::SetZOrderPosition(int Position) {
    // Passed as opaque, since a new order needs a repaint but no erased background.
    if (FParent && FParent->MoveGraphicChild(this, Position)) InvalidateControl(FVisible, true);
}

// ---- palette ----

bool TControl::PaletteChanged(bool Foreground) {
    if (!FVisible) return false;
    HPALETTE Palette = GetPalette();
    if (!Palette) return false;
    HWND Wnd = nullptr;
    HDC DC = GetDeviceContext(Wnd);
    UINT Remapped = 0;
    {
        // Releases the context on every way out of the block, after the old palette is back in it
        // and before the repaint is asked for.
        TScopeExit Release([Wnd, DC] { ReleaseDC(Wnd, DC); });
        HPALETTE Old = SelectPalette(DC, Palette, !Foreground);
        Remapped = RealizePalette(DC);
        if (Old) SelectPalette(DC, Old, TRUE);
    }
    // RealizePalette returns the number of entries it remapped; with 0 the colours on screen still
    // hold. The result is true either way, as it tells that the control has a palette.
    if (Remapped != 0 && Remapped != GDI_ERROR) Invalidate();
    return true;
}

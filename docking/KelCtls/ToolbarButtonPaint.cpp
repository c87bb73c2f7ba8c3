// How the toolbar button paints itself and asks to be repainted.
#include "ButtonGlyph.h"
#include "KelCmn/Art.h"
#include "ToolbarButtonShared.h"
#include "vcl/Accessible.h"
#include "vcl/Draw.h"

#include <algorithm>
#include <memory>
#include <optional>

// ---- the down pattern ----

namespace {

struct TDownPattern {
    TBrushHandle Brush;
    COLORREF Face;
    COLORREF Highlight;
};
std::optional<TDownPattern> DownPatternState;

} // namespace

HBRUSH DownPattern() {
    if (!DownPatternState)
        DownPatternState.emplace(
            TDownPattern{CreateCheckPatternBrush(KelArt::Highlight, KelArt::Face),
                         KelArt::SystemRGB(KelArt::Face), KelArt::SystemRGB(KelArt::Highlight)});
    return DownPatternState->Brush.Handle();
}

void FreeDownPattern() {
    DownPatternState.reset();
}

void FreeStaleDownPattern() {
    if (DownPatternState && (DownPatternState->Face != KelArt::SystemRGB(KelArt::Face) ||
                             DownPatternState->Highlight != KelArt::SystemRGB(KelArt::Highlight)))
        FreeDownPattern();
}

// ---- the off-screen buffer ----

namespace {

// One buffer serves every button's buffered paint (a paint does not nest in another): a
// screen-compatible off-screen buffer and a canvas on it.
struct TPaintBuffer {
    TPaintBuffer(int AWidth, int AHeight)
        : Width(AWidth), Height(AHeight), Buffer(TScreenDC().DC(), AWidth, AHeight) {
        if (!Buffer) throw EOutOfResources(SOutOfResources);
        Canvas.SetHandle(Buffer.DC());
    }
    ~TPaintBuffer() { Canvas.SetHandle(nullptr); }
    int Width;
    int Height;
    TOffscreenBuffer Buffer;
    TCanvas Canvas;
};
std::unique_ptr<TPaintBuffer> SharedPaintBuffer;

} // namespace

TCanvas* PaintBuffer(int Width, int Height) {
    if (!SharedPaintBuffer || SharedPaintBuffer->Width < Width ||
        SharedPaintBuffer->Height < Height) {
        const int W = std::max(Width, SharedPaintBuffer ? SharedPaintBuffer->Width : 0);
        const int H = std::max(Height, SharedPaintBuffer ? SharedPaintBuffer->Height : 0);
        SharedPaintBuffer.reset();
        SharedPaintBuffer = std::make_unique<TPaintBuffer>(W, H);
    }
    return &SharedPaintBuffer->Canvas;
}

void FreePaintBuffer() {
    SharedPaintBuffer.reset();
}

// ---- painting ----

namespace {

// Indexed by Flat and by pressed.
constexpr UINT BorderEdges[2][2] = {{EDGE_RAISED, EDGE_SUNKEN}, {BDR_RAISEDINNER, BDR_SUNKENOUTER}};
constexpr UINT BorderFlags[2] = {BF_RECT | BF_MIDDLE | BF_SOFT, BF_RECT};

void DrawBorder(TCanvas* Canvas, const TRect& R, bool Flat, bool Pressed) {
    Draw3DEdge(Canvas->Handle(), R, BorderEdges[Flat][Pressed], BorderFlags[Flat]);
}

// Fills R with the down pattern tiled from the logical origin, the button's top-left corner.
void FillWithDownPattern(TCanvas* Canvas, const TRect& R) {
    HDC DC = Canvas->Handle();
    POINT Origin{0, 0};
    LPtoDP(DC, &Origin, 1);
    POINT Old;
    SetBrushOrgEx(DC, Origin.x & 7, Origin.y & 7, &Old);
    RECT Area = ToRECT(R);
    FillRect(DC, &Area, DownPattern());
    SetBrushOrgEx(DC, Old.x, Old.y, nullptr);
}

} // namespace

bool TToolbarButtonKel::DrawsBorder(bool IsDown) const {
    if (ComponentState().Contains(csDesigning)) return true;
    const bool Hot = FState.Hovered || FState.KeyboardFocused;
    return !FNoBorder && (!FFlat || IsDown || (Hot && FState.ButtonState != bsDisabled));
}

void TToolbarButtonKel::PaintBorders(TCanvas* C, TRect& R, bool IsDown, bool Pressed) {
    const bool ComboShown = FDropdownCombo && FState.HasDropdown;
    const bool Border = DrawsBorder(IsDown);
    if (ComboShown) {
        const int Section = ComboSectionWidth();
        if (Border)
            DrawBorder(C,
                       Rect(Width() - Section, 0,
                            Width() - KelArt::TScale{CurrentDpi()}(2), Height()),
                       FFlat, IsDown && FState.MenuPress);
        R.Right = Width() - Section;
    }
    if (Border) DrawBorder(C, R, FFlat, Pressed);
    if (FNoBorder) return;
    const int Inset = FFlat ? 1 : 2;
    R = R.Inflated(-Inset);
}

void TToolbarButtonKel::Paint() {
    const bool Buffered = FOpaque || !FFlat;
    TCanvas* C = Canvas();
    if (Buffered) {
        C = PaintBuffer(Width(), Height());
        // The buffer's canvas keeps what the last paint left in it (a clear brush, ...).
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(Color());
        C->FillRect(Rect(0, 0, Width(), Height()));
    }
    C->SetFont(Font());
    TRect R = Rect(0, 0, Width(), Height());
    const bool IsDown = FState.ButtonState == bsDown || FState.ButtonState == bsExclusive;
    const bool ComboShown = FDropdownCombo && FState.HasDropdown;
    // While the menu of a combo button is dropped, its main part is drawn up.
    const bool Pressed = IsDown && !(ComboShown && FState.MenuPress);
    PaintBorders(C, R, IsDown, Pressed);
    if (KelArt::HighContrast()) PaintHighContrastHotRing(C, ComboShown);
    TPoint Offset;
    if (Pressed) {
        if (FState.ButtonState == bsExclusive && FHighlightWhenDown && (!FFlat || !FState.Hovered))
            FillWithDownPattern(C, R);
        Offset = {1, 1};
    }
    TButtonFace Face;
    Face.Client = R;
    Face.Offset = Offset;
    Face.DrawGlyph = ModeDrawsGlyph(FDisplayMode);
    Face.DrawCaption = ModeDrawsCaption(FDisplayMode);
    Face.Caption = Caption();
    Face.WordWrap = FWordWrap;
    Face.Alignment = FAlignment;
    Face.RightToLeftReading = UseRightToLeftReading();
    Face.Layout = FLayout;
    // The face's lengths are given at 96 DPI; -1 (automatic) stays.
    const KelArt::TScale Scale{CurrentDpi()};
    auto Length = [Scale](int Value) { return Value == -1 ? -1 : Scale(Value); };
    Face.Margin = Length(FMargin);
    Face.Spacing = Length(FSpacing);
    Face.DropArrow = FDropdownArrow && !FDropdownCombo && FState.HasDropdown;
    const int ArrowWidth = Scale(FDropdownArrowWidth);
    Face.DropdownArrowWidth = ArrowWidth;
    FGlyph->SetDpi(Scale.Dpi);
    FGlyph->PaintFace(C, Face, FState.ButtonState);
    if (ComboShown)
        TButtonGlyph::PaintDropArrow(C, Width() - ComboSectionWidth(),
                                     Height() / 2 - Scale(KelArt::DropArrowHeight) / 2,
                                     ArrowWidth, FState.ButtonState, Scale.Dpi);
    if (FState.KeyboardFocused && Parent() && Parent()->HandleAllocated() &&
        KeyboardCuesShown(Parent()->Handle()))
        PaintFocusCue(C, ComboShown);
    if (Buffered) BitBlt(Canvas()->Handle(), 0, 0, Width(), Height(), C->Handle(), 0, 0, SRCCOPY);
}

void TToolbarButtonKel::PaintHighContrastHotRing(TCanvas* C, bool ComboShown) {
    const bool Hot = FState.Hovered || FState.KeyboardFocused;
    if (!Hot || !Enabled() || ComponentState().Contains(csDesigning)) return;
    const TRect Ring = Rect(0, 0, ComboShown ? Width() - ComboSectionWidth() : Width(), Height());
    KelArt::FrameWith(C->Handle(), Ring, KelArt::HighContrastHotRing);
    KelArt::FrameWith(C->Handle(), Ring.Inflated(-1), KelArt::HighContrastHotRing);
}

void TToolbarButtonKel::PaintFocusCue(TCanvas* C, bool ComboShown) {
    const int Right = ComboShown ? Width() - ComboSectionWidth() : Width();
    const RECT Cue = ToRECT(Rect(0, 0, Right, Height()).Inflated(-KelArt::TScale{CurrentDpi()}(3)));
    // The cue inverts every other pixel of a black and white pattern, on any face colour.
    TDCColors Colors(C->Handle(), RGB(0, 0, 0), RGB(255, 255, 255));
    DrawFocusRect(C->Handle(), &Cue);
}

void TToolbarButtonKel::Redraw(bool Erase) {
    // What the button shows changed, and with it, maybe, what it tells assistive technology.
    NotifyAccessibleEvent(this, EVENT_OBJECT_STATECHANGE);
    if (!(FOpaque || !FFlat || !Erase)) {
        Invalidate();
        return;
    }
    // Opaque for the moment: the parent need not repaint its background behind the button.
    const bool Added = !ControlStyle().Contains(csOpaque);
    if (Added) SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
    TScopeExit Restore([this, Added] {
        if (Added) SetControlStyle(ControlStyle() - TControlStyle{csOpaque});
    });
    Invalidate();
}

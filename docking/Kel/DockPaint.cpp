// The dock's frame of bound lines, its client area and the tiled background it shares with
// the bars docked on it.
#include "Kel.h"
#include "KelCmn/Art.h"
#include "vcl/Draw.h"

namespace {

// The edges of the window that bound lines are drawn on.
UINT EdgeSides(TDockBoundLines Lines) {
    // Each bound line sets its own BF_ bit, so top and bottom lines give BF_TOP | BF_BOTTOM and an
    // empty set gives 0.
    return (Lines.Contains(blTop) ? BF_TOP : 0) | (Lines.Contains(blLeft) ? BF_LEFT : 0) |
           (Lines.Contains(blBottom) ? BF_BOTTOM : 0) | (Lines.Contains(blRight) ? BF_RIGHT : 0);
}

} // namespace

bool TDockKel::UsingBackground() const {
    // A picture behind the bars would blur the scheme's contrast.
    if (KelArt::HighContrast()) return false;
    // An empty bitmap counts as no background. DrawBackground steps its tiles by the bitmap's
    // width and height, so a size of 0 would never move the loops on.
    return FBackground && FBackground->Width() != 0 && FBackground->Height() != 0;
}

HPALETTE TDockKel::GetPalette() { return FBackground ? FBackground->Palette() : nullptr; }

// Invalidate covers a window's client area, not its frame, so each shown bar needs two requests:
// one for the docked frame and one for its client area. Bars not visible on the dock are skipped.
void TDockKel::InvalidateBackgrounds() {
    Invalidate();
    // A bar's frame goes through its own deferred request: a burst of background changes
    // paints each frame once.
    for (TCustomToolWindowKel* Bar : FState.Bars)
        if (ToolbarVisibleOnDock(Bar)) {
            Bar->InvalidateDockedNCArea();
            Bar->Invalidate();
        }
}

// The cache has to go before the repaint is requested, or the next DrawBackground with
// transparency on would reuse the old picture. The sender is not used.
void TDockKel::BackgroundChanged(TObject*) {
    FBackgroundCache.reset();
    InvalidateBackgrounds();
}

// The cache stays, since this switch changes neither the bitmap nor the colour it was built with.
void TDockKel::SetBackgroundOnToolbars(bool Value) {
    if (FBackgroundOnToolbars == Value) return;
    FBackgroundOnToolbars = Value;
    InvalidateBackgrounds();
}

void TDockKel::SetBackgroundTransparent(bool Value) {
    if (FBackgroundTransparent == Value) return;
    FBackgroundTransparent = Value;
    if (UsingBackground()) BackgroundChanged(FBackground.get());
}

// The two clipping rectangles limit what is painted, while DrawRect sets where the first tile
// starts and how far the tiles reach. DrawRect may begin left of or above the clip, which is how a
// caller shifts the pattern. FBackground must be set and not empty; Paint checks UsingBackground
// first.
void TDockKel::DrawBackground(HDC DC, const TRect& IntersectClippingRect,
                              const TRect* ExcludeClippingRect, const TRect& DrawRect) {
    TBitmap* Bitmap = FBackground.get();
    if (FBackgroundTransparent) {
        // Built once and reused until the background, the colour or the system colours change.
        if (!FBackgroundCache) {
            auto Cache = std::make_unique<TBitmap>(Bitmap->Width(), Bitmap->Height());
            Cache->Canvas()->Brush()->SetColor(Color());
            // The bitmap's bottom left pixel names the transparent colour; BrushCopy replaces that
            // colour with the brush, here the dock's colour.
            TColor Transparent = Bitmap->Canvas()->GetPixels(0, Bitmap->Height() - 1);
            TRect Whole{0, 0, Bitmap->Width(), Bitmap->Height()};
            Cache->Canvas()->BrushCopy(Whole, Bitmap, Whole, Transparent);
            FBackgroundCache = std::move(Cache);
        }
        Bitmap = FBackgroundCache.get();
    }
    // Clipping and palette are changed on the caller's DC, so its state is saved before the first
    // change.
    TSavedDC Saved(DC);
    const TRect& I = IntersectClippingRect;
    IntersectClipRect(DC, I.Left, I.Top, I.Right, I.Bottom);
    if (ExcludeClippingRect) {
        const TRect& E = *ExcludeClippingRect;
        ExcludeClipRect(DC, E.Left, E.Top, E.Right, E.Bottom);
    }
    if (HPALETTE Palette = Bitmap->Palette()) {
        // TRUE selects the palette as a background palette, so that painting a dock does not claim
        // the system palette as a foreground window would.
        SelectPalette(DC, Palette, TRUE);
        RealizePalette(DC);
    }
    const TMemoryDC Memory(DC);
    const TSelection Source(Memory.DC(), Bitmap->Handle());
    const int W = Bitmap->Width(), H = Bitmap->Height();
    // Whole tiles are drawn even at the far edges, and the clip cuts off the excess. With DrawRect
    // from 0 to 100 and W = 40, tiles start at 0, 40 and 80, and the last would run on to 120.
    for (int X = DrawRect.Left; X < DrawRect.Right; X += W)
        for (int Y = DrawRect.Top; Y < DrawRect.Bottom; Y += H)
            BitBlt(DC, X, Y, W, H, Memory.DC(), 0, 0, SRCCOPY);
}

void TDockKel::WMNCCalcSize(TWMNCCalcSize& Message) {
    TCustomControl::WMNCCalcSize(Message);
    // On entry rgrc[0] is the rectangle the inherited handler left; each bound line takes one
    // pixel from its side. The space is taken even while an empty dock shows no lines, and
    // DrawNCArea then fills it with the dock's colour.
    RECT& R = Message.CalcSize_Params->rgrc[0];
    if (FBoundLines.Contains(blTop)) ++R.top;
    if (FBoundLines.Contains(blBottom)) --R.bottom;
    if (FBoundLines.Contains(blLeft)) ++R.left;
    if (FBoundLines.Contains(blRight)) --R.right;
}

void TDockKel::DrawNCArea(bool DrawToDC, HDC DC, HRGN Clip) {
    RECT Window;
    GetWindowRect(Handle(), &Window);
    const TRect R{0, 0, Window.right - Window.left, Window.bottom - Window.top};
    const TNCPaintDC Paint(Handle(), DrawToDC, DC, Clip);
    DC = Paint.DC();
    if (!DC) return;
    TRect Inner = R;
    // An empty dock at run time shows no lines; the designer always does.
    if (!FBoundLines.Empty() && (ComponentState().Contains(csDesigning) || HasVisibleToolbars()))
        Inner = DrawEtchedBorder(DC, R, EdgeSides(FBoundLines), KelArt::Shadow, KelArt::Highlight);
    TPoint Origin = ClientToScreen({0, 0});
    TRect Client = ClientRect();
    // Window DCs count from the window's top left corner, so the client rectangle is moved by the
    // distance between the client origin and the window origin, both in screen coordinates.
    Client = {Client.Left + Origin.X - Window.left, Client.Top + Origin.Y - Window.top,
              Client.Right + Origin.X - Window.left, Client.Bottom + Origin.Y - Window.top};
    if (!Client.IsEmpty()) {
        // The frame is nothing but the lines just drawn, so there is nothing left to fill.
        // Otherwise the client area is cut out of the clip, which keeps the fill below from
        // painting over it.
        if (Client == Inner) return;
        ExcludeClipRect(DC, Client.Left, Client.Top, Client.Right, Client.Bottom);
    }
    const TBrushHandle Fill(CreateSolidBrush(ColorToRGB(Color())));
    RECT InnerRect = ToRECT(Inner);
    FillRect(DC, &InnerRect, Fill.Handle());
}

// The LPARAM is the dock's own pointer, handed over by WMPrint, and must be cast back to the same
// type. Passing true makes DrawNCArea paint into the given DC.
void TDockKel::PaintNCArea(HWND, HDC DC, LPARAM Dock) {
    reinterpret_cast<TDockKel*>(Dock)->DrawNCArea(true, DC, nullptr);
}

void TDockKel::WMNCPaint(TWMNCPaint& Message) { DrawNCArea(false, nullptr, Message.Rgn()); }

void TDockKel::WMPrint(TWMPrint& Message) {
    HandleWMPrint(Handle(), Message.Message, PaintNCArea, reinterpret_cast<LPARAM>(this));
}

void TDockKel::WMPrintClient(TWMPrintClient& Message) { HandleWMPrintClient(this, Message.Message); }

void TDockKel::Paint() {
    TCustomControl::Paint();
    TRect R = ClientRect();
    TCanvas* C = Canvas();
    if (ComponentState().Contains(csDesigning)) {
        DrawDottedOutline(C, R, KelArt::Shadow);
        // Shrinking the clip by one pixel keeps the tiles off the dotted outline. The tile origin
        // below comes from a fresh ClientRect, so the pattern does not shift in the designer.
        R = R.Inflated(-1);
    }
    if (!UsingBackground()) return;
    // Tiles start at the parent's client origin, so neighbouring docks and their bars continue
    // one pattern.
    TPoint Origin = ClientToScreen({0, 0});
    TPoint ParentOrigin = Parent() ? Parent()->ClientToScreen({0, 0}) : Origin;
    TRect Client = ClientRect();
    const int DX = Origin.X - ParentOrigin.X, DY = Origin.Y - ParentOrigin.Y;
    // For a dock 30 pixels right of the parent's client origin DX is 30, so tiles 16 wide start at
    // -30, -14 and 2. The dock's 2 is the parent's 32, a multiple of 16.
    TRect Draw{Client.Left - DX, Client.Top - DY, Client.Right, Client.Bottom};
    DrawBackground(C->Handle(), R, nullptr, Draw);
}

void TDockKel::CMColorChanged(TMessage& Message) {
    // The cached bitmap has the old colour painted into its transparent parts, so a new colour
    // means building it again.
    if (UsingBackground()) BackgroundChanged(FBackground.get());
    TCustomControl::CMColorChanged(Message);
}

void TDockKel::CMSysColorChange(TMessage& Message) {
    TCustomControl::CMSysColorChange(Message);
    if (UsingBackground()) BackgroundChanged(FBackground.get());
}

void TDockKel::WMMove(TWMMove& Message) {
    TCustomControl::WMMove(Message);
    // The tiling origin depends on where the dock is.
    if (UsingBackground()) InvalidateBackgrounds();
}

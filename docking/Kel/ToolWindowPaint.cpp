// The bar paints its own frame: docked, a thin border with grips and an optional close button;
// floating, a raised border with a small caption. Requests to repaint are posted to the bar
// itself and collapse, so that bursts of changes paint once.
#include "Kel.h"
#include "KelCmn/Art.h"
#include "vcl/Accessible.h"
#include "vcl/Draw.h"

#include <optional>

namespace {

// The whole-window context of a paint that is not into a given DC.
const TToolWindowNCRedrawWhat AllElements{twrdBorder, twrdCaption, twrdCloseButton};

void Exclude(HDC DC, const TRect& R) {
    ExcludeClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
}

// The window rectangle at (0, 0), and where the client area lies in it.
TRect WindowExtent(HWND Wnd) {
    RECT R;
    GetWindowRect(Wnd, &R);
    return {0, 0, R.right - R.left, R.bottom - R.top};
}

TPoint WindowOrigin(HWND Wnd) {
    RECT R;
    GetWindowRect(Wnd, &R);
    return {R.left, R.top};
}

// A failed query counts as no gradient.
bool GradientCaptionsEnabled() {
    BOOL On = FALSE;
    return SystemParametersInfoA(SPI_GETGRADIENTCAPTIONS, 0, &On, 0) && On;
}

// Removes this window's queued requests of one kind, answering the union of their element sets.
TToolWindowNCRedrawWhat DrainRequests(HWND Wnd, UINT Msg) {
    TToolWindowNCRedrawWhat Pending;
    MSG M;
    while (PeekMessageA(&M, Wnd, Msg, Msg, PM_REMOVE | PM_NOYIELD)) {
        // PeekMessage can hand out WM_QUIT whatever the filter says. It is posted again so the
        // application's own loop still ends, and the loop here stops, since it would otherwise
        // keep fetching the same message.
        if (M.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(M.wParam));
            break;
        }
        // The low byte of lParam carries the element set. A queued caption request and a queued
        // close button request together answer both elements.
        Pending = Pending + TToolWindowNCRedrawWhat::FromBits(M.lParam & 0xFF);
    }
    return Pending;
}

} // namespace

// ---- deferred requests ----

void TCustomToolWindowKel::InvalidateDockedNCArea() {
    // Removing older requests first leaves at most one in the queue. A hidden window gets none, as
    // it is painted when shown.
    ValidateDockedNCArea();
    if (HandleAllocated() && IsWindowVisible(Handle()))
        PostMessageA(Handle(), WM_KELPAINTDOCKEDNCAREA, 0, 0);
}

void TCustomToolWindowKel::InvalidateFloatingNCArea(TToolWindowNCRedrawWhat RedrawWhat) {
    // The elements of the removed requests are merged into the new one, so collapsing them loses
    // nothing.
    const TToolWindowNCRedrawWhat Pending = ValidateFloatingNCArea();
    if (HandleAllocated() && IsWindowVisible(Handle()))
        PostMessageA(Handle(), WM_KELPAINTFLOATINGNCAREA, 0,
                     static_cast<LPARAM>((RedrawWhat + Pending).ToBits()));
}

void TCustomToolWindowKel::ValidateDockedNCArea() {
    if (HandleAllocated()) DrainRequests(Handle(), WM_KELPAINTDOCKEDNCAREA);
}

TToolWindowNCRedrawWhat TCustomToolWindowKel::ValidateFloatingNCArea() {
    if (!HandleAllocated()) return {};
    return DrainRequests(Handle(), WM_KELPAINTFLOATINGNCAREA);
}

void TCustomToolWindowKel::WMKelPaintDockedNCArea(TMessage&) {
    DrawDockedNCArea(false, nullptr, nullptr);
}

void TCustomToolWindowKel::WMKelPaintFloatingNCArea(TMessage& Message) {
    DrawFloatingNCArea(false, nullptr, nullptr,
                       TToolWindowNCRedrawWhat::FromBits(Message.LParam & 0xFF));
}

// ---- the system's requests ----

void TCustomToolWindowKel::WMNCPaint(TWMNCPaint& Message) {
    // The system's update region limits the painting; a floating bar repaints all its elements
    // within it.
    if (FDockedTo)
        DrawDockedNCArea(false, nullptr, Message.Rgn());
    else
        DrawFloatingNCArea(false, nullptr, Message.Rgn(), AllElements);
}

void TCustomToolWindowKel::PaintNCArea(HWND, HDC DC, LPARAM Bar) {
    // A plain callback has no object, so the bar travels in the LPARAM that WMPrint passes. The
    // first argument, true, makes the drawing use the given DC and leave queued requests alone.
    auto* Self = reinterpret_cast<TCustomToolWindowKel*>(Bar);
    if (Self->FDockedTo)
        Self->DrawDockedNCArea(true, DC, nullptr);
    else
        Self->DrawFloatingNCArea(true, DC, nullptr, AllElements);
}

void TCustomToolWindowKel::WMPrint(TWMPrint& Message) {
    HandleWMPrint(Handle(), Message.Message, PaintNCArea, reinterpret_cast<LPARAM>(this));
}

void TCustomToolWindowKel::WMPrintClient(TWMPrintClient& Message) {
    HandleWMPrintClient(this, Message.Message);
}

void TCustomToolWindowKel::CMColorChanged(TMessage& Message) {
    // Only the docked frame uses the bar's colour; the floating one is painted in the face colour.
    // If the bar floats, the request is dropped when it is drawn.
    InvalidateDockedNCArea();
    TCustomControl::CMColorChanged(Message);
}

void TCustomToolWindowKel::CMTextChanged(TMessage& Message) {
    TCustomControl::CMTextChanged(Message);
    // Asked for after the inherited handler, and only for the caption, because the text does not
    // affect the rest of the frame.
    InvalidateFloatingNCArea({twrdCaption});
    NotifyAccessibleEvent(this, EVENT_OBJECT_NAMECHANGE);
}

HPALETTE TCustomToolWindowKel::GetPalette() {
    // The bar itself needs no palette; it matters only while the dock's bitmap shows through.
    if (FDockedTo && FDockedTo->UsingBackground()) return FDockedTo->Background()->Palette();
    return nullptr;
}

bool TCustomToolWindowKel::PaletteChanged(bool Foreground) {
    const bool Result = TCustomControl::PaletteChanged(Foreground);
    // The docked frame shows the dock's background too.
    if (Result && !Foreground) {
        InvalidateDockedNCArea();
        Invalidate();
    }
    return Result;
}

// ---- the docked frame ----

void TCustomToolWindowKel::DrawDockedNCArea(bool DrawToDC, HDC DC, HRGN Clip) {
    // Painting now makes queued requests pointless, so they are removed. Printing into a given DC
    // leaves the screen as it was and must keep them.
    if (!DrawToDC) ValidateDockedNCArea();
    // The bar may have left its dock since the request was posted.
    if (!FDockedTo || !HandleAllocated()) return;
    const HWND Wnd = Handle();
    const TNCPaintDC Paint(Wnd, DrawToDC, DC, Clip);
    DC = Paint.DC();
    if (!DC) return;
    const TRect W = WindowExtent(Wnd);
    const bool LeftRight = IsLeftRight(FDockedTo);
    const TBrushHandle Brush(CreateSolidBrush(ColorToRGB(Color())));
    const HBRUSH Fill = Brush.Handle();
    const bool UseBackground = FDockedTo->UsingBackground() && FDockedTo->BackgroundOnToolbars();
    const KelArt::TScale Scale = FrameOptions().Scale;
    const int Border = Scale(KelArt::DockedBorder);

    if (FBorderStyle == bsSingle) {
        Draw3DEdge(DC, W, BDR_RAISEDINNER, BF_RECT);
    } else {
        RECT Outer = ToRECT(W);
        FrameRect(DC, &Outer, Fill);
    }
    // Inside the outer ring the border is in the bar's colour, however wide its DPI makes it.
    if (!UseBackground)
        for (int Ring = 1; Ring < Border; ++Ring) {
            RECT Inner = ToRECT(W.Inflated(-Ring));
            FrameRect(DC, &Inner, Fill);
        }

    const TPoint Origin = WindowOrigin(Wnd);
    const TPoint ClientAt = ClientOrigin();
    // The client area in window coordinates: a window at 300, 200 with its client origin at 311,
    // 202 gives 11, 2.
    const TRect Client =
        Bounds(ClientAt.X - Origin.X, ClientAt.Y - Origin.Y, ClientWidth(), ClientHeight());
    if (UseBackground && FDockedTo->Parent()) {
        // One tiling grid for all docks and bars of the form, anchored at its client origin.
        const TPoint ParentAt = FDockedTo->Parent()->ClientOrigin();
        // The tiles start at the form's client origin as seen from this window, which is usually
        // negative: a form at 100 and a bar at 300 give -200. Paint uses the same anchor, so the
        // pattern runs on unbroken from frame to client area.
        const TRect Draw{ParentAt.X - Origin.X, ParentAt.Y - Origin.Y, W.Right, W.Bottom};
        FDockedTo->DrawBackground(DC, W.Inflated(-1), &Client, Draw);
    }

    if (!FDockedTo->AllowDrag()) return;
    // The exclusions below pile up in the DC and are undone when this goes out of scope, which
    // matters when the DC belongs to a caller.
    TSavedDC Saved(DC);
    const int Grip = Scale(KelArt::GripThickness);
    // The far end of the handle strip, measured along the bar's edge from the window's corner.
    const int Length = Border + (LeftRight ? Client.Width() : Client.Height());
    const int H = HandleThickness(FCloseButtonWhenDocked, FDragHandleStyle, Scale);
    if (FDragHandleStyle != dhNone) {
        int Across = Scale(GripOffsetTable[FCloseButtonWhenDocked][FDragHandleStyle]) + Border;
        int Start = Border, End = Length;
        // The grips leave room for the close button.
        if (FCloseButtonWhenDocked) {
            // In a left or right dock the button sits at the right end, otherwise at the top. With
            // a border of 2, H of 14 and a client 40 wide, Length is 42 and the grips end at 30;
            // in a top dock they start at 14.
            if (LeftRight)
                End = Length - (H - Border);
            else
                Start = H;
        }
        const COLORREF Highlight = ColorToRGB(KelArt::Highlight);
        // The second grip lies directly beside the first: with Across 4 and a thickness of 3 they
        // cover 4 to 7 and 7 to 10.
        for (int N = FDragHandleStyle == dhDouble ? 2 : 1; N > 0; --N) {
            const TRect Bar = LeftRight ? TRect{Start, Across, End, Across + Grip}
                                        : TRect{Across, Start, Across + Grip, End};
            if (KelArt::HighContrast())
                KelArt::FrameWith(DC, Bar, KelArt::HighContrastGrip);
            else
                Draw3DEdge(DC, Bar, BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
            // Recolours the one corner pixel where the light and dark sides of the edge meet.
            if (LeftRight)
                SetPixel(DC, End - 1, Across, Highlight);
            else
                SetPixel(DC, Across, End - 1, Highlight);
            // Each finished grip is taken out of the clip region so that the fill at the end does
            // not paint over it.
            Exclude(DC, Bar);
            Across += Grip;
        }
    }
    if (FCloseButtonWhenDocked) {
        const TRect Close = DockedCloseRect(this, LeftRight);
        RECT C = ToRECT(Close);
        DrawFrameControl(DC, &C, DFC_CAPTION,
                         DFCS_CAPTIONCLOSE | (FState.CloseButtonPressed ? DFCS_PUSHED : 0));
        Exclude(DC, Close);
    }
    if (!UseBackground) {
        // Filling last, around the excluded grips and button, avoids flicker. With a background
        // the tiles were already drawn before the grips, so a fill would hide them.
        RECT Strip = LeftRight ? RECT{Border, Border, Length, H + Border}
                               : RECT{Border, Border, H + Border, Length};
        FillRect(DC, &Strip, Fill);
    }
}

// ---- the floating frame ----

void TCustomToolWindowKel::DrawFloatingNCArea(bool DrawToDC, HDC DC, HRGN Clip,
                                              TToolWindowNCRedrawWhat RedrawWhat) {
    // This paint takes over the queued requests, so their elements must be added or they would be
    // lost.
    if (!DrawToDC) RedrawWhat = RedrawWhat + ValidateFloatingNCArea();
    if (FDockedTo || !HandleAllocated()) return;
    const HWND Wnd = Handle();
    const TNCPaintDC Paint(Wnd, DrawToDC, DC, Clip);
    DC = Paint.DC();
    if (!DC) return;
    const bool Gradient = GradientCaptionsEnabled();
    const TRect W = WindowExtent(Wnd);

    if (RedrawWhat.Contains(twrdBorder)) {
        Draw3DEdge(DC, W, EDGE_RAISED, BF_RECT);
        // The exclusion keeps the face colour off the inside of the frame. It ends with this
        // block, so the caption is painted with the clip region as it was.
        TSavedDC Saved(DC);
        TPoint TopLeft, BottomRight;
        GetFloatingNCArea(TopLeft, BottomRight);
        Exclude(DC, {TopLeft.X, TopLeft.Y, W.Right - BottomRight.X, W.Bottom - BottomRight.Y});
        // Starts 2 pixels in because EDGE_RAISED is two pixels wide; only what is left of the
        // border gets the face colour.
        KelArt::FillWith(DC, W.Inflated(-2), KelArt::Face);
    }
    if (!FShowCaption) return;

    const bool Caption = RedrawWhat.Contains(twrdCaption);
    const bool CloseElement = RedrawWhat.Contains(twrdCloseButton);
    {
        // The caption painting stays off the button when both are painted.
        std::optional<TSavedDC> Saved;
        // Both exist on the screen side by side, and painting the caption under the button first
        // would flicker. The clip is restored at the end of the block, before the button itself is
        // drawn.
        if (Caption && CloseElement && FCloseButton) {
            Saved.emplace(DC);
            Exclude(DC, FloatingCloseRect(this, true));
        }
        if (Caption) {
            RECT Band = ToRECT(CaptionBandRect(this, true, FCloseButton));
            using TDrawCaption = BOOL(WINAPI*)(HWND, HDC, const RECT*, UINT);
            HMODULE User32 = GetModuleHandleA("user32.dll");
            // Looked up at run time; if user32 does not offer it, the caption is drawn by
            // DrawCaptionFallback.
            auto Draw = User32 ? reinterpret_cast<TDrawCaption>(
                                     reinterpret_cast<void*>(GetProcAddress(User32, "DrawCaption")))
                               : nullptr;
            if (Draw)
                Draw(Wnd, DC, &Band,
                     DC_TEXT | DC_SMALLCAP | (FState.InactiveCaption ? 0 : DC_ACTIVE) |
                         (Gradient ? DC_GRADIENT : 0));
            else
                DrawCaptionFallback(DC, {Band.left, Band.top, Band.right, Band.bottom});
            // The caption's last row is a separator in the face colour.
            const TRect Whole = CaptionBandRect(this, true, false);
            // Uses the band without the button taken off, so the separator runs under the close
            // button too.
            KelArt::FillWith(DC, {Whole.Left, Whole.Bottom, Whole.Right, Whole.Bottom + 1},
                             KelArt::Face);
        }
    }
    // Past this point only the button and its ring remain.
    if (!FCloseButton) return;
    const TRect Close = FloatingCloseRect(this, true);
    if (CloseElement) {
        // One pixel smaller than its rectangle on each side, which leaves room for the ring drawn
        // below.
        RECT Button = ToRECT(Close.Inflated(-1));
        DrawFrameControl(DC, &Button, DFC_CAPTION,
                         DFCS_CAPTIONCLOSE | (FState.CloseButtonPressed ? DFCS_PUSHED : 0));
    }
    // The ring goes with the caption, not the button, because its colour changes with the
    // caption's active state and gradient. A press on the button therefore leaves it alone.
    if (Caption) {
        // The ring around the button continues the end of the caption band.
        const TColor Ring =
            (Gradient ? KelArt::CloseRingGradient : KelArt::CloseRing)[FState.InactiveCaption];
        KelArt::FrameWith(DC, Close, Ring);
    }
}

void TCustomToolWindowKel::DrawCaptionFallback(HDC DC, TRect R) {
    // InactiveCaption serves as an index: 0 picks the active colours, 1 the inactive ones. The
    // fallback uses one flat colour even where gradients are enabled.
    const auto Back =
        static_cast<COLORREF>(ColorToRGB(KelArt::CaptionBack[FState.InactiveCaption]));
    const auto Fore =
        static_cast<COLORREF>(ColorToRGB(KelArt::CaptionText[FState.InactiveCaption]));
    RECT Band = ToRECT(R);
    const TBrushHandle BackBrush(CreateSolidBrush(Back));
    FillRect(DC, &Band, BackBrush.Handle());
    // The text keeps one pixel clear of the band at the left and right.
    DrawSmallCaptionText(DC, {R.Left + 1, R.Top, R.Right - 1, R.Bottom}, Caption(), Fore, Back,
                         CurrentDpi(), UseRightToLeftReading());
}

// ---- the client area ----

void TCustomToolWindowKel::Paint() {
    TCustomControl::Paint();
    // The dock's bitmap is drawn only if the dock has one, shows it on its bars and has a parent
    // to anchor the tiles to; otherwise the inherited painting stands.
    if (!FDockedTo || !FDockedTo->UsingBackground() || !FDockedTo->BackgroundOnToolbars() ||
        !FDockedTo->Parent())
        return;
    const TRect Client = ClientRect();
    const TPoint Origin = ClientOrigin();
    const TPoint ParentAt = FDockedTo->Parent()->ClientOrigin();
    // The same grid as in DrawDockedNCArea, but relative to the client origin, because this DC
    // starts at the client area and not at the window's corner.
    const TRect Draw{ParentAt.X - Origin.X, ParentAt.Y - Origin.Y, Client.Right, Client.Bottom};
    FDockedTo->DrawBackground(Canvas()->Handle(), Client, nullptr, Draw);
}

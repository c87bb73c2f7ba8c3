// Painting the caption: the geometry computed anew from the form and the kept system metrics,
// then gradient, icon, texts and buttons composed off screen and copied into the window's frame
// in one step.
#include "veskCap.h"

#include "Picture.h"

#include "vcl/Draw.h"
#include "vcl/TextChars.h"

// Before the form has a window, Minimized and WindowWidth keep the defaults of TCaptionFormState;
// the width does too when GetWindowRect fails. At design time the border counts as sizeable
// whatever the form's own style is.
TCaptionFormState TVeskCaption::FormState() const {
    TCaptionFormState State;
    State.BorderStyle = Designing() ? bsSizeable : FForm->BorderStyle();
    State.BorderIcons = FSavedBorderIcons;
    if (FFormHandle) {
        State.Minimized = IsIconic(FFormHandle) != FALSE;
        RECT W;
        if (GetWindowRect(FFormHandle, &W)) State.WindowWidth = W.right - W.left;
    }
    return State;
}

void TVeskCaption::CalculateCaption() {
    SetGeometry(CalculateCaptionGeometry(FormState(), Metrics()));
}

// Nine reads of the system's metrics cost more than the rest of a repaint under some systems.
const TCaptionMetrics& TVeskCaption::Metrics() {
    // Kept from the first call until ForgetSystemLook, so a DPI that changes in between is not
    // seen before that.
    if (!FMetrics) FMetrics = SystemCaptionMetrics(FForm->CurrentDpi());
    return *FMetrics;
}

// Both go together: the icon inset and the automatic font height depend on the metrics' DPI, which
// is no part of TCaptionLook, so a picture kept past its metrics could still compare equal.
void TVeskCaption::ForgetSystemLook() {
    FMetrics.reset();
    FPicture.reset();
}

// Carries the geometry over to the button controls. paKeep leaves a button wholly untouched,
// paHide changes only its visibility, and paShow also places it.
void TVeskCaption::SetGeometry(const TCaptionGeometry& G) {
    FBorderStyle = Designing() ? bsSizeable : FForm->BorderStyle();
    FGeometry = G;
    for (TVeskCaptionSystemButtonKind Kind : {sbClose, sbMinimize, sbMaximize, sbHelp}) {
        const TCaptionButtonPlace& Place = G.Places[Kind];
        TVeskCaptionSystemButton* B = Button(Kind);
        if (Place.Action == TCaptionButtonPlace::paKeep) continue;
        B->SetVisible(Place.Action == TCaptionButtonPlace::paShow);
        if (Place.Action == TCaptionButtonPlace::paHide) continue;
        B->SetDLeft(Place.Bounds.Left);
        B->SetDTop(Place.Bounds.Top);
        B->SetDWidth(Place.Bounds.Width());
        B->SetDHeight(Place.Bounds.Height());
        // One way only: a place without Disable does not enable the button again.
        if (Place.Disable) B->SetEnabled(false);
    }
}

// The buffer reaches from the window's corner to the caption's right and bottom edges, so drawing
// uses window coordinates unshifted. A caption at 4,4 to 300,23 gets a buffer of 300 by 23.
TCaptionPicture::TCaptionPicture(HDC Window, const TCaptionLook& Look)
    : FBuffer(Window, Look.CaptionRect.Right, Look.CaptionRect.Bottom), FLook(Look) {
    if (!FBuffer) throw EOutOfResources("no bitmap for the caption");
}

// Paint compares this with the look of the kept picture, so a value that affects the drawing must
// be in here for its change to cause a redraw. The colours are already resolved to RGB, which
// makes a changed system colour count as a difference.
TCaptionLook TVeskCaption::LookOf(bool Active) const {
    const TCaptionColors Colors = ColorsOf(Active);
    TCaptionLook Look{FGeometry.CaptionRect,
                      FGeometry.IconRect,
                      FGeometry.TextRect,
                      static_cast<TColor>(Colors.Begin),
                      static_cast<TColor>(Colors.End),
                      static_cast<TColor>(Colors.Text),
                      FNumColors,
                      FAutoSize,
                      FApplicationName,
                      FForm->Caption(),
                      TFontLook(*FApplicationNameFont),
                      TFontLook(*FCaptionFont),
                      IconHandle(),
                      {}};
    for (TVeskCaptionSystemButtonKind Kind : {sbClose, sbMinimize, sbMaximize, sbHelp}) {
        const TVeskCaptionSystemButton* B = Button(Kind);
        Look.Buttons[Kind] = {B->Visible(), B->DBounds(), B->FaceState()};
    }
    return Look;
}

// Active is not compared itself, only the colours it selects: a form whose active and inactive
// colours are equal reuses its picture when the activation changes.
void TVeskCaption::Paint(bool Active) {
    CalculateCaption();
    const TRect& R = FGeometry.CaptionRect;
    if (R.IsEmpty() || !FFormHandle) return;
    try {
        TWindowDC Window(FFormHandle);
        TCaptionLook Look = LookOf(Active);
        // Drawn anew only when something it shows has changed.
        if (!FPicture || !(FPicture->Look() == Look)) {
            // The old bitmap is freed before the new one is requested, so the two are not held at
            // once. If the constructor throws, FPicture is already empty and the next paint starts
            // afresh.
            FPicture.reset();
            FPicture = std::make_unique<TCaptionPicture>(Window.DC(), Look);
            DrawCaptionTo(FPicture->DC(), Active);
        }
        BitBlt(Window.DC(), R.Left, R.Top, R.Width(), R.Height(), FPicture->DC(), R.Left, R.Top,
               SRCCOPY);
        // Counts copies to the window, those of a reused picture included; a skipped paint is not
        // counted.
        ++FPaintCount;
    } catch (const EOutOfResources&) {
        // No device context or bitmap to be had: this paint is skipped.
        FPicture.reset();
    }
}

// The order matters: the gradient covers the whole caption rectangle and must come first, and the
// buttons come last so that they lie over whatever reaches under them.
void TVeskCaption::DrawCaptionTo(HDC DC, bool Active) {
    PaintBackGround(DC, Active);
    PaintMenuIcon(DC);
    PaintTitle(DC, Active);
    for (TVeskCaptionSystemButtonKind Kind : {sbClose, sbMaximize, sbMinimize, sbHelp})
        if (Button(Kind)->Visible()) Button(Kind)->Draw(DC);
}

void TVeskCaption::PaintBackGround(HDC DC, bool Active) {
    const TCaptionColors Colors = ColorsOf(Active);
    FillGradient(DC, FGeometry.CaptionRect, Colors.Begin, Colors.End, FNumColors, gdHorizontal);
}

void TVeskCaption::PaintMenuIcon(HDC DC) {
    if (FGeometry.IconRect.IsEmpty()) return;
    const int Dpi = Metrics().Dpi;
    // At 96 DPI an icon rectangle of 4,4 to 22,22 becomes 6,5 to 22,21, which is 16 by 16.
    const TRect Target{FGeometry.IconRect.Left + ScaleToDpi(2, Dpi),
                       FGeometry.IconRect.Top + ScaleToDpi(1, Dpi), FGeometry.IconRect.Right,
                       FGeometry.IconRect.Bottom - ScaleToDpi(1, Dpi)};
    DrawIconEx(DC, Target.Left, Target.Top, IconHandle(), Target.Width(), Target.Height(), 0,
               nullptr, DI_NORMAL);
}

HICON TVeskCaption::IconHandle() const {
    if (HICON Icon = FForm->Icon()->Handle()) return Icon;
    if (Application && Application->Icon()->Handle()) return Application->Icon()->Handle();
    // The standard icon is shared by the system: nothing to release.
    return LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
}

TCaptionColors TVeskCaption::ColorsOf(bool Active) const {
    auto RGBOf = [](TColor C) { return static_cast<COLORREF>(ColorToRGB(C)); };
    // High contrast: the scheme's caption colours, one band, in place of the chosen gradient.
    if (HighContrastOn()) {
        const COLORREF Back = RGBOf(Active ? clActiveCaption : clInactiveCaption);
        return {Back, Back, RGBOf(Active ? clCaptionText : clInactiveCaptionText)};
    }
    return Active ? TCaptionColors{RGBOf(FActiveBeginColor), RGBOf(FActiveEndColor),
                                   RGBOf(FActiveFontColor)}
                  : TCaptionColors{RGBOf(FInactiveBeginColor), RGBOf(FInactiveEndColor),
                                   RGBOf(FInactiveFontColor)};
}

// Bounds goes in as the room for the text and comes back as DrawProgramText left it, which is how
// PaintTitle measures with DT_CALCRECT. The font is copied first, so automatic sizing and the
// colour do not alter the caller's font.
void TVeskCaption::DrawTitleText(HDC DC, TFont* Font, TColor Color, const std::string& Text,
                                 TRect& Bounds, UINT Format) {
    TFont Working;
    Working.Assign(Font);
    // The character height: the text rectangle less 5 pixels at 96 DPI.
    if (FAutoSize) Working.SetHeight(-(FGeometry.TextRect.Height() - ScaleToDpi(5, Metrics().Dpi)));
    Working.SetColor(Color);
    // Declared after Working and so destroyed before it: the font must outlive its selection into
    // DC.
    TSelection Selected(DC, Working.Handle());
    RECT R = ToRECT(Bounds);
    // The library shortens the text itself: it cuts between whole characters.
    const std::string Shown =
        Format & DT_END_ELLIPSIS ? FitWithEllipsis(DC, Text, Bounds.Width()) : Text;
    // A window title shows '&' as it is; it reads in the form's direction.
    const UINT BiDi = FForm->UseRightToLeftReading() ? DT_RTLREADING : 0;
    DrawProgramText(DC, Shown, R, (Format & ~DT_END_ELLIPSIS) | BiDi | DT_SINGLELINE | DT_NOPREFIX);
    Bounds = ToTRect(R);
}

void TVeskCaption::PaintTitle(HDC DC, bool Active) {
    TSavedDC Saved(DC);
    const COLORREF Text = ColorsOf(Active).Text;
    const auto Color = static_cast<TColor>(Text);
    SetTextColor(DC, Text);
    SetBkMode(DC, TRANSPARENT);
    TRect Room = FGeometry.TextRect;
    if (!FApplicationName.empty()) {
        // Starts with no width; the measuring call sets Right to where the name ends, and nothing
        // is drawn yet.
        TRect Name{Room.Left, Room.Top, Room.Left, Room.Bottom};
        DrawTitleText(DC, FApplicationNameFont.get(), Color, FApplicationName, Name, DT_CALCRECT);
        // A copy, because DrawTitleText writes to its bounds and Room is still needed for the
        // caption text.
        TRect Line = Room;
        DrawTitleText(DC, FApplicationNameFont.get(), Color, FApplicationName, Line,
                      DT_VCENTER | DT_END_ELLIPSIS);
        Room.Left = Name.Right; // the caption text follows with nothing between
    }
    DrawTitleText(DC, FCaptionFont.get(), Color, FForm->Caption(), Room,
                  DT_VCENTER | DT_END_ELLIPSIS);
}

// ---- the caption buttons' faces ----

UINT TVeskCaptionSystemButton::FaceState() const {
    // Asking for Handle would create the window, so it is read only once one exists.
    HWND Wnd = FForm->HandleAllocated() ? FForm->Handle() : nullptr;
    UINT State = DFCS_CAPTIONHELP;
    switch (FKind) {
    case sbClose:
        State = DFCS_CAPTIONCLOSE;
        break;
    case sbMinimize:
        // Matches SystemButtonClick, which sends SC_RESTORE from this button while the form is
        // minimized.
        State = Wnd && IsIconic(Wnd) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN;
        break;
    case sbMaximize:
        State = Wnd && IsZoomed(Wnd) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX;
        break;
    case sbHelp:
        break;
    }
    if (FPressed) State |= DFCS_PUSHED;
    if (!Enabled()) State |= DFCS_INACTIVE;
    return State;
}

// Serves both the off-screen picture and the window itself, as DBounds counts from the window's
// corner in either case.
void TVeskCaptionSystemButton::Draw(HDC DC) {
    RECT R = ToRECT(DBounds());
    DrawFrameControl(DC, &R, DFC_CAPTION, FaceState());
}

// Draws straight to the window and leaves the caption's kept picture alone. The next caption paint
// compares FaceState: a button still pressed differs and forces a redraw, while one pressed and
// released in between matches again.
void TVeskCaptionSystemButton::Paint() {
    if (!Visible() || !FForm->HandleAllocated()) return;
    try {
        TWindowDC Window(FForm->Handle());
        Draw(Window.DC());
    } catch (const EOutOfResources&) {
        // Drawn with the next paint of the caption.
    }
}

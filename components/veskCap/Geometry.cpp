// The caption's rectangles and the places of its buttons, computed from the metrics passed in
// so that they can be checked against known numbers.
#include "veskCap.h"

namespace {

// The gap between the caption's parts, 2 pixels at 96 DPI.
int Gap(const TCaptionMetrics& M) {
    return ScaleToDpi(2, M.Dpi);
}

bool IsToolWindowStyle(TFormBorderStyle Style) {
    return Style == bsToolWindow || Style == bsSizeToolWin;
}

// A minimized form takes the dialog frame whatever its border style. Unless minimized, bsNone
// matches neither branch and keeps the frame the geometry was created with.
void SetFrame(TCaptionGeometry& G, const TCaptionFormState& Form, const TCaptionMetrics& M) {
    if (Form.Minimized || Form.BorderStyle == bsSingle || Form.BorderStyle == bsDialog ||
        Form.BorderStyle == bsToolWindow) {
        G.FrameX = M.DialogFrameX;
        G.FrameY = M.DialogFrameY;
    } else if (Form.BorderStyle == bsSizeable || Form.BorderStyle == bsSizeToolWin) {
        G.FrameX = M.SizingFrameX;
        G.FrameY = M.SizingFrameY;
    }
}

int CaptionHeightOf(TFormBorderStyle Style, const TCaptionMetrics& M) {
    if (Style == bsNone) return 0;
    // One pixel less than the system metric: a caption height of 23 gives 22.
    return (IsToolWindowStyle(Style) ? M.SmallCaptionHeight : M.CaptionHeight) - 1;
}

TBorderIcons ShownButtons(TFormBorderStyle Style, TBorderIcons Icons) {
    if (Style == bsNone || !Icons.Contains(biSystemMenu)) return {};
    if (IsToolWindowStyle(Style)) return {biSystemMenu};
    TBorderIcons Shown = Icons;
    if (Style == bsSingle || Style == bsSizeable) Shown >> biHelp;
    if (Style == bsDialog) Shown -= TBorderIcons{biMinimize, biMaximize};
    // Minimize and maximize are shown as a pair: a sizeable form with the system menu and
    // biMinimize alone also gets maximize, which PlaceButtons flags because the form did not ask
    // for it.
    if (Shown.Contains(biMinimize) || Shown.Contains(biMaximize))
        Shown += TBorderIcons{biMinimize, biMaximize};
    return Shown;
}

int ButtonsWidth(TFormBorderStyle Style, TBorderIcons Buttons, const TCaptionMetrics& M) {
    if (Buttons.Empty()) return 0;
    if (IsToolWindowStyle(Style)) return M.SmallButtonWidth + Gap(M);
    // Starts at 1 for the close button. With a ButtonWidth of 36 at 96 DPI, close, maximize and
    // minimize take 3 * 34 + 2 = 104 pixels.
    int Count = 1;
    for (TBorderIcon Icon : {biMinimize, biMaximize, biHelp})
        if (Buttons.Contains(Icon)) ++Count;
    return Count * (M.ButtonWidth - 2) + Gap(M);
}

void PlaceButtons(TCaptionGeometry& G, TFormBorderStyle Style, TBorderIcons Icons,
                  const TCaptionMetrics& M) {
    if (G.Buttons.Empty()) return; // all hidden
    const TRect& B = G.ButtonsRect;
    if (IsToolWindowStyle(Style)) {
        // The loop covers close too, so its own place has to be assigned afterwards.
        for (auto& Place : G.Places)
            Place.Action = TCaptionButtonPlace::paKeep;
        G.Places[sbClose] = {TCaptionButtonPlace::paShow, false,
                             Bounds(B.Left + Gap(M), B.Top, B.Width() - 2 * Gap(M), B.Height())};
        return;
    }
    const int W = M.ButtonWidth - 2;
    const int H = M.ButtonHeight - 4;
    // X runs from right to left. If B.Right is 392, W is 34 and the gap is 2, close starts at 356,
    // maximize at 320 and minimize at 286.
    int X = B.Right - W - Gap(M);
    G.Places[sbClose] = {TCaptionButtonPlace::paShow, false, Bounds(X, B.Top, W, H)};
    X -= Gap(M);
    // Maximize, minimize and help touch each other, right to left.
    const std::pair<TVeskCaptionSystemButtonKind, TBorderIcon> Row[] = {
        {sbMaximize, biMaximize}, {sbMinimize, biMinimize}, {sbHelp, biHelp}};
    for (auto [Kind, Icon] : Row) {
        if (!G.Buttons.Contains(Icon)) continue;
        X -= W;
        G.Places[Kind] = {TCaptionButtonPlace::paShow, Kind != sbHelp && !Icons.Contains(Icon),
                          Bounds(X, B.Top, W, H)};
    }
}

} // namespace

TCaptionMetrics SystemCaptionMetrics(int Dpi) {
    TCaptionMetrics M;
    M.DialogFrameX = SystemMetricForDpi(SM_CXDLGFRAME, Dpi);
    M.DialogFrameY = SystemMetricForDpi(SM_CYDLGFRAME, Dpi);
    M.SizingFrameX = SystemMetricForDpi(SM_CXFRAME, Dpi);
    M.SizingFrameY = SystemMetricForDpi(SM_CYFRAME, Dpi);
    M.CaptionHeight = SystemMetricForDpi(SM_CYCAPTION, Dpi);
    M.SmallCaptionHeight = SystemMetricForDpi(SM_CYSMCAPTION, Dpi);
    M.ButtonWidth = SystemMetricForDpi(SM_CXSIZE, Dpi);
    M.ButtonHeight = SystemMetricForDpi(SM_CYSIZE, Dpi);
    M.SmallButtonWidth = SystemMetricForDpi(SM_CXSMSIZE, Dpi);
    // Kept so that Gap scales by the same DPI as the metrics.
    M.Dpi = Dpi;
    return M;
}

// Each step builds on the ones before: the frame places the caption, the shown buttons decide the
// widths beside the text, and the text gets what is left between them.
TCaptionGeometry CalculateCaptionGeometry(const TCaptionFormState& Form, const TCaptionMetrics& M) {
    TCaptionGeometry G;
    const TFormBorderStyle Style = Form.BorderStyle;
    SetFrame(G, Form, M);
    G.CaptionHeight = CaptionHeightOf(Style, M);
    // The vertical frame metric insets the left edge and the horizontal one the top (they are
    // equal on the platform). The right edge stands one frame width in from the window's right
    // edge, where the frame begins.
    G.CaptionRect = {G.FrameY, G.FrameX, Form.WindowWidth - G.FrameY, G.FrameX + G.CaptionHeight};
    const TRect& C = G.CaptionRect;
    G.Buttons = ShownButtons(Style, Form.BorderIcons);

    // Zero width unless the next test widens it; the text then starts one gap from the caption's
    // left edge.
    G.IconRect = {C.Left, C.Top, C.Left, C.Bottom};
    if ((Style == bsSingle || Style == bsSizeable) && !G.Buttons.Empty())
        G.IconRect.Right = C.Left + M.ButtonWidth;
    const int Inset = Gap(M);
    G.ButtonsRect = {C.Right - ButtonsWidth(Style, G.Buttons, M), C.Top + Inset, C.Right,
                     C.Bottom - Inset};
    // For a sizeable form 400 wide with 8-pixel frames the caption spans 8 to 392. With three
    // buttons of ButtonWidth 36 the icon ends at 44, the buttons start at 288 and the text runs
    // from 46 to 286.
    G.TextRect = {G.IconRect.Right + Inset, C.Top + Inset, G.ButtonsRect.Left - Inset,
                  C.Bottom - Inset};
    PlaceButtons(G, Style, Form.BorderIcons, M);
    return G;
}

// Extends the button over the gap above and below, and close over the gap at its right as well: at
// 96 DPI a close button ending at 390 is hit up to 392. The other sides stay put, so touching
// neighbours do not overlap.
TRect CaptionButtonHitRect(TVeskCaptionSystemButtonKind Kind, const TRect& B, int Dpi) {
    const int Reach = ScaleToDpi(2, Dpi);
    return {B.Left, B.Top - Reach, B.Right + (Kind == sbClose ? Reach : 0), B.Bottom + Reach};
}

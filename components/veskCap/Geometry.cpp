// The caption's rectangles and the places of its buttons, computed from the metrics passed in
// so that they can be checked against known numbers.
#include "veskCap.h"

namespace {

bool IsToolWindowStyle(TFormBorderStyle Style) {
    return Style == bsToolWindow || Style == bsSizeToolWin;
}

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
    return (IsToolWindowStyle(Style) ? M.SmallCaptionHeight : M.CaptionHeight) - 1;
}

TBorderIcons ShownButtons(TFormBorderStyle Style, TBorderIcons Icons) {
    if (Style == bsNone || !Icons.Contains(biSystemMenu)) return {};
    if (IsToolWindowStyle(Style)) return {biSystemMenu};
    TBorderIcons Shown = Icons;
    if (Style == bsSingle || Style == bsSizeable) Shown >> biHelp;
    if (Style == bsDialog) Shown -= TBorderIcons{biMinimize, biMaximize};
    if (Shown.Contains(biMinimize) || Shown.Contains(biMaximize))
        Shown += TBorderIcons{biMinimize, biMaximize};
    return Shown;
}

int ButtonsWidth(TFormBorderStyle Style, TBorderIcons Buttons, const TCaptionMetrics& M) {
    if (Buttons.Empty()) return 0;
    if (IsToolWindowStyle(Style)) return M.SmallButtonWidth + 2;
    int Count = 1;
    for (TBorderIcon Icon : {biMinimize, biMaximize, biHelp})
        if (Buttons.Contains(Icon)) ++Count;
    return Count * (M.ButtonWidth - 2) + 2;
}

void PlaceButtons(TCaptionGeometry& G, TFormBorderStyle Style, TBorderIcons Icons,
                  const TCaptionMetrics& M) {
    if (G.Buttons.Empty()) return; // all hidden
    const TRect& B = G.ButtonsRect;
    if (IsToolWindowStyle(Style)) {
        for (auto& Place : G.Places)
            Place.Action = TCaptionButtonPlace::paKeep;
        G.Places[sbClose] = {TCaptionButtonPlace::paShow, false,
                             Bounds(B.Left + 2, B.Top, B.Width() - 4, B.Height())};
        return;
    }
    const int W = M.ButtonWidth - 2;
    const int H = M.ButtonHeight - 4;
    int X = B.Right - W - 2;
    G.Places[sbClose] = {TCaptionButtonPlace::paShow, false, Bounds(X, B.Top, W, H)};
    X -= 2;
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

TCaptionMetrics SystemCaptionMetrics() {
    TCaptionMetrics M;
    M.DialogFrameX = GetSystemMetrics(SM_CXDLGFRAME);
    M.DialogFrameY = GetSystemMetrics(SM_CYDLGFRAME);
    M.SizingFrameX = GetSystemMetrics(SM_CXFRAME);
    M.SizingFrameY = GetSystemMetrics(SM_CYFRAME);
    M.CaptionHeight = GetSystemMetrics(SM_CYCAPTION);
    M.SmallCaptionHeight = GetSystemMetrics(SM_CYSMCAPTION);
    M.ButtonWidth = GetSystemMetrics(SM_CXSIZE);
    M.ButtonHeight = GetSystemMetrics(SM_CYSIZE);
    M.SmallButtonWidth = GetSystemMetrics(SM_CXSMSIZE);
    return M;
}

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

    G.IconRect = {C.Left, C.Top, C.Left, C.Bottom};
    if ((Style == bsSingle || Style == bsSizeable) && !G.Buttons.Empty())
        G.IconRect.Right = C.Left + M.ButtonWidth;
    G.ButtonsRect = {C.Right - ButtonsWidth(Style, G.Buttons, M), C.Top + 2, C.Right, C.Bottom - 2};
    G.TextRect = {G.IconRect.Right + 2, C.Top + 2, G.ButtonsRect.Left - 2, C.Bottom - 2};
    PlaceButtons(G, Style, Form.BorderIcons, M);
    return G;
}

TRect CaptionButtonHitRect(TVeskCaptionSystemButtonKind Kind, const TRect& B) {
    return {B.Left, B.Top - 2, B.Right + (Kind == sbClose ? 2 : 0), B.Bottom + 2};
}

// The flat edit: a platform edit whose 3-pixel frame it draws itself, flat while idle and sunken
// while focused or hovered.
#include "KelCmn.h"
#include "KelCmn/Art.h"
#include "KelCtls.h"
#include "vcl/Draw.h"
#include "vcl/Forms.h"

namespace {

// Balances the class registration: the edit that finds 0 here registers the class, the one that
// brings it back to 0 unregisters it.
int EditInstanceCount = 0;
constexpr int FrameWidth = 3;

// Three nested rings, each a pixel wide, fill the 3-pixel frame: the sunken outer edge, a ring of
// face colour closed by the inner edge, and the window colour next to the text.
void DrawHotFrame(HDC DC, TRect R) {
    Draw3DEdge(DC, R, BDR_SUNKENOUTER, BF_RECT);
    R = R.Inflated(-1);
    // Both strips stop a pixel short, leaving the right column and bottom row to the inner edge
    // drawn next.
    KelArt::FillWith(DC, Rect(R.Left, R.Top, R.Left + 1, R.Bottom - 1), KelArt::Face);
    KelArt::FillWith(DC, Rect(R.Left, R.Top, R.Right - 1, R.Top + 1), KelArt::Face);
    Draw3DEdge(DC, R, BDR_SUNKENINNER, BF_BOTTOMRIGHT);
    KelArt::FrameWith(DC, R.Inflated(-1), KelArt::Window);
}

// Covers the same three rings as the hot frame, so either state paints over the other without
// erasing first.
void DrawIdleFrame(HDC DC, TRect R) {
    KelArt::FrameWith(DC, R, KelArt::Face);
    R = R.Inflated(-1);
    KelArt::FrameWith(DC, R, KelArt::Face);
    KelArt::FrameWith(DC, R.Inflated(-1), KelArt::Window);
}

} // namespace

TEditKel::TEditKel(TComponent* AOwner) : TCustomEdit(AOwner) {
    SetAutoSize(false);
    SetCtl3D(false);
    SetBorderStyle(bsNone);
    SetControlStyle(ControlStyle() - TControlStyle{csFramed});
    SetHeight(KelArt::TScale{CurrentDpi()}(19));
    if (EditInstanceCount++ == 0) RegisterKelControlClass(KelControlClassOf<TEditKel>());
}

TEditKel::~TEditKel() {
    Destroying();
    if (--EditInstanceCount == 0) UnregisterKelControlClass(KelControlClassOf<TEditKel>());
}

const TPropertyTable& TEditKel::ClassProperties() {
    static const TPropertyTable Table = [] {
        using C = TEditKel;
        TPropertyTable T(&TCustomEdit::ClassProperties());
        // The edit manages its size, border and look itself.
        T.Unpublish("AutoSize").Unpublish("BorderStyle").Unpublish("Ctl3D");
        T.Boolean<C>("ParentCtl3D", &C::ParentCtl3D, &C::SetParentCtl3D, false);
        T.String<C>("Version", &C::Version, &C::SetVersion);
        T.NeverStored();
        return T;
    }();
    return Table;
}

void TEditKel::Loaded() {
    TCustomEdit::Loaded();
    // In the designer the height that was loaded stays as it is.
    if (!ComponentState().Contains(csDesigning)) NewAdjustHeight();
}

void TEditKel::NewAdjustHeight() {
    TScreenDC ScreenDC;
    TEXTMETRICA Metrics{};
    {
        TSelection SelectedFont(ScreenDC.DC(), Font()->Handle());
        GetTextMetricsA(ScreenDC.DC(), &Metrics);
    }
    // Room for one text line between the two frame edges: at 96 DPI a font 13 pixels high gives 13
    // + 2 * 3 = 19.
    SetHeight(Metrics.tmHeight + 2 * KelArt::TScale{CurrentDpi()}(FrameWidth));
}

void TEditKel::CMEnabledChanged(TMessage& Message) {
    TCustomEdit::CMEnabledChanged(Message);
    // Each change of Enabled overwrites the colour, including one set from outside.
    SetColor(Enabled() ? KelArt::Window : KelArt::Face);
}

void TEditKel::CMFontChanged(TMessage& Message) {
    TCustomEdit::CMFontChanged(Message);
    const TComponentState State = ComponentState();
    // Only a designer that is still loading skips this, so the stored height survives; a later
    // font change there does adjust it.
    if (!(State.Contains(csDesigning) && State.Contains(csLoading))) NewAdjustHeight();
}

void TEditKel::CMMouseEnter(TMessage& Message) {
    TCustomEdit::CMMouseEnter(Message);
    // The flag has to change before the repaint, because IsHot reads it while the frame is drawn.
    FHovered = true;
    RepaintFrame();
}

void TEditKel::CMMouseLeave(TMessage& Message) {
    TCustomEdit::CMMouseLeave(Message);
    FHovered = false;
    RepaintFrame();
}

void TEditKel::WMSetFocus(TWMSetFocus& Message) {
    TCustomEdit::WMSetFocus(Message);
    // The designer needs no repaint here, as IsHot ignores the focus there.
    if (!ComponentState().Contains(csDesigning)) RepaintFrame();
}

void TEditKel::WMKillFocus(TWMKillFocus& Message) {
    TCustomEdit::WMKillFocus(Message);
    if (!ComponentState().Contains(csDesigning)) RepaintFrame();
}

void TEditKel::WMNCCalcSize(TWMNCCalcSize& Message) {
    RECT& R = Message.CalcSize_Params->rgrc[0];
    // On entry the rectangle is the proposed window, on return the client area: 100 x 19 becomes
    // 94 x 13. The band taken off is where DrawNCArea paints.
    InflateRect(&R, -FrameWidth, -FrameWidth);
}

void TEditKel::WMNCPaint(TWMNCPaint& Message) {
    DrawNCArea(false, nullptr, reinterpret_cast<HRGN>(Message.RGN));
}

void TEditKel::WMPrint(TWMPrint& Message) {
    HandleWMPrint(
        Handle(), Message.Message,
        [](HWND, HDC DC, LPARAM AppData) {
            // The callback captures nothing, so the edit travels through AppData, which must carry
            // the same pointer type both ways.
            reinterpret_cast<TEditKel*>(AppData)->DrawNCArea(true, DC, nullptr);
        },
        reinterpret_cast<LPARAM>(this));
}

void TEditKel::WMPrintClient(TWMPrintClient& Message) {
    HandleWMPrintClient(this, Message.Message);
}

void TEditKel::RepaintFrame() {
    // The test comes first because DrawNCArea asks for the handle at once.
    if (HandleAllocated()) DrawNCArea(false, nullptr, nullptr);
}

bool TEditKel::IsHot() {
    if (ComponentState().Contains(csDesigning)) return Enabled();
    // While another control of the family holds the focus, hovering does not light this up.
    return Focused() || (FHovered && !ControlIsKelControl(Screen->ActiveControl()));
}

void TEditKel::DrawNCArea(bool DrawToDC, HDC DC, HRGN Clip) {
    TNCPaintDC Paint(Handle(), DrawToDC, DC, Clip);
    if (!Paint.DC()) return;
    RECT Window;
    GetWindowRect(Handle(), &Window);
    // A window DC has its origin at the window's corner, so the screen rectangle is reduced to its
    // size.
    const TRect R = Rect(0, 0, Window.right - Window.left, Window.bottom - Window.top);
    if (IsHot())
        DrawHotFrame(Paint.DC(), R);
    else
        DrawIdleFrame(Paint.DC(), R);
}

/*
 * Implements a timer driven by window messages and two decorative controls, a panel and a bevel.
 * The timer owns a hidden window; its setters all end in UpdateTimer, which rearms or stops the
 * system timer, and WM_TIMER comes back through WndProc to the handler. The panel and the bevel
 * keep their look in fields, and their setters only ask for a repaint or a new layout. Both draw
 * with Frame3D, which shrinks the rectangle it is given, so successive calls nest frames inward.
 */
#include "vcl/ExtCtrls.h"

#include "vcl/Forms.h"
#include "vcl/WidgetConsts.h"
#include "vcl/WinUtils.h"

// ---- TTimer ----

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    // WM_TIMER reaches this window through the creating thread's message queue, so the timer fires
    // only while that thread handles messages.
    FWindowHandle = AllocateHWnd([this](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
        return WndProc(Wnd, Msg, WParam, LParam);
    });
}

TTimer::~TTimer() {
    // Marks the component as going away first, so UpdateTimer can no longer arm the timer. The
    // timer is then stopped before its window disappears.
    Destroying();
    KillTimer(FWindowHandle, 1);
    DeallocateHWnd(FWindowHandle);
}

const TPropertyTable& TTimer::ClassProperties() {
    // Built on the first call, on top of the base class's table, and shared by later calls.
    static const TPropertyTable Table = [] {
        TPropertyTable T(&TComponent::ClassProperties());
        T.Boolean<TTimer>("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true);
        T.Integer<TTimer>("Interval", &TTimer::Interval, &TTimer::SetInterval, 1000);
        return T;
    }();
    return Table;
}

void TTimer::SetEnabled(bool Value) {
    if (Value == FEnabled) return;
    FEnabled = Value;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned Value) {
    if (Value == FInterval) return;
    FInterval = Value;
    UpdateTimer();
}

// Rearms without comparing handlers, so assigning one starts the interval over. An empty handler
// stops the timer.
void TTimer::SetOnTimer(TNotifyEvent Value) {
    FOnTimer = std::move(Value);
    UpdateTimer();
}

// Stops the timer and arms it again only with a nonzero interval, Enabled set, a handler present
// and no destruction under way. A change of interval therefore counts from now: going from 1000 to
// 200 after 900 ms fires 200 ms later. When the system has no timer left it raises, with the new
// property value already stored.
void TTimer::UpdateTimer() {
    KillTimer(FWindowHandle, 1);
    if (FInterval != 0 && FEnabled && FOnTimer && !ComponentState().Contains(csDestroying))
        if (!SetTimer(FWindowHandle, 1, FInterval, nullptr)) throw EOutOfResources(SNoTimers);
}

void TTimer::Timer() {
    // A copy: the handler may free the timer, and with it FOnTimer.
    if (TNotifyEvent Handler = FOnTimer) Handler(this);
}

LRESULT TTimer::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg != WM_TIMER) return DefWindowProcA(Wnd, Msg, WParam, LParam);
    // No member is read after this call, since the handler may have freed the timer.
    GuardedCall(this, [this] { Timer(); });
    return 0;
}

// ---- 3-D frames ----

void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width) {
    TPen* Pen = Canvas->Pen();
    Pen->SetWidth(1);
    for (int i = 0; i < Width && !Rect.IsEmpty(); ++i) {
        // Right and Bottom lie just outside the rectangle, so the last pixels are one less: for 0,
        // 0, 10, 10 the ring runs from 0 to 9.
        const int L = Rect.Left, T = Rect.Top, R = Rect.Right - 1, B = Rect.Bottom - 1;
        Pen->SetColor(TopColor);
        Canvas->Polyline({{L, B}, {L, T}, {R, T}});
        Pen->SetColor(BottomColor);
        // A polyline leaves out its last point, hence the L - 1 to reach the corner. Both the top
        // right and the bottom left corner end up in BottomColor.
        Canvas->Polyline({{R, T}, {R, B}, {L - 1, B}});
        Rect = Rect.Inflated(-1);
    }
}

namespace {

const TEnumNames PanelBevelNames = {"bvNone", "bvLowered", "bvRaised"};
const TEnumNames BevelShapeNames = {"bsBox",      "bsFrame",     "bsTopLine", "bsBottomLine",
                                    "bsLeftLine", "bsRightLine", "bsSpacer"};
const TEnumNames BevelStyleNames = {"bsLowered", "bsRaised"};

// Light falls from the top left, so a raised edge is bright there and a lowered one dark. bvNone
// would give the raised colours; callers test for it first.
void BevelColors(TPanelBevel Bevel, TColor& Top, TColor& Bottom) {
    Top = Bevel == bvLowered ? clBtnShadow : clBtnHighlight;
    Bottom = Bevel == bvLowered ? clBtnHighlight : clBtnShadow;
}

} // namespace

// ---- TCustomPanel ----

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    // Replaces the inherited style set instead of adding to it. csOpaque holds because Paint
    // covers the whole client area with its frames and the final fill.
    SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque,
                     csDoubleClicks, csReplicatable});
    SetBounds(Left(), Top(), 185, 41);
    SetParentColor(false);
    SetColor(clBtnFace);
}

const TPropertyTable& TCustomPanel::ClassProperties() {
    static const TPropertyTable Table = [] {
        using C = TCustomPanel;
        TPropertyTable T(&TCustomControl::ClassProperties());
        T.Enum<C, TAlignment>("Alignment", &C::Alignment, &C::SetAlignment, AlignmentNames,
                              taCenter);
        T.Enum<C, TPanelBevel>("BevelInner", &C::BevelInner, &C::SetBevelInner, PanelBevelNames,
                               bvNone);
        T.Enum<C, TPanelBevel>("BevelOuter", &C::BevelOuter, &C::SetBevelOuter, PanelBevelNames,
                               bvRaised);
        T.Integer<C>("BevelWidth", &C::BevelWidth, &C::SetBevelWidth, 1);
        T.Integer<C>("BorderWidth", &C::BorderWidth, &C::SetBorderWidth, 0);
        return T;
    }();
    return Table;
}

// Bevels and border move the area left for child controls, so these are laid out again before the
// repaint. Alignment affects the caption alone and skips this.
void TCustomPanel::Changed() {
    Realign();
    Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel Value) {
    if (Value == FBevelInner) return;
    FBevelInner = Value;
    Changed();
}

void TCustomPanel::SetBevelOuter(TPanelBevel Value) {
    if (Value == FBevelOuter) return;
    FBevelOuter = Value;
    Changed();
}

void TCustomPanel::SetBevelWidth(int Value) {
    // A width below 1 is ignored without an error, as is a negative border width in
    // SetBorderWidth.
    if (Value == FBevelWidth || Value < 1) return;
    FBevelWidth = Value;
    Changed();
}

void TCustomPanel::SetBorderWidth(int Value) {
    if (Value == FBorderWidth || Value < 0) return;
    FBorderWidth = Value;
    Changed();
}

void TCustomPanel::AdjustClientRect(TRect& Rect) {
    TCustomControl::AdjustClientRect(Rect);
    // Has to match what Paint draws, or children would cover the frames. A border of 2 with a
    // raised outer bevel of width 1 and no inner one gives 3, so 0, 0, 185, 41 becomes 3, 3, 182,
    // 38.
    int Inset = FBorderWidth + (FBevelOuter != bvNone ? FBevelWidth : 0) +
                (FBevelInner != bvNone ? FBevelWidth : 0);
    Rect = Rect.Inflated(-Inset);
}

// Works from the outside in: outer bevel, border in the panel's own colour, inner bevel, then the
// fill. Each Frame3D shrinks R, so the caption is centred or aligned within what remains.
void TCustomPanel::Paint() {
    TCanvas* C = Canvas();
    TRect R = ClientRect();
    TColor Top, Bottom;
    if (FBevelOuter != bvNone) {
        BevelColors(FBevelOuter, Top, Bottom);
        Frame3D(C, R, Top, Bottom, FBevelWidth);
    }
    Frame3D(C, R, Color(), Color(), FBorderWidth);
    if (FBevelInner != bvNone) {
        BevelColors(FBevelInner, Top, Bottom);
        Frame3D(C, R, Top, Bottom, FBevelWidth);
    }
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->FillRect(R);
    std::string Text = Caption();
    if (Text.empty()) return;
    // Indexed by the TAlignment value, so the order here must stay that of the enumeration.
    static const unsigned Alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    C->SetFont(Font());
    // Keeps the text from painting a background box over the fill.
    C->Brush()->SetStyle(bsClear);
    C->DrawText(Text, R, DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS | Alignments[FAlignment]);
}

void TCustomPanel::CMTextChanged(TMessage& Message) {
    TCustomControl::CMTextChanged(Message);
    Invalidate();
}

// ---- TBevel ----

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
    SetBounds(Left(), Top(), 50, 50);
}

const TPropertyTable& TBevel::ClassProperties() {
    static const TPropertyTable Table = [] {
        TPropertyTable T(&TGraphicControl::ClassProperties());
        T.Enum<TBevel, TBevelShape>("Shape", &TBevel::Shape, &TBevel::SetShape, BevelShapeNames,
                                    bsBox);
        T.Enum<TBevel, TBevelStyle>("Style", &TBevel::Style, &TBevel::SetStyle, BevelStyleNames,
                                    bsLowered);
        return T;
    }();
    return Table;
}

void TBevel::SetShape(TBevelShape Value) {
    if (Value == FShape) return;
    FShape = Value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    Invalidate();
}

void TBevel::Paint() {
    TCanvas* C = Canvas();
    const TColor Dark = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
    const TColor Light = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
    const int W = Width(), H = Height();
    TPen* Pen = C->Pen();
    Pen->SetWidth(1);
    // LineTo leaves out its end point, so callers pass W or H to reach the last pixel.
    auto Line = [&](TColor Color, int X1, int Y1, int X2, int Y2) {
        Pen->SetColor(Color);
        C->MoveTo(X1, Y1);
        C->LineTo(X2, Y2);
    };
    switch (FShape) {
    case bsBox: {
        // A local copy, because Frame3D changes the rectangle it gets.
        TRect R = ClientRect();
        Frame3D(C, R, Dark, Light, 1);
        break;
    }
    case bsFrame: {
        // Two offset rings make the etched look.
        TRect Outer = Rect(0, 0, W - 1, H - 1), Inner = Rect(1, 1, W, H);
        // At 50 by 50 the light ring covers pixels 1 to 49 and the dark one 0 to 48. The dark ring
        // is drawn second and wins where they cross.
        Frame3D(C, Inner, Light, Light, 1);
        Frame3D(C, Outer, Dark, Dark, 1);
        break;
    }
    case bsTopLine:
        Line(Dark, 0, 0, W, 0);
        Line(Light, 0, 1, W, 1);
        break;
    case bsBottomLine:
        // The last two rows: at a height of 50, dark on row 48 and light on row 49.
        Line(Dark, 0, H - 2, W, H - 2);
        Line(Light, 0, H - 1, W, H - 1);
        break;
    case bsLeftLine:
        Line(Dark, 0, 0, 0, H);
        Line(Light, 1, 0, 1, H);
        break;
    case bsRightLine:
        Line(Dark, W - 2, 0, W - 2, H);
        Line(Light, W - 1, 0, W - 1, H);
        break;
    case bsSpacer:
        break;
    }
}

namespace {
// The variable exists for its initialiser, which registers the classes while static objects are
// set up; the comma expression merely supplies a value.
const bool Registered = (RegisterClasses<TTimer, TPanel, TBevel>(), true);
}

// TControl: bounds, state and text shared by all controls, its life as a component.
#include "ControlsPrivate.h"
#include "DragLoop.h"
#include "vcl/AlignLayout.h"
#include "vcl/ControlConsts.h"
#include "vcl/Dpi.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <algorithm>

namespace {

const TEnumNames AlignNames = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
const TEnumNames DragModeNames = {"dmManual", "dmAutomatic"};
#if VCL_EDITION >= 4
const TEnumNames AnchorNames = {"akLeft", "akTop", "akRight", "akBottom"};
#endif

} // namespace

#if VCL_EDITION >= 4
// The default anchors for each alignment, indexed by TAlign in the order of AlignNames. A top bar,
// for example, holds to left, top and right, so that its width follows the parent. SetAlign
// applies a row and IsAnchorsStored compares with it.
const TAnchors AnchorAlign[6] = {
    {akLeft, akTop},           {akLeft, akTop, akRight},   {akLeft, akRight, akBottom},
    {akLeft, akTop, akBottom}, {akRight, akTop, akBottom}, {akLeft, akTop, akRight, akBottom}};
#endif

// ---- construction ----

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
    FWindowProc = [this](TMessage& M) { WndProc(M); };
    FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
#if VCL_EDITION >= 4
    FConstraints = std::make_unique<TSizeConstraints>(this);
    // Setting the present bounds again sends them through CheckNewSize, which brings the size
    // within the new limits.
    FConstraints->OnChange = [this](TObject*) { SetBounds(FLeft, FTop, FWidth, FHeight); };
#endif
}

TControl::~TControl() {
    Destroying();
    // The places outside the control that may still refer to it are told while it exists.
    // Application can already be gone when the last controls are destroyed.
    if (Application) Application->ControlDestroyed(this);
    TDragLoop::ControlDestroyed(this);
    ClearCaptureControl(this);
    FreeControlCanvases(this);
    // A windowed control has already left its parent in its own destructor.
    if (FParent) FParent->RemoveControl(this);
#if VCL_EDITION >= 4
    FActionLink.reset();
#endif
}

const TPropertyTable& TControl::ClassProperties() {
    // Built once, on the first call, on top of the table of TComponent.
    static const TPropertyTable Table = [] {
        using C = TControl;
        TPropertyTable T(&TComponent::ClassProperties());
        T.Integer<C>("Left", &C::Left, &C::SetLeft);
        T.Integer<C>("Top", &C::Top, &C::SetTop);
        T.Integer<C>("Width", &C::Width, &C::SetWidth);
        T.Integer<C>("Height", &C::Height, &C::SetHeight);
        T.Enum<C, TAlign>("Align", &C::Align, &C::SetAlign, AlignNames, alNone);
#if VCL_EDITION >= 4
        T.Set<C, TAnchorKind>("Anchors", &C::Anchors, &C::SetAnchors, AnchorNames,
                              TAnchors{akLeft, akTop});
        // StoredWhen names no property: it belongs to the one added just before it, so the two
        // lines must stay together.
        T.StoredWhen<C>(&C::IsAnchorsStored);
        T.Object<C>("Constraints", &C::Constraints);
#endif
        T.String<C>("Caption", &C::Caption, &C::SetCaption);
#if VCL_EDITION >= 4
        T.StoredWhen<C>(&C::IsCaptionStored);
#endif
        T.Integer<C>("Color", &C::Color, &C::SetColor, clWindow, &ColorIdents());
        T.StoredWhen<C>(&C::IsColorStored);
        T.Integer<C>("Cursor", &C::Cursor, &C::SetCursor, crDefault, &CursorIdents());
        T.Integer<C>("DragCursor", &C::DragCursor, &C::SetDragCursor, crDrag, &CursorIdents());
        T.Enum<C, TDragMode>("DragMode", &C::DragMode, &C::SetDragMode, DragModeNames, dmManual);
        T.Boolean<C>("Enabled", &C::Enabled, &C::SetEnabled, true);
#if VCL_EDITION >= 4
        T.StoredWhen<C>(&C::IsEnabledStored);
#endif
        T.Object<C>("Font", &C::Font);
        T.StoredWhen<C>(&C::IsFontStored);
        T.String<C>("Hint", &C::Hint, &C::SetHint);
#if VCL_EDITION >= 4
        T.StoredWhen<C>(&C::IsHintStored);
#endif
        T.Boolean<C>("ParentColor", &C::ParentColor, &C::SetParentColor, true);
        T.Boolean<C>("ParentFont", &C::ParentFont, &C::SetParentFont, true);
        T.Boolean<C>("ParentShowHint", &C::ParentShowHint, &C::SetParentShowHint, true);
        T.Reference<C, TPopupMenu>("PopupMenu", &C::PopupMenu, &C::SetPopupMenu);
        T.Boolean<C>("ShowHint", &C::ShowHint, &C::SetShowHint, false);
        T.StoredWhen<C>(&C::IsShowHintStored);
        T.Boolean<C>("Visible", &C::Visible, &C::SetVisible, true);
#if VCL_EDITION >= 4
        T.StoredWhen<C>(&C::IsVisibleStored);
        T.Reference<C, TBasicAction>("Action", &C::Action, &C::SetAction);
#endif
        return T;
    }();
    return Table;
}

// ---- parent ----

void TControl::SetParent(TWinControl* AParent) {
    if (FParent == AParent) return;
    if (AParent == this) throw EInvalidOperation(SControlParentSetToSelf);
    // Leaves the old parent before entering the new one, so the control is never listed by both.
    if (FParent) FParent->RemoveControl(this);
    if (AParent) {
        AParent->InsertControl(this);
#if VCL_EDITION >= 4
        // The anchor distances have to be measured again, now against the new parent.
        UpdateAnchorRules();
#endif
    }
}

namespace {
bool ListsControl(const TWinControl* Parent, const TControl* Control) {
    for (int I = 0; I < Parent->ControlCount(); ++I)
        if (Parent->Controls(I) == Control) return true;
    return false;
}
} // namespace

// Brings FParent in line with the parents' lists. It is set only if the given parent really lists
// this control, and cleared only if the present one no longer does, so a notice that does not fit
// the lists changes nothing.
void TControl::ParentListChanged(TWinControl* Parent) {
    if (Parent) {
        if (ListsControl(Parent, this)) FParent = Parent;
    } else if (FParent && !ListsControl(FParent, this)) {
        FParent = nullptr;
    }
}

TComponent* TControl::GetParentComponent() const {
    return FParent;
}

void TControl::SetParentComponent(TComponent* Value) {
    if (!Value) {
        SetParent(nullptr);
        return;
    }
    // A component that is not a windowed control cannot be a parent; it is ignored and the present
    // parent stays.
    if (auto* W = dynamic_cast<TWinControl*>(Value)) SetParent(W);
}

void TControl::SetAlignedBounds(const TRect& R) {
#if VCL_EDITION >= 4
    // Stops UpdateAnchorRules from taking a position that the layout has just computed as the new
    // starting point for the anchors. The guard resets the flag even if setting the bounds throws.
    FAnchorMove = true;
    TScopeExit Reset([this] { FAnchorMove = false; });
#endif
    SetBoundsRect(R);
}

// ---- geometry ----

bool TControl::CheckNewSize(int& NewWidth, int& NewHeight) {
#if VCL_EDITION >= 4
    // Worked on as copies, so a refusal by CanResize leaves the caller's values untouched.
    int W = NewWidth, H = NewHeight;
    if (!CanResize(W, H)) return false;
    int MinW = FConstraints->MinWidth(), MinH = FConstraints->MinHeight();
    int MaxW = FConstraints->MaxWidth(), MaxH = FConstraints->MaxHeight();
    // An override may adjust the limits for this one call; FConstraints itself does not change.
    ConstrainedResize(MinW, MinH, MaxW, MaxH);
    // A limit of 0 means none. The minimum is applied after the maximum and wins a conflict: with
    // a maximum of 50 and a minimum of 80, a width of 60 becomes 50 and then 80.
    if (MaxW > 0 && W > MaxW) W = MaxW;
    if (MinW > 0 && W < MinW) W = MinW;
    if (MaxH > 0 && H > MaxH) H = MaxH;
    if (MinH > 0 && H < MinH) H = MinH;
    NewWidth = W;
    NewHeight = H;
#else
    (void)NewWidth;
    (void)NewHeight;
#endif
    return true;
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (!CheckNewSize(AWidth, AHeight)) return;
    // Compared after the limits are applied, so a request cut back to the present size does
    // nothing.
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    // The old area has to be invalidated before the fields change; Invalidate below covers the new
    // one.
    InvalidateControl(FVisible, false);
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
#if VCL_EDITION >= 4
    UpdateAnchorRules();
#endif
    Invalidate();
    // Sent with a null LParam, so a handler must not expect a WINDOWPOS behind it.
    Perform(WM_WINDOWPOSCHANGED, 0, 0);
    RequestAlign();
    if (!ComponentState().Contains(csLoading)) Resize();
}

// Only records the bounds and measures the anchors. Unlike SetBounds it applies no limits,
// repaints nothing, and starts neither an alignment nor Resize.
void TControl::UpdateBoundsRect(const TRect& R) {
    FLeft = R.Left;
    FTop = R.Top;
    FWidth = R.Width();
    FHeight = R.Height();
#if VCL_EDITION >= 4
    UpdateAnchorRules();
#endif
}

void TControl::SetClientWidth(int Value) {
    TRect C = GetClientRect();
    // The client rectangle starts at 0, so FWidth - C.Right is the width of the frame: a control
    // 120 wide with a client width of 112, set to 200, becomes 208 wide.
    SetBounds(FLeft, FTop, FWidth - C.Right + Value, FHeight);
}

void TControl::SetClientHeight(int Value) {
    TRect C = GetClientRect();
    SetBounds(FLeft, FTop, FWidth, FHeight - C.Bottom + Value);
}

TRect TControl::GetClientRect() const {
    return Rect(0, 0, FWidth, FHeight);
}

TPoint TControl::GetClientOrigin() const {
    // The origin builds on that of the parent, so ClientToScreen and ScreenToClient throw as well
    // for a control without one.
    if (!FParent) throw EInvalidOperation(SParentRequired, {Name()});
    TPoint P = FParent->ClientOrigin();
    return {P.X + FLeft, P.Y + FTop};
}

int TControl::CurrentDpi() const {
    return FParent ? FParent->CurrentDpi() : SystemDpi();
}

TPoint TControl::ClientToScreen(TPoint P) const {
    TPoint O = GetClientOrigin();
    return {P.X + O.X, P.Y + O.Y};
}

TPoint TControl::ScreenToClient(TPoint P) const {
    TPoint O = GetClientOrigin();
    return {P.X - O.X, P.Y - O.Y};
}

void TControl::SetAlign(TAlign Value) {
    if (FAlign == Value) return;
    TAlign Old = FAlign;
    FAlign = Value;
#if VCL_EDITION >= 4
    // A change of alignment replaces anchors set earlier, so anchors meant to differ must be set
    // after it.
    FAnchors = AnchorAlign[Value];
#endif
    // Turning a top or bottom bar into a left or right one (and back) turns it on its side.
    auto Horizontal = [](TAlign A) { return A == alTop || A == alBottom; };
    auto Vertical = [](TAlign A) { return A == alLeft || A == alRight; };
    // A bar of 300 by 25 moved from top to left becomes 25 by 300. While loading the sizes are
    // left alone, since they come from the stream.
    if (!ComponentState().Contains(csLoading) &&
        ((Horizontal(Old) && Vertical(Value)) || (Vertical(Old) && Horizontal(Value))))
        SetBounds(FLeft, FTop, FHeight, FWidth);
    RequestAlign();
}

void TControl::RequestAlign() {
    if (FParent) FParent->AlignControl(this);
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

#if VCL_EDITION >= 4
bool TControl::IsAnchorsStored() const {
    return FAnchors != AnchorAlign[FAlign];
}

void TControl::SetAnchors(TAnchors Value) {
    if (FAnchors == Value) return;
    FAnchors = Value;
    // While loading the bounds are not final yet; Loaded measures once at the end.
    if (!ComponentState().Contains(csLoading)) UpdateAnchorRules();
}

AlignLayout::TAnchoring TControl::Anchoring() const {
    return {FAnchors, FAnchorRules, FOriginalParentSize};
}

// Records where the control stands relative to its parent, the starting point from which later
// changes of the parent's size are worked out.
void TControl::UpdateAnchorRules() {
    if (FAnchorMove || ComponentState().Contains(csLoading)) return;
    // Held to left and top only, a control does not move when its parent grows, so no parent size
    // is kept.
    if (FAnchors == TAnchors{akLeft, akTop}) {
        FOriginalParentSize = {};
        return;
    }
    FAnchorRules = AlignLayout::AnchorRules(BoundsRect(), FAnchors);
    if (FParent) {
        // Without a window there is no client area to ask for, so the outer size stands in for it.
        if (FParent->HandleAllocated())
            FOriginalParentSize = FParent->ClientRect().BottomRight();
        else
            FOriginalParentSize = {FParent->Width(), FParent->Height()};
    }
}

bool TControl::CanResize(int&, int&) {
    return true;
}

void TControl::ConstrainedResize(int&, int&, int&, int&) {}
#endif

// ---- state ----

void TControl::SetVisible(bool Value) {
    if (FVisible == Value) return;
    // Called before the flag changes, so an override still sees the old state.
    VisibleChanging();
    FVisible = Value;
    Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
    // The neighbours have to take up or give back the room of this control.
    RequestAlign();
}

void TControl::Show() {
    if (FParent) FParent->ShowControl(this);
    // In the designer a control stays as it is, unless its style lets it be truly hidden there.
    if (!ComponentState().Contains(csDesigning) || FControlStyle.Contains(csNoDesignVisible))
        SetVisible(true);
}

void TControl::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
    if (FColor == Value) return;
    FColor = Value;
    // A colour of its own ends following the parent. Setting the colour it already has returns
    // above and leaves ParentColor on.
    FParentColor = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
    if (FParentColor == Value) return;
    FParentColor = Value;
    // The control sends this to itself to fetch the parent's colour. It is skipped while reading,
    // because Loaded takes over the parent's attributes in one go.
    if (FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::FontChanged(TObject*) {
    // Runs for each change the font reports, so altering a single property of it also ends
    // ParentFont.
    FParentFont = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
    if (FParentFont == Value) return;
    FParentFont = Value;
    if (FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value) {
    if (FShowHint == Value) return;
    FShowHint = Value;
    FParentShowHint = false;
    Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value) {
    if (FParentShowHint == Value) return;
    FParentShowHint = Value;
    if (FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetBiDiMode(TBiDiMode Value) {
    // Cleared before the comparison, unlike in SetColor, so setting the mode it already has also
    // detaches it from the parent.
    FParentBiDiMode = false;
    if (FBiDiMode == Value) return;
    FBiDiMode = Value;
    Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::SetParentBiDiMode(bool Value) {
    if (FParentBiDiMode == Value) return;
    FParentBiDiMode = Value;
    if (FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
    if (FPopupMenu == Value) return;
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    // Asks to be told when the menu is freed; Notification then clears FPopupMenu, which would
    // otherwise dangle.
    if (Value) Value->FreeNotification(this);
}

void TControl::SetCursor(TCursor Value) {
    if (FCursor == Value) return;
    FCursor = Value;
    Perform(CM_CURSORCHANGED, 0, 0);
}

bool TControl::MouseCapture() const {
    return GetCaptureControl() == this;
}

void TControl::SetMouseCapture(bool Value) {
    // Passing false while another control holds the capture ends here, so a control can only give
    // up its own.
    if (MouseCapture() == Value) return;
    SetCaptureControl(Value ? this : nullptr);
}

// ---- text ----

std::string TControl::GetText() const {
    // The text is read through messages, so a descendant can answer from its window. Perform is
    // not const, hence the cast.
    auto* Self = const_cast<TControl*>(this);
    auto Len = static_cast<std::size_t>(Self->Perform(WM_GETTEXTLENGTH, 0, 0));
    if (Len == 0) return {};
    // One more than the length, for the terminator that WM_GETTEXT writes: 5 characters need a
    // buffer of 6, and the resize below drops the extra one.
    std::string S(Len + 1, '\0');
    auto Got = static_cast<std::size_t>(
        Self->Perform(WM_GETTEXT, S.size(), reinterpret_cast<LPARAM>(S.data())));
    S.resize(std::min(Got, Len));
    return S;
}

void TControl::SetText(const std::string& Value) {
    if (GetText() == Value) return;
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Value.c_str()));
    // Sent after the text is stored, so handlers that read it get the new one.
    Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetName(const std::string& NewName) {
    // A caption that still shows the name follows it.
    bool ChangeText = FControlStyle.Contains(csSetCaption) &&
                      !ComponentState().Contains(csLoading) && Name() == GetText();
    // An owner that is still loading will bring the caption from its stream, so the name must not
    // overwrite it.
    if (auto* OwnerControl = dynamic_cast<TControl*>(Owner()))
        if (OwnerControl->ComponentState().Contains(csLoading)) ChangeText = false;
    // The comparison above must come before this, while Name still gives the old name. Renaming
    // Button1 to OkButton changes a caption "Button1" but leaves "Save" alone.
    TComponent::SetName(NewName);
    if (ChangeText) SetText(NewName);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Cleared directly, as SetPopupMenu would call into the menu that is going away.
    if (AComponent == FPopupMenu) FPopupMenu = nullptr;
#if VCL_EDITION >= 4
    // A freed action has already let go of the link by the time its removal is told.
    else if (FActionLink && (AComponent == FActionLink->Action() || !FActionLink->Action()))
        SetAction(nullptr);
#endif
}

void TControl::Loaded() {
    // Has to come first: it ends the loading state, and UpdateAnchorRules below does nothing while
    // that lasts.
    TComponent::Loaded();
    // Reading skipped what inserting a child normally does: take the parent's attributes.
    if (FParent) InheritParentAttributes();
#if VCL_EDITION >= 4
    // Applied after the inherited attributes, so that the action has the last word on what it
    // sets.
    if (TBasicAction* A = Action()) ActionChange(A, true);
    UpdateAnchorRules();
#endif
}

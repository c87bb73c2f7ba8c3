// TControl: bounds, state, text, mouse handling and notifications shared by all controls.
#include "ControlsPrivate.h"
#include "DragLoop.h"
#include "vcl/AlignLayout.h"
#include "vcl/ControlConsts.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <algorithm>
#include <cstring>

namespace {

// Listed in the same order as the rows of AnchorAlign below, which is indexed by the TAlign value,
// so a new alignment needs an entry in both.
const TEnumNames AlignNames = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
const TEnumNames DragModeNames = {"dmManual", "dmAutomatic"};

// What targets see as the source: the dragged control, unless it handed an object of its own.
TObject* DragSourceOf(TDragObject* Object) {
    // A null Object fails the cast and is returned as it is, so the source is then null too.
    if (auto* C = dynamic_cast<TDragControlObject*>(Object)) return C->Control();
    return Object;
}
#if VCL_EDITION >= 4
const TEnumNames AnchorNames = {"akLeft", "akTop", "akRight", "akBottom"};
#endif

} // namespace

#if VCL_EDITION >= 4
// Indexed by TAlign: the anchors a control gets when its alignment is set. alTop, for instance,
// gives left, top and right. SetAlign copies the entry and IsAnchorsStored compares against it, so
// anchors that merely follow from the alignment are not stored.
const TAnchors AnchorAlign[6] = {
    {akLeft, akTop},           {akLeft, akTop, akRight},   {akLeft, akRight, akBottom},
    {akLeft, akTop, akBottom}, {akRight, akTop, akBottom}, {akLeft, akTop, akRight, akBottom}};
#endif

// The key flags of a mouse message hold Shift, Ctrl and the buttons but nothing for Alt, so Alt is
// read with GetKeyState. A negative result means the high bit is set: the key was down when the
// message being handled was generated.
TShiftState KeysToShiftState(WPARAM Keys) {
    TShiftState S;
    if (Keys & MK_SHIFT) S << ssShift;
    if (Keys & MK_CONTROL) S << ssCtrl;
    if (Keys & MK_LBUTTON) S << ssLeft;
    if (Keys & MK_RBUTTON) S << ssRight;
    if (Keys & MK_MBUTTON) S << ssMiddle;
    if (GetKeyState(VK_MENU) < 0) S << ssAlt;
    return S;
}

// The data of a key message tells only about Alt; Shift and Ctrl come from GetKeyState, which goes
// with the message being handled and not with the keyboard at this instant.
TShiftState KeyDataToShiftState(LPARAM KeyData) {
    TShiftState S;
    if (GetKeyState(VK_SHIFT) < 0) S << ssShift;
    if (GetKeyState(VK_CONTROL) < 0) S << ssCtrl;
    // Bit 29 is the context code: Alt was down when the key was pressed.
    if (KeyData & 0x20000000) S << ssAlt;
    return S;
}

// Shifts later drawing by moving the window origin the opposite way. With an origin of 0 and a DX
// of 10 the origin becomes -10, so a point drawn at x 0 appears 10 units to the right. The shift
// starts from the present origin, so nested calls add up.
void MoveWindowOrg(HDC DC, int DX, int DY) {
    POINT P;
    GetWindowOrgEx(DC, &P);
    SetWindowOrgEx(DC, P.x - DX, P.y - DY, nullptr);
}

// Has a child window paint itself into a DC set up in the parent's client coordinates. The origin
// moves to the child's corner so the child can draw from (0, 0), and the clip keeps it inside its
// own rectangle. SendMessage returns only after the child has handled WM_PRINT, so the DC stays
// set up for as long as the child needs it.
void PrintChildWindow(HWND Parent, HWND Child, HDC DC, LPARAM Flags) {
    RECT R;
    GetWindowRect(Child, &R);
    // A RECT has the layout of two POINTs, hence the cast and the count of 2; the null source
    // window stands for screen coordinates.
    MapWindowPoints(nullptr, Parent, reinterpret_cast<POINT*>(&R), 2);
    // The origin and the clip region set below are state of the caller's DC, so it is saved before
    // either is touched.
    TSavedDC Saved(DC);
    MoveWindowOrg(DC, R.left, R.top);
    IntersectClipRect(DC, 0, 0, R.right - R.left, R.bottom - R.top);
    SendMessageA(Child, WM_PRINT, reinterpret_cast<WPARAM>(DC), Flags);
}

// ---- construction ----

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
    // Perform calls this function and not WndProc directly, so a procedure installed with
    // SetWindowProc sees the messages first.
    FWindowProc = [this](TMessage& M) { WndProc(M); };
    FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    // Editing the font object itself, and not just replacing it, leads to FontChanged, which ends
    // the inheritance from the parent and sends CM_FONTCHANGED.
    FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
#if VCL_EDITION >= 4
    FConstraints = std::make_unique<TSizeConstraints>(this);
    // Setting the present bounds again sends them through CheckNewSize, so a new limit takes
    // effect at once: a width of 50 under a new minimum of 80 becomes 80.
    FConstraints->OnChange = [this](TObject*) { SetBounds(FLeft, FTop, FWidth, FHeight); };
#endif
}

// The application, the drag loop, the mouse capture, the control canvases and the parent are each
// told that the control is going, before its members are destroyed, so that they can drop their
// pointers to it.
TControl::~TControl() {
    Destroying();
    if (Application) Application->ControlDestroyed(this);
    TDragLoop::ControlDestroyed(this);
    ClearCaptureControl(this);
    FreeControlCanvases(this);
    // A windowed control has already left its parent in its own destructor.
    if (FParent) FParent->RemoveControl(this);
#if VCL_EDITION >= 4
    // The link holds a pointer back to this control, so it goes while the control's members still
    // exist.
    FActionLink.reset();
#endif
}

// The table is built on the first call, starting from the one of TComponent, and the same object
// is returned afterwards.
const TPropertyTable& TControl::ClassProperties() {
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
        // StoredWhen names no property: it applies to the one registered just before it, so the
        // two lines must stay together when entries are added or moved.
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
    // FParent is not assigned here: the change is left to RemoveControl of the old parent and
    // InsertControl of the new one.
    if (FParent == AParent) return;
    if (AParent == this) throw EInvalidOperation(SControlParentSetToSelf);
    // The old parent is left before the new one is entered, so the control is not in two child
    // lists at once.
    if (FParent) FParent->RemoveControl(this);
    if (AParent) {
        AParent->InsertControl(this);
#if VCL_EDITION >= 4
        // The anchor record taken under the old parent does not fit the new one, so it is measured
        // again.
        UpdateAnchorRules();
#endif
    }
}

TComponent* TControl::GetParentComponent() const {
    return FParent;
}

// Null takes the control out of its parent. A component that is not a windowed control cannot hold
// children and is ignored without an error.
void TControl::SetParentComponent(TComponent* Value) {
    if (!Value) {
        SetParent(nullptr);
        return;
    }
    if (auto* W = dynamic_cast<TWinControl*>(Value)) SetParent(W);
}

// ---- geometry ----

bool TControl::CheckNewSize(int& NewWidth, int& NewHeight) {
#if VCL_EDITION >= 4
    // The work is done on copies, so a refusal by CanResize leaves the caller's values as they
    // were. The minimum is applied after the maximum and wins if the two cross: a W of 120 with a
    // maximum of 80 and a minimum of 100 becomes 80, then 100. A limit of 0 or less does not
    // apply.
    int W = NewWidth, H = NewHeight;
    if (!CanResize(W, H)) return false;
    int MinW = FConstraints->MinWidth(), MinH = FConstraints->MinHeight();
    int MaxW = FConstraints->MaxWidth(), MaxH = FConstraints->MaxHeight();
    // The limits are passed by reference as local copies: a change made there counts for this
    // resize only and leaves FConstraints alone.
    ConstrainedResize(MinW, MinH, MaxW, MaxH);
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

// Moves and resizes in a fixed order: limits, old area, new values, new area, then the message,
// the parent's alignment and OnResize. A refusal by CheckNewSize drops the whole request, the
// position included.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (!CheckNewSize(AWidth, AHeight)) return;
    // Compared after the limits were applied, so a request that they turn back into the present
    // size causes no repaint and no message.
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    // This must run while the fields still hold the old bounds. False is passed for opaque because
    // the control will no longer cover that area and the background has to be erased; the
    // Invalidate below takes care of the new area.
    InvalidateControl(FVisible, false);
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
#if VCL_EDITION >= 4
    UpdateAnchorRules();
#endif
    Invalidate();
    // Windows sends this message to windows only, so a control without one has to send it to
    // itself for its handler to learn of the move.
    Perform(WM_WINDOWPOSCHANGED, 0, 0);
    RequestAlign();
    // Loading sets Left, Top, Width and Height one by one, and OnResize is not raised for these
    // intermediate sizes.
    if (!ComponentState().Contains(csLoading)) Resize();
}

// Stores the bounds as given. Unlike SetBounds it checks no limits, repaints nothing, sends no
// message and asks for no alignment, so the caller must see to whatever of this is needed.
void TControl::UpdateBoundsRect(const TRect& R) {
    FLeft = R.Left;
    FTop = R.Top;
    FWidth = R.Width();
    FHeight = R.Height();
#if VCL_EDITION >= 4
    UpdateAnchorRules();
#endif
}

// FWidth - C.Right is the part of the width outside the client area. With a width of 200 and a
// client width of 196 that is 4, so a Value of 100 asks for 104. The limits in SetBounds can still
// change the result.
void TControl::SetClientWidth(int Value) {
    TRect C = GetClientRect();
    SetBounds(FLeft, FTop, FWidth - C.Right + Value, FHeight);
}

void TControl::SetClientHeight(int Value) {
    TRect C = GetClientRect();
    SetBounds(FLeft, FTop, FWidth, FHeight - C.Bottom + Value);
}

TRect TControl::GetClientRect() const {
    return Rect(0, 0, FWidth, FHeight);
}

// The parent's client origin on the screen plus this control's offset. Without a parent there is
// no such place and the call throws, and so do ClientToScreen and ScreenToClient, which rely on
// it.
TPoint TControl::GetClientOrigin() const {
    if (!FParent) throw EInvalidOperation(SParentRequired, {Name()});
    TPoint P = FParent->ClientOrigin();
    return {P.X + FLeft, P.Y + FTop};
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
    // Setting another alignment replaces the anchors, even while loading; anchors chosen by hand
    // last only when they are set afterwards.
    FAnchors = AnchorAlign[Value];
#endif
    // Turning a top or bottom bar into a left or right one (and back) turns it on its side.
    auto Horizontal = [](TAlign A) { return A == alTop || A == alBottom; };
    auto Vertical = [](TAlign A) { return A == alLeft || A == alRight; };
    // A top bar of 200 by 30 becomes a left bar of 30 by 200. While loading no swap takes place,
    // so the size that was read is kept.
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
    if (!ComponentState().Contains(csLoading)) UpdateAnchorRules();
}

// Records the bounds and the parent's size as the base for anchoring. Nothing is recorded while
// FAnchorMove is set, or during loading, when bounds and anchors are still coming in; Loaded calls
// this again at the end.
void TControl::UpdateAnchorRules() {
    if (FAnchorMove || ComponentState().Contains(csLoading)) return;
    // Left and top anchors just keep the control's position, so no parent size is needed and the
    // old one is cleared.
    if (FAnchors == TAnchors{akLeft, akTop}) {
        FOriginalParentSize = {};
        return;
    }
    FAnchorRules = AlignLayout::AnchorRules(BoundsRect(), FAnchors);
    if (FParent) {
        // The client area is asked for only when the parent has a window; until then its outer
        // width and height are used.
        if (FParent->HandleAllocated())
            FOriginalParentSize = FParent->ClientRect().BottomRight();
        else
            FOriginalParentSize = {FParent->Width(), FParent->Height()};
    }
}

// Refuses nothing. A false result here would make SetBounds drop the complete change, not just the
// new size.
bool TControl::CanResize(int&, int&) {
    return true;
}

void TControl::ConstrainedResize(int&, int&, int&, int&) {}
#endif

// ---- state ----

void TControl::SetVisible(bool Value) {
    if (FVisible == Value) return;
    // Runs while FVisible still holds the old value, so an exception thrown here leaves the
    // control unchanged.
    VisibleChanging();
    FVisible = Value;
    Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
    RequestAlign();
}

// At design time Visible is a property being edited, so Show leaves it alone there, unless the
// control has csNoDesignVisible and really is hidden in the designer.
void TControl::Show() {
    if (FParent) FParent->ShowControl(this);
    if (!ComponentState().Contains(csDesigning) || FControlStyle.Contains(csNoDesignVisible))
        SetVisible(true);
}

void TControl::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

// A colour set here ends the inheritance from the parent, except when it equals the present one:
// then FParentColor stays as it was. CMParentColorChanged comes through here too and sets the flag
// again.
void TControl::SetColor(TColor Value) {
    if (FColor == Value) return;
    FColor = Value;
    FParentColor = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

// Switching on fetches the parent's colour through CM_PARENTCOLORCHANGED; switching off keeps the
// present colour, as the handler returns when the flag is false. During reading nothing is
// fetched, because Loaded does so for all inherited attributes.
void TControl::SetParentColor(bool Value) {
    if (FParentColor == Value) return;
    FParentColor = Value;
    if (FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

// Any change to the font counts as the control's own choice. CMParentFontChanged, which changes
// the font on behalf of the parent, therefore has to set FParentFont again.
void TControl::FontChanged(TObject*) {
    FParentFont = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
    if (FParentFont == Value) return;
    FParentFont = Value;
    if (FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

// As with the colour, an explicit change stops following the parent, while setting the present
// value changes nothing.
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

// Unlike SetColor and SetShowHint, this stops following the parent even when the value is the
// present one, since the flag is cleared before the comparison.
void TControl::SetBiDiMode(TBiDiMode Value) {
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

// FreeNotification makes the menu tell this control when it is destroyed, and Notification then
// clears FPopupMenu. The old menu is released from that duty first.
void TControl::SetPopupMenu(TPopupMenu* Value) {
    if (FPopupMenu == Value) return;
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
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

// Passing false does nothing unless this control holds the capture, so it cannot take the mouse
// away from another control.
void TControl::SetMouseCapture(bool Value) {
    if (MouseCapture() == Value) return;
    SetCaptureControl(Value ? this : nullptr);
}

// ---- text ----

std::string TControl::GetText() const {
    // Perform is not const because a handler may change the control. The text is asked for by
    // message and not read from FText, so a class or a window procedure that keeps its text
    // elsewhere can answer.
    auto* Self = const_cast<TControl*>(this);
    auto Len = static_cast<std::size_t>(Self->Perform(WM_GETTEXTLENGTH, 0, 0));
    if (Len == 0) return {};
    // The size given with WM_GETTEXT counts the terminating zero, hence the extra byte.
    std::string S(Len + 1, '\0');
    auto Got = static_cast<std::size_t>(
        Self->Perform(WM_GETTEXT, S.size(), reinterpret_cast<LPARAM>(S.data())));
    // A handler may copy fewer characters than the length it announced; the smaller count also
    // cuts off the terminating zero.
    S.resize(std::min(Got, Len));
    return S;
}

// Setting the text it already has sends nothing, so CM_TEXTCHANGED tells of a real change. The
// text travels as a C string and therefore ends at the first zero byte in Value.
void TControl::SetText(const std::string& Value) {
    if (GetText() == Value) return;
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Value.c_str()));
    Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetName(const std::string& NewName) {
    // A caption that still shows the name follows it.
    bool ChangeText = FControlStyle.Contains(csSetCaption) &&
                      !ComponentState().Contains(csLoading) && Name() == GetText();
    // An owner that is still loading holds the caption back too, even if this control is not
    // marked as loading itself.
    if (auto* OwnerControl = dynamic_cast<TControl*>(Owner()))
        if (OwnerControl->ComponentState().Contains(csLoading)) ChangeText = false;
    // The caption was compared with the old name above, because after this call that name is gone.
    // Renaming Button1 to Button2 turns a caption "Button1" into "Button2" but leaves "Save"
    // alone.
    TComponent::SetName(NewName);
    if (ChangeText) SetText(NewName);
}

// ---- painting ----

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
    // The designer also shows controls whose Visible is false, so they are invalidated as well,
    // unless csNoDesignVisible hides them there.
    bool Designing = ComponentState().Contains(csDesigning);
    if (!(IsVisible || (Designing && !FControlStyle.Contains(csNoDesignVisible)))) return;
    if (!FParent || !FParent->HandleAllocated()) return;
    // The control paints on its parent's window, so its bounds, which are in the parent's client
    // coordinates, are what has to be invalidated there.
    RECT R{FLeft, FTop, FLeft + FWidth, FTop + FHeight};
    // The background is erased only if neither the control nor the parent declares that it paints
    // its whole area; a needless erase would flicker.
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
        HWND Wnd = FParent->Handle();
        HDC DC = GetDC(Wnd);
        if (!DC) return;
        // Registered right after the null check, so the DC is released even if painting throws.
        TScopeExit Release([Wnd, DC] { ReleaseDC(Wnd, DC); });
        IntersectClipRect(DC, FLeft, FTop, FLeft + FWidth, FTop + FHeight);
        FParent->PaintControls(DC, this);
    } else {
        // The background shows through a control that is not opaque, so the parent has to repaint
        // below it; Update makes this happen now and not when the message queue is next idle.
        Invalidate();
        Update();
    }
}

// Hands out the parent's DC with (0, 0) moved to this control's corner and drawing clipped to its
// size. The caller has to release the DC with the window returned in WindowHandle, as
// PaletteChanged does.
HDC TControl::GetDeviceContext(HWND& WindowHandle) {
    if (!FParent) throw EInvalidOperation(SParentRequired, {Name()});
    HDC DC = FParent->GetDeviceContext(WindowHandle);
    SetViewportOrgEx(DC, FLeft, FTop, nullptr);
    IntersectClipRect(DC, 0, 0, FWidth, FHeight);
    return DC;
}

void TControl::SetZOrder(bool TopMost) {
    // The end of the parent's list is the top of the order and index 0 the bottom.
    if (FParent) SetZOrderPosition(TopMost ? FParent->FControls.Count() - 1 : 0);
}

void TControl::SetZOrderPosition(int Position) {
    if (!FParent) return;
    TList<TControl>& List = FParent->FControls;
    int I = List.IndexOf(this);
    if (I < 0) return;
    // A position outside the list is moved to its nearest end: with four children, 9 becomes 3 and
    // -1 becomes 0.
    Position = std::clamp(Position, 0, List.Count() - 1);
    if (Position == I) return;
    List.Move(I, Position);
    // Passing true for opaque avoids the erase: the bounds are the same, only the order of what is
    // painted there has changed.
    InvalidateControl(FVisible, true);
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
        // The inner block gives the DC back before the repaint is asked for, and also when
        // something in it throws.
        TScopeExit Release([Wnd, DC] { ReleaseDC(Wnd, DC); });
        // The last argument forces the palette into the background, so it is false only for a
        // foreground request, which may claim entries of the system palette.
        HPALETTE Old = SelectPalette(DC, Palette, !Foreground);
        Remapped = RealizePalette(DC);
        if (Old) SelectPalette(DC, Old, TRUE);
    }
    // RealizePalette returns the number of entries that were mapped anew. Zero means the pixels on
    // the screen still have the right colours, and GDI_ERROR means the call failed.
    if (Remapped != 0 && Remapped != GDI_ERROR) Invalidate();
    // True says that the control has a palette and took part, whether or not entries changed.
    return true;
}

// ---- messages ----

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    // The message is handled at once, without the queue and without a window handle. Result starts
    // at 0, which is what the caller gets when no handler sets it.
    TMessage M{Msg, WParam, LParam, 0};
    FWindowProc(M);
    return M.Result;
}

void TControl::SetWindowProc(TWndMethod Value) {
    // An empty Value puts the control's own WndProc back, since calling an empty function from
    // Perform would throw. A replacement that wants the normal handling has to call the former
    // procedure itself.
    if (Value)
        FWindowProc = std::move(Value);
    else
        FWindowProc = [this](TMessage& M) { WndProc(M); };
}

void TControl::WndProc(TMessage& Message) {
    // A reference, so that the double click turned into a press below is what Dispatch sees.
    UINT& Msg = Message.Msg;
    if (Msg >= WM_MOUSEMOVE && Msg <= WM_MBUTTONDBLCLK) {
        // For each of the three buttons the double click code lies 2 above the press code, so one
        // subtraction serves them all: WM_RBUTTONDBLCLK, 0x206, becomes WM_RBUTTONDOWN, 0x204.
        if (!FControlStyle.Contains(csDoubleClicks) &&
            (Msg == WM_LBUTTONDBLCLK || Msg == WM_RBUTTONDBLCLK || Msg == WM_MBUTTONDBLCLK))
            Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
        if (Msg == WM_MOUSEMOVE && Application) Application->HintMouseMessage(this, Message);
        if (Msg == WM_LBUTTONDOWN || Msg == WM_LBUTTONDBLCLK) {
            if (FDragMode == dmAutomatic && !IsDesigning(this)) {
                // The press is the drag's: the control sees neither it nor its release.
                BeginDrag(Mouse->DragImmediate(), Mouse->DragThreshold());
                return;
            }
            // Remembers that the left button went down here and has not come up. BeginDrag and
            // WMCancelMode use it to decide whether a press has to be ended.
            FControlState << csLButtonDown;
        } else if (Msg == WM_LBUTTONUP) {
            FControlState >> csLButtonDown;
        }
    }
    Dispatch(Message);
}

// Each case hands the message to its own handler, wrapped where the handler wants typed
// parameters. A message without a case goes to DefaultHandler, and many of the handlers pass
// theirs on to it as well.
void TControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_LBUTTONDOWN: {
        TWMMouse V(M);
        WMLButtonDown(V);
        break;
    }
    case WM_RBUTTONDOWN: {
        TWMMouse V(M);
        WMRButtonDown(V);
        break;
    }
    case WM_MBUTTONDOWN: {
        TWMMouse V(M);
        WMMButtonDown(V);
        break;
    }
    case WM_LBUTTONDBLCLK: {
        TWMMouse V(M);
        WMLButtonDblClk(V);
        break;
    }
    case WM_RBUTTONDBLCLK: {
        TWMMouse V(M);
        WMRButtonDblClk(V);
        break;
    }
    case WM_MBUTTONDBLCLK: {
        TWMMouse V(M);
        WMMButtonDblClk(V);
        break;
    }
    case WM_LBUTTONUP: {
        TWMMouse V(M);
        WMLButtonUp(V);
        break;
    }
    case WM_RBUTTONUP: {
        TWMMouse V(M);
        WMRButtonUp(V);
        break;
    }
    case WM_MBUTTONUP: {
        TWMMouse V(M);
        WMMButtonUp(V);
        break;
    }
    case WM_MOUSEMOVE: {
        TWMMouse V(M);
        WMMouseMove(V);
        break;
    }
    case WM_CANCELMODE: {
        TWMCancelMode V(M);
        WMCancelMode(V);
        break;
    }
    case WM_WINDOWPOSCHANGED: {
        TWMWindowPosMsg V(M);
        WMWindowPosChanged(V);
        break;
    }
    case WM_CONTEXTMENU: {
        TWMContextMenu V(M);
        WMContextMenu(V);
        break;
    }
    case CM_ENABLEDCHANGED:
        CMEnabledChanged(M);
        break;
    case CM_VISIBLECHANGED:
        CMVisibleChanged(M);
        break;
    case CM_COLORCHANGED:
        CMColorChanged(M);
        break;
    case CM_FONTCHANGED:
        CMFontChanged(M);
        break;
    case CM_TEXTCHANGED:
        CMTextChanged(M);
        break;
    case CM_CURSORCHANGED:
        CMCursorChanged(M);
        break;
    case CM_PARENTCOLORCHANGED:
        CMParentColorChanged(M);
        break;
    case CM_PARENTFONTCHANGED:
        CMParentFontChanged(M);
        break;
    case CM_PARENTSHOWHINTCHANGED:
        CMParentShowHintChanged(M);
        break;
    case CM_SHOWHINTCHANGED:
        CMShowHintChanged(M);
        break;
    case CM_BIDIMODECHANGED:
        CMBiDiModeChanged(M);
        break;
    case CM_PARENTBIDIMODECHANGED:
        CMParentBiDiModeChanged(M);
        break;
    case CM_SYSCOLORCHANGE:
        CMSysColorChange(M);
        break;
    case CM_MOUSEENTER:
        CMMouseEnter(M);
        break;
    case CM_MOUSELEAVE:
        CMMouseLeave(M);
        break;
    case CM_HITTEST: {
        TCMHitTest V(M);
        CMHitTest(V);
        break;
    }
    case CM_DIALOGKEY: {
        TWMKey V(M);
        CMDialogKey(V);
        break;
    }
    case CM_DIALOGCHAR: {
        TWMKey V(M);
        CMDialogChar(V);
        break;
    }
    case CM_CANCELMODE: {
        TCMCancelMode V(M);
        CMCancelMode(V);
        break;
    }
    case CM_DRAG: {
        TCMDrag V(M);
        CMDrag(V);
        break;
    }
    case CM_HINTSHOW: {
        TCMHintShow V(M);
        CMHintShow(V);
        break;
    }
    default:
        DefaultHandler(M);
        break;
    }
}

void TControl::DefaultHandler(TMessage& M) {
    switch (M.Msg) {
    case WM_GETTEXT: {
        // WParam is the size of the buffer including the zero. A size of 0 has to be caught here,
        // because WParam - 1 is unsigned and would wrap to a huge count.
        if (M.WParam == 0 || !M.LParam) {
            M.Result = 0;
            break;
        }
        // Room is kept for the zero: "Button" into a buffer of 4 bytes gives an N of 3 and the
        // text "But".
        std::size_t N = std::min<std::size_t>(FText.size(), M.WParam - 1);
        auto* Buffer = reinterpret_cast<char*>(M.LParam);
        std::memcpy(Buffer, FText.data(), N);
        Buffer[N] = '\0';
        M.Result = static_cast<LRESULT>(N);
        break;
    }
    case WM_GETTEXTLENGTH:
        M.Result = static_cast<LRESULT>(FText.size());
        break;
    case WM_SETTEXT:
        FText = M.LParam ? reinterpret_cast<const char*>(M.LParam) : "";
        M.Result = 1;
        break;
    default:
        break;
    }
}

// Goes from this control up through its parents and tells every form on the way, so a form placed
// inside another does not keep the outer one from hearing of it.
void TControl::SendCancelMode(TControl* Sender) {
    for (TControl* C = this; C; C = C->FParent)
        if (auto* Form = dynamic_cast<TCustomForm*>(C)) Form->SendCancelMode(Sender);
}

// ---- mouse ----

void TControl::DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift) {
    // csNoStdEvents holds back only the event; capture and clicks are dealt with in the WM
    // handlers. The keys come from the message, and Shift adds what it cannot tell, such as
    // ssDouble.
    if (!FControlStyle.Contains(csNoStdEvents))
        MouseDown(Button, KeysToShiftState(Message.Keys) + Shift, Message.XPos, Message.YPos);
}

void TControl::DoMouseUp(TWMMouse& Message, TMouseButton Button) {
    if (!FControlStyle.Contains(csNoStdEvents))
        MouseUp(Button, KeysToShiftState(Message.Keys), Message.XPos, Message.YPos);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Click() {
    // An explicit handler wins over the action's.
    if (OnClick) {
        OnClick(this);
        return;
    }
#if VCL_EDITION >= 4
    // In the designer a click must not run the action.
    if (FActionLink && !ComponentState().Contains(csDesigning)) FActionLink->Execute(this);
#endif
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

// The capture makes the release arrive here even when the pointer has left the control, and
// csClicked arms the click that WMLButtonUp completes. OnMouseDown comes last, so a handler that
// calls BeginDrag finds the press fully recorded and able to be cancelled.
void TControl::WMLButtonDown(TWMLButtonDown& Message) {
    SendCancelMode(this);
    DefaultHandler(Message.Message);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    if (FControlStyle.Contains(csClickEvents)) FControlState << csClicked;
    DoMouseDown(Message, mbLeft, {});
}

// csClicked is not set for the right or the middle button, so their release raises OnMouseUp but
// no Click.
void TControl::WMRButtonDown(TWMRButtonDown& Message) {
    SendCancelMode(this);
    DefaultHandler(Message.Message);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    DoMouseDown(Message, mbRight, {});
}

void TControl::WMMButtonDown(TWMMButtonDown& Message) {
    SendCancelMode(this);
    DefaultHandler(Message.Message);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    DoMouseDown(Message, mbMiddle, {});
}

// csClicked is not set here, so the second release brings no second Click. With the default styles
// a double click raises OnMouseDown, Click, OnMouseUp, then DblClick, OnMouseDown with ssDouble,
// and OnMouseUp.
void TControl::WMLButtonDblClk(TWMLButtonDblClk& Message) {
    SendCancelMode(this);
    DefaultHandler(Message.Message);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    if (FControlStyle.Contains(csClickEvents)) DblClick();
    DoMouseDown(Message, mbLeft, {ssDouble});
}

void TControl::WMRButtonDblClk(TWMRButtonDblClk& Message) {
    SendCancelMode(this);
    DefaultHandler(Message.Message);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    DoMouseDown(Message, mbRight, {ssDouble});
}

void TControl::WMMButtonDblClk(TWMMButtonDblClk& Message) {
    SendCancelMode(this);
    DefaultHandler(Message.Message);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    DoMouseDown(Message, mbMiddle, {ssDouble});
}

void TControl::WMLButtonUp(TWMLButtonUp& Message) {
    DefaultHandler(Message.Message);
    // Released before Click runs, so a handler that opens a dialog does not do so with the mouse
    // still captured.
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
    if (FControlState.Contains(csClicked)) {
        // Cleared before Click, so messages handled inside the click handler cannot raise the same
        // click again.
        FControlState >> csClicked;
        // With the capture held the release can come from anywhere, even with negative
        // coordinates; only one inside the client area completes the click.
        if (GetClientRect().Contains(Message.Pos())) Click();
    }
    DoMouseUp(Message, mbLeft);
}

void TControl::WMRButtonUp(TWMRButtonUp& Message) {
    DefaultHandler(Message.Message);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
    DoMouseUp(Message, mbRight);
}

void TControl::WMMButtonUp(TWMMButtonUp& Message) {
    DefaultHandler(Message.Message);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
    DoMouseUp(Message, mbMiddle);
}

void TControl::WMMouseMove(TWMMouseMove& Message) {
    DefaultHandler(Message.Message);
    if (!FControlStyle.Contains(csNoStdEvents))
        MouseMove(KeysToShiftState(Message.Keys), Message.XPos, Message.YPos);
}

// Ends a press that will get no real release. With the capture held, a release at (-1, -1) goes
// through WndProc: it clears csLButtonDown and csClicked, lies outside the client area and so
// makes no click, but still raises OnMouseUp to match the earlier OnMouseDown. Without the capture
// only csLButtonDown is cleared.
void TControl::WMCancelMode(TWMCancelMode& Message) {
    if (MouseCapture()) {
        SetMouseCapture(false);
        // The press ends away from every control: no click.
        if (FControlState.Contains(csLButtonDown))
            Perform(WM_LBUTTONUP, 0, PointToLParam({-1, -1}));
    } else {
        FControlState >> csLButtonDown;
    }
    DefaultHandler(Message.Message);
}

void TControl::WMWindowPosChanged(TWMWindowPosChanged& Message) {
    DefaultHandler(Message.Message);
}

void TControl::WMContextMenu(TWMContextMenu& Message) {
    // A Result other than 0 means that the message has been dealt with already.
    if (Message.Result != 0 || ComponentState().Contains(csDesigning)) return;
    TPoint Pt = Message.Pos();
    // Windows sends (-1, -1) when the menu is asked for with the keyboard, where there is no
    // pointer position to test or to use.
    bool FromKeyboard = Pt.X == -1 && Pt.Y == -1;
    if (!FromKeyboard && !GetClientRect().Contains(ScreenToClient(Pt))) {
        DefaultHandler(Message.Message);
        return;
    }
    TPopupMenu* Menu = FPopupMenu;
    if (Menu && Menu->AutoPopup()) {
        SendCancelMode(nullptr);
        // Set before Popup, so that code run by the menu can find out which control it was opened
        // for.
        Menu->SetPopupComponent(this);
        // From the keyboard the menu opens at the control's top left corner.
        if (FromKeyboard) Pt = ClientToScreen({0, 0});
        Menu->Popup(Pt.X, Pt.Y);
        Message.Result = 1;
        return;
    }
    DefaultHandler(Message.Message);
}

// ---- notifications ----

void TControl::CMEnabledChanged(TMessage&) {
    Invalidate();
}

// FVisible already holds the new value. True is passed as visible because the area also has to be
// repainted when the control has just been hidden, and it counts as opaque only while the control
// is there to cover it.
void TControl::CMVisibleChanged(TMessage&) {
    if (!ComponentState().Contains(csDesigning) || FControlStyle.Contains(csNoDesignVisible))
        InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque));
}

void TControl::CMColorChanged(TMessage&) {
    Invalidate();
}

void TControl::CMFontChanged(TMessage&) {
    Invalidate();
}

void TControl::CMTextChanged(TMessage& Message) {
    DefaultHandler(Message);
}

void TControl::CMCursorChanged(TMessage& Message) {
    DefaultHandler(Message);
}

void TControl::CMParentColorChanged(TMessage& Message) {
    if (!FParentColor) return;
    // A WParam other than 0 says that LParam carries the colour; otherwise the parent's present
    // one is taken.
    SetColor(Message.WParam ? static_cast<TColor>(Message.LParam) : FParent->FColor);
    // SetColor treats each change as the control's own choice and clears the flag, so it is set
    // again for the control to go on following its parent.
    FParentColor = true;
}

void TControl::CMParentFontChanged(TMessage& Message) {
    if (!FParentFont) return;
    SetFont(Message.WParam ? reinterpret_cast<TFont*>(Message.LParam) : FParent->Font());
    FParentFont = true;
}

void TControl::CMParentShowHintChanged(TMessage&) {
    if (!FParentShowHint) return;
    SetShowHint(FParent->FShowHint);
    FParentShowHint = true;
}

void TControl::CMShowHintChanged(TMessage& Message) {
    DefaultHandler(Message);
}

void TControl::CMBiDiModeChanged(TMessage&) {
    Invalidate();
}

void TControl::CMParentBiDiModeChanged(TMessage&) {
    if (!FParentBiDiMode) return;
    SetBiDiMode(FParent->FBiDiMode);
    FParentBiDiMode = true;
}

// Each of the first four handlers looks at its own flag and returns when it is off, so attributes
// set on the control itself survive a new parent.
void TControl::InheritParentAttributes() {
    Perform(CM_PARENTCOLORCHANGED, 0, 0);
    Perform(CM_PARENTFONTCHANGED, 0, 0);
    Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
    // Dispatch in this class has no case for this one, so here it ends in DefaultHandler without
    // effect.
    Perform(CM_PARENTCTL3DCHANGED, 0, 0);
}

void TControl::CMSysColorChange(TMessage& Message) {
    DefaultHandler(Message);
}

void TControl::CMMouseEnter(TMessage& Message) {
    DefaultHandler(Message);
}

void TControl::CMMouseLeave(TMessage& Message) {
    DefaultHandler(Message);
}

// Claims each point it is asked about, so the whole rectangle of the control takes the mouse.
void TControl::CMHitTest(TCMHitTest& Message) {
    Message.Result = HTCLIENT;
}

void TControl::CMDialogKey(TCMDialogKey& Message) {
    DefaultHandler(Message.Message);
}

void TControl::CMDialogChar(TCMDialogChar& Message) {
    DefaultHandler(Message.Message);
}

void TControl::CMCancelMode(TCMCancelMode& Message) {
    DefaultHandler(Message.Message);
}

void TControl::CMDrag(TCMDrag& Message) {
    TObject* Source = DragSourceOf(Message.DragRec->Source);
    // The drag record holds screen coordinates while the events get them relative to the control.
    TPoint P = ScreenToClient(Message.DragRec->Pos);
    if (Message.DragMessage == dmDragDrop) {
        DragDrop(Source, P.X, P.Y);
        return;
    }
    bool Accept = true;
    // The cast relies on the drag messages other than dmDragDrop having the same values as
    // TDragState. The answer goes back in Result, 1 for accepted.
    DragOver(Source, P.X, P.Y, static_cast<TDragState>(Message.DragMessage), Accept);
    Message.Result = Accept ? 1 : 0;
}

void TControl::CMHintShow(TCMHintShow& Message) {
    DefaultHandler(Message.Message);
}

// ---- drag and drop ----

void TControl::BeginDrag(bool Immediate, int Threshold) {
    if (dynamic_cast<TCustomForm*>(this)) throw EInvalidOperation(SCannotDragForm);
    // One drag runs at a time; a second request is dropped without an error.
    if (TDragLoop::Active()) return;
    // A press the control is handling ends without a click: the drag takes the mouse over.
    if (FControlState.Contains(csLButtonDown)) Perform(WM_CANCELMODE, 0, 0);
    // A negative threshold stands for the one set in Mouse.
    if (Threshold < 0) Threshold = Mouse->DragThreshold();
    if (Application) Application->CancelHint();
    // The loop object is a temporary that is gone when this statement ends, so the drag has to be
    // over by the time Drag returns.
    TDragLoop(this, Immediate, Threshold).Drag();
}

// Does nothing when no drag is running or when another control is being dragged.
void TControl::EndDrag(bool Drop) {
    if (Dragging()) TDragLoop::Active()->Done(Drop);
}

bool TControl::Dragging() const {
    TDragLoop* Loop = TDragLoop::Active();
    return Loop && Loop->Control() == this;
}

void TControl::DoStartDrag(TDragObject*& DragObject) {
    if (OnStartDrag) OnStartDrag(this, DragObject);
}

// Without a handler the control refuses. With one, Accept starts as true, so a handler that does
// not touch it accepts the source.
void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    Accept = false;
    if (!OnDragOver) return;
    Accept = true;
    OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
    if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
    if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // Only removals matter here, and the component may already be partly destroyed, so its address
    // is compared and nothing is called on it.
    if (Operation != opRemove) return;
    if (AComponent == FPopupMenu) FPopupMenu = nullptr;
#if VCL_EDITION >= 4
    // A freed action has already let go of the link by the time its removal is told.
    else if (FActionLink && (AComponent == FActionLink->Action() || !FActionLink->Action()))
        SetAction(nullptr);
#endif
}

void TControl::Loaded() {
    TComponent::Loaded();
    // Reading skipped what inserting a child normally does: take the parent's attributes.
    if (FParent) InheritParentAttributes();
#if VCL_EDITION >= 4
    // True for CheckDefaults lets values that were read for the control win over those of the
    // action.
    if (TBasicAction* A = Action()) ActionChange(A, true);
    // Skipped as long as csLoading was set, so it is made up for here, after TComponent::Loaded
    // and with the final bounds and anchors.
    UpdateAnchorRules();
#endif
}

// ---- actions ----

#if VCL_EDITION >= 4

TBasicAction* TControl::Action() const {
    return FActionLink ? FActionLink->Action() : nullptr;
}

// Connects the control to an action through a link that is made on first use and kept when the
// action changes. Null removes the link, but the caption, hint and states taken from the action
// stay.
void TControl::SetAction(TBasicAction* Value) {
    if (!Value) {
        FActionLink.reset();
        FControlStyle >> csActionClient;
        return;
    }
    FControlStyle << csActionClient;
    if (!FActionLink) FActionLink.reset(GetActionLinkClass()(this));
    FActionLink->SetAction(Value);
    FActionLink->OnChange = [this](TObject* Sender) { DoActionChange(Sender); };
    // An action that is still loading may not have its final values yet, so it overwrites only
    // what the control has at its default.
    ActionChange(Value, Value->ComponentState().Contains(csLoading));
    Value->FreeNotification(this);
}

void TControl::DoActionChange(TObject* Sender) {
    // A signal from anything but the action now linked is ignored.
    if (FActionLink && Sender == FActionLink->Action()) ActionChange(Sender, false);
}

// Copies the action's properties to the control. With CheckDefaults only those still at their
// default are taken: for a control named Button1 the caption "Button1" gives way to the action's,
// while "Save" stays. In the same way a control that is disabled or hidden keeps that state.
void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
    auto* A = dynamic_cast<TCustomAction*>(Sender);
    if (!A) return;
    if (!CheckDefaults || Caption().empty() || Caption() == Name()) SetCaption(A->Caption());
    if (!CheckDefaults || FEnabled) SetEnabled(A->Enabled());
    if (!CheckDefaults || FHint.empty()) SetHint(A->Hint());
    if (!CheckDefaults || FVisible) SetVisible(A->Visible());
}

// The opposite direction of ActionChange: fills an action from the control, with OnClick becoming
// its OnExecute. Other targets are left to TComponent.
void TControl::AssignTo(TPersistent* Dest) {
    auto* A = dynamic_cast<TCustomAction*>(Dest);
    if (!A) {
        TComponent::AssignTo(Dest);
        return;
    }
    A->SetEnabled(FEnabled);
    A->SetHint(FHint);
    A->SetCaption(Caption());
    A->SetVisible(FVisible);
    A->SetOnExecute(OnClick);
}

// Returns a function that makes the link, so SetAction gets the kind that fits the control's
// class; FActionLink then owns the object.
TControlActionLinkClass TControl::GetActionLinkClass() const {
    return [](TControl* C) -> TControlActionLink* { return new TControlActionLink(C); };
}

// A caption equal to the action's need not be stored, as the action supplies it again. Without a
// link, or once the two differ, it is stored.
bool TControl::IsCaptionStored() const {
    return !FActionLink || !FActionLink->IsCaptionLinked();
}
bool TControl::IsEnabledStored() const {
    return !FActionLink || !FActionLink->IsEnabledLinked();
}
bool TControl::IsHintStored() const {
    return !FActionLink || !FActionLink->IsHintLinked();
}
bool TControl::IsVisibleStored() const {
    return !FActionLink || !FActionLink->IsVisibleLinked();
}

TControlActionLink::TControlActionLink(TControl* AClient) : TActionLink(AClient) {
    AssignClient(AClient);
}

void TControlActionLink::AssignClient(TObject* AClient) {
    FClient = dynamic_cast<TControl*>(AClient);
}

namespace {
TCustomAction* CustomAction(TBasicAction* A) {
    return dynamic_cast<TCustomAction*>(A);
}
} // namespace

// A property follows the action only while the control still shows the action's value.
bool TControlActionLink::IsCaptionLinked() {
    // The base test has to come first and hold only for a TCustomAction, because CustomAction
    // gives null for other actions and its result is used unchecked.
    return TActionLink::IsCaptionLinked() &&
           FClient->Caption() == CustomAction(FAction)->Caption();
}
bool TControlActionLink::IsEnabledLinked() {
    return TActionLink::IsEnabledLinked() &&
           FClient->Enabled() == CustomAction(FAction)->Enabled();
}
bool TControlActionLink::IsHintLinked() {
    return TActionLink::IsHintLinked() && FClient->Hint() == CustomAction(FAction)->Hint();
}
bool TControlActionLink::IsVisibleLinked() {
    return TActionLink::IsVisibleLinked() &&
           FClient->Visible() == CustomAction(FAction)->Visible();
}
bool TControlActionLink::IsOnExecuteLinked() {
    return TActionLink::IsOnExecuteLinked();
}

// Has to be called while the action still holds its old caption, because IsCaptionLinked compares
// with that. If both show "Open", the control takes the new Value; a control showing "Save" is
// left alone. The other setters below work alike.
void TControlActionLink::SetCaption(const std::string& Value) {
    if (IsCaptionLinked()) FClient->SetCaption(Value);
}
void TControlActionLink::SetEnabled(bool Value) {
    if (IsEnabledLinked()) FClient->SetEnabled(Value);
}
void TControlActionLink::SetHint(const std::string& Value) {
    if (IsHintLinked()) FClient->SetHint(Value);
}
void TControlActionLink::SetVisible(bool Value) {
    if (IsVisibleLinked()) FClient->SetVisible(Value);
}

void TWinControl::ActionChange(TObject* Sender, bool CheckDefaults) {
    TControl::ActionChange(Sender, CheckDefaults);
    auto* A = dynamic_cast<TCustomAction*>(Sender);
    // A help context of 0 counts as not set, so with CheckDefaults it may be replaced and any
    // other value is kept.
    if (A && (!CheckDefaults || FHelpContext == 0)) SetHelpContext(A->HelpContext());
}

TControlActionLinkClass TWinControl::GetActionLinkClass() const {
    return [](TControl* C) -> TControlActionLink* { return new TWinControlActionLink(C); };
}

bool TWinControl::IsHelpContextStored() const {
    return !ActionLink() || !ActionLink()->IsHelpContextLinked();
}

TWinControlActionLink::TWinControlActionLink(TControl* AClient) : TControlActionLink(AClient) {
    // During the base constructor the call reaches only the base version of AssignClient, so
    // FWinClient has to be set here by calling it again.
    AssignClient(AClient);
}

void TWinControlActionLink::AssignClient(TObject* AClient) {
    TControlActionLink::AssignClient(AClient);
    FWinClient = dynamic_cast<TWinControl*>(AClient);
}

bool TWinControlActionLink::IsHelpContextLinked() {
    // FWinClient is null when the client is not a windowed control, so it is tested before use.
    return TControlActionLink::IsHelpContextLinked() && FWinClient &&
           FWinClient->HelpContext() == CustomAction(FAction)->HelpContext();
}

void TWinControlActionLink::SetHelpContext(int Value) {
    if (IsHelpContextLinked()) FWinClient->SetHelpContext(Value);
}

// ---- size constraints ----

const TPropertyTable& TSizeConstraints::ClassProperties() {
    static const TPropertyTable Table = [] {
        using C = TSizeConstraints;
        TPropertyTable T(&TPersistent::ClassProperties());
        T.Integer<C>("MaxHeight", &C::MaxHeight, &C::SetMaxHeight, 0);
        T.Integer<C>("MaxWidth", &C::MaxWidth, &C::SetMaxWidth, 0);
        T.Integer<C>("MinHeight", &C::MinHeight, &C::SetMinHeight, 0);
        T.Integer<C>("MinWidth", &C::MinWidth, &C::SetMinWidth, 0);
        return T;
    }();
    return Table;
}

// A new limit also moves the opposite one out of its way.
void TSizeConstraints::SetMaxHeight(int Value) {
    if (Value == FMaxHeight) return;
    FMaxHeight = Value;
    // With a minimum of 50 a new maximum of 30 lowers the minimum to 30. A maximum of 0 means no
    // limit and leaves the minimum alone.
    if (Value > 0 && Value < FMinHeight) FMinHeight = Value;
    Change();
}
void TSizeConstraints::SetMaxWidth(int Value) {
    if (Value == FMaxWidth) return;
    FMaxWidth = Value;
    if (Value > 0 && Value < FMinWidth) FMinWidth = Value;
    Change();
}
void TSizeConstraints::SetMinHeight(int Value) {
    if (Value == FMinHeight) return;
    FMinHeight = Value;
    if (FMaxHeight > 0 && Value > FMaxHeight) FMaxHeight = Value;
    Change();
}
void TSizeConstraints::SetMinWidth(int Value) {
    if (Value == FMinWidth) return;
    FMinWidth = Value;
    if (FMaxWidth > 0 && Value > FMaxWidth) FMaxWidth = Value;
    Change();
}

void TSizeConstraints::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TSizeConstraints*>(Source);
    if (!S) return TPersistent::Assign(Source);
    // The fields are copied directly and not through the setters, so the limits do not push one
    // another about half way and Change runs once, with the complete set.
    FMinHeight = S->FMinHeight;
    FMaxHeight = S->FMaxHeight;
    FMinWidth = S->FMinWidth;
    FMaxWidth = S->FMaxWidth;
    Change();
}

TPersistent* TSizeConstraints::GetOwner() const {
    return FControl;
}

// In a control OnChange applies the present bounds again, so the new limits act at once.
void TSizeConstraints::Change() {
    if (OnChange) OnChange(this);
}

#endif

// The toolbar button's data: construction, properties, groups, the action link and the registry
// of the package's control classes.
#include "ButtonGlyph.h"
#include "KelCmn.h"
#include "KelCmn/Art.h"
#include "ToolbarButtonShared.h"

#include <algorithm>

bool RegisterKelCtlsClasses() {
    // The static's initialiser runs once, so repeated calls do not register the classes again; the
    // comma expression drops the result of the registration and yields true.
    static const bool Registered = (RegisterClasses<TToolbarButtonKel, TEditKel>(), true);
    return Registered;
}

bool ButtonsStayDown = true;
TToolbarButtonKel* ButtonMouseInControl = nullptr;

// One timer for all buttons: the constructor makes it when there is none, and the destructor of
// the last button deletes it. It is null while no button exists.
std::unique_ptr<TTimer> HoverTimer;

namespace {

// Buttons alive now. The destructor that brings it to 0 frees the things the buttons share.
int ButtonInstanceCount = 0;

const TEnumNames DisplayModeNames = {"dmBoth", "dmGlyphOnly", "dmTextOnly"};

} // namespace

// ---- construction ----

TToolbarButtonKel::TToolbarButtonKel(TComponent* AOwner)
    : TGraphicControl(AOwner), FGlyph(std::make_unique<TButtonGlyph>()) {
    if (!HoverTimer) {
        HoverTimer = std::make_unique<TTimer>(nullptr);
        // It starts switched off; once enabled it ticks every 125 ms, eight times a second.
        HoverTimer->SetEnabled(false);
        HoverTimer->SetInterval(125);
        HoverTimer->SetOnTimer(HoverTimerTick);
    }
    // Paired with UninstallHookProc in the destructor, which has to name the same procedure.
    InstallHookProc(ButtonHoverHook, {hpSendActivateApp, hpPostMouseMove},
                    ComponentState().Contains(csDesigning));
    // A new button takes its size at the DPI it will be shown at; a size read from form text
    // replaces it.
    const KelArt::TScale Scale{CurrentDpi()};
    SetBounds(Left(), Top(), Scale(KelArt::ButtonWidth), Scale(KelArt::ButtonHeight));
    SetControlStyle({csCaptureMouse, csOpaque, csDoubleClicks});
    SetColor(clBtnFace);
    SetParentColor(false);
    FGlyph->OnChanged = [this](TObject* Sender) { GlyphChanged(Sender); };
    SetParentFont(true);
    // Counted last: if an earlier step throws, the destructor does not run, and the count is not
    // left one too high.
    ++ButtonInstanceCount;
}

TToolbarButtonKel::~TToolbarButtonKel() {
    Destroying();
    *FAlive = false;
    // The hover is given up while the timer and the glyph still exist; what the buttons share goes
    // at the very end, after this button's own parts.
    ReleaseHover();
    FAutoRepeatTimer.reset();
    FGlyph.reset();
    UninstallHookProc(ButtonHoverHook);
    if (--ButtonInstanceCount == 0) {
        FreeDownPattern();
        FreePaintBuffer();
        HoverTimer.reset();
    }
}

void TToolbarButtonKel::Loaded() {
    TGraphicControl::Loaded();
    // The DPI has to be set before the cell is prepared, or the cell would be made for the
    // previous one. Preparing it here spares the first paint that work.
    FGlyph->SetDpi(CurrentDpi());
    FGlyph->PrepareCell(Enabled() ? bsUp : bsDisabled);
}

// Drops the pointer to a menu or image list that is being destroyed, so that none is left
// dangling. Going through the setters also updates what depends on it, such as FState.HasDropdown.
void TToolbarButtonKel::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FDropdownMenu) SetDropdownMenu(nullptr);
    if (AComponent == FGlyph->Images()) SetImages(nullptr);
}

// ---- published properties ----

const TPropertyTable& TToolbarButtonKel::ClassProperties() {
    static const TPropertyTable Table = [] {
        using C = TToolbarButtonKel;
        // Extends the base class's table. Both tables are built on first use, so the base one
        // exists by the time its address is taken here.
        TPropertyTable T(&TGraphicControl::ClassProperties());
        T.Enum<C, TAlignment>("Alignment", &C::Alignment, &C::SetAlignment, AlignmentNames,
                              taCenter);
        T.Boolean<C>("AllowAllUp", &C::AllowAllUp, &C::SetAllowAllUp, false);
        T.Boolean<C>("Cancel", &C::Cancel, &C::SetCancel, false);
        // The defaults given in this table must agree with what a new button holds, as here with
        // the constructor's SetColor(clBtnFace): a value equal to its default is not written to
        // the form.
        T.Integer<C>("Color", &C::Color, &C::SetColor, clBtnFace, &ColorIdents());
        T.Boolean<C>("Default", &C::Default, &C::SetDefault, false);
        T.Enum<C, TButtonDisplayMode>("DisplayMode", &C::DisplayMode, &C::SetDisplayMode,
                                      DisplayModeNames, dmBoth);
        // Read before Down: a button outside a group cannot be down.
        T.Integer<C>("GroupIndex", &C::GroupIndex, &C::SetGroupIndex, 0);
        T.Boolean<C>("Down", &C::Down, &C::SetDown, false);
        // StoredWhen applies to the property added just before it, so the two lines must stay
        // together; the same goes for NeverStored below.
        T.StoredWhen<C>(&C::IsCheckedStored);
        T.Boolean<C>("DropdownAlways", &C::DropdownAlways, &C::SetDropdownAlways, false);
        T.Boolean<C>("DropdownArrow", &C::DropdownArrow, &C::SetDropdownArrow, true);
        T.Integer<C>("DropdownArrowWidth", &C::DropdownArrowWidth, &C::SetDropdownArrowWidth, 9);
        T.Boolean<C>("DropdownCombo", &C::DropdownCombo, &C::SetDropdownCombo, false);
        T.Reference<C, TPopupMenu>("DropdownMenu", &C::DropdownMenu, &C::SetDropdownMenu);
        T.Boolean<C>("Flat", &C::Flat, &C::SetFlat, true);
        T.Object<C>("Glyph", &C::Glyph);
        T.Object<C>("GlyphMask", &C::GlyphMask);
        T.Integer<C>("HelpContext", &C::HelpContext, &C::SetHelpContext, 0);
        T.StoredWhen<C>(&C::IsHelpContextStored);
        T.Boolean<C>("HighlightWhenDown", &C::HighlightWhenDown, &C::SetHighlightWhenDown, true);
        T.Integer<C>("ImageIndex", &C::ImageIndex, &C::SetImageIndex, -1);
        T.StoredWhen<C>(&C::IsImageIndexStored);
        T.Reference<C, TCustomImageList>("Images", &C::Images, &C::SetImages);
        T.Enum<C, TButtonLayout>("Layout", &C::Layout, &C::SetLayout, ButtonLayoutNames,
                                 blGlyphLeft);
        T.Integer<C>("Margin", &C::Margin, &C::SetMargin, -1);
        T.Integer<C>("ModalResult", &C::ModalResult, &C::SetModalResult, mrNone);
        T.Boolean<C>("NoBorder", &C::NoBorder, &C::SetNoBorder, false);
        T.Integer<C>("NumGlyphs", &C::NumGlyphs, &C::SetNumGlyphs, 1);
        T.Boolean<C>("OldDisabledStyle", &C::OldDisabledStyle, &C::SetOldDisabledStyle, false);
        T.Boolean<C>("Opaque", &C::Opaque, &C::SetOpaque, true);
        T.Boolean<C>("ParentColor", &C::ParentColor, &C::SetParentColor, false);
        T.Boolean<C>("Repeating", &C::Repeating, &C::SetRepeating, false);
        T.Integer<C>("RepeatDelay", &C::RepeatDelay, &C::SetRepeatDelay, 400);
        T.Integer<C>("RepeatInterval", &C::RepeatInterval, &C::SetRepeatInterval, 100);
        T.Boolean<C>("ShowBorderWhenInactive", &C::ShowBorderWhenInactive,
                     &C::SetShowBorderWhenInactive, false);
        T.Integer<C>("Spacing", &C::Spacing, &C::SetSpacing, 4);
        T.String<C>("Version", &C::Version, &C::SetVersion);
        T.NeverStored();
        T.Boolean<C>("WordWrap", &C::WordWrap, &C::SetWordWrap, false);
        return T;
    }();
    return Table;
}

void TToolbarButtonKel::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    Redraw(true);
}

void TToolbarButtonKel::SetLayout(TButtonLayout Value) {
    if (Value == FLayout) return;
    FLayout = Value;
    Redraw(true);
}

void TToolbarButtonKel::SetSpacing(int Value) {
    if (Value == FSpacing) return;
    FSpacing = Value;
    Redraw(true);
}

void TToolbarButtonKel::SetWordWrap(bool Value) {
    if (Value == FWordWrap) return;
    FWordWrap = Value;
    Redraw(true);
}

void TToolbarButtonKel::SetDisplayMode(TButtonDisplayMode Value) {
    if (Value == FDisplayMode) return;
    FDisplayMode = Value;
    Redraw(true);
}

void TToolbarButtonKel::SetDropdownArrow(bool Value) {
    if (Value == FDropdownArrow) return;
    FDropdownArrow = Value;
    Redraw(true);
}

void TToolbarButtonKel::SetMargin(int Value) {
    // Values under -1 are ignored rather than clamped, so the old margin stays; -1 itself is the
    // default.
    if (Value == FMargin || Value < -1) return;
    FMargin = Value;
    Redraw(true);
}

// csOpaque promises that the button covers its whole area, so the parent need not paint behind it.
// Only a button that is both flat and not opaque gives up that promise, which is why SetFlat and
// SetOpaque both come here.
void TToolbarButtonKel::UpdateOpacity() {
    TControlStyle Style = ControlStyle();
    if (FOpaque || !FFlat)
        Style << csOpaque;
    else
        Style >> csOpaque;
    SetControlStyle(Style);
}

void TToolbarButtonKel::SetFlat(bool Value) {
    if (Value == FFlat) return;
    FFlat = Value;
    UpdateOpacity();
    Redraw(true);
}

void TToolbarButtonKel::SetOpaque(bool Value) {
    if (Value == FOpaque) return;
    FOpaque = Value;
    UpdateOpacity();
    Invalidate();
}

void TToolbarButtonKel::SetNoBorder(bool Value) {
    if (Value == FNoBorder) return;
    FNoBorder = Value;
    Invalidate();
}

void TToolbarButtonKel::SetHighlightWhenDown(bool Value) {
    if (Value == FHighlightWhenDown) return;
    FHighlightWhenDown = Value;
    // The setting shows only on a button that is down, so one that is up needs no repaint.
    if (FDown) Redraw(true);
}

bool TToolbarButtonKel::OldDisabledStyle() const {
    return FGlyph->OldDisabledStyle();
}

void TToolbarButtonKel::SetOldDisabledStyle(bool Value) {
    if (Value == OldDisabledStyle()) return;
    FGlyph->SetOldDisabledStyle(Value);
    // Cells prepared in the old style must not be used again, so they are cleared after the style
    // changes and before the redraw.
    FGlyph->ClearCells();
    Redraw(true);
}

TBitmap* TToolbarButtonKel::Glyph() const {
    return FGlyph->SourceGlyph();
}

void TToolbarButtonKel::SetGlyph(TBitmap* Value) {
    FGlyph->AssignGlyph(Value);
    Redraw(true);
}

TBitmap* TToolbarButtonKel::GlyphMask() const {
    return FGlyph->SourceMask();
}

void TToolbarButtonKel::SetGlyphMask(TBitmap* Value) {
    FGlyph->AssignGlyphMask(Value);
    Redraw(true);
}

TNumGlyphsKel TToolbarButtonKel::NumGlyphs() const {
    return FGlyph->NumGlyphs();
}

void TToolbarButtonKel::SetNumGlyphs(TNumGlyphsKel Value) {
    // Clamped before the comparison: setting 9 on a button that already has 5 counts as no change.
    Value = std::clamp(Value, 1, 5);
    if (Value == FGlyph->NumGlyphs()) return;
    FGlyph->ChangeNumGlyphs(Value);
    Redraw(true);
}

TCustomImageList* TToolbarButtonKel::Images() const {
    return FGlyph->Images();
}

void TToolbarButtonKel::SetImages(TCustomImageList* Value) {
    FGlyph->SetImages(Value, this);
}

int TToolbarButtonKel::ImageIndex() const {
    return FGlyph->ImageIndex();
}

void TToolbarButtonKel::SetImageIndex(int Value) {
    FGlyph->SetImageIndex(Value);
}

bool TToolbarButtonKel::CallDormant() const {
    return FGlyph->CallDormant();
}

void TToolbarButtonKel::SetCallDormant(bool Value) {
    FGlyph->SetCallDormant(Value);
}

// Handler of FGlyph's OnChanged, set in the constructor. It is how the glyph asks for a repaint
// when it changes by itself; SetImages and SetImageIndex request none of their own.
void TToolbarButtonKel::GlyphChanged(TObject*) {
    Redraw(true);
}

// ---- dropdown ----

void TToolbarButtonKel::UpdateHasDropdown() {
    // A button can count as having a dropdown without a menu, through FDropdownAlways. The result
    // is kept in FState, so both setters must call this after changing their field.
    const bool Has = FDropdownAlways || FDropdownMenu;
    if (Has == FState.HasDropdown) return;
    FState.HasDropdown = Has;
    if (FDropdownArrow || FDropdownCombo) Redraw(true);
}

void TToolbarButtonKel::SetDropdownMenu(TPopupMenu* Value) {
    if (Value == FDropdownMenu) return;
    // The notification moves from the old menu to the new one: Notification then hears of the new
    // menu's destruction and no longer of the old one's.
    if (FDropdownMenu) FDropdownMenu->RemoveFreeNotification(this);
    FDropdownMenu = Value;
    if (Value) Value->FreeNotification(this);
    UpdateHasDropdown();
}

void TToolbarButtonKel::SetDropdownAlways(bool Value) {
    if (Value == FDropdownAlways) return;
    FDropdownAlways = Value;
    UpdateHasDropdown();
}

void TToolbarButtonKel::SetDropdownArrowWidth(int Value) {
    // The least width is 7, in unscaled units like the field itself.
    Value = std::max(Value, 7);
    if (Value == FDropdownArrowWidth) return;
    const int Old = FDropdownArrowWidth;
    FDropdownArrowWidth = Value;
    const KelArt::TScale Scale{CurrentDpi()};
    // Only a combo button has the arrow in a section of its own, so only its width follows. Each
    // value is scaled before subtracting, which gives exactly the change in ComboSectionWidth
    // despite rounding. During loading the width comes from the form and already includes the
    // section.
    if (!ComponentState().Contains(csLoading) && FDropdownCombo)
        SetWidth(Width() + (Scale(Value) - Scale(Old)));
    Redraw(true);
}

void TToolbarButtonKel::SetDropdownCombo(bool Value) {
    if (Value == FDropdownCombo) return;
    FDropdownCombo = Value;
    if (!ComponentState().Contains(csLoading)) {
        const int Section = ComboSectionWidth();
        // Adds or removes the section so that the main part keeps its width: with a section of 11,
        // a width of 23 becomes 34 and then 23 again. A button of width 8 that loses the section
        // would get -3 and is held at 1.
        SetWidth(std::max(Value ? Width() + Section : Width() - Section, 1));
    }
    Redraw(true);
}

int TToolbarButtonKel::ComboSectionWidth() const {
    const KelArt::TScale Scale{CurrentDpi()};
    return Scale(FDropdownArrowWidth) + Scale(2);
}

// Tells whether a client point lies on the main part, leaving out the arrow section of a combo
// that has a dropdown. With a client width of 34 and a section of 11, X from 0 to 22 is inside and
// 23 is not.
bool TToolbarButtonKel::PointInButton(int X, int Y) const {
    const int Arrow = FDropdownCombo && FState.HasDropdown ? ComboSectionWidth() : 0;
    return X >= 0 && X < ClientWidth() - Arrow && Y >= 0 && Y < ClientHeight();
}

// ---- down state and groups ----

TButtonStateKel TToolbarButtonKel::RestingState() const {
    return FDown && FGroupIndex != 0 ? bsExclusive : bsUp;
}

void TToolbarButtonKel::SetButtonState(TButtonStateKel Value) {
    if (Value == FState.ButtonState) return;
    FState.ButtonState = Value;
    Redraw(true);
}

void TToolbarButtonKel::SetDown(bool Value) {
    // Outside a group the request turns into false, so such a button cannot go down.
    const bool V = FGroupIndex != 0 && Value;
    // A down button whose group does not allow all up cannot be raised here. It comes up only when
    // another button of the group goes down, through UpdateExclusive.
    if (V == FDown || (FDown && !FAllowAllUp)) return;
    FDown = V;
    FState.ButtonState = !Enabled() ? bsDisabled : V ? bsExclusive : bsUp;
    Redraw(true);
    // Needs FDown already set, since UpdateExclusive reads it. Raising a button changes nothing
    // for the others, so that case skips the call.
    if (V) UpdateExclusive();
}

void TToolbarButtonKel::SetGroupIndex(int Value) {
    if (Value == FGroupIndex) return;
    FGroupIndex = Value;
    UpdateExclusive();
}

void TToolbarButtonKel::SetAllowAllUp(bool Value) {
    if (Value == FAllowAllUp) return;
    FAllowAllUp = Value;
    UpdateExclusive();
}

// Brings the other buttons of the same group and parent into line with this one: the button it is
// called on wins. Without a parent there are no siblings to visit, as when properties are set
// before the button is placed.
void TToolbarButtonKel::UpdateExclusive() {
    if (FGroupIndex == 0 || !Parent()) return;
    for (int I = 0; I < Parent()->ControlCount(); ++I) {
        auto* Other = dynamic_cast<TToolbarButtonKel*>(Parent()->Controls(I));
        if (!Other || Other == this || Other->FGroupIndex != FGroupIndex) continue;
        if (FDown && Other->FDown) {
            // Written directly, because SetDown(false) would refuse when the group does not allow
            // all up. If A is down in group 3 and B goes down, B's call finds A here and raises
            // it.
            Other->FDown = false;
            Other->FState.ButtonState = bsUp;
            Other->Redraw(true);
        }
        // The whole group shares one setting. Calling SetAllowAllUp instead would start another
        // pass over the group from each sibling.
        Other->FAllowAllUp = FAllowAllUp;
    }
}

// ---- action link ----

TToolbarButtonKelActionLink::TToolbarButtonKelActionLink(TControl* AClient)
    : TControlActionLink(AClient) {
    ButtonClient = dynamic_cast<TToolbarButtonKel*>(AClient);
}

// Keeps the typed pointer in step with the base class's client; otherwise the link would go on
// comparing with and changing the previous button.
void TToolbarButtonKelActionLink::AssignClient(TObject* AClient) {
    TControlActionLink::AssignClient(AClient);
    ButtonClient = dynamic_cast<TToolbarButtonKel*>(AClient);
}

namespace {

TCustomAction* CustomActionOf(TBasicActionLink* Link) {
    return dynamic_cast<TCustomAction*>(Link->Action());
}

} // namespace

// Linked means that the button still shows the action's value. A button that was set differently
// on its own no longer follows the action until the two agree again.
bool TToolbarButtonKelActionLink::IsCheckedLinked() {
    TCustomAction* A = CustomActionOf(this);
    return TControlActionLink::IsCheckedLinked() && A && ButtonClient->Down() == A->Checked();
}

bool TToolbarButtonKelActionLink::IsHelpContextLinked() {
    TCustomAction* A = CustomActionOf(this);
    return TControlActionLink::IsHelpContextLinked() && A &&
           ButtonClient->HelpContext() == A->HelpContext();
}

bool TToolbarButtonKelActionLink::IsImageIndexLinked() {
    TCustomAction* A = CustomActionOf(this);
    return TControlActionLink::IsImageIndexLinked() && A &&
           ButtonClient->ImageIndex() == A->ImageIndex();
}

void TToolbarButtonKelActionLink::SetChecked(bool Value) {
    // The test compares with the action's present value, so the action has to call this before it
    // takes the new one; afterwards the two would differ and the change would be dropped.
    if (IsCheckedLinked()) ButtonClient->SetDown(Value);
}

void TToolbarButtonKelActionLink::SetHelpContext(int Value) {
    if (IsHelpContextLinked()) ButtonClient->SetHelpContext(Value);
}

void TToolbarButtonKelActionLink::SetImageIndex(int Value) {
    if (IsImageIndexLinked()) ButtonClient->SetImageIndex(Value);
}

// Copies the action's values to the button. With CheckDefaults only those still at their defaults
// are replaced: not down, help context 0, image index -1. So a button with image index 4 keeps it,
// while without CheckDefaults it takes the action's.
void TToolbarButtonKel::ActionChange(TObject* Sender, bool CheckDefaults) {
    TGraphicControl::ActionChange(Sender, CheckDefaults);
    auto* A = dynamic_cast<TCustomAction*>(Sender);
    if (!A) return;
    if (!CheckDefaults || !FDown) SetDown(A->Checked());
    if (!CheckDefaults || FHelpContext == 0) SetHelpContext(A->HelpContext());
    if (!CheckDefaults || ImageIndex() == -1) SetImageIndex(A->ImageIndex());
}

void TToolbarButtonKel::AssignTo(TPersistent* Dest) {
    TGraphicControl::AssignTo(Dest);
    // The inherited handling raised for anything but an action.
    if (auto* A = dynamic_cast<TCustomAction*>(Dest)) A->SetChecked(FDown);
}

// The lambda captures nothing, so it converts to a plain function pointer; it creates the link,
// and the caller receives the new object.
TControlActionLinkClass TToolbarButtonKel::GetActionLinkClass() const {
    return [](TControl* C) -> TControlActionLink* { return new TToolbarButtonKelActionLink(C); };
}

// A value that the action supplies is left out of the form, and one that differs from the
// action's, or has no link, is written. The two functions below follow the same rule.
bool TToolbarButtonKel::IsCheckedStored() const {
    return !ActionLink() || !static_cast<TActionLink*>(ActionLink())->IsCheckedLinked();
}

bool TToolbarButtonKel::IsHelpContextStored() const {
    return !ActionLink() || !static_cast<TActionLink*>(ActionLink())->IsHelpContextLinked();
}

bool TToolbarButtonKel::IsImageIndexStored() const {
    return !ActionLink() || !static_cast<TActionLink*>(ActionLink())->IsImageIndexLinked();
}

// ---- the registry of control classes ----

namespace {

// Made by the first registration and dropped when the last class is removed, so null means that
// nothing is registered.
std::unique_ptr<std::vector<TKelControlClass>> KelControlClasses;

} // namespace

void RegisterKelControlClass(TKelControlClass AClass) {
    if (!KelControlClasses) KelControlClasses = std::make_unique<std::vector<TKelControlClass>>();
    // Duplicates are kept: a class registered twice has to be unregistered twice, since each
    // removal erases one entry.
    KelControlClasses->push_back(AClass);
}

void UnregisterKelControlClass(TKelControlClass AClass) {
    if (!KelControlClasses) return;
    auto& List = *KelControlClasses;
    // A class that is not in the list is ignored.
    if (auto It = std::find(List.begin(), List.end(), AClass); It != List.end()) List.erase(It);
    if (List.empty()) KelControlClasses.reset();
}

// A null control, or an empty registry, gives false. Otherwise one matching class is enough, and
// the search stops there.
bool ControlIsKelControl(const TControl* AControl) {
    if (!AControl || !KelControlClasses) return false;
    return std::any_of(KelControlClasses->begin(), KelControlClasses->end(),
                       [AControl](const TKelControlClass& C) { return C.IsInstance(AControl); });
}

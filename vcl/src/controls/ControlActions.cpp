// TControl and TWinControl: action links (edition 4) and size constraints.
#include "ControlsPrivate.h"

// ---- actions ----

#if VCL_EDITION >= 4

TBasicAction* TControl::Action() const {
    return FActionLink ? FActionLink->Action() : nullptr;
}

// A null Value drops the link and csActionClient, and the control keeps the caption, hint and
// flags it last had. Otherwise the link object is made once, by the class that
// GetActionLinkClass() picks, and serves again when another action is set.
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
    // An action that is still loading fills in only the properties left at their defaults. One
    // already loaded overwrites them all.
    ActionChange(Value, Value->ComponentState().Contains(csLoading));
    Value->FreeNotification(this);
}

void TControl::DoActionChange(TObject* Sender) {
    // A sender other than the action now linked changes nothing.
    if (FActionLink && Sender == FActionLink->Action()) ActionChange(Sender, false);
}

// With CheckDefaults, a value is taken only where the control still has its default: a caption
// that is empty or equal to the name, an empty hint, enabled, visible. So Button1 captioned
// "Button1" takes the action's "Save", while one captioned "Go" keeps its own.
void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
    auto* A = dynamic_cast<TCustomAction*>(Sender);
    if (!A) return;
    if (!CheckDefaults || Caption().empty() || Caption() == Name()) SetCaption(A->Caption());
    if (!CheckDefaults || FEnabled) SetEnabled(A->Enabled());
    if (!CheckDefaults || FHint.empty()) SetHint(A->Hint());
    if (!CheckDefaults || FVisible) SetVisible(A->Visible());
}

// The reverse of ActionChange: the control's values go into the action, and its OnClick becomes
// the action's OnExecute.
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

TControlActionLinkClass TControl::GetActionLinkClass() const {
    return [](TControl* C) -> TControlActionLink* { return new TControlActionLink(C); };
}

// False only while the caption still equals that of the linked action. The three tests below work
// alike for their own property.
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
    // The cast gives null for an action of another class, so the comparison needs a TCustomAction
    // and runs only after the inherited test has passed.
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

// The test compares against the action's current caption, so this must be called before the action
// stores the new one. With both at "Open", a new "Close" reaches the control; a control showing
// "Go" keeps it. The other setters depend on the same order.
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
    // Zero is the help context's default, so under CheckDefaults any other value stays.
    if (A && (!CheckDefaults || FHelpContext == 0)) SetHelpContext(A->HelpContext());
}

TControlActionLinkClass TWinControl::GetActionLinkClass() const {
    return [](TControl* C) -> TControlActionLink* { return new TWinControlActionLink(C); };
}

bool TWinControl::IsHelpContextStored() const {
    return !ActionLink() || !ActionLink()->IsHelpContextLinked();
}

TWinControlActionLink::TWinControlActionLink(TControl* AClient) : TControlActionLink(AClient) {
    // While the base constructor runs, a call to AssignClient reaches only the base version. This
    // second call is what fills FWinClient.
    AssignClient(AClient);
}

void TWinControlActionLink::AssignClient(TObject* AClient) {
    TControlActionLink::AssignClient(AClient);
    FWinClient = dynamic_cast<TWinControl*>(AClient);
}

bool TWinControlActionLink::IsHelpContextLinked() {
    // FWinClient is null for a client without a window, so it is tested before use; SetHelpContext
    // relies on that.
    return TControlActionLink::IsHelpContextLinked() && FWinClient &&
           FWinClient->HelpContext() == CustomAction(FAction)->HelpContext();
}

void TWinControlActionLink::SetHelpContext(int Value) {
    if (IsHelpContextLinked()) FWinClient->SetHelpContext(Value);
}

// ---- size constraints ----

const TPropertyTable& TSizeConstraints::ClassProperties() {
    // Built once, on first use, and chained to the table of TPersistent. The default of 0 is the
    // value the setters treat as no limit.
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
    // Zero means no maximum and leaves the minimum alone. From limits of 50 to 100, a maximum of
    // 30 gives 30 to 30.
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
    // Only a maximum that is in force gets raised. From 50 to 100, a minimum of 120 gives 120 to
    // 120; a maximum of 0 stays 0.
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
    // The fields are copied directly, not through the setters, so no limit pushes another on the
    // way and Change() runs once for all four.
    FMinHeight = S->FMinHeight;
    FMaxHeight = S->FMaxHeight;
    FMinWidth = S->FMinWidth;
    FMaxWidth = S->FMaxWidth;
    Change();
}

TPersistent* TSizeConstraints::GetOwner() const {
    return FControl;
}

void TSizeConstraints::Change() {
    if (OnChange) OnChange(this);
}

#endif

/*
 * Implements actions, which hold the state and handler of a command, the links that tie clients to
 * them, and the list that groups them. A change to an action goes to its links first and then to
 * OnChange. Execution runs from the link to the action, which offers it to the list's event before
 * using its own handler. Objects here hold pointers to each other, so destructors and free
 * notifications undo both halves of each connection.
 */
#include "vcl/ActnList.h"
#include "vcl/GdiGuards.h"

#if VCL_EDITION >= 4

#include <algorithm>
#include <utility>

// ---- TBasicAction ----

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

TBasicAction::~TBasicAction() {
    // Marks the action as going before its links are released.
    Destroying();
    // Each link takes itself out of the list when it lets go of the action.
    while (!FClients.empty())
        FClients.back()->SetAction(nullptr);
    SetActionComponent(nullptr);
}

// Returns false without a handler, so the caller can tell that nothing was run. Update works the
// same way.
bool TBasicAction::Execute() {
    if (!FOnExecute) return false;
    FOnExecute(this);
    return true;
}

bool TBasicAction::Update() {
    if (!OnUpdate) return false;
    OnUpdate(this);
    return true;
}

// Links are told while FOnExecute still holds the old handler, so a client can tell whether it was
// following it. Value is moved last because the links need it first. There is no test for
// equality, so each assignment reports a change.
void TBasicAction::SetOnExecute(TNotifyEvent Value) {
    ForEachClient([&](TBasicActionLink* L) { L->SetOnExecute(Value); });
    FOnExecute = std::move(Value);
    Change();
}

// The free notification follows the pointer: it is dropped for the old component and asked for on
// the new one, so Notification can clear the field if that component dies first.
void TBasicAction::SetActionComponent(TComponent* Value) {
    if (FActionComponent == Value) return;
    if (FActionComponent) FActionComponent->RemoveFreeNotification(this);
    FActionComponent = Value;
    if (Value) Value->FreeNotification(this);
}

// Null and a link already present are ignored, so one link is told once about each change.
void TBasicAction::RegisterChanges(TBasicActionLink* Value) {
    if (Value && std::find(FClients.begin(), FClients.end(), Value) == FClients.end())
        FClients.push_back(Value);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* Value) {
    std::erase(FClients, Value);
}

void TBasicAction::Change() {
    if (OnChange) OnChange(this);
}

void TBasicAction::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FActionComponent) FActionComponent = nullptr;
}

// ---- TBasicActionLink ----

TBasicActionLink::TBasicActionLink(TObject* AClient) {
    AssignClient(AClient);
}

// Takes itself out of the action's list, which would otherwise call a dead link.
TBasicActionLink::~TBasicActionLink() {
    if (FAction) FAction->UnRegisterChanges(this);
}

// Keeps both sides in step: the link is in the list of the action it points to and in no former
// one.
void TBasicActionLink::SetAction(TBasicAction* Value) {
    if (Value == FAction) return;
    if (FAction) FAction->UnRegisterChanges(this);
    FAction = Value;
    if (Value) Value->RegisterChanges(this);
}

// Makes AComponent the action's component while the handler runs and clears it afterwards, even if
// the handler throws.
bool TBasicActionLink::Execute(TComponent* AComponent) {
    if (!FAction) return false;
    // A local copy, since FAction may be null by the time the guard compares them.
    TBasicAction* Action = FAction;
    Action->SetActionComponent(AComponent);
    // The action may be freed by its own handler; its destructor clears our reference.
    TScopeExit Reset([this, Action] {
        if (FAction == Action) Action->SetActionComponent(nullptr);
    });
    return Action->Execute();
}

bool TBasicActionLink::Update() {
    return FAction && FAction->Update();
}

void TBasicActionLink::Change() {
    if (OnChange) OnChange(FAction);
}

// ---- TContainedAction ----

TContainedAction::TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}

TContainedAction::~TContainedAction() {
    Destroying();
    // RemoveAction finds this list still set and calls SetActionList(nullptr), so both halves are
    // cleared here.
    if (FActionList) FActionList->RemoveAction(this);
}

const TPropertyTable& TContainedAction::ClassProperties() {
    static const TPropertyTable Table = [] {
        TPropertyTable T(&TComponent::ClassProperties());
        T.String<TContainedAction>("Category", &TContainedAction::Category,
                                   &TContainedAction::SetCategory);
        return T;
    }();
    return Table;
}

// The list's OnExecute gets the first chance; if it reports the action as handled, the action's
// own handler is skipped. Update follows the same order.
bool TContainedAction::Execute() {
    return (FActionList && FActionList->ExecuteAction(this)) || TBasicAction::Execute();
}

bool TContainedAction::Update() {
    return (FActionList && FActionList->UpdateAction(this)) || TBasicAction::Update();
}

// The list and the action each keep their half of the link and call the other's public side,
// which finds its half already in place and stops there.
void TContainedAction::SetActionList(TCustomActionList* Value) {
    if (Value == FActionList) return;
    // Changed before the lists are called. Moving from one list to another, the old list's
    // RemoveAction sees a different ActionList and does not call back, and AddAction's call to
    // SetActionList returns at the equality test.
    TCustomActionList* Old = std::exchange(FActionList, Value);
    if (Old) Old->RemoveAction(this);
    if (Value) Value->AddAction(this);
}

void TContainedAction::SetCategory(const std::string& Value) {
    if (Value == FCategory) return;
    FCategory = Value;
    // The list passes this on as its own OnChange, since the category is not sent to the links.
    if (FActionList) FActionList->ActionChanged(this);
}

// The position lives in the list rather than in the action; without a list it is -1, and SetIndex
// does nothing.
int TContainedAction::Index() const {
    return FActionList ? FActionList->IndexOf(this) : -1;
}

void TContainedAction::SetIndex(int Value) {
    if (FActionList) FActionList->MoveAction(this, Value);
}

TComponent* TContainedAction::GetParentComponent() const {
    return FActionList;
}

// A parent of another type is ignored and the present list kept; null takes the action out of its
// list.
void TContainedAction::SetParentComponent(TComponent* Value) {
    if (auto* List = dynamic_cast<TCustomActionList*>(Value))
        SetActionList(List);
    else if (!Value)
        SetActionList(nullptr);
}

// ---- TCustomAction ----

TCustomAction::TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}

const TPropertyTable& TCustomAction::ClassProperties() {
    static const TPropertyTable Table = [] {
        using C = TCustomAction;
        // Starts from the table of TContainedAction, so Category is included.
        TPropertyTable T(&TContainedAction::ClassProperties());
        T.String<C>("Caption", &C::Caption, &C::SetCaption);
        T.Boolean<C>("Checked", &C::Checked, &C::SetChecked, false);
        T.Boolean<C>("Enabled", &C::Enabled, &C::SetEnabled, true);
        T.Integer<C>("HelpContext", &C::HelpContext, &C::SetHelpContext, 0);
        T.String<C>("Hint", &C::Hint, &C::SetHint);
        T.Integer<C>("ImageIndex", &C::ImageIndex, &C::SetImageIndex, -1);
        T.Integer<C>("ShortCut", &C::ShortCut, &C::SetShortCut, 0);
        T.Boolean<C>("Visible", &C::Visible, &C::SetVisible, true);
        return T;
    }();
    return Table;
}

bool TCustomAction::Execute() {
    // Gives the OnUpdate handlers a chance to set Enabled just before it is tested, so a stale
    // state does not decide. A disabled action returns false.
    Update();
    return FEnabled && TContainedAction::Execute();
}

// Every setter tells the links first, so a client can still compare its own value with the old
// one of the action to see whether it follows the property.
#define CUSTOM_ACTION_SETTER(Name, Type, Field)                                                    \
    void TCustomAction::Set##Name(Type Value) {                                                    \
        if (Value == Field) return;                                                                \
        ForEachClient([&](TBasicActionLink* L) {                                                   \
            if (auto* Link = dynamic_cast<TActionLink*>(L)) Link->Set##Name(Value);                \
        });                                                                                        \
        Field = Value;                                                                             \
        Change();                                                                                  \
    }
// In each setter an equal value returns before anything is told. The cast passes over links that
// are not a TActionLink, which lack these setters.
CUSTOM_ACTION_SETTER(Caption, const std::string&, FCaption)
CUSTOM_ACTION_SETTER(Checked, bool, FChecked)
CUSTOM_ACTION_SETTER(Enabled, bool, FEnabled)
CUSTOM_ACTION_SETTER(HelpContext, int, FHelpContext)
CUSTOM_ACTION_SETTER(Hint, const std::string&, FHint)
CUSTOM_ACTION_SETTER(ImageIndex, int, FImageIndex)
CUSTOM_ACTION_SETTER(ShortCut, TShortCut, FShortCut)
CUSTOM_ACTION_SETTER(Visible, bool, FVisible)
#undef CUSTOM_ACTION_SETTER

void TCustomAction::AssignTo(TPersistent* Dest) {
    // Copies through the setters of the target so that its own links and OnChange hear of each
    // difference. Category and list membership are not copied. Any other kind of target goes to
    // the inherited method.
    auto* D = dynamic_cast<TCustomAction*>(Dest);
    if (!D) return TContainedAction::AssignTo(Dest);
    D->SetCaption(FCaption);
    D->SetChecked(FChecked);
    D->SetEnabled(FEnabled);
    D->SetHelpContext(FHelpContext);
    D->SetHint(FHint);
    D->SetImageIndex(FImageIndex);
    D->SetShortCut(FShortCut);
    D->SetVisible(FVisible);
    D->SetOnExecute(OnExecute());
}

// ---- TActionLink ----

bool TActionLink::ActionIsCustom() const {
    // With no action the cast gives null as well, so an unattached link reports nothing as linked.
    return dynamic_cast<TCustomAction*>(FAction) != nullptr;
}
// This and the following answers depend on the type of the action alone; the client's present
// value is not compared here.
bool TActionLink::IsCaptionLinked() {
    return ActionIsCustom();
}
bool TActionLink::IsCheckedLinked() {
    return ActionIsCustom();
}
bool TActionLink::IsEnabledLinked() {
    return ActionIsCustom();
}
bool TActionLink::IsHelpContextLinked() {
    return ActionIsCustom();
}
bool TActionLink::IsHintLinked() {
    return ActionIsCustom();
}
bool TActionLink::IsImageIndexLinked() {
    return ActionIsCustom();
}
bool TActionLink::IsShortCutLinked() {
    return ActionIsCustom();
}
bool TActionLink::IsVisibleLinked() {
    return ActionIsCustom();
}
bool TActionLink::IsOnExecuteLinked() {
    return ActionIsCustom();
}

// ---- TCustomActionList ----

TCustomActionList::TCustomActionList(TComponent* AOwner)
    : TComponent(AOwner), FImageChangeLink(std::make_unique<TChangeLink>()) {
    // Passes a change in the image list on as a change of this list. The link is a member, so the
    // captured pointer does not outlive the list.
    FImageChangeLink->OnChange = [this](TObject*) { Change(); };
}

// Deletes all actions still in the list, whoever owns them. Destroying comes first because
// RemoveAction and SetImages look at csDestroying and then do not call OnChange.
TCustomActionList::~TCustomActionList() {
    Destroying();
    // Each action removes itself from the list as it goes.
    while (FActions.Count() > 0)
        delete FActions.Last();
    // Done while FImageChangeLink still exists, since the link has to be unregistered from the
    // image list.
    SetImages(nullptr);
}

const TPropertyTable& TCustomActionList::ClassProperties() {
    static const TPropertyTable Table = [] {
        using C = TCustomActionList;
        TPropertyTable T(&TComponent::ClassProperties());
        T.Reference<C, TCustomImageList>("Images", &C::Images, &C::SetImages);
        return T;
    }();
    return Table;
}

void TCustomActionList::SetImages(TCustomImageList* Value) {
    // FollowImageList moves both link and free notification; false means the same list was set
    // again, so there is nothing to report.
    if (!FollowImageList(this, FImages, Value, FImageChangeLink.get())) return;
    if (!ComponentState().Contains(csDestroying)) Change();
}

void TCustomActionList::AddAction(TContainedAction* Action) {
    if (!Action || IndexOf(Action) >= 0) return;
    // Added before SetActionList is called: that call comes back to AddAction, finds the action
    // present and stops. If the action was in another list, SetActionList also removes it there.
    FActions.Add(Action);
    Action->SetActionList(this);
    Action->FreeNotification(this);
    Change();
}

void TCustomActionList::RemoveAction(TContainedAction* Action) {
    // A negative result means the action was not here. This also ends the nested call that
    // SetActionList(nullptr) makes below.
    if (FActions.Remove(Action) < 0) return;
    // Skipped when SetActionList started the removal, as the action then already points elsewhere
    // and must keep its new list.
    if (Action->ActionList() == this) Action->SetActionList(nullptr);
    Action->RemoveFreeNotification(this);
    if (!ComponentState().Contains(csDestroying)) Change();
}

void TCustomActionList::MoveAction(TContainedAction* Action, int Index) {
    int Current = IndexOf(Action);
    if (Current < 0) return;
    // Out of range goes to the nearest end: among three actions, 10 becomes 2 and -1 becomes 0.
    // The action was found, so the count is at least 1 and the bounds are valid.
    Index = std::clamp(Index, 0, FActions.Count() - 1);
    if (Index == Current) return;
    FActions.Move(Current, Index);
    Change();
}

void TCustomActionList::ActionChanged(TContainedAction* Action) {
    // Ignores actions that are not in this list.
    if (IndexOf(Action) >= 0) Change();
}

// Handled starts as false, so without a handler, or with one that leaves it alone, the action goes
// on to its own.
bool TCustomActionList::ExecuteAction(TBasicAction* Action) {
    bool Handled = false;
    if (OnExecute) OnExecute(Action, Handled);
    return Handled;
}

bool TCustomActionList::UpdateAction(TBasicAction* Action) {
    bool Handled = false;
    if (OnUpdate) OnUpdate(Action, Handled);
    return Handled;
}

// Runs the action that has this shortcut and returns whether the key was used up. The first match
// decides: if it is disabled or hidden the result is false, and later actions with the same key
// are not tried.
bool TCustomActionList::IsShortCut(TShortCut ShortCut) {
    // 0 stands for no shortcut and would match any action that has none.
    if (ShortCut == 0) return false;
    for (TContainedAction* A : FActions) {
        auto* Action = dynamic_cast<TCustomAction*>(A);
        if (!Action || Action->ShortCut() != ShortCut) continue;
        // Brings Enabled and Visible up to date before they are tested.
        Action->Update();
        if (!Action->Enabled() || !Action->Visible()) return false;
        Action->Execute();
        // True even if Execute found no handler. Returning at once also means the loop does not go
        // on over a list that the handler may have changed.
        return true;
    }
    return false;
}

// Reports just the actions owned by Root, in list order; those owned by another component are left
// to that owner.
void TCustomActionList::GetChildren(const std::function<void(TComponent*)>& Proc,
                                    TComponent* Root) {
    for (TContainedAction* A : FActions)
        if (A->Owner() == Root) Proc(A);
}

void TCustomActionList::Change() {
    if (OnChange) OnChange(this);
}

// Something this list points to is being freed. Going through SetImages and RemoveAction clears
// the link and the notification along with the pointer.
void TCustomActionList::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FImages)
        SetImages(nullptr);
    else if (auto* A = dynamic_cast<TContainedAction*>(AComponent))
        RemoveAction(A);
}

namespace {
// Registers both classes during static initialisation; the variable exists to make the call
// happen.
const bool Registered = (RegisterClasses<TAction, TActionList>(), true);
}

#endif

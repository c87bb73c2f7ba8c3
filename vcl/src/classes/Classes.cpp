/*
 * Implements component ownership, published property tables and a registry that maps class names
 * to factories. Insert and Remove change an owner's list, while InsertComponent and
 * RemoveComponent wrap them with checks and notifications. Components linked without ownership
 * register through FreeNotification, so each hears of the other's destruction. Property tables
 * chain from derived to base class and are searched by name, ignoring case. State flags such as
 * csLoading and csDestroying tell code called during a phase what is going on. Class registrations
 * can be recorded and later undone in reverse.
 */
#include "vcl/Classes.h"
#include "vcl/GdiGuards.h"

#include <cxxabi.h>

#include <algorithm>
#include <map>

std::string ClassNameOf(const std::type_info& Type) {
    int Status = 0;
    // __cxa_demangle returns a malloc buffer, hence std::free as the deleter. If it fails the raw
    // type name is used. The scope is then cut off, so vcl::TButton becomes TButton.
    std::unique_ptr<char, decltype(&std::free)> Demangled(
        abi::__cxa_demangle(Type.name(), nullptr, nullptr, &Status), &std::free);
    std::string Name = Status == 0 && Demangled ? Demangled.get() : Type.name();
    std::size_t Scope = Name.rfind("::");
    return Scope == std::string::npos ? Name : Name.substr(Scope + 2);
}

// ---- TBits ----

void TBits::SetSize(int Value) {
    if (Value < 0) throw EBitsError(SBitsIndexError);
    Bits.resize(Value);
}

bool TBits::Get(int Index) const {
    if (Index < 0) throw EBitsError(SBitsIndexError);
    // Reading past the end gives false instead of an error, matching Set, which grows the array
    // with cleared bits up to the index.
    return Index < Size() && Bits[Index];
}

void TBits::Set(int Index, bool Value) {
    if (Index < 0) throw EBitsError(SBitsIndexError);
    if (Index >= Size()) SetSize(Index + 1);
    Bits[Index] = Value;
}

int TBits::OpenBit() const {
    auto It = std::find(Bits.begin(), Bits.end(), false);
    // With no clear bit this equals Size(), so calling Set on the result grows the array by one.
    return static_cast<int>(It - Bits.begin());
}

// ---- TPropertyTable ----

const TEnumNames TPropertyTable::BooleanNames = {"False", "True"};

TPropInfo& TPropertyTable::Add(const char* Name, TPropKind Kind) {
    TPropInfo& P = Own.emplace_back();
    P.Name = Name;
    P.Kind = Kind;
    return P;
}

bool TPropertyTable::IsUnpublished(std::string_view Name) const {
    return std::any_of(Unpublished.begin(), Unpublished.end(),
                       [&](const std::string& U) { return SameText(U, Name); });
}

const TPropInfo* TPropertyTable::Find(std::string_view Name) const {
    for (const TPropertyTable* T = this; T; T = T->Inherited) {
        for (const TPropInfo& P : T->Own)
            if (SameText(P.Name, Name)) return &P;
        // Checked after the class's own entries, so a class can hide an inherited property and
        // still publish its own of that name; tables further up the chain are not asked.
        if (T->IsUnpublished(Name)) return nullptr;
    }
    return nullptr;
}

std::vector<const TPropInfo*> TPropertyTable::All() const {
    std::vector<const TPropInfo*> Result = Inherited ? Inherited->All() : std::vector<const TPropInfo*>{};
    std::erase_if(Result, [this](const TPropInfo* P) { return IsUnpublished(P->Name); });
    for (const TPropInfo& P : Own) {
        // A derived class may republish a property with a new default: it takes the old place.
        auto Same = std::find_if(Result.begin(), Result.end(),
                                 [&](const TPropInfo* Q) { return SameText(Q->Name, P.Name); });
        if (Same != Result.end())
            *Same = &P;
        else
            Result.push_back(&P);
    }
    return Result;
}

// ---- TPersistent ----

const TPropertyTable& TPersistent::ClassProperties() {
    static const TPropertyTable Table;
    return Table;
}

void TPersistent::Assign(TPersistent* Source) {
    if (!Source) throw EConvertError(SAssignError, {"nil", ClassName()});
    // The source does the copying through its AssignTo. A class that cannot handle this target
    // falls back to the base AssignTo, which throws with both class names.
    Source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* Dest) {
    throw EConvertError(SAssignError, {ClassName(), Dest->ClassName()});
}

void TPersistent::DefineProperties(TFiler*) {}

// ---- TComponent ----

TComponent::TComponent(TComponent* AOwner) {
    // Derived constructors have not run yet: the owner's Notification sees a bare TComponent whose
    // name is still empty, so the duplicate check has nothing to compare.
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    // The order matters: the flag goes up through the owned tree first, then linked components
    // drop their references, then owned ones are deleted, and last the owner is told while this
    // object is still in its list.
    Destroying();
    NotifyFreeNotifiesOfRemoval();
    DestroyComponents();
    if (FOwner) FOwner->RemoveComponent(this);
}

const TPropertyTable& TComponent::ClassProperties() {
    static const TPropertyTable Table = [] {
        TPropertyTable T(&TPersistent::ClassProperties());
        // The name is written in the object block's header, not as a property line.
        T.String<TComponent>("Name", &TComponent::Name, &TComponent::SetName).NeverStored();
        T.Integer<TComponent>("Tag", &TComponent::Tag, &TComponent::SetTag, 0);
        return T;
    }();
    return Table;
}

TComponent* TComponent::Components(int Index) const {
    if (Index < 0 || Index >= ComponentCount()) throw EListError(SListIndexError, {Index});
    return FComponents[Index];
}

int TComponent::GetComponentIndex() const {
    if (!FOwner) return -1;
    auto& Siblings = FOwner->FComponents;
    return static_cast<int>(std::find(Siblings.begin(), Siblings.end(), this) - Siblings.begin());
}

void TComponent::SetComponentIndex(int Value) {
    if (!FOwner) return;
    auto& Siblings = FOwner->FComponents;
    int Current = GetComponentIndex();
    Value = std::clamp(Value, 0, static_cast<int>(Siblings.size()) - 1);
    if (Value == Current) return;
    // Value is the final position because the component is taken out first: moving A to 2 in A B C
    // D leaves B C D, then gives B C A D.
    Siblings.erase(Siblings.begin() + Current);
    Siblings.insert(Siblings.begin() + Value, this);
}

TComponent* TComponent::FindComponent(std::string_view AName) const {
    // Unnamed components share the empty name, so a search for it must find none; otherwise
    // clearing a name could count as a duplicate.
    if (AName.empty()) return nullptr;
    for (TComponent* C : FComponents)
        if (SameText(C->FName, AName)) return C;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
    // The checks run before Insert, so a throw leaves the list and the owner pointer as they were.
    // The empty current name makes a component that already has a name be checked against its new
    // siblings.
    AComponent->ValidateContainer(this);
    ValidateRename(AComponent, "", AComponent->FName);
    ValidateInsert(AComponent);
    Insert(AComponent);
    if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    ValidateRename(AComponent, AComponent->FName, "");
    // Sent while the component is still in the list, so it and its siblings hear of the removal
    // before the link is cut.
    Notification(AComponent, opRemove);
    Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
    std::erase(FComponents, AComponent);
    AComponent->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
    // Each owned component takes itself out of the list as it goes.
    while (!FComponents.empty()) {
        TComponent* Last = FComponents.back();
        // Clearing FOwner before the delete keeps the destructor from calling RemoveComponent
        // here. The last entry is read afresh each round, as a destructor may remove further
        // siblings.
        Remove(Last);
        delete Last;
    }
}

void TComponent::Destroying() {
    if (FComponentState.Contains(csDestroying)) return;
    FComponentState.Include(csDestroying);
    for (TComponent* C : FComponents) C->Destroying();
}

void TComponent::SetName(const std::string& NewName) {
    // Compared with case, so Button1 can become BUTTON1; ValidateRename ignores case and lets that
    // pass.
    if (FName == NewName) return;
    if (!NewName.empty() && !IsValidIdent(NewName)) throw EComponentError(SInvalidName, {NewName});
    if (FOwner)
        FOwner->ValidateRename(this, FName, NewName);
    else
        ValidateRename(nullptr, FName, NewName);
    FName = NewName;
}

void TComponent::ValidateRename(TComponent* AComponent, const std::string& CurName,
                                const std::string& NewName) {
    if (AComponent && !SameText(CurName, NewName)) {
        TComponent* Existing = FindComponent(NewName);
        if (Existing && Existing != AComponent) throw EComponentError(SDuplicateName, {NewName});
    }
}

void TComponent::ValidateInsert(TComponent*) {}

void TComponent::ValidateContainer(TComponent*) {}

void TComponent::SetComponentStateFlag(TComponentStateFlag Flag, bool On) {
    if (On)
        FComponentState.Include(Flag);
    else
        FComponentState.Exclude(Flag);
}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
    SetComponentStateFlag(csDesigning, Value);
    if (SetChildren)
        for (TComponent* C : FComponents) C->SetDesigning(Value);
}

void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
        // Added before the mirrored call: that call comes back here, finds the entry and so ends
        // the recursion, with both lists naming each other.
        FFreeNotifies.push_back(AComponent);
        AComponent->FreeNotification(this);
    }
    FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    RemoveNotification(AComponent);
    if (AComponent) AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
    std::erase(FFreeNotifies, AComponent);
    if (FFreeNotifies.empty()) FComponentState.Exclude(csFreeNotification);
}

void TComponent::NotifyFreeNotifiesOfRemoval() {
    // Each notified component forgets us in its own list and ours, so the list shrinks.
    while (!FFreeNotifies.empty()) {
        TComponent* Other = FFreeNotifies.back();
        // Both entries are gone before the handler runs, so the RemoveFreeNotification in the base
        // Notification finds nothing left to undo.
        FFreeNotifies.pop_back();
        Other->RemoveNotification(this);
        Other->Notification(this, opRemove);
    }
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
    // Owned components hear of every insertion and removal among their siblings; a handler
    // may delete components, so the index is re-checked against the list each step.
    for (int i = ComponentCount() - 1; i >= 0; --i) {
        // If fewer components remain than the index assumes, go on from the end: at i = 3 with 2
        // left, i becomes 2 and the loop step brings it to 1, the last one.
        if (i >= ComponentCount()) {
            i = ComponentCount();
            continue;
        }
        FComponents[i]->Notification(AComponent, Operation);
    }
}

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::GetChildren(const std::function<void(TComponent*)>&, TComponent*) {}

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

void TComponent::BeginLoading() {
    FComponentState.Include(csLoading);
}

void TComponent::AbandonLoading() {
    FComponentState.Exclude(csReading);
    FComponentState.Exclude(csLoading);
}

void TComponent::Reading(const std::function<void()>& Body) {
    WhileFlagged(csReading, Body);
}

void TComponent::Writing(const std::function<void()>& Body) {
    WhileFlagged(csWriting, Body);
}

void TComponent::WhileFlagged(TComponentStateFlag Flag, const std::function<void()>& Body) {
    FComponentState.Include(Flag);
    // Runs on exceptions too, so a failed read or write does not leave the flag up.
    TScopeExit Lowered([this, Flag] { FComponentState.Exclude(Flag); });
    Body();
}

// ---- class registry ----

namespace {
std::map<std::string, TComponentClass, std::less<>>& ClassRegistry() {
    // Built on first use, so registrations made by static initialisers in other files find it
    // ready.
    static std::map<std::string, TComponentClass, std::less<>> Registry;
    return Registry;
}
std::vector<TRegisteredClass>* Recording = nullptr;
} // namespace

void RegisterClass(const std::string& ClassName, TComponentClass Factory) {
    auto& Registry = ClassRegistry();
    const std::string Key = UpperCase(ClassName);
    if (Recording) {
        auto It = Registry.find(Key);
        // Keeps what the name meant before the change; an empty Replaced means that it was new.
        Recording->push_back({Key, It == Registry.end() ? std::nullopt
                                                        : std::optional(It->second)});
    }
    Registry[Key] = std::move(Factory);
}

TClassRegistrations::TClassRegistrations(std::vector<TRegisteredClass>& Into)
    : FPrevious(Recording) {
    // Recordings nest: the inner one takes over until its destructor puts the previous one back.
    // Into must outlive this object.
    Recording = &Into;
}

TClassRegistrations::~TClassRegistrations() {
    Recording = FPrevious;
}

void RevertClassRegistrations(const std::vector<TRegisteredClass>& Registered) {
    auto& Registry = ClassRegistry();
    // Newest first, since a name may occur twice: registering F and then G records nothing and
    // then F, so undoing restores F and then erases the name.
    for (auto It = Registered.rbegin(); It != Registered.rend(); ++It) {
        if (It->Replaced)
            Registry[It->ClassName] = *It->Replaced;
        else
            Registry.erase(It->ClassName);
    }
}

void UnRegisterClass(std::string_view ClassName) {
    ClassRegistry().erase(UpperCase(ClassName));
}

const TComponentClass* GetClass(std::string_view ClassName) {
    auto& Registry = ClassRegistry();
    auto It = Registry.find(UpperCase(ClassName));
    // Points into the map: registering the name again changes what it refers to, and unregistering
    // it leaves the pointer dangling.
    return It == Registry.end() ? nullptr : &It->second;
}

const TComponentClass& FindClass(std::string_view ClassName) {
    if (const TComponentClass* Found = GetClass(ClassName)) return *Found;
    throw EClassNotFound(SClassNotFound, {ClassName});
}

bool IsIdentStart(char C) {
    // Bytes from 0x80 up are accepted so that UTF-8 letters pass undecoded; the cast is needed
    // where char is signed.
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_' ||
           static_cast<unsigned char>(C) >= 0x80;
}

// Dots are refused, since in references they separate an owner from its component.
bool IsValidIdent(std::string_view Ident) {
    if (Ident.empty() || !IsIdentStart(Ident[0])) return false;
    return std::all_of(Ident.begin(), Ident.end(),
                       [&](char C) { return IsIdentStart(C) || (C >= '0' && C <= '9'); });
}

/*
 * Keeps two process-wide registries, component classes for the palette and package descriptions,
 * both tagged with the module that registered them. A TRegistrationScope names that module for the
 * calls made while it lives; UnregisterModule later removes what was filed under it. The palette
 * queries return copies built afresh from the class list, in order of registration.
 */
#include "vcl/Design.h"

#include "vcl/Consts.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <map>

namespace {

struct TRegisteredComponent {
    std::string Page;
    TComponentClassInfo Class;
    HMODULE Module;
};

// Never freed: packages may still unregister while the program ends.
std::vector<TRegisteredComponent>& Components() {
    static auto* List = new std::vector<TRegisteredComponent>;
    return *List;
}

std::map<HMODULE, TPackageDescription>& Packages() {
    static auto* Map = new std::map<HMODULE, TPackageDescription>;
    return *Map;
}

// Null while no scope is open; registrations then count as the program's own.
HMODULE CurrentModule = nullptr;

// The pointer leads into the vector, so it holds only until the next registration or removal.
const TRegisteredComponent* FindComponentClass(const std::string& ClassName) {
    const auto& List = Components();
    auto It = std::find_if(List.begin(), List.end(), [&](const TRegisteredComponent& C) {
        return SameText(C.Class.ClassName, ClassName);
    });
    return It == List.end() ? nullptr : &*It;
}

// True when Class is already where this call would put it; raises when it may not go there.
bool AlreadyRegistered(const std::string& Page, const TComponentClassInfo& Class, HMODULE Module,
                       const std::vector<TComponentClassInfo>& Earlier) {
    if (!IsValidIdent(Class.ClassName) || !Class.Create)
        throw EInvalidOperation(SInvalidPaletteClass, {Class.ClassName});
    if (const TRegisteredComponent* Found = FindComponentClass(Class.ClassName)) {
        if (Found->Page == Page && Found->Module == Module) return true;
        throw EInvalidOperation(SPaletteClassExists, {Class.ClassName, Found->Page});
    }
    // Catches a name given twice in one call, which the registry does not hold yet.
    return std::any_of(Earlier.begin(), Earlier.end(), [&](const TComponentClassInfo& E) {
        return SameText(E.ClassName, Class.ClassName);
    });
}

TPaletteEntry EntryOf(const TRegisteredComponent& C, int Order) {
    return {C.Page, C.Class, Order, UpperCase(C.Class.ClassName), C.Module};
}

} // namespace

// Scopes nest: the module found here comes back when this scope ends.
TRegistrationScope::TRegistrationScope(HMODULE Module) : FPrevious(CurrentModule) {
    CurrentModule = Module;
}

TRegistrationScope::~TRegistrationScope() {
    CurrentModule = FPrevious;
}

HMODULE RegistrationModule() {
    return CurrentModule ? CurrentModule : GetModuleHandleA(nullptr);
}

void RegisterComponents(const std::string& Page, const std::vector<TComponentClassInfo>& Classes) {
    if (Page.empty()) throw EInvalidOperation(SEmptyPalettePage);
    const HMODULE Module = RegistrationModule();
    // Classes are checked before the first is registered. If the third of three is invalid, the
    // exception leaves the first two unregistered as well.
    std::vector<TComponentClassInfo> Added;
    for (const TComponentClassInfo& Class : Classes)
        if (!AlreadyRegistered(Page, Class, Module, Added)) Added.push_back(Class);
    for (const TComponentClassInfo& Class : Added) {
        RegisterClass(Class.ClassName, Class.Create);
        Components().push_back({Page, Class, Module});
    }
}

void RegisterPackage(const TPackageDescription& Package) {
    Packages()[RegistrationModule()] = Package;
}

void UnregisterModule(HMODULE Module) {
    auto& List = Components();
    // Names are withdrawn from streaming while the list still holds them; erasing first would lose
    // them.
    for (const TRegisteredComponent& C : List)
        if (C.Module == Module) UnRegisterClass(C.Class.ClassName);
    std::erase_if(List, [&](const TRegisteredComponent& C) { return C.Module == Module; });
    Packages().erase(Module);
}

std::vector<TPaletteEntry> PaletteEntries() {
    std::vector<TPaletteEntry> Result;
    // Positions count from 0 within a page: classes registered on pages X, Y, X get 0, 0 and 1.
    std::map<std::string, int> NextOrder;
    for (const TRegisteredComponent& C : Components())
        Result.push_back(EntryOf(C, NextOrder[C.Page]++));
    return Result;
}

std::vector<TPaletteEntry> PalettePage(const std::string& Page) {
    std::vector<TPaletteEntry> Result;
    for (TPaletteEntry& E : PaletteEntries())
        if (E.Page == Page) Result.push_back(std::move(E));
    return Result;
}

// Pages appear in the order of their first component; a sorted set would lose that.
std::vector<std::string> PalettePages() {
    std::vector<std::string> Result;
    for (const TRegisteredComponent& C : Components())
        if (std::find(Result.begin(), Result.end(), C.Page) == Result.end())
            Result.push_back(C.Page);
    return Result;
}

// The pointer stays good until the module is unregistered; describing the package again overwrites
// it in place.
const TPackageDescription* FindPackage(HMODULE Module) {
    auto It = Packages().find(Module);
    return It == Packages().end() ? nullptr : &It->second;
}

#pragma once
// The designer's side of component packages: the palette pages with their components and the
// descriptions of the loaded packages. Everything is recorded for the module that registered it,
// so that unloading a package takes its entries, and its classes, away again. Used on the
// user-interface thread only, like the designer that loads the packages.
#include "vcl/Classes.h"

#include <windows.h>

#include <string>
#include <vector>

// A class as the palette knows it: its name and how to create one.
struct TComponentClassInfo {
    std::string ClassName;
    TComponentClass Create;
};
template <class T> TComponentClassInfo ComponentClass() {
    return {ClassNameOf<T>(), [](TComponent* Owner) -> TComponent* { return new T(Owner); }};
}

struct TPaletteEntry {
    std::string Page;
    TComponentClassInfo Class;
    int Order = 0;         // position on its page, from 0, in registration order
    std::string ImageName; // bitmap resource of the palette button: the class name in capitals
    HMODULE Module = nullptr;
};

struct TPackageDescription {
    std::string Name;
    std::string Description;
    bool DesignTimeOnly = false;
    std::vector<std::string> Requires;
};

// While a scope lives, registrations are recorded for Module: the host opens one around the
// Register call of a package it loaded. Scopes nest; outside every scope registrations belong
// to the program itself.
class TRegistrationScope {
public:
    explicit TRegistrationScope(HMODULE Module);
    ~TRegistrationScope();
    TRegistrationScope(const TRegistrationScope&) = delete;
    TRegistrationScope& operator=(const TRegistrationScope&) = delete;

private:
    HMODULE FPrevious;
};
HMODULE RegistrationModule();

// Adds Classes, in order, after the components already on page Page and registers them for
// streaming. A class already on that page for the same module is left where it is; a class on
// another page or of another module, an empty page name or an invalid class raise
// EInvalidOperation, and then nothing of the call is registered.
void RegisterComponents(const std::string& Page, const std::vector<TComponentClassInfo>& Classes);
// Records the description of the registering module's package, replacing an earlier one.
void RegisterPackage(const TPackageDescription& Package);
// Forgets Module's palette entries, takes their classes out of the class registry and drops its
// package description. A module that registered nothing is no error.
void UnregisterModule(HMODULE Module);

// In registration order; PalettePages in the order the pages first appeared.
std::vector<TPaletteEntry> PaletteEntries();
std::vector<TPaletteEntry> PalettePage(const std::string& Page);
std::vector<std::string> PalettePages();
// nullptr when Module registered no description.
const TPackageDescription* FindPackage(HMODULE Module);

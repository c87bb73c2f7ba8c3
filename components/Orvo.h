#pragma once
// The package unit of Orvo40 and Orvo30: puts the package's components on the designer's palette.
#include "vcl/Classes.h"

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
};

// Adds Classes, in order, to the palette page Page and registers them for streaming.
void RegisterComponents(const std::string& Page, const std::vector<TComponentClassInfo>& Classes);
// Everything registered so far, in registration order.
const std::vector<TPaletteEntry>& PaletteEntries();

// Called by the designer once the package is loaded.
void Register();

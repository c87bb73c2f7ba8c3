#pragma once
// Component packages: what a package DLL tells about itself, the entry points it exports, and
// how a host (the palette host, a test) loads one, runs its registration and unloads it again.
//
// A package's own unit describes it with a TPackageInfo and exports the entry points with
// VCL_PACKAGE_ENTRY_POINTS(FunctionReturningTheInfo). The host's LoadPackage then runs the
// units' initialisation in dependency order and their Register procedures with registrations
// recorded for the DLL; UnloadPackage takes the palette entries away, runs the finalisations
// in reverse order and frees the DLL.
#include "vcl/Design.h"
#include "vcl/SysUtils.h"

#include <windows.h>

#include <string>
#include <vector>

struct TPackageUnit {
    std::string Name{};
    // Units of the same package that are initialised before this one; other names (the class
    // library's units) are not the package's to initialise.
    std::vector<std::string> Uses{};
    void (*Initialization)() = nullptr;
    void (*Finalization)() = nullptr;
    // Puts the unit's components on the palette.
    void (*Register)() = nullptr;
};

struct TPackageInfo {
    TPackageDescription Package;
    std::vector<TPackageUnit> Units; // in the order the package records them
};

class EPackageError : public Exception {
public:
    using Exception::Exception;
};

// The units in the order they are initialised: each after the units it uses, otherwise in the
// order the package records them. A cycle of uses is broken where it closes.
std::vector<const TPackageUnit*> InitializationOrder(const TPackageInfo& Info);
// What the entry points do: initialisations in InitializationOrder, finalisations in reverse.
void InitializePackage(const TPackageInfo& Info);
void FinalizePackage(const TPackageInfo& Info);

// Runs the units' Register procedures in the order the package records them.
void RegisterPackageUnits(const TPackageInfo& Info);

// The name of the class library a package of this edition requires: "vcl40" or "vcl30".
std::string ClassLibraryPackageName();

// ---- the host's side ----

// Loads the package DLL FileName, initialises it and runs its units' Register procedures.
// EPackageError when the file cannot be loaded, is not a package, is loaded already, was built
// for the other edition of the class library or fails to register; the DLL is then unloaded
// again and nothing of it stays registered.
HMODULE LoadPackage(const std::string& FileName);
// Removes Module's palette entries and package description, finalises and frees it. Components
// of its classes must be gone by then. EPackageError when Module is not a loaded package.
void UnloadPackage(HMODULE Module);
// The packages LoadPackage loaded, in loading order.
std::vector<HMODULE> LoadedPackages();
// Module's package information; nullptr when Module is not a loaded package.
const TPackageInfo* LoadedPackageInfo(HMODULE Module);

// ---- the package's side ----

using TPackageInfoFunction = const TPackageInfo* (*)();

// The names under which a package exports its entry points.
inline constexpr const char* PackageInfoEntryPoint = "GetPackageInfoTable";
inline constexpr const char* PackageInitializeEntryPoint = "Initialize";
inline constexpr const char* PackageFinalizeEntryPoint = "Finalize";

#define VCL_PACKAGE_ENTRY_POINTS(InfoFunction)                                                     \
    extern "C" __declspec(dllexport) const TPackageInfo* GetPackageInfoTable() {                   \
        return &InfoFunction();                                                                    \
    }                                                                                              \
    extern "C" __declspec(dllexport) void Initialize() {                                           \
        InitializePackage(InfoFunction());                                                         \
    }                                                                                              \
    extern "C" __declspec(dllexport) void Finalize() {                                             \
        FinalizePackage(InfoFunction());                                                           \
    }

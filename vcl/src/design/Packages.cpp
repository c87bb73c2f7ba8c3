/*
 * Loads package DLLs, starts and registers their units, and undoes both on unloading. LoadPackage
 * checks the entry points and the edition before it initializes the units and registers them under
 * their module; only a package that passes all of this joins the loaded list. UnloadPackage works
 * backwards: palette entries go first, then the units are finalized, the streaming registry is put
 * back and the DLL is freed.
 */
#include "vcl/Packages.h"

#include "vcl/Consts.h"
#include "vcl/GdiGuards.h"

#include <algorithm>
#include <functional>

namespace {

using TEntryPoint = void (*)();

// Info and Finalize come from the DLL, so neither may be used after FreeLibrary.
struct TLoadedPackage {
    HMODULE Module;
    const TPackageInfo* Info;
    TEntryPoint Finalize;
    // What the units' start-up registered for streaming, taken back before the code goes.
    std::vector<TRegisteredClass> StreamedClasses;
};

// Puts the class registry back and frees the DLL.
void Release(HMODULE Module, const std::vector<TRegisteredClass>& StreamedClasses) {
    // Goes before FreeLibrary, while the registered classes still have their code in memory.
    RevertClassRegistrations(StreamedClasses);
    FreeLibrary(Module);
}

// Never freed: a package may be unloaded while the program ends.
std::vector<TLoadedPackage>& Loaded() {
    static auto* List = new std::vector<TLoadedPackage>;
    return *List;
}

std::vector<TLoadedPackage>::iterator FindLoaded(HMODULE Module) {
    return std::find_if(Loaded().begin(), Loaded().end(),
                        [&](const TLoadedPackage& P) { return P.Module == Module; });
}

// Null when the DLL lacks the export, which is how LoadPackage recognizes a DLL that is no
// package.
template <class T> T EntryPoint(HMODULE Module, const char* Name) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(Module, Name)));
}

std::string JoinedRequires(const TPackageDescription& Package) {
    std::string Result;
    for (const std::string& R : Package.Requires)
        Result += (Result.empty() ? "" : ", ") + R;
    return Result;
}

// A package must require this library's own package by name, regardless of case.
void CheckEdition(const TPackageDescription& Package) {
    const std::string Own = ClassLibraryPackageName();
    const bool Matches = std::any_of(Package.Requires.begin(), Package.Requires.end(),
                                     [&](const std::string& R) { return SameText(R, Own); });
    if (!Matches)
        throw EPackageError(SPackageEdition, {Package.Name, JoinedRequires(Package), Own});
}

void RegisterUnits(HMODULE Module, const TPackageInfo& Info) {
    // The scope covers both calls, so the description and the components are filed under this
    // module and not under the program.
    TRegistrationScope Scope(Module);
    RegisterPackage(Info.Package);
    RegisterPackageUnits(Info);
}

} // namespace

std::vector<const TPackageUnit*> InitializationOrder(const TPackageInfo& Info) {
    std::vector<const TPackageUnit*> Order;
    std::vector<const TPackageUnit*> Visiting;
    std::function<void(const TPackageUnit&)> Visit = [&](const TPackageUnit& Unit) {
        auto Seen = [&](const std::vector<const TPackageUnit*>& List) {
            return std::find(List.begin(), List.end(), &Unit) != List.end();
        };
        // A unit joins Order after the units it uses: A using B using C gives C, B, A. Visiting
        // breaks circles: if A and B use each other, the visit from A gives B, A. Names found
        // outside the package are passed over.
        if (Seen(Order) || Seen(Visiting)) return;
        Visiting.push_back(&Unit);
        for (const std::string& Name : Unit.Uses) {
            auto Used = std::find_if(Info.Units.begin(), Info.Units.end(),
                                     [&](const TPackageUnit& U) { return SameText(U.Name, Name); });
            if (Used != Info.Units.end()) Visit(*Used);
        }
        Visiting.pop_back();
        Order.push_back(&Unit);
    };
    for (const TPackageUnit& Unit : Info.Units)
        Visit(Unit);
    return Order;
}

void InitializePackage(const TPackageInfo& Info) {
    for (const TPackageUnit* Unit : InitializationOrder(Info))
        if (Unit->Initialization) Unit->Initialization();
}

void FinalizePackage(const TPackageInfo& Info) {
    // Worked out again from the same data, so walking it backwards finalizes a unit before the
    // units it uses.
    const std::vector<const TPackageUnit*> Order = InitializationOrder(Info);
    for (auto It = Order.rbegin(); It != Order.rend(); ++It)
        if ((*It)->Finalization) (*It)->Finalization();
}

void RegisterPackageUnits(const TPackageInfo& Info) {
    for (const TPackageUnit& Unit : Info.Units)
        if (Unit.Register) Unit.Register();
}

std::string ClassLibraryPackageName() {
    // An edition of 4 gives "vcl40".
    return "vcl" + std::to_string(VCL_EDITION) + "0";
}

HMODULE LoadPackage(const std::string& FileName) {
    std::vector<TRegisteredClass> StreamedClasses;
    HMODULE Module;
    {
        // Mapping the DLL runs its static start-up code, whose class registrations must be caught
        // as well as those made by Initialize below.
        TClassRegistrations Recording(StreamedClasses);
        Module = LoadLibraryA(FileName.c_str());
    }
    if (!Module)
        throw EPackageError(SCannotLoadPackage, {FileName, SysErrorMessage(GetLastError())});
    // Every way out but success unloads it again.
    TScopeExit Hold([&] { Release(Module, StreamedClasses); });
    auto Info = EntryPoint<TPackageInfoFunction>(Module, PackageInfoEntryPoint);
    auto Initialize = EntryPoint<TEntryPoint>(Module, PackageInitializeEntryPoint);
    auto Finalize = EntryPoint<TEntryPoint>(Module, PackageFinalizeEntryPoint);
    if (!Info || !Initialize || !Finalize) throw EPackageError(SNotAPackage, {FileName});
    // The system hands out the module already mapped; Hold takes back the extra count.
    if (FindLoaded(Module) != Loaded().end())
        throw EPackageError(SPackageLoaded, {Info()->Package.Name});
    const TPackageInfo& Package = *Info();
    // Done before Initialize, so a package for another edition has none of its units initialized.
    CheckEdition(Package.Package);
    {
        TClassRegistrations Recording(StreamedClasses);
        Initialize();
    }
    try {
        RegisterUnits(Module, Package);
    } catch (const std::exception& E) {
        // Nothing of a package that failed to register may outlive its code.
        UnregisterModule(Module);
        // Finalize runs while the DLL is still mapped; the throw that follows lets Hold free it.
        Finalize();
        throw EPackageError(SCannotLoadPackage, {FileName, E.what()});
    }
    Loaded().push_back({Module, &Package, Finalize, std::move(StreamedClasses)});
    Hold.Dismiss();
    return Module;
}

void UnloadPackage(HMODULE Module) {
    auto It = FindLoaded(Module);
    if (It == Loaded().end()) throw EPackageError(SPackageNotLoaded);
    // Taken off the list before the package's code runs, so a query made from Finalize no longer
    // finds it.
    const TLoadedPackage Package = std::move(*It);
    Loaded().erase(It);
    UnregisterModule(Module);
    Package.Finalize();
    Release(Module, Package.StreamedClasses);
}

std::vector<HMODULE> LoadedPackages() {
    std::vector<HMODULE> Result;
    for (const TLoadedPackage& P : Loaded())
        Result.push_back(P.Module);
    return Result;
}

const TPackageInfo* LoadedPackageInfo(HMODULE Module) {
    auto It = FindLoaded(Module);
    return It == Loaded().end() ? nullptr : It->Info;
}

/*
 * Describes the package to the class library and hands its two component units over for
 * registration. One table holds the description and the unit list; the designer's entry points and
 * Register both work from it.
 */
#include "Orvo.h"

#include "backup.h"
#include "veskCap.h"

namespace Orvo {

namespace {

#if VCL_EDITION >= 4
constexpr const char* OwnUnit = "Orvo";
const TPackageDescription Description{"Orvo40", "Orvo components", true, {"Vclx40", "vcl40"}};
#else
constexpr const char* OwnUnit = "Orvo30";
const TPackageDescription Description{"Orvo30", "Orvo components", true, {"vclx30", "vcl30"}};
#endif

} // namespace

const TPackageInfo& PackageInfo() {
    // Built on the first call and kept until the program ends, so the references that PackageInfo
    // and Package return stay valid.
    static const TPackageInfo Info{Description,
                                   {
                                       {.Name = OwnUnit, .Uses = {"SysInit", "backup", "veskCap"}},
                                       {.Name = "backup", .Register = RegisterBackup},
                                       {.Name = "SysInit"},
                                       {.Name = "veskCap", .Register = RegisterVeskCap},
                                   }};
    return Info;
}

const TPackageDescription& Package() {
    return PackageInfo().Package;
}

void Register() {
    RegisterPackageUnits(PackageInfo());
}

} // namespace Orvo

VCL_PACKAGE_ENTRY_POINTS(Orvo::PackageInfo)

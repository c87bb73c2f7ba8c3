#include "Orvo.h"

#include "backup.h"
#if ORVO_HAS_CAPTION
#include "veskCap.h"
#endif

namespace Orvo {

namespace {

#if ORVO_HAS_CAPTION
constexpr void (*RegisterCaption)() = RegisterVeskCap;
#else
constexpr void (*RegisterCaption)() = nullptr;
#endif

#if VCL_EDITION >= 4
constexpr const char* OwnUnit = "Orvo";
const TPackageDescription Description{"Orvo40", "Orvo components", true, {"Vclx40", "vcl40"}};
#else
constexpr const char* OwnUnit = "Orvo30";
const TPackageDescription Description{"Orvo30", "Orvo components", true, {"vclx30", "vcl30"}};
#endif

} // namespace

const TPackageInfo& PackageInfo() {
    static const TPackageInfo Info{Description,
                                   {
                                       {.Name = OwnUnit, .Uses = {"SysInit", "backup", "veskCap"}},
                                       {.Name = "backup", .Register = RegisterBackup},
                                       {.Name = "SysInit"},
                                       {.Name = "veskCap", .Register = RegisterCaption},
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

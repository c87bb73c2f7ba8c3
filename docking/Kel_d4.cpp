// The docking package's own unit: what the package holds and needs, and its entry points.
#include "KelReg.h"
#include "vcl/Packages.h"

namespace {

// Describes the package as one table, built at the first call and shared by later ones, which the
// entry points at the end of the file read through this function. Each unit is listed with the
// units it uses, and every name in a Uses list has an entry of its own. Only KelReg carries a
// Register function.
const TPackageInfo& PackageInfo() {
    static const TPackageInfo Info{{"Kel_d4", "Kel Components", true, {"vcl40"}},
                                   {
                                       {.Name = "Kel_d4", .Uses = {"SysInit", "KelReg"}},
                                       {.Name = "KelReg",
                                        .Uses = {"Kel", "KelTlbr", "KelTlwn", "KelCtls"},
                                        .Register = KelReg::Register},
                                       {.Name = "KelCtls", .Uses = {"KelCmn", "KelVers"}},
                                       {.Name = "KelCmn"},
                                       {.Name = "SysInit"},
                                       {.Name = "KelVers"},
                                       {.Name = "KelTlwn", .Uses = {"Kel", "KelCmn"}},
                                       {.Name = "Kel", .Uses = {"KelCmn", "KelVers", "KelCnst"}},
                                       {.Name = "KelCnst"},
                                       {.Name = "KelTlbr", .Uses = {"Kel", "KelCmn"}},
                                   }};
    return Info;
}

} // namespace

// Given the function rather than the table, so nothing is built before it is called.
VCL_PACKAGE_ENTRY_POINTS(PackageInfo)

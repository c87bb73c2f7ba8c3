// The docking package's own unit: what the package holds and needs, and its entry points.
#include "KelReg.h"
#include "vcl/Packages.h"

namespace {

const TPackageInfo& PackageInfo() {
    static const TPackageInfo Info{
        {"Kel_d4", "Kel Components", true, {"vcl40"}},
        {
            {"Kel_d4", {"SysInit", "KelReg"}},
            {"KelReg", {"Kel", "KelTlbr", "KelTlwn", "KelCtls"}, nullptr, nullptr,
             KelReg::Register},
            {"KelCtls", {"KelCmn", "KelVers"}},
            {"KelCmn", {}},
            {"SysInit", {}},
            {"KelVers", {}},
            {"KelTlwn", {"Kel", "KelCmn"}},
            {"Kel", {"KelCmn", "KelVers", "KelCnst"}},
            {"KelCnst", {}},
            {"KelTlbr", {"Kel", "KelCmn"}},
        }};
    return Info;
}

} // namespace

VCL_PACKAGE_ENTRY_POINTS(PackageInfo)

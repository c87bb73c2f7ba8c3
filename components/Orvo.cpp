#include "Orvo.h"

#include "backup.h"
#include "veskCap.h"

namespace Orvo {

void Register() {
    RegisterVeskCap();
    RegisterComponents("QV", {ComponentClass<TBackupFile>()});
}

const TPackageDescription& Package() {
#if VCL_EDITION >= 4
    static const TPackageDescription Description{
        "Orvo40", "Orvo components", true, {"Vclx40", "vcl40"}};
#else
    static const TPackageDescription Description{
        "Orvo30", "Orvo components", true, {"vclx30", "vcl30"}};
#endif
    return Description;
}

} // namespace Orvo

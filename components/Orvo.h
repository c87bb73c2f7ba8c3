#pragma once
// The package unit of Orvo40 and Orvo30: puts the package's components on the designer's palette.
#include "vcl/Design.h"

namespace Orvo {

// Called by the designer once the package is loaded.
void Register();
// The package built against the class library's edition in use.
const TPackageDescription& Package();

} // namespace Orvo

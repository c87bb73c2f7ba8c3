#pragma once
// The package unit of Orvo40 and Orvo30: what the package holds and needs, and its entry points.
#include "vcl/Packages.h"

namespace Orvo {

// The package built against the class library's edition in use: its description and units.
const TPackageInfo& PackageInfo();
const TPackageDescription& Package();
// Runs the Register procedure of each of the package's units, as the designer does once it has
// loaded the package; programs that compile the units in put them on their own palette so.
void Register();

} // namespace Orvo

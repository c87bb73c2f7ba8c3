#pragma once
// The palette and the loaded packages as lines of text, for --list and the palette window.
#include "vcl/Design.h"

#include <string>
#include <vector>

// "Kel_d4 - Kel Components (design time only; requires vcl40)"
std::string DescriptionLine(const TPackageDescription& Package);
// One line per page, "QV: TBackupFile", classes in palette order; then one per loaded package.
std::vector<std::string> PaletteListing();

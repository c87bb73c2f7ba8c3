#pragma once
// The version text shown by every docking component's read-only Version property.
#include <string>

using TToolbarKelVersion = std::string;

inline constexpr const char* KelVersionText = "Kel version 1.76";

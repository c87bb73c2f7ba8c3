#pragma once
// Menus: items that build real menu handles, popup and main menus, and keyboard shortcuts.
#include <cstdint>

// A virtual-key code in the low byte plus the scShift/scCtrl/scAlt flags; 0 = none.
using TShortCut = std::uint16_t;

#pragma once
// The demo's forms are laid out in pixels at 96 DPI; at the DPI the system runs at, every
// length they give scales with it.
#include "vcl/Dpi.h"

inline int Px(int Length) {
    return ScaleToDpi(Length, SystemDpi());
}

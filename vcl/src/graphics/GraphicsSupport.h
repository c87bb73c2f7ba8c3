#pragma once
// Helpers shared by the graphics sources: the texts of graphics errors and the guards.
#include "vcl/GdiGuards.h"
#include "vcl/Graphics.h"

inline constexpr const char* SNoCanvasHandle = "Canvas does not allow drawing";
inline constexpr const char* SInvalidPixelFormat = "Invalid pixel format";
inline constexpr const char* SScanLine = "Scan line index out of range";
inline constexpr const char* SInvalidBitmap = "Bitmap image is not valid";
inline constexpr const char* SInvalidIcon = "Icon image is not valid";
inline constexpr const char* SChangeIconSize = "Cannot change the size of an icon";
inline constexpr const char* SInvalidBitmapSize = "Invalid bitmap size %d x %d";

[[noreturn]] inline void OutOfResources() {
    throw EOutOfResources(SOutOfResources);
}

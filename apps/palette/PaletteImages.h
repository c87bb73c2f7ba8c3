#pragma once
// The picture on a component's palette button: the package's bitmap resource named after the
// class, or the palette's default image for a class that brings none. Both are drawn for 96 DPI
// and come at the DPI asked for.
#include "vcl/Design.h"
#include "vcl/Graphics.h"

#include <memory>

std::unique_ptr<TBitmap> PaletteImage(const TPaletteEntry& Entry, int Dpi);
// The image of the palette entry of the class ClassName, or the default image.
std::unique_ptr<TBitmap> PaletteImage(const std::string& ClassName, int Dpi);

#pragma once
// Writes bitmaps as PNG images (8-bit RGB, no interlacing), for screenshots.
#include "vcl/Graphics.h"

#include <cstdint>
#include <string>
#include <vector>

// EInvalidGraphicOperation for an empty bitmap.
std::vector<std::uint8_t> EncodePng(const TBitmap& Bitmap);
void SavePng(const TBitmap& Bitmap, TStream& Stream);
// EFCreateError when the file cannot be created.
void SavePng(const TBitmap& Bitmap, const std::string& FileName);

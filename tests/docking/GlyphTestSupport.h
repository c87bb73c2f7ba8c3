#pragma once
// Pictures as rows of characters, one colour each, for building glyph strips and checking the
// images the engine makes.
#include "KelCtls/ButtonGlyph.h"

#include <memory>
#include <string>
#include <vector>

using TPicture = std::vector<std::string>;

// '.' the probe colour an image is drawn on (its transparent pixels show it), 'k' the key
// colour of the strips, 'W' white, 's' silver, 'g' gray, 'x' black, 'R' red, 'B' blue,
// 'P' a colour only a custom palette has; 'H', 'S', 'F' the system's button highlight, shadow
// and face colours.
TColor PictureColour(char C);
// A bitmap of Format painted from Rows; paletted formats take Palette (owned by the bitmap)
// first.
std::unique_ptr<TBitmap> MakePicture(const TPicture& Rows, TPixelFormat Format = pf24bit,
                                     HPALETTE Palette = nullptr);
// A palette of the picture colours, with 'P' in it.
HPALETTE PictureColourPalette();
// Image Index of List drawn transparently on the probe colour, read back as characters: each
// pixel gets the character Expected has there when the colours match, else any that does.
TPicture ImageOf(TCustomImageList& List, int Index, const TPicture& Expected);
// The image of State that Engine makes, as above; empty when there is none.
TPicture CellOf(TButtonGlyph& Engine, TButtonStateKel State, const TPicture& Expected);
// The bitmap's pixels read back the same way.
TPicture PixelsOf(const TBitmap& Bitmap, const TPicture& Expected);

#pragma once
// Shared pieces of the graphics tests: a GDI leak fixture and pixel helpers.
#include "VclTestSupport.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

// Fails the test when it ends with more (or fewer) GDI objects than it started with. The
// count is taken around the whole fixture, so objects that a derived fixture's members hold
// are counted after they are gone.
class GdiLeakTest : public ::testing::Test {
protected:
    GdiLeakTest();
    ~GdiLeakTest() override;

private:
    int Before = 0;
};

// A bitmap of the given format filled with one colour.
std::unique_ptr<TBitmap> FilledBitmap(int Width, int Height, TColor Color,
                                      TPixelFormat Format = pf24bit);

// The pixel at (X, Y) read from the bitmap's storage.
TColor PixelOf(const TBitmap& Bitmap, int X, int Y);

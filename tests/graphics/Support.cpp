#include "Support.h"

namespace {
// Beyond what every windowed test warms up, a monochrome bitmap drawn on a colour one makes
// objects of its own the first time.
void WarmUp() {
    static bool Done = false;
    if (Done) return;
    Done = true;
    WarmUpResources();
    TBitmap B(16, 16, pf24bit);
    TBitmap Mono(8, 8);
    Mono.SetMonochrome(true);
    B.Canvas()->Draw(0, 0, &Mono);
}
} // namespace

GdiLeakTest::GdiLeakTest() {
    WarmUp();
    Before = GdiObjectCount();
    EXPECT_GT(Before, 0) << "no way to count GDI objects here";
}

GdiLeakTest::~GdiLeakTest() {
    EXPECT_EQ(GdiObjectCount(), Before) << "GDI objects leaked";
}

std::unique_ptr<TBitmap> FilledBitmap(int Width, int Height, TColor Color, TPixelFormat Format) {
    auto B = std::make_unique<TBitmap>();
    B->SetPixelFormat(Format);
    B->Canvas()->Brush()->SetColor(Color);
    B->SetSize(Width, Height);
    return B;
}

TColor PixelOf(const TBitmap& Bitmap, int X, int Y) {
    return Bitmap.ColorPixels()[static_cast<std::size_t>(Y) * Bitmap.Width() + X];
}

/*
 * Draws on a small white bitmap through its canvas, then reads single pixels back and compares
 * them with the colours GDI's edge, raster and brush rules give. Other tests watch the device
 * context itself: which objects are selected in it, what it holds once the canvas lets go, and
 * when a subclass makes one. The rest cover change events, graphics drawn on the canvas and
 * locking between threads. Canvas state such as pen, brush, font and copy mode carries over from
 * one step of a test to the next, so the order of the calls matters.
 */
#include "Support.h"

#include <thread>

namespace {

// A white 32 x 32 bitmap whose canvas the tests draw on.
class CanvasTest : public GdiLeakTest {
protected:
    // Must stay declared before Canvas: members are initialised in order of declaration, and
    // Canvas is fetched from this bitmap. It also owns the bitmap, while Canvas is a plain pointer
    // that is not deleted here.
    std::unique_ptr<TBitmap> Bitmap = FilledBitmap(32, 32, clWhite);
    TCanvas* Canvas = Bitmap->Canvas();
    TColor At(int X, int Y) const { return PixelOf(*Bitmap, X, Y); }
    // Counts exact colour matches in a half-open area: Right and Bottom are excluded, so Rect(0,
    // 3, 32, 4) is the single row 3. The area must lie inside the bitmap for the count to mean
    // anything.
    int CountOf(TColor Color, const TRect& Area) const {
        int N = 0;
        for (int Y = Area.Top; Y < Area.Bottom; ++Y)
            for (int X = Area.Left; X < Area.Right; ++X)
                N += At(X, Y) == Color;
        return N;
    }
};

} // namespace

TEST_F(CanvasTest, LinesUseThePenAndStopBeforeTheirEnd) {
    Canvas->Pen()->SetColor(clRed);
    Canvas->MoveTo(2, 5);
    Canvas->LineTo(10, 5);
    // The pen position moves to the end point although that pixel is not painted, so a following
    // LineTo would start there and close the gap.
    EXPECT_EQ(Canvas->PenPos(), Point(10, 5));
    EXPECT_EQ(At(2, 5), clRed);
    EXPECT_EQ(At(9, 5), clRed);
    EXPECT_EQ(At(10, 5), clWhite);
    EXPECT_EQ(At(1, 5), clWhite);

    Canvas->Pen()->SetColor(clBlue);
    // The corner (5, 20) belongs to the second segment as its first pixel. Just the last point of
    // the whole polyline, (5, 25), stays unpainted.
    Canvas->Polyline({{0, 20}, {5, 20}, {5, 25}});
    EXPECT_EQ(At(0, 20), clBlue);
    EXPECT_EQ(At(5, 22), clBlue);
    EXPECT_EQ(At(5, 25), clWhite);
}

TEST_F(CanvasTest, DottedPenLeavesGapsAndXorPenUndoesItself) {
    Canvas->Pen()->SetColor(clBlack);
    Canvas->Pen()->SetStyle(psDot);
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->MoveTo(0, 3);
    Canvas->LineTo(32, 3);
    const int Ink = CountOf(clBlack, Rect(0, 3, 32, 4));
    EXPECT_GT(Ink, 4);
    EXPECT_LT(Ink, 28);

    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetMode(pmXor);
    // White is 0xFFFFFF, so XOR flips all colour bits: the white background turns black (0xFFFFFF
    // ^ 0xFFFFFF = 0), and the same line drawn again turns it back. Both passes need the same end
    // points.
    Canvas->Pen()->SetColor(clWhite);
    Canvas->MoveTo(0, 10);
    Canvas->LineTo(32, 10);
    EXPECT_EQ(At(4, 10), clBlack);
    Canvas->MoveTo(0, 10);
    Canvas->LineTo(32, 10);
    EXPECT_EQ(At(4, 10), clWhite);
}

TEST_F(CanvasTest, FillFrameAndRectangleCoverTheDocumentedPixels) {
    Canvas->Brush()->SetColor(clLime);
    // Right and bottom are excluded: columns and rows 2 to 5 are filled, 4 * 4 = 16 pixels, and
    // (6, 6) stays white.
    Canvas->FillRect(Rect(2, 2, 6, 6));
    EXPECT_EQ(CountOf(clLime, Rect(0, 0, 32, 32)), 16);
    EXPECT_EQ(At(5, 5), clLime);
    EXPECT_EQ(At(6, 6), clWhite);

    Canvas->Brush()->SetColor(clBlue);
    Canvas->FrameRect(Rect(10, 10, 15, 14)); // one-pixel ring: 2 * 5 + 2 * 2 pixels
    EXPECT_EQ(CountOf(clBlue, Rect(0, 0, 32, 32)), 14);
    EXPECT_EQ(At(12, 12), clWhite);

    Canvas->Pen()->SetColor(clRed);
    Canvas->Brush()->SetColor(clYellow);
    // The pen draws the border and the brush fills the inside. With right and bottom excluded, the
    // last border pixel is (24, 24), not (25, 25).
    Canvas->Rectangle(20, 20, 25, 25);
    EXPECT_EQ(At(20, 20), clRed);
    EXPECT_EQ(At(24, 24), clRed);
    EXPECT_EQ(At(22, 22), clYellow);
    Canvas->Brush()->SetStyle(bsClear);
    // Starts at column 26, clear of the first rectangle, which ends at column 24, so (28, 22) is
    // still white beforehand.
    Canvas->Rectangle(26, 20, 31, 25);
    EXPECT_EQ(At(28, 22), clWhite) << "a clear brush leaves the inside alone";
}

TEST_F(CanvasTest, FilledTriangleTakesPenAndBrushColors) {
    // The small dropdown arrow: 5 pixels, then 3, then 1.
    Canvas->Pen()->SetColor(clNavy);
    Canvas->Brush()->SetColor(clNavy);
    // Pen and brush share one colour, so outline and inside count together. Unlike an open line,
    // the closed outline includes its corners: row 4 covers columns 8 to 12, row 5 columns 9 to
    // 11, and row 6 just column 10.
    Canvas->Polygon({{8, 4}, {12, 4}, {10, 6}});
    EXPECT_EQ(CountOf(clNavy, Rect(0, 4, 32, 5)), 5);
    EXPECT_EQ(CountOf(clNavy, Rect(0, 5, 32, 6)), 3);
    EXPECT_EQ(CountOf(clNavy, Rect(0, 6, 32, 7)), 1);
    EXPECT_EQ(At(10, 6), clNavy);
}

TEST_F(CanvasTest, TextIsMeasuredAndDrawnInTheFontColor) {
    Canvas->Font()->SetColor(clRed);
    const TSize Extent = Canvas->TextExtent("Wi");
    EXPECT_GT(Extent.cx, 0);
    // Holds for a proportional font. With a fixed-pitch font both strings would be equally wide.
    EXPECT_GT(Canvas->TextWidth("WWWW"), Canvas->TextWidth("iiii"));
    TEXTMETRICA TM;
    // Reads the metrics of the font selected in the DC, so TextHeight is compared with GDI's own
    // value and not with a number that depends on the machine's fonts.
    GetTextMetricsA(Canvas->Handle(), &TM);
    EXPECT_EQ(Canvas->TextHeight("x"), TM.tmHeight);

    // With a solid brush the text cell is painted in the brush colour.
    Canvas->Brush()->SetColor(clYellow);
    Canvas->TextOut(1, 1, "Wi");
    EXPECT_GT(CountOf(clRed, Bounds(1, 1, Extent.cx, Extent.cy)), 0);
    EXPECT_GT(CountOf(clYellow, Bounds(1, 1, Extent.cx, Extent.cy)), 0);
    // Nothing may be inked to the right of the measured cell, which ties the drawing to what
    // TextExtent reported. The cell starts at x = 1, hence 1 + Extent.cx, and the pen is expected
    // to end up there too.
    EXPECT_EQ(CountOf(clRed, Rect(1 + Extent.cx, 0, 32, 32)), 0);
    EXPECT_EQ(Canvas->PenPos(), Point(1 + Extent.cx, 1));

    // With a clear brush the background shows through.
    Canvas->Brush()->SetStyle(bsClear);
    // Row 16 must lie below the first text. That cell starts at row 1, so it may be at most 15
    // pixels high, or its yellow would be counted here.
    Canvas->TextOut(1, 16, "Wi");
    EXPECT_GT(CountOf(clRed, Bounds(1, 16, Extent.cx, Extent.cy)), 0);
    EXPECT_EQ(CountOf(clYellow, Bounds(1, 16, Extent.cx, Extent.cy)), 0);
}

TEST_F(CanvasTest, TextRectClipsAndDrawTextTakesFlags) {
    Canvas->Font()->SetColor(clBlack);
    Canvas->Brush()->SetColor(clAqua);
    // The text is wider than the 6-pixel rectangle, so clipping is put to the test. The rectangle
    // is also much taller than one line, so (3, 28) can show the brush below the text.
    Canvas->TextRect(Rect(0, 0, 6, 30), 0, 0, "WWWWWW");
    EXPECT_EQ(At(3, 28), clAqua) << "the whole rectangle gets the brush";
    EXPECT_EQ(CountOf(clBlack, Rect(6, 0, 32, 32)), 0);

    TRect R = Rect(0, 0, 0, 0);
    // DT_CALCRECT draws nothing. It writes the needed size into R, which may start out empty, and
    // returns the text height.
    const int Height = Canvas->DrawText("Wide", R, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(R.Width(), Canvas->TextWidth("Wide"));
    EXPECT_EQ(R.Height(), Height);
    // An ampersand marks the accelerator and is not drawn; two draw one.
    TRect P = Rect(0, 0, 0, 0), N = Rect(0, 0, 0, 0);
    Canvas->DrawText("&File", P, DT_CALCRECT | DT_SINGLELINE);
    // DT_NOPREFIX turns the ampersand into an ordinary character, so it counts towards the width
    // here.
    Canvas->DrawText("&File", N, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(P.Width(), Canvas->TextWidth("File"));
    EXPECT_EQ(N.Width(), Canvas->TextWidth("&File"));
    // Word breaks make a narrow rectangle taller.
    TRect W = Rect(0, 0, Canvas->TextWidth("one"), 0);
    // The rectangle starts just as wide as "one", so no two of the words fit side by side and the
    // text needs at least three lines.
    Canvas->DrawText("one two three", W, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GE(W.Height(), 3 * Height);
}

TEST_F(CanvasTest, CopyRectAppliesTheCopyMode) {
    auto Source = FilledBitmap(4, 1, clBlack);
    Source->Canvas()->SetPixels(1, 0, 0x00F0F0);
    Source->Canvas()->SetPixels(2, 0, 0x0F0F0F);
    Source->Canvas()->SetPixels(3, 0, clWhite);
    const TColor Src[4] = {0x000000, 0x00F0F0, 0x0F0F0F, 0xFFFFFF};
    // The values overlap in part, so the modes can be told apart. For the source pixel 0x0F0F0F,
    // AND gives 0x0C0C0C, OR 0x3F3F3F, XOR 0x333333, and cmMergeCopy with the pattern 0x0A0000.
    const TColor Dst = 0x3C3C3C, Pat = 0x5A0000;
    struct Case {
        TCopyMode Mode;
        // A plain function pointer is enough, as the lambdas below capture nothing. A lambda with
        // a capture would not convert to it.
        TColor (*Expected)(TColor S, TColor D, TColor P);
    };
    // Results that use ~ are masked with 0xFFFFFF because ~ also sets the top byte, which a pixel
    // read back does not have: ~0x3C3C3C is 0xFFC3C3C3, masked 0xC3C3C3.
    const Case Cases[] = {
        {cmSrcCopy, [](TColor S, TColor, TColor) { return S; }},
        {cmSrcAnd, [](TColor S, TColor D, TColor) { return S & D; }},
        {cmSrcPaint, [](TColor S, TColor D, TColor) { return S | D; }},
        {cmSrcInvert, [](TColor S, TColor D, TColor) { return S ^ D; }},
        {cmSrcErase, [](TColor S, TColor D, TColor) { return S & (~D & 0xFFFFFF); }},
        {cmNotSrcCopy, [](TColor S, TColor, TColor) { return ~S & 0xFFFFFF; }},
        {cmNotSrcErase, [](TColor S, TColor D, TColor) { return ~(S | D) & 0xFFFFFF; }},
        {cmMergePaint, [](TColor S, TColor D, TColor) { return (~S & 0xFFFFFF) | D; }},
        {cmMergeCopy, [](TColor S, TColor, TColor P) { return S & P; }},
        {cmPatCopy, [](TColor, TColor, TColor P) { return P; }},
        {cmPatInvert, [](TColor, TColor D, TColor P) { return P ^ D; }},
        {cmDstInvert, [](TColor, TColor D, TColor) { return ~D & 0xFFFFFF; }},
        {cmBlackness, [](TColor, TColor, TColor) { return TColor(0); }},
        {cmWhiteness, [](TColor, TColor, TColor) { return TColor(0xFFFFFF); }},
    };
    Canvas->Brush()->SetColor(Pat);
    for (const Case& C : Cases) {
        // Each mode overwrites the destination, so it is refilled first. The brush must then go
        // back to Pat before CopyRect, since the pattern modes combine with the brush of the
        // destination canvas.
        Canvas->Brush()->SetColor(Dst);
        Canvas->FillRect(Rect(0, 0, 4, 1));
        Canvas->Brush()->SetColor(Pat);
        Canvas->SetCopyMode(C.Mode);
        Canvas->CopyRect(Rect(0, 0, 4, 1), Source->Canvas(), Rect(0, 0, 4, 1));
        for (int X = 0; X < 4; ++X)
            EXPECT_EQ(At(X, 0), C.Expected(Src[X], Dst, Pat))
                << std::hex << "mode " << C.Mode << " pixel " << X;
    }

    // Different rectangle sizes stretch.
    Canvas->SetCopyMode(cmSrcCopy);
    // The 4 x 1 source is stretched to 8 x 2, so each source pixel covers a 2 x 2 block: black
    // pixel 0 fills columns 0 and 1, white pixel 3 columns 6 and 7, on rows 4 and 5.
    Canvas->CopyRect(Rect(0, 4, 8, 6), Source->Canvas(), Rect(0, 0, 4, 1));
    EXPECT_EQ(At(7, 5), clWhite);
    EXPECT_EQ(At(0, 5), clBlack);
}

TEST_F(CanvasTest, BrushCopyPaintsTheTransparentColorWithTheBrush) {
    auto Source = FilledBitmap(6, 6, clFuchsia);
    Source->Canvas()->Brush()->SetColor(clBlue);
    Source->Canvas()->FillRect(Rect(1, 1, 5, 5));
    Source->Canvas()->SetPixels(2, 2, clRed);
    Canvas->Brush()->SetColor(clLime);
    // Copied at its own size with an offset of 10, so the red source pixel (2, 2) lands on (12,
    // 12). The fuchsia ring around the 4 x 4 inner square is replaced by lime: 36 - 16 = 20
    // pixels.
    Canvas->BrushCopy(Rect(10, 10, 16, 16), Source.get(), Rect(0, 0, 6, 6), clFuchsia);
    EXPECT_EQ(At(10, 10), clLime);
    EXPECT_EQ(At(15, 15), clLime);
    EXPECT_EQ(At(11, 11), clBlue);
    EXPECT_EQ(At(12, 12), clRed);
    EXPECT_EQ(At(9, 9), clWhite);
    EXPECT_EQ(CountOf(clLime, Rect(0, 0, 32, 32)), 36 - 16);
    EXPECT_EQ(CountOf(clFuchsia, Rect(0, 0, 32, 32)), 0);
}

TEST_F(CanvasTest, HatchAndBitmapBrushesRepeatTheirPattern) {
    Canvas->Brush()->SetColor(clBlack);
    Canvas->Brush()->SetStyle(bsHorizontal);
    Canvas->FillRect(Rect(0, 0, 16, 16));
    // Horizontal hatching: whole rows of ink, with the white background left between them.
    int InkRows = 0;
    for (int Y = 0; Y < 16; ++Y) {
        const int Ink = CountOf(clBlack, Rect(0, Y, 16, Y + 1));
        EXPECT_TRUE(Ink == 0 || Ink == 16) << "row " << Y;
        InkRows += Ink == 16;
    }
    // The hatch repeats every 8 rows with one row of ink, so 16 rows hold two, whichever row of
    // the pattern has the ink.
    EXPECT_EQ(InkRows, 2);

    // An 8 x 8 checkerboard, top-left pixel highlight, tiled from the origin.
    auto Pattern = FilledBitmap(8, 8, clSilver);
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 8; ++X)
            if (X % 2 == Y % 2) Pattern->Canvas()->SetPixels(X, Y, clWhite);
    Canvas->Brush()->SetBitmap(Pattern.get());
    Canvas->FillRect(Rect(16, 16, 32, 32));
    // Stops at the first wrong pixel, since a shifted pattern would otherwise report up to 256
    // failures.
    for (int Y = 16; Y < 32; ++Y)
        for (int X = 16; X < 32; ++X)
            ASSERT_EQ(At(X, Y), X % 2 == Y % 2 ? clWhite : clSilver) << X << "," << Y;
}

TEST_F(CanvasTest, PixelsAndClipRect) {
    // clBtnFace names a system colour and not an RGB value. The pixel stores the resolved colour,
    // so both reads are compared with ColorToRGB.
    Canvas->SetPixels(3, 4, clBtnFace);
    EXPECT_EQ(Canvas->GetPixels(3, 4), ColorToRGB(clBtnFace));
    EXPECT_EQ(At(3, 4), ColorToRGB(clBtnFace));
    // The point lies outside the 32 x 32 bitmap, where reading yields CLR_INVALID instead of a
    // colour.
    EXPECT_EQ(Canvas->GetPixels(40, 40), static_cast<TColor>(CLR_INVALID));
    EXPECT_EQ(Canvas->ClipRect(), Rect(0, 0, 32, 32));
}

TEST_F(CanvasTest, ChangedObjectsLeaveTheContextBeforeTheirHandleGoes) {
    // Drawing text selects the canvas's font into the DC, which the checks below rely on.
    Canvas->TextOut(0, 0, "x");
    HDC DC = Canvas->Handle();
    HFONT First = Canvas->Font()->Handle();
    EXPECT_EQ(GetCurrentObject(DC, OBJ_FONT), First);
    // Changing the height makes the old font handle useless. GDI does not really free a font that
    // is still selected, so an object type of 0 shows that it left the DC before it was deleted.
    Canvas->Font()->SetHeight(-20);
    EXPECT_EQ(GetObjectType(First), 0u) << "deleted, not kept alive by the DC";
    EXPECT_NE(GetCurrentObject(DC, OBJ_FONT), First);
    Canvas->TextOut(0, 0, "x");
    EXPECT_EQ(GetCurrentObject(DC, OBJ_FONT), Canvas->Font()->Handle());

    HPEN Pen = Canvas->Pen()->Handle();
    // Drawing the line selects the pen, so that the width change below again hits an object in
    // use.
    Canvas->LineTo(1, 1);
    EXPECT_EQ(GetCurrentObject(DC, OBJ_PEN), Pen);
    Canvas->Pen()->SetWidth(2);
    EXPECT_EQ(GetObjectType(Pen), 0u);
    Canvas->Brush()->SetColor(clRed);
    Canvas->FillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(GetCurrentObject(DC, OBJ_BRUSH), Canvas->Brush()->Handle());
}

TEST_F(CanvasTest, ReleasingTheHandlePutsTheContextsObjectsBack) {
    TBitmap Target(8, 8, pf24bit);
    HDC DC = CreateCompatibleDC(nullptr);
    HGDIOBJ OldBitmap = SelectObject(DC, Target.Handle());
    // Taken before a canvas touches the DC, as these are the objects that must be back once it
    // lets go.
    const HGDIOBJ Font = GetCurrentObject(DC, OBJ_FONT), Pen = GetCurrentObject(DC, OBJ_PEN),
                  Brush = GetCurrentObject(DC, OBJ_BRUSH);
    const int Rop = GetROP2(DC);
    {
        TCanvas C;
        C.SetHandle(DC);
        C.Pen()->SetMode(pmXor);
        C.Rectangle(0, 0, 4, 4);
        C.TextOut(0, 0, "a");
        EXPECT_NE(GetCurrentObject(DC, OBJ_PEN), Pen);
        // Detaching puts back the font, pen, brush and drawing mode but does not delete the DC.
        // That stays with whoever made it, here the test.
        C.SetHandle(nullptr);
        EXPECT_EQ(GetCurrentObject(DC, OBJ_FONT), Font);
        EXPECT_EQ(GetCurrentObject(DC, OBJ_PEN), Pen);
        EXPECT_EQ(GetCurrentObject(DC, OBJ_BRUSH), Brush);
        EXPECT_EQ(GetROP2(DC), Rop);
        EXPECT_THROW(C.FillRect(Rect(0, 0, 1, 1)), EInvalidOperation) << "no handle any more";
    }
    // The bitmap has to leave the DC before the DC is deleted and before Target is destroyed at
    // the end of the test.
    SelectObject(DC, OldBitmap);
    DeleteDC(DC);
}

TEST_F(CanvasTest, SubclassObtainsItsContextLazily) {
    // The shape of a control canvas: the DC is made on first use and given back later.
    class TLazyCanvas : public TCanvas {
    public:
        int Created = 0;
        // Deletes the second DC, which MoveTo makes after the explicit Free below.
        ~TLazyCanvas() override { Free(); }
        // The order matters: the handle is remembered first, then detached so that the canvas
        // takes its objects out, and deleted last. The handle may be null if nothing was drawn
        // since the last call.
        void Free() {
            HDC DC = CurrentHandle();
            SetHandle(nullptr);
            if (DC) DeleteDC(DC);
        }

    protected:
        void CreateHandle() override {
            ++Created;
            SetHandle(CreateCompatibleDC(nullptr));
        }
    };
    TLazyCanvas C;
    EXPECT_FALSE(C.HandleAllocated());
    // Measuring alone already needs a DC, so this call creates it. FillRect then uses the same
    // one, and Created stays at 1.
    EXPECT_EQ(C.TextWidth("abc"), Canvas->TextWidth("abc"));
    C.FillRect(Rect(0, 0, 2, 2));
    EXPECT_EQ(C.Created, 1);
    C.Free();
    C.MoveTo(0, 0);
    EXPECT_EQ(C.Created, 2);
}

TEST_F(CanvasTest, DrawingAnnouncesItselfAndTheBitmapHearsOfIt) {
    std::vector<std::string> Log;
    Canvas->OnChanging = [&](TObject* S) {
        EXPECT_EQ(S, Canvas);
        Log.push_back("changing");
    };
    Canvas->OnChange = [&](TObject*) { Log.push_back("change"); };
    Bitmap->OnChange = [&](TObject* S) {
        EXPECT_EQ(S, Bitmap.get());
        Log.push_back("bitmap");
    };
    Canvas->FillRect(Rect(0, 0, 2, 2));
    // The canvas announces the change before and after it draws, and the bitmap reports last.
    EXPECT_EQ(Log, (std::vector<std::string>{"changing", "change", "bitmap"}));
    Log.clear();
    Canvas->TextExtent("measuring changes nothing");
    Canvas->GetPixels(0, 0);
    EXPECT_TRUE(Log.empty());
}

TEST_F(CanvasTest, DrawsAndStretchesGraphics) {
    auto Image = FilledBitmap(4, 4, clRed);
    // Lets the canvas create what it needs for drawing before the objects are counted, so that the
    // comparison sees just what Draw leaves behind.
    Canvas->FillRect(Rect(0, 0, 1, 1));
    const int Objects = GdiObjectCount();
    Canvas->Draw(2, 2, Image.get());
    EXPECT_EQ(GdiObjectCount(), Objects) << "a drawn bitmap keeps no DC of its own";
    // The image is changed after it was drawn once, so the second Draw has to show the new pixels
    // and not the earlier red.
    Image->Canvas()->Brush()->SetColor(clBlue);
    Image->Canvas()->FillRect(Rect(0, 0, 4, 4));
    Image->Canvas()->SetPixels(0, 0, clRed);
    Canvas->Draw(2, 2, Image.get());
    EXPECT_EQ(At(2, 2), clRed);
    EXPECT_EQ(At(5, 5), clBlue);
    EXPECT_EQ(At(6, 6), clWhite);
    // The 4 x 4 image doubles in size: source pixel (0, 0) covers 10 to 11 in both directions, and
    // (1, 1) starts at (12, 12).
    Canvas->StretchDraw(Rect(10, 10, 18, 18), Image.get());
    EXPECT_EQ(At(11, 11), clRed) << "pixel (0, 0) doubled";
    EXPECT_EQ(At(12, 12), clBlue);
    EXPECT_EQ(At(17, 17), clBlue);

    // A transparent bitmap leaves its key colour's pixels alone (the bottom-left pixel).
    Image->Canvas()->SetPixels(0, 3, clLime);
    // This pixel is not the one that sets the key, but it has the same colour, so it must be left
    // out as well.
    Image->Canvas()->SetPixels(3, 3, clLime);
    Image->SetTransparent(true);
    Canvas->Draw(20, 20, Image.get());
    EXPECT_EQ(At(20, 23), clWhite);
    EXPECT_EQ(At(23, 23), clWhite);
    EXPECT_EQ(At(21, 21), clBlue);
    EXPECT_EQ(At(20, 20), clRed);
    Canvas->Draw(0, 0, nullptr); // nothing to draw
}

TEST_F(CanvasTest, LockKeepsOtherThreadsOut) {
    Canvas->Lock();
    // The thread that holds the lock may take it again. Each Lock needs its own Unlock before
    // another thread gets in.
    Canvas->Lock();
    EXPECT_EQ(Canvas->LockCount(), 2);
    // Starts as true so that the EXPECT_FALSE can pass only if the other thread really stored its
    // result. The join makes that result ready to read.
    bool Got = true;
    std::thread([&] { Got = Canvas->TryLock(); }).join();
    EXPECT_FALSE(Got);
    Canvas->Unlock();
    Canvas->Unlock();
    std::thread([&] {
        Got = Canvas->TryLock();
        // The lock belongs to the thread that took it, so it must be released there, before that
        // thread ends.
        if (Got) Canvas->Unlock();
    }).join();
    EXPECT_TRUE(Got);
    EXPECT_EQ(Canvas->LockCount(), 0);
}

/*
 * Checks that the font, pen and brush wrappers keep their GDI handles in step with their
 * attributes: a change that shapes the object gives a new one, and other changes leave the handle
 * alone. Most tests set an attribute and then read the current handle back through GDI, so they
 * see what GDI holds and not just what the wrapper remembers. Font, Pen and Brush are aliases of
 * one fixture, which only gives the suites separate names. That fixture compares the GDI object
 * count before and after a test, so a handle left undeleted fails the test even without a check of
 * its own.
 */
#include "Support.h"

namespace {
LOGFONTA FontData(HFONT Font) {
    LOGFONTA LF = {};
    GetObjectA(Font, sizeof(LF), &LF);
    return LF;
}
} // namespace

using Font = GdiLeakTest;
using Pen = GdiLeakTest;
using Brush = GdiLeakTest;

TEST_F(Font, HandleIsCachedUntilAnAttributeChanges) {
    TFont F;
    int Changes = 0;
    F.OnChange = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &F);
        ++Changes;
    };
    EXPECT_FALSE(F.HandleAllocated());
    // The first Handle call creates the font, so HandleAllocated has to be checked before it.
    HFONT First = F.Handle();
    EXPECT_EQ(F.Handle(), First);

    F.SetHeight(F.Height()); // unchanged: nothing happens
    F.SetStyle(F.Style());
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(F.Handle(), First);

    F.SetStyle({fsBold, fsItalic});
    EXPECT_EQ(Changes, 1);
    // GetObjectType gives 0 for a handle that names no object. The check comes before the next
    // Handle call because a newly made font could be given the same handle value.
    EXPECT_EQ(GetObjectType(First), 0u) << "the stale handle is deleted";
    LOGFONTA LF = FontData(F.Handle());
    EXPECT_GE(LF.lfWeight, FW_BOLD);
    EXPECT_TRUE(LF.lfItalic);
    EXPECT_FALSE(LF.lfUnderline);

    // The colour is not part of the handle: announced, but the handle stays.
    HFONT Second = F.Handle();
    F.SetColor(clRed);
    EXPECT_EQ(Changes, 2);
    EXPECT_EQ(F.Handle(), Second);
}

TEST_F(Font, SizeAndHeightConvertThroughPixelsPerInch) {
    TFont F;
    F.SetPixelsPerInch(96);
    F.SetSize(8);
    // A point is 1/72 inch: 8 points at 96 pixels per inch are 8 * 96 / 72 = 10.67 pixels, rounded
    // to 11. The negative sign means character height, without the internal leading.
    EXPECT_EQ(F.Height(), -11);
    F.SetHeight(-13);
    // The way back rounds too: 13 * 72 / 96 = 9.75, which gives 10.
    EXPECT_EQ(F.Size(), 10);
    F.SetPixelsPerInch(120);
    // A new resolution keeps the height of -13 and changes only the size worked out from it: 13 *
    // 72 / 120 = 7.8, which gives 8.
    EXPECT_EQ(F.Size(), 8);
    EXPECT_THROW(F.SetPixelsPerInch(0), EInvalidGraphicOperation);
    EXPECT_EQ(FontData(F.Handle()).lfHeight, -13);
}

TEST_F(Font, LockCollectsChangesIntoOneNotification) {
    TFont F;
    int Changes = 0;
    F.OnChange = [&](TObject*) { ++Changes; };
    F.Lock();
    F.SetName("Arial");
    F.SetHeight(-20);
    // Locks nest. The inner Unlock leaves the font locked, so the three changes stay held back
    // until the outer Unlock reports them with one call.
    F.Lock();
    F.SetStyle({fsUnderline});
    F.Unlock();
    EXPECT_EQ(Changes, 0);
    F.Unlock();
    EXPECT_EQ(Changes, 1);
    F.Lock();
    F.Unlock(); // nothing changed in between
    EXPECT_EQ(Changes, 1);
}

TEST_F(Font, AssignCopiesEveryAttributeWithOneNotification) {
    TFont Source;
    Source.SetName("Courier New");
    Source.SetHeight(-17);
    Source.SetStyle({fsStrikeOut});
    Source.SetColor(clNavy);
    Source.SetPitch(fpFixed);
    Source.SetCharset(ANSI_CHARSET);
    TFont Copy;
    int Changes = 0;
    Copy.OnChange = [&](TObject*) { ++Changes; };
    Copy.Assign(&Source);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Copy.Name(), "Courier New");
    EXPECT_EQ(Copy.Height(), -17);
    EXPECT_EQ(Copy.Style(), TFontStyles{fsStrikeOut});
    EXPECT_EQ(Copy.Color(), clNavy);
    EXPECT_EQ(Copy.Pitch(), fpFixed);
    EXPECT_EQ(Copy.Charset(), ANSI_CHARSET);

    // A font for another resolution keeps the size in points.
    TFont Other;
    // With different resolutions the height is not copied as it stands: 12 points are 12 * 96 / 72
    // = 16 pixels in the source but 12 * 120 / 72 = 20 here.
    Other.SetPixelsPerInch(120);
    Source.SetPixelsPerInch(96);
    Source.SetSize(12);
    Other.Assign(&Source);
    EXPECT_EQ(Other.Size(), 12);
    EXPECT_EQ(Other.Height(), -20);

    TPen NotAFont;
    EXPECT_THROW(Copy.Assign(&NotAFont), EConvertError);
}

TEST_F(Font, AdoptedHandleGivesItsAttributes) {
    LOGFONTA LF = {};
    LF.lfHeight = -15;
    LF.lfWeight = FW_BOLD;
    LF.lfUnderline = TRUE;
    LF.lfCharSet = DEFAULT_CHARSET;
    LF.lfPitchAndFamily = FIXED_PITCH;
    lstrcpyA(LF.lfFaceName, "Courier New");
    HFONT Made = CreateFontIndirectA(&LF);
    TFont F;
    // The font takes over this handle instead of building its own, and its attributes are then
    // read from the adopted object. The test must not delete Made itself.
    F.SetHandle(Made);
    EXPECT_EQ(F.Handle(), Made);
    EXPECT_EQ(F.Height(), -15);
    EXPECT_EQ(F.Name(), "Courier New");
    EXPECT_EQ(F.Style(), (TFontStyles{fsBold, fsUnderline}));
    EXPECT_EQ(F.Pitch(), fpFixed);
    F.SetHeight(-16); // the adopted handle is the font's to delete now
    EXPECT_EQ(GetObjectType(Made), 0u);
}

TEST_F(Font, PublishesItsAttributes) {
    const TPropertyTable& T = TFont::ClassProperties();
    for (const char* Name : {"Charset", "Color", "Height", "Name", "Pitch", "Size", "Style"})
        EXPECT_NE(T.Find(Name), nullptr) << Name;
    TFont F;
    EXPECT_FALSE(T.Find("Size")->IsStored(&F)) << "Height carries the size";
    // The table passes a set as an ordinal, so the style goes in as a bit mask and has to come
    // back as the same set.
    T.Find("Style")->SetOrd(&F, TFontStyles{fsBold}.ToBits());
    EXPECT_EQ(F.Style(), TFontStyles{fsBold});
}

TEST_F(Pen, HandleFollowsStyleWidthAndColor) {
    struct Case {
        TPenStyle Style;
        UINT Expected;
    };
    const Case Cases[] = {{psSolid, PS_SOLID},
                          {psDash, PS_DASH},
                          {psDot, PS_DOT},
                          {psDashDot, PS_DASHDOT},
                          {psDashDotDot, PS_DASHDOTDOT},
                          {psClear, PS_NULL},
                          {psInsideFrame, PS_INSIDEFRAME}};
    TPen P;
    // A system colour is an index, not an RGB value. The comparison with GetSysColor below shows
    // that it is resolved before it reaches the pen.
    P.SetColor(clBtnShadow);
    for (const Case& C : Cases) {
        P.SetStyle(C.Style);
        LOGPEN LP = {};
        // GetObject returns the number of bytes it stored, so the assertion ends the test before
        // an unfilled LP is read.
        ASSERT_EQ(GetObjectA(P.Handle(), sizeof(LP), &LP), static_cast<int>(sizeof(LP)));
        EXPECT_EQ(LP.lopnStyle & PS_STYLE_MASK, C.Expected) << C.Style;
        // A null pen draws nothing, so its colour is left unchecked.
        if (C.Style != psClear) {
            EXPECT_EQ(LP.lopnColor, GetSysColor(COLOR_BTNSHADOW));
        }
    }
    P.SetStyle(psSolid);
    P.SetWidth(3);
    LOGPEN LP = {};
    GetObjectA(P.Handle(), sizeof(LP), &LP);
    EXPECT_EQ(LP.lopnWidth.x, 3);

    // The mode is applied by the canvas; the handle stays.
    int Changes = 0;
    P.OnChange = [&](TObject*) { ++Changes; };
    HPEN Before = P.Handle();
    P.SetMode(pmXor);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(P.Handle(), Before);
    EXPECT_EQ(PenModeToROP2(pmXor), R2_XORPEN);
    EXPECT_EQ(PenModeToROP2(pmNotXor), R2_NOTXORPEN);
    EXPECT_EQ(PenModeToROP2(pmCopy), R2_COPYPEN);
}

TEST_F(Brush, HandleFollowsStyleAndColor) {
    TBrush B;
    LOGBRUSH LB = {};
    B.SetColor(clRed);
    GetObjectA(B.Handle(), sizeof(LB), &LB);
    EXPECT_EQ(LB.lbStyle, static_cast<UINT>(BS_SOLID));
    EXPECT_EQ(LB.lbColor, static_cast<COLORREF>(clRed));

    B.SetStyle(bsDiagCross);
    GetObjectA(B.Handle(), sizeof(LB), &LB);
    EXPECT_EQ(LB.lbStyle, static_cast<UINT>(BS_HATCHED));
    EXPECT_EQ(LB.lbHatch, static_cast<ULONG_PTR>(HS_DIAGCROSS));

    B.SetStyle(bsClear);
    GetObjectA(B.Handle(), sizeof(LB), &LB);
    EXPECT_EQ(LB.lbStyle, static_cast<UINT>(BS_HOLLOW));
    B.SetColor(clBlue); // a colour on a clear brush makes it solid again
    EXPECT_EQ(B.Style(), bsSolid);
}

TEST_F(Brush, KeepsItsOwnCopyOfThePatternBitmap) {
    TBrush B;
    {
        // Pattern is destroyed at the end of this block. The checks after it can hold only if the
        // brush has a bitmap of its own.
        auto Pattern = FilledBitmap(8, 8, clLime);
        B.SetBitmap(Pattern.get());
        EXPECT_NE(B.Bitmap(), Pattern.get());
    }
    ASSERT_NE(B.Bitmap(), nullptr);
    EXPECT_EQ(PixelOf(*B.Bitmap(), 3, 3), clLime);
    LOGBRUSH LB = {};
    GetObjectA(B.Handle(), sizeof(LB), &LB);
    EXPECT_EQ(LB.lbStyle, static_cast<UINT>(BS_PATTERN));
    // Taking the pattern away must also replace the handle: the next one is a solid brush again.
    B.SetBitmap(nullptr);
    EXPECT_EQ(B.Bitmap(), nullptr);
    GetObjectA(B.Handle(), sizeof(LB), &LB);
    EXPECT_EQ(LB.lbStyle, static_cast<UINT>(BS_SOLID));
}

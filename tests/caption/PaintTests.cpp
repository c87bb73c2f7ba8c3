// The caption's pictures by pixels: the gradient on the screen, active and inactive, with the
// caption reaching the right frame; and each layer drawn into a bitmap.
#include "CaptionSupport.h"
#include "vcl/Dpi.h"
#include "vcl/Draw.h"
#include "vcl/TextChars.h"
#include "LanguageTexts.h"

namespace {

// The columns of row Y between Left and Right (exclusive) that have Color; -1, -1 when none.
std::pair<int, int> ColumnsOf(const TBitmap& B, TColor Color, const TRect& Area) {
    // Stands for no match yet. The span covers all rows of the area together: matches at column 7
    // in one row and at 3 and 9 in the next give 3, 9.
    std::pair<int, int> Span{-1, -1};
    const std::vector<TColor> Pixels = B.ColorPixels();
    for (int Y = std::max(Area.Top, 0); Y < std::min(Area.Bottom, B.Height()); ++Y)
        for (int X = std::max(Area.Left, 0); X < std::min(Area.Right, B.Width()); ++X) {
            // The pixels are stored row after row: in a bitmap 10 wide, column 3 of row 2 is entry
            // 23. The loops clip the area to the bitmap, so the index stays in range.
            if (Pixels[static_cast<std::size_t>(Y) * B.Width() + X] != Color) continue;
            if (Span.first < 0 || X < Span.first) Span.first = X;
            Span.second = std::max(Span.second, X);
        }
    return Span;
}

// The rows of Area that have Color.
int RowsWith(const TBitmap& B, TColor Color, const TRect& Area) {
    int Rows = 0;
    // Each row is handed over as an area one row high. Rows outside the bitmap are clipped away
    // there and don't count.
    for (int Y = Area.Top; Y < Area.Bottom; ++Y)
        if (ColumnsOf(B, Color, {Area.Left, Y, Area.Right, Y + 1}).first >= 0) ++Rows;
    return Rows;
}

// Finds the band that contains column X, using the same band functions for place and colour, so
// the tests need no rounding rules of their own. Gives -1 when no band holds X, as with a band
// count of 0 or less.
TColor BandColourAt(TVeskCaption* Caption, int X, TColor Begin, TColor End) {
    const TRect& R = Caption->CaptionRect();
    const int N = Caption->NumColors();
    for (int I = 0; I < N; ++I)
        if (GradientBandRect(R, I, N, gdHorizontal).Contains({X, R.Top}))
            return static_cast<TColor>(GradientBandColor(Begin, End, I, N));
    return -1;
}

// Draws a picture and an all-black mask with one memory DC and makes an icon of them. The icon
// belongs to the caller, and everything else made here is released again.
HICON SolidIcon(COLORREF Colour) {
    HDC Screen = GetDC(nullptr);
    // Made to match the screen's DC, because a bitmap compatible with a fresh memory DC would be
    // monochrome.
    HBITMAP Image = CreateCompatibleBitmap(Screen, 32, 32);
    HBITMAP Mask = CreateBitmap(32, 32, 1, 1, nullptr);
    HDC DC = CreateCompatibleDC(Screen);
    HGDIOBJ Old = SelectObject(DC, Image);
    RECT All{0, 0, 32, 32};
    HBRUSH Brush = CreateSolidBrush(Colour);
    FillRect(DC, &All, Brush);
    // Selecting the mask also takes the picture out of the DC, so one DC serves both.
    SelectObject(DC, Mask);
    PatBlt(DC, 0, 0, 32, 32, BLACKNESS); // opaque everywhere
    // Both bitmaps have to be out of the DC before the icon is made from them and they are
    // deleted.
    SelectObject(DC, Old);
    ICONINFO Info{TRUE, 0, 0, Mask, Image};
    HICON Icon = CreateIconIndirect(&Info);
    DeleteObject(Brush);
    DeleteDC(DC);
    // CreateIconIndirect copies both bitmaps, so deleting them leaves the icon whole.
    DeleteObject(Image);
    DeleteObject(Mask);
    ReleaseDC(nullptr, Screen);
    return Icon;
}

} // namespace

TEST_F(CaptionTest, GradientOnTheScreenReachesTheRightFrame) {
    TVeskCaption* Caption = Wear(Form);
    // Covers a single band, where the end colour never appears, the first counts that have both
    // ends, and the 64 the caption starts with.
    for (int N : {1, 2, 3, 64}) {
        SCOPED_TRACE(N);
        Caption->SetNumColors(N); // repaints through the frame's paint message
        PumpMessages();
        auto Shot = CaptureFrame(Form);
        const TRect& R = Caption->CaptionRect();
        const int Mid = (R.Left + R.Right) / 2;
        EXPECT_EQ(PixelAt(*Shot, R.Left, R.Top), clNavy);
        EXPECT_EQ(PixelAt(*Shot, Mid, R.Top), BandColourAt(Caption, Mid, clNavy, clBlue));
        // A single band has the begin colour over its whole width; from two bands on, the last one
        // has the end colour.
        EXPECT_EQ(PixelAt(*Shot, R.Right - 1, R.Top), N == 1 ? clNavy : clBlue);
        // The right frame begins right after the last band: no gap of the system's caption.
        EXPECT_EQ(R.Right, Form->Width() - GetSystemMetrics(SM_CYFRAME));
        // R.Right is exclusive. For a caption from 4 to 300 this compares column 300, the frame's
        // first, with column 299, the last band's last.
        EXPECT_NE(PixelAt(*Shot, R.Right, R.Top), PixelAt(*Shot, R.Right - 1, R.Top));
    }
}

TEST_F(CaptionTest, InactiveLookWhileAnotherFormIsActive) {
    TVeskCaption* Caption = Wear(Form);
    // Taken before the other form is shown, so that only paints caused by the change of activation
    // are counted.
    const int Painted = Caption->PaintCount();
    std::unique_ptr<TForm> Other(ShownForm(520, 100));
    PumpMessages();
    EXPECT_FALSE(Caption->WindowIsActive());
    EXPECT_EQ(Caption->PaintCount() - Painted, 1) << "one paint for the burst of messages";
    auto Shot = CaptureFrame(Form);
    const TRect& R = Caption->CaptionRect();
    EXPECT_EQ(PixelAt(*Shot, R.Left, R.Top), clGray);
    EXPECT_EQ(PixelAt(*Shot, R.Right - 1, R.Top), clSilver);
    Other.reset();
    // Which window the system activates after the other form is gone isn't relied on; the form is
    // activated explicitly.
    SetActiveWindow(Form->Handle());
    PumpMessages();
    EXPECT_TRUE(Caption->WindowIsActive());
    EXPECT_EQ(PixelAt(*CaptureFrame(Form), R.Left, R.Top), clNavy);
}

TEST_F(CaptionTest, NoBandsPaintNoBackground) {
    TVeskCaption* Caption = Wear(Form);
    const TRect& R = Caption->CaptionRect();
    for (int N : {0, -1}) {
        // With 0 or fewer bands there is nothing to fill, so the lime that the bitmap starts with
        // has to show through at both ends.
        Caption->SetNumColors(N);
        auto B = PaintLayer(Caption, clLime, [&](HDC DC) { Caption->PaintBackGround(DC, true); });
        EXPECT_EQ(PixelAt(*B, R.Left, R.Top), clLime) << N;
        EXPECT_EQ(PixelAt(*B, R.Right - 1, R.Bottom - 1), clLime) << N;
    }
    Caption->SetNumColors(1);
    auto B = PaintLayer(Caption, clLime, [&](HDC DC) { Caption->PaintBackGround(DC, false); });
    // False asks for the inactive look, and a single band takes its begin colour right to the last
    // pixel.
    EXPECT_EQ(PixelAt(*B, R.Right - 1, R.Bottom - 1), clGray);
    EXPECT_EQ(PixelAt(*B, R.Left - 1, R.Bottom - 1), clLime) << "nothing beyond the caption";
}

TEST_F(CaptionTest, IconScaledIntoItsRectangle) {
    // A single strong colour stays the same when the icon is scaled, so its edges can be found by
    // exact comparison.
    Form->Icon()->SetHandle(SolidIcon(RGB(255, 0, 0)));
    TVeskCaption* Caption = Wear(Form);
    const TRect& I = Caption->IconRect();
    auto B = PaintLayer(Caption, clLime, [&](HDC DC) { Caption->PaintMenuIcon(DC); });
    const int Dpi = Form->CurrentDpi();
    // The icon is inset by a scaled 2 on the left and 1 at top and bottom, with none on the right.
    // Unscaled, a rectangle from 4, 4 to 22, 22 gives columns 6 to 21 and the 16 rows 5 to 20.
    const TRect Target{I.Left + ScaleToDpi(2, Dpi), I.Top + ScaleToDpi(1, Dpi), I.Right,
                       I.Bottom - ScaleToDpi(1, Dpi)};
    EXPECT_EQ(ColumnsOf(*B, clRed, I), std::make_pair(Target.Left, Target.Right - 1));
    EXPECT_EQ(RowsWith(*B, clRed, I), Target.Height());
    EXPECT_EQ(PixelAt(*B, I.Left + 1, I.Top + 1), clLime);
}

TEST_F(CaptionTest, ApplicationNameAndCaptionTextSideBySide) {
    TVeskCaption* Caption = Wear(Form);
    Caption->SetActiveFontColor(clLime);
    const TRect& T = Caption->TextRect();
    // Paints both texts and returns the lime columns of the whole bitmap, not only of the text
    // rectangle, so that text running outside it is noticed as well.
    auto Text = [&](const std::string& Name, const std::string& Title) {
        Caption->SetApplicationName(Name);
        Form->SetCaption(Title);
        auto B = PaintLayer(Caption, clNavy, [&](HDC DC) { Caption->PaintTitle(DC, true); });
        return ColumnsOf(*B, clLime, {0, 0, B->Width(), B->Height()});
    };
    const auto NameOnly = Text("Name", "");
    const auto TitleOnly = Text("", "Title");
    const auto Both = Text("Name", "Title");
    EXPECT_GE(NameOnly.first, T.Left);
    EXPECT_LE(NameOnly.first, T.Left + 2);
    EXPECT_GE(TitleOnly.first, T.Left);
    EXPECT_EQ(Both.first, NameOnly.first);
    // The caption text begins where the measured name ends: nothing stands between them.
    const int Gap = Both.second - (NameOnly.second + TitleOnly.second - T.Left);
    // Gap is how much further the joined texts reach than their separate ends add up to. With
    // T.Left at 10, a name ending at 40 and a title at 35 should end at 65; an end at 66 gives 1.
    // The few pixels allowed are for the blank edges of the letters.
    EXPECT_GE(Gap, 0);
    EXPECT_LE(Gap, 3);
    // A name too long for the line ends with an ellipsis and leaves no room for the caption.
    const std::string Long(200, 'W');
    const auto LongName = Text(Long, "");
    EXPECT_LT(LongName.second, T.Right);
    // Equal spans mean that the title adds no pixel to the right of the shortened name.
    EXPECT_EQ(Text(Long, "Title"), LongName);
    // The inactive look has its own font colour.
    Caption->SetInactiveFontColor(clYellow);
    auto B = PaintLayer(Caption, clNavy, [&](HDC DC) { Caption->PaintTitle(DC, false); });
    EXPECT_GE(ColumnsOf(*B, clYellow, T).first, T.Left);
    // No pixel of the active font colour may be left in the inactive look.
    EXPECT_EQ(ColumnsOf(*B, clLime, T).first, -1);
}

TEST_F(CaptionTest, AutoSizeFitsBothFontsToTheTextRectangle) {
    TVeskCaption* Caption = Wear(Form);
    Caption->SetActiveFontColor(clLime);
    TFont Huge;
    Huge.Assign(Form->Font());
    // A negative height sets the size of the characters themselves, without the font's extra
    // leading. 40 is meant to exceed the text rectangle.
    Huge.SetHeight(-40);
    Caption->SetCaptionFont(&Huge);
    Caption->SetApplicationNameFont(&Huge);
    Caption->SetApplicationName("Hg");
    // The capital and the letter with a descender together use the font's height above and below
    // the baseline, which is what the row count measures.
    Form->SetCaption("Hg");
    const TRect& T = Caption->TextRect();
    auto Rows = [&] {
        auto B = PaintLayer(Caption, clNavy, [&](HDC DC) { Caption->PaintTitle(DC, true); });
        return RowsWith(*B, clLime, T);
    };
    EXPECT_EQ(Rows(), T.Height()) << "a large font fills the text rectangle";
    Caption->SetAutoSize(true);
    const int Dpi = Form->CurrentDpi();
    // The fitted text must be smaller by a scaled 5 to 8 rows. Unscaled, a rectangle 18 high
    // allows 10 to 13 rows.
    EXPECT_LE(Rows(), T.Height() - ScaleToDpi(5, Dpi));
    EXPECT_GE(Rows(), T.Height() - ScaleToDpi(8, Dpi));
}

TEST_F(CaptionTest, ButtonsDrawnInTheCaption) {
    TVeskCaption* Caption = Wear(Form);
    auto Shot = CaptureFrame(Form);
    const TColor Face = ColorToRGB(clBtnFace);
    for (TVeskCaptionSystemButtonKind Kind : {sbClose, sbMinimize, sbMaximize}) {
        const TRect B = Caption->Button(Kind)->DBounds();
        // Two pixels in from the corner lies inside the button's edge and clear of its sign, so
        // the plain face colour is expected there.
        EXPECT_EQ(PixelAt(*Shot, B.Left + 2, B.Top + 2), Face) << Kind;
    }
    // Between close and maximize the gradient shows through.
    const TRect Close = Caption->Button(sbClose)->DBounds();
    EXPECT_NE(PixelAt(*Shot, Close.Left - 1, Close.Top + 2), Face);
}

// A title too long for the caption is cut between whole characters, a character beyond the basic
// plane included, and shows what the ellipsis fitting keeps of it.
TEST_F(CaptionTest, TitlesInAnyLanguageAreShortenedBetweenWholeCharacters) {
    TVeskCaption* Caption = Wear(Form);
    Caption->SetActiveFontColor(clLime);
    const TRect& T = Caption->TextRect();
    auto Painted = [&](const std::string& Title) {
        Form->SetCaption(Title);
        auto B = PaintLayer(Caption, clNavy, [&](HDC DC) { Caption->PaintTitle(DC, true); });
        return ColumnsOf(*B, clLime, {0, 0, B->Width(), B->Height()});
    };
    for (const TLanguageText& L : LanguageTexts()) {
        TMemoryDC DC;
        // Measured in the caption's own font, or the widths wouldn't match what is painted. The
        // selection is declared after the DC and so ends before it.
        TSelection Font(DC.DC(), Caption->CaptionFont()->Handle());
        std::string Long = L.Text;
        // Lengthens the text until it is wider than the rectangle, so that in each language
        // something has to be cut.
        while (ProgramTextExtent(DC.DC(), Long).cx <= T.Width())
            Long += " " + L.Text;
        const std::string Fitted = FitWithEllipsis(DC.DC(), Long, T.Width());
        ASSERT_TRUE(Fitted.ends_with("...")) << L.Script;
        const std::string Kept = Fitted.substr(0, Fitted.size() - 3);
        EXPECT_TRUE(Long.starts_with(Kept)) << L.Script;
        // Part of a character can't survive the way to wide text and back unchanged, so equality
        // shows that the cut fell between characters.
        EXPECT_EQ(FromWide(ToWide(Kept)), Kept) << L.Script << ": a character was cut";
        const auto Shown = Painted(Long);
        EXPECT_LT(Shown.second, T.Right) << L.Script;
        // Painting the full title and the one shortened beforehand must cover the same columns,
        // which ties the caption's cut to FitWithEllipsis at this width.
        EXPECT_EQ(Shown, Painted(Fitted)) << L.Script;
    }
}

TEST_F(CaptionTest, HighContrastPaintsTheSchemesCaptionColours) {
    TVeskCaption* Caption = Wear(Form);
    // Wine keeps high contrast off: the class library's override stands for the setting.
    OverrideHighContrast(true);
    // The override applies to the whole program, so it is taken back on every way out of the test
    // or later tests would run with it.
    TScopeExit Restore([] { OverrideHighContrast(std::nullopt); });
    // The override itself announces nothing, so the message that Windows sends on such a change is
    // sent by hand.
    SendMessageA(Form->Handle(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    Caption->Repaint();
    PumpMessages();
    auto Shot = CaptureFrame(Form);
    const TRect& R = Caption->CaptionRect();
    const auto Back = static_cast<TColor>(GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(PixelAt(*Shot, R.Left, R.Top), Back) << "no gradient from navy";
    EXPECT_EQ(PixelAt(*Shot, R.Right - 1, R.Top), Back) << "one band to the end";
}

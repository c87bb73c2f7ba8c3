// The face painted: through a small graphic control that shows an engine the way the toolbar
// button does, and the caption and arrow drawn on a bitmap.
#include "GlyphTestSupport.h"
#include "VclTestSupport.h"
#include "vcl/Dpi.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A face with a one-pixel border, like a button's.
class TFaceControl : public TGraphicControl {
public:
    explicit TFaceControl(TComponent* AOwner) : TGraphicControl(AOwner) {
        SetBounds(0, 0, 23, 22);
        Glyph.OnChanged = [this](TObject*) { Invalidate(); };
    }
    TButtonGlyph Glyph;
    TButtonFace Face;
    TButtonStateKel State = bsUp;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TGraphicControl::Notification(AComponent, Operation);
        if (Operation == opRemove && AComponent == Glyph.Images()) Glyph.SetImages(nullptr, this);
    }
    void Paint() override {
        Face.Client = Rect(1, 1, Width() - 1, Height() - 1);
        Glyph.PaintFace(Canvas(), Face, State);
    }
};

class GlyphFaceTest : public ::testing::Test {
protected:
    GlyphFaceTest() {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 120, 80);
        Control = new TFaceControl(Form);
        Control->SetParent(Form);
        Control->SetLeft(10);
        Control->SetTop(10);
    }
    ~GlyphFaceTest() override { delete Form; }

    // What the form shows of the control.
    TPicture Shown(const TPicture& Expected) {
        std::unique_ptr<TBitmap> All = CaptureWindow(Form->Handle());
        TPoint Origin{};
        ClientToScreen(Form->Handle(), reinterpret_cast<POINT*>(&Origin));
        RECT Window;
        GetWindowRect(Form->Handle(), &Window);
        TBitmap Part(Control->Width(), Control->Height(), pf24bit);
        BitBlt(Part.Canvas()->Handle(), 0, 0, Part.Width(), Part.Height(), All->Canvas()->Handle(),
               Origin.X - Window.left + Control->Left(), Origin.Y - Window.top + Control->Top(),
               SRCCOPY);
        return PixelsOf(Part, Expected);
    }

    TForm* Form;
    TFaceControl* Control;
};

// A 16 x 16 glyph: a red square with a key-coloured frame.
std::unique_ptr<TBitmap> FramedSquare() {
    TPicture Rows(16, "k" + std::string(14, 'R') + "k");
    Rows.front() = Rows.back() = std::string(16, 'k');
    return MakePicture(Rows);
}

// The face colour around the glyph's square at (X, Y), where the control's picture shows it.
TPicture FaceWithSquareAt(int X, int Y, char Square) {
    TPicture Rows(22, std::string(23, 'F'));
    for (int R = Y + 1; R < Y + 15; ++R)
        for (int C = X + 1; C < X + 15; ++C)
            Rows[R][C] = Square;
    return Rows;
}

} // namespace

TEST_F(GlyphFaceTest, TheGlyphSitsWhereTheLayoutPutsIt) {
    Control->Glyph.AssignGlyph(FramedSquare().get());
    Control->Face.DrawCaption = false;
    // Margin automatic, spacing 4, no caption: the glyph at (4, 3).
    const TPicture Expected = FaceWithSquareAt(4, 3, 'R');
    EXPECT_EQ(Shown(Expected), Expected);
    Control->Face.Margin = 1;
    Control->Invalidate();
    const TPicture Moved = FaceWithSquareAt(2, 3, 'R');
    EXPECT_EQ(Shown(Moved), Moved);
}

TEST_F(GlyphFaceTest, TheEngineFollowsTheImageListUntilItGoes) {
    auto* List = new TImageList(Form, 16, 16);
    List->AddMasked(FramedSquare().get(), clTeal);
    Control->Glyph.SetImages(List, Control);
    Control->Glyph.SetImageIndex(0);
    Control->Face.DrawCaption = false;
    const TPicture Expected = FaceWithSquareAt(4, 3, 'R');
    EXPECT_EQ(Shown(Expected), Expected);

    delete List;
    EXPECT_EQ(Control->Glyph.Images(), nullptr);
    const TPicture Bare = FaceWithSquareAt(4, 3, 'F');
    EXPECT_EQ(Shown(Bare), Bare) << "the empty strip draws nothing";
}

namespace {

constexpr TColor Background = 0xFF00FF;

std::unique_ptr<TBitmap> Surface(int W, int H) {
    auto B = std::make_unique<TBitmap>(W, H, pf24bit);
    B->Canvas()->Brush()->SetColor(Background);
    B->Canvas()->FillRect(Rect(0, 0, W, H));
    return B;
}

std::set<std::pair<int, int>> PixelsOfColour(const TBitmap& B, TColor Colour) {
    std::set<std::pair<int, int>> Result;
    const std::vector<TColor> Pixels = B.ColorPixels();
    for (int Y = 0; Y < B.Height(); ++Y)
        for (int X = 0; X < B.Width(); ++X)
            if (Pixels[std::size_t(Y) * B.Width() + X] == ColorToRGB(Colour)) Result.insert({X, Y});
    return Result;
}

} // namespace

TEST(GlyphFacePaint, ADisabledCaptionIsEngraved) {
    TButtonGlyph Engine;
    TButtonFace Face;
    Face.Client = Rect(0, 0, 60, 24);
    Face.Caption = "A&b";
    for (TButtonStateKel State : {bsUp, bsDisabled}) {
        auto B = Surface(60, 24);
        B->Canvas()->Font()->SetColor(clBlue);
        Engine.PaintFace(B->Canvas(), Face, State);
        const auto Highlight = PixelsOfColour(*B, clBtnHighlight);
        const auto Shadow = PixelsOfColour(*B, clBtnShadow);
        if (State != bsDisabled) {
            EXPECT_FALSE(PixelsOfColour(*B, clBlue).empty());
            EXPECT_TRUE(Highlight.empty());
            continue;
        }
        ASSERT_FALSE(Shadow.empty());
        EXPECT_TRUE(PixelsOfColour(*B, clBlue).empty());
        // The highlight copy shows one pixel to the lower right wherever the shadow leaves it.
        std::set<std::pair<int, int>> Expected;
        for (auto [X, Y] : Shadow)
            if (!Shadow.count({X + 1, Y + 1})) Expected.insert({X + 1, Y + 1});
        EXPECT_EQ(Highlight, Expected);
        EXPECT_EQ(B->Canvas()->Font()->Color(), clBtnShadow);
    }
}

TEST(GlyphFacePaint, AWrappedCaptionIsMeasuredOnItsLines) {
    TButtonGlyph Engine;
    TButtonFace Face;
    Face.Client = Rect(0, 0, 40, 60);
    Face.Caption = "Wide words";
    auto B = Surface(40, 60);
    const TRect OneLine = Engine.PaintFace(B->Canvas(), Face, bsUp);
    Face.WordWrap = true;
    const TRect Wrapped = Engine.PaintFace(B->Canvas(), Face, bsUp);
    EXPECT_GT(OneLine.Width(), Wrapped.Width());
    EXPECT_EQ(Wrapped.Height(), 2 * OneLine.Height());
    EXPECT_LE(Wrapped.Width(), 40 - 8) << "narrowed by twice the automatic margin";
}

TEST(GlyphFacePaint, TheArrowTriangle) {
    // An arrow cell 9 wide from x = 10, top at y = 5: centred on x = 14, five pixels wide.
    struct Case {
        TButtonStateKel State;
        TPicture Expected; // x 10..19, y 4..9
    };
    const Case Cases[] = {
        {bsUp,
         {"..........", "..BBBBB...", "...BBB....", "....B.....", "..........", ".........."}},
        {bsDown,
         {"..........", "..BBBBB...", "...BBB....", "....B.....", "..........", ".........."}},
        {bsDisabled,
         {"..........", "..SSSSS...", "...SSSHH..", "....SHH...", ".....H....", ".........."}},
    };
    for (const Case& C : Cases) {
        auto B = Surface(30, 12);
        B->Canvas()->Font()->SetColor(clBlue);
        TButtonGlyph::PaintDropArrow(B->Canvas(), 10, 5, 9, C.State);
        TBitmap Part(10, 6, pf24bit);
        BitBlt(Part.Canvas()->Handle(), 0, 0, 10, 6, B->Canvas()->Handle(), 10, 4, SRCCOPY);
        EXPECT_EQ(PixelsOf(Part, C.Expected), C.Expected) << "state " << C.State;
        EXPECT_EQ(PixelsOfColour(*B, clBlue).size() + PixelsOfColour(*B, clBtnShadow).size(), 9u)
            << "nothing outside the triangle";
    }
}

TEST(GlyphFacePaint, TheArrowTriangleAtOtherDpis) {
    // The triangle is 3 high at 96 DPI and scaled: as wide as twice its height less one and a
    // pixel narrower on each side every row, centred in its cell; the engraved copy of a
    // disabled one lies as far to the lower right as a pixel is long at that DPI.
    struct Case {
        int Dpi, Height, Shift;
    };
    for (const Case C : {Case{144, 5, 2}, Case{192, 6, 2}}) {
        SCOPED_TRACE(C.Dpi);
        const int CellWidth = ScaleToDpi(9, C.Dpi), Centre = 10 + CellWidth / 2;
        auto B = Surface(50, 24);
        B->Canvas()->Font()->SetColor(clBlue);
        TButtonGlyph::PaintDropArrow(B->Canvas(), 10, 5, CellWidth, bsUp, C.Dpi);
        std::set<std::pair<int, int>> Expected;
        for (int Row = 0; Row < C.Height; ++Row)
            for (int X = Centre - (C.Height - 1 - Row); X <= Centre + (C.Height - 1 - Row); ++X)
                Expected.insert({X, 5 + Row});
        EXPECT_EQ(PixelsOfColour(*B, clBlue), Expected);

        auto Disabled = Surface(50, 24);
        TButtonGlyph::PaintDropArrow(Disabled->Canvas(), 10, 5, CellWidth, bsDisabled, C.Dpi);
        const auto Shadow = PixelsOfColour(*Disabled, clBtnShadow);
        EXPECT_EQ(Shadow, Expected);
        std::set<std::pair<int, int>> Highlight;
        for (auto [X, Y] : Expected)
            if (!Expected.count({X + C.Shift, Y + C.Shift}))
                Highlight.insert({X + C.Shift, Y + C.Shift});
        EXPECT_EQ(PixelsOfColour(*Disabled, clBtnHighlight), Highlight);
    }
}

// Glyph strips at another DPI than the 96 they are drawn for: scaled once, exactly by whole
// factors and smoothed otherwise, their masks and disabled looks made from the scaled picture,
// and their images kept in lists of their own DPI.
#include "GlyphTestSupport.h"
#include "VclTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Red, black, white and silver on the key colour, and a mask that leaves the black opaque.
const TPicture OneCell = {"kRRk", "kxWk", "ksRk", "kkkk"};
const TPicture OneCellMask = {"WWxW", "WxxW", "WxxW", "WWWW"};

// Rows twice as high and wide.
TPicture Doubled(const TPicture& Rows) {
    TPicture Result;
    for (const std::string& Row : Rows) {
        std::string Wide;
        for (char C : Row)
            Wide += std::string(2, C);
        Result.push_back(Wide);
        Result.push_back(Wide);
    }
    return Result;
}

class GlyphDpiTest : public ::testing::Test {
protected:
    GlyphDpiTest() {
        WarmUpResources();
        GdiBefore = GdiObjectCount();
    }
    ~GlyphDpiTest() override {
        EXPECT_EQ(SharedGlyphCache, nullptr) << "cache left behind";
        EXPECT_EQ(GdiObjectCount(), GdiBefore) << "GDI objects leaked";
    }
    static std::unique_ptr<TButtonGlyph> Engine(const TPicture& Strip, int Dpi) {
        auto E = std::make_unique<TButtonGlyph>();
        E->AssignGlyph(MakePicture(Strip).get());
        E->SetDpi(Dpi);
        return E;
    }
    int GdiBefore = 0;
};

} // namespace

TEST_F(GlyphDpiTest, AWholeFactorCopiesEveryPixelExactly) {
    auto E = Engine(OneCell, 192);
    EXPECT_EQ(E->GlyphSize(), (TSize{8, 8}));
    const TPicture Up = Doubled({".RR.", ".xW.", ".sR.", "...."});
    EXPECT_EQ(CellOf(*E, bsUp, Up), Up);

    // Through a mask, which is scaled the same way.
    E->AssignGlyphMask(MakePicture(OneCellMask, pf1bit).get());
    const TPicture Masked = Doubled({"..R.", ".xW.", ".sR.", "...."});
    EXPECT_EQ(CellOf(*E, bsUp, Masked), Masked);
    // The disabled look is made from the scaled picture: a pixel larger than the scaled cell.
    E->PrepareCell(bsDisabled);
    EXPECT_EQ(E->CellLists(0)->Width(), 9);

    // Back at 96 DPI the strip is the one given.
    E->SetDpi(96);
    const TPicture MaskedAt96 = {"..R.", ".xW.", ".sR.", "...."};
    EXPECT_EQ(CellOf(*E, bsUp, MaskedAt96), MaskedAt96);
}

TEST_F(GlyphDpiTest, OtherFactorsSmoothWithoutTheKeyColourBleeding) {
    // At 150 % a pixel is transparent where more than half of it is: the edges of a square in
    // the middle fall half on it and stay ink, the corners a quarter and go, on all four sides
    // alike.
    auto Square = Engine({"kkkk", "kRRk", "kRRk", "kkkk"}, 144);
    const TPicture Up = {"......", "..RR..", ".RRRR.", ".RRRR.", "..RR..", "......"};
    EXPECT_EQ(CellOf(*Square, bsUp, Up), Up);

    // Between red and blue the middle pixel mixes the two; next to the key colour a pixel keeps
    // its own colour.
    auto Pair = Engine({"RBkk", "RBkk", "kkkk", "kkkk"}, 144);
    const std::vector<TColor> Pixels = Pair->GlyphAtDpi().ColorPixels();
    const TColor Red = PictureColour('R'), Blue = PictureColour('B');
    EXPECT_EQ(Pixels[0], Red);
    EXPECT_EQ(Pixels[1], RGB((GetRValue(Red) + GetRValue(Blue) + 1) / 2,
                             (GetGValue(Red) + GetGValue(Blue) + 1) / 2,
                             (GetBValue(Red) + GetBValue(Blue) + 1) / 2));
    EXPECT_EQ(Pixels[2], Blue);
    // The disabled look is etched from the scaled shape: 6 x 6 plus its highlight.
    Pair->PrepareCell(bsDisabled);
    EXPECT_EQ(Pair->CellLists(0)->Width(), 7);
}

TEST_F(GlyphDpiTest, TheSharedCacheKeepsOneListPerCellSizeAndDpi) {
    // 4 x 4 at 192 DPI and 8 x 8 at 96 both make 8 x 8 cells, in different lists.
    auto Scaled = Engine(OneCell, 192);
    auto Native = Engine(Doubled(OneCell), 96);
    auto AlsoScaled = Engine({"kBBk", "kBBk", "kkkk", "kkkk"}, 192);
    for (TButtonGlyph* E : {Scaled.get(), Native.get(), AlsoScaled.get()})
        E->PrepareCell(bsUp);
    EXPECT_NE(Scaled->CellLists(1), Native->CellLists(1));
    EXPECT_EQ(Scaled->CellLists(1), AlsoScaled->CellLists(1));
    EXPECT_EQ(Scaled->CellLists(1)->Dpi(), 192);
    EXPECT_EQ(Native->CellLists(1)->Dpi(), 96);
    EXPECT_EQ(SharedGlyphCache->SizeLists().Count(), 2);
}

namespace {

// A list of Size x Size images of one colour each, made of pictures of character C.
std::unique_ptr<TImageList> SquareList(int Size, char C) {
    auto List = std::make_unique<TImageList>(nullptr, Size, Size);
    const auto Side = static_cast<std::size_t>(Size);
    const TPicture Square(Side, std::string(Side, C));
    List->Add(MakePicture(Square).get(), nullptr);
    return List;
}

} // namespace

TEST_F(GlyphDpiTest, AnImageListAnswersWithItsNearestSize) {
    auto List = SquareList(16, 'R');
    List->AddSize(SquareList(24, 'B'));
    List->AddSize(SquareList(32, 'x'));
    const std::pair<int, int> Cases[] = {{16, 16}, {18, 16}, {20, 24}, {24, 24},
                                         {28, 32}, {40, 32}, {8, 16}};
    for (auto [Wanted, Width] : Cases)
        EXPECT_EQ(List->NearestSize(Wanted, 0).Width(), Width) << "for " << Wanted;
    // A size without the image does not count.
    EXPECT_EQ(List->NearestSize(24, 1).Width(), 16);
    EXPECT_THROW(List->AddSize(SquareList(24, 'R')), EInvalidOperation);
    EXPECT_THROW(List->AddSize(nullptr), EInvalidOperation);
}

TEST_F(GlyphDpiTest, ButtonImagesComeFromTheNearestSizeScaledWhenNoneFits) {
    auto List = SquareList(16, 'R');
    List->AddSize(SquareList(24, 'B'));
    struct Case {
        int Dpi;
        int Size;
        char Colour;
        bool Scaled;
    };
    // 150 % has its own images; 200 % scales those of 150 %, the nearest.
    const Case Cases[] = {{96, 16, 'R', false}, {144, 24, 'B', false}, {192, 32, 'B', true}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Dpi);
        TButtonGlyph E;
        E.SetImages(List.get(), nullptr);
        E.SetImageIndex(0);
        E.SetDpi(C.Dpi);
        EXPECT_EQ(E.GlyphSize(), (TSize{C.Size, C.Size}));
        EXPECT_EQ(E.ImagesAtDpi() == nullptr, C.Scaled);
        const TPicture Up(static_cast<std::size_t>(C.Size),
                          std::string(static_cast<std::size_t>(C.Size), C.Colour));
        EXPECT_EQ(CellOf(E, bsUp, Up), Up);
        E.PrepareCell(bsDisabled);
        EXPECT_EQ(E.CellLists(0)->Width(), C.Size + 1);
        E.SetImages(nullptr, nullptr);
    }
}

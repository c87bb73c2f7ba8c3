// The glyph engine: the state images it makes, pixel by pixel, and the glyph lists it shares.
#include "GlyphTestSupport.h"
#include "VclTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Five 4 x 4 cells: up, disabled (white and gray on red), down, exclusive, mouse-in.
const TPicture FiveCells = {
    "kRRkkWgkBkkkkkkxsssk",
    "kRRkkRgkkBkkkkxkkkkk",
    "kkkkkggkkkBkkxkkkkkk",
    "kkkkkkkkkkkBkkkkkkkk",
};
// Indexed by button state; a dot is background left showing. The disabled entry is 5 x 5 where the
// others are 4 x 4, and has the cell's white turned to highlight (H), its gray to shadow (S) and
// its red kept.
const TPicture FiveCellImages[] = {
    {".RR.", ".RR.", "....", "...."}, {".HS..", ".RS..", ".SS..", ".....", "....."},
    {"B...", ".B..", "..B.", "...B"}, {"...x", "..x.", ".x..", "...."},
    {"sss.", "....", "....", "...."},
};

// One cell with red, black, white and silver on the key colour.
const TPicture OneCell = {"kRRk", "kxWk", "ksRk", "kkkk"};
// Opaque where black: the first red pixel and the key colour around the rest are transparent.
const TPicture OneCellMask = {"WWxW", "WxxW", "WxxW", "WWWW"};
// Its disabled looks: the shape in shadow over its highlight copy a pixel to the lower right.
const TPicture Etched = {".SS..", ".SHH.", "..S..", "...H.", "....."};
// The mask hides the first red pixel, and white and silver leave no ink, so shadows stand at
// (2,0), (1,1) and (2,2). Their highlights fall one to the lower right, at (3,1), (2,2) and (3,3);
// the middle one is covered by the shadow already there.
const TPicture EtchedMasked = {"..S..", ".S.H.", "..S..", "...H.", "....."};
// Only the black pixel at (1,1) counts here: shadow in its own place, highlight at (2,2). The mask
// leaves that pixel opaque, so the picture is the same with and without it.
const TPicture OldStyle = {".....", ".S...", "..H..", ".....", "....."};
const TPicture Empty5 = {".....", ".....", ".....", ".....", "....."};

// The destructor runs after the locals of a test body are gone, so by then the test's engines must
// have given back their slots and, with the last engine, the shared cache. The baseline is counted
// after WarmUpResources, so objects that call leaves behind do not pass for leaks.
class GlyphEngineTest : public ::testing::Test {
protected:
    GlyphEngineTest() {
        WarmUpResources();
        GdiBefore = GdiObjectCount();
    }
    ~GlyphEngineTest() override {
        EXPECT_EQ(SharedGlyphCache, nullptr) << "cache left behind";
        EXPECT_EQ(GdiObjectCount(), GdiBefore) << "GDI objects leaked";
    }
    int GdiBefore = 0;

    // The picture is a temporary that dies with the AssignGlyph statement. Eight-bit strips get a
    // palette with the exact picture colours, because a pixel of that depth can only name a
    // palette entry.
    static std::unique_ptr<TButtonGlyph> Engine(const TPicture& Strip,
                                                TPixelFormat Format = pf24bit) {
        auto E = std::make_unique<TButtonGlyph>();
        HPALETTE Palette = Format == pf8bit ? PictureColourPalette() : nullptr;
        E->AssignGlyph(MakePicture(Strip, Format, Palette).get());
        return E;
    }
    static int ListCount() { return SharedGlyphCache ? SharedGlyphCache->SizeLists().Count() : 0; }
};

} // namespace

TEST_F(GlyphEngineTest, NumGlyphsFollowTheStripAndStayInRange) {
    struct Case {
        int Width, Height, NumGlyphs;
    };
    // The count is width over height when that is a whole number up to 5: 80 / 16 gives 5. But 96
    // / 16 gives 6, 20 / 16 is not whole and an empty bitmap has no height to divide by, so these
    // three give 1.
    for (Case C : {Case{16, 16, 1},
                   {80, 16, 5},
                   {64, 16, 4},
                   {32, 16, 2},
                   {96, 16, 1},
                   {20, 16, 1},
                   {0, 0, 1}}) {
        TButtonGlyph E;
        TBitmap Strip(C.Width, C.Height, pf24bit);
        E.AssignGlyph(&Strip);
        EXPECT_EQ(E.NumGlyphs(), C.NumGlyphs) << C.Width << " x " << C.Height;
    }
    TButtonGlyph E;
    // 6 is stored as 1 and not as 5, so a count outside the range is not clamped to the nearer
    // end.
    for (auto [Asked, Stored] : {std::pair{0, 1}, {6, 1}, {-3, 1}, {3, 3}, {5, 5}}) {
        E.ChangeNumGlyphs(Asked);
        EXPECT_EQ(E.NumGlyphs(), Stored) << Asked;
    }
    TImageList List(nullptr, 4, 4);
    TComponent Holder(nullptr);
    E.SetImages(&List, &Holder);
    EXPECT_EQ(E.NumGlyphs(), 1);
    E.ChangeNumGlyphs(5);
    EXPECT_EQ(E.NumGlyphs(), 1) << "an image list has one picture per button";
    // E was declared before the list and its holder and so outlives both; it has to let go of them
    // here, before they are destroyed.
    E.SetImages(nullptr, &Holder);
}

// Exact matching (8 bits and deeper) and the device's (4 bits, the screen's format) must make
// the same images.
TEST_F(GlyphEngineTest, EveryStateFromAFiveCellStripInEveryFormat) {
    for (TPixelFormat Format : {pf24bit, pf32bit, pf8bit, pf4bit, pfDevice}) {
        SCOPED_TRACE(Format);
        auto E = Engine(FiveCells, Format);
        ASSERT_EQ(E->NumGlyphs(), 5);
        for (int S = bsUp; S <= bsMouseIn; ++S) {
            const auto State = static_cast<TButtonStateKel>(S);
            EXPECT_EQ(CellOf(*E, State, FiveCellImages[S]), FiveCellImages[S]) << "state " << S;
        }
        EXPECT_EQ(E->CellLists(0)->Width(), 5) << "the disabled image is a pixel larger";
        EXPECT_EQ(E->CellLists(1)->Width(), 4);
    }
}

TEST_F(GlyphEngineTest, StatesWithoutACellBorrowTheFirst) {
    // Four cells: the mouse-in state shares the up image, slot and all.
    TPicture Four = {FiveCells[0].substr(0, 16), FiveCells[1].substr(0, 16),
                     FiveCells[2].substr(0, 16), FiveCells[3].substr(0, 16)};
    auto E = Engine(Four);
    ASSERT_EQ(E->NumGlyphs(), 4);
    EXPECT_EQ(E->PrepareCell(bsMouseIn), E->PrepareCell(bsUp));
    EXPECT_EQ(E->CellIndex(1, bsMouseIn), -1);
    const TCellRef Exclusive = E->PrepareCell(bsExclusive);
    EXPECT_EQ(Exclusive.Index, E->CellIndex(1, bsExclusive));
    // Up and exclusive hold one slot each; a borrowing state that took a slot of its own would
    // make it three.
    EXPECT_EQ(E->CellLists(1)->SlotCount(), 2);

    // One cell: down and exclusive show the up image; the disabled one is generated.
    E = Engine(OneCell);
    const TCellRef Up = E->PrepareCell(bsUp);
    for (TButtonStateKel S : {bsDown, bsExclusive, bsMouseIn})
        EXPECT_EQ(E->PrepareCell(S), Up) << S;
    EXPECT_EQ(CellOf(*E, bsDisabled, Etched), Etched);
    EXPECT_EQ(E->PrepareCell(bsDisabled).Entry, 0);
    // The list is shared between engines by cell size, so one slot also means that the four-cell
    // engine replaced above gave back its two.
    EXPECT_EQ(E->CellLists(1)->SlotCount(), 1);
}

TEST_F(GlyphEngineTest, DisabledLooks) {
    // Etching drops white and silver, so this glyph leaves no shape at all. NoBlack does the same
    // for the old style, which takes only black pixels.
    const TPicture WhiteAndSilver = {"kWWk", "ksWk", "kssk", "kkkk"};
    const TPicture NoBlack = {"kRRk", "kBRk", "kkkk", "kkkk"};
    struct Case {
        const char* Name;
        const TPicture& Glyph;
        const TPicture* Mask;
        bool OldStyle;
        const TPicture& Expected;
    };
    const Case Cases[] = {
        {"etched", OneCell, nullptr, false, Etched},
        {"etched through a mask", OneCell, &OneCellMask, false, EtchedMasked},
        {"etched white and silver", WhiteAndSilver, nullptr, false, Empty5},
        {"old style", OneCell, nullptr, true, OldStyle},
        {"old style through a mask", OneCell, &OneCellMask, true, OldStyle},
        {"old style without black", NoBlack, nullptr, true, Empty5},
    };
    for (TPixelFormat Format : {pf24bit, pf4bit}) {
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (Format == pf4bit ? ", 4 bits" : ", 24 bits"));
            auto E = Engine(C.Glyph, Format);
            if (C.Mask) E->AssignGlyphMask(MakePicture(*C.Mask, pf1bit).get());
            E->SetOldDisabledStyle(C.OldStyle);
            EXPECT_EQ(CellOf(*E, bsDisabled, C.Expected), C.Expected);
        }
    }
}

TEST_F(GlyphEngineTest, TheStripsOwnDisabledCellIsRecoloured) {
    // Its white and gray take the system's 3-D colours, its red stays; without a mask the key
    // colour is transparent, with one the mask decides (here: the red one and the key colour
    // in the top row).
    const TPicture Strip = {"kRRkkWgk", "kRRkkRgk", "kkkkkggk", "kkkkkkkk"};
    const TPicture Mask = {"WWWWxxxx", "WWWWxWxx", "WWWWxxxx", "WWWWxxxx"};
    auto E = Engine(Strip);
    EXPECT_EQ(CellOf(*E, bsDisabled, FiveCellImages[1]), FiveCellImages[1]);
    E->AssignGlyphMask(MakePicture(Mask, pf1bit).get());
    // The single white mask pixel over this cell, at (1,1), hides the red one; the key colour lies
    // under black and is drawn as plain teal. The fifth row and column lie outside the 4 x 4 cell
    // and stay background.
    const TPicture Masked = {"kHSk.", "k.Sk.", "kSSk.", "kkkk.", "....."};
    EXPECT_EQ(CellOf(*E, bsDisabled, Masked), Masked);
}

TEST_F(GlyphEngineTest, AMaskDecidesTransparencyOfTheNormalStates) {
    auto E = Engine(OneCell);
    E->AssignGlyphMask(MakePicture(OneCellMask, pf1bit).get());
    const TPicture Up = {"..R.", ".xW.", ".sR.", "...."};
    EXPECT_EQ(CellOf(*E, bsUp, Up), Up);
}

TEST_F(GlyphEngineTest, TheKeyColourIsTheBottomLeftPixel) {
    // Red sits in the top left and bottom right corners, so a key colour read from either would
    // turn the red transparent and leave the teal.
    const TPicture Strip = {"RBBk", "BRRk", "BRRk", "kBBR"};
    auto E = Engine(Strip);
    EXPECT_EQ(E->KeyColor(), clTeal | 0x02000000);
    const TPicture Up = {"RBB.", "BRR.", "BRR.", ".BBR"};
    EXPECT_EQ(CellOf(*E, bsUp, Up), Up);
    // The ink reaches the last row, so its highlight needs the extra one: the shadows from (1,3)
    // to (3,3) throw it to (2,4) to (4,4).
    const TPicture Disabled = {"SSS..", "SSSH.", "SSSH.", ".SSS.", "..HHH"};
    EXPECT_EQ(CellOf(*E, bsDisabled, Disabled), Disabled);
}

TEST_F(GlyphEngineTest, AColourOnlyTheStripsPaletteHas) {
    const TPicture Strip = {"kPPk", "kPWk", "kkkk", "kkkk"};
    auto E = Engine(Strip, pf8bit);
    ASSERT_EQ(E->SourceGlyph()->PixelFormat(), pf8bit);
    const TPicture Up = {".PP.", ".PW.", "....", "...."};
    EXPECT_EQ(CellOf(*E, bsUp, Up), Up);
    const TPicture Disabled = {".SS..", ".SHH.", "..H..", ".....", "....."};
    EXPECT_EQ(CellOf(*E, bsDisabled, Disabled), Disabled);
}

TEST_F(GlyphEngineTest, AnImageListSource) {
    TImageList List(nullptr, 4, 4);
    List.AddMasked(MakePicture(OneCell).get(), clTeal);
    TComponent Holder(nullptr);
    auto E = Engine(FiveCells); // ignored while the list is set
    int Changes = 0;
    E->OnChanged = [&](TObject*) { ++Changes; };
    E->SetImages(&List, &Holder);
    EXPECT_EQ(E->PrepareCell(bsUp).Index, -1) << "no image chosen yet";
    E->SetImageIndex(0);
    const TPicture Up = {".RR.", ".xW.", ".sR.", "...."};
    EXPECT_EQ(CellOf(*E, bsUp, Up), Up);
    EXPECT_EQ(CellOf(*E, bsDown, Up), Up);
    EXPECT_EQ(CellOf(*E, bsDisabled, Etched), Etched);
    E->SetOldDisabledStyle(true);
    EXPECT_EQ(CellOf(*E, bsDisabled, OldStyle), OldStyle);

    // A change of the list's contents throws the images away and tells the button.
    Changes = 0;
    // The engine drops the image it made from index 0 even though that picture itself is
    // unchanged. With two images now in the list, index 7 below is outside it.
    List.AddMasked(MakePicture(OneCell).get(), clTeal);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(E->CellIndex(1, bsUp), -1);
    E->SetImageIndex(7);
    EXPECT_EQ(E->PrepareCell(bsUp).Index, -1) << "an index outside the list draws nothing";
    EXPECT_EQ(E->GlyphSize(), (TSize{4, 4})) << "but keeps the list's room on the face";
    E->SetImages(nullptr, &Holder);
    EXPECT_EQ(E->NumGlyphs(), 5) << "the strip is back";
}

TEST_F(GlyphEngineTest, EveryChangeOfTheSourceThrowsTheImagesAway) {
    auto E = Engine(FiveCells);
    int Changes = 0;
    E->OnChanged = [&](TObject*) { ++Changes; };
    // Each change runs on the engine as the one before left it, so the cell count picks whichever
    // of 4 and 5 is not current. The last change goes through the bitmap's canvas and not through
    // the engine, which has to hear of it from the bitmap.
    const std::vector<std::pair<const char*, std::function<void()>>> Changers = {
        {"new strip", [&] { E->AssignGlyph(MakePicture(FiveCells).get()); }},
        {"new mask", [&] { E->AssignGlyphMask(MakePicture(OneCellMask, pf1bit).get()); }},
        {"cell count", [&] { E->ChangeNumGlyphs(E->NumGlyphs() == 5 ? 4 : 5); }},
        {"drawing on the strip", [&] { E->SourceGlyph()->Canvas()->SetPixels(0, 0, clRed); }},
    };
    for (const auto& [Name, Change] : Changers) {
        // Both lists must hold an image before the change, or the -1 checks after it would pass
        // without testing anything.
        E->PrepareCell(bsUp);
        E->PrepareCell(bsDisabled);
        Changes = 0;
        Change();
        EXPECT_GE(Changes, 1) << Name;
        EXPECT_EQ(E->CellIndex(1, bsUp), -1) << Name;
        EXPECT_EQ(E->CellIndex(0, bsDisabled), -1) << Name;
        EXPECT_EQ(E->CellLists(0), nullptr) << Name;
    }
    Changes = 0;
    E->SetImageIndex(3);
    EXPECT_EQ(Changes, 0) << "the index means nothing without an image list";
    E->PrepareCell(bsUp);
    E->SetOldDisabledStyle(true);
    EXPECT_EQ(E->CellIndex(1, bsUp), -1);
}

TEST_F(GlyphEngineTest, TheStripGivesUpItsDeviceBitmapAfterEachImage) {
    auto E = Engine(OneCell);
    E->AssignGlyphMask(MakePicture(OneCellMask, pf1bit).get());
    E->PrepareCell(bsUp);
    EXPECT_TRUE(E->SourceGlyph()->IsDormant());
    EXPECT_TRUE(E->SourceMask()->IsDormant());
    E->ClearCells();
    // With the setting off the strip keeps its device bitmap after an image is made; the mask
    // gives up its own under either setting.
    E->SetCallDormant(false);
    E->SourceGlyph()->FreeImage();
    E->PrepareCell(bsDisabled);
    EXPECT_TRUE(E->SourceGlyph()->HandleAllocated());
    EXPECT_TRUE(E->SourceMask()->IsDormant()) << "the mask always does";
}

TEST_F(GlyphEngineTest, OneListPerCellSizeSharedByEveryEngine) {
    std::vector<std::unique_ptr<TButtonGlyph>> Engines;
    for (int I = 0; I < 12; ++I) {
        // Odd engines get three 16 x 16 cells, even ones a single 24 x 24 cell whose down state
        // borrows the up image.
        TBitmap Strip(I % 2 ? 48 : 24, I % 2 ? 16 : 24, pf24bit);
        Engines.push_back(std::make_unique<TButtonGlyph>());
        Engines.back()->AssignGlyph(&Strip);
        Engines.back()->PrepareCell(bsUp);
        Engines.back()->PrepareCell(bsDown);
        Engines.back()->PrepareCell(bsDisabled);
    }
    // 24 x 24 and 25 x 25, 16 x 16 and 17 x 17.
    EXPECT_EQ(ListCount(), 4);
    // The pointer is good only while some engine holds a slot in this list, as a list goes with
    // its last slot. The five remaining engines, and later the newcomer, keep it alive below.
    TGlyphList* Small = Engines[1]->CellLists(1);
    EXPECT_EQ(Small->SlotCount(), 12) << "six three-cell engines, up and down each";
    EXPECT_EQ(Engines[3]->CellLists(1), Small);

    // A slot given back is the next one handed out; the list does not grow.
    const int FreedUp = Engines[1]->CellIndex(1, bsUp);
    const int Images = Small->Count();
    // Frees two slots, of which the up image's is the lower. The newcomer's up image takes that
    // one and its down image the other, so the image count stays the same.
    Engines[1].reset();
    EXPECT_EQ(Small->SlotCount(), 10);
    TBitmap Strip(48, 16, pf24bit);
    TButtonGlyph Newcomer;
    Newcomer.AssignGlyph(&Strip);
    Newcomer.PrepareCell(bsUp);
    EXPECT_EQ(Newcomer.CellIndex(1, bsUp), FreedUp) << "the lowest free slot";
    Newcomer.PrepareCell(bsDown);
    EXPECT_EQ(Small->Count(), Images);

    // Rebuilding every image (as after a colour change) reuses the slots.
    for (auto& E : Engines) {
        if (!E) continue;
        // The slots go back before new ones are asked for; preparing first would need extra slots
        // and make the list grow.
        E->ClearCells();
        E->PrepareCell(bsUp);
        E->PrepareCell(bsDown);
    }
    EXPECT_EQ(Small->Count(), Images);

    // The lists go with their last slot, the cache with the last engine.
    for (auto& E : Engines)
        E.reset();
    // The newcomer prepared no disabled image, so it holds slots only in the 16 x 16 list and no
    // 17 x 17 list is left.
    EXPECT_EQ(ListCount(), 1) << "the newcomer's list";
}

TEST_F(GlyphEngineTest, AReusedSlotShowsItsNewImageAndTheOthersKeepTheirs) {
    const TPicture Blue = {"kBBk", "kBBk", "kkkk", "kkkk"};
    auto First = Engine(OneCell), Second = Engine(FiveCells), Third = Engine(Blue);
    const int Freed = First->PrepareCell(bsUp).Index;
    CellOf(*First, bsUp, OneCell); // drawn once: the slot's ready copy is made
    // Second keeps the 4 x 4 list alive while First goes; otherwise Third would start in a new
    // list, with no old ready copy that could go stale.
    Second->PrepareCell(bsUp);
    First.reset();
    EXPECT_EQ(Third->PrepareCell(bsUp).Index, Freed);
    const TPicture ThirdUp = {".BB.", ".BB.", "....", "...."};
    // CellOf also compares the list's image with its ready copy, so a copy left over from First
    // would show up here.
    EXPECT_EQ(CellOf(*Third, bsUp, ThirdUp), ThirdUp);
    EXPECT_EQ(CellOf(*Second, bsUp, FiveCellImages[0]), FiveCellImages[0]);
}

TEST_F(GlyphEngineTest, TheCacheGoesWithTheLastEngineAndComesBack) {
    auto E = Engine(OneCell);
    E->PrepareCell(bsUp);
    ASSERT_NE(SharedGlyphCache, nullptr);
    E.reset();
    EXPECT_EQ(SharedGlyphCache, nullptr);
    E = Engine(OneCell);
    EXPECT_NE(SharedGlyphCache, nullptr);
    EXPECT_NE(E->PrepareCell(bsUp).Index, -1);
    E.reset();
}

TEST_F(GlyphEngineTest, AnImageTooSmallForTheListIsRefusedAndTakesNoSlot) {
    TGlyphList List(16, 16);
    // The picture is half as wide as the list's images while the mask has the right size, so the
    // picture alone causes the refusal.
    TBitmap Small(8, 16, pf24bit), Mask(16, 16);
    Mask.SetMonochrome(true);
    const std::vector<std::pair<const char*, std::function<void()>>> Adds = {
        {"masked by colour", [&] { List.AddCellMasked(&Small, clTeal); }},
        {"with a mask", [&] { List.AddCell(&Small, &Mask); }},
    };
    for (const auto& [Name, Add] : Adds) {
        try {
            Add();
            ADD_FAILURE() << Name << ": no error";
        } catch (const EInvalidOperation& E) {
            EXPECT_EQ(E.Message(), SInvalidImageSize) << Name;
        }
        EXPECT_EQ(List.SlotCount(), 0) << Name;
        // OpenBit gives the lowest clear bit, so 0 means the refused image did not keep slot 0.
        EXPECT_EQ(List.SlotInUse().OpenBit(), 0) << Name;
    }
    TBitmap Fits(16, 16, pf24bit);
    EXPECT_EQ(List.AddCellMasked(&Fits, clTeal), 0) << "the refused slot is handed out again";
    EXPECT_EQ(List.Count(), 1);
    List.ReleaseSlot(0);
}

/*
 * Tests the image list mainly by what it paints: flat-coloured bitmaps go in, an image is drawn
 * over a target of another colour, and single pixels show whether image, mask or background won.
 * Filled, Fill and Pixel are the helpers for that, and TMaskedImage supplies a picture with a
 * known opaque centre. The remaining tests cover refused images, change notifications, the effect
 * of a new cell size, the room reserved for growth, and the round trip through object text. Lists
 * made without a size have cells of 16 x 16, which the coordinates rely on.
 */
#include "FormFixture.h"

#include "vcl/ImgList.h"

#include <memory>
#include <string>

namespace {

// 24-bit pixels keep the colours exact, so tests can compare them for equality.
std::unique_ptr<TBitmap> Filled(int W, int H, TColor Color) {
    auto B = std::make_unique<TBitmap>(W, H, pf24bit);
    B->Canvas()->Brush()->SetColor(Color);
    B->Canvas()->FillRect(Rect(0, 0, W, H));
    return B;
}

// The right and bottom edges are exclusive: Rect(4, 4, 12, 12) paints pixels 4 to 11 both ways.
void Fill(TBitmap& B, const TRect& R, TColor Color) {
    B.Canvas()->Brush()->SetColor(Color);
    B.Canvas()->FillRect(R);
}

TColor Pixel(TBitmap& B, int X, int Y) {
    return B.Canvas()->GetPixels(X, Y);
}

// A 16 x 16 red image whose mask leaves only the centre 8 x 8 opaque.
struct TMaskedImage {
    std::unique_ptr<TBitmap> Image = Filled(16, 16, clRed);
    // In a mask, black marks the opaque pixels and white the transparent ones.
    std::unique_ptr<TBitmap> Mask = [] {
        auto M = std::make_unique<TBitmap>(16, 16);
        M->SetMonochrome(true);
        Fill(*M, Rect(0, 0, 16, 16), clWhite);
        Fill(*M, Rect(4, 4, 12, 12), clBlack);
        return M;
    }();
};

} // namespace

class ImageListTest : public FormTest {};

TEST_F(ImageListTest, DrawsThroughTheMaskInEveryStyle) {
    TImageList List(nullptr);
    TMaskedImage Source;
    ASSERT_EQ(List.Add(Source.Image.get(), Source.Mask.get()), 0);
    ASSERT_EQ(List.Count(), 1);

    // Inside is the colour expected at the cell's centre and Outside the one in its masked border;
    // clDefault in Outside means that pixel is not checked.
    struct TCase {
        const char* Name;
        TDrawingStyle Style;
        TImageType Type;
        TColor BkColor;
        TColor Inside, Outside;
    };
    const TCase Cases[] = {
        {"normal", dsNormal, itImage, clNone, clRed, clGreen},
        {"normal on a background colour", dsNormal, itImage, clYellow, clRed, clYellow},
        {"transparent ignores the background colour", dsTransparent, itImage, clYellow, clRed,
         clGreen},
        {"mask", dsNormal, itMask, clNone, clBlack, clDefault}, // how the rest looks varies
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        List.SetDrawingStyle(C.Style);
        List.SetImageType(C.Type);
        List.SetBkColor(C.BkColor);
        // The cell drawn at (4, 4) covers 4 to 19. Pixel (12, 12) is in the opaque centre, (5, 5)
        // in the masked border and (1, 1) beyond the cell. A fresh target for each case keeps
        // earlier drawing out of the result.
        auto Target = Filled(24, 24, clGreen);
        List.Draw(Target->Canvas(), 4, 4, 0);
        EXPECT_EQ(Pixel(*Target, 4 + 8, 4 + 8), C.Inside);
        if (C.Outside != clDefault) {
            EXPECT_EQ(Pixel(*Target, 4 + 1, 4 + 1), C.Outside);
        }
        EXPECT_EQ(Pixel(*Target, 1, 1), clGreen); // outside the cell
    }
}

TEST_F(ImageListTest, AddMaskedMakesTheColourTransparentAndLeavesTheSourceAlone) {
    TImageList List(nullptr);
    auto Image = Filled(32, 16, clFuchsia); // a strip of two images
    Fill(*Image, Rect(2, 2, 8, 8), clBlack);
    Fill(*Image, Rect(18, 2, 24, 8), clBlue);
    // A bitmap 32 wide is cut into two cells of 16; the result is the index of the first one.
    EXPECT_EQ(List.AddMasked(Image.get(), clFuchsia), 0);
    EXPECT_EQ(List.Count(), 2);
    EXPECT_EQ(Pixel(*Image, 0, 0), clFuchsia);

    auto Target = Filled(16, 16, clWhite);
    // Columns 18 to 23 of the strip are columns 2 to 7 of the second cell, so (4, 4) is blue while
    // (12, 12) was fuchsia and lets the white target through.
    List.Draw(Target->Canvas(), 0, 0, 1);
    EXPECT_EQ(Pixel(*Target, 4, 4), clBlue);
    EXPECT_EQ(Pixel(*Target, 12, 12), clWhite);
}

TEST_F(ImageListTest, ReplaceKeepsTheOtherIndexes) {
    TImageList List(nullptr);
    for (TColor C : {clRed, clLime, clBlue}) {
        auto Image = Filled(16, 16, C);
        // Without a mask the whole image is opaque.
        List.Add(Image.get(), nullptr);
    }
    auto Yellow = Filled(16, 16, clYellow);
    Fill(*Yellow, Rect(0, 0, 16, 4), clFuchsia);
    List.ReplaceMasked(1, Yellow.get(), clFuchsia);
    EXPECT_EQ(List.Count(), 3);
    auto Target = Filled(16, 16, clGreen);
    List.Draw(Target->Canvas(), 0, 0, 1);
    EXPECT_EQ(Pixel(*Target, 8, 8), clYellow);
    EXPECT_EQ(Pixel(*Target, 8, 1), clGreen); // the masked band
    // The same target can be used again because the blue image is opaque and covers the whole
    // cell.
    List.Draw(Target->Canvas(), 0, 0, 2);
    EXPECT_EQ(Pixel(*Target, 8, 8), clBlue);

    auto Gray = Filled(16, 16, clGray);
    List.Replace(0, Gray.get(), nullptr);
    TBitmap Got;
    List.GetBitmap(0, &Got);
    EXPECT_EQ(Got.Width(), 16);
    EXPECT_EQ(Pixel(Got, 3, 3), clGray);

    List.Delete(0);
    EXPECT_EQ(List.Count(), 2);
    EXPECT_THROW(List.Delete(5), EInvalidOperation);
}

TEST_F(ImageListTest, RefusedImagesRaiseWithTheLibraryTexts) {
    TImageList List(nullptr);
    auto Small = Filled(8, 8, clRed);
    try {
        List.Add(Small.get(), nullptr);
        // Reached only if Add did not raise, so a missing exception is reported as a failure too.
        FAIL() << "a too small image was accepted";
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(E.Message(), SInvalidImageSize);
    }
    auto Image = Filled(16, 16, clRed);
    try {
        List.Replace(3, Image.get(), nullptr);
        FAIL() << "a missing index was replaced";
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(E.Message(), SReplaceImage);
    }
    EXPECT_THROW(List.ReplaceMasked(3, Image.get(), clNone), EInvalidOperation);
    EXPECT_EQ(List.Count(), 0); // the temporary image is gone again
}

TEST_F(ImageListTest, DisabledImagesAreEmbossedSilhouettes) {
    TImageList List(nullptr);
    TMaskedImage Source;
    // The red picture is painted over in navy; neither colour may appear in the disabled drawing,
    // which uses only the shape given by the mask.
    Fill(*Source.Image, Rect(0, 0, 16, 16), clNavy);
    List.Add(Source.Image.get(), Source.Mask.get());
    auto Target = Filled(20, 20, clWhite);
    List.Draw(Target->Canvas(), 0, 0, 0, false);
    // The shape covers 4 to 11, and (6, 6) shows its shadow. The highlight is the same shape one
    // pixel down and right, so it alone reaches (12, 12).
    EXPECT_EQ(Pixel(*Target, 6, 6), ColorToRGB(clBtnShadow));
    EXPECT_EQ(Pixel(*Target, 12, 12), ColorToRGB(clBtnHighlight)); // one past the shape
    EXPECT_EQ(Pixel(*Target, 1, 1), clWhite);
}

TEST_F(ImageListTest, ChangeLinksHearOfChangesAndAreClearedWhenTheListGoes) {
    // Held by pointer so that the test can destroy the list while the links still exist.
    auto List = std::make_unique<TImageList>(nullptr);
    TChangeLink First, Second;
    int FirstCount = 0, SecondCount = 0, OnChangeCount = 0;
    First.OnChange = [&](TObject* Sender) {
        EXPECT_EQ(Sender, List.get());
        ++FirstCount;
    };
    Second.OnChange = [&](TObject*) { ++SecondCount; };
    List->OnChange = [&](TObject*) { ++OnChangeCount; };
    List->RegisterChanges(&First);
    List->RegisterChanges(&Second);
    EXPECT_EQ(First.Sender(), List.get());

    auto Image = Filled(16, 16, clRed);
    List->Add(Image.get(), nullptr);
    EXPECT_EQ(FirstCount, 1);
    EXPECT_EQ(SecondCount, 1);
    EXPECT_EQ(OnChangeCount, 1);

    // The added image and the new drawing style are two changes, but inside the update they are
    // held back and reported once by EndUpdate, taking FirstCount from 1 to 2.
    List->BeginUpdate();
    List->Add(Image.get(), nullptr);
    List->SetDrawingStyle(dsFocus);
    List->SetDrawingStyle(dsFocus); // unchanged: no notification
    EXPECT_EQ(FirstCount, 1);
    List->EndUpdate();
    EXPECT_EQ(FirstCount, 2);

    {
        // This link dies before the list does. Were it still registered, the Clear below would
        // notify a destroyed object.
        TChangeLink Brief;
        List->RegisterChanges(&Brief);
    } // unregisters itself
    List->UnRegisterChanges(&Second);
    EXPECT_EQ(Second.Sender(), nullptr);
    List->Clear();
    EXPECT_EQ(FirstCount, 3);
    // Second heard the first Add and the EndUpdate, then was unregistered before Clear, so it
    // stays at 2 while First reaches 3.
    EXPECT_EQ(SecondCount, 2);
    EXPECT_EQ(List->Count(), 0);

    // The list resets the links still registered with it, so First is not left pointing at a
    // destroyed list.
    List.reset();
    EXPECT_EQ(First.Sender(), nullptr);
}

TEST_F(ImageListTest, NewCellSizeEmptiesTheList) {
    TImageList List(nullptr, 24, 20);
    EXPECT_EQ(List.Width(), 24);
    auto Image = Filled(24, 20, clRed);
    List.Add(Image.get(), nullptr);
    int Changes = 0;
    List.OnChange = [&](TObject*) { ++Changes; };
    // Setting the width it already has must neither notify nor drop the image; only the new height
    // does, with a single event.
    List.SetWidth(24);
    EXPECT_EQ(Changes, 0);
    List.SetHeight(16);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(List.Count(), 0);
    int W = 0, H = 0;
    // Asks the system's list as well, so that the properties and the native list cannot drift
    // apart unnoticed.
    ImageList_GetIconSize(List.GetHandle(), &W, &H);
    EXPECT_EQ(W, 24);
    EXPECT_EQ(H, 16);
    EXPECT_EQ(List.Properties().Find("DrawingStyle")->Default, dsNormal);
}

// The list's bitmap has room for the images it was made for: the first one, then AllocBy more at
// each growth, which a list made before AllocBy was set must follow too.
TEST_F(ImageListTest, AllocByDecidesTheRoomTheListMakes) {
    // Counts the cells that fit in the list's bitmap, columns times rows: a bitmap of 16 x 528
    // with cells of 16 x 16 gives 1 * 33 = 33. Image 0 has to exist, since the bitmap is found
    // through it.
    const auto Room = [](TImageList& List) {
        IMAGEINFO Info{};
        ImageList_GetImageInfo(List.GetHandle(), 0, &Info);
        BITMAP Bitmap{};
        GetObjectA(Info.hbmImage, sizeof Bitmap, &Bitmap);
        return Bitmap.bmWidth / List.Width() * (Bitmap.bmHeight / List.Height());
    };
    auto Image = Filled(16, 16, clRed);
    TImageList Empty(nullptr, 16, 16);
    Empty.SetAllocBy(32);
    EXPECT_EQ(Empty.AllocBy(), 32);
    Empty.Add(Image.get(), nullptr);
    EXPECT_GE(Room(Empty), 32) << "an empty list is made again with the new growth";

    TImageList Holding(nullptr, 16, 16);
    Holding.Add(Image.get(), nullptr);
    // Setting the growth on a list that holds an image keeps that image and does not enlarge the
    // bitmap at once.
    Holding.SetAllocBy(32);
    EXPECT_EQ(Holding.Count(), 1) << "a list with images keeps them";
    EXPECT_LT(Room(Holding), 32);
}

TEST_F(ImageListTest, StreamsItsImagesAndRefusesForeignData) {
    TImageList List(nullptr, 12, 10);
    List.SetName("Glyphs");
    auto Strip = Filled(24, 10, clFuchsia);
    Fill(*Strip, Rect(2, 2, 8, 8), clRed);
    Fill(*Strip, Rect(14, 2, 20, 8), clBlue);
    List.AddMasked(Strip.get(), clFuchsia);
    std::string Text = ComponentToObjectText(&List);
    EXPECT_NE(Text.find("Bitmap = {"), std::string::npos);

    // Read owns the component; Copy is only a typed view of it and stays null if another class
    // came back.
    std::unique_ptr<TComponent> Read(ObjectTextToComponent(Text));
    auto* Copy = dynamic_cast<TImageList*>(Read.get());
    ASSERT_NE(Copy, nullptr);
    EXPECT_EQ(Copy->Count(), 2);
    EXPECT_EQ(Copy->Width(), 12);
    EXPECT_EQ(Copy->Height(), 10);
    auto Target = Filled(12, 10, clGreen);
    Copy->Draw(Target->Canvas(), 0, 0, 1);
    // Blue lies at 14 to 19 in the strip, which is 2 to 7 in the second cell. The fuchsia around
    // it must still be masked after the round trip.
    EXPECT_EQ(Pixel(*Target, 5, 5), clBlue);
    EXPECT_EQ(Pixel(*Target, 10, 9), clGreen); // still transparent

    // An empty list writes no data.
    TImageList Empty(nullptr);
    EXPECT_EQ(ComponentToObjectText(&Empty).find("Bitmap"), std::string::npos);

    // Loading either of these hand-written blocks has to end in EReadError rather than in a
    // component.
    const std::string Foreign = "object Broken: TImageList\n  Bitmap = {\n    494C53310200}\nend\n";
    EXPECT_THROW(ObjectTextToComponent(Foreign), EReadError);
    const std::string Huge = "object Broken: TImageList\n  Bitmap = {\n"
                             "    494C5331FFFFFF7F100000001000000001000000}\nend\n";
    EXPECT_THROW(ObjectTextToComponent(Huge), EReadError);
}

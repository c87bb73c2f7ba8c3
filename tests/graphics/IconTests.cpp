/*
 * Tests icon handles, drawing and ICO streams on a small icon built in memory. MakeIcon paints a
 * colour bitmap and a mask with known areas, and Drawn renders an icon on a lime background so
 * that transparent pixels show up as lime. Comparing these renderings shows that streaming and
 * assigning keep the image. The last test damages a valid stream in several ways and expects each
 * version to be refused.
 */
#include "Support.h"

#include <cstring>

using IconTest = GdiLeakTest;

namespace {

// A 32 x 32 icon: red with a blue square at (8, 8)..(15, 15), transparent in its top-left 8 x 8.
HICON MakeIcon() {
    TBitmap Color(32, 32, pf24bit);
    Color.Canvas()->Brush()->SetColor(clRed);
    Color.Canvas()->FillRect(Rect(0, 0, 32, 32));
    Color.Canvas()->Brush()->SetColor(clBlue);
    Color.Canvas()->FillRect(Rect(8, 8, 16, 16));
    Color.Canvas()->Brush()->SetColor(clBlack); // transparent pixels are black in an icon
    Color.Canvas()->FillRect(Rect(0, 0, 8, 8));
    // In the mask, white lets the background through and black shows the colour bitmap. It starts
    // all black, and then only the top-left 8 x 8 turns white.
    TBitmap Mask(32, 32);
    Mask.SetMonochrome(true);
    Mask.Canvas()->Brush()->SetColor(clBlack);
    Mask.Canvas()->FillRect(Rect(0, 0, 32, 32));
    Mask.Canvas()->Brush()->SetColor(clWhite);
    Mask.Canvas()->FillRect(Rect(0, 0, 8, 8));
    ICONINFO Info = {TRUE, 0, 0, Mask.Handle(), Color.Handle()};
    // CreateIconIndirect copies both bitmaps, so the local ones can go when the function returns.
    // The caller owns the new icon.
    return CreateIconIndirect(&Info);
}

std::vector<TColor> Drawn(TIcon& Icon) {
    auto Target = FilledBitmap(32, 32, clLime);
    Target->Canvas()->Draw(0, 0, &Icon);
    return Target->ColorPixels();
}

} // namespace

TEST_F(IconTest, DrawsThroughItsMask) {
    TIcon Icon;
    EXPECT_TRUE(Icon.Empty());
    Icon.SetHandle(MakeIcon());
    EXPECT_EQ(Icon.Width(), 32);
    EXPECT_EQ(Icon.Height(), 32);
    EXPECT_TRUE(Icon.Transparent());
    const std::vector<TColor> Pixels = Drawn(Icon);
    // Pixels are stored row by row, so (X, Y) is at Y * 32 + X: the point (2, 2) is element 66.
    EXPECT_EQ(Pixels[2 * 32 + 2], clLime) << "transparent corner";
    EXPECT_EQ(Pixels[10 * 32 + 10], clBlue);
    EXPECT_EQ(Pixels[20 * 32 + 20], clRed);
    EXPECT_THROW(Icon.SetWidth(16), EInvalidGraphicOperation);
    EXPECT_THROW(Icon.SetHeight(16), EInvalidGraphicOperation);
}

TEST_F(IconTest, IcoStreamsRoundTripAndAssignCopies) {
    TIcon Icon;
    Icon.SetHandle(MakeIcon());
    TMemoryStream S;
    Icon.SaveToStream(&S);
    const auto* Bytes = static_cast<const std::uint8_t*>(S.Memory());
    EXPECT_EQ(Bytes[2], 1) << "icon resource type";
    EXPECT_EQ(Bytes[4], 1) << "one image";
    // Four foreign bytes after the image show that loading reads only what belongs to the icon and
    // does not run on to the end of the stream.
    S.WriteBuffer("tail", 4);
    S.SetPosition(0);
    TIcon Read;
    Read.LoadFromStream(&S);
    EXPECT_EQ(S.Position(), S.Size() - 4) << "the stream is left after the image";
    EXPECT_EQ(Read.Width(), 32);
    EXPECT_EQ(Drawn(Read), Drawn(Icon));

    TIcon Copy;
    Copy.Assign(&Icon);
    EXPECT_NE(Copy.Handle(), Icon.Handle());
    EXPECT_EQ(Drawn(Copy), Drawn(Icon));
    // After ReleaseHandle the icon belongs to the test, which has to destroy it.
    HICON Mine = Copy.ReleaseHandle();
    EXPECT_TRUE(Copy.Empty());
    DestroyIcon(Mine);
    EXPECT_THROW(Copy.SaveToStream(&S), EInvalidGraphicOperation);
}

TEST_F(IconTest, MalformedIcoImagesAreRefused) {
    TIcon Icon;
    Icon.SetHandle(MakeIcon());
    TMemoryStream S;
    Icon.SaveToStream(&S);
    const auto* P = static_cast<const std::uint8_t*>(S.Memory());
    const std::vector<std::uint8_t> Valid(P, P + S.Size());
    // Overwrites Size bytes at Offset in a fresh copy, so the cases do not affect each other.
    // Value is little-endian in memory, so a Size of 2 takes its low half.
    auto Patched = [&](std::size_t Offset, std::uint32_t Value, int Size) {
        std::vector<std::uint8_t> B = Valid;
        std::memcpy(&B[Offset], &Value, Size);
        return B;
    };
    // The file header takes 6 bytes and the single directory entry 16, so the image starts at 22.
    // Within the entry, the image's length is at 6 + 8 = 14 and its offset at 6 + 12 = 18. The
    // last case cuts the stream 8 bytes into the image.
    const std::vector<std::uint8_t> Cases[] = {
        Patched(2, 2, 2),          // a cursor, not an icon
        Patched(4, 0, 2),          // no images
        Patched(18, 2, 4),         // image inside the directory
        Patched(14, 0x7FFFFFF, 4), // image larger than anything sensible
        Patched(22, 0, 4),         // image header destroyed
        std::vector<std::uint8_t>(Valid.begin(), Valid.begin() + 30),
    };
    for (const auto& Bytes : Cases) {
        TMemoryStream In;
        In.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
        In.SetPosition(0);
        TIcon Read;
        try {
            Read.LoadFromStream(&In);
            ADD_FAILURE() << "accepted";
        } catch (const EInvalidGraphic&) {
        } catch (const EReadError&) {
        }
        // A refused image must not leave the icon half loaded.
        EXPECT_TRUE(Read.Empty());
    }
}

/*
 * Checks how colour values turn into RGB values and into text and back. System colours are
 * compared with what Windows reports at run time, so no desktop theme is assumed, and the last
 * test ties the font's Color property to the same table of names.
 */
#include "Support.h"

TEST(Color, SystemColorsResolveToTheSystemsCurrentValues) {
    EXPECT_EQ(ColorToRGB(clBtnFace), static_cast<TColor>(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(ColorToRGB(clGradientActiveCaption),
              static_cast<TColor>(GetSysColor(COLOR_GRADIENTACTIVECAPTION)));
    EXPECT_EQ(clBtnFace, static_cast<TColor>(0x8000000F));
    EXPECT_EQ(ColorToRGB(0x123456), 0x123456);
    EXPECT_EQ(ColorToRGB(clNone), clNone);
    // Just system colours are looked up; other values, flag byte included, come back unchanged.
    EXPECT_EQ(ColorToRGB(0x02FF00FF), 0x02FF00FF); // the palette-relative flag stays
}

TEST(Color, NamesAndNumbersRoundTrip) {
    struct Case {
        TColor Color;
        const char* Text;
    };
    const Case Cases[] = {
        {clBtnFace, "clBtnFace"}, {cl3DDkShadow, "cl3DDkShadow"},
        {clWhite, "clWhite"},     {clNone, "clNone"},
        {clDefault, "clDefault"}, {0x123456, "$00123456"},
        {clInfoBk, "clInfoBk"},   {static_cast<TColor>(0x8000001F), "$8000001F"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(ColorToString(C.Color), C.Text);
        EXPECT_EQ(StringToColor(C.Text), C.Color) << C.Text;
    }
    EXPECT_EQ(StringToColor("CLBTNFACE"), clBtnFace);
    // Red sits in the lowest byte, so decimal 255 is 0x0000FF.
    EXPECT_EQ(StringToColor("255"), clRed);
    EXPECT_EQ(ColorToString(clLtGray), "clSilver"); // an alias is written by its first name
    EXPECT_THROW(StringToColor("clNoSuchColour"), EConvertError);
    EXPECT_THROW(StringToColor(""), EConvertError);
}

TEST(Color, FontColorPropertyUsesTheColorNames) {
    const TPropInfo* Color = TFont::ClassProperties().Find("Color");
    ASSERT_NE(Color, nullptr);
    EXPECT_EQ(Color->Idents, &ColorIdents());
    EXPECT_EQ(Color->Default, clWindowText);
    TFont Font;
    // Sets the colour through the property entry, and the getter must then see it.
    Color->SetOrd(&Font, clHighlight);
    EXPECT_EQ(Font.Color(), clHighlight);
}

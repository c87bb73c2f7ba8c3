/*
 * Tests that fonts and bitmaps owned by a component survive being written as form text and read
 * back. TGlyphHolder publishes one of each through its property table, which is how the streaming
 * functions reach them. The test fills a holder, checks the lines that matter in the text, and
 * loads the text into a second holder to compare the two.
 */
#include "Support.h"

namespace {

class TGlyphHolder : public TComponent {
public:
    using TComponent::TComponent;
    TFont* Font() const { return FFont.get(); }
    TBitmap* Glyph() const { return FGlyph.get(); }
    static const TPropertyTable& ClassProperties() {
        // Built once, on first use, and starting from the parent's table so that inherited
        // properties such as Name stay published.
        static const TPropertyTable Table = [] {
            TPropertyTable T(&TComponent::ClassProperties());
            T.Object<TGlyphHolder>("Font", &TGlyphHolder::Font);
            T.Object<TGlyphHolder>("Glyph", &TGlyphHolder::Glyph);
            return T;
        }();
        return Table;
    }
    const TPropertyTable& Properties() const override { return ClassProperties(); }

private:
    // Both objects exist from construction on. The properties have only getters, so reading fills
    // these objects in place.
    std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
    std::unique_ptr<TBitmap> FGlyph = std::make_unique<TBitmap>();
};

} // namespace

using FormText = GdiLeakTest;

TEST_F(FormText, FontsAndBitmapsRoundTrip) {
    TGlyphHolder Holder(nullptr);
    Holder.SetName("Holder");
    Holder.Font()->SetName("Arial");
    Holder.Font()->SetStyle({fsBold, fsItalic});
    Holder.Font()->SetColor(clBtnText);
    Holder.Font()->SetHeight(-15);
    Holder.Glyph()->Assign(FilledBitmap(16, 16, clFuchsia, pf4bit).get());
    // One pixel that differs from the fill shows that the position of pixels survives, not just
    // the colour.
    Holder.Glyph()->Canvas()->SetPixels(3, 4, clNavy);

    const std::string Text = ComponentToObjectText(&Holder);
    // The system colour is written by name, not as the RGB value it has on this machine.
    EXPECT_NE(Text.find("Font.Color = clBtnText"), std::string::npos) << Text;
    EXPECT_NE(Text.find("Font.Style = [fsBold, fsItalic]"), std::string::npos) << Text;
    EXPECT_NE(Text.find("Font.Height = -15"), std::string::npos) << Text;
    // Size follows from Height, so writing both would store the same fact twice.
    EXPECT_EQ(Text.find("Font.Size"), std::string::npos) << Text;
    EXPECT_NE(Text.find("Glyph.Data = {"), std::string::npos) << Text;

    TGlyphHolder Read(nullptr);
    ObjectTextToComponent(Text, &Read);
    EXPECT_EQ(Read.Font()->Name(), "Arial");
    EXPECT_EQ(Read.Font()->Style(), (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(Read.Font()->Color(), clBtnText);
    EXPECT_EQ(Read.Font()->Height(), -15);
    EXPECT_EQ(Read.Glyph()->PixelFormat(), pf4bit);
    EXPECT_EQ(Read.Glyph()->ColorPixels(), Holder.Glyph()->ColorPixels());

    // An empty bitmap writes no data.
    TGlyphHolder Empty(nullptr);
    EXPECT_EQ(ComponentToObjectText(&Empty).find("Glyph.Data"), std::string::npos);
}

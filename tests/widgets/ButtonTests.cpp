#include "FormFixture.h"

#include "vcl/Buttons.h"

#include <memory>
#include <vector>

TEST(ButtonLayout, PlacesGlyphAndCaptionByLayoutMarginAndSpacing) {
    const TRect Client = Rect(0, 0, 100, 40);
    const TSize Glyph{16, 16}, Text{30, 13};
    struct TCase {
        TButtonLayout Layout;
        int Margin, Spacing;
        TPoint GlyphPos;
        TPoint TextPos;
    };
    const TCase Cases[] = {
        // centred: (100 - 16 - 4 - 30 + 1) / 2 = 25
        {blGlyphLeft, -1, 4, {25, 12}, {45, 14}},
        {blGlyphRight, -1, 4, {59, 12}, {25, 14}},
        // spread evenly: (100 - 46) / 3 = 18 around and between
        {blGlyphLeft, -1, -1, {18, 12}, {52, 14}},
        {blGlyphLeft, 5, 4, {5, 12}, {25, 14}},
        // fixed margin, automatic spacing: (100 - 5 - 16 - 30) / 2 = 24
        {blGlyphLeft, 5, -1, {5, 12}, {45, 14}},
        // vertical: (40 - 16 - 2 - 13 + 1) / 2 = 5
        {blGlyphTop, -1, 2, {42, 5}, {35, 23}},
        {blGlyphBottom, 3, 2, {42, 21}, {35, 6}},
    };
    for (const TCase& C : Cases) {
        TButtonFaceLayout L = CalcButtonLayout(Client, Glyph, Text, C.Layout, C.Margin, C.Spacing);
        EXPECT_EQ(L.GlyphPos, C.GlyphPos) << C.Layout << " " << C.Margin << " " << C.Spacing;
        EXPECT_EQ(L.TextBounds.TopLeft(), C.TextPos) << C.Layout << " " << C.Margin;
        EXPECT_EQ(L.TextBounds.Width(), 30);
    }
    // Without a caption there is no gap: the glyph alone is centred.
    TButtonFaceLayout Alone = CalcButtonLayout(Rect(2, 2, 25, 24), Glyph, {}, blGlyphLeft, -1, 4);
    EXPECT_EQ(Alone.GlyphPos, Point(2 + 4, 2 + 3));
}

namespace {

class SpeedButtonTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        for (int i = 0; i < 3; ++i) {
            auto* B = new TSpeedButton(Form);
            B->SetParent(Form);
            B->SetBounds(10 + i * 30, 10, 25, 25);
            B->OnClick = [this, i](TObject*) { Clicks.push_back(i); };
            Buttons.push_back(B);
        }
        PumpMessages();
    }
    void Click(int Index) { ClickControl(Buttons[Index]); }
    TColor PixelOfButton(const TBitmap& Shot, TSpeedButton* B, int X, int Y) {
        // The picture holds the whole window; the button sits in its client area.
        TPoint Origin = Form->ClientToScreen({B->Left(), B->Top()});
        RECT Window;
        GetWindowRect(Form->Handle(), &Window);
        return PixelAt(Shot, Origin.X - Window.left + X, Origin.Y - Window.top + Y);
    }

    std::vector<TSpeedButton*> Buttons;
    std::vector<int> Clicks;
};

} // namespace

TEST_F(SpeedButtonTest, AMouseClickClicksOnlyWhenReleasedInside) {
    Click(1);
    EXPECT_EQ(Clicks, std::vector<int>{1});
    EXPECT_FALSE(Buttons[1]->Down()); // no group: never stays down

    TSpeedButton::TButtonState Pressed{}, Outside{};
    TInputScript Drag;
    Drag.MoveTo(ScreenPointOf(Buttons[1]))
        .Press()
        .Call([&] { Pressed = Buttons[1]->State(); })
        .MoveTo(ScreenPointOf(Form, {300, 200}))
        .Call([&] { Outside = Buttons[1]->State(); })
        .Release();
    ASSERT_TRUE(Drag.Run());
    EXPECT_EQ(Pressed, TSpeedButton::bsDown);
    EXPECT_EQ(Outside, TSpeedButton::bsUp);
    EXPECT_EQ(Clicks.size(), 1u);
    Buttons[1]->SetDown(true);
    EXPECT_FALSE(Buttons[1]->Down());
}

TEST_F(SpeedButtonTest, AGroupKeepsAtMostOneButtonDown) {
    for (TSpeedButton* B : Buttons)
        B->SetGroupIndex(1);
    Click(0);
    EXPECT_TRUE(Buttons[0]->Down());
    EXPECT_EQ(Buttons[0]->State(), TSpeedButton::bsExclusive);
    Click(2);
    EXPECT_FALSE(Buttons[0]->Down());
    EXPECT_TRUE(Buttons[2]->Down());
    // Without AllowAllUp the down button stays down, by click or by code.
    Click(2);
    Buttons[2]->SetDown(false);
    EXPECT_TRUE(Buttons[2]->Down());
    EXPECT_EQ(Clicks, (std::vector<int>{0, 2, 2}));

    // AllowAllUp set on one button holds for the whole group.
    Buttons[0]->SetAllowAllUp(true);
    EXPECT_TRUE(Buttons[2]->AllowAllUp());
    Click(2);
    EXPECT_FALSE(Buttons[2]->Down());

    // Another group is left alone.
    Buttons[1]->SetGroupIndex(2);
    Buttons[1]->SetDown(true);
    Buttons[0]->SetDown(true);
    EXPECT_TRUE(Buttons[1]->Down());
}

TEST_F(SpeedButtonTest, PaintsItsGlyphTransparentlyAndPressed) {
    // A 32 x 16 strip: up cell red on a fuchsia key colour, disabled cell blue.
    TBitmap Strip(32, 16, pf24bit);
    Strip.Canvas()->Brush()->SetColor(clFuchsia);
    Strip.Canvas()->FillRect(Rect(0, 0, 32, 16));
    Strip.Canvas()->Brush()->SetColor(clRed);
    Strip.Canvas()->FillRect(Rect(4, 4, 12, 12));
    Strip.Canvas()->Brush()->SetColor(clBlue);
    Strip.Canvas()->FillRect(Rect(20, 4, 28, 12));
    TSpeedButton* B = Buttons[0];
    B->SetBounds(10, 10, 26, 26);
    B->SetGlyph(&Strip);
    EXPECT_EQ(B->NumGlyphs(), 2);
    Form->Update();

    // The glyph is centred: (26 - 16 + 1) / 2 = 5.
    auto Up = CaptureWindow(Form->Handle());
    EXPECT_EQ(PixelOfButton(*Up, B, 5 + 8, 5 + 8), clRed);
    EXPECT_EQ(PixelOfButton(*Up, B, 5 + 1, 5 + 1), ColorToRGB(clBtnFace));

    B->SetGroupIndex(1);
    B->SetDown(true);
    Form->Update();
    auto Down = CaptureWindow(Form->Handle());
    EXPECT_EQ(PixelOfButton(*Down, B, 6 + 8, 6 + 8), clRed); // one pixel lower right
    // The held-down face is a halftone of face and highlight.
    EXPECT_NE(PixelOfButton(*Down, B, 3, 3), PixelOfButton(*Down, B, 4, 3));

    B->SetEnabled(false);
    Form->Update();
    auto Disabled = CaptureWindow(Form->Handle());
    EXPECT_EQ(PixelOfButton(*Disabled, B, 5 + 8, 5 + 8), clBlue);
}

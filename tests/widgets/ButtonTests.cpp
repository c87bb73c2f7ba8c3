#include "WidgetTestSupport.h"

#include "vcl/Buttons.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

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

class SpeedButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(50, 50, 300, 120);
        for (int i = 0; i < 3; ++i) {
            auto* B = new TSpeedButton(Form.get());
            B->SetParent(Form.get());
            B->SetBounds(10 + i * 30, 10, 25, 25);
            B->OnClick = [this, i](TObject*) { Clicks.push_back(i); };
            Buttons.push_back(B);
        }
        Form->HandleNeeded();
    }
    // A press and release in client coordinates of the form, as the mouse would send them.
    void ClickAt(int X, int Y) {
        HWND Wnd = Form->Handle();
        SendMessageA(Wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(X, Y));
        SendMessageA(Wnd, WM_LBUTTONUP, 0, MAKELPARAM(X, Y));
    }
    void Click(int Index) { ClickAt(Buttons[Index]->Left() + 5, Buttons[Index]->Top() + 5); }

    std::unique_ptr<TForm> Form;
    std::vector<TSpeedButton*> Buttons;
    std::vector<int> Clicks;
};

} // namespace

TEST_F(SpeedButtonTest, AMouseClickClicksOnlyWhenReleasedInside) {
    Click(1);
    EXPECT_EQ(Clicks, std::vector<int>{1});
    EXPECT_FALSE(Buttons[1]->GetDown()); // no group: never stays down
    HWND Wnd = Form->Handle();
    SendMessageA(Wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(45, 15));
    EXPECT_EQ(Buttons[1]->GetState(), TSpeedButton::bsDown);
    SendMessageA(Wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 90));
    EXPECT_EQ(Buttons[1]->GetState(), TSpeedButton::bsUp);
    SendMessageA(Wnd, WM_LBUTTONUP, 0, MAKELPARAM(200, 90));
    EXPECT_EQ(Clicks.size(), 1u);
    Buttons[1]->SetDown(true);
    EXPECT_FALSE(Buttons[1]->GetDown());
}

TEST_F(SpeedButtonTest, AGroupKeepsAtMostOneButtonDown) {
    for (TSpeedButton* B : Buttons) B->SetGroupIndex(1);
    Click(0);
    EXPECT_TRUE(Buttons[0]->GetDown());
    EXPECT_EQ(Buttons[0]->GetState(), TSpeedButton::bsExclusive);
    Click(2);
    EXPECT_FALSE(Buttons[0]->GetDown());
    EXPECT_TRUE(Buttons[2]->GetDown());
    // Without AllowAllUp the down button stays down, by click or by code.
    Click(2);
    Buttons[2]->SetDown(false);
    EXPECT_TRUE(Buttons[2]->GetDown());
    EXPECT_EQ(Clicks, (std::vector<int>{0, 2, 2}));

    // AllowAllUp set on one button holds for the whole group.
    Buttons[0]->SetAllowAllUp(true);
    EXPECT_TRUE(Buttons[2]->GetAllowAllUp());
    Click(2);
    EXPECT_FALSE(Buttons[2]->GetDown());

    // Another group is left alone.
    Buttons[1]->SetGroupIndex(2);
    Buttons[1]->SetDown(true);
    Buttons[0]->SetDown(true);
    EXPECT_TRUE(Buttons[1]->GetDown());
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
    EXPECT_EQ(B->GetNumGlyphs(), 2);
    Form->Show();
    PumpFor(50);

    auto Shot = [&] {
        auto Picture = std::make_unique<TBitmap>();
        PrintWindowToBitmap(Form->Handle(), *Picture);
        return Picture;
    };
    POINT Origin{0, 0};
    ClientToScreen(Form->Handle(), &Origin);
    RECT Window;
    GetWindowRect(Form->Handle(), &Window);
    // The button's client origin inside the picture of the whole window.
    const int X0 = Origin.x - Window.left + 10, Y0 = Origin.y - Window.top + 10;
    // The glyph is centred: (26 - 16 + 1) / 2 = 5.
    auto Up = Shot();
    EXPECT_EQ(Up->Canvas()->GetPixels(X0 + 5 + 8, Y0 + 5 + 8), clRed);
    EXPECT_EQ(Up->Canvas()->GetPixels(X0 + 5 + 1, Y0 + 5 + 1), ColorToRGB(clBtnFace));

    B->SetGroupIndex(1);
    B->SetDown(true);
    Form->Update();
    auto Down = Shot();
    EXPECT_EQ(Down->Canvas()->GetPixels(X0 + 6 + 8, Y0 + 6 + 8), clRed); // one pixel lower right
    // The held-down face is a halftone of face and highlight.
    TColor A = Down->Canvas()->GetPixels(X0 + 3, Y0 + 3), C = Down->Canvas()->GetPixels(X0 + 4, Y0 + 3);
    EXPECT_NE(A, C);

    B->SetEnabled(false);
    Form->Update();
    auto Disabled = Shot();
    EXPECT_EQ(Disabled->Canvas()->GetPixels(X0 + 5 + 8, Y0 + 5 + 8), clBlue);
}

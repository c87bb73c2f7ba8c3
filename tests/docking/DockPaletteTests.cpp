// The palette of a dock's background is realized for the dock and for the bars that show it.
#include "BarTestSupport.h"

namespace {

class TPaletteBar : public TToolbarKel {
public:
    using TToolbarKel::TToolbarKel;
    struct TCall {
        bool Foreground;
        bool Realized;
    };
    std::vector<TCall> Calls;

    bool PaletteChanged(bool Foreground) override {
        const bool Realized = TToolbarKel::PaletteChanged(Foreground);
        Calls.push_back({Foreground, Realized});
        return Realized;
    }
};

LRESULT Send(TWinControl* To, UINT Msg, WPARAM WParam = 0) {
    return SendMessageA(To->Handle(), Msg, WParam, 0);
}

} // namespace

TEST_F(BarTest, TheDocksBackgroundPaletteIsRealizedForItsBars) {
    auto* Docked = new TPaletteBar(Form);
    Docked->SetDockedTo(Top);
    Form->Show();
    EXPECT_EQ(Send(Form, WM_QUERYNEWPALETTE), 0) << "no background, no palette";
    ASSERT_FALSE(Docked->Calls.empty());
    EXPECT_FALSE(Docked->Calls.back().Realized);

    TBitmap Background(16, 16, pf8bit);
    Top->SetBackground(&Background);
    ASSERT_NE(Top->GetPalette(), nullptr);
    EXPECT_EQ(Docked->GetPalette(), Top->GetPalette());

    Docked->Calls.clear();
    Send(Form, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(GetDesktopWindow()));
    ASSERT_EQ(Docked->Calls.size(), 1u);
    EXPECT_FALSE(Docked->Calls[0].Foreground);
    EXPECT_TRUE(Docked->Calls[0].Realized);

    // In the foreground the dock's own palette is the one: its bars need not follow.
    Docked->Calls.clear();
    EXPECT_EQ(Send(Form, WM_QUERYNEWPALETTE), 1);
    EXPECT_TRUE(Docked->Calls.empty());
}

// Palette realization: the system's palette messages to a form reach the controls that answer
// GetPalette. The display here has no palette, so nothing is ever remapped: what is checked is
// who realizes, in which order and mode, and (through a recording context) that the palette is
// selected and put back.
#include "FormFixture.h"

#include <vector>

namespace {

// A control with a 256-colour bitmap's palette that records each realization it is asked for.
template <class Base> class TPaletteUser : public Base {
public:
    explicit TPaletteUser(TComponent* AOwner) : Base(AOwner), Bitmap(8, 8, pf8bit) {}
    TBitmap Bitmap;
    bool HasPalette = true;
    // Where realizing draws instead of the control's own context, when set.
    HDC Recording = nullptr;
    struct TCall {
        bool Foreground;
        bool Realized;
    };
    std::vector<TCall> Calls;

    HPALETTE GetPalette() override { return HasPalette ? Bitmap.Palette() : nullptr; }
    HDC GetDeviceContext(HWND& WindowHandle) override {
        if (!Recording) return Base::GetDeviceContext(WindowHandle);
        WindowHandle = nullptr;
        return Recording;
    }

protected:
    bool PaletteChanged(bool Foreground) override {
        const bool Realized = Base::PaletteChanged(Foreground);
        Calls.push_back({Foreground, Realized});
        return Realized;
    }
};

using TPaletteBox = TPaletteUser<TCustomControl>;
using TPaletteImage = TPaletteUser<TGraphicControl>;

TPaletteImage* MakeImage(TWinControl* Parent) {
    auto* Image = new TPaletteImage(Parent);
    Image->SetBounds(0, 0, 20, 20);
    Image->SetParent(Parent);
    return Image;
}

LRESULT Send(TWinControl* To, UINT Msg, WPARAM WParam = 0) {
    return SendMessageA(To->Handle(), Msg, WParam, 0);
}

// The object indexes of the palettes a recording made and selected. (The recording keeps
// neither the entries of a palette nor its realization.)
struct TRecorded {
    std::vector<DWORD> Created;
    std::vector<DWORD> Selected;
};

TRecorded Replay(HENHMETAFILE Metafile) {
    TRecorded R;
    auto Collect = [](HDC, HANDLETABLE*, const ENHMETARECORD* Record, int, LPARAM Data) -> int {
        auto& Out = *reinterpret_cast<TRecorded*>(Data);
        if (Record->iType == EMR_CREATEPALETTE) {
            Out.Created.push_back(reinterpret_cast<const EMRCREATEPALETTE*>(Record)->ihPal);
        } else if (Record->iType == EMR_SELECTPALETTE) {
            Out.Selected.push_back(reinterpret_cast<const EMRSELECTPALETTE*>(Record)->ihPal);
        }
        return 1;
    };
    EnumEnhMetaFile(nullptr, Metafile, Collect, &R, nullptr);
    return R;
}

} // namespace

using Palette = FormTest;

TEST_F(Palette, OnePaletteInTheForegroundAllInTheBackground) {
    TPaletteImage* Image = MakeImage(Form);
    auto* Lower = MakeChild<TPaletteBox>(Form, 0, 30, 50, 50);
    auto* Upper = MakeChild<TPaletteBox>(Form, 60, 30, 50, 50);
    auto* Plain = MakeChild<TPaletteBox>(Form, 120, 30, 50, 50);
    Plain->HasPalette = false;

    // The top of the z order first; the first palette realized ends the foreground round.
    EXPECT_EQ(Send(Form, WM_QUERYNEWPALETTE), 1);
    ASSERT_EQ(Plain->Calls.size(), 1u);
    EXPECT_FALSE(Plain->Calls[0].Realized);
    ASSERT_EQ(Upper->Calls.size(), 1u);
    EXPECT_TRUE(Upper->Calls[0].Foreground);
    EXPECT_TRUE(Upper->Calls[0].Realized);
    EXPECT_TRUE(Lower->Calls.empty());
    EXPECT_TRUE(Image->Calls.empty());

    // Another window changed the system palette: every palette follows in the background,
    // a graphic control's through its parent's window.
    Upper->Calls.clear();
    Send(Form, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(GetDesktopWindow()));
    for (TPaletteBox* Box : {Lower, Upper}) {
        ASSERT_EQ(Box->Calls.size(), 1u);
        EXPECT_FALSE(Box->Calls[0].Foreground);
        EXPECT_TRUE(Box->Calls[0].Realized);
    }
    ASSERT_EQ(Image->Calls.size(), 1u);
    EXPECT_TRUE(Image->Calls[0].Realized);

    // Our own windows' realizations change nothing for us; hidden controls realize nothing.
    Send(Form, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(Upper->Handle()));
    Send(Form, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(Form->Handle()));
    EXPECT_EQ(Lower->Calls.size(), 1u);
    Upper->SetVisible(false);
    Image->SetVisible(false);
    Send(Form, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(GetDesktopWindow()));
    EXPECT_FALSE(Upper->Calls.back().Realized);
    EXPECT_FALSE(Image->Calls.back().Realized);
    EXPECT_TRUE(Lower->Calls.back().Realized);
    Lower->HasPalette = false;
    EXPECT_EQ(Send(Form, WM_QUERYNEWPALETTE), 0) << "no palette to realize";
}

TEST_F(Palette, RealizingSelectsThePaletteAndPutsTheOldOneBack) {
    auto* Box = MakeChild<TPaletteBox>(Form, 0, 0, 50, 50);
    ASSERT_EQ(GetPaletteEntries(Box->GetPalette(), 0, 0, nullptr), 256u);
    for (bool Foreground : {true, false}) {
        HDC Recording = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(Recording, nullptr);
        Box->Recording = Recording;
        if (Foreground)
            Send(Form, WM_QUERYNEWPALETTE);
        else
            Send(Form, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(GetDesktopWindow()));
        Box->Recording = nullptr;
        HENHMETAFILE Metafile = CloseEnhMetaFile(Recording);
        const TRecorded R = Replay(Metafile);
        DeleteEnhMetaFile(Metafile);

        ASSERT_EQ(R.Created.size(), 1u) << Foreground;
        ASSERT_EQ(R.Selected.size(), 2u) << "selected, then the old palette again";
        EXPECT_EQ(R.Selected[0], R.Created[0]);
        EXPECT_EQ(R.Selected[1], ENHMETA_STOCK_OBJECT | DEFAULT_PALETTE);
    }
}

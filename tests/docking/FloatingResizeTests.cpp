// A floating toolbar sized by its edges: the sizes its wrapping allows, the outline snapping
// between them with a dead zone at the starting edge, and the wrap width saved with its place.
#include "SizingTestSupport.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"

#include <sstream>

namespace {

std::string Text(const TValueList<TSmallPoint>& List) {
    std::ostringstream Out;
    for (const TSmallPoint& P : List)
        Out << P.X << "x" << P.Y << " ";
    return Out.str();
}

std::string Text(std::initializer_list<TPoint> Sizes) {
    std::ostringstream Out;
    for (TPoint P : Sizes)
        Out << P.X << "x" << P.Y << " ";
    return Out.str();
}

} // namespace

class FloatingResizeTest : public SizingFixture {
protected:
    // A floating toolbar of four 23 x 22 buttons: one row 100 x 25, two rows 54 x 47, four rows
    // 31 x 91 (client sizes), here wrapped into two rows.
    TLoggingBar* Toolbar() {
        TLoggingBar* B = Bar(nullptr);
        for (int I = 0; I < 3; ++I)
            Button(B);
        B->SetFloatingWidth(54);
        Place(B);
        return B;
    }
    static void Place(TCustomToolWindowKel* B) {
        B->SetBounds(250, 200, B->Width(), B->Height());
        PumpMessages();
    }
    static TPoint ClientSize(const TControl* C) { return {C->ClientWidth(), C->ClientHeight()}; }
};

TEST_F(FloatingResizeTest, PossibleSizesOneForEachRowCountNarrowestFirstFound) {
    struct Case {
        const char* Name;
        const char* Controls; // b: a 23 x 22 button, w: 40 wide, h: hidden, 60 wide
        std::string Expected;
    };
    const Case Cases[] = {
        // The two-row layout found at width 77 gives way to the 54 wide one of its height.
        {"four buttons", "bbbb", Text({{100, 25}, {54, 47}, {31, 91}})},
        {"a separator ends a wrapped row", "bb|bb", Text({{106, 25}, {54, 53}, {31, 97}})},
        {"one control per row cannot wrap further", "wb", Text({{71, 25}, {48, 47}})},
        {"a hidden control limits the width", "hbb", Text({{54, 25}})},
        {"empty toolbar", "", Text({{16, 11}})},
    };
    for (const Case& C : Cases) {
        TLoggingBar* B = Bar(nullptr);
        delete B->Controls(0);
        for (const char* P = C.Controls; *P; ++P) {
            if (*P == '|') {
                Separator(B);
                continue;
            }
            TSpeedButton* Btn = Button(B, *P == 'w' ? 40 : *P == 'h' ? 60 : 23);
            Btn->SetVisible(*P != 'h');
        }
        B->SetFloatingWidth(60);
        std::vector<TRect> Placed;
        for (int I = 0; I < B->ControlCount(); ++I)
            Placed.push_back(B->Controls(I)->BoundsRect());

        TValueList<TSmallPoint> Sizes;
        B->BuildPotentialSizesList(Sizes);
        EXPECT_EQ(Text(Sizes), C.Expected) << C.Name;
        // A measurement moves nothing and keeps the wrap width.
        EXPECT_EQ(B->FloatingWidth(), 60) << C.Name;
        for (int I = 0; I < B->ControlCount(); ++I)
            EXPECT_EQ(B->Controls(I)->BoundsRect(), Placed[I]) << C.Name;
        delete B;
    }
}

// A toolbar whose own layout is 10 pixels wider than the base class's.
class TWiderToolbar : public TToolbarKel {
public:
    using TToolbarKel::TToolbarKel;
    TPoint OrderControls(bool CanMoveControls, TDockType WrapDockType,
                         TDockKel* DockingTo) override {
        const TPoint S = TToolbarKel::OrderControls(CanMoveControls, WrapDockType, DockingTo);
        return {S.X + 10, S.Y};
    }
};

TEST_F(FloatingResizeTest, PossibleSizesComeFromTheToolbarsOwnLayout) {
    auto* B = new TWiderToolbar(Form);
    for (int I = 0; I < 4; ++I)
        Button(B);
    B->SetParent(Form);
    ASSERT_EQ(ClientSize(B), TPoint(110, 25));
    TValueList<TSmallPoint> Sizes;
    B->BuildPotentialSizesList(Sizes);
    // Every narrower wrap width still asks for 10 pixels more than it allows: one row only.
    EXPECT_EQ(Text(Sizes), Text({{110, 25}}));
    EXPECT_EQ(B->FloatingWidth(), 0);
}

TEST_F(FloatingResizeTest, EdgesSnapBetweenRowCountsWithADeadZone) {
    TLoggingBar* B = Toolbar();
    struct Case {
        const char* Name;
        TToolWindowSizeHandle Handle;
        std::initializer_list<TPoint> Path;
        bool Cancel;
        TPoint Client;
        int FloatingWidth;
    };
    const Case Cases[] = {
        {"5 out of the right edge: the dead zone", twshRight, {{5, 0}}, false, {54, 47}, 54},
        // The widest size is no wrapping at all, not a wrap width of its own.
        {"15 out: the next larger size", twshRight, {{15, 0}}, false, {100, 25}, 0},
        {"15 in: the next smaller size", twshRight, {{-15, 0}}, false, {31, 91}, 31},
        {"back inside the starting edge: the dead zone again",
         twshRight,
         {{15, 0}, {-5, 0}},
         false,
         {54, 47},
         54},
        {"still outside after a snap: no dead zone",
         twshRight,
         {{15, 0}, {5, 0}},
         false,
         {100, 25},
         0},
        {"left edge out", twshLeft, {{-15, 0}}, false, {100, 25}, 0},
        {"left edge in", twshLeft, {{15, 0}}, false, {31, 91}, 31},
        {"bottom edge down: more rows", twshBottom, {{0, 15}}, false, {31, 91}, 31},
        {"top edge down: fewer rows", twshTop, {{0, 15}}, false, {100, 25}, 0},
        {"top edge up", twshTop, {{0, -15}}, false, {31, 91}, 31},
        {"Escape", twshRight, {{-15, 0}}, true, {54, 47}, 54},
    };
    for (const Case& C : Cases) {
        B->SetFloatingWidth(54);
        Place(B);
        ASSERT_EQ(ClientSize(B), (TPoint{54, 47})) << C.Name;
        const TRect Was = WindowRect(B);
        ASSERT_TRUE(Drag(GripPoint(B, C.Handle), C.Path, C.Cancel)) << C.Name;
        EXPECT_EQ(ClientSize(B), C.Client) << C.Name;
        EXPECT_EQ(B->FloatingWidth(), C.FloatingWidth) << C.Name;
        EXPECT_EQ(B->ResizeState(), nullptr) << C.Name;
        // The edge opposite the dragged one stays; the other axis grows from the top or left.
        const TRect Now = WindowRect(B);
        EXPECT_EQ(C.Handle == twshLeft ? Now.Right : Now.Left,
                  C.Handle == twshLeft ? Was.Right : Was.Left)
            << C.Name;
        EXPECT_EQ(C.Handle == twshTop ? Now.Bottom : Now.Top,
                  C.Handle == twshTop ? Was.Bottom : Was.Top)
            << C.Name;
    }
}

TEST_F(FloatingResizeTest, WhileSizingTheSizesAreOuterOnesLargestFirstAlongTheDraggedAxis) {
    TLoggingBar* B = Toolbar();
    const TPoint Frame{B->Width() - B->ClientWidth(), B->Height() - B->ClientHeight()};
    auto Outer = [&](int W, int H) { return TPoint{W + Frame.X, H + Frame.Y}; };
    std::string Seen;
    int Snap = -1;
    auto Look = [&] {
        if (const TToolbarResizeState* S = B->ResizeState()) {
            Seen = Text(S->PotentialSizes);
            Snap = S->SnapDistance;
        }
    };
    ASSERT_TRUE(Drag(GripPoint(B, twshRight), {{2, 0}}, true, Look));
    EXPECT_EQ(Seen, Text({Outer(100, 25), Outer(54, 47), Outer(31, 91)}));
    EXPECT_EQ(Snap, 12);
    ASSERT_TRUE(Drag(GripPoint(B, twshBottom), {{0, 2}}, true, Look));
    EXPECT_EQ(Seen, Text({Outer(31, 91), Outer(54, 47), Outer(100, 25)}));

    // Neighbouring sizes 10 apart (48 and 38 wide): the dead zone stops a pixel short of the
    // next one.
    delete B->Controls(3);
    delete B->Controls(2);
    B->Controls(1)->SetWidth(10);
    B->Controls(0)->SetWidth(30);
    B->SetFloatingWidth(0);
    Place(B);
    ASSERT_EQ(ClientSize(B), (TPoint{48, 25}));
    ASSERT_TRUE(Drag(GripPoint(B, twshRight), {{-2, 0}}, true, Look));
    EXPECT_EQ(Snap, 9);
    EXPECT_EQ(B->FloatingWidth(), 0);
}

TEST_F(FloatingResizeTest, TheWrapWidthIsSavedAndReadBack) {
    TLoggingBar* B = Toolbar();
    const std::string File = GetTempDirectory() + "kel-snap-test.ini";
    DeleteFile(File);
    IniSaveToolbarPositions(Form, File, "");
    {
        TIniFile Ini(File);
        EXPECT_EQ(Ini.ReadInteger(B->Name(), "FloatRightX", -1), 54);
    }
    struct Case {
        const char* Name;
        const char* Stored; // nil: no entry
        int FloatingWidth;
        TPoint Client;
    };
    const Case Cases[] = {
        {"saved width", "54", 54, {54, 47}},
        {"no entry: one row", nullptr, 0, {100, 25}},
        {"a negative width no save writes: one row", "-40", 0, {100, 25}},
    };
    for (const Case& C : Cases) {
        {
            TIniFile Ini(File);
            if (C.Stored)
                Ini.WriteString(B->Name(), "FloatRightX", C.Stored);
            else
                Ini.DeleteKey(B->Name(), "FloatRightX");
        }
        B->SetFloatingWidth(31);
        IniLoadToolbarPositions(Form, File, "");
        PumpMessages();
        EXPECT_EQ(B->FloatingWidth(), C.FloatingWidth) << C.Name;
        EXPECT_EQ(ClientSize(B), C.Client) << C.Name;
    }
    DeleteFile(File);
}

// The toolbar layout on plain items, number by number.
#include "KelTlbr/ToolbarLayout.h"

#include <gtest/gtest.h>

#include <climits>

using namespace ToolbarLayout;

namespace {

const TItem B{.Width = 23, .Height = 22};

TItem Sep(bool Blank = false, int SizeVert = 6) {
    return {.Separator = true, .SizeHorz = 6, .SizeVert = SizeVert, .Blank = Blank};
}

// A floating bar has one thickness for bar and row. The margins are 2 above, 1 below and 4 at each
// side, so a single button gives a client area of 4 + 23 + 4 by 2 + 22 + 1, or 31 by 25.
TParams Floating(int WrapWidth, int BarSize = 22) {
    return {loFloating, WrapWidth, BarSize, BarSize, {2, 1, 4, 4}};
}

// Docked bars get no margins and no wrap width. RowSize may differ from BarSize, because a row can
// be thicker than the bar laid out in it.
TParams Docked(TOrientation Orientation, int BarSize, int RowSize) {
    return {Orientation, 0, BarSize, RowSize, {}};
}

std::vector<TItem> Buttons(int Count) {
    return std::vector<TItem>(Count, B);
}

} // namespace

TEST(ToolbarLayout, WrappedRowTurnsItsSeparatorIntoALine) {
    // In one row the items would need 4 + 46 + 6 + 46 + 4 = 106, past the limit of 60, so the row
    // breaks at the separator. It keeps a rectangle, but of width 0, and its 6 pixels become the
    // gap: the next row starts at 2 + 22 + 6 = 30.
    const TResult R = Layout({B, B, Sep(), B, B}, Floating(60));
    const std::vector<TRect> Rects = {Bounds(4, 2, 23, 22), Bounds(27, 2, 23, 22),
                                      Bounds(50, 2, 0, 22), Bounds(4, 30, 23, 22),
                                      Bounds(27, 30, 23, 22)};
    EXPECT_EQ(R.Rects, Rects);
    ASSERT_EQ(R.RowLines.size(), 1u);
    EXPECT_EQ(R.RowLines[0].Y, 30);
    EXPECT_FALSE(R.RowLines[0].Blank);
    EXPECT_EQ(R.RowCount, 2);
    EXPECT_EQ(R.ClientSize, (TPoint{54, 53}));
    ASSERT_EQ(R.Groups.size(), 2u);
    // The separator is a member of the group it closes but adds nothing to its width: 23 + 23 =
    // 46.
    EXPECT_EQ(R.Groups[0].SumWidth, 46);
    EXPECT_EQ(R.Groups[0].Members, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(R.Groups[1].Members, (std::vector<int>{3, 4}));
}

TEST(ToolbarLayout, GroupTooLongBreaksInsideWithoutALine) {
    // Three buttons need 4 + 69 + 4 = 77, so the third drops to 2 + 22 = 24. By width alone the
    // last button would fit beside it, 4 + 23 + 6 + 23 + 4 = 60, yet a group broken inside still
    // ends its row, and the button goes to 24 + 22 + 6 = 52.
    const TResult R = Layout({B, B, B, Sep(true), B}, Floating(60));
    EXPECT_EQ(R.Rects[2], Bounds(4, 24, 23, 22)); // no gap, no line
    EXPECT_EQ(R.Rects[3], Bounds(27, 24, 0, 22)); // ends the row before the next group
    EXPECT_EQ(R.Rects[4], Bounds(4, 52, 23, 22));
    ASSERT_EQ(R.RowLines.size(), 1u);
    EXPECT_EQ(R.RowLines[0].Y, 52);
    EXPECT_TRUE(R.RowLines[0].Blank);
    EXPECT_EQ(R.RowCount, 3);
    EXPECT_EQ(R.ClientSize, (TPoint{54, 75}));
}

TEST(ToolbarLayout, ClientSizesAndRows) {
    TItem HiddenWide{.Width = 60, .Height = 22, .Visible = false};
    struct Case {
        const char* Name;
        std::vector<TItem> Items;
        TParams Params;
        TPoint Size;
        int Rows;
    };
    // The limit is inclusive and counts the side margins: at 77 three buttons fit, at 54 two (4 +
    // 46 + 4), at 53 one. A limit of 30 becomes 23 + 8 = 31; the hidden control lifts 40 to 60 + 8
    // = 68, so both buttons stay in one row.
    const Case Cases[] = {
        {"empty, floating", {}, Floating(0, 8), {16, 11}, 1},
        {"empty, top dock", {}, Docked(loHorizontal, 8, 8), {8, 8}, 1},
        {"no wrap width: one row", Buttons(4), Floating(0), {100, 25}, 1},
        {"two rows", Buttons(4), Floating(77), {77, 47}, 2},
        {"same rows, narrower", Buttons(4), Floating(54), {54, 47}, 2},
        {"one control a row", Buttons(4), Floating(53), {31, 91}, 4},
        {"limit raised to widest + 8", Buttons(4), Floating(30), {31, 91}, 4},
        {"a hidden control raises the limit too", {B, B, HiddenWide}, Floating(40), {54, 25}, 1},
        {"a last separator counts", {B, B, Sep()}, Floating(0), {60, 25}, 1},
        {"docked never wraps", Buttons(4), {loHorizontal, 30, 22, 22, {}}, {92, 22}, 1},
    };
    for (const Case& C : Cases) {
        const TResult R = Layout(C.Items, C.Params);
        EXPECT_EQ(R.ClientSize, C.Size) << C.Name;
        EXPECT_EQ(R.RowCount, C.Rows) << C.Name;
        EXPECT_TRUE(R.RowLines.empty()) << C.Name;
    }
}

// At another DPI the caller passes these lengths scaled: the layout itself knows no figure.
TEST(ToolbarLayout, EmptyLengthAndWrapAllowanceAreTheCallers) {
    struct Case {
        const char* Name;
        std::vector<TItem> Items;
        int WrapWidth, EmptyLength, WrapAllowance;
        TPoint Size;
        int Rows;
    };
    // The empty bar is 4 + 8 + 4 = 16 long, or 24 with a length of 16. An allowance of 31 lifts
    // the limit to 23 + 31 = 54, exactly two buttons with their margins.
    const Case Cases[] = {
        {"empty, the 96-DPI length", {}, 0, 8, 8, {16, 25}, 1},
        {"empty, twice that", {}, 0, 16, 8, {24, 25}, 1},
        {"limit raised to widest + 8: one control a row", Buttons(4), 30, 8, 8, {31, 91}, 4},
        {"limit raised to widest + 31: two a row", Buttons(4), 30, 8, 31, {54, 47}, 2},
    };
    for (const Case& C : Cases) {
        TParams P = Floating(C.WrapWidth);
        P.EmptyLength = C.EmptyLength;
        P.WrapAllowance = C.WrapAllowance;
        const TResult R = Layout(C.Items, P);
        EXPECT_EQ(R.ClientSize, C.Size) << C.Name;
        EXPECT_EQ(R.RowCount, C.Rows) << C.Name;
    }
    EXPECT_EQ(WrapLimit(Buttons(2), 30, 16), 39);
    EXPECT_EQ(WrapLimit(Buttons(2), 0, 16), INT_MAX) << "no wrap width: no limit";
}

TEST(ToolbarLayout, LeftDockStacksAndCentresAcross) {
    const TItem Tall{.Width = 23, .Height = 30};
    const TItem Wide{.Width = 30, .Height = 22};
    const std::vector<TItem> Items = {B, Tall, Sep(false, 5), Wide};
    // The bar is measured first, as the layout centres within the thickness it is given. The
    // narrow items start at (30 - 23) / 2 = 3, the separator fills the full 30, and the heights
    // add up to 22 + 30 + 5 + 22 = 79.
    const int Bar = BarSize(Items, true);
    EXPECT_EQ(Bar, 30);
    const TResult R = Layout(Items, Docked(loVertical, Bar, Bar));
    const std::vector<TRect> Rects = {Bounds(3, 0, 23, 22), Bounds(3, 22, 23, 30),
                                      Bounds(0, 52, 30, 5), Bounds(0, 57, 30, 22)};
    EXPECT_EQ(R.Rects, Rects);
    EXPECT_EQ(R.ClientSize, (TPoint{30, 79}));
}

TEST(ToolbarLayout, ControlsCentreInTheRowTruncatingTowardsZero) {
    const std::pair<int, int> Cases[] = {{27, 21}, {22, 22}, {20, 23}}; // RowSize, Height
    // (27 - 21) / 2 = 3; for a control taller than its row, (20 - 23) / 2 = -1, where rounding
    // down would give -2.
    const int Tops[] = {3, 0, -1};
    for (int I = 0; I < 3; ++I) {
        const auto [RowSize, Height] = Cases[I];
        const TResult R =
            Layout({{.Width = 23, .Height = Height}, Sep()}, Docked(loHorizontal, 22, RowSize));
        EXPECT_EQ(R.Rects[0], Bounds(0, Tops[I], 23, Height)) << RowSize;
        EXPECT_EQ(R.Rects[1], Bounds(23, 0, 6, RowSize)) << RowSize;
        // The client height follows the bar's 22, not the row the controls are centred in.
        EXPECT_EQ(R.ClientSize, (TPoint{29, 22})) << RowSize;
    }
}

TEST(ToolbarLayout, VisibilityFollowsSlaveRoles) {
    struct Case {
        TSlaveRole Slave;
        bool Visible;
        bool Horizontal;
        bool Vertical;
    };
    // A slave role overrides Visible: srTopBottom is shown on a horizontal bar though Visible is
    // false, and srLeftRight is hidden there though Visible is true.
    const Case Cases[] = {{srNone, true, true, true},
                          {srNone, false, false, false},
                          {srTopBottom, false, true, false},
                          {srLeftRight, true, false, true}};
    for (const Case& C : Cases) {
        const TItem Item{.Visible = C.Visible, .Slave = C.Slave};
        EXPECT_EQ(IsShown(Item, false), C.Horizontal) << C.Slave << C.Visible;
        EXPECT_EQ(IsShown(Item, true), C.Vertical) << C.Slave << C.Visible;
    }
    // The pair's other member takes no place and no thickness.
    const std::vector<TItem> Items = {{.Width = 60, .Height = 30, .Slave = srTopBottom},
                                      {.Width = 23, .Height = 22, .Slave = srLeftRight}};
    EXPECT_EQ(BarSize(Items, false), 30);
    EXPECT_EQ(BarSize(Items, true), 23);
    const TResult R = Layout(Items, Docked(loVertical, 23, 23));
    EXPECT_EQ(R.Shown, (std::vector<bool>{false, true}));
    EXPECT_EQ(R.Rects[1], Bounds(0, 0, 23, 22));
    EXPECT_EQ(R.ClientSize, (TPoint{23, 22}));
}

TEST(ToolbarLayout, BarSizeIgnoresSeparatorsAndHiddenControls) {
    const TItem TallSep{.Height = 40, .Separator = true};
    const TItem Hidden{.Width = 50, .Height = 30, .Visible = false};
    // 8 is the floor when nothing counts. The separator's 40 or the hidden control's 30 would show
    // in these results if either were measured.
    EXPECT_EQ(BarSize({}, false), 8);
    EXPECT_EQ(BarSize({TallSep, Hidden, {.Width = 5, .Height = 5}}, false), 8);
    EXPECT_EQ(BarSize({TallSep, Hidden, B}, false), 22);
    EXPECT_EQ(BarSize({TallSep, Hidden, B}, true), 23);
}

TEST(ToolbarLayout, BarSizeIsNeverBelowTheCallersMinimum) {
    EXPECT_EQ(BarSize({}, false, 16), 16);
    EXPECT_EQ(BarSize({{.Width = 12, .Height = 12}}, false, 16), 16);
    EXPECT_EQ(BarSize({B}, false, 16), 22);
}

TEST(ToolbarLayout, KeyboardStepsOverItemsThatCannotTakeItAndWraps) {
    // From 3 forward the search passes 4 and stops at 5; from 5 it wraps to 0. It ends after one
    // round, so a lone candidate answers itself, and a list that is empty or has no candidate
    // answers -1.
    const std::vector<bool> Mixed{true, false, false, true, false, true};
    struct TCase {
        int From;
        int Step;
        int Expected;
    };
    const TCase Cases[] = {
        {-1, 1, 0}, // before the first: the first
        {6, -1, 5}, // past the last: the last
        {0, 1, 3},  // over two that cannot
        {3, 1, 5},  {5, 1, 0}, // wraps forward
        {0, -1, 5},            // wraps back
        {5, -1, 3},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(NextKeyboardItem(Mixed, C.From, C.Step), C.Expected)
            << C.From << " by " << C.Step;
    EXPECT_EQ(NextKeyboardItem({false, true, false}, 1, 1), 1) << "the only one stays";
    EXPECT_EQ(NextKeyboardItem({false, false}, -1, 1), -1);
    EXPECT_EQ(NextKeyboardItem({}, -1, 1), -1);
}

/*
 * Checks the dock arithmetic on plain structs, with no window involved. A model wraps the bars in
 * the pointer list and accessor that the layout functions take, and those functions write rows and
 * wanted positions back into the bars. Fitting has a fixed order: row sizes give the row count,
 * overlaps are resolved in the stored positions, then shown positions are worked out in a separate
 * vector.
 */
#include "Kel/DockLayout.h"

#include <gtest/gtest.h>

namespace {

struct TBar {
    int Row = 0;
    int Pos = -1;
    int Size = 40;    // along the row
    int BarSize = 22; // thickness
    bool FullSize = false;
    bool Visible = true;
};

struct TAccess {
    int Row(const TBar* B) const { return B->Row; }
    void SetRow(TBar* B, int V) const { B->Row = V; }
    int Pos(const TBar* B) const { return B->Pos; }
    void SetPos(TBar* B, int V) const { B->Pos = V; }
    int Size(const TBar* B) const { return B->Size; }
    bool FullSize(const TBar* B) const { return B->FullSize; }
    bool VisibleOnDock(const TBar* B) const { return B->Visible; }
    int BarSize(TBar* B) const { return B->BarSize; }
};

struct TDockModel {
    std::vector<TBar> Storage;
    TList<TBar> Bars;
    TAccess A;
    explicit TDockModel(std::vector<TBar> Init) : Storage(std::move(Init)) {
        // The list points into Storage, so Storage must be complete before this loop and must not
        // reallocate afterwards.
        for (TBar& B : Storage)
            Bars.Add(&B);
    }
    std::vector<int> Rows() const {
        std::vector<int> R;
        for (const TBar& B : Storage)
            R.push_back(B.Row);
        return R;
    }
    std::vector<int> Sizes() {
        std::vector<int> S;
        DockLayout::BuildRowSizes(Bars, A, S);
        return S;
    }
    // Both passes over one dock length; returns the shown positions.
    std::vector<int> Fit(int Length) {
        int RowCount = static_cast<int>(Sizes().size());
        DockLayout::ResolveOverlaps(Bars, A, RowCount);
        // Filled after the overlaps are resolved and in list order, so entry i belongs to Bars[i].
        // FitRows moves these copies and leaves the stored wanted positions alone.
        std::vector<int> NewPos;
        for (TBar* B : Bars)
            NewPos.push_back(B->Pos);
        DockLayout::FitRows(Bars, A, RowCount, Length, NewPos);
        return NewPos;
    }
};

} // namespace

TEST(DockLayout, RowThicknessRule) {
    TDockModel M({{.Row = 0, .BarSize = 3},
                  {.Row = 1, .BarSize = 22, .Visible = false},
                  {.Row = 2, .BarSize = 22},
                  {.Row = 2, .BarSize = 26}});
    // Thickness 3 is raised to 8, a row with only a hidden bar gives 0, and row 2 takes the
    // thicker of 22 and 26.
    EXPECT_EQ(M.Sizes(), (std::vector<int>{8, 0, 26}));
    TDockModel Empty({});
    EXPECT_TRUE(Empty.Sizes().empty());
    EXPECT_EQ(DockLayout::RowSize({22}, 5), 0);
    EXPECT_THROW(DockLayout::RowSize({22}, -1), EListError);
}

TEST(DockLayout, RowOfBands) {
    const std::vector<int> TwoRows = {22, 22};
    struct Case {
        int XY;
        int Row;
        bool Before;
    };
    // A row takes its size plus 4, so row 1 starts at 26 and the space after the last row at 52.
    // From 5 before such a start to 4 after it, the answer is a new row in front: 21 to 30, then
    // 47 to 56.
    const Case Cases[] = {{0, 0, true},  {4, 0, true},  {5, 0, false},  {20, 0, false},
                          {21, 1, true}, {30, 1, true}, {31, 1, false}, {46, 1, false},
                          {47, 2, true}, {56, 2, true}, {57, 2, false}, {500, 2, false}};
    for (const Case& C : Cases) {
        // Starts as the opposite of the expected answer, so a call that left it unset would fail.
        bool Before = !C.Before;
        EXPECT_EQ(DockLayout::RowOf(TwoRows, 1, C.XY, Before), C.Row) << C.XY;
        EXPECT_EQ(Before, C.Before) << C.XY;
    }
    bool Before;
    EXPECT_EQ(DockLayout::RowOf({}, -1, 3, Before), 0);
    EXPECT_TRUE(Before);
    EXPECT_EQ(DockLayout::RowOf({}, -1, 5, Before), 0);
    EXPECT_FALSE(Before);
    // A row whose bars are hidden takes no band at all.
    EXPECT_EQ(DockLayout::RowOf({22, 0, 22}, 2, 31, Before), 2);
    EXPECT_FALSE(Before);
}

TEST(DockLayout, DesignModeRowOf) {
    const std::vector<int> TwoRows = {22, 22};
    // There are no insertion bands here: 0 to 25 is row 0, 26 to 51 is row 1, and 52 onwards is
    // the row after the last.
    const std::pair<int, int> Cases[] = {{0, 0}, {25, 0}, {26, 1}, {51, 1}, {52, 2}, {400, 2}};
    for (auto [XY, Row] : Cases)
        EXPECT_EQ(DockLayout::DesignModeRowOf(TwoRows, 1, XY), Row) << XY;
    EXPECT_EQ(DockLayout::DesignModeRowOf({}, -1, 10), 0);
    EXPECT_EQ(DockLayout::DesignModeRowOf({22, 0, 22}, 2, 30), 2);
}

TEST(DockLayout, RemoveBlankRowsOneRunStepAtATime) {
    TDockModel M({{.Row = 0}, {.Row = 2}});
    DockLayout::RemoveBlankRows(M.Bars, M.A);
    EXPECT_EQ(M.Rows(), (std::vector<int>{0, 1}));

    // Rows 1 and 2 are blank, so the bar goes from 3 to 2 in the first call and to 1 in the
    // second, hidden or not.
    TDockModel N({{.Row = 0}, {.Row = 3, .Visible = false}});
    DockLayout::RemoveBlankRows(N.Bars, N.A);
    EXPECT_EQ(N.Rows(), (std::vector<int>{0, 2}));
    DockLayout::RemoveBlankRows(N.Bars, N.A);
    EXPECT_EQ(N.Rows(), (std::vector<int>{0, 1}));
}

TEST(DockLayout, FittingKeepsWantedPositions) {
    struct Case {
        std::vector<int> Wanted;
        std::vector<int> Shown;
        std::vector<int> WantedAfter;
    };
    // Bars are 40 long on a length of 100. For {50, 50} the second is pushed to 50 + 40 = 90 and
    // would end at 130, so it is shown at 100 - 40 = 60 and the first moves back to 60 - 40 = 20.
    const Case Cases[] = {
        {{0, 80}, {0, 60}, {0, 80}},           // pulled back from the far edge, wanted kept
        {{50, 50}, {20, 60}, {50, 90}},        // overlap pushes the second, then both fit
        {{0, 0, 0}, {0, 40, 80}, {0, 40, 80}}, // too long: packed from 0, the last sticks out
        {{-1}, {0}, {0}},                      // unplaced bar lands at the start
    };
    for (const Case& C : Cases) {
        std::vector<TBar> Init;
        for (int P : C.Wanted)
            Init.push_back({.Row = 0, .Pos = P});
        TDockModel M(Init);
        EXPECT_EQ(M.Fit(100), C.Shown);
        std::vector<int> After;
        for (const TBar& B : M.Storage)
            After.push_back(B.Pos);
        EXPECT_EQ(After, C.WantedAfter);
    }
}

TEST(DockLayout, FullSizeBarTakesARowOfItsOwn) {
    TDockModel M({{.Row = 0, .Pos = 50}, {.Row = 0, .Pos = 0, .FullSize = true}, {.Row = 1}});
    DockLayout::GiveFullSizeBarsOwnRows(M.Bars, M.A);
    EXPECT_EQ(M.Rows(), (std::vector<int>{1, 0, 2}));
    std::vector<int> Shown = M.Fit(100);
    EXPECT_EQ(M.Storage[1].Pos, 0);
    EXPECT_EQ(Shown[0], 50);
}

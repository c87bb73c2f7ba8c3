#pragma once
// The arithmetic of a dock's rows and arrangement, over any bar type. A dock calls these with
// its own bars; tests call them with plain records to check layouts number by number.
//
// Access is an object with: int Row(const B*), void SetRow(B*, int), int Pos(const B*),
// void SetPos(B*, int), int Size(const B*) (the bar's extent along the row), bool FullSize(const
// B*), bool VisibleOnDock(const B*) and int BarSize(B*) (the bar's thickness for this dock).
#include "vcl/Classes.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace DockLayout {

// The lengths rows are measured with; the defaults are those at 96 DPI, a dock passes its own.
struct TRowMetrics {
    int Frame = 4;       // a non-empty row also holds the docked frame: 2 pixels on each side
    int InsertBand = 5;  // a row's leading band that means a new row before it
    int MinimumSize = 8; // the thinnest row with a bar shown on it
};

template <class B, class Access> int HighestRow(const TList<B>& Bars, const Access& A) {
    int Highest = -1;
    for (B* Bar : Bars) Highest = std::max(Highest, A.Row(Bar));
    return Highest;
}

template <class B, class Access> int BarsOnRow(const TList<B>& Bars, const Access& A, int Row,
                                              const B* NotIncluding) {
    int Count = 0;
    for (B* Bar : Bars)
        if (Bar != NotIncluding && A.Row(Bar) == Row) ++Count;
    return Count;
}

// Removes at most one empty row per run of empty rows; visibility does not count.
template <class B, class Access> void RemoveBlankRows(const TList<B>& Bars, Access& A) {
    int Highest = HighestRow(Bars, A);
    for (int Row = 0; Row <= Highest; ++Row) {
        if (BarsOnRow<B>(Bars, A, Row, nullptr) != 0) continue;
        for (B* Bar : Bars)
            if (A.Row(Bar) > Row) A.SetRow(Bar, A.Row(Bar) - 1);
        --Highest;
    }
}

template <class B, class Access> void InsertRowBefore(const TList<B>& Bars, Access& A, int BeforeRow) {
    for (B* Bar : Bars)
        if (A.Row(Bar) >= BeforeRow) A.SetRow(Bar, A.Row(Bar) + 1);
}

// Each row's value is the thickest bar shown on it (at least 8), or 0 when none is shown.
template <class B, class Access>
void BuildRowSizes(const TList<B>& Bars, Access& A, std::vector<int>& RowSizes,
                   const TRowMetrics& M = {}) {
    RowSizes.clear();
    int Highest = HighestRow(Bars, A);
    for (int Row = 0; Row <= Highest; ++Row) {
        int Size = 0;
        bool Found = false;
        for (B* Bar : Bars) {
            if (A.Row(Bar) != Row || !A.VisibleOnDock(Bar)) continue;
            Found = true;
            Size = std::max(Size, A.BarSize(Bar));
        }
        RowSizes.push_back(Found ? std::max(Size, M.MinimumSize) : 0);
    }
}

inline int RowSize(const std::vector<int>& RowSizes, int Row) {
    if (Row < 0) throw EListError(SListIndexError, {Row});
    return Row < static_cast<int>(RowSizes.size()) ? RowSizes[Row] : 0;
}

// The row under cross coordinate XY while dragging: a 5-pixel band (at 96 DPI) at a row's
// leading edge means a new row before it, its middle means joining it.
inline int RowOf(const std::vector<int>& RowSizes, int HighestRow, int XY, bool& Before,
                 const TRowMetrics& M = {}) {
    Before = false;
    int Y = 0;
    for (int Row = 0; Row <= HighestRow + 1; ++Row) {
        int Next = INT_MAX;
        if (Row <= HighestRow) {
            int Size = RowSize(RowSizes, Row);
            if (Size == 0) continue;
            Next = Y + Size + M.Frame;
        }
        if (XY < Y + M.InsertBand) {
            Before = true;
            return Row;
        }
        if (XY < Next - M.InsertBand) return Row;
        Y = Next;
    }
    return HighestRow + 1; // not reached: the last row's band is unbounded
}

// The row under cross coordinate XY when a bar is moved in the designer.
inline int DesignModeRowOf(const std::vector<int>& RowSizes, int HighestRow, int XY,
                           const TRowMetrics& M = {}) {
    int Edge = 0;
    for (int Row = 0; Row <= HighestRow; ++Row) {
        int Size = RowSize(RowSizes, Row);
        if (Size == 0) continue;
        Edge += Size + M.Frame;
        if (Edge > XY) return Row;
    }
    return HighestRow + 1;
}

// A full-size bar that shares its row pushes every other bar on that row and after it down.
template <class B, class Access> void GiveFullSizeBarsOwnRows(const TList<B>& Bars, Access& A) {
    int Highest = HighestRow(Bars, A);
    for (int Row = 0; Row <= Highest; ++Row) {
        for (B* Bar : Bars) {
            if (A.Row(Bar) != Row || !A.FullSize(Bar)) continue;
            if (BarsOnRow<B>(Bars, A, Row, Bar) == 0) continue;
            for (B* Other : Bars) {
                if (Other == Bar || A.Row(Other) < Row) continue;
                A.SetRow(Other, A.Row(Other) + 1);
                Highest = std::max(Highest, A.Row(Other));
            }
        }
    }
}

// First pass: overlapping or unplaced bars move along their row; this changes their wanted
// positions.
template <class B, class Access> void ResolveOverlaps(const TList<B>& Bars, Access& A, int RowCount) {
    for (int Row = 0; Row < RowCount; ++Row) {
        int P = 0;
        for (B* Bar : Bars) {
            if (A.Row(Bar) != Row || !A.VisibleOnDock(Bar)) continue;
            if (A.FullSize(Bar))
                A.SetPos(Bar, 0);
            else if (A.Pos(Bar) <= P)
                A.SetPos(Bar, P);
            else
                P = A.Pos(Bar);
            P = A.Pos(Bar) + A.Size(Bar);
        }
    }
}

// Second pass: the shown positions, fitted into Length without touching the wanted ones.
// NewPos holds one entry per bar, in list order, and comes in as the wanted positions.
template <class B, class Access>
void FitRows(const TList<B>& Bars, Access& A, int RowCount, int Length, std::vector<int>& NewPos) {
    auto Fits = [&](int J, int Row) {
        B* Bar = Bars.Get(J);
        return A.Row(Bar) == Row && A.VisibleOnDock(Bar) && !A.FullSize(Bar);
    };
    for (int Row = 0; Row < RowCount; ++Row) {
        int P = Length;
        for (int J = Bars.Count() - 1; J >= 0; --J) {
            if (!Fits(J, Row)) continue;
            P -= A.Size(Bars.Get(J));
            if (P < NewPos[J]) NewPos[J] = P;
            P = NewPos[J];
        }
        P = 0;
        for (int J = 0; J < Bars.Count(); ++J) {
            if (!Fits(J, Row)) continue;
            if (NewPos[J] <= P)
                NewPos[J] = P;
            else
                P = NewPos[J];
            P += A.Size(Bars.Get(J));
        }
    }
}

} // namespace DockLayout

/*
 * Checks a list sort that takes a caller's context, then two fixed texts. The sort tests fill a
 * list with pointers to keyed items and pass a log as the context; the comparison callback writes
 * each call into it. The assertions then read the resulting order, the log, or both.
 */
#include "KelCmn.h"
#include "KelCnst.h"
#include "KelVers.h"

#include <gtest/gtest.h>

namespace {

struct TItem {
    int Key;
    int Id;
};

struct TSortLog {
    int Calls = 0;
    std::vector<std::pair<int, int>> Pairs; // (item id, pivot id)
};

int CompareKeys(TItem* A, TItem* B, void* Context) {
    auto* Log = static_cast<TSortLog*>(Context);
    ++Log->Calls;
    Log->Pairs.emplace_back(A->Id, B->Id);
    // Negative puts A first, so keys ascend; the subtraction cannot overflow with keys from 1 to
    // 9.
    return A->Key - B->Key;
}

std::vector<int> Ids(const TList<TItem>& L) {
    std::vector<int> R;
    for (TItem* I : L)
        R.push_back(I->Id);
    return R;
}

} // namespace

TEST(ListSortEx, SortsAndHandsTheContextToEveryComparison) {
    std::vector<TItem> Items = {{5, 0}, {3, 1}, {9, 2}, {1, 3}, {5, 4}, {7, 5}, {2, 6}};
    TList<TItem> L;
    // The list points into Items, so the vector must not reallocate while L is used.
    for (TItem& I : Items)
        L.Add(&I);
    TSortLog Log;
    ListSortEx<TItem>(&L, CompareKeys, &Log);
    std::vector<int> Keys;
    for (TItem* I : L)
        Keys.push_back(I->Key);
    // Equal neighbours pass, so the order of the two items with key 5 is left open.
    EXPECT_TRUE(std::is_sorted(Keys.begin(), Keys.end()));
    EXPECT_GT(Log.Calls, 0);
}

TEST(ListSortEx, ShortListsNeverCompare) {
    TSortLog Log;
    TList<TItem> Empty;
    ListSortEx<TItem>(&Empty, CompareKeys, &Log);
    TItem One{1, 0};
    TList<TItem> Single;
    Single.Add(&One);
    ListSortEx<TItem>(&Single, CompareKeys, &Log);
    // Both sorts share one log, so a single zero covers the empty and the one-item list.
    EXPECT_EQ(Log.Calls, 0);
}

TEST(ListSortEx, TwoItemsUseItemZeroAsPivotInAFixedOrder) {
    TItem A{2, 0}, B{1, 1};
    TList<TItem> L;
    L.Add(&A);
    L.Add(&B);
    TSortLog Log;
    ListSortEx<TItem>(&L, CompareKeys, &Log);
    EXPECT_EQ(Ids(L), (std::vector<int>{1, 0}));
    // I stops at 0 (equal to the pivot), J stops at 1 (smaller); they swap and cross.
    EXPECT_EQ(Log.Pairs, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
}

TEST(ListSortEx, EqualItemsAreExchangedAsTheIndicesCross) {
    std::vector<TItem> Items = {{4, 0}, {4, 1}, {4, 2}};
    TList<TItem> L;
    for (TItem& I : Items)
        L.Add(&I);
    TSortLog Log;
    ListSortEx<TItem>(&L, CompareKeys, &Log);
    // Pivot is item 1; 0 and 2 swap, 1 swaps with itself.
    EXPECT_EQ(Ids(L), (std::vector<int>{2, 1, 0}));
    for (auto& P : Log.Pairs)
        EXPECT_EQ(P.second, 1);
}

TEST(KelTexts, VersionAndMessages) {
    // Compares characters, not pointers, so a version change must update this literal too.
    EXPECT_STREQ(KelVersionText, "Kel version 1.76");
    EXPECT_EQ(Format(SKelToolbarControlNotChildOfToolbar, {"Button1"}),
              "Control 'Button1' is not a child of the toolbar");
}

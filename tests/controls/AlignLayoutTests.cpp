// The alignment arithmetic on plain records: stacking order, the room each alignment takes and
// gives back, and the anchor rules taken at one parent size and applied at another.
#include "vcl/AlignLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using AlignLayout::TAnchoring;

// A plain record in place of a control; the defaults let a table row give only alignment and
// bounds.
struct TBox {
    TBox(TAlign Align, TRect Bounds, bool Shown = true, int MaxWidth = 0, int MinHeight = 0)
        : Align(Align), Bounds(Bounds), Shown(Shown), MaxWidth(MaxWidth), MinHeight(MinHeight) {}
    TAlign Align = alNone;
    TRect Bounds;
    bool Shown = true;
    // A size limit the box holds to whatever it is given (0: none).
    int MaxWidth = 0;
    int MinHeight = 0;
    TAnchoring Anchoring;
};

// The access object the alignment templates work through. It holds a reference, so SetBounds
// writes into the caller's vector, and Children hands out pointers into that vector, which must
// not grow while they are in use.
struct TBoxes {
    std::vector<TBox>& Boxes;
    TPoint Parent;
    std::vector<TBox*> Children() const {
        std::vector<TBox*> List;
        for (TBox& B : Boxes)
            List.push_back(&B);
        return List;
    }
    TAlign Align(const TBox* B) const { return B->Align; }
    bool Shown(const TBox* B) const { return B->Shown; }
    TRect Bounds(const TBox* B) const { return B->Bounds; }
    // Takes the offered position but limits the size. MaxWidth needs its zero check because a
    // limit of 0 would cut any positive width to 0. With MaxWidth 100, an offered Rect(40, 30,
    // 300, 200) becomes Rect(40, 30, 140, 200).
    void SetBounds(TBox* B, const TRect& R) const {
        int W = B->MaxWidth ? std::min(R.Width(), B->MaxWidth) : R.Width();
        int H = std::max(R.Height(), B->MinHeight);
        B->Bounds = ::Bounds(R.Left, R.Top, W, H);
    }
    TAnchoring Anchoring(const TBox* B) const { return B->Anchoring; }
    TPoint ParentSize() const { return Parent; }
};

struct TStackCase {
    std::string Name;
    std::vector<TBox> Boxes;
    int Changed; // index of the box that asked for the alignment, or -1
    TRect Room;
    // In the order of Boxes, not in the order the boxes are stacked.
    std::vector<TRect> Expected;
    TRect RoomLeft;
};

} // namespace

TEST(AlignLayout, ChildrenStackAndTakeTheirRoom) {
    const TRect Room = Rect(0, 0, 300, 200);
    // In the first case the tops take 20 and 30, the bottom 25, the left 40 and the right 50, so
    // the client gets Rect(40, 50, 250, 175) although it is listed first. A client takes nothing
    // off the room, so RoomLeft equals its rectangle. In the last case the room's width and height
    // are negative: the top bar stays 10 wide, and the room's top still moves from 30 to 50.
    const TStackCase Cases[] = {
        {"every alignment, stacked by position",
         {{alClient, Bounds(0, 0, 10, 10)},
          {alTop, Bounds(0, 50, 10, 30)},
          {alTop, Bounds(0, 0, 10, 20)},
          {alBottom, Bounds(0, 0, 10, 25)},
          {alRight, Bounds(0, 0, 50, 10)},
          {alLeft, Bounds(0, 0, 40, 10)}},
         -1,
         Room,
         {Rect(40, 50, 250, 175), Rect(0, 20, 300, 50), Rect(0, 0, 300, 20), Rect(0, 175, 300, 200),
          Rect(250, 50, 300, 175), Rect(0, 50, 40, 175)},
         Rect(40, 50, 250, 175)},
        {"the lower bottom bar and the further right bar go nearer the edge",
         {{alBottom, Bounds(0, 150, 10, 10)},
          {alBottom, Bounds(0, 180, 10, 20)},
          {alRight, Bounds(200, 0, 10, 10)},
          {alRight, Bounds(280, 0, 20, 10)}},
         -1,
         Room,
         {Rect(0, 170, 300, 180), Rect(0, 180, 300, 200), Rect(270, 0, 280, 170),
          Rect(280, 0, 300, 170)},
         Rect(0, 0, 270, 170)},
        {"the changed box goes first among equal tops",
         {{alTop, Bounds(0, 0, 10, 10)}, {alTop, Bounds(0, 0, 10, 20)}},
         1,
         Room,
         {Rect(0, 20, 300, 30), Rect(0, 0, 300, 20)},
         Rect(0, 30, 300, 200)},
        {"the changed box goes last among equal bottoms",
         {{alBottom, Bounds(0, 190, 10, 10)}, {alBottom, Bounds(0, 180, 10, 20)}},
         0,
         Room,
         {Rect(0, 170, 300, 180), Rect(0, 180, 300, 200)},
         Rect(0, 0, 300, 170)},
        {"a hidden box keeps its bounds and gives its room away",
         {{alTop, Bounds(5, 5, 10, 40), false}, {alClient, Bounds(0, 0, 10, 10)}},
         -1,
         Room,
         {Bounds(5, 5, 10, 40), Rect(0, 0, 300, 200)},
         Rect(0, 0, 300, 200)},
        {"a box that keeps a smaller or larger size leaves the room it did not take",
         {{alTop, Bounds(0, 0, 10, 10), true, 0, 30},
          {alLeft, Bounds(0, 0, 40, 10)},
          {alClient, Bounds(0, 0, 10, 10), true, 100}},
         -1,
         Room,
         {Rect(0, 0, 300, 30), Rect(0, 30, 40, 200), Rect(40, 30, 140, 200)},
         Rect(40, 30, 140, 200)},
        {"no room left: a box keeps its own extent across",
         {{alTop, Bounds(0, 0, 10, 20)}, {alClient, Bounds(0, 0, 15, 25)}},
         -1,
         Rect(50, 30, 40, 10),
         {Rect(50, 30, 60, 50), Rect(50, 50, 65, 75)},
         Rect(50, 50, 40, 10)},
    };
    for (const TStackCase& Case : Cases) {
        // A copy, because AlignChildren writes the new bounds and the cases are const.
        std::vector<TBox> Boxes = Case.Boxes;
        TBoxes Access{Boxes, {300, 200}};
        TRect R = Case.Room;
        // Points into the copy, since the changed box must be one of those Children returns.
        TBox* Changed = Case.Changed >= 0 ? &Boxes[Case.Changed] : nullptr;
        AlignLayout::AlignChildren(Changed, R, Access);
        for (std::size_t I = 0; I < Boxes.size(); ++I)
            EXPECT_EQ(Boxes[I].Bounds, Case.Expected[I]) << Case.Name << ", box " << I;
        // R goes in as the whole room and comes back as what the boxes left of it.
        EXPECT_EQ(R, Case.RoomLeft) << Case.Name;
    }
}

TEST(AlignLayout, OnlyAlignedOrAnchoredChildrenNeedAligning) {
    std::vector<TBox> Boxes = {{alNone, Bounds(0, 0, 10, 10)}};
    TBoxes Access{Boxes, {300, 200}};
    EXPECT_FALSE(AlignLayout::NeedsAlignment<TBox>(Access));
    Boxes[0].Anchoring.Anchors = {akLeft, akTop, akRight};
    EXPECT_TRUE(AlignLayout::NeedsAlignment<TBox>(Access));
    // A fresh box also resets the anchors set above, so the alignment alone must give the answer.
    Boxes[0] = TBox(alBottom, Bounds(0, 0, 10, 10));
    EXPECT_TRUE(AlignLayout::NeedsAlignment<TBox>(Access));
}

// Rules taken with the box at Bounds(150, 60, 40, 30) in a 200 x 100 parent, applied at 300 x 150.
TEST(AlignLayout, AnchorsKeepTheirDistancesToTheParentsEdges) {
    // The right edge at 190 and the bottom edge at 90 are each 10 from the old parent's edges; the
    // centre is at (170, 75).
    const TRect Original = Bounds(150, 60, 40, 30);
    const TPoint OldParent{200, 100}, NewParent{300, 150};
    // The parent grows by 100 x 50, so a box held only right and bottom moves by that much, and
    // one held on all sides grows from 40 x 30 to 140 x 80. With neither top nor bottom the centre
    // goes from 75 to 112.5, the top would be 97.5, and 98 is expected.
    const struct {
        TAnchors Anchors;
        TRect Expected;
    } Cases[] = {
        {{akLeft, akTop}, Original},
        {{akRight, akBottom}, Bounds(250, 110, 40, 30)},
        {{akLeft, akTop, akRight, akBottom}, Bounds(150, 60, 140, 80)},
        {{akLeft, akRight}, Bounds(150, 98, 140, 30)},
        {{akTop, akBottom}, Bounds(235, 60, 40, 80)},
        // Neither edge: the centre moves in proportion (170 * 3 / 2 - 20, 75 * 3 / 2 - 15).
        {{}, Bounds(235, 98, 40, 30)},
    };
    for (const auto& Case : Cases) {
        const TAnchoring Anchoring{Case.Anchors, AlignLayout::AnchorRules(Original, Case.Anchors),
                                   OldParent};
        EXPECT_EQ(AlignLayout::AnchoredBounds(Original, Anchoring, NewParent), Case.Expected)
            << Case.Expected.Left << "," << Case.Expected.Top;
        EXPECT_EQ(AlignLayout::AnchoredBounds(Original, Anchoring, OldParent), Original)
            << "the parent size the rules were taken at gives the bounds back";
    }
}

TEST(AlignLayout, AnAlignmentsOwnAnchorsLeaveTheBoxToTheAlignment) {
    const TAnchoring Recorded{{akLeft, akTop, akRight}, {40, 10}, {200, 100}};
    // A top bar with left, top and right, or a client with all four, is left to its alignment;
    // adding akBottom to the top bar makes it follow its anchors. An unaligned box follows too,
    // unless either side of the recorded parent size is 0.
    const struct {
        TAlign Align;
        TAnchors Anchors;
        TPoint OriginalParentSize;
        bool Follows;
    } Cases[] = {
        {alTop, {akLeft, akTop, akRight}, {200, 100}, false},
        {alTop, {akLeft, akTop, akRight, akBottom}, {200, 100}, true},
        {alClient, {akLeft, akTop, akRight, akBottom}, {200, 100}, false},
        {alNone, {akLeft, akTop, akRight}, {200, 100}, true},
        {alNone, {akLeft, akTop, akRight}, {0, 100}, false},
        {alNone, {akLeft, akTop, akRight}, {200, 0}, false},
    };
    for (const auto& Case : Cases) {
        TAnchoring A = Recorded;
        A.Anchors = Case.Anchors;
        A.OriginalParentSize = Case.OriginalParentSize;
        EXPECT_EQ(AlignLayout::FollowsAnchors(Case.Align, A), Case.Follows) << Case.Align;
    }

    // Anchored first, then aligned: a top bar that also keeps to the bottom stretches, and the
    // alignment then gives it the top of the room at the height it stretched to.
    std::vector<TBox> Boxes = {{alTop, Bounds(0, 0, 200, 20)}, {alNone, Bounds(150, 10, 40, 20)}};
    // The parent grows from 200 x 100 to 300 x 150, so the bar becomes 200 + 100 wide and 20 + 50
    // high.
    Boxes[0].Anchoring = {{akLeft, akTop, akRight, akBottom}, {200, 20}, {200, 100}};
    Boxes[1].Anchoring = {{akRight, akTop}, {150, 10}, {200, 100}};
    TBoxes Access{Boxes, {300, 150}};
    TRect R = Rect(0, 0, 300, 150);
    // The type has to be named because it cannot be deduced from nullptr.
    AlignLayout::AlignChildren<TBox>(nullptr, R, Access);
    EXPECT_EQ(Boxes[0].Bounds, Rect(0, 0, 300, 70));
    EXPECT_EQ(Boxes[1].Bounds, Bounds(250, 10, 40, 20)) << "the unaligned box follows its anchors";
    EXPECT_EQ(R, Rect(0, 70, 300, 150));
}

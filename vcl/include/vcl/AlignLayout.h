#pragma once
// The arithmetic of aligning a parent's children: stacking them against the edges of the room
// that is left (alTop, alBottom, alLeft, alRight, then alClient takes the rest) and, in edition
// 4, keeping anchored children at their distances when the parent's size changes. A windowed
// control calls these with its children; tests call them with plain records.
//
// Access is an object with: std::vector<C*> Children() (in the parent's order), TAlign
// Align(const C*), bool Shown(const C*), TRect Bounds(const C*) and void SetBounds(C*, const
// TRect&) (a child may take another size than it is given); in edition 4 also TAnchoring
// Anchoring(const C*) and TPoint ParentSize() (the parent's client extent at that moment).
#include "vcl/Controls.h"

#include <vector>

namespace AlignLayout {

// Whether a child at C1 goes before one at C2 in the stack of alignment A.
inline bool StacksBefore(TAlign A, const TRect& C1, const TRect& C2) {
    switch (A) {
    case alTop:
        return C1.Top < C2.Top;
    case alBottom:
        return C1.Bottom >= C2.Bottom;
    case alLeft:
        return C1.Left < C2.Left;
    case alRight:
        return C1.Right >= C2.Right;
    default:
        return false;
    }
}

// The bounds alignment A gives a child of extent Size out of Room; Room loses what it gives.
// Along the stacking direction the child keeps its extent, across it the child spans the room.
inline TRect TakeRoom(TRect& Room, TAlign A, TPoint Size) {
    int W = Room.Width();
    if (W < 0 || A == alLeft || A == alRight) W = Size.X;
    int H = Room.Height();
    if (H < 0 || A == alTop || A == alBottom) H = Size.Y;
    int L = Room.Left, T = Room.Top;
    switch (A) {
    case alTop:
        Room.Top += H;
        break;
    case alBottom:
        Room.Bottom -= H;
        T = Room.Bottom;
        break;
    case alLeft:
        Room.Left += W;
        break;
    case alRight:
        Room.Right -= W;
        L = Room.Right;
        break;
    default:
        break;
    }
    return Bounds(L, T, W, H);
}

// A child that would not take the bounds it was given keeps the room it did take.
inline void KeepRoomTaken(TRect& Room, TAlign A, const TRect& Given, const TRect& Taken) {
    const int DW = Given.Width() - Taken.Width(), DH = Given.Height() - Taken.Height();
    switch (A) {
    case alTop:
        Room.Top -= DH;
        break;
    case alBottom:
        Room.Bottom += DH;
        break;
    case alLeft:
        Room.Left -= DW;
        break;
    case alRight:
        Room.Right += DW;
        break;
    case alClient:
        Room.Right -= DW;
        Room.Bottom -= DH;
        break;
    default:
        break;
    }
}

#if VCL_EDITION >= 4
// What a child's anchors recorded against the parent's size at the time.
struct TAnchoring {
    TAnchors Anchors{akLeft, akTop};
    // Per axis: the extent when both edges are anchored, the near edge when only the far one
    // is, the centre when neither is.
    TPoint Rules;
    // The parent's client extent the rules were taken at; none (zero) for plain left-top.
    TPoint OriginalParentSize;
};

inline TPoint AnchorRules(const TRect& R, TAnchors Anchors) {
    TPoint Rules;
    if (Anchors.Contains(akRight))
        Rules.X = Anchors.Contains(akLeft) ? R.Width() : R.Left;
    else
        Rules.X = R.Left + R.Width() / 2;
    if (Anchors.Contains(akBottom))
        Rules.Y = Anchors.Contains(akTop) ? R.Height() : R.Top;
    else
        Rules.Y = R.Top + R.Height() / 2;
    return Rules;
}

// Whether a child with alignment A repositions by its anchors: an aligned child whose anchors
// are just those of its alignment is placed by the alignment alone.
inline bool FollowsAnchors(TAlign A, const TAnchoring& Anchoring) {
    return (A == alNone || Anchoring.Anchors != AnchorAlign[A]) &&
           Anchoring.OriginalParentSize.X != 0 && Anchoring.OriginalParentSize.Y != 0;
}

// Where the rules put a child now at R in a parent of client extent ParentSize.
inline TRect AnchoredBounds(const TRect& R, const TAnchoring& Anchoring, TPoint ParentSize) {
    const TAnchors An = Anchoring.Anchors;
    const TPoint Orig = Anchoring.OriginalParentSize, Rules = Anchoring.Rules;
    int L = R.Left, T = R.Top, W = R.Width(), H = R.Height();
    if (An.Contains(akRight)) {
        if (An.Contains(akLeft))
            W = ParentSize.X - (Orig.X - Rules.X);
        else
            L = ParentSize.X - (Orig.X - Rules.X);
    } else if (!An.Contains(akLeft)) {
        L = MulDiv(Rules.X, ParentSize.X, Orig.X) - W / 2;
    }
    if (An.Contains(akBottom)) {
        if (An.Contains(akTop))
            H = ParentSize.Y - (Orig.Y - Rules.Y);
        else
            T = ParentSize.Y - (Orig.Y - Rules.Y);
    } else if (!An.Contains(akTop)) {
        T = MulDiv(Rules.Y, ParentSize.Y, Orig.Y) - H / 2;
    }
    return Bounds(L, T, W, H);
}
#endif

// Whether any child is aligned or anchored, so that aligning has anything to do.
template <class C, class Access> bool NeedsAlignment(const Access& A) {
    for (C* Child : A.Children()) {
        if (A.Align(Child) != alNone) return true;
#if VCL_EDITION >= 4
        if (A.Anchoring(Child).Anchors != TAnchors{akLeft, akTop}) return true;
#endif
    }
    return false;
}

// The children of alignment Al in stacking order. Changed (the child whose change asked for
// the alignment) starts the list and the others are sorted in around it, so it goes first
// among equal tops and lefts and last among equal bottoms and rights. Hidden children take part
// only among the unaligned ones, whose anchors move them all the same.
template <class C, class Access> std::vector<C*> StackOf(TAlign Al, C* Changed, const Access& A) {
    std::vector<C*> List;
    if (Changed && (Al == alNone || A.Shown(Changed)) && A.Align(Changed) == Al)
        List.push_back(Changed);
    for (C* Child : A.Children()) {
        if (A.Align(Child) != Al || Child == Changed || (Al != alNone && !A.Shown(Child))) continue;
        auto It = List.begin();
        while (It != List.end() && !StacksBefore(Al, A.Bounds(Child), A.Bounds(*It)))
            ++It;
        List.insert(It, Child);
    }
    return List;
}

template <class C, class Access> void Position(C* Child, TAlign Al, TRect& Room, Access& A) {
#if VCL_EDITION >= 4
    const TAnchoring Anchoring = A.Anchoring(Child);
    if (FollowsAnchors(Al, Anchoring))
        A.SetBounds(Child, AnchoredBounds(A.Bounds(Child), Anchoring, A.ParentSize()));
#endif
    if (Al == alNone) return;
    const TRect Now = A.Bounds(Child);
    const TRect Given = TakeRoom(Room, Al, {Now.Width(), Now.Height()});
    A.SetBounds(Child, Given);
    KeepRoomTaken(Room, Al, Given, A.Bounds(Child));
}

// Places the children in Room, one alignment after the other; Room ends as what is left.
// Anchored children without an alignment come last, against the parent's whole client area.
template <class C, class Access> void AlignChildren(C* Changed, TRect& Room, Access& A) {
#if VCL_EDITION >= 4
    constexpr TAlign Order[] = {alTop, alBottom, alLeft, alRight, alClient, alNone};
#else
    constexpr TAlign Order[] = {alTop, alBottom, alLeft, alRight, alClient};
#endif
    for (TAlign Al : Order)
        for (C* Child : StackOf(Al, Changed, A))
            Position(Child, Al, Room, A);
}

} // namespace AlignLayout

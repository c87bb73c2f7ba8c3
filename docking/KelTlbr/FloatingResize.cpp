// Sizing a floating toolbar: its wrapping allows one size per row count, so the outline snaps
// between those sizes, with a dead zone around the starting edge; the wrap width is saved with
// the toolbar's position.
#include "Kel/Tracking.h"
#include "KelTlbr.h"
#include "vcl/GdiGuards.h"

#include <algorithm>

namespace {

// Sizes above 32767 pixels are not representable; the list keeps them at that limit.
TSmallPoint SmallPointOf(TPoint P) {
    auto Small = [](int V) { return static_cast<std::int16_t>(std::clamp(V, -32768, 32767)); };
    return {Small(P.X), Small(P.Y)};
}

// Largest first: by height when ExtraData points to true, else by width.
int ComparePotentialSizes(const TSmallPoint& Item1, const TSmallPoint& Item2, void* ExtraData) {
    return *static_cast<const bool*>(ExtraData) ? Item2.Y - Item1.Y : Item2.X - Item1.X;
}

bool IsHorizontalHandle(TToolWindowSizeHandle H) {
    return H == twshLeft || H == twshRight;
}

// The size along the dragged axis.
int DraggedSize(TSmallPoint P, bool Horizontal) {
    return Horizontal ? P.X : P.Y;
}

// The entry the cursor selects: shrinking, the largest size not above Want (else the smallest);
// growing, the smallest size above Want (else the largest).
int ChooseSize(const TValueList<TSmallPoint>& Sizes, bool Horizontal, int Cur, int Want) {
    const int Last = Sizes.Count() - 1;
    if (Cur < Want) {
        int I = 0;
        while (I < Last && DraggedSize(Sizes[I + 1], Horizontal) > Want)
            ++I;
        return I;
    }
    int I = Last;
    while (I > 0 && DraggedSize(Sizes[I - 1], Horizontal) <= Want)
        --I;
    return I;
}

// Rect resized to Size: the edge opposite the dragged one stays, the other axis follows from the
// top or left edge.
TRect SizedRect(TRect Rect, TToolWindowSizeHandle H, TSmallPoint Size) {
    if (IsHorizontalHandle(H)) {
        if (H == twshRight)
            Rect.Right = Rect.Left + Size.X;
        else
            Rect.Left = Rect.Right - Size.X;
        Rect.Bottom = Rect.Top + Size.Y;
    } else {
        if (H == twshBottom)
            Rect.Bottom = Rect.Top + Size.Y;
        else
            Rect.Top = Rect.Bottom - Size.Y;
        Rect.Right = Rect.Left + Size.X;
    }
    return Rect;
}

} // namespace

void TCustomToolbarKel::BuildPotentialSizesList(TValueList<TSmallPoint>& List) {
    // Measured through OrderControls, so that a descendant's own layout gives its own sizes; the
    // wrap width is the toolbar's again whatever happens.
    const int SavedFloatingWidth = FFloatingWidth;
    TScopeExit Restore([this, SavedFloatingWidth] { FFloatingWidth = SavedFloatingWidth; });
    auto Measure = [this](int WrapWidth) {
        FFloatingWidth = WrapWidth;
        return OrderControls(false, dtNotDocked, nullptr);
    };
    TPoint S = Measure(0);
    List.Add(SmallPointOf(S));
    int LastHeight = S.Y;
    const int Narrowest = KelArt::TScale{CurrentDpi()}(KelArt::MinimumBarSize);
    for (int X = S.X - 1; X >= Narrowest; --X) {
        S = Measure(X);
        // Below the widest control plus its margins the layout cannot get narrower.
        if (S.X > X) break;
        // A layout narrower than its limit lays out the same at its own width (every fit that
        // held at the wider limit still holds), so S stands as the measurement at S.X.
        X = S.X;
        // A narrower layout of the same height replaces the wider one; the first stays.
        if (S.Y == LastHeight && List.Count() > 1) List.Delete(List.Count() - 1);
        if (List.IndexOf(SmallPointOf(S)) < 0) List.Add(SmallPointOf(S));
        LastHeight = S.Y;
    }
}

void TCustomToolbarKel::ResizeBegin(TToolWindowSizeHandle SizeHandle) {
    TCustomToolWindowKel::ResizeBegin(SizeHandle);
    // Built aside, so that a failure leaves no half-made state behind.
    auto State = std::make_unique<TToolbarResizeState>();
    State->SizeHandle = SizeHandle;
    State->PendingFloatingWidth = FFloatingWidth;
    TValueList<TSmallPoint>& Sizes = State->PotentialSizes;
    BuildPotentialSizesList(Sizes);
    for (int I = 0; I < Sizes.Count(); ++I) {
        TPoint Outer{Sizes[I].X, Sizes[I].Y};
        AddFloatingNCAreaToSize(Outer);
        Sizes.Put(I, SmallPointOf(Outer));
    }
    const bool Horizontal = IsHorizontalHandle(SizeHandle);
    bool ByHeight = !Horizontal;
    ListSortEx(&Sizes, ComparePotentialSizes, &ByHeight);

    // The dead zone never reaches the neighbouring sizes.
    int Snap = KelArt::TScale{CurrentDpi()}(KelArt::MaximumSnapDistance);
    const int I = Sizes.IndexOf(SmallPointOf({Width(), Height()}));
    if (I >= 0) {
        const int Here = DraggedSize(Sizes[I], Horizontal);
        if (I > 0) Snap = std::min(Snap, DraggedSize(Sizes[I - 1], Horizontal) - Here - 1);
        if (I < Sizes.Count() - 1)
            Snap = std::min(Snap, Here - DraggedSize(Sizes[I + 1], Horizontal) - 1);
    }
    State->SnapDistance = std::max(Snap, 0);
    FResizeState = std::move(State);
}

void TCustomToolbarKel::ResizeTrack(TRect& Rect, const TRect& OrigRect) {
    TCustomToolWindowKel::ResizeTrack(Rect, OrigRect);
    if (!FResizeState) return;
    TToolbarResizeState& S = *FResizeState;
    const TValueList<TSmallPoint>& Sizes = S.PotentialSizes;
    const TToolWindowSizeHandle H = S.SizeHandle;
    const bool Horizontal = IsHorizontalHandle(H);

    // The outer size the cursor asks for along the dragged axis; the window stays put while
    // sizing, so its corner is the reference.
    const TRect W = WindowRectOf(Handle());
    const TPoint Cursor = CursorPos();
    int Want = Horizontal ? Cursor.X - W.Left : Cursor.Y - W.Top;
    if (H == twshLeft) Want = Width() - Want;
    if (H == twshTop) Want = Height() - Want;
    const int Cur = Horizontal ? Width() : Height();

    // The dead zone holds until a snap away from the starting size, and again once the cursor
    // crosses back over the starting edge.
    const bool Inside = Cur > Want;
    if (!S.SnapSuspended || Inside != S.CursorInside) {
        S.SnapSuspended = false;
        S.CursorInside = Inside;
        if (Cur - S.SnapDistance <= Want && Want < Cur + S.SnapDistance) Want = Cur;
    }

    const int Chosen = ChooseSize(Sizes, Horizontal, Cur, Want);
    const int Unwrapped = Horizontal ? 0 : Sizes.Count() - 1;
    // The client width of that layout, taking the right frame to be as wide as the left.
    const int Frame = ClientToScreen({0, 0}).X - W.Left;
    S.PendingFloatingWidth = Chosen == Unwrapped ? 0 : Sizes[Chosen].X - 2 * Frame;
    Rect = SizedRect(OrigRect, H, Sizes[Chosen]);
    S.SnapSuspended = Rect != OrigRect;
}

void TCustomToolbarKel::ResizeEnd(bool Accept) {
    TCustomToolWindowKel::ResizeEnd(Accept);
    if (!FResizeState) return;
    // Set without arranging: the sizing loop applies the bounds inside BeginUpdate/EndUpdate,
    // which arranges once with the new width.
    if (Accept) FFloatingWidth = FResizeState->PendingFloatingWidth;
    FResizeState.reset();
}

void TCustomToolbarKel::ReadPositionData(TLoadIntegerFunc ReadInt, TLoadStringFunc ReadString,
                                         void* Context) {
    TCustomToolWindowKel::ReadPositionData(ReadInt, ReadString, Context);
    // Stored directly: the position loading arranges afterwards. A negative width, which no
    // save writes, keeps one row.
    FFloatingWidth = std::max(ReadSavedLength(this, ReadInt, "FloatRightX", 0, Context), 0);
}

void TCustomToolbarKel::WritePositionData(TSaveIntegerProc WriteInt, TSaveStringProc WriteString,
                                          void* Context) {
    TCustomToolWindowKel::WritePositionData(WriteInt, WriteString, Context);
    WriteInt(Name(), "FloatRightX", FFloatingWidth, Context);
}

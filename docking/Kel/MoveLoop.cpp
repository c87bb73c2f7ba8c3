// Moving a bar with the mouse: the press that starts it, the modal loop that shows where the
// bar would go as an XOR outline, and the move itself once the button is released.
#include "Kel/MoveLoop.h"
#include "vcl/Draw.h"

#include <algorithm>

namespace {

// Climbs the parent chain from C. C counts as lying in itself, and a null C gives false.
bool LiesIn(const TControl* C, const TControl* Container) {
    for (; C; C = C->Parent())
        if (C == Container) return true;
    return false;
}

// Appends the docks below C a bar may be dropped on, in search order: on each container its
// top, bottom, left and right docks, then the docks inside its other windowed children.
void VisitForDocks(TWinControl* C, const TCustomToolWindowKel* Bar, std::vector<TDockKel*>& Docks) {
    // The bar's own subtree is left out, since a bar cannot be dropped into a dock it contains. A
    // container that isn't showing hides its whole subtree from the search.
    if (LiesIn(C, Bar) || !C->Showing()) return;
    for (TDockPosition P : {dpTop, dpBottom, dpLeft, dpRight})
        for (int I = 0; I < C->ControlCount(); ++I)
            if (auto* D = dynamic_cast<TDockKel*>(C->Controls(I)); D && D->Position() == P)
                VisitForDocks(D, Bar, Docks);
    for (int I = 0; I < C->ControlCount(); ++I) {
        auto* W = dynamic_cast<TWinControl*>(C->Controls(I));
        if (W && !dynamic_cast<TDockKel*>(W)) VisitForDocks(W, Bar, Docks);
    }
    // A dock is appended after everything found inside it, so a nested dock precedes the one
    // around it and DockUnderCursor, which takes the first match, prefers the inner one.
    if (auto* D = dynamic_cast<TDockKel*>(C);
        D && D->AllowDrag() && Bar->DockableTo().Contains(D->Position()))
        Docks.push_back(D);
}

std::vector<TDockKel*> CandidateDocks(const TCustomToolWindowKel* Bar) {
    std::vector<TDockKel*> Docks;
    // Such a bar may only be rearranged in the dock it is on. If it is floating the list stays
    // empty, and as FCannotFloat is set too, the move can end nowhere.
    if (Bar->DockMode() == dmCannotFloatOrChangeDocks) {
        if (Bar->DockedTo()) Docks.push_back(Bar->DockedTo());
        return Docks;
    }
    TCustomForm* ParentForm = GetToolWindowParentForm(Bar);
    if (ParentForm) VisitForDocks(ParentForm, Bar, Docks);
    if (const TList<TCustomForm>* Extra = Bar->ExtraDockForms())
        for (int I = 0; I < Screen->CustomFormCount(); ++I) {
            TCustomForm* F = Screen->CustomForms(I);
            // The parent form was already searched above; visiting it again would list its docks
            // twice.
            if (F != ParentForm && Extra->IndexOf(F) >= 0) VisitForDocks(F, Bar, Docks);
        }
    return Docks;
}

} // namespace

TMoveLoop::TMoveLoop(TCustomToolWindowKel& Bar, int InitX, int InitY)
    : TCaptureLoop(Bar.Handle()), FBar(Bar) {
    // The press arrives in client coordinates, but the outline is the whole window, so the grab
    // point is shifted by the non-client offset: a press at client X 10 with the client area 3
    // pixels in gives 13.
    const TRect Window = WindowRectOf(Bar.Handle());
    const TPoint Origin = Bar.ClientOrigin();
    FGrabPoint = {InitX + Origin.X - Window.Left, InitY + Origin.Y - Window.Top};
    // The largest coordinate within the bar, not its size, because this is the divisor that turns
    // the grab point into a fraction in OutlineAt.
    FExtent = {Bar.Width() - 1, Bar.Height() - 1};
    // The starting state of Ctrl, so that KeyMessage reacts only when it changes.
    FCtrlDown = GetKeyState(VK_CONTROL) < 0;
    FCannotFloat = Bar.DockMode() != dmCanFloat;
    FFloatingBorder = Bar.GetFloatingBorderSize();
    TPoint BottomRight;
    Bar.GetFloatingNCArea(FFloatingTopLeft, BottomRight);
    FMultiMonitor = IsMultiMonitor();
    FPrimaryWorkArea = PrimaryWorkArea();
    FDocks = CandidateDocks(&Bar);

    const TDockType CurrentType = GetDockTypeOf(Bar.DockedTo());
    TPoint Floating = Bar.OrderControls(false, CurrentType, nullptr);
    Bar.AddFloatingNCAreaToSize(Floating);
    // The floating size must stay the first entry: OutlineSizeFor falls back to it for a dock that
    // isn't listed.
    FOutlineSizes.push_back({nullptr, Floating});
    for (TDockKel* D : FDocks) {
        TPoint S = D == Bar.DockedTo() ? TPoint{Bar.ClientWidth(), Bar.ClientHeight()}
                                       : Bar.OrderControls(false, CurrentType, D);
        Bar.AddDockedNCAreaToSize(S, IsLeftRight(D));
        FOutlineSizes.push_back({D, S});
    }
    FCursor.emplace();
    FOutline.emplace(Bar);
}

bool TMoveLoop::Track(TDockKel*& Dock, TRect& Outline) {
    // Shows the outline at once, before the mouse has moved at all.
    MouseMoved();
    Run();
    Dock = FHoverDock;
    Outline = FOutlineRect;
    // An empty outline means the bar could go nowhere, so a release there counts as no move, just
    // like Escape.
    return FAccepted && !FOutlineRect.IsEmpty();
}

void TMoveLoop::KeyMessage(const MSG& Msg) {
    const bool Down = Msg.message == WM_KEYDOWN || Msg.message == WM_SYSKEYDOWN;
    if (Msg.wParam == VK_ESCAPE) {
        EndLoop();
    } else if (Msg.wParam == VK_CONTROL && Down != FCtrlDown) {
        FCtrlDown = Down;
        MouseMoved();
    }
}

void TMoveLoop::LeftButtonUp() {
    FAccepted = true;
    EndLoop();
}

TPoint TMoveLoop::OutlineSizeFor(const TDockKel* Dock) const {
    for (const TOutlineSize& O : FOutlineSizes)
        if (O.Dock == Dock) return O.Size;
    return FOutlineSizes.front().Size;
}

// The grab point keeps its relative place inside an outline of another size than the bar's.
TRect TMoveLoop::OutlineAt(TPoint Pos, TPoint Size) const {
    // With a bar 101 wide held at X 25, the extent is 100; an outline 201 wide gets MulDiv(200,
    // 25, 100) = 50, so its left edge lies 50 pixels left of the cursor.
    const int Left = Pos.X - MulDiv(Size.X - 1, FGrabPoint.X, FExtent.X);
    const int Top = Pos.Y - MulDiv(Size.Y - 1, FGrabPoint.Y, FExtent.Y);
    return {Left, Top, Left + Size.X, Top + Size.Y};
}

// The cursor may be as far outside a dock as a bar 32 pixels long and 20 thick, held at the
// same relative grab point, would reach into it.
bool TMoveLoop::DockAcceptsCursor(TDockKel* D, TPoint Pos) const {
    TRect R = WindowRectOf(D->Handle());
    const TRect Temp = OutlineAt(Pos, OutlineSizeFor(D));
    // An empty dock has no thickness and could intersect nothing, so it is widened by a pixel on
    // both sides across its rows.
    if (R.Width() == 0 || R.Height() == 0) {
        if (IsLeftRight(D)) {
            --R.Left;
            ++R.Right;
        } else {
            --R.Top;
            ++R.Bottom;
        }
    }
    const KelArt::TScale Scale{D->CurrentDpi()};
    const int Along = Scale(KelArt::DockToleranceAlong);
    const int Across = Scale(KelArt::DockToleranceAcross);
    // A is the part of the 32 pixels left of the grab point. Held a quarter along, A is 8 at 96
    // DPI: the cursor may be 24 pixels left of the dock, or 8 past its last column.
    const int A = MulDiv(Along, FGrabPoint.X, FExtent.X);
    if (Pos.X < R.Left - (Along - A) || Pos.X > R.Right - 1 + A) return false;
    // A vertical dock gives no tolerance at its ends: the cursor must be within its height.
    if (IsLeftRight(D) && (Pos.Y < R.Top || Pos.Y >= R.Bottom)) return false;
    const int B = MulDiv(Across, FGrabPoint.Y, FExtent.Y);
    if (Pos.Y < R.Top - (Across - B) || Pos.Y > R.Bottom - 1 + B) return false;
    return R.Intersects(Temp);
}

TDockKel* TMoveLoop::DockUnderCursor(TPoint Pos) const {
    if (FCtrlDown) return nullptr;
    for (TDockKel* D : FDocks) {
        if (!DockAcceptsCursor(D, Pos)) continue;
        bool Accept = true;
        // The handler can refuse the bar, and the search then goes on to the next dock. It runs at
        // every tracking step that reaches this dock, not just at the drop.
        if (D->OnRequestDock) D->OnRequestDock(D, &FBar, Accept);
        if (Accept) return D;
    }
    return nullptr;
}

TRect TMoveLoop::WorkAreaAt(TPoint Pos) const {
    return FMultiMonitor ? WorkAreaOfPoint(Pos) : FPrimaryWorkArea;
}

// A floating outline keeps a border's width plus 4 pixels (at 96 DPI) inside the work area,
// and its client area's top edge at least as far below the work area's top.
void TMoveLoop::KeepFloatingOutlineReachable(const TRect& W) {
    const TPoint B = FFloatingBorder;
    const int M = KelArt::TScale{FBar.CurrentDpi()}(KelArt::WorkAreaMargin);
    const TRect R{W.Left + B.X + M, W.Top + B.Y + M, W.Right - B.X - M, W.Bottom - B.Y - M};
    TRect& O = FOutlineRect;
    if (O.Bottom < R.Top) O = O.Translated(0, R.Top - O.Bottom);
    if (O.Top > R.Bottom) O = O.Translated(0, R.Bottom - O.Top);
    if (O.Right < R.Left) O = O.Translated(R.Left - O.Right, 0);
    if (O.Left > R.Right) O = O.Translated(R.Right - O.Left, 0);
    // Done last so that it wins over the shifts above. With a work area top of 0, a margin of 4
    // and 20 pixels of non-client area on top, MinTop is -16, which puts the client area at 4.
    const int MinTop = W.Top + M - FFloatingTopLeft.Y;
    if (O.Top < MinTop) O = O.Translated(0, MinTop - O.Top);
}

// The no-entry cursor while the bar could go nowhere, the cursor of the start otherwise.
void TMoveLoop::ShowNoEntry(bool Value) {
    if (Value == FNoEntryShown) return;
    FNoEntryShown = Value;
    if (Value)
        SetCursor(LoadCursor(nullptr, IDC_NO));
    else
        FCursor->Restore();
}

void TMoveLoop::MouseMoved() {
    MovedTo(CursorPos());
}

void TMoveLoop::MovedTo(TPoint Pos) {
    // The dock is looked up with the true cursor position; only a floating outline uses the
    // position clamped to the work area.
    FHoverDock = DockUnderCursor(Pos);
    TRect WorkArea;
    if (!FHoverDock) {
        WorkArea = WorkAreaAt(Pos);
        Pos = {std::clamp(Pos.X, WorkArea.Left, WorkArea.Right),
               std::clamp(Pos.Y, WorkArea.Top, WorkArea.Bottom)};
    }
    FOutlineRect = OutlineAt(Pos, OutlineSizeFor(FHoverDock));
    if (!FHoverDock) KeepFloatingOutlineReachable(WorkArea);
    const bool Nowhere = FCannotFloat && !FHoverDock;
    if (Nowhere) FOutlineRect = {};
    ShowNoEntry(Nowhere);
    FOutline->MoveTo(&FOutlineRect, FHoverDock != nullptr);
}

void TCustomToolWindowKel::DrawDraggingOutline(HDC DC, const TRect* NewRect, const TRect* OldRect,
                                               bool NewDocking, bool OldDocking) const {
    // A 50 % checkerboard: XORed twice, it leaves the screen as it was.
    const TBrushHandle Brush = CreateMonoCheckPatternBrush();
    // The old frame has to be XORed with the thickness it was drawn with, or parts of it would
    // remain on the screen.
    const TOutlineThickness Thickness = OutlineThicknessOf(*this);
    XorFrameRects(DC, NewRect, OldRect, Thickness.For(NewDocking), Thickness.For(OldDocking),
                  Brush.Handle());
}

bool TCustomToolWindowKel::PressOnChild(int X, int Y) {
    if (!ClientRect().Contains({X, Y})) return false;
    for (int I = 0; I < ControlCount(); ++I) {
        TControl* C = Controls(I);
        if (!ChildControlTransparent(C) && C->Visible() && C->BoundsRect().Contains({X, Y}))
            return true;
    }
    return false;
}

void TCustomToolWindowKel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    // A press on a visible, non-transparent child belongs to that child and starts no move.
    if (Button != mbLeft || PressOnChild(X, Y)) return;
    if (FDockedTo && !FDockedTo->AllowDrag()) return;
    if (Shift.Contains(ssDouble)) {
        ToggleDocking();
        return;
    }
    BeginMoving(X, Y);
    // The loop swallowed the real release.
    MouseUp(mbLeft, {}, -1, -1);
}

void TCustomToolWindowKel::ToggleDocking() {
    // A docked bar floats if its mode permits. A floating one returns to its last dock, else goes
    // to its default dock, and with neither stays where it is.
    if (FDockedTo) {
        if (FDockMode != dmCanFloat) return;
        SetParent(GetToolWindowParentForm(this));
        MoveOnScreen(true);
    } else if (FLastDock) {
        SetParent(FLastDock);
    } else if (FDefaultDock) {
        FDockRow = 0;
        FDockPos = -8;
        SetParent(FDefaultDock);
    }
}

void TCustomToolWindowKel::BeginMoving(int InitX, int InitY) {
    TDockKel* Dock = nullptr;
    TRect Outline;
    bool Accepted;
    {
        // The inner scope destroys the loop, and with it the capture, cursor and outline, before
        // ApplyMove changes any window.
        TMoveLoop Loop(*this, InitX, InitY);
        Accepted = Loop.Track(Dock, Outline);
    }
    if (Accepted) ApplyMove(Dock, Outline);
}

void TCustomToolWindowKel::ApplyMove(TDockKel* Dock, const TRect& Outline) {
    if (Dock) {
        const TPoint TopLeft = Dock->ScreenToClient({Outline.Left, Outline.Top});
        const TRect R{TopLeft.X, TopLeft.Y, TopLeft.X + Outline.Width(),
                      TopLeft.Y + Outline.Height()};
        const bool LeftRight = IsLeftRight(Dock);
        // The row is chosen by the outline's middle across the rows: on a horizontal dock, edges
        // at 20 and 46 give 33.
        const int Mid = LeftRight ? (R.Left + R.Right) / 2 : (R.Top + R.Bottom) / 2;
        bool Before;
        int Row = Dock->GetRowOf(Mid, Before);
        if (Before) {
            // A full-size bar shares no row, so if other bars are on this one it gets a new row
            // after it. The bar itself isn't counted.
            Dock->InsertRowBefore(Row);
        } else if (FFullSize && Dock->GetNumberOfToolbarsOnRow(Row, this) != 0) {
            ++Row;
            Dock->InsertRowBefore(Row);
        }
        // Row and position are set before SetParent, so that they already hold when the dock
        // receives the bar.
        FDockRow = Row;
        FDockPos = LeftRight ? R.Top : R.Left;
        SetParent(Dock);
        // A move within the same dock changes no parent, so the arrangement is requested
        // explicitly.
        if (FDockedTo) FDockedTo->ArrangeToolbars(true);
    } else {
        FFloatPosition = {Outline.Left, Outline.Top};
        if (FDockedTo)
            SetParent(ValidToolWindowParentForm(this));
        else
            SetBounds(FFloatPosition.X, FFloatPosition.Y, Width(), Height());
    }
    MoveOnScreen(true);
}

// The dock: construction, row model, arrangement and the reactions to its own changes.
#include "Kel.h"
#include "Kel/DockLayout.h"
#include "KelCnst.h"

#include <algorithm>

bool RegisterKelClasses() {
    // The comma expression registers the classes and yields true. As the initializer of a local
    // static it runs on the first call only, however often the function is called.
    static const bool Registered = (RegisterClasses<TDockKel>(), true);
    return Registered;
}

namespace {

// A bar as the layout arithmetic sees it: its row and position are the snapshot's own.
struct TBarSlot {
    TCustomToolWindowKel* Bar;
    int Row;
    int Pos;
};

// The layout's view of the slots: rows and positions from the snapshot, sizes from the bars.
struct TSlotAccess {
    const TDockKel* Dock;
    TDockType DockType;
    int Row(const TBarSlot* S) const { return S->Row; }
    void SetRow(TBarSlot* S, int V) const { S->Row = V; }
    int Pos(const TBarSlot* S) const { return S->Pos; }
    void SetPos(TBarSlot* S, int V) const { S->Pos = V; }
    // The extent along the dock: height on a left or right dock, width on a top or bottom one.
    // BarSize below is the extent across it, which decides how thick a row becomes.
    int Size(const TBarSlot* S) const {
        return DockType == dtLeftRight ? S->Bar->Height() : S->Bar->Width();
    }
    bool FullSize(const TBarSlot* S) const { return S->Bar->FullSize(); }
    bool VisibleOnDock(const TBarSlot* S) const { return Dock->ToolbarVisibleOnDock(S->Bar); }
    int BarSize(const TBarSlot* S) const {
        int V = 0;
        S->Bar->GetBarSize(V, DockType);
        return V;
    }
};

// A value snapshot of a dock's bars, in list order. The layout works on it; HandBack gives the
// rows and positions it settled to the bars in one step, so that no bar sees another half
// moved.
class TBarSnapshot {
public:
    explicit TBarSnapshot(const TDockKel* Dock) : Access{Dock, GetDockTypeOf(Dock)} {
        const TList<TCustomToolWindowKel>& Bars = Dock->State().Bars;
        FSlots.reserve(Bars.Count());
        for (TCustomToolWindowKel* Bar : Bars)
            FSlots.push_back({Bar, Bar->DockRow(), Bar->DockPos()});
        // The pointers are taken in a second loop, once FSlots is full, because a vector that
        // grows may move its elements and leave earlier pointers dangling.
        for (TBarSlot& Slot : FSlots)
            FView.Add(&Slot);
    }
    // FView points into this object's own FSlots, so a copy would go on working on the slots of
    // the original.
    TBarSnapshot(const TBarSnapshot&) = delete;
    TBarSnapshot& operator=(const TBarSnapshot&) = delete;

    const TList<TBarSlot>& Slots() const { return FView; }
    const TBarSlot* SlotOf(const TCustomToolWindowKel* Bar) const {
        for (const TBarSlot& Slot : FSlots)
            if (Slot.Bar == Bar) return &Slot;
        return nullptr;
    }
    // The third member stays empty because no bounds are known yet; PlaceBars supplies them later.
    void HandBack() const {
        for (const TBarSlot& Slot : FSlots)
            Slot.Bar->TakeDockPlacement({Slot.Row, Slot.Pos, {}});
    }

    TSlotAccess Access;

private:
    std::vector<TBarSlot> FSlots;
    TList<TBarSlot> FView;
};

// Orders by row first and by position only within a row: row 0, position 300 comes before row 1,
// position 0.
int CompareBarPositions(TCustomToolWindowKel* A, TCustomToolWindowKel* B, void*) {
    return A->DockRow() != B->DockRow() ? A->DockRow() - B->DockRow() : A->DockPos() - B->DockPos();
}

// A bar being destroyed is only a TComponent by now: find it by address, not by type.
void RemoveByAddress(TList<TCustomToolWindowKel>& List, const TComponent* Component) {
    // Runs from the end, so that deleting an entry does not shift one that is still to be looked
    // at.
    for (int i = List.Count() - 1; i >= 0; --i)
        if (static_cast<TComponent*>(List.Get(i)) == Component) List.Delete(i);
}

// Indexed by TDockPosition in SetPosition, so the order must follow that enumeration.
const TAlign AlignOfPosition[] = {alTop, alBottom, alLeft, alRight};

} // namespace

// ---- unit routines ----

TDockType GetDockTypeOf(const TDockKel* Dock) {
    if (!Dock) return dtNotDocked;
    return Dock->Position() == dpLeft || Dock->Position() == dpRight ? dtLeftRight : dtTopBottom;
}

TCustomForm* GetToolWindowParentForm(const TCustomToolWindowKel* ToolWindow) {
    // The walk goes on to the top of the parent chain, so with nested forms the outermost one
    // wins. A floating bar's outermost form is its TFloatingWindowParent, which is replaced by the
    // form it belongs to. Without any form the result is null; ValidToolWindowParentForm turns
    // that into an exception.
    TCustomForm* Outermost = nullptr;
    for (TWinControl* P = ToolWindow->Parent(); P; P = P->Parent())
        if (auto* Form = dynamic_cast<TCustomForm*>(P)) Outermost = Form;
    if (auto* Floating = dynamic_cast<TFloatingWindowParent*>(Outermost)) return Floating->ParentForm();
    return Outermost;
}

TCustomForm* ValidToolWindowParentForm(const TCustomToolWindowKel* ToolWindow) {
    TCustomForm* Form = GetToolWindowParentForm(ToolWindow);
    if (!Form) throw EInvalidOperation(SParentRequired, {ToolWindow->Name()});
    return Form;
}

void UpdateFrame(HWND Wnd) {
    // Position, size and z-order all stay as they are; SWP_FRAMECHANGED alone makes Windows
    // recalculate the non-client area.
    SetWindowPos(Wnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

TFloatingWindowParent::TFloatingWindowParent(TComponent* AOwner) : TCustomForm(AOwner) {}

// ---- construction ----

TDockKel::TDockKel(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle((ControlStyle() + TControlStyle{csAcceptsControls}) -
                    TControlStyle{csCaptureMouse, csClickEvents, csOpaque});
    FBackground = std::make_unique<TBitmap>();
    FBackground->OnChange = [this](TObject* Sender) { BackgroundChanged(Sender); };
    SetColor(clBtnFace);
    // No child exists yet, so the check in SetPosition cannot throw; the call also sets the
    // matching alignment.
    SetPosition(dpTop);
}

TDockKel::~TDockKel() {
    Destroying();
    FBackgroundCache.reset();
    FBackground.reset();
    // The bars leave through their parent change and free notifications, which need the
    // lists: destroy them while the lists still exist.
    while (ControlCount() > 0) delete Controls(ControlCount() - 1);
}

const TPropertyTable& TDockKel::ClassProperties() {
    static const TEnumNames PositionNames = {"dpTop", "dpBottom", "dpLeft", "dpRight"};
    static const TEnumNames BoundLineNames = {"blTop", "blBottom", "blLeft", "blRight"};
    static const TPropertyTable Table = [] {
        using C = TDockKel;
        TPropertyTable T(&TCustomControl::ClassProperties());
        T.Boolean<C>("AllowDrag", &C::AllowDrag, &C::SetAllowDrag, true);
        T.Object<C>("Background", &C::Background);
        T.Boolean<C>("BackgroundOnToolbars", &C::BackgroundOnToolbars, &C::SetBackgroundOnToolbars,
                     true);
        T.Boolean<C>("BackgroundTransparent", &C::BackgroundTransparent,
                     &C::SetBackgroundTransparent, false);
        T.Set<C, TDockBoundLinesValues>("BoundLines", &C::BoundLines, &C::SetBoundLines,
                                        BoundLineNames, TDockBoundLines{});
        T.Integer<C>("Color", &C::Color, &C::SetColor, clBtnFace, &ColorIdents());
        T.Boolean<C>("FixAlign", &C::FixAlign, &C::SetFixAlign, false);
        T.Boolean<C>("LimitToOneRow", &C::LimitToOneRow, &C::SetLimitToOneRow, false);
        T.Enum<C, TDockPosition>("Position", &C::Position, &C::SetPosition, PositionNames, dpTop);
        T.String<C>("Version", &C::Version, &C::SetVersion).NeverStored();
        return T;
    }();
    return Table;
}

// ---- row model ----

bool TDockKel::ToolbarVisibleOnDock(const TCustomToolWindowKel* Bar) const {
    // In the designer a hidden bar still counts, so it keeps its place in the rows. The parent
    // test leaves out bars that are still listed but have already moved elsewhere.
    return Bar->Parent() == this &&
           (Bar->Visible() || Bar->ComponentState().Contains(csDesigning));
}

bool TDockKel::HasVisibleToolbars() const {
    return std::any_of(FState.Bars.begin(), FState.Bars.end(),
                       [this](const TCustomToolWindowKel* B) { return ToolbarVisibleOnDock(B); });
}

// Returns the bars really on screen, by row and then position. IsWindowVisible also looks at the
// parents, so a hidden dock gives an empty list. HandleAllocated is asked first so that the query
// does not create a window. The copy is sorted here because FState.VisibleBars is put in order
// only by an arrangement; bars with equal row and position keep their list order.
std::vector<TCustomToolWindowKel*> TDockKel::BarsInOrder() const {
    std::vector<TCustomToolWindowKel*> Bars;
    for (TCustomToolWindowKel* Bar : FState.VisibleBars)
        if (Bar->HandleAllocated() && IsWindowVisible(Bar->Handle())) Bars.push_back(Bar);
    std::stable_sort(Bars.begin(), Bars.end(),
                     [](const TCustomToolWindowKel* A, const TCustomToolWindowKel* B) {
                         return A->DockRow() != B->DockRow() ? A->DockRow() < B->DockRow()
                                                             : A->DockPos() < B->DockPos();
                     });
    return Bars;
}

int TDockKel::GetHighestRow() const {
    const TBarSnapshot Snapshot(this);
    return DockLayout::HighestRow(Snapshot.Slots(), Snapshot.Access);
}

int TDockKel::GetNumberOfToolbarsOnRow(int Row, const TCustomToolWindowKel* NotIncluding) const {
    const TBarSnapshot Snapshot(this);
    // A null NotIncluding, or a bar that is not in this dock, gives a null slot, so no bar is left
    // out of the count.
    return DockLayout::BarsOnRow(Snapshot.Slots(), Snapshot.Access, Row,
                                 Snapshot.SlotOf(NotIncluding));
}

void TDockKel::RemoveBlankRows() {
    TBarSnapshot Snapshot(this);
    DockLayout::RemoveBlankRows(Snapshot.Slots(), Snapshot.Access);
    Snapshot.HandBack();
}

void TDockKel::InsertRowBefore(int BeforeRow) {
    TBarSnapshot Snapshot(this);
    DockLayout::InsertRowBefore(Snapshot.Slots(), Snapshot.Access, BeforeRow);
    Snapshot.HandBack();
}

DockLayout::TRowMetrics TDockKel::RowMetrics() const {
    // The border is scaled before it is doubled, so the frame is exactly two scaled borders at
    // every DPI.
    const KelArt::TScale Scale{CurrentDpi()};
    return {2 * Scale(KelArt::DockedBorder), Scale(KelArt::RowInsertBand),
            Scale(KelArt::MinimumBarSize)};
}

void TDockKel::BuildRowInfo() {
    TBarSnapshot Snapshot(this);
    // Only RowSizes is refreshed. The snapshot is not handed back, so the bars keep their rows and
    // positions.
    DockLayout::BuildRowSizes(Snapshot.Slots(), Snapshot.Access, FState.RowSizes, RowMetrics());
}

int TDockKel::GetRowSize(int Row, TCustomToolWindowKel* DefaultToolbar) const {
    int Size = DockLayout::RowSize(FState.RowSizes, Row);
    // A row of size 0 has no thickness of its own yet; the given bar's size across the dock then
    // stands in for it.
    if (Size == 0 && DefaultToolbar) DefaultToolbar->GetBarSize(Size, GetDockTypeOf(this));
    return Size;
}

int TDockKel::GetRowOf(int XY, bool& Before) const {
    return DockLayout::RowOf(FState.RowSizes, GetHighestRow(), XY, Before, RowMetrics());
}

int TDockKel::GetDesignModeRowOf(int XY) const {
    return DockLayout::DesignModeRowOf(FState.RowSizes, GetHighestRow(), XY, RowMetrics());
}

// ---- arrangement ----

void TDockKel::ArrangeToolbars(bool CommitPositions) {
    // Recorded before the lock is tested, so a commit asked for during an update is still honoured
    // when EndUpdate arranges.
    if (CommitPositions) FState.CommitPending = true;
    // While locked or loading the request is only noted. EndUpdate takes it up when the last lock
    // goes, and Loaded arranges once the properties have been read.
    if (FState.ArrangeLockCount > 0 || ComponentState().Contains(csLoading)) {
        FState.ArrangePending = true;
        return;
    }
    // A request recorded meanwhile came from this arrangement's own resize.
    TScopeExit ForgetRequests([this] { FState.ArrangePending = FState.CommitPending = false; });
    // Resizing the dock and its bars leads back here through WMSize and AlignControls. The raised
    // count makes those calls return early instead of arranging recursively.
    const TCountedScope Arranging(FState.ArrangeLockCount);
    ArrangeUnlocked();
}

void TDockKel::ArrangeUnlocked() {
    if (!ComponentState().Contains(csDesigning) && HandleAllocated())
        SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const bool LeftRight = FPosition == dpLeft || FPosition == dpRight;

    if (!HasVisibleToolbars()) {
        // Collapsed at run time; FixAlign keeps a pixel so the dock keeps its place among the
        // parent's aligned controls; the designer keeps it visible.
        int Thickness = FFixAlign ? 1 : 0;
        // The designer's thickness overrides the FixAlign pixel, so an empty dock can still be
        // seen and have bars dropped on it.
        if (ComponentState().Contains(csDesigning))
            Thickness = KelArt::TScale{CurrentDpi()}(KelArt::EmptyDockDesignThickness);
        if (LeftRight)
            ChangeWidthHeight(Thickness, Height());
        else
            ChangeWidthHeight(Width(), Thickness);
        return;
    }

    // Each bound line takes one pixel: a dock 400 wide with left and right lines has 398 for its
    // bars. The limit at 0 covers a dock narrower than its lines.
    const int ClientWidth = std::max(0, Width() - FState.BoundLinesWidth);
    const int ClientHeight = std::max(0, Height() - FState.BoundLinesHeight);
    const int Length = LeftRight ? ClientHeight : ClientWidth;

    {
        // This first snapshot must be handed back before the sorting below, because
        // CompareBarPositions reads rows from the bars and not from the slots. With LimitToOneRow
        // all rows become 0, so position alone then decides the order.
        TBarSnapshot Rows(this);
        if (FLimitToOneRow)
            for (TBarSlot* Slot : Rows.Slots())
                Slot->Row = 0;
        DockLayout::RemoveBlankRows(Rows.Slots(), Rows.Access);
        Rows.HandBack();
    }
    // The next snapshot copies this list order, so its slots run by row and position. Both lists
    // are sorted alike.
    ListSortEx<TCustomToolWindowKel>(&FState.Bars, CompareBarPositions, nullptr);
    ListSortEx<TCustomToolWindowKel>(&FState.VisibleBars, CompareBarPositions, nullptr);

    // Taken anew because the sort has changed the list order. The steps build on each other:
    // full-size bars get their own rows first, as that can change the row numbers, then the rows
    // are measured, and only then are overlaps resolved and the bars fitted to the length.
    TBarSnapshot Snapshot(this);
    DockLayout::GiveFullSizeBarsOwnRows(Snapshot.Slots(), Snapshot.Access);
    DockLayout::BuildRowSizes(Snapshot.Slots(), Snapshot.Access, FState.RowSizes, RowMetrics());
    const int RowCount = static_cast<int>(FState.RowSizes.size());
    DockLayout::ResolveOverlaps(Snapshot.Slots(), Snapshot.Access, RowCount);

    // Fitted positions are kept apart from the slots' own, one entry for each slot in the same
    // order. If a bar wants position 300 but is fitted to 250 on a shortened dock, it is shown at
    // 250 while its DockPos stays 300, so a longer dock can give it back its place. Only a pending
    // commit makes 250 the new DockPos.
    std::vector<int> NewPos;
    for (const TBarSlot* Slot : Snapshot.Slots())
        NewPos.push_back(Slot->Pos);
    DockLayout::FitRows(Snapshot.Slots(), Snapshot.Access, RowCount, Length, NewPos);
    if (FState.CommitPending)
        for (int J = 0; J < Snapshot.Slots().Count(); ++J)
            Snapshot.Slots()[J]->Pos = NewPos[J];
    // PlaceBars reads rows and positions back from the bars, so they have to be handed over before
    // it runs.
    Snapshot.HandBack();

    PlaceBars(NewPos, ClientWidth, ClientHeight);
}

// NewPos is matched to the bars by index, so FState.Bars must hold the same bars in the same order
// as when NewPos was built. Rows are stacked across the dock from Offset 0, and the dock's
// thickness follows from the final Offset.
void TDockKel::PlaceBars(const std::vector<int>& NewPos, int ClientWidth, int ClientHeight) {
    const bool LeftRight = FPosition == dpLeft || FPosition == dpRight;
    // The bars as the rows were settled: a bar's bounds change does not reorder the rows.
    const TBarSnapshot Snapshot(this);
    const int RowFrame = RowMetrics().Frame;
    int Offset = 0;
    for (int Row = 0; Row < static_cast<int>(FState.RowSizes.size()); ++Row) {
        int S = FState.RowSizes[Row];
        // An empty row gets no frame and takes no space. With row sizes 22, 0 and 30 and a frame
        // of 4, the rows start at 0, 26 and 26, and Offset ends at 60.
        if (S != 0) S += RowFrame;
        for (int J = 0; J < Snapshot.Slots().Count(); ++J) {
            const TBarSlot* Slot = Snapshot.Slots()[J];
            TCustomToolWindowKel* B = Slot->Bar;
            // Hidden bars are skipped but still use up an index, which keeps J in step with
            // NewPos.
            if (Slot->Row != Row || !ToolbarVisibleOnDock(B)) continue;
            const TRect Bounds =
                LeftRight
                    ? ::Bounds(Offset, NewPos[J], S, B->FullSize() ? ClientHeight : B->Height())
                    : ::Bounds(NewPos[J], Offset, B->FullSize() ? ClientWidth : B->Width(), S);
            // The bounds use the fitted position, while the bar is told Slot->Pos, its wanted one.
            // Passing NewPos here would commit every temporary fit.
            B->TakeDockPlacement({Slot->Row, Slot->Pos, Bounds});
        }
        Offset += S;
    }
    // Only the thickness changes; the length along the dock stays as it is. This comes last, so
    // the bars are already placed when the resize raises OnResize.
    if (LeftRight)
        ChangeWidthHeight(FState.BoundLinesWidth + Offset, Height());
    else
        ChangeWidthHeight(Width(), FState.BoundLinesHeight + Offset);
}

void TDockKel::EndUpdate() {
    --FState.ArrangeLockCount;
    // Only the outermost EndUpdate arranges, and only if a request came in meanwhile; with two
    // nested updates the first call just lowers the count to 1.
    if (FState.ArrangeLockCount == 0 && FState.ArrangePending)
        ArrangeToolbars(FState.CommitPending);
}

void TDockKel::ChangeDockList(bool Insert, TCustomToolWindowKel* Bar) {
    if (Insert) {
        // Listing a bar twice would give it two slots in each snapshot, so a second insert adds
        // nothing. The visibility check below runs in either case.
        if (FState.Bars.IndexOf(Bar) < 0) {
            Bar->FreeNotification(this);
            FState.Bars.Add(Bar);
        }
    } else {
        FState.Bars.Remove(Bar);
    }
    // Visibility is judged by the bar's parent as well, so on removal a visible bar leaves
    // VisibleBars only if its parent is no longer this dock.
    ToolbarVisibilityChanged(Bar, false);
}

void TDockKel::ToolbarVisibilityChanged(TCustomToolWindowKel* Bar, bool ForceRemove) {
    const bool Visible = !ForceRemove && ToolbarVisibleOnDock(Bar);
    const bool Listed = FState.VisibleBars.IndexOf(Bar) >= 0;
    // Nothing is arranged and no event is raised unless membership really changes, so repeated
    // calls for the same state have no effect.
    if (Visible == Listed) return;
    if (Visible)
        FState.VisibleBars.Add(Bar);
    else
        FState.VisibleBars.Remove(Bar);
    // The event comes after the arranging, so its handler normally finds the bars in their new
    // places; during an update the arranging is still pending.
    ArrangeToolbars(false);
    if (OnInsertRemoveBar) OnInsertRemoveBar(this, Visible, Bar);
}

void TDockKel::ChangeWidthHeight(int NewWidth, int NewHeight) {
    // Keeps the edge that lies against the parent's side. A bottom dock at Top 400 and Height 50
    // that shrinks to 30 moves to Top 420, so its lower edge stays at 450. Under any other
    // alignment the size is left alone.
    switch (Align()) {
    case alTop:
    case alLeft: SetBounds(Left(), Top(), NewWidth, NewHeight); break;
    case alBottom: SetBounds(Left(), Top() + Height() - NewHeight, NewWidth, NewHeight); break;
    case alRight: SetBounds(Left() + Width() - NewWidth, Top(), NewWidth, NewHeight); break;
    default: break;
    }
}

// ---- properties ----

void TDockKel::SetPosition(TDockPosition Value) {
    // The position also fixes whether rows run across or down, so it can change only while the
    // dock is empty. Setting the same value again is allowed.
    if (Value != FPosition && ControlCount() > 0)
        throw EInvalidOperation(SKelDockCannotChangePosition);
    FPosition = Value;
    SetAlign(AlignOfPosition[Value]);
}

void TDockKel::SetAllowDrag(bool Value) {
    if (FAllowDrag == Value) return;
    FAllowDrag = Value;
    // The docked frame holds the drag handle only where dragging is allowed.
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* Bar = dynamic_cast<TCustomToolWindowKel*>(Controls(i)); Bar && Bar->HandleAllocated())
            UpdateFrame(Bar->Handle());
}

void TDockKel::SetFixAlign(bool Value) {
    if (FFixAlign == Value) return;
    FFixAlign = Value;
    ArrangeToolbars(false);
}

void TDockKel::SetBoundLines(TDockBoundLines Value) {
    if (FBoundLines == Value) return;
    FBoundLines = Value;
    // Each Contains adds 0 or 1, so both totals lie between 0 and 2 pixels. ArrangeUnlocked
    // subtracts them from the room for bars and PlaceBars adds them to the dock's thickness.
    FState.BoundLinesWidth = Value.Contains(blLeft) + Value.Contains(blRight);
    FState.BoundLinesHeight = Value.Contains(blTop) + Value.Contains(blBottom);
    if (HandleAllocated()) UpdateFrame(Handle());
}

void TDockKel::SetParent(TWinControl* AParent) {
    // A null parent passes both casts, so taking the dock out of its parent still works.
    if (dynamic_cast<TCustomToolWindowKel*>(AParent) || dynamic_cast<TDockKel*>(AParent))
        throw EInvalidOperation(SKelDockParentNotAllowed);
    TCustomControl::SetParent(AParent);
}

// ---- reactions ----

void TDockKel::Loaded() {
    TCustomControl::Loaded();
    ArrangeToolbars(false);
}

void TDockKel::AlignControls(TControl*, TRect&) {
    // The bars are placed by the arrangement alone.
    ArrangeToolbars(false);
}

void TDockKel::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    if (!ComponentState().Contains(csDesigning))
        Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TDockKel::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // The component is going away, so it is only dropped from both lists. Nothing is arranged and
    // OnInsertRemoveBar is not raised here.
    RemoveByAddress(FState.Bars, AComponent);
    RemoveByAddress(FState.VisibleBars, AComponent);
}

void TDockKel::Resize() {
    // The dock raises OnResize itself, after arranging for its new size.
}

void TDockKel::WMSize(TWMSize& Message) {
    TCustomControl::WMSize(Message);
    // Arranging before OnResize lets the handler see the bars in place. When the size change comes
    // from an arrangement itself, this call returns at once, but OnResize is still raised.
    ArrangeToolbars(false);
    if (!ComponentState().Contains(csLoading) && OnResize) OnResize(this);
}

// The dock: construction, row model, arrangement and the reactions to its own changes.
#include "Kel.h"
#include "Kel/DockLayout.h"
#include "KelCnst.h"

#include <algorithm>

bool RegisterKelClasses() {
    static const bool Registered = (RegisterClasses<TDockKel>(), true);
    return Registered;
}

// How the layout arithmetic sees a dock's bars: the fields themselves, never the setters,
// which would arrange again.
struct TDockBarAccess {
    const TDockKel* Dock;
    TDockType DockType;
    int Row(const TCustomToolWindowKel* B) const { return B->FDockRow; }
    void SetRow(TCustomToolWindowKel* B, int V) const { B->FDockRow = V; }
    int Pos(const TCustomToolWindowKel* B) const { return B->FDockPos; }
    void SetPos(TCustomToolWindowKel* B, int V) const { B->FDockPos = V; }
    int Size(const TCustomToolWindowKel* B) const {
        return DockType == dtLeftRight ? B->Height() : B->Width();
    }
    bool FullSize(const TCustomToolWindowKel* B) const { return B->FFullSize; }
    bool VisibleOnDock(const TCustomToolWindowKel* B) const { return Dock->ToolbarVisibleOnDock(B); }
    int BarSize(TCustomToolWindowKel* B) const {
        int S = 0;
        B->GetBarSize(S, DockType);
        return S;
    }
};

namespace {

TDockBarAccess AccessOf(const TDockKel* Dock) { return {Dock, GetDockTypeOf(Dock)}; }

int CompareBarPositions(TCustomToolWindowKel* A, TCustomToolWindowKel* B, void*) {
    return A->DockRow() != B->DockRow() ? A->DockRow() - B->DockRow() : A->DockPos() - B->DockPos();
}

// A bar being destroyed is only a TComponent by now: find it by address, not by type.
void RemoveByAddress(TList<TCustomToolWindowKel>& List, const TComponent* Component) {
    for (int i = List.Count() - 1; i >= 0; --i)
        if (static_cast<TComponent*>(List.Get(i)) == Component) List.Delete(i);
}

const TAlign AlignOfPosition[] = {alTop, alBottom, alLeft, alRight};

} // namespace

// ---- unit routines ----

TDockType GetDockTypeOf(const TDockKel* Dock) {
    if (!Dock) return dtNotDocked;
    return Dock->Position() == dpLeft || Dock->Position() == dpRight ? dtLeftRight : dtTopBottom;
}

TCustomForm* GetToolWindowParentForm(const TCustomToolWindowKel* ToolWindow) {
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
        T.String<C>("Version", &C::GetVersion, &C::SetVersion).NeverStored();
        return T;
    }();
    return Table;
}

// ---- row model ----

bool TDockKel::ToolbarVisibleOnDock(const TCustomToolWindowKel* Bar) const {
    return Bar->Parent() == this &&
           (Bar->Visible() || Bar->ComponentState().Contains(csDesigning));
}

bool TDockKel::HasVisibleToolbars() const {
    return std::any_of(FBarList.begin(), FBarList.end(),
                       [this](const TCustomToolWindowKel* B) { return ToolbarVisibleOnDock(B); });
}

int TDockKel::GetHighestRow() const { return DockLayout::HighestRow(FBarList, AccessOf(this)); }

int TDockKel::GetNumberOfToolbarsOnRow(int Row, const TCustomToolWindowKel* NotIncluding) const {
    return DockLayout::BarsOnRow(FBarList, AccessOf(this), Row, NotIncluding);
}

void TDockKel::RemoveBlankRows() {
    TDockBarAccess A = AccessOf(this);
    DockLayout::RemoveBlankRows(FBarList, A);
}

void TDockKel::InsertRowBefore(int BeforeRow) {
    TDockBarAccess A = AccessOf(this);
    DockLayout::InsertRowBefore(FBarList, A, BeforeRow);
}

void TDockKel::BuildRowInfo() {
    TDockBarAccess A = AccessOf(this);
    DockLayout::BuildRowSizes(FBarList, A, FRowSizeList);
}

int TDockKel::GetRowSize(int Row, TCustomToolWindowKel* DefaultToolbar) const {
    int Size = DockLayout::RowSize(FRowSizeList, Row);
    if (Size == 0 && DefaultToolbar) DefaultToolbar->GetBarSize(Size, GetDockTypeOf(this));
    return Size;
}

int TDockKel::GetRowOf(int XY, bool& Before) const {
    return DockLayout::RowOf(FRowSizeList, GetHighestRow(), XY, Before);
}

int TDockKel::GetDesignModeRowOf(int XY) const {
    return DockLayout::DesignModeRowOf(FRowSizeList, GetHighestRow(), XY);
}

// ---- arrangement ----

void TDockKel::ArrangeToolbars(bool CommitPositions) {
    if (CommitPositions) FCommitPending = true;
    if (FArrangeLockCount > 0 || ComponentState().Contains(csLoading)) {
        FArrangePending = true;
        return;
    }
    ++FArrangeLockCount;
    TScopeExit Unlock([this] {
        --FArrangeLockCount;
        // A request recorded meanwhile came from this arrangement's own resize.
        FArrangePending = false;
        FCommitPending = false;
    });
    ArrangeUnlocked();
}

void TDockKel::ArrangeUnlocked() {
    if (!ComponentState().Contains(csDesigning) && HandleAllocated())
        SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const bool LeftRight = FPosition == dpLeft || FPosition == dpRight;

    if (!HasVisibleToolbars()) {
        // Collapsed at run time; FixAlign keeps a pixel so the dock keeps its place among the
        // parent's aligned controls; the designer keeps it visible.
        int Thickness = ComponentState().Contains(csDesigning) ? 9 : FFixAlign ? 1 : 0;
        if (LeftRight)
            ChangeWidthHeight(Thickness, Height());
        else
            ChangeWidthHeight(Width(), Thickness);
        return;
    }

    const int ClientWidth = std::max(0, Width() - FBoundLinesWidth);
    const int ClientHeight = std::max(0, Height() - FBoundLinesHeight);
    const int Length = LeftRight ? ClientHeight : ClientWidth;
    TDockBarAccess A = AccessOf(this);

    if (FLimitToOneRow)
        for (TCustomToolWindowKel* B : FBarList) B->FDockRow = 0;
    RemoveBlankRows();
    ListSortEx<TCustomToolWindowKel>(&FBarList, CompareBarPositions, nullptr);
    ListSortEx<TCustomToolWindowKel>(&FVisibleBarList, CompareBarPositions, nullptr);
    DockLayout::GiveFullSizeBarsOwnRows(FBarList, A);
    BuildRowInfo();
    const int RowCount = static_cast<int>(FRowSizeList.size());
    DockLayout::ResolveOverlaps(FBarList, A, RowCount);

    std::vector<int> NewPos(FBarList.Count());
    for (int J = 0; J < FBarList.Count(); ++J) NewPos[J] = FBarList[J]->FDockPos;
    DockLayout::FitRows(FBarList, A, RowCount, Length, NewPos);
    if (FCommitPending)
        for (int J = 0; J < FBarList.Count(); ++J) FBarList[J]->FDockPos = NewPos[J];

    PlaceBars(NewPos, ClientWidth, ClientHeight);
}

void TDockKel::PlaceBars(const std::vector<int>& NewPos, int ClientWidth, int ClientHeight) {
    const bool LeftRight = FPosition == dpLeft || FPosition == dpRight;
    int Offset = 0;
    for (int Row = 0; Row < static_cast<int>(FRowSizeList.size()); ++Row) {
        int S = FRowSizeList[Row];
        if (S != 0) S += DockLayout::RowFrame;
        for (int J = 0; J < FBarList.Count(); ++J) {
            TCustomToolWindowKel* B = FBarList[J];
            if (B->FDockRow != Row || !ToolbarVisibleOnDock(B)) continue;
            B->LockBounds();
            TScopeExit Unlock([B] { B->UnlockBounds(); });
            if (LeftRight)
                B->SetBounds(Offset, NewPos[J], S, B->FFullSize ? ClientHeight : B->Height());
            else
                B->SetBounds(NewPos[J], Offset, B->FFullSize ? ClientWidth : B->Width(), S);
        }
        Offset += S;
    }
    if (LeftRight)
        ChangeWidthHeight(FBoundLinesWidth + Offset, Height());
    else
        ChangeWidthHeight(Width(), FBoundLinesHeight + Offset);
}

void TDockKel::EndUpdate() {
    --FArrangeLockCount;
    if (FArrangeLockCount == 0 && FArrangePending) ArrangeToolbars(FCommitPending);
}

void TDockKel::ChangeDockList(bool Insert, TCustomToolWindowKel* Bar) {
    if (Insert) {
        if (FBarList.IndexOf(Bar) < 0) {
            Bar->FreeNotification(this);
            FBarList.Add(Bar);
        }
    } else {
        FBarList.Remove(Bar);
    }
    ToolbarVisibilityChanged(Bar, false);
}

void TDockKel::ToolbarVisibilityChanged(TCustomToolWindowKel* Bar, bool ForceRemove) {
    const bool Visible = !ForceRemove && ToolbarVisibleOnDock(Bar);
    const bool Listed = FVisibleBarList.IndexOf(Bar) >= 0;
    if (Visible == Listed) return;
    if (Visible)
        FVisibleBarList.Add(Bar);
    else
        FVisibleBarList.Remove(Bar);
    ArrangeToolbars(false);
    if (OnInsertRemoveBar) OnInsertRemoveBar(this, Visible, Bar);
}

void TDockKel::ChangeWidthHeight(int NewWidth, int NewHeight) {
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
    FBoundLinesWidth = Value.Contains(blLeft) + Value.Contains(blRight);
    FBoundLinesHeight = Value.Contains(blTop) + Value.Contains(blBottom);
    if (HandleAllocated()) UpdateFrame(Handle());
}

void TDockKel::SetParent(TWinControl* AParent) {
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
    RemoveByAddress(FBarList, AComponent);
    RemoveByAddress(FVisibleBarList, AComponent);
}

void TDockKel::Resize() {
    // The dock raises OnResize itself, after arranging for its new size.
}

void TDockKel::WMSize(TWMSize& Message) {
    TCustomControl::WMSize(Message);
    ArrangeToolbars(false);
    if (!ComponentState().Contains(csLoading) && OnResize) OnResize(this);
}

// The toolbar's layout of its children and the separator control.
#include "KelCmn/Art.h"
#include "KelCnst.h"
#include "KelTlbr.h"
#include "vcl/Draw.h"

#include <algorithm>

// Arranges a toolbar's children: LayoutInput turns them into layout items and parameters,
// ToolbarLayout::Layout computes the result, and ApplyLayout writes rectangles, groups and row
// lines back. OrderControls runs this path, either to measure for a given dock and wrap width or
// to move the controls. The order lives in FControlOrder, which child-list notices keep up to date
// and which can be sorted by position; slave pairs choose which of two controls shows on a left or
// right dock. Paint draws the lines the last moving pass left in FRowSeparators. Separators get
// their size from the same pass and ask for a new one when their thickness changes.
bool RegisterKelTlbrClasses() {
    // The comma expression drops the registration's own result and yields true; as a static's
    // initialiser it runs at the first call only.
    static const bool Registered = (RegisterClasses<TToolbarKel, TToolbarSepKel>(), true);
    return Registered;
}

// The index of these four tables is 0 for floating and 1 for docked, the D of LayoutInput, which
// also scales the values to the current DPI. A docked toolbar thus gets only its one bottom unit.
int kelTopMargin[2] = {2, 0};
int kelBottomMargin[2] = {1, 0};
int kelLeftMargin[2] = {4, 0};
int kelRightMargin[2] = {4, 0};

namespace {

struct TOrderContext {
    const TList<TControl>* ControlOrder;
    bool ByPosition;
    TDockType DockType;
};

int CompareControlOrder(TControl* Item1, TControl* Item2, void* ExtraData) {
    const auto* C = static_cast<const TOrderContext*>(ExtraData);
    // On a left or right dock the controls run downwards, so Top decides, elsewhere Left. Lefts of
    // 40 and 10 give 30, a positive result that puts Item1 after Item2.
    if (C->ByPosition)
        return C->DockType == dtLeftRight ? Item1->Top() - Item2->Top()
                                          : Item1->Left() - Item2->Left();
    return C->ControlOrder->IndexOf(Item1) - C->ControlOrder->IndexOf(Item2);
}

// A shown child with the layout item made from it and its sort key, which is what
// CompareControlOrder compares (its position, or its index in the layout order), found once
// rather than at every comparison.
struct TLayoutEntry {
    TControl* Control;
    ToolbarLayout::TItem Item;
    int SortKey = 0;
};

int CompareEntryOrder(const TLayoutEntry& Item1, const TLayoutEntry& Item2, void*) {
    return Item1.SortKey - Item2.SortKey;
}

// In the designer a control with Visible off still counts as shown and keeps its place in the
// layout.
bool IsControlShown(const TControl* Control) {
    return Control->Visible() || Control->ComponentState().Contains(csDesigning);
}

bool IsSeparator(const TControl* Control) {
    return dynamic_cast<const TToolbarSepKel*>(Control) != nullptr;
}

} // namespace

// ---- construction ----

TCustomToolbarKel::TCustomToolbarKel(TComponent* AOwner) : TCustomToolWindowKel(AOwner) {}

// Destroying runs here, while this class's members and overrides still exist; in the base
// destructor they are already gone.
TCustomToolbarKel::~TCustomToolbarKel() {
    Destroying();
}

// Filled at the first call and then kept, so a descendant's GetToolbarParams is asked once and
// later changes to its answer have no effect. The flag is set after the call, so an exception
// there leaves the next call to try again.
const TToolbarParams& TCustomToolbarKel::ToolbarParams() const {
    if (!FToolbarParamsFilled) {
        const_cast<TCustomToolbarKel*>(this)->GetToolbarParams(FToolbarParams);
        FToolbarParamsFilled = true;
    }
    return FToolbarParams;
}

void TCustomToolbarKel::GetToolbarParams(TToolbarParams& AParams) {
    AParams.SortOnLoad = true;
    AParams.SortInDesigner = true;
}

void TCustomToolbarKel::GetParams(TToolWindowParams& AParams) {
    // The inherited values come first, since they would otherwise overwrite the ones set below.
    TCustomToolWindowKel::GetParams(AParams);
    // The toolbar places every child itself and sizes only by its edges.
    AParams.RunInheritedAlign = false;
    AParams.CornerSizing = false;
    AParams.ClipCursorToWorkArea = false;
}

// No lower limit is set here; the smallest bar comes from the layout, which gets
// KelArt::MinimumBarSize through LayoutInput and GetBarSize.
void TCustomToolbarKel::GetMinimumSize(int& AClientWidth, int& AClientHeight) {
    AClientWidth = 0;
    AClientHeight = 0;
}

bool TCustomToolbarKel::ChildControlTransparent(TControl* Ctl) {
    return IsSeparator(Ctl);
}

// ---- the layout order ----

void TCustomToolbarKel::CMControlListChange(TCMControlListChange& Message) {
    TCustomToolWindowKel::CMControlListChange(Message);
    // Every entry for the control goes, on insertion too, so that a child added again is listed
    // once, at the end.
    while (FControlOrder.Remove(Message.Control) >= 0) {
    }
    // The keyboard item must not outlive its membership, or FKeyboardItem would point to a control
    // that has left the toolbar.
    if (!Message.Inserting && Message.Control == FKeyboardItem) DropKeyboardItem();
    // A new child comes last; the notice arrives before it is parented, hence the flag.
    if (Message.Inserting) {
        FControlOrder.Add(Message.Control);
        FControlOrderDirty = true;
    }
}

// Drops entries whose parent is not this toolbar, and scans only after an insertion has set the
// flag. Run between the insertion notice and the parenting, it would drop the new child as well,
// so nothing may ask for the order in that interval. The index stays put after a deletion because
// the next entry moves into its place.
void TCustomToolbarKel::CleanOrderList() {
    if (!FControlOrderDirty) return;
    for (int i = 0; i < FControlOrder.Count();)
        if (FControlOrder[i]->Parent() != this)
            FControlOrder.Delete(i);
        else
            ++i;
    FControlOrderDirty = false;
}

void TCustomToolbarKel::SortOrderByPosition(TDockType DockType) {
    CleanOrderList();
    // With ByPosition true the comparison reads only control positions, not the list that is being
    // sorted at that moment.
    TOrderContext Context{&FControlOrder, true, DockType};
    ListSortEx<TControl>(&FControlOrder, CompareControlOrder, &Context);
}

// Unlike a plain IndexOf this never returns a negative index: a control that is not a child, or
// null, raises the exception, with an empty name for null.
int TCustomToolbarKel::GetOrderIndex(TControl* Control) {
    CleanOrderList();
    int Index = FControlOrder.IndexOf(Control);
    if (Index < 0)
        throw EInvalidOperation(SKelToolbarControlNotChildOfToolbar,
                                {Control ? Control->Name() : std::string()});
    return Index;
}

void TCustomToolbarKel::SetOrderIndex(TControl* Control, int NewIndex) {
    const int Index = GetOrderIndex(Control);
    // GetOrderIndex has already thrown if the control is not listed, so the list has at least one
    // entry and the upper limit cannot fall below 0.
    NewIndex = std::clamp(NewIndex, 0, FControlOrder.Count() - 1);
    if (NewIndex == Index) return;
    // NewIndex is the place after the move, counted with the control taken out. Moving A to 2 in A
    // B C D leaves B C D, and the insertion then gives B C A D.
    FControlOrder.Delete(Index);
    FControlOrder.Insert(NewIndex, Control);
    ArrangeControls();
}

void TCustomToolbarKel::InitializeOrdering() {
    TCustomToolWindowKel::InitializeOrdering();
    // Children arrive in the order of the form file; their stored places tell the layout's.
    if (ToolbarParams().SortOnLoad) SortOrderByPosition(GetDockTypeOf(DockedTo()));
}

// ---- slave pairs ----

void TCustomToolbarKel::SetSlaveControl(TControl* ATopBottom, TControl* ALeftRight) {
    // Either side may be null, for a control that shows in one orientation and has no counterpart
    // in the other.
    FSlavePairs.push_back({ATopBottom, ALeftRight});
    // A control of a pair that goes must not be shown or hidden later.
    if (ATopBottom) ATopBottom->FreeNotification(this);
    if (ALeftRight) ALeftRight->FreeNotification(this);
    ArrangeControls();
}

// Sets both sides of the first pair that names the control, whichever side it is; a control in no
// pair keeps its visibility.
void TCustomToolbarKel::SetControlVisible(TControl* Control, bool LeftOrRight) {
    for (const TSlavePair& Pair : FSlavePairs) {
        if (Pair.TopBottomControl != Control && Pair.LeftRightControl != Control) continue;
        if (Pair.TopBottomControl) Pair.TopBottomControl->SetVisible(!LeftOrRight);
        if (Pair.LeftRightControl) Pair.LeftRightControl->SetVisible(LeftOrRight);
        return;
    }
}

// Takes the first pair that names the control, as SetControlVisible does, so that measuring and
// moving agree on the pair that counts.
ToolbarLayout::TSlaveRole TCustomToolbarKel::SlaveRole(const TControl* Control) const {
    for (const TSlavePair& Pair : FSlavePairs) {
        if (Pair.TopBottomControl == Control) return ToolbarLayout::srTopBottom;
        if (Pair.LeftRightControl == Control) return ToolbarLayout::srLeftRight;
    }
    return ToolbarLayout::srNone;
}

// Answers for either orientation without touching the controls, because the slave role goes into
// the item and IsShown decides from there.
bool TCustomToolbarKel::ShouldControlBeVisible(TControl* Control, bool LeftOrRight) const {
    return ToolbarLayout::IsShown(LayoutItem(Control, true), LeftOrRight);
}

void TCustomToolbarKel::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomToolWindowKel::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    for (TSlavePair& Pair : FSlavePairs) {
        // The controls are converted up to TComponent rather than AComponent down, since a
        // component being destroyed may no longer be a TControl. The pair itself stays with a null
        // side, and its other control goes on being shown and hidden.
        if (static_cast<TComponent*>(Pair.TopBottomControl) == AComponent)
            Pair.TopBottomControl = nullptr;
        if (static_cast<TComponent*>(Pair.LeftRightControl) == AComponent)
            Pair.LeftRightControl = nullptr;
    }
}

// ---- measuring and placing ----

ToolbarLayout::TItem TCustomToolbarKel::LayoutItem(const TControl* Control,
                                                   bool TranslateSlave) const {
    ToolbarLayout::TItem Item;
    Item.Width = Control->Width();
    Item.Height = Control->Height();
    Item.Visible = IsControlShown(Control);
    // Without translation the role keeps its default, and the control's actual visibility decides
    // alone. That suits a moving pass, where OrderControls has already shown and hidden the pairs.
    if (TranslateSlave) Item.Slave = SlaveRole(Control);
    if (const auto* Sep = dynamic_cast<const TToolbarSepKel*>(Control)) {
        Item.Separator = true;
        // Separator sizes are kept unscaled and scaled here, whereas Width and Height above are
        // taken as they are.
        const KelArt::TScale Scale{CurrentDpi()};
        Item.SizeHorz = Scale(Sep->SizeHorz());
        Item.SizeVert = Scale(Sep->SizeVert());
        Item.Blank = Sep->Blank();
    }
    return Item;
}

// Passes the hidden children along too, each with its visibility and slave role, and leaves it to
// BarSize to tell which ones count. The result is the bar's thickness across the given dock type,
// not its length.
void TCustomToolbarKel::GetBarSize(int& ASize, TDockType DockType) {
    std::vector<ToolbarLayout::TItem> Items;
    for (int i = 0; i < ControlCount(); ++i)
        Items.push_back(LayoutItem(Controls(i), true));
    const KelArt::TScale Scale{CurrentDpi()};
    ASize = ToolbarLayout::BarSize(Items, DockType == dtLeftRight, Scale(KelArt::MinimumBarSize));
}

// DockingTo sets the orientation, margins and bar size, while WrapDockType only picks the axis for
// ordering by position. In the designer even a measurement re-sorts FControlOrder.
TToolbarLayoutInput TCustomToolbarKel::LayoutInput(bool TranslateSlave, TDockType WrapDockType,
                                                   TDockKel* DockingTo) {
    const TDockType DockType = GetDockTypeOf(DockingTo);
    const bool Vertical = DockType == dtLeftRight;
    const bool ByPosition =
        ComponentState().Contains(csDesigning) && ToolbarParams().SortInDesigner;
    // In the designer, dragging a child changes the layout order.
    if (ByPosition) SortOrderByPosition(WrapDockType);
    // The shown children in layout order, then the hidden ones, which only limit the wrap width.
    TValueList<TLayoutEntry> Shown;
    std::vector<TLayoutEntry> Hidden;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* C = Controls(i);
        const ToolbarLayout::TItem Item = LayoutItem(C, TranslateSlave);
        if (!ToolbarLayout::IsShown(Item, Vertical)) {
            Hidden.push_back({C, Item});
            continue;
        }
        const int SortKey = !ByPosition                   ? FControlOrder.IndexOf(C)
                            : WrapDockType == dtLeftRight ? C->Top()
                                                          : C->Left();
        Shown.Add({C, Item, SortKey});
    }
    ListSortEx(&Shown, CompareEntryOrder, nullptr);

    TToolbarLayoutInput Input;
    // Both vectors grow together, so an index means the same control in each; ApplyLayout relies
    // on this when it turns layout indexes back into controls.
    auto Append = [&Input](const TLayoutEntry& E) {
        Input.Controls.push_back(E.Control);
        Input.Items.push_back(E.Item);
    };
    for (const TLayoutEntry& E : Shown)
        Append(E);
    for (const TLayoutEntry& E : Hidden)
        Append(E);

    const int D = DockingTo != nullptr;
    ToolbarLayout::TParams& P = Input.Params;
    P.Orientation = DockType == dtNotDocked ? ToolbarLayout::loFloating
                    : Vertical              ? ToolbarLayout::loVertical
                                            : ToolbarLayout::loHorizontal;
    // A wrap width of 0 means a single row. Only a floating toolbar wraps, so a docked one gets 0
    // whatever width FFloatingWidth holds for its next floating.
    P.WrapWidth = DockType == dtNotDocked ? FFloatingWidth : 0;
    const KelArt::TScale Scale{CurrentDpi()};
    P.Margins = {Scale(kelTopMargin[D]), Scale(kelBottomMargin[D]), Scale(kelLeftMargin[D]),
                 Scale(kelRightMargin[D])};
    P.RowLineGap = Scale(KelArt::RowLineGap);
    P.EmptyLength = Scale(KelArt::MinimumBarSize);
    P.WrapAllowance = Scale(KelArt::WrapAllowance);
    GetBarSize(P.BarSize, DockType);
    // Controls centre in the whole row, which a thicker bar beside this one may widen.
    P.RowSize = P.BarSize;
    // The row size is known only for the dock the toolbar is in now; when measuring for another
    // dock, the bar's own size stands in.
    if (DockingTo && DockingTo == DockedTo()) GetDockRowSize(P.RowSize);
    return Input;
}

void TCustomToolbarKel::ApplyLayout(const TToolbarLayoutInput& Input,
                                    const ToolbarLayout::TResult& Layout) {
    FControlGroups.clear();
    for (const ToolbarLayout::TGroup& G : Layout.Groups) {
        TControlGroup& Group = FControlGroups.emplace_back();
        Group.SumWidth = G.SumWidth;
        Group.SumHeight = G.SumHeight;
        // Members are indexes into Input.Controls, so this Input must be the one the layout was
        // computed from.
        for (int I : G.Members)
            Group.Members.push_back(Input.Controls[I]);
    }
    FRowSeparators = Layout.RowLines;
    // Rects and Shown run parallel to Input.Controls. A control the layout does not show keeps its
    // old bounds.
    for (std::size_t I = 0; I < Input.Controls.size(); ++I)
        if (Layout.Shown[I]) Input.Controls[I]->SetBoundsRect(Layout.Rects[I]);
}

TPoint TCustomToolbarKel::OrderControls(bool CanMoveControls, TDockType WrapDockType,
                                        TDockKel* DockingTo) {
    // Visibility must be settled before LayoutInput reads it. Separators are left out, so the
    // pairs are switched only through their other controls.
    if (CanMoveControls && !FSlavePairs.empty()) {
        const bool LeftRight = IsLeftRight(DockingTo);
        for (int i = 0; i < ControlCount(); ++i)
            if (TControl* C = Controls(i); !IsSeparator(C)) SetControlVisible(C, LeftRight);
    }
    // A measurement predicts the visibility the slave pairs would get without changing any.
    const TToolbarLayoutInput Input = LayoutInput(!CanMoveControls, WrapDockType, DockingTo);
    const ToolbarLayout::TResult Layout = ToolbarLayout::Layout(Input.Items, Input.Params);
    if (CanMoveControls) ApplyLayout(Input, Layout);
    if (ComponentState().Contains(csDesigning)) Invalidate();
    return Layout.ClientSize;
}

// A width of 0 keeps one row. The same value returns early, without a new arrangement.
void TCustomToolbarKel::SetFloatingWidth(int Value) {
    if (FFloatingWidth == Value) return;
    FFloatingWidth = Value;
    ArrangeControls();
}

// ---- painting ----

void TCustomToolbarKel::Paint() {
    TCustomToolWindowKel::Paint();
    if (DockedTo()) return;
    const int Right = ClientWidth() - 1;
    // These lines date from the last moving pass; a measurement does not change them. A blank one
    // leaves its gap undrawn.
    for (const TRowSeparator& Line : FRowSeparators)
        if (!Line.Blank)
            KelArt::DrawRowLine(Canvas()->Handle(), Line.Y - KelArt::TScale{CurrentDpi()}(4), 1,
                                Right);
}

void TCustomToolbarKel::WMWindowPosChanging(TWMWindowPosChanging& Message) {
    TCustomToolWindowKel::WMWindowPosChanging(Message);
    // The row lines span the client width: a resized floating toolbar repaints whole.
    if (DockedTo() || !HandleAllocated()) return;
    const WINDOWPOS* Pos = Message.WindowPos;
    // A frame change can alter the client area while the outer size stays equal, so the size
    // comparison below would miss it.
    if (Pos->flags & SWP_FRAMECHANGED) {
        Invalidate();
        return;
    }
    // With this flag set cx and cy carry no meaning and must not be compared.
    if (Pos->flags & SWP_NOSIZE) return;
    RECT R;
    GetWindowRect(Handle(), &R);
    if (Pos->cx != R.right - R.left || Pos->cy != R.bottom - R.top) Invalidate();
}

// ---- the separator ----

TToolbarSepKel::TToolbarSepKel(TComponent* AOwner) : TGraphicControl(AOwner) {
    // Without csOpaque the toolbar's background is painted behind the separator, which itself
    // draws no more than a line.
    SetControlStyle(ControlStyle() - TControlStyle{csCaptureMouse, csOpaque});
}

const TPropertyTable& TToolbarSepKel::ClassProperties() {
    static const TPropertyTable Table = [] {
        using C = TToolbarSepKel;
        TPropertyTable T(&TGraphicControl::ClassProperties());
        T.Boolean<C>("Blank", &C::Blank, &C::SetBlank, false);
        T.Integer<C>("SizeHorz", &C::SizeHorz, &C::SetSizeHorz, 6);
        T.Integer<C>("SizeVert", &C::SizeVert, &C::SetSizeVert, 6);
        // The toolbar's layout gives the separator its size.
        T.Integer<C>("Width", &C::Width, &C::SetWidth).NeverStored();
        T.Integer<C>("Height", &C::Height, &C::SetHeight).NeverStored();
        return T;
    }();
    return Table;
}

// A null parent is accepted, as removing the separator needs it. The check precedes the inherited
// call, so a refused parent leaves the current one in place.
void TToolbarSepKel::SetParent(TWinControl* AParent) {
    if (AParent && !dynamic_cast<TCustomToolbarKel*>(AParent))
        throw EInvalidOperation(SKelSepParentNotAllowed);
    TGraphicControl::SetParent(AParent);
}

void TToolbarSepKel::SetBlank(bool Value) {
    if (FBlank == Value) return;
    FBlank = Value;
    Invalidate();
}

void TToolbarSepKel::SetSizeHorz(TToolbarSepSize Value) {
    if (FSizeHorz == Value) return;
    FSizeHorz = Value;
    // Without a toolbar as parent the value is just stored, and LayoutItem picks it up at the next
    // layout.
    if (auto* Toolbar = dynamic_cast<TCustomToolbarKel*>(Parent())) Toolbar->ArrangeControls();
}

void TToolbarSepKel::SetSizeVert(TToolbarSepSize Value) {
    if (FSizeVert == Value) return;
    FSizeVert = Value;
    if (auto* Toolbar = dynamic_cast<TCustomToolbarKel*>(Parent())) Toolbar->ArrangeControls();
}

// The direction of the line follows the toolbar's dock, so without a toolbar nothing more is
// drawn. The line starts one pixel before the middle: a separator 6 wide gives 6 / 2 - 1 = 2.
void TToolbarSepKel::Paint() {
    TGraphicControl::Paint();
    auto* Toolbar = dynamic_cast<TCustomToolbarKel*>(Parent());
    if (!Toolbar) return;
    // Visible in the designer even when blank.
    if (ComponentState().Contains(csDesigning)) DrawDottedOutline(Canvas(), ClientRect());
    if (FBlank) return;
    // An etched line across the middle: horizontal on a vertical row, else vertical.
    if (IsLeftRight(Toolbar->DockedTo()))
        DrawEtchedLine(Canvas()->Handle(), Height() / 2 - 1, 0, Width(), false, KelArt::Shadow,
                       KelArt::Highlight);
    else
        DrawEtchedLine(Canvas()->Handle(), Width() / 2 - 1, 0, Height(), true, KelArt::Shadow,
                       KelArt::Highlight);
}

// A result of 0 lets the mouse through to the toolbar beneath, in line with
// ChildControlTransparent.
void TToolbarSepKel::CMHitTest(TCMHitTest& Message) {
    Message.Result = 0;
}

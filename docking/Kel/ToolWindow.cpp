// The bar's life: construction, properties, the parent change between docks and floating, its
// own size around its children, streaming and the messages that move and size it.
#include "Kel.h"
#include "KelCnst.h"

#include <cstdint>

namespace {

// The walk starts at Ctl itself and stops at the nearest enclosing bar, so a control on a floating
// bar gets gtpNone without a look at the parents above that bar. The cast relies on
// TGetToolbarDockPosType numbering the docks with the same values as Position().
TGetToolbarDockPosType ToolbarDockPos(TControl* Ctl) {
    for (TControl* C = Ctl; C; C = C->Parent())
        if (auto* Bar = dynamic_cast<TCustomToolWindowKel*>(C))
            return Bar->DockedTo()
                       ? static_cast<TGetToolbarDockPosType>(Bar->DockedTo()->Position())
                       : gtpNone;
    return gtpNone;
}

// These lists are matched to their enums by position, so the names must stand in the order of the
// enum values. A name out of place would stream as a different setting.
const TEnumNames BorderStyleNames = {"bsNone", "bsSingle"};
const TEnumNames DockPositionNames = {"dpTop", "dpBottom", "dpLeft", "dpRight"};
const TEnumNames DockModeNames = {"dmCanFloat", "dmCannotFloat", "dmCannotFloatOrChangeDocks"};
const TEnumNames DragHandleStyleNames = {"dhDouble", "dhNone", "dhSingle"};
const TEnumNames FloatingModeNames = {"fmOnTopOfParentForm", "fmOnTopOfAllForms"};

} // namespace

// ---- construction ----

TCustomToolWindowKel::TCustomToolWindowKel(TComponent* AOwner) : TCustomControl(AOwner) {
    GetToolbarDockPosProc = ToolbarDockPos;
    SetControlStyle((ControlStyle() + TControlStyle{csAcceptsControls, csClickEvents,
                                                    csDoubleClicks, csSetCaption}) -
                    TControlStyle{csCaptureMouse, csOpaque});
    SetColor(clBtnFace);
    // Balanced by UninstallHookProc in the destructor; both calls must name the same procedure.
    InstallHookProc(ToolWindowHookProc,
                    {hpSendActivateApp, hpSendWindowPosChanged, hpSendActivate, hpSendSetFocus, hpPreDestroy},
                    ComponentState().Contains(csDesigning));
}

TCustomToolWindowKel::~TCustomToolWindowKel() {
    // Marks the bar as csDestroying before anything else, which keeps the parent change below from
    // raising the docking events and CustomArrangeControls from laying out children.
    Destroying();
    KeyboardLeftBar(this);
    // Leave the dock or the floating parent while this bar is still whole, so that the dock
    // arranges without it and the floating parent goes with the change.
    try {
        SetParent(nullptr);
    } catch (...) {
        // A bar on its way out cannot refuse to go; the floating list must forget it at least.
        RemoveFromFloatingList();
    }
    FExtraDockForms.reset();
    // SetParent deletes the floating parent the bar stood in and clears this field. What can
    // remain here is one the bar does not stand in, for example after a parent change that failed.
    delete FFloatParent;
    UninstallHookProc(ToolWindowHookProc);
}

const TPropertyTable& TCustomToolWindowKel::ClassProperties() {
    // Built on the first call and kept, starting from the TCustomControl table so that inherited
    // properties stay published.
    static const TPropertyTable Table = [] {
        using C = TCustomToolWindowKel;
        TPropertyTable T(&TCustomControl::ClassProperties());
        // The last argument is the property's default, which streaming leaves out. It must equal
        // the value a new bar starts with, or a saved form would load with a different setting.
        T.Boolean<C>("ActivateParent", &C::ActivateParent, &C::SetActivateParent, true);
        T.Enum<C, TBorderStyle>("BorderStyle", &C::BorderStyle, &C::SetBorderStyle,
                                BorderStyleNames, bsSingle);
        T.Boolean<C>("CloseButton", &C::CloseButton, &C::SetCloseButton, true);
        T.Boolean<C>("CloseButtonWhenDocked", &C::CloseButtonWhenDocked,
                     &C::SetCloseButtonWhenDocked, false);
        T.Integer<C>("Color", &C::Color, &C::SetColor, clBtnFace, &ColorIdents());
        T.Reference<C, TDockKel>("DefaultDock", &C::DefaultDock, &C::SetDefaultDock);
        T.Set<C, TDockPosition>("DockableTo", &C::DockableTo, &C::SetDockableTo, DockPositionNames,
                                TDockableTo{dpTop, dpBottom, dpLeft, dpRight});
        // SetParent derives DockedTo from the parent, so a stored copy would only repeat what the
        // parent already tells.
        T.Reference<C, TDockKel>("DockedTo", &C::DockedTo, &C::SetDockedTo).NeverStored();
        T.Enum<C, TToolWindowDockMode>("DockMode", &C::DockMode, &C::SetDockMode, DockModeNames,
                                       dmCanFloat);
        T.Integer<C>("DockPos", &C::DockPos, &C::SetDockPos, -1);
        T.Integer<C>("DockRow", &C::DockRow, &C::SetDockRow, 0);
        T.Enum<C, TDragHandleStyle>("DragHandleStyle", &C::DragHandleStyle, &C::SetDragHandleStyle,
                                    DragHandleStyleNames, dhDouble);
        T.Enum<C, TToolWindowFloatingMode>("FloatingMode", &C::FloatingMode, &C::SetFloatingMode,
                                           FloatingModeNames, fmOnTopOfParentForm);
        T.Boolean<C>("FullSize", &C::FullSize, &C::SetFullSize, false);
        T.Boolean<C>("HideWhenInactive", &C::HideWhenInactive, &C::SetHideWhenInactive, true);
        T.Reference<C, TDockKel>("LastDock", &C::LastDock, &C::SetLastDock)
            .StoredWhen<C>(&C::IsLastDockStored);
        T.Boolean<C>("ShowCaption", &C::ShowCaption, &C::SetShowCaption, true);
        T.Boolean<C>("UseLastDock", &C::UseLastDock, &C::SetUseLastDock, true);
        T.String<C>("Version", &C::Version, &C::SetVersion).NeverStored();
        return T;
    }();
    return Table;
}

const TToolWindowParams& TCustomToolWindowKel::Params() const {
    // GetParams is asked on first use and its answer kept for the bar's life, so an override must
    // not return values that change later. Asking late also lets a subclass's override answer,
    // which a call from this constructor could not reach.
    if (!FParamsFilled) {
        const_cast<TCustomToolWindowKel*>(this)->GetParams(FParams);
        FParamsFilled = true;
    }
    return FParams;
}

// ---- the subclasses' operations: empty or neutral here ----

void TCustomToolWindowKel::SizeChanging(int, int) {}
bool TCustomToolWindowKel::ChildControlTransparent(TControl*) {
    return false;
}

// SetParent calls this while the bar is hidden and before it leaves its old parent; DockingTo is
// null when the bar is about to float.
void TCustomToolWindowKel::DoDockChangingHidden(TDockKel* DockingTo) {
    if (!ComponentState().Contains(csDestroying) && OnDockChangingHidden)
        OnDockChangingHidden(this, DockingTo);
}

void TCustomToolWindowKel::DoMove() {
    if (OnMove) OnMove(this);
}

void TCustomToolWindowKel::GetParams(TToolWindowParams& AParams) {
    AParams = {};
}
// Loaded calls this just before the first arrangement, so a subclass can settle the order of its
// children there.
void TCustomToolWindowKel::InitializeOrdering() {}
void TCustomToolWindowKel::ResizeBegin(TToolWindowSizeHandle) {}
void TCustomToolWindowKel::ResizeEnd(bool) {}
void TCustomToolWindowKel::ResizeTrack(TRect&, const TRect&) {}
void TCustomToolWindowKel::DoneReadingPositionData(TLoadIntegerFunc, TLoadStringFunc, void*) {}
void TCustomToolWindowKel::ReadPositionData(TLoadIntegerFunc, TLoadStringFunc, void*) {}
void TCustomToolWindowKel::WritePositionData(TSaveIntegerProc, TSaveStringProc, void*) {}

// Move events are held back while streaming and while SetParent holds the lock. SetParent calls
// this itself once the lock is released, so a parent change reports its final position.
void TCustomToolWindowKel::Moved() {
    if (!ComponentState().Contains(csLoading) && FState.MoveEventLockCount == 0) DoMove();
}

// ---- setters ----

void TCustomToolWindowKel::SetDockedTo(TDockKel* Value) {
    // A null dock means floating over the form that ValidToolWindowParentForm finds. At run time
    // SetParent then puts a floating parent between that form and the bar.
    if (Value)
        SetParent(Value);
    else
        SetParent(ValidToolWindowParentForm(this));
}

void TCustomToolWindowKel::SetDockRow(int Value) {
    FDockRow = Value;
    // A floating bar just keeps the number, and it takes part the next time a dock arranges the
    // bar.
    if (FDockedTo) FDockedTo->ArrangeToolbars(false);
}

void TCustomToolWindowKel::SetDockPos(int Value) {
    FDockPos = Value;
    if (FDockedTo) FDockedTo->ArrangeToolbars(false);
}

void TCustomToolWindowKel::SetDefaultDock(TDockKel* Value) {
    if (FDefaultDock == Value) return;
    FDefaultDock = Value;
    if (Value) Value->FreeNotification(this);
}

void TCustomToolWindowKel::SetUseLastDock(bool Value) {
    if (FUseLastDock == Value) return;
    FUseLastDock = Value;
    // Turning the option on adopts the current dock; turning it off clears the last dock. The flag
    // must be set before the call, because SetLastDock reads it and would otherwise put the
    // current dock back.
    SetLastDock(Value ? FDockedTo : nullptr);
}

void TCustomToolWindowKel::SetLastDock(TDockKel* Value) {
    // While docked with UseLastDock the last dock is always the current one.
    if (FUseLastDock && FDockedTo) Value = FDockedTo;
    if (Value == FLastDock) return;
    // The former dock drops the bar from its list unless the bar still stands in it. In SetParent
    // this is how the old dock lets go, since Parent() is already the new dock by then.
    if (FLastDock && FLastDock != Parent()) FLastDock->ChangeDockList(false, this);
    FLastDock = Value;
    if (!Value) return;
    // Naming a last dock turns the option on, so the two stay consistent whichever is set first.
    FUseLastDock = true;
    Value->FreeNotification(this);
    Value->ChangeDockList(true, this);
}

void TCustomToolWindowKel::SetFullSize(bool Value) {
    if (FFullSize == Value) return;
    FFullSize = Value;
    ArrangeControls();
}

void TCustomToolWindowKel::SetCloseButton(bool Value) {
    if (FCloseButton == Value) return;
    FCloseButton = Value;
    // The floating close button is not part of FrameOptions, so the frame keeps its size and a
    // repaint is enough.
    InvalidateFloatingNCArea({twrdCaption, twrdCloseButton});
}

void TCustomToolWindowKel::SetCloseButtonWhenDocked(bool Value) {
    if (FCloseButtonWhenDocked == Value) return;
    FCloseButtonWhenDocked = Value;
    // This option is part of FrameOptions and changes the docked frame's size, so the frame has to
    // be calculated again. A floating bar picks the value up when it docks.
    if (FDockedTo && HandleAllocated()) UpdateFrame(Handle());
}

void TCustomToolWindowKel::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    if (FDockedTo && HandleAllocated()) UpdateFrame(Handle());
}

void TCustomToolWindowKel::SetDragHandleStyle(TDragHandleStyle Value) {
    if (FDragHandleStyle == Value) return;
    FDragHandleStyle = Value;
    if (FDockedTo && HandleAllocated()) UpdateFrame(Handle());
}

void TCustomToolWindowKel::SetShowCaption(bool Value) {
    if (FShowCaption == Value) return;
    FShowCaption = Value;
    if (!FDockedTo && HandleAllocated()) UpdateFrame(Handle());
}

void TCustomToolWindowKel::SetResizable(bool Value) {
    if (FResizable == Value) return;
    FResizable = Value;
    // The floating window's style holds the sizing frame.
    if (!FDockedTo) RecreateWnd();
}

void TCustomToolWindowKel::SetFloatingMode(TToolWindowFloatingMode Value) {
    if (FFloatingMode == Value) return;
    FFloatingMode = Value;
    if (HandleAllocated()) Perform(CM_SHOWINGCHANGED, 0, 0);
}

bool TCustomToolWindowKel::IsLastDockStored() const {
    // A docked bar finds its dock through its parent when loaded. A floating one has no such
    // trace, so the last dock must be written.
    return FDockedTo == nullptr;
}

void TCustomToolWindowKel::AddDockForm(TCustomForm* Form) {
    if (!Form) return;
    // The list exists only while it holds a form: it is made here on the first one and dropped by
    // RemoveDockForm or Notification with the last.
    if (!FExtraDockForms) FExtraDockForms = std::make_unique<TList<TCustomForm>>();
    if (FExtraDockForms->IndexOf(Form) >= 0) return;
    FExtraDockForms->Add(Form);
    // Lets Notification take the form out of the list when it is destroyed, so no dangling pointer
    // stays behind.
    Form->FreeNotification(this);
}

void TCustomToolWindowKel::RemoveDockForm(TCustomForm* Form) {
    if (!FExtraDockForms) return;
    FExtraDockForms->Remove(Form);
    if (FExtraDockForms->Count() == 0) FExtraDockForms.reset();
}

// ---- the parent change ----

// Every move between docks and floating comes here. The docks and the bar are locked for the
// whole change so that each arranges once at the end; the window stays hidden meanwhile and is
// created under its new parent with DockedTo already telling where it is.
void TCustomToolWindowKel::SetParent(TWinControl* AParent) {
    // Checked before any lock is taken or event raised, so a refused parent leaves the bar as it
    // was.
    if (AParent && !dynamic_cast<TDockKel*>(AParent) && !dynamic_cast<TCustomForm*>(AParent))
        throw EInvalidOperation(SKelToolwinParentNotAllowed);

    // In the designer the bar is a direct child of the form. At run time a form is replaced by a
    // floating parent, which is reused as long as it belongs to the same form.
    if (!ComponentState().Contains(csDesigning)) {
        if (auto* Form = dynamic_cast<TCustomForm*>(AParent)) {
            if (!FFloatParent || FFloatParent->ParentForm() != Form) {
                auto New = std::make_unique<TFloatingWindowParent>(nullptr);
                New->SetParentForm(Form);
                New->SetName(Format("KelFloatingWindowParent_%.8x",
                                    {reinterpret_cast<std::uintptr_t>(New.get())}));
                New->SetBorderStyle(bsNone);
                New->SetBounds(0, 0, 0, 0);
                New->SetShowHint(true);
                New->SetVisible(true);
                // One that still parents the bar goes when the bar leaves it; a stale one now.
                if (FFloatParent != Parent()) delete FFloatParent;
                FFloatParent = New.release();
            }
            // Notification needs to hear of the form's end to cut the floating parent's link to
            // it.
            Form->FreeNotification(this);
            AParent = FFloatParent;
        }
    }

    TDockKel* OldDock = dynamic_cast<TDockKel*>(Parent());
    TDockKel* NewDock = dynamic_cast<TDockKel*>(AParent);
    // Nothing moves, so no events are raised and no window is rebuilt; only DockedTo and the
    // floating list are brought in line with the parent.
    if (AParent == Parent()) {
        FDockedTo = OldDock;
        UpdateFloatingList();
        return;
    }

    // The events are for a bar that goes somewhere: leaving for no parent, or being destroyed,
    // raises none of them. OnDockChangingEx repeats the same test because it also passes the new
    // dock.
    auto Raise = [this, AParent](const TNotifyEvent& Event) {
        if (!ComponentState().Contains(csDestroying) && AParent && Event) Event(this);
    };
    Raise(OnDockChanging);
    if (!ComponentState().Contains(csDestroying) && AParent && OnDockChangingEx)
        OnDockChangingEx(this, NewDock);
    Raise(OnRecreating);

    // Hidden and without move events until the bar stands on its new parent.
    TScopeExit Reveal([this] { UpdateVisibility(); });
    std::optional<TCountedScope> Hidden(FState.HideLockCount);
    std::optional<TCountedScope> Unmoved(FState.MoveEventLockCount);
    UpdateVisibility();

    // The old dock arranges after the new one, and both after the bounds are the bar's again.
    TUpdateScope<TDockKel> OldDockUpdate(OldDock);
    TUpdateScope<TDockKel> NewDockUpdate(NewDock);
    // Marks size changes from here on as the bar's own: SetBounds then neither calls SizeChanging
    // nor records a new floating position.
    std::optional<TCountedScope> SystemBounds(FState.BoundsLockCount);

    if (AParent) {
        DoDockChangingHidden(NewDock);
        // Changes made while hidden take effect in the current orientation, at the same size.
        if (FState.LastDockTypeValid) CustomArrangeControls(FState.LastDockType, NewDock, false);
    }

    // Requests to arrange now only set the pending flag. Arrange.End() below leads to EndUpdate,
    // which lays the children out once under the new parent.
    TUpdateScope<TCustomToolWindowKel> Arrange(this);

    if (OldDock) {
        // With UseLastDock the old dock keeps the bar in its list, as the place to return to from
        // floating. If the bar goes to another dock, SetLastDock removes it there.
        if (!FUseLastDock) OldDock->ChangeDockList(false, this);
        OldDock->ToolbarVisibilityChanged(this, true);
    }

    TWinControl* OldParent = Parent();
    // The bar passes through having no parent, so DockedTo changes while there is no window under
    // either one. WMNCCalcSize reads DockedTo while the new window is made, so it must be set
    // before the second call.
    TCustomControl::SetParent(nullptr);
    FDockedTo = NewDock;
    try {
        TCustomControl::SetParent(AParent);
    } catch (...) {
        // The window could not be made under the new parent: the bar stays without one.
        if (Parent()) {
            // The first failure may have left the parent set, with a window only half made.
            try {
                TCustomControl::SetParent(nullptr);
            } catch (...) {
                // Leaving is the best the bar can do; the first failure is the one reported.
            }
        }
        FDockedTo = nullptr;
        throw;
    }

    if (auto* OldFloating = dynamic_cast<TFloatingWindowParent*>(OldParent)) {
        // When moving between forms FFloatParent already points to the new floating parent and
        // must be kept. It is cleared only if it is the one deleted here.
        if (OldFloating == FFloatParent) FFloatParent = nullptr;
        delete OldFloating;
    }

    if (NewDock) {
        if (FUseLastDock) {
            // FDockedTo is already the new dock, so SetLastDock also enters the bar in that dock's
            // list. Without UseLastDock the list is changed directly below.
            SetLastDock(NewDock);
            NewDock->ToolbarVisibilityChanged(this, false);
        } else {
            NewDock->ChangeDockList(true, this);
        }
    }
    UpdateFloatingList();

    // Must come before the bounds lock is released, so the resize it causes counts as the bar's
    // own, and before the docks arrange, so they work with the final size.
    Arrange.End();
    if (Parent()) {
        // Remembered for the next parent change, which first lays out pending changes in this
        // orientation.
        FState.LastDockType = GetDockTypeOf(NewDock);
        FState.LastDockTypeValid = true;
    }
    SystemBounds.reset();
    NewDockUpdate.End();
    OldDockUpdate.End();
    Unmoved.reset();
    Hidden.reset();
    Reveal.Run();
    // The move lock is released and the bar is visible again if it should be, so OnMove sees the
    // finished state.
    if (Parent()) Moved();
    Raise(OnRecreated);
    Raise(OnDockChanged);
}

// ---- bounds and arrangement ----

void TCustomToolWindowKel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // SizeChanging hears of sizes set from outside; the sizes from CustomArrangeControls and the
    // dock come in under the bounds lock and are left out.
    if (FState.BoundsLockCount == 0 && (AWidth != Width() || AHeight != Height()))
        SizeChanging(AWidth, AHeight);
    const TComponentState State = ComponentState();
    if (State.Contains(csDesigning) && !State.Contains(csLoading) && FDockedTo &&
        FState.BoundsLockCount == 0 && (ALeft != Left() || ATop != Top())) {
        // A bar dragged in the designer picks its row by its centre; the dock places it.
        if (IsLeftRight(FDockedTo)) {
            FDockRow = FDockedTo->GetDesignModeRowOf(ALeft + Width() / 2);
            FDockPos = ATop;
        } else {
            FDockRow = FDockedTo->GetDesignModeRowOf(ATop + Height() / 2);
            FDockPos = ALeft;
        }
        // The old position is kept on purpose, since ArrangeToolbars works out the real one from
        // the row and position just stored.
        TCustomControl::SetBounds(Left(), Top(), AWidth, AHeight);
        FDockedTo->ArrangeToolbars(false);
        return;
    }
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (!State.Contains(csLoading) && !FDockedTo && FState.BoundsLockCount == 0)
        FFloatPosition = {Left(), Top()};
}

void TCustomToolWindowKel::EndUpdate() {
    --FState.ArrangeControlsLockCount;
    // Only the outermost EndUpdate arranges, and only if something asked for it meanwhile.
    if (FState.ArrangeControlsLockCount == 0 && FState.ArrangeControlsPending) ArrangeControls();
}

void TCustomToolWindowKel::ArrangeControls() {
    CustomArrangeControls(GetDockTypeOf(FDockedTo), FDockedTo, true);
}

void TCustomToolWindowKel::CustomArrangeControls(TDockType DockType, TDockKel* DockingTo,
                                                 bool Resize) {
    const TComponentState State = ComponentState();
    // The children cannot be laid out now, so the request is remembered. EndUpdate picks it up
    // when a lock was the reason; after streaming, Loaded arranges in any case.
    if (FState.ArrangeControlsLockCount > 0 || State.Contains(csLoading) ||
        State.Contains(csDestroying) || !Parent() ||
        (Parent()->HandleAllocated() && Parent()->ComponentState().Contains(csDestroying))) {
        FState.ArrangeControlsPending = true;
        return;
    }
    FState.ArrangeControlsPending = false;
    // Moving children makes the VCL call AlignControls, which asks for an arrangement again. The
    // lock makes that inner request return at once instead of recursing.
    const TCountedScope Arranging(FState.ArrangeControlsLockCount);

    // The answer is the client size; the frame is added further down.
    TPoint Size = OrderControls(true, DockType, DockingTo);
    if (Resize) {
        if (FDockedTo) {
            int RowSize = 0;
            GetDockRowSize(RowSize);
            // A docked bar is at least as thick as its row; a full-size one spans the dock.
            if (IsLeftRight(FDockedTo)) {
                Size.X = std::max(Size.X, RowSize);
                if (FFullSize)
                    Size.Y =
                        FDockedTo->Height() - FDockedTo->BoundLinesHeight() - FState.FrameHeight;
            } else {
                Size.Y = std::max(Size.Y, RowSize);
                // The frame is taken off here because it is added back below. In a dock 800 wide
                // with bound lines of 2 and a frame of 10, the client gets 788 and the bar ends up
                // 798 wide.
                if (FFullSize)
                    Size.X = FDockedTo->Width() - FDockedTo->BoundLinesWidth() - FState.FrameWidth;
            }
        }
        // These totals were recorded by the last WMNCCalcSize. A client of 200 by 22 in a row of
        // 26, with a frame of 10 by 4, becomes a bar of 210 by 30.
        Size.X += FState.FrameWidth;
        Size.Y += FState.FrameHeight;
        // Skipping an unchanged size saves a pointless round of window messages.
        if (Size.X != Width() || Size.Y != Height()) {
            const TCountedScope SystemBounds(FState.BoundsLockCount);
            SetBounds(Left(), Top(), Size.X, Size.Y);
        }
    }
}

void TCustomToolWindowKel::TakeDockPlacement(const TDockPlacement& Placement) {
    // Written to the fields directly, because SetDockRow and SetDockPos would make the dock
    // arrange again. Without bounds only row and position are taken over.
    FDockRow = Placement.Row;
    FDockPos = Placement.Pos;
    if (!Placement.Bounds) return;
    const TCountedScope SystemBounds(FState.BoundsLockCount);
    SetBoundsRect(*Placement.Bounds);
}

void TCustomToolWindowKel::GetDockRowSize(int& AHeight) {
    if (FDockedTo) {
        // The rows must be up to date before their size is asked. The result is the thickness
        // across the dock, which CustomArrangeControls compares with the width in a left or right
        // dock.
        FDockedTo->BuildRowInfo();
        AHeight = FDockedTo->GetRowSize(FDockRow, this);
    } else {
        GetBarSize(AHeight, dtNotDocked);
    }
}

void TCustomToolWindowKel::AlignControls(TControl* AControl, TRect& Rect) {
    // The usual VCL alignment runs only if the subclass asks for it in its parameters; the bar's
    // own arrangement follows in either case and has the last word.
    if (Params().RunInheritedAlign) TCustomControl::AlignControls(AControl, Rect);
    ArrangeControls();
}

// ---- streaming ----

bool TCustomToolWindowKel::HasParent() const {
    // The floating parent is made at run time and is not part of the streamed form, so the bar
    // reports no parent while it stands in one. GetParentComponent must agree with this.
    return !dynamic_cast<TFloatingWindowParent*>(Parent()) && TCustomControl::HasParent();
}

TComponent* TCustomToolWindowKel::GetParentComponent() const {
    if (dynamic_cast<TFloatingWindowParent*>(Parent())) return nullptr;
    return TCustomControl::GetParentComponent();
}

void TCustomToolWindowKel::Loaded() {
    // The inherited call clears csLoading; before it, CustomArrangeControls would only mark the
    // request as pending.
    TCustomControl::Loaded();
    // The designer keeps floating bounds in the form's client coordinates; a stream written
    // at run time already has screen coordinates.
    if (!FState.SavedAtRunTime && !ComponentState().Contains(csDesigning) &&
        dynamic_cast<TFloatingWindowParent*>(Parent())) {
        // With the form's client origin at 300, 200, a bar saved at 20, 30 moves to 320, 230 on
        // the screen.
        TPoint Origin = ValidToolWindowParentForm(this)->ClientOrigin();
        SetBounds(Left() + Origin.X, Top() + Origin.Y, Width(), Height());
        MoveOnScreen(false);
    }
    // Bounds read from the stream are where the bar floats from now on.
    if (!FDockedTo && !ComponentState().Contains(csDesigning)) FFloatPosition = {Left(), Top()};
    InitializeOrdering();
    ArrangeControls();
}

void TCustomToolWindowKel::DefineProperties(TFiler* Filer) {
    TCustomControl::DefineProperties(Filer);
    // Written only at run time, so its absence tells Loaded that the bounds came from the designer
    // and still need converting.
    Filer->DefineProperty(
        "SavedAtRunTime",
        [this](TReader* Reader) { FState.SavedAtRunTime = Reader->ReadBoolean(); },
        [](TWriter* Writer) { Writer->WriteBoolean(true); },
        !ComponentState().Contains(csDesigning));
}

void TCustomToolWindowKel::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FDefaultDock) {
        FDefaultDock = nullptr;
        return;
    }
    if (AComponent == FLastDock) {
        FLastDock = nullptr;
        return;
    }
    if (FExtraDockForms) {
        // Runs backwards so that deleting an entry does not shift those still to be checked.
        for (int i = FExtraDockForms->Count() - 1; i >= 0; --i)
            if (static_cast<TComponent*>(FExtraDockForms->Get(i)) == AComponent)
                FExtraDockForms->Delete(i);
        if (FExtraDockForms->Count() == 0) FExtraDockForms.reset();
    }
    // Reached for extra dock forms as well, because the form being destroyed can also be the one
    // the bar floats over.
    if (!FFloatParent || static_cast<TComponent*>(FFloatParent->ParentForm()) != AComponent) return;
    if (FFloatParent != Parent()) {
        delete FFloatParent;
        FFloatParent = nullptr;
    } else if (FFloatingMode == fmOnTopOfParentForm) {
        // The form is going: nothing may ask it about showing on the way out.
        FFloatParent->SetParentForm(nullptr);
        // The parent change also deletes the floating parent and clears FFloatParent.
        SetParent(nullptr);
    } else {
        // A bar on top of all forms stays where it is and only loses the link to the form.
        FFloatParent->SetParentForm(nullptr);
    }
}

// ---- messages ----

void TCustomToolWindowKel::Dispatch(TMessage& Message) {
    // The four private messages are handled here and do not reach the inherited dispatch.
    switch (Message.Msg) {
    case WM_KELPAINTDOCKEDNCAREA:
        WMKelPaintDockedNCArea(Message);
        break;
    case WM_KELPAINTFLOATINGNCAREA:
        WMKelPaintFloatingNCArea(Message);
        break;
    case WM_KELPLACEABOVEOWNER:
        WMKelPlaceAboveOwner(Message);
        break;
    case WM_KELCLOSEBYBUTTON:
        CloseByButton();
        break;
    default:
        TCustomControl::Dispatch(Message);
        break;
    }
}

void TCustomToolWindowKel::WMMove(TWMMove& Message) {
    TCustomControl::WMMove(Message);
    // The dock's background is tiled from the form's origin: a moved bar shows another part.
    if (FDockedTo && FDockedTo->UsingBackground()) {
        InvalidateDockedNCArea();
        InvalidateRect(Handle(), nullptr, FALSE);
    }
    // Comes last, after the inherited handler has taken in the new position; while a parent change
    // is under way it raises nothing.
    Moved();
}

void TCustomToolWindowKel::WMSize(TWMSize& Message) {
    TCustomControl::WMSize(Message);
    if (!ComponentState().Contains(csLoading) && OnResize) OnResize(this);
}

void TCustomToolWindowKel::WMClose(TWMClose&) {
    // Closing a bar's window closes its form; the bar itself is hidden by its close button.
    TCustomForm* Form = MDIParentFormOf(GetToolWindowParentForm(this));
    // Sent, not posted, so the form has dealt with the request when this returns. The inherited
    // handler is not called, which leaves the bar's own window alone.
    if (Form && Form->HandleAllocated()) SendMessageA(Form->Handle(), WM_CLOSE, 0, 0);
}

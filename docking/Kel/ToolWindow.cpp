// The bar's place on docks: membership, rows and positions, last dock.
#include "Kel.h"
#include "KelCnst.h"

namespace {

TGetToolbarDockPosType ToolbarDockPos(TControl* Ctl) {
    for (TControl* C = Ctl; C; C = C->Parent())
        if (auto* Bar = dynamic_cast<TCustomToolWindowKel*>(C))
            return Bar->DockedTo() ? static_cast<TGetToolbarDockPosType>(Bar->DockedTo()->Position())
                                   : gtpNone;
    return gtpNone;
}

} // namespace

TCustomToolWindowKel::TCustomToolWindowKel(TComponent* AOwner) : TCustomControl(AOwner) {
    GetToolbarDockPosProc = ToolbarDockPos;
    SetControlStyle((ControlStyle() + TControlStyle{csAcceptsControls, csClickEvents,
                                                    csDoubleClicks, csSetCaption}) -
                    TControlStyle{csCaptureMouse, csOpaque});
    SetColor(clBtnFace);
}

TCustomToolWindowKel::~TCustomToolWindowKel() {
    Destroying();
    // Leave the dock while this bar is still whole, so that it arranges without it.
    SetParent(nullptr);
}

const TPropertyTable& TCustomToolWindowKel::ClassProperties() {
    static const TPropertyTable Table = [] {
        using C = TCustomToolWindowKel;
        TPropertyTable T(&TCustomControl::ClassProperties());
        T.Integer<C>("Color", &C::Color, &C::SetColor, clBtnFace, &ColorIdents());
        T.Reference<C, TDockKel>("DockedTo", &C::DockedTo, &C::SetDockedTo).NeverStored();
        T.Integer<C>("DockPos", &C::DockPos, &C::SetDockPos, -1);
        T.Integer<C>("DockRow", &C::DockRow, &C::SetDockRow, 0);
        T.Boolean<C>("FullSize", &C::FullSize, &C::SetFullSize, false);
        T.Reference<C, TDockKel>("LastDock", &C::LastDock, &C::SetLastDock)
            .StoredWhen<C>(&C::IsLastDockStored);
        T.Boolean<C>("UseLastDock", &C::UseLastDock, &C::SetUseLastDock, true);
        T.String<C>("Version", &C::GetVersion, &C::SetVersion).NeverStored();
        return T;
    }();
    return Table;
}

void TCustomToolWindowKel::SetDockedTo(TDockKel* Value) {
    if (Value)
        SetParent(Value);
    else
        SetParent(ValidToolWindowParentForm(this));
}

void TCustomToolWindowKel::SetDockRow(int Value) {
    FDockRow = Value;
    if (FDockedTo) FDockedTo->ArrangeToolbars(false);
}

void TCustomToolWindowKel::SetDockPos(int Value) {
    FDockPos = Value;
    if (FDockedTo) FDockedTo->ArrangeToolbars(false);
}

void TCustomToolWindowKel::SetFullSize(bool Value) {
    if (FFullSize == Value) return;
    FFullSize = Value;
    if (FDockedTo) FDockedTo->ArrangeToolbars(false);
}

void TCustomToolWindowKel::SetUseLastDock(bool Value) {
    if (FUseLastDock == Value) return;
    FUseLastDock = Value;
    SetLastDock(Value ? FDockedTo : nullptr);
}

void TCustomToolWindowKel::SetLastDock(TDockKel* Value) {
    // While docked with UseLastDock the last dock is always the current one.
    if (FUseLastDock && FDockedTo) Value = FDockedTo;
    if (Value == FLastDock) return;
    if (FLastDock && FLastDock != Parent()) FLastDock->ChangeDockList(false, this);
    FLastDock = Value;
    if (!Value) return;
    FUseLastDock = true;
    Value->FreeNotification(this);
    Value->ChangeDockList(true, this);
}

// Membership follows the parent: the dock left forgets the bar (or keeps it as a remembered
// member with UseLastDock), the dock joined takes it in; both arrange once at the end.
void TCustomToolWindowKel::SetParent(TWinControl* AParent) {
    if (AParent && !dynamic_cast<TDockKel*>(AParent) && !dynamic_cast<TCustomForm*>(AParent))
        throw EInvalidOperation(SKelToolwinParentNotAllowed);
    TDockKel* OldDock = dynamic_cast<TDockKel*>(Parent());
    TDockKel* NewDock = dynamic_cast<TDockKel*>(AParent);
    if (AParent == Parent()) {
        FDockedTo = OldDock;
        return;
    }
    if (OldDock) OldDock->BeginUpdate();
    if (NewDock) NewDock->BeginUpdate();
    ++FBoundsLockCount;
    struct TRestore {
        TCustomToolWindowKel* Bar;
        TDockKel* OldDock;
        TDockKel* NewDock;
        ~TRestore() {
            --Bar->FBoundsLockCount;
            if (NewDock) NewDock->EndUpdate();
            if (OldDock) OldDock->EndUpdate();
        }
    } Restore{this, OldDock, NewDock};

    if (OldDock) {
        if (!FUseLastDock) OldDock->ChangeDockList(false, this);
        OldDock->ToolbarVisibilityChanged(this, true);
    }
    TCustomControl::SetParent(nullptr);
    FDockedTo = NewDock;
    try {
        TCustomControl::SetParent(AParent);
    } catch (...) {
        FDockedTo = nullptr;
        throw;
    }
    if (NewDock) {
        if (FUseLastDock) {
            SetLastDock(NewDock);
            NewDock->ToolbarVisibilityChanged(this, false);
        } else {
            NewDock->ChangeDockList(true, this);
        }
    }
}

void TCustomToolWindowKel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

bool TCustomToolWindowKel::IsLastDockStored() const { return FDockedTo == nullptr; }

void TCustomToolWindowKel::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FLastDock) FLastDock = nullptr;
}

void TCustomToolWindowKel::CMVisibleChanged(TMessage& Message) {
    TCustomControl::CMVisibleChanged(Message);
    if (FDockedTo) FDockedTo->ToolbarVisibilityChanged(this, false);
    if (OnVisibleChanged) OnVisibleChanged(this);
}

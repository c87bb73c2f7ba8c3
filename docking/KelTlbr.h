#pragma once
// Toolbars: bars that place their child controls in a row along the dock, stacked on left and
// right docks and wrapped into rows when floating; and the separator that groups them.
#include "Kel.h"
#include "KelTlbr/ToolbarLayout.h"

#include <memory>
#include <vector>

class TToolbarSepKel;

struct TToolbarParams {
    // After loading, the layout order follows the children's stored positions.
    bool SortOnLoad = true;
    // In the designer, dragging a child changes the layout order.
    bool SortInDesigner = true;
};

// Two controls that replace each other: one for horizontal rows, one for vertical ones.
struct TSlavePair {
    TControl* TopBottomControl = nullptr;
    TControl* LeftRightControl = nullptr;
};

// A run of shown children in layout order that ends with a separator (the last may not).
struct TControlGroup {
    int SumWidth = 0; // of the members that are not separators
    int SumHeight = 0;
    std::vector<TControl*> Members;
};
using TControlGroupList = std::vector<TControlGroup>;

// A line between two wrapped rows of a floating toolbar; Y is the top of the row below it.
using TRowSeparator = ToolbarLayout::TRowLine;

// Margins around the controls in client pixels, indexed by the docked state (false: floating).
// Applications may change them; every layout pass reads them.
extern int kelTopMargin[2];
extern int kelBottomMargin[2];
extern int kelLeftMargin[2];
extern int kelRightMargin[2];

// What a layout pass computes from: the children in the items' order (the shown ones in layout
// order, then the hidden ones) and the parameters for the dock. A measurement may change
// Params.WrapWidth and lay the same items out again.
struct TToolbarLayoutInput {
    std::vector<TControl*> Controls;
    std::vector<ToolbarLayout::TItem> Items;
    ToolbarLayout::TParams Params;
};

// One resize of a floating toolbar by an edge: the sizes its wrapping allows and the choice so far.
struct TToolbarResizeState {
    TToolWindowSizeHandle SizeHandle = twshLeft;
    // Outer sizes, frame included, largest first along the dragged axis.
    TValueList<TSmallPoint> PotentialSizes;
    // The wrap width of the size chosen last; committed when the resize is accepted.
    int PendingFloatingWidth = 0;
    // The chosen size differs from the starting one: no dead zone while the cursor stays on the
    // same side of the starting edge.
    bool SnapSuspended = false;
    bool CursorInside = false; // at the last dead-zone check the window would have shrunk
    int SnapDistance = 0;      // half-width of the dead zone around the starting edge, 0 to 12
};

class TCustomToolbarKel : public TCustomToolWindowKel {
public:
    explicit TCustomToolbarKel(TComponent* AOwner);
    ~TCustomToolbarKel() override;

    // The position of Control in the layout order; EInvalidOperation when it is no child.
    int GetOrderIndex(TControl* Control);
    // Moves Control to NewIndex of the layout order (clamped to the list).
    void SetOrderIndex(TControl* Control, int NewIndex);
    // ATopBottom shows floating and on top and bottom docks, ALeftRight on left and right ones.
    void SetSlaveControl(TControl* ATopBottom, TControl* ALeftRight);
    // The client width at which a floating toolbar wraps; 0 keeps one row.
    int FloatingWidth() const { return FFloatingWidth; }
    void SetFloatingWidth(int Value);

    // Filled once, by GetToolbarParams, when first needed after construction.
    const TToolbarParams& ToolbarParams() const;
    const TList<TControl>& ControlOrder() const { return FControlOrder; }
    bool ControlOrderDirty() const { return FControlOrderDirty; }
    const std::vector<TSlavePair>& SlavePairs() const { return FSlavePairs; }
    // The groups and row lines of the last pass that placed the controls.
    const TControlGroupList& ControlGroups() const { return FControlGroups; }
    const std::vector<TRowSeparator>& RowSeparators() const { return FRowSeparators; }

    TPoint OrderControls(bool CanMoveControls, TDockType WrapDockType,
                         TDockKel* DockingTo) override;
    // The layout's input for DockingTo (nil: floating). TranslateSlave gives the slave pairs the
    // visibility that dock would give them; WrapDockType orders children by position in the
    // designer.
    TToolbarLayoutInput LayoutInput(bool TranslateSlave, TDockType WrapDockType,
                                    TDockKel* DockingTo);
    void GetBarSize(int& ASize, TDockType DockType) override;
    void GetMinimumSize(int& AClientWidth, int& AClientHeight) override;
    void GetParams(TToolWindowParams& AParams) override;
    virtual void GetToolbarParams(TToolbarParams& AParams);
    void InitializeOrdering() override;
    // Separators let a press through, so that the toolbar can be dragged by them.
    bool ChildControlTransparent(TControl* Ctl) override;

    // ---- sizing while floating ----
    // Appends the floating client sizes the layout can take: the unwrapped one first, then for
    // every height that wrapping gives the narrowest width that gives it. Nothing moves.
    virtual void BuildPotentialSizesList(TValueList<TSmallPoint>& List);
    // Exists only while the user sizes the floating toolbar.
    const TToolbarResizeState* ResizeState() const { return FResizeState.get(); }
    void ResizeBegin(TToolWindowSizeHandle SizeHandle) override;
    // Replaces the outline by the possible size the cursor selects.
    void ResizeTrack(TRect& Rect, const TRect& OrigRect) override;
    void ResizeEnd(bool Accept) override;
    // The wrap width is saved as "FloatRightX".
    void ReadPositionData(TLoadIntegerFunc ReadInt, TLoadStringFunc ReadString,
                          void* Context) override;
    void WritePositionData(TSaveIntegerProc WriteInt, TSaveStringProc WriteString,
                           void* Context) override;

    // ---- the keyboard ----
    // The children in layout order, the ones the keyboard passes over (separators, hidden
    // and disabled controls, controls that cannot take it) included: what the keyboard and
    // the accessible object count through.
    std::vector<TControl*> ItemsInOrder();
    // Whether the keyboard can be on Control: a shown, enabled toolbar button, or a windowed
    // control that can take the focus (the flat edit).
    static bool KeyboardCanTake(const TControl* Control);
    // The child the keyboard is on, nil while the keyboard is not in the toolbar.
    TControl* KeyboardItem() const { return FKeyboardItem; }
    // The keyboard goes to the first child that can take it; false when none can.
    bool EnterFromKeyboard() override;
    // Moves the keyboard to Item (nil: out of the toolbar); a windowed item gets the focus.
    void SetKeyboardItem(TControl* Item);
    // Presses the button at Index of ItemsInOrder as Enter would, when it can be pressed:
    // the accessible default action, posted (WM_KELPRESSITEM) so that a client does not wait
    // out a dropped-down menu.
    void PressItem(int Index);
    void Dispatch(TMessage& Message) override;

protected:
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CMControlListChange(TCMControlListChange& Message) override;
    void WMWindowPosChanging(TWMWindowPosChanging& Message) override;
    // The keys of the toolbar itself while the keyboard is on one of its buttons.
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void KeyUp(WORD& Key, TShiftState Shift) override;
    void CMWantSpecialKey(TCMWantSpecialKey& Message) override;
    // Keys of a windowed item that move the keyboard on (Tab, and Up or Down across the row).
    void CMChildKey(TMessage& Message) override;
    void CMExit(TMessage& Message) override;
    void WMKillFocus(TWMKillFocus& Message) override;
    // The toolbar's accessible object: a toolbar of its children (KelTlbr/ToolbarAccessible.cpp).
    void WMGetObject(TMessage& Message) override;
    void CMAccessiblePart(TMessage& Message) override;

private:
    // The keyboard's step along the bar from the current item (Home and End: from the ends).
    void MoveKeyboard(int From, int Step);
    int KeyboardIndex();
    bool IsVertical() const;
    // Leaves the keyboard's item without moving the focus.
    void DropKeyboardItem();

    void CleanOrderList();
    void SortOrderByPosition(TDockType DockType);
    void SetControlVisible(TControl* Control, bool LeftOrRight);
    ToolbarLayout::TSlaveRole SlaveRole(const TControl* Control) const;
    bool ShouldControlBeVisible(TControl* Control, bool LeftOrRight) const;
    ToolbarLayout::TItem LayoutItem(const TControl* Control, bool TranslateSlave) const;
    void ApplyLayout(const TToolbarLayoutInput& Input, const ToolbarLayout::TResult& Layout);

    mutable TToolbarParams FToolbarParams;
    mutable bool FToolbarParamsFilled = false;
    int FFloatingWidth = 0;
    std::unique_ptr<TToolbarResizeState> FResizeState;
    std::vector<TSlavePair> FSlavePairs;
    TControlGroupList FControlGroups;
    std::vector<TRowSeparator> FRowSeparators;
    TList<TControl> FControlOrder;
    bool FControlOrderDirty = false;
    TControl* FKeyboardItem = nullptr;
};

// The published toolbar: the bar's properties (all but Resizable, which stays True so that a
// floating toolbar can be sized) and the layout of TCustomToolbarKel.
class TToolbarKel : public TCustomToolbarKel {
public:
    using TCustomToolbarKel::TCustomToolbarKel;
};

// Posted by the accessible object to a toolbar: press the item at WParam.
inline constexpr UINT WM_KELPRESSITEM = 6066;

// 1 .. 2147483647; the property editor keeps it in range, the setters do not.
using TToolbarSepSize = int;

// A windowless divider between groups of a toolbar's controls: an etched line across its
// middle unless Blank. Its length along the row is SizeHorz, or SizeVert on left and right docks.
class TToolbarSepKel : public TGraphicControl {
public:
    explicit TToolbarSepKel(TComponent* AOwner);

    bool Blank() const { return FBlank; }
    void SetBlank(bool Value);
    TToolbarSepSize SizeHorz() const { return FSizeHorz; }
    void SetSizeHorz(TToolbarSepSize Value);
    TToolbarSepSize SizeVert() const { return FSizeVert; }
    void SetSizeVert(TToolbarSepSize Value);

    // Only a toolbar (or nil) can parent a separator.
    void SetParent(TWinControl* AParent) override;

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void Paint() override;
    // Transparent to the mouse at run time: a press here reaches the toolbar, which may start
    // its drag.
    void CMHitTest(TCMHitTest& Message) override;

private:
    bool FBlank = false;
    TToolbarSepSize FSizeHorz = 6;
    TToolbarSepSize FSizeVert = 6;
};

// Form text names the toolbar and the separator: every program that includes this header registers them for
// streaming at start-up, also when it compiles the units in and no code of its own names them.
bool RegisterKelTlbrClasses();
namespace {
[[maybe_unused]] const bool KelTlbrClassesDone = RegisterKelTlbrClasses();
} // namespace

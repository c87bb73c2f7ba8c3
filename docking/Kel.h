#pragma once
// Docks along the edges of a form and the tool windows (bars) they hold in numbered rows.
#include "Kel/FrameGeometry.h"
#include "Kel/Types.h"
#include "KelCmn.h"
#include "KelVers.h"
#include "KelWnd.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TDockKel;
class TCustomToolWindowKel;
class TIniFile;

using TInsertRemoveEvent =
    std::function<void(TObject* Sender, bool Inserting, TCustomToolWindowKel* Bar)>;
using TRequestDockEvent =
    std::function<void(TObject* Sender, TCustomToolWindowKel* Bar, bool& Accept)>;
using TDockChangingExEvent = std::function<void(TObject* Sender, TDockKel* DockingTo)>;

TDockType GetDockTypeOf(const TDockKel* Dock);
// True for a dock on the left or right edge, where rows run top to bottom.
inline bool IsLeftRight(const TDockKel* Dock) {
    return GetDockTypeOf(Dock) == dtLeftRight;
}
// The form a bar belongs to: the outermost form above it, or, for a floating bar, the form its
// hidden floating parent stands for. Nil when there is none.
TCustomForm* GetToolWindowParentForm(const TCustomToolWindowKel* ToolWindow);
// As GetToolWindowParentForm, but a bar without a form is an EInvalidOperation.
TCustomForm* ValidToolWindowParentForm(const TCustomToolWindowKel* ToolWindow);
// Makes a window recalculate and repaint its frame.
void UpdateFrame(HWND Wnd);

// The hidden per-bar form that parents a floating bar; ParentForm is the application's form the
// bar belongs to. Its own window is a zero-size, borderless tool window, shown only while the
// bar decides to show.
class TFloatingWindowParent : public TCustomForm {
public:
    explicit TFloatingWindowParent(TComponent* AOwner);
    TCustomForm* ParentForm() const { return FParentForm; }
    void SetParentForm(TCustomForm* Value) { FParentForm = Value; }
    bool ShouldShow() const { return FShouldShow; }
    void SetShouldShow(bool Value) { FShouldShow = Value; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void CMShowingChanged(TMessage& Message) override;
    void CMDialogKey(TCMDialogKey& Message) override;

private:
    TCustomForm* FParentForm = nullptr;
    bool FShouldShow = false;
};

// The bars whose parent is a floating parent; nil while there is none.
TList<TCustomToolWindowKel>* FloatingToolWindows();

// ---- the dock ----

// What a dock keeps about its bars and its arrangement; the dock alone writes it.
struct TDockState {
    TList<TCustomToolWindowKel> Bars;
    TList<TCustomToolWindowKel> VisibleBars;
    // The thickness of each row (0: nothing shown on it), as the last BuildRowInfo found.
    std::vector<int> RowSizes;
    int ArrangeLockCount = 0;
    // An arrangement asked for while locked, and whether it commits the bars' positions.
    bool ArrangePending = false;
    bool CommitPending = false;
    int BoundLinesWidth = 0;
    int BoundLinesHeight = 0;
};

// Where a dock's arrangement puts a bar: its row and position along the row and, once rows are
// settled, the bounds it gives the bar.
struct TDockPlacement {
    int Row;
    int Pos;
    std::optional<TRect> Bounds;
};

class TDockKel : public TCustomControl {
public:
    explicit TDockKel(TComponent* AOwner);
    ~TDockKel() override;

    // ---- row model ----
    bool ToolbarVisibleOnDock(const TCustomToolWindowKel* Bar) const;
    bool HasVisibleToolbars() const;
    int GetHighestRow() const;
    int GetNumberOfToolbarsOnRow(int Row, const TCustomToolWindowKel* NotIncluding) const;
    void RemoveBlankRows();
    void InsertRowBefore(int BeforeRow);
    void BuildRowInfo();
    // A row's thickness value; an empty row answers DefaultToolbar's own size when given.
    int GetRowSize(int Row, TCustomToolWindowKel* DefaultToolbar) const;
    int GetRowOf(int XY, bool& Before) const;
    int GetDesignModeRowOf(int XY) const;
    int GetToolbarCount() const { return FState.VisibleBars.Count(); }
    TCustomToolWindowKel* GetToolbars(int Index) const { return FState.VisibleBars.Get(Index); }
    // Every bar docked here, the hidden ones too.
    int DockedBarCount() const { return FState.Bars.Count(); }
    TCustomToolWindowKel* DockedBar(int Index) const { return FState.Bars.Get(Index); }
    // The visible bars whose windows show, row by row and along each row.
    std::vector<TCustomToolWindowKel*> BarsInOrder() const;

    // ---- arrangement ----
    void ArrangeToolbars(bool CommitPositions);
    void BeginUpdate() { ++FState.ArrangeLockCount; }
    void EndUpdate();
    void ChangeDockList(bool Insert, TCustomToolWindowKel* Bar);
    void ToolbarVisibilityChanged(TCustomToolWindowKel* Bar, bool ForceRemove);
    // Resizes the dock while keeping the edge it is aligned to.
    void ChangeWidthHeight(int NewWidth, int NewHeight);

    // The room the bound lines take across and along the dock.
    int BoundLinesWidth() const { return FState.BoundLinesWidth; }
    int BoundLinesHeight() const { return FState.BoundLinesHeight; }
    // The dock's state, read-only: for tests and diagnostics.
    const TDockState& State() const { return FState; }

    // ---- properties ----
    TDockPosition Position() const { return FPosition; }
    void SetPosition(TDockPosition Value);
    bool AllowDrag() const { return FAllowDrag; }
    void SetAllowDrag(bool Value);
    TDockBoundLines BoundLines() const { return FBoundLines; }
    void SetBoundLines(TDockBoundLines Value);
    bool FixAlign() const { return FFixAlign; }
    void SetFixAlign(bool Value);
    // Read by the next arrangement; setting it arranges nothing by itself.
    bool LimitToOneRow() const { return FLimitToOneRow; }
    void SetLimitToOneRow(bool Value) { FLimitToOneRow = Value; }
    TBitmap* Background() const { return FBackground.get(); }
    void SetBackground(TBitmap* Value) { FBackground->Assign(Value); }
    bool BackgroundTransparent() const { return FBackgroundTransparent; }
    void SetBackgroundTransparent(bool Value);
    bool BackgroundOnToolbars() const { return FBackgroundOnToolbars; }
    void SetBackgroundOnToolbars(bool Value);
    TToolbarKelVersion Version() const { return KelVersionText; }
    void SetVersion(const TToolbarKelVersion&) {}

    // ---- background painting, shared with the bars ----
    bool UsingBackground() const;
    // Tiles the background into DC from DrawRect's top-left corner, clipped to
    // IntersectClippingRect and kept out of ExcludeClippingRect when given.
    void DrawBackground(HDC DC, const TRect& IntersectClippingRect,
                        const TRect* ExcludeClippingRect, const TRect& DrawRect);
    void InvalidateBackgrounds();

    void SetParent(TWinControl* AParent) override;
    void Loaded() override;
    HPALETTE GetPalette() override;

    TInsertRemoveEvent OnInsertRemoveBar;
    TRequestDockEvent OnRequestDock;

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void CreateParams(TCreateParams& Params) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Paint() override;
    void Resize() override;
    void WMSize(TWMSize& Message) override;
    void WMMove(TWMMove& Message) override;
    void WMNCCalcSize(TWMNCCalcSize& Message) override;
    void WMNCPaint(TWMNCPaint& Message) override;
    void WMPrint(TWMPrint& Message) override;
    void WMPrintClient(TWMPrintClient& Message) override;
    void CMColorChanged(TMessage& Message) override;
    void CMSysColorChange(TMessage& Message) override;
    // The form's menu key (F10, or Alt alone) moves the keyboard into its bars.
    void CMDialogKey(TCMDialogKey& Message) override;
    // The dock's accessible object: a grouping of its bars.
    void WMGetObject(TMessage& Message) override;

private:
    void BackgroundChanged(TObject* Sender);
    void DrawNCArea(bool DrawToDC, HDC DC, HRGN Clip);
    static void PaintNCArea(HWND Wnd, HDC DC, LPARAM Dock);
    void ArrangeUnlocked();
    void PlaceBars(const std::vector<int>& NewPos, int ClientWidth, int ClientHeight);

    TDockPosition FPosition = dpTop;
    bool FAllowDrag = true;
    TDockBoundLines FBoundLines;
    std::unique_ptr<TBitmap> FBackground;
    std::unique_ptr<TBitmap> FBackgroundCache;
    bool FBackgroundTransparent = false;
    bool FBackgroundOnToolbars = true;
    bool FFixAlign = false;
    bool FLimitToOneRow = false;
    TDockState FState;
};

// ---- the bar ----

// The callbacks through which position data is saved and loaded.
using TLoadIntegerFunc = int (*)(const std::string& BarName, const std::string& EntryName,
                                 int Default, void* Context);
using TLoadStringFunc = std::string (*)(const std::string& BarName, const std::string& EntryName,
                                        const std::string& Default, void* Context);
using TSaveIntegerProc = void (*)(const std::string& BarName, const std::string& EntryName,
                                  int Value, void* Context);
using TSaveStringProc = void (*)(const std::string& BarName, const std::string& EntryName,
                                 const std::string& Value, void* Context);

// What a bar keeps about its own work in progress; the bar alone writes it.
struct TBarState {
    // Raised while the system itself (a dock's arrangement, a dock change) sets the bounds.
    int BoundsLockCount = 0;
    int ArrangeControlsLockCount = 0;
    bool ArrangeControlsPending = false;
    int MoveEventLockCount = 0;
    int HideLockCount = 0;
    bool InactiveCaption = false;
    bool SavedAtRunTime = false;
    // The frame totals of the last non-client calculation.
    int FrameWidth = 0;
    int FrameHeight = 0;
    bool CloseButtonPressed = false;
    // The orientation the bar was last laid out for, once it has had a parent.
    TDockType LastDockType = dtNotDocked;
    bool LastDockTypeValid = false;
};

// The base of toolbars and tool windows: docked on a TDockKel or floating in a hidden form.
class TCustomToolWindowKel : public TCustomControl {
public:
    explicit TCustomToolWindowKel(TComponent* AOwner);
    ~TCustomToolWindowKel() override;

    // ---- where the bar is ----
    TDockKel* DockedTo() const { return FDockedTo; }
    void SetDockedTo(TDockKel* Value);
    bool IsDocked() const { return FDockedTo != nullptr; }
    int DockRow() const { return FDockRow; }
    void SetDockRow(int Value);
    int DockPos() const { return FDockPos; }
    void SetDockPos(int Value);
    TDockKel* DefaultDock() const { return FDefaultDock; }
    void SetDefaultDock(TDockKel* Value);
    TDockKel* LastDock() const { return FLastDock; }
    void SetLastDock(TDockKel* Value);
    bool UseLastDock() const { return FUseLastDock; }
    void SetUseLastDock(bool Value);
    TPoint FloatPosition() const { return FFloatPosition; }
    void SetFloatPosition(TPoint Value) { FFloatPosition = Value; }
    TFloatingWindowParent* FloatParent() const { return FFloatParent; }
    // Further forms whose docks the bar may be dropped on; nil while there are none.
    const TList<TCustomForm>* ExtraDockForms() const { return FExtraDockForms.get(); }
    void AddDockForm(TCustomForm* Form);
    void RemoveDockForm(TCustomForm* Form);

    // ---- options ----
    bool ActivateParent() const { return FActivateParent; }
    void SetActivateParent(bool Value) { FActivateParent = Value; }
    bool HideWhenInactive() const { return FHideWhenInactive; }
    void SetHideWhenInactive(bool Value) { FHideWhenInactive = Value; }
    bool CloseButton() const { return FCloseButton; }
    void SetCloseButton(bool Value);
    bool CloseButtonWhenDocked() const { return FCloseButtonWhenDocked; }
    void SetCloseButtonWhenDocked(bool Value);
    bool FullSize() const { return FFullSize; }
    void SetFullSize(bool Value);
    bool Resizable() const { return FResizable; }
    void SetResizable(bool Value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TToolWindowDockMode DockMode() const { return FDockMode; }
    void SetDockMode(TToolWindowDockMode Value) { FDockMode = Value; }
    TDragHandleStyle DragHandleStyle() const { return FDragHandleStyle; }
    void SetDragHandleStyle(TDragHandleStyle Value);
    TDockableTo DockableTo() const { return FDockableTo; }
    void SetDockableTo(TDockableTo Value) { FDockableTo = Value; }
    TToolWindowFloatingMode FloatingMode() const { return FFloatingMode; }
    void SetFloatingMode(TToolWindowFloatingMode Value);
    TToolbarKelVersion Version() const { return KelVersionText; }
    void SetVersion(const TToolbarKelVersion&) {}

    // Filled once, by GetParams, when first needed after construction (a constructor cannot
    // reach the subclass's GetParams).
    const TToolWindowParams& Params() const;

    // The bar's state, read-only: for tests, diagnostics and subclasses that tell the
    // system's own bounds changes from the application's.
    const TBarState& State() const { return FState; }

    // ---- arrangement ----
    void BeginUpdate() { ++FState.ArrangeControlsLockCount; }
    void EndUpdate();
    void ArrangeControls();
    // What a click on the close button does: OnCloseQuery may refuse, else the bar hides and
    // OnClose follows.
    void CloseByButton();
    // Takes where its dock's arrangement puts the bar: the row and position without arranging
    // again, and the bounds, when given, as the system's own change.
    void TakeDockPlacement(const TDockPlacement& Placement);

    // ---- frame geometry ----
    void AddDockedNCAreaToSize(TPoint& Size, bool LeftRight) const;
    TPoint GetFloatingBorderSize() const;
    void GetFloatingNCArea(TPoint& TopLeft, TPoint& BottomRight) const;
    void AddFloatingNCAreaToSize(TPoint& Size) const;
    TFrameOptions FrameOptions() const;

    // ---- visibility and place on screen ----
    void UpdateVisibility();
    void MoveOnScreen(bool OnlyIfFullyOffscreen);

    // ---- moving with the mouse ----
    // XORs NewRect's outline onto DC and OldRect's off it (either may be nil): one pixel thick
    // when docking, else as thick as the floating border.
    void DrawDraggingOutline(HDC DC, const TRect* NewRect, const TRect* OldRect, bool NewDocking,
                             bool OldDocking) const;

    // ---- deferred frame painting ----
    void InvalidateDockedNCArea();

    // ---- operations of the subclasses ----
    // The bar's client thickness across a row of a dock of this type.
    virtual void GetBarSize(int& ASize, TDockType DockType) = 0;
    virtual void GetMinimumSize(int& AClientWidth, int& AClientHeight) = 0;
    // Lays out the children for DockingTo (nil: floating), moving them when CanMoveControls,
    // and answers the client size they need.
    virtual TPoint OrderControls(bool CanMoveControls, TDockType WrapDockType,
                                 TDockKel* DockingTo) = 0;
    virtual void ResizeBegin(TToolWindowSizeHandle SizeHandle);
    virtual void ResizeEnd(bool Accept);
    virtual void ResizeTrack(TRect& Rect, const TRect& OrigRect);
    virtual void DoneReadingPositionData(TLoadIntegerFunc ReadInt, TLoadStringFunc ReadString,
                                         void* Context);
    virtual void ReadPositionData(TLoadIntegerFunc ReadInt, TLoadStringFunc ReadString,
                                  void* Context);
    virtual void WritePositionData(TSaveIntegerProc WriteInt, TSaveStringProc WriteString,
                                   void* Context);
    // Takes the keyboard (the focus goes to its first control that has a tab stop); false
    // when nothing in it can take it.
    virtual bool EnterFromKeyboard();

    void SetParent(TWinControl* AParent) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // A floating bar is streamed as a component of its form, not of its hidden parent.
    bool HasParent() const override;
    TComponent* GetParentComponent() const override;
    void Loaded() override;
    void DefineProperties(TFiler* Filer) override;
    void Dispatch(TMessage& Message) override;
    // The dock's background palette while the bar shows that background.
    HPALETTE GetPalette() override;
    bool PaletteChanged(bool Foreground) override;

    TNotifyEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnDockChanged;
    TNotifyEvent OnDockChanging;
    TDockChangingExEvent OnDockChangingEx;
    TDockChangingExEvent OnDockChangingHidden;
    TNotifyEvent OnMove;
    TNotifyEvent OnRecreated;
    TNotifyEvent OnRecreating;
    TNotifyEvent OnVisibleChanged;

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    // Told before a size change that does not come from the system.
    virtual void SizeChanging(int AWidth, int AHeight);
    virtual void DoDockChangingHidden(TDockKel* DockingTo);
    virtual void DoMove();
    virtual void GetParams(TToolWindowParams& AParams);
    virtual void InitializeOrdering();
    // A child the bar's own mouse handling looks through (a separator).
    virtual bool ChildControlTransparent(TControl* Ctl);

    void InvalidateFloatingNCArea(TToolWindowNCRedrawWhat RedrawWhat);
    void CustomArrangeControls(TDockType DockType, TDockKel* DockingTo, bool Resize);
    void GetDockRowSize(int& AHeight);
    void GetDockedNCArea(TPoint& TopLeft, TPoint& BottomRight, bool LeftRight) const;
    void ValidateDockedNCArea();
    TToolWindowNCRedrawWhat ValidateFloatingNCArea();
    bool GetShowingState();
    void UpdateTopmostFlag();
    void SetInactiveCaption(bool Value);
    // Runs the modal move that a left press at InitX, InitY (client coordinates, possibly
    // outside the client area: the drag handle and the caption lie there) starts.
    void BeginMoving(int InitX, int InitY);
    // Runs the modal sizing of a floating bar by the given edge or corner.
    void BeginSizing(TToolWindowSizeHandle SizeHandle);

    bool IsLastDockStored() const;
    void Moved();
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void CreateParams(TCreateParams& Params) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WMNCHitTest(TWMNCHitTest& Message) override;
    void WMNCLButtonDown(TWMNCLButtonDown& Message) override;
    // OnResize comes from WMSize alone.
    void Resize() override {}
    void WMMove(TWMMove& Message) override;
    void WMSize(TWMSize& Message) override;
    void WMClose(TWMClose& Message) override;
    void WMGetMinMaxInfo(TWMGetMinMaxInfo& Message) override;
    void WMActivate(TWMActivate& Message) override;
    void WMMouseActivate(TWMMouseActivate& Message) override;
    void WMEnable(TWMEnable& Message) override;
    void WMNCCalcSize(TWMNCCalcSize& Message) override;
    void WMNCPaint(TWMNCPaint& Message) override;
    void WMPrint(TWMPrint& Message) override;
    void WMPrintClient(TWMPrintClient& Message) override;
    void CMShowingChanged(TMessage& Message) override;
    void CMVisibleChanged(TMessage& Message) override;
    void CMColorChanged(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override;
    // While the keyboard is in the bar: Ctrl+Tab goes to the next bar, Ctrl+Shift+Tab to the
    // previous one, Escape back where the focus was.
    void CMChildKey(TMessage& Message) override;
    // A floating bar's title bar: its caption and close button (Kel/BarAccessible.cpp).
    void WMGetObject(TMessage& Message) override;
    virtual void WMKelPaintDockedNCArea(TMessage& Message);
    virtual void WMKelPaintFloatingNCArea(TMessage& Message);
    virtual void WMKelPlaceAboveOwner(TMessage& Message);

    void DrawDockedNCArea(bool DrawToDC, HDC DC, HRGN Clip);
    void DrawFloatingNCArea(bool DrawToDC, HDC DC, HRGN Clip, TToolWindowNCRedrawWhat RedrawWhat);

private:
    // Keeps FloatingToolWindows in step with the parent; a floating bar goes to FloatPosition.
    void UpdateFloatingList();
    // A press at X, Y that belongs to a child control rather than to the bar.
    bool PressOnChild(int X, int Y);
    // A double click: floats a docked bar, docks a floating one where it last was.
    void ToggleDocking();
    // Puts the bar where a move released it: on Dock at Outline, or floating there.
    void ApplyMove(TDockKel* Dock, const TRect& Outline);
    void TrackCloseButton();
    void RemoveFromFloatingList();
    void DrawCaptionFallback(HDC DC, TRect R);
    static void PaintNCArea(HWND Wnd, HDC DC, LPARAM Bar);

    int FDockPos = -1;
    int FDockRow = 0;
    TDockKel* FDockedTo = nullptr;
    TDockKel* FDefaultDock = nullptr;
    TDockKel* FLastDock = nullptr;
    bool FActivateParent = true;
    bool FHideWhenInactive = true;
    bool FCloseButton = true;
    bool FCloseButtonWhenDocked = false;
    bool FFullSize = false;
    bool FResizable = true;
    bool FShowCaption = true;
    bool FUseLastDock = true;
    TBorderStyle FBorderStyle = bsSingle;
    TToolWindowDockMode FDockMode = dmCanFloat;
    TDragHandleStyle FDragHandleStyle = dhDouble;
    TDockableTo FDockableTo{dpTop, dpBottom, dpLeft, dpRight};
    TToolWindowFloatingMode FFloatingMode = fmOnTopOfParentForm;
    mutable TToolWindowParams FParams;
    mutable bool FParamsFilled = false;
    TPoint FFloatPosition;
    std::unique_ptr<TList<TCustomForm>> FExtraDockForms;
    // Owned; a form of the library, so a plain pointer that the parent change frees.
    TFloatingWindowParent* FFloatParent = nullptr;
    TBarState FState;
};

void ToolWindowHookProc(THookProcCode Code, HWND Wnd, WPARAM WParam, LPARAM LParam);

// The caption band of a floating bar; AdjustForBorder gives window coordinates.
TRect CaptionBandRect(const TCustomToolWindowKel* ToolWindow, bool AdjustForBorder,
                      bool MinusCloseButton);
TRect FloatingCloseRect(const TCustomToolWindowKel* ToolWindow, bool AdjustForBorder);
TRect DockedCloseRect(const TCustomToolWindowKel* ToolWindow, bool LeftRight);

// Private messages a bar posts to itself to paint its frame later, once per burst.
inline constexpr UINT WM_KELPAINTDOCKEDNCAREA = 6063;
inline constexpr UINT WM_KELPAINTFLOATINGNCAREA = 6064;
// Posted to a floating bar whose form is being activated: it goes above the form once the
// activation has finished moving windows.
inline constexpr UINT WM_KELPLACEABOVEOWNER = 6065;
// Posted by the accessible close button: the bar closes as by a click on it.
inline constexpr UINT WM_KELCLOSEBYBUTTON = 6067;

// ---- the keyboard in a form's bars ----

// The bars of Form that the keyboard visits, in order: the docked bars dock by dock (top,
// bottom, left, right; docks of a side in the form's order), row by row and along each row,
// then the form's floating bars; shown bars only.
std::vector<TCustomToolWindowKel*> KeyboardBarsOf(TCustomForm* Form);
// Moves the keyboard into the first of Form's bars that takes it, remembering the window that
// had the focus; false when no bar takes it.
bool EnterBarsFromKeyboard(TCustomForm* Form);
// Moves the keyboard from Bar to the next (or previous) bar of its form that takes it,
// wrapping; it stays in Bar when no other does.
void CycleKeyboardBar(TCustomToolWindowKel* Bar, bool Forward);
// The bar the keyboard was moved into last; nil once it has left the bars.
TCustomToolWindowKel* KeyboardBar();
// The focus goes back to the window that had it before the keyboard entered the bars (the
// form when that window is gone).
void LeaveKeyboardBars();
// The keyboard has left Bar some other way (the mouse, another window): nothing to give back.
void KeyboardLeftBar(const TCustomToolWindowKel* Bar);

// ---- saved layouts ----

// Writes, for every bar the form owns, the entries "Rev", "Visible", "DockedTo", "LastDock",
// "DockRow", "DockPos", "FloatLeft", "FloatTop" and the bar's own (WritePositionData).
void CustomSaveToolbarPositions(TCustomForm* Form, TSaveIntegerProc WriteInt,
                                TSaveStringProc WriteString, void* Context);
// Puts every bar the form owns back where its entries say, with every dock of the form held
// in BeginUpdate until all are placed. Bars without entries, of another revision or naming a
// dock the form does not have stay as they are; values out of any sensible range are brought
// into it, and a floating bar that would be off every monitor is moved onto one.
void CustomLoadToolbarPositions(TCustomForm* Form, TLoadIntegerFunc ReadInt,
                                TLoadStringFunc ReadString, void* Context);

// The context the INI front ends hand to the callbacks: a section per bar, named
// SectionPrefix + the bar's Name.
struct TIniReadWriteData {
    TIniFile* IniFile;
    std::string SectionPrefix;
};
void IniSaveToolbarPositions(TCustomForm* Form, const std::string& FileName,
                             const std::string& SectionPrefix);
void IniLoadToolbarPositions(TCustomForm* Form, const std::string& FileName,
                             const std::string& SectionPrefix);

// A subkey per bar below Key (created when missing, for loading too), under RootKey or
// HKEY_CURRENT_USER.
void RegSaveToolbarPositions(TCustomForm* Form, const std::string& Key);
void RegLoadToolbarPositions(TCustomForm* Form, const std::string& Key);
void RegSaveToolbarPositionsEx(TCustomForm* Form, HKEY RootKey, const std::string& Key);
void RegLoadToolbarPositionsEx(TCustomForm* Form, HKEY RootKey, const std::string& Key);

// Form text names the dock: every program that includes this header registers them for
// streaming at start-up, also when it compiles the units in and no code of its own names them.
bool RegisterKelClasses();
namespace {
[[maybe_unused]] const bool KelClassesDone = RegisterKelClasses();
} // namespace

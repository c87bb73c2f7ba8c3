#pragma once
// Docks along the edges of a form and the tool windows (bars) they hold in numbered rows.
#include "Kel/Types.h"
#include "KelCmn.h"
#include "KelVers.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <functional>
#include <memory>
#include <vector>

class TDockKel;
class TCustomToolWindowKel;

using TInsertRemoveEvent =
    std::function<void(TObject* Sender, bool Inserting, TCustomToolWindowKel* Bar)>;
using TRequestDockEvent =
    std::function<void(TObject* Sender, TCustomToolWindowKel* Bar, bool& Accept)>;
using TDockChangingExEvent = std::function<void(TObject* Sender, TDockKel* DockingTo)>;

TDockType GetDockTypeOf(const TDockKel* Dock);
// The form a bar belongs to: the outermost form above it, or, for a floating bar, the form its
// hidden floating parent stands for. Nil when there is none.
TCustomForm* GetToolWindowParentForm(const TCustomToolWindowKel* ToolWindow);
// As GetToolWindowParentForm, but a bar without a form is an EInvalidOperation.
TCustomForm* ValidToolWindowParentForm(const TCustomToolWindowKel* ToolWindow);
// Makes a window recalculate and repaint its frame.
void UpdateFrame(HWND Wnd);

// The hidden form that parents a floating bar; ParentForm is the application's form it
// belongs to.
class TFloatingWindowParent : public TCustomForm {
public:
    explicit TFloatingWindowParent(TComponent* AOwner);
    TCustomForm* ParentForm() const { return FParentForm; }
    void SetParentForm(TCustomForm* Value) { FParentForm = Value; }

private:
    TCustomForm* FParentForm = nullptr;
};

// ---- the dock ----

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
    int GetToolbarCount() const { return FVisibleBarList.Count(); }
    TCustomToolWindowKel* GetToolbars(int Index) const { return FVisibleBarList.Get(Index); }

    // ---- arrangement ----
    void ArrangeToolbars(bool CommitPositions);
    void BeginUpdate() { ++FArrangeLockCount; }
    void EndUpdate();
    void ChangeDockList(bool Insert, TCustomToolWindowKel* Bar);
    void ToolbarVisibilityChanged(TCustomToolWindowKel* Bar, bool ForceRemove);
    // Resizes the dock while keeping the edge it is aligned to.
    void ChangeWidthHeight(int NewWidth, int NewHeight);

    // ---- state the bars and the drag loop read ----
    const TList<TCustomToolWindowKel>& BarList() const { return FBarList; }
    const TList<TCustomToolWindowKel>& VisibleBarList() const { return FVisibleBarList; }
    const std::vector<int>& RowSizeList() const { return FRowSizeList; }
    int ArrangeLockCount() const { return FArrangeLockCount; }
    bool ArrangePending() const { return FArrangePending; }
    bool CommitPending() const { return FCommitPending; }
    int BoundLinesWidth() const { return FBoundLinesWidth; }
    int BoundLinesHeight() const { return FBoundLinesHeight; }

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
    bool LimitToOneRow = false;
    bool GetLimitToOneRow() const { return LimitToOneRow; }
    void SetLimitToOneRow(bool Value) { LimitToOneRow = Value; }
    TBitmap* Background() const { return FBackground.get(); }
    void SetBackground(TBitmap* Value) { FBackground->Assign(Value); }
    bool BackgroundTransparent() const { return FBackgroundTransparent; }
    void SetBackgroundTransparent(bool Value);
    bool BackgroundOnToolbars() const { return FBackgroundOnToolbars; }
    void SetBackgroundOnToolbars(bool Value);
    TToolbarKelVersion GetVersion() const { return KelVersionText; }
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
    int FArrangeLockCount = 0;
    bool FArrangePending = false;
    bool FCommitPending = false;
    int FBoundLinesWidth = 0;
    int FBoundLinesHeight = 0;
    TList<TCustomToolWindowKel> FBarList;
    TList<TCustomToolWindowKel> FVisibleBarList;
    std::vector<int> FRowSizeList;
};

// ---- the bar ----

// The base of toolbars and tool windows: docked on a TDockKel or floating in a hidden form.
class TCustomToolWindowKel : public TCustomControl {
public:
    explicit TCustomToolWindowKel(TComponent* AOwner);
    ~TCustomToolWindowKel() override;

    TDockKel* DockedTo() const { return FDockedTo; }
    void SetDockedTo(TDockKel* Value);
    bool IsDocked() const { return FDockedTo != nullptr; }
    int DockRow() const { return FDockRow; }
    void SetDockRow(int Value);
    int DockPos() const { return FDockPos; }
    void SetDockPos(int Value);
    bool FullSize() const { return FFullSize; }
    void SetFullSize(bool Value);
    bool UseLastDock() const { return FUseLastDock; }
    void SetUseLastDock(bool Value);
    TDockKel* LastDock() const { return FLastDock; }
    void SetLastDock(TDockKel* Value);
    int BoundsLockCount() const { return FBoundsLockCount; }
    // Raised while the system itself (a dock's arrangement) sets the bar's bounds.
    void LockBounds() { ++FBoundsLockCount; }
    void UnlockBounds() { --FBoundsLockCount; }
    TToolbarKelVersion GetVersion() const { return KelVersionText; }
    void SetVersion(const TToolbarKelVersion&) {}

    // The bar's client thickness across a row of a dock of this type.
    virtual void GetBarSize(int& ASize, TDockType DockType) = 0;

    void SetParent(TWinControl* AParent) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    TNotifyEvent OnDockChanged;
    TNotifyEvent OnVisibleChanged;

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    bool IsLastDockStored() const;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CMVisibleChanged(TMessage& Message) override;

private:
    friend class TDockKel;
    friend struct TDockBarAccess;

    TDockKel* FDockedTo = nullptr;
    TDockKel* FLastDock = nullptr;
    int FDockRow = 0;
    int FDockPos = -1;
    bool FFullSize = false;
    bool FUseLastDock = true;
    int FBoundsLockCount = 0;
};

#pragma once
// The vocabulary of the controls: alignment, style and state flags, shift states, cursors, the
// event types, drag and drop, hints and the window-creation parameters. Controls.h builds the
// control classes on it.
#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/Messages.h"

#include <windows.h>

#include <functional>
#include <string>

class TControl;
class TWinControl;
class TPopupMenu;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
// Which parts of a control run right to left: reading, alignment and the scroll bar.
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
// What the input method does while a windowed control has the focus.
enum TImeMode {
    imDisable,
    imClose,
    imOpen,
    imDontCare,
    imSAlpha,
    imAlpha,
    imHira,
    imSKata,
    imKata,
    imChinese,
    imSHanguel,
    imHanguel
};
using TAlignSet = TSet<TAlign>;

enum TControlStyleFlag {
    csAcceptsControls,
    csCaptureMouse,
    csDesignInteractive,
    csClickEvents,
    csFramed,
    csSetCaption,
    csOpaque,
    csDoubleClicks,
    csFixedWidth,
    csFixedHeight,
    csNoDesignVisible,
    csReplicatable,
    csNoStdEvents,
    csDisplayDragImage,
    csReflector,
    csActionClient,
    csMenuEvents
};
using TControlStyle = TSet<TControlStyleFlag>;

enum TControlStateFlag {
    csLButtonDown,
    csClicked,
    csPalette,
    csReadingState,
    csAlignmentNeeded,
    csFocusing,
    csCreating,
    csPaintCopy,
    csCustomPaint,
    csDestroyingHandle,
    csDocking
};
using TControlState = TSet<TControlStateFlag>;

enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Cursors: crDefault lets the control's parent decide; negative values are the system's shapes.
using TCursor = int;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;
const TIdentMap& CursorIdents();

using TWndMethod = std::function<void(TMessage& Message)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

// ---- drag and drop ----

enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
// What a CM_DRAG tells its target.
enum TDragMessage { dmDragEnter, dmDragLeave, dmDragMove, dmDragDrop };

// What is being dragged, and where the drag stands. The drag loop keeps the state; a control
// may hand its own object (a subclass) from OnStartDrag, which stays the control's.
class TDragObject : public TObject {
public:
    // The control the cursor is over, nil over no control of ours.
    TControl* DragTarget() const { return FDragTarget; }
    // The cursor on the screen, and in the target's client coordinates.
    TPoint DragPos() const { return FDragPos; }
    TPoint DragTargetPos() const { return FDragTargetPos; }
    // The drag is ending (Dropped: on a target that accepted it).
    bool Cancelling() const { return FCancelling; }
    bool Dropped() const { return FDropped; }
    // The cursor to show over a target at X, Y (screen) that accepts or refuses the drop.
    virtual TCursor GetDragCursor(bool Accepted, int X, int Y);
    // Told once the drag is over, before OnEndDrag: Target is nil unless it was dropped.
    virtual void Finished(TObject* Target, int X, int Y, bool Accepted);

    // The steps the drag loop takes the object through: the cursor came over Target (nil: no
    // control of ours) at Pos on the screen; it moved to Pos; the drag is ending; it has ended.
    void EnterTarget(TControl* Target, TPoint Pos);
    void MoveTo(TPoint Pos);
    void BeginEnd() { FCancelling = true; }
    void EndWith(bool Dropped) { FDropped = Dropped; }
    // A control going away is no longer the target (nor, for a control's object, the source).
    virtual void ControlDestroyed(const TControl* Control);

private:
    TControl* FDragTarget = nullptr;
    TPoint FDragPos;
    TPoint FDragTargetPos;
    bool FCancelling = false;
    bool FDropped = false;
};

// The object made for a control whose OnStartDrag hands none: targets see the control itself
// as the source, and the cursor is its DragCursor.
class TDragControlObject : public TDragObject {
public:
    explicit TDragControlObject(TControl* AControl) : FControl(AControl) {}
    TControl* Control() const { return FControl; }
    TCursor GetDragCursor(bool Accepted, int X, int Y) override;
    void ControlDestroyed(const TControl* AControl) override;

private:
    TControl* FControl;
};

// The LParam of CM_DRAG. Pos is on the screen; Source is the drag object.
struct TDragRec {
    TPoint Pos;
    TDragObject* Source = nullptr;
    TControl* Target = nullptr;
};

struct TCMDrag : TMessageView {
    explicit TCMDrag(TMessage& M)
        : TMessageView(M), DragMessage(static_cast<TDragMessage>(M.WParam)),
          DragRec(reinterpret_cast<TDragRec*>(M.LParam)) {}
    const TDragMessage DragMessage;
    TDragRec* const DragRec;
};

using TStartDragEvent = std::function<void(TObject* Sender, TDragObject*& DragObject)>;
// Source is the dragged control, or the drag object when the control handed its own.
using TDragOverEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y,
                                          TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
// Target is the control dropped on, nil when the drag was refused or cancelled.
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;

// Ends the drag that is running, as refused.
void CancelDrag();

// ---- hints ----

// A control's Hint is "short|long": the short part is shown in the hint window, the long one
// goes to Application->Hint. Without a bar both are the whole text.
std::string GetShortHint(const std::string& Hint);
std::string GetLongHint(const std::string& Hint);
// The hint of Control, or of the nearest parent that has one.
std::string GetHint(const TControl* Control);

// What the application is about to show; CM_HINTSHOW (LParam) lets the hint control change it,
// and a non-zero result keeps the hint from showing.
struct THintInfo {
    TControl* HintControl = nullptr;
    // The top-left corner of the hint window on the screen.
    TPoint HintPos;
    int HintMaxWidth = 0;
    TColor HintColor = clInfoBk;
    // Client coordinates of HintControl: the hint stays while the mouse stays in CursorRect.
    TRect CursorRect;
    TPoint CursorPos;
    // Milliseconds until the hint goes by itself; 0: never.
    int HideTimeout = 0;
    std::string HintStr;
};

struct TCMHintShow : TMessageView {
    explicit TCMHintShow(TMessage& M)
        : TMessageView(M), HintInfo(reinterpret_cast<THintInfo*>(M.LParam)) {}
    THintInfo* const HintInfo;
};

TShiftState KeysToShiftState(WPARAM Keys);       // MK_ flags of a mouse message
TShiftState KeyDataToShiftState(LPARAM KeyData); // key data of a keyboard message
// Moves the drawing origin of DC so that drawing at (0, 0) lands at (DX, DY) of the old origin.
void MoveWindowOrg(HDC DC, int DX, int DY);

// Prints Child (or a window Parent owns) through WM_PRINT with Flags into DC, which holds
// Parent's picture with its origin at Parent's client origin: at the child's place there,
// clipped to the child.
void PrintChildWindow(HWND Parent, HWND Child, HDC DC, LPARAM Flags);

// What CreateWnd makes a window from; CreateParams fills it and subclasses change it.
struct TCreateParams {
    std::string Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    HWND WndParent = nullptr;
    void* Param = nullptr;
    // lpfnWndProc is the default procedure the window's unhandled messages go to;
    // lpszClassName is ignored in favour of WinClassName.
    WNDCLASSA WindowClass{};
    std::string WinClassName;
};

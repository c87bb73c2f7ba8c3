#pragma once
// Controls: the visual component classes over Win32 windows. Windowed controls own an HWND made
// on demand; graphic controls have none and live in their parent's window, which paints them and
// hands them its mouse messages.
#include "vcl/Classes.h"
#include "vcl/ControlTypes.h"
#include "vcl/GdiGuards.h"
#include "vcl/Graphics.h"
#include "vcl/Messages.h"
#include "vcl/ModalResults.h"

#if VCL_EDITION >= 4
#include "vcl/ActnList.h"
#endif

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#if VCL_EDITION >= 4
namespace AlignLayout {
struct TAnchoring;
}

enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
// The anchors each alignment implies: the edges an aligned control keeps to.
extern const TAnchors AnchorAlign[6];

// Limits of a control's size; 0 means none.
class TSizeConstraints : public TPersistent {
public:
    explicit TSizeConstraints(TControl* Control) : FControl(Control) {}
    int MaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(int Value);
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int Value);
    int MinHeight() const { return FMinHeight; }
    void SetMinHeight(int Value);
    int MinWidth() const { return FMinWidth; }
    void SetMinWidth(int Value);
    void Assign(TPersistent* Source) override;
    TNotifyEvent OnChange;
    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    TPersistent* GetOwner() const override;

private:
    void Change();
    TControl* FControl;
    int FMaxHeight = 0;
    int FMaxWidth = 0;
    int FMinHeight = 0;
    int FMinWidth = 0;
};

class TControlActionLink;
// A control's GetActionLinkClass answers the factory of its link class.
using TControlActionLinkClass = TControlActionLink* (*)(TControl* AClient);
#endif

// ---- TControl ----

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    // Moves the control into AParent's children (nil takes it out). Raises EInvalidOperation
    // for the control itself.
    virtual void SetParent(TWinControl* AParent);
    // A control is streamed as a child of its parent.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;

    // ---- geometry (parent's client coordinates) ----
    int Left() const { return FLeft; }
    void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    int Top() const { return FTop; }
    void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    int Width() const { return FWidth; }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    int Height() const { return FHeight; }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
    TRect ClientRect() const { return GetClientRect(); }
    int ClientWidth() const { return GetClientRect().Width(); }
    void SetClientWidth(int Value);
    int ClientHeight() const { return GetClientRect().Height(); }
    void SetClientHeight(int Value);
    // The client area's top-left corner on the screen; EInvalidOperation without a parent
    // window to measure from.
    TPoint ClientOrigin() const { return GetClientOrigin(); }
    TPoint ClientToScreen(TPoint P) const;
    TPoint ScreenToClient(TPoint P) const;
    // The DPI the control is shown at: its top-level window's (Dpi.h), the system's before
    // there is one. Lengths documented at 96 DPI scale by it.
    virtual int CurrentDpi() const;

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);
#if VCL_EDITION >= 4
    TAnchors Anchors() const {
        return FAnchors;
    }
    void SetAnchors(TAnchors Value);
    // The anchors with the rules they keep, as the parent's alignment reads them.
    AlignLayout::TAnchoring Anchoring() const;
    TSizeConstraints* Constraints() const {
        return FConstraints.get();
    }
    void SetConstraints(TSizeConstraints* Value) {
        FConstraints->Assign(Value);
    }
#endif

    // ---- state ----
    bool Visible() const {
        return FVisible;
    }
    void SetVisible(bool Value);
    void Show();
    void Hide() {
        SetVisible(false);
    }
    bool Enabled() const {
        return FEnabled;
    }
    virtual void SetEnabled(bool Value);
    TColor Color() const {
        return FColor;
    }
    void SetColor(TColor Value);
    bool ParentColor() const {
        return FParentColor;
    }
    void SetParentColor(bool Value);
    TFont* Font() const {
        return FFont.get();
    }
    void SetFont(TFont* Value) {
        FFont->Assign(Value);
    }
    bool ParentFont() const {
        return FParentFont;
    }
    void SetParentFont(bool Value);
    // The control's text; windowed controls keep it in their window while it exists, and it
    // travels through WindowProc as WM_GETTEXT / WM_SETTEXT.
    std::string Caption() const {
        return GetText();
    }
    void SetCaption(const std::string& Value) {
        SetText(Value);
    }
    std::string Text() const {
        return GetText();
    }
    void SetText(const std::string& Value);
    bool ShowHint() const {
        return FShowHint;
    }
    void SetShowHint(bool Value);
    bool ParentShowHint() const {
        return FParentShowHint;
    }
    void SetParentShowHint(bool Value);
    TBiDiMode BiDiMode() const {
        return FBiDiMode;
    }
    void SetBiDiMode(TBiDiMode Value);
    bool ParentBiDiMode() const {
        return FParentBiDiMode;
    }
    void SetParentBiDiMode(bool Value);
    bool UseRightToLeftReading() const {
        return FBiDiMode != bdLeftToRight;
    }
    bool UseRightToLeftAlignment() const {
        return FBiDiMode == bdRightToLeft;
    }
    bool UseRightToLeftScrollBar() const {
        return FBiDiMode == bdRightToLeft || FBiDiMode == bdRightToLeftNoAlign;
    }
    const std::string& Hint() const {
        return FHint;
    }
    void SetHint(const std::string& Value) {
        FHint = Value;
    }
    TPopupMenu* PopupMenu() const {
        return FPopupMenu;
    }
    void SetPopupMenu(TPopupMenu* Value);
    TCursor Cursor() const {
        return FCursor;
    }
    void SetCursor(TCursor Value);
    // dmAutomatic: a left press starts a drag (BeginDrag without Immediate).
    TDragMode DragMode() const {
        return FDragMode;
    }
    void SetDragMode(TDragMode Value) {
        FDragMode = Value;
    }
    // The cursor of a drag of this control over a target that accepts it.
    TCursor DragCursor() const {
        return FDragCursor;
    }
    void SetDragCursor(TCursor Value) {
        FDragCursor = Value;
    }
    TControlStyle ControlStyle() const {
        return FControlStyle;
    }
    void SetControlStyle(TControlStyle Value) {
        FControlStyle = Value;
    }
    TControlState ControlState() const {
        return FControlState;
    }
    void SetControlState(TControlState Value) {
        FControlState = Value;
    }
    bool MouseCapture() const;
    void SetMouseCapture(bool Value);
    virtual HPALETTE GetPalette() {
        return nullptr;
    }

    // ---- painting ----
    virtual void Invalidate();
    virtual void Update();
    virtual void Repaint();
    void Refresh() {
        Repaint();
    }
    void BringToFront() {
        SetZOrder(true);
    }
    void SendToBack() {
        SetZOrder(false);
    }

    // ---- messages ----
    // Sends a message through WindowProc and returns its result.
    LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    // The entry of every message: WndProc unless replaced. A component that replaces it keeps
    // the previous value, passes on what it does not consume, and puts it back when it goes.
    const TWndMethod& WindowProc() const {
        return FWindowProc;
    }
    void SetWindowProc(TWndMethod Value);
    // Common preprocessing (mouse state, double clicks), then Dispatch.
    virtual void WndProc(TMessage& Message);
    // Calls the message's handler (WM..., CM... below) or DefaultHandler. A subclass with
    // handlers of its own overrides it and passes unknown messages to the inherited one.
    virtual void Dispatch(TMessage& Message);
    // Where unhandled messages end: the window's default procedure for windowed controls; the
    // text messages for graphic ones.
    virtual void DefaultHandler(TMessage& Message);
    // A device context for painting the control, clipped to it; WindowHandle receives the
    // window it belongs to. Released by the caller with ReleaseDC.
    virtual HDC GetDeviceContext(HWND& WindowHandle);

#if VCL_EDITION >= 4
    TBasicAction* Action() const;
    void SetAction(TBasicAction* Value);
    TControlActionLink* ActionLink() const {
        return FActionLink.get();
    }
#endif

    // ---- drag and drop ----
    // Drags the control in a modal loop that holds the capture: releasing the left button
    // drops it on the control below if that accepts it; Escape or the right button cancel.
    // Without Immediate the drag begins once the mouse has moved Threshold pixels
    // (Mouse->DragThreshold when negative). EInvalidOperation for a form; nothing while another
    // drag runs.
    void BeginDrag(bool Immediate, int Threshold = -1);
    // Ends this control's drag: dropped where the cursor is (Drop) or cancelled.
    void EndDrag(bool Drop);
    bool Dragging() const;
    // Source (the dragged control or its drag object) was dropped at X, Y: OnDragDrop.
    virtual void DragDrop(TObject* Source, int X, int Y);

    // ---- what the parent asks of its children ----
    // The child's half of the parent link, which follows the parent's list of children (its
    // InsertControl and RemoveControl call it): Parent becomes the parent when it lists the
    // control, and the parent goes when it no longer lists it; anything else changes nothing.
    void ParentListChanged(TWinControl* Parent);
    // Bounds the parent's alignment gives the control: its anchors keep the rules they had.
    void SetAlignedBounds(const TRect& R);
    // Sends the CM_PARENT...CHANGED notifications that make the control take what it
    // inherits from its parent.
    void InheritParentAttributes();
    // Invalidates the control's area in its parent.
    virtual void InvalidateControl(bool IsVisible, bool IsOpaque);
    // Realizes the palette GetPalette answers, in the foreground or the background, and
    // repaints when the colours it maps to changed. True when there was a palette to realize.
    virtual bool PaletteChanged(bool Foreground);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnResize;
    TStartDragEvent OnStartDrag;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;

    void SetName(const std::string& NewName) override;
    void Loaded() override;
    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override {
        return ClassProperties();
    }

protected:
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void Resize();
    // The drag begins: OnStartDrag may hand a drag object of its own.
    virtual void DoStartDrag(TDragObject*& DragObject);
    // Whether Source may be dropped at X, Y: refused unless OnDragOver accepts it.
    virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
    virtual void DoEndDrag(TObject* Target, int X, int Y);
    virtual std::string GetText() const;
    virtual TRect GetClientRect() const;
    virtual TPoint GetClientOrigin() const;
    // Records bounds the system reports, without moving the window again.
    virtual void UpdateBoundsRect(const TRect& R);
    // Asks the parent to align its children again because this one changed.
    virtual void RequestAlign();
    // Told before Visible changes; may raise to refuse.
    virtual void VisibleChanging() {}
    virtual void SetZOrder(bool TopMost);
    void SetZOrderPosition(int Position);
    // Cancels the mouse modes of the other controls of the form (capture, tracking).
    void SendCancelMode(TControl* Sender);
    void Notification(TComponent* AComponent, TOperation Operation) override;
#if VCL_EDITION >= 4
    // The action's properties changed (or it was just assigned, with CheckDefaults: then only
    // properties still at their defaults are taken).
    virtual void ActionChange(TObject* Sender, bool CheckDefaults);
    virtual TControlActionLinkClass GetActionLinkClass() const;
    // An action takes the control's caption, enabled state, hint, visibility and OnClick.
    void AssignTo(TPersistent* Dest) override;
    // Lets a control veto or adjust a new size, after the constraints.
    virtual bool CanResize(int& NewWidth, int& NewHeight);
    virtual void ConstrainedResize(int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight);
    void UpdateAnchorRules();
    bool IsAnchorsStored() const;
    bool IsCaptionStored() const;
    bool IsEnabledStored() const;
    bool IsHintStored() const;
    bool IsVisibleStored() const;
#endif
    // Applies the constraints; false when the size is refused.
    bool CheckNewSize(int& NewWidth, int& NewHeight);
    // The text the control keeps while no window holds it: a windowed control's window takes
    // it over when it is made and hands it back as it goes.
    const std::string& KeptText() const {
        return FText;
    }
    void HandTextToWindow() {
        FText.clear();
    }
    void TakeTextFromWindow(std::string Text) {
        FText = std::move(Text);
    }
    // For a control made hidden (a form), from its constructor: Visible starts false.
    void StartHidden() {
        FVisible = false;
    }

    // ---- handlers of the messages a control receives (through its parent for graphic ones) ----
    virtual void WMLButtonDown(TWMLButtonDown& Message);
    virtual void WMRButtonDown(TWMRButtonDown& Message);
    virtual void WMMButtonDown(TWMMButtonDown& Message);
    virtual void WMLButtonDblClk(TWMLButtonDblClk& Message);
    virtual void WMRButtonDblClk(TWMRButtonDblClk& Message);
    virtual void WMMButtonDblClk(TWMMButtonDblClk& Message);
    virtual void WMLButtonUp(TWMLButtonUp& Message);
    virtual void WMRButtonUp(TWMRButtonUp& Message);
    virtual void WMMButtonUp(TWMMButtonUp& Message);
    virtual void WMMouseMove(TWMMouseMove& Message);
    virtual void WMCancelMode(TWMCancelMode& Message);
    virtual void WMWindowPosChanged(TWMWindowPosChanged& Message);
    virtual void WMContextMenu(TWMContextMenu& Message);
    virtual void CMEnabledChanged(TMessage& Message);
    virtual void CMVisibleChanged(TMessage& Message);
    virtual void CMColorChanged(TMessage& Message);
    virtual void CMFontChanged(TMessage& Message);
    virtual void CMTextChanged(TMessage& Message);
    virtual void CMCursorChanged(TMessage& Message);
    virtual void CMParentColorChanged(TMessage& Message);
    virtual void CMParentFontChanged(TMessage& Message);
    virtual void CMParentShowHintChanged(TMessage& Message);
    virtual void CMShowHintChanged(TMessage& Message);
    virtual void CMBiDiModeChanged(TMessage& Message);
    virtual void CMParentBiDiModeChanged(TMessage& Message);
    bool IsBiDiModeStored() const {
        return !FParentBiDiMode;
    }
    virtual void CMSysColorChange(TMessage& Message);
    // The control is now shown at another DPI: metrics, fonts and images it keeps are stale.
    virtual void CMDpiChanged(TMessage& Message);
    virtual void CMMouseEnter(TMessage& Message);
    virtual void CMMouseLeave(TMessage& Message);
    virtual void CMHitTest(TCMHitTest& Message);
    virtual void CMDialogKey(TCMDialogKey& Message);
    virtual void CMDialogChar(TCMDialogChar& Message);
    virtual void CMCancelMode(TCMCancelMode& Message);
    // Enter, move and leave ask DragOver (Result: accepted); a drop calls DragDrop.
    virtual void CMDrag(TCMDrag& Message);
    // The hint is about to show; the default lets it.
    virtual void CMHintShow(TCMHintShow& Message);

private:
    void DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift);
    void DoMouseUp(TWMMouse& Message, TMouseButton Button);
    void FontChanged(TObject* Sender);
    bool IsColorStored() const {
        return !FParentColor;
    }
    bool IsFontStored() const {
        return !FParentFont;
    }
    bool IsShowHintStored() const {
        return !FParentShowHint;
    }
#if VCL_EDITION >= 4
    void DoActionChange(TObject* Sender);
#endif

    TWinControl* FParent = nullptr;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    TAlign FAlign = alNone;
    bool FVisible = true;
    bool FEnabled = true;
    TColor FColor = clWindow;
    bool FParentColor = true;
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
    std::string FText;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TBiDiMode FBiDiMode = bdLeftToRight;
    bool FParentBiDiMode = true;
    std::string FHint;
    TPopupMenu* FPopupMenu = nullptr;
    TCursor FCursor = crDefault;
    TDragMode FDragMode = dmManual;
    TCursor FDragCursor = crDrag;
    TControlStyle FControlStyle;
    TControlState FControlState;
    TWndMethod FWindowProc;
#if VCL_EDITION >= 4
    TAnchors FAnchors{akLeft, akTop};
    TPoint FAnchorRules;
    TPoint FOriginalParentSize;
    bool FAnchorMove = false;
    std::unique_ptr<TSizeConstraints> FConstraints;
    std::unique_ptr<TControlActionLink> FActionLink;
#endif
};

// ---- TWinControl ----

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    // Destroys the window, then the child controls (whoever owns them).
    ~TWinControl() override;

    // The window, created (with those of the parents) when first asked for.
    HWND Handle() { return GetHandle(); }
    HWND GetHandle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded();
    // Lets a control without a parent control live in a window of somebody else's.
    HWND ParentWindow() const { return FParentWindow; }
    void SetParentWindow(HWND Value);
    // Makes the window anew with the current CreateParams, keeping children and state; a
    // control not showing gets its window when it is next needed.
    void RecreateWnd();

    // Children: graphic controls first, then windowed ones, each in z order from the bottom.
    int ControlCount() const { return FControls.Count() + FWinControls.Count(); }
    TControl* Controls(int Index) const;
    bool ContainsControl(const TControl* Control) const;
    // The topmost visible child at Pos (client coordinates) that accepts the point.
    TControl* ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls = false);
    virtual void InsertControl(TControl* AControl);
    virtual void RemoveControl(TControl* AControl);
    // Puts a graphic child at Position (clamped) in the z order of the graphic children;
    // false when it is none of them or is there already.
    bool MoveGraphicChild(TControl* AControl, int Position);
    // Aligns the children again because AControl (nil: any) changed.
    void AlignControl(TControl* AControl);
    // Makes AControl show: a form shows itself with it.
    virtual void ShowControl(TControl* AControl);
    // Paints the visible graphic children from First (all when nil) into DC.
    void PaintControls(HDC DC, TControl* First);
    // Sends Message to every child until one answers it (non-zero Result).
    void Broadcast(TMessage& Message);
    // Sends Msg with this control's properties to every child (CM_PARENT...CHANGED).
    void NotifyControls(UINT Msg);

    void DisableAlign() { ++FAlignLevel; }
    void EnableAlign();
    bool AlignDisabled() const { return FAlignLevel != 0; }
    void Realign() { AlignControl(nullptr); }

    int CurrentDpi() const override;

    // Visible, with all its parents, and with a window.
    bool Showing() const { return FShowing; }
    bool Focused() const;
    virtual bool CanFocus() const;
    virtual void SetFocus();
    int TabOrder() const;
    void SetTabOrder(int Value);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value);
    bool Ctl3D() const { return FCtl3D; }
    // Sunken 3-D edges instead of flat lines, where the control draws an edge.
    void SetCtl3D(bool Value);
    bool ParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool Value);
    TImeMode ImeMode() const { return FImeMode; }
    // Applied when the control takes the focus.
    void SetImeMode(TImeMode Value) { FImeMode = Value; }
    // The keyboard layout (by its input method's description) activated with the focus;
    // empty, or a name this machine does not have, leaves the layout as it is.
    const std::string& ImeName() const { return FImeName; }
    void SetImeName(const std::string& Value) { FImeName = Value; }
    // The windowed descendants in tab order, depth first.
    void GetTabOrderList(TList<TWinControl>& List);
    TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                 bool CheckParent);
    void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

    TBrush* Brush() const { return FBrush.get(); }
    // The topic of the help file for this control; 0 asks the parent's.
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }
#if VCL_EDITION >= 4
    bool DoubleBuffered() const {
        return FDoubleBuffered;
    }
    void SetDoubleBuffered(bool Value) {
        FDoubleBuffered = Value;
    }
#endif

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Invalidate() override;
    void Update() override;
    void Repaint() override;
    HDC GetDeviceContext(HWND& WindowHandle) override;
    // Its own palette, then its children's from the top of the z order down; in the
    // foreground the first palette realized is the one.
    bool PaletteChanged(bool Foreground) override;
    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;
    void Loaded() override;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    // A typed character of one byte in the program's code page; one of several bytes comes as
    // WM_UNICHAR instead (the application's loop), which the edits take as text.
    TKeyPressEvent OnKeyPress;

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override {
        return ClassProperties();
    }

protected:
    // ---- window creation seams ----
    virtual void CreateParams(TCreateParams& Params);
    // Superclasses a system window class: its procedure becomes the default handler.
    void CreateSubClass(TCreateParams& Params, const char* ControlClassName);
    virtual void CreateWnd();
    virtual void CreateWindowHandle(const TCreateParams& Params);
    virtual void DestroyWnd();
    virtual void DestroyWindowHandle();
    virtual void CreateHandle();
    // Destroys the windows of this control and its children, keeping their state.
    void DestroyHandle();
    // The window procedure's entry: WindowProc, with exceptions handed to the application.
    void MainWndProc(TMessage& Message);
    // The window the messages go to by default (the superclassed system procedure, ...).
    WNDPROC DefWndProc() const {
        return FDefWndProc;
    }
    // The window as it is, without making one.
    HWND CurrentHandle() const {
        return FHandle;
    }
    // Takes Wnd, made by CreateWindowHandle, as the control's window, unless its first message
    // already bound one.
    void AdoptWindow(HWND Wnd);
    // The window Wnd is gone: the control forgets it (when it is still its own) and no longer
    // shows.
    void ForgetWindow(HWND Wnd);

    // ---- alignment seams ----
    // Positions the aligned (and anchored) children inside Rect, which shrinks to what remains.
    virtual void AlignControls(TControl* AControl, TRect& Rect);
    virtual void AdjustClientRect(TRect& Rect) {
        (void)Rect;
    }

    // ---- painting ----
    // Paints the client area into DC (the default window procedure's WM_PAINT with DC).
    virtual void PaintWindow(HDC DC);
    // The paint cycle: the window itself (outside opaque graphic children), then the
    // graphic children. A non-zero DC in the message paints there without BeginPaint.
    void PaintHandler(TWMPaint& Message);

    void UpdateControlState();
    void UpdateBounds();
    void SetZOrder(bool TopMost) override;
    TRect GetClientRect() const override;
    TPoint GetClientOrigin() const override;
    void RemoveFocus(bool Removing);

    // ---- keyboard ----
    virtual void KeyDown(WORD& Key, TShiftState Shift);
    virtual void KeyUp(WORD& Key, TShiftState Shift);
    virtual void KeyPress(char& Key);
    // True when the key was consumed (by the form's key preview or the event).
    bool DoKeyDown(TWMKey& Message);
    bool DoKeyUp(TWMKey& Message);
    bool DoKeyPress(TWMKey& Message);
    virtual void DoEnter();
    virtual void DoExit();

    // ---- handlers ----
    virtual void WMPaint(TWMPaint& Message);
    virtual void WMEraseBkgnd(TWMEraseBkgnd& Message);
    virtual void WMNCPaint(TWMNCPaint& Message);
    virtual void WMNCCalcSize(TWMNCCalcSize& Message);
    virtual void WMNCHitTest(TWMNCHitTest& Message);
    virtual void WMNCLButtonDown(TWMNCLButtonDown& Message);
    virtual void WMNCLButtonDblClk(TWMNCLButtonDblClk& Message);
    virtual void WMNCLButtonUp(TWMNCLButtonUp& Message);
    virtual void WMNCMouseMove(TWMNCMouseMove& Message);
    virtual void WMNCActivate(TWMNCActivate& Message);
    virtual void WMPrint(TWMPrint& Message);
    virtual void WMPrintClient(TWMPrintClient& Message);
    virtual void WMSize(TWMSize& Message);
    virtual void WMMove(TWMMove& Message);
    virtual void WMWindowPosChanging(TWMWindowPosChanging& Message);
    void WMWindowPosChanged(TWMWindowPosChanged& Message) override;
    virtual void WMGetMinMaxInfo(TWMGetMinMaxInfo& Message);
    virtual void WMActivate(TWMActivate& Message);
    virtual void WMMouseActivate(TWMMouseActivate& Message);
    virtual void WMEnable(TWMEnable& Message);
    virtual void WMClose(TWMClose& Message);
    virtual void WMShowWindow(TWMShowWindow& Message);
    virtual void WMSetCursor(TWMSetCursor& Message);
    // An accessibility client asks for an object (LParam: OBJID_CLIENT, ...); the system's
    // standard objects answer unless a control gives its own (vcl/Accessible.h).
    virtual void WMGetObject(TMessage& Message);
    // The part number of a graphic child (LParam) in this control's accessible object.
    virtual void CMAccessiblePart(TMessage& Message);
    virtual void WMSetFocus(TWMSetFocus& Message);
    virtual void WMKillFocus(TWMKillFocus& Message);
    virtual void WMKeyDown(TWMKeyDown& Message);
    virtual void WMKeyUp(TWMKeyUp& Message);
    virtual void WMSysKeyDown(TWMSysKeyDown& Message);
    virtual void WMSysKeyUp(TWMSysKeyUp& Message);
    virtual void WMChar(TWMChar& Message);
    virtual void WMCommand(TWMCommand& Message);
    virtual void WMNotify(TWMNotify& Message);
    virtual void WMCtlColor(TWMCtlColor& Message);
    virtual void WMDestroy(TWMDestroy& Message);
    virtual void WMNCDestroy(TWMNCDestroy& Message);
    // The system asks the window about to be activated to realize its palette; another
    // window's realization changed the system palette.
    virtual void WMQueryNewPalette(TMessage& Message);
    virtual void WMPaletteChanged(TMessage& Message);
    void WMContextMenu(TWMContextMenu& Message) override;
    virtual void CMShowingChanged(TMessage& Message);
    void CMVisibleChanged(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMColorChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CMShowHintChanged(TMessage& Message) override;
    void CMBiDiModeChanged(TMessage& Message) override;
    virtual void CMCtl3DChanged(TMessage& Message);
    virtual void CMParentCtl3DChanged(TMessage& Message);
    void CMSysColorChange(TMessage& Message) override;
    // Hands the change on to every child.
    void CMDpiChanged(TMessage& Message) override;
    // A top-level window moved to a monitor of another DPI: it takes the rectangle the system
    // suggests and tells its controls.
    virtual void WMDpiChanged(TWMDpiChanged& Message);
    void CMDialogKey(TCMDialogKey& Message) override;
    void CMDialogChar(TCMDialogChar& Message) override;
    virtual void CMControlListChange(TCMControlListChange& Message);
    virtual void CMControlChange(TCMControlChange& Message);
    virtual void CMFocusChanged(TCMFocusChanged& Message);
    virtual void CMRecreateWnd(TMessage& Message);
    virtual void CMInvalidate(TMessage& Message);
    virtual void CMWantSpecialKey(TCMWantSpecialKey& Message);
    virtual void CMChildKey(TMessage& Message);
    virtual void CMEnter(TMessage& Message);
    virtual void CMExit(TMessage& Message);
    virtual void CNKeyDown(TWMKeyDown& Message);
    virtual void CNKeyUp(TWMKeyUp& Message);
    virtual void CNChar(TWMChar& Message);
    virtual void CNSysKeyDown(TWMKeyDown& Message);
    virtual void CNSysChar(TWMChar& Message);
    // The reflected CTLCOLOR messages: the font colour and this control's brush.
    virtual void CNCtlColor(TWMCtlColor& Message);
#if VCL_EDITION >= 4
    void ActionChange(TObject* Sender, bool CheckDefaults) override;
    TControlActionLinkClass GetActionLinkClass() const override;
    bool IsHelpContextStored() const;
#endif
    bool IsCtl3DStored() const { return !FParentCtl3D; }

private:
    static LRESULT CALLBACK InitWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    void UpdateShowing();
    void StopShowing();
    void Insert(TControl* AControl);
    void Remove(TControl* AControl);
    void FixupTabList();
    HWND PrecedingWindow(TWinControl* Control) const;
    bool IsMenuKey(TWMKey& Message);
    // Hands a mouse message in a graphic child's area (or to the child holding the capture)
    // to that child; true when it took it.
    bool IsControlMouseMsg(TMessage& Message);
    void DoubleBufferedPaint(TWMPaint& Message);
    void DestroyOwnWindow();
    void ApplyInputMethod();

    HWND FHandle = nullptr;
    WNDPROC FDefWndProc = DefWindowProcA;
    HWND FParentWindow = nullptr;
    // The DPI the window was last told it is shown at; 0 before any change was announced.
    int FAnnouncedDpi = 0;
    TList<TControl> FControls;
    TList<TWinControl> FWinControls;
    TList<TWinControl> FTabList;
    int FTabOrder = -1;
    bool FTabStop = false;
    bool FCtl3D = true;
    bool FParentCtl3D = true;
    TImeMode FImeMode = imDontCare;
    std::string FImeName;
    bool FShowing = false;
    int FAlignLevel = 0;
    std::unique_ptr<TBrush> FBrush;
    int FHelpContext = 0;
#if VCL_EDITION >= 4
    bool FDoubleBuffered = false;
#endif
};

// A canvas that obtains its context from a control on first use and gives it back in
// FreeHandle (also when the control's window goes, and when too many are held at once).
class TControlCanvas : public TCanvas {
public:
    ~TControlCanvas() override;
    TControl* Control() const { return FControl; }
    void SetControl(TControl* Value);
    void FreeHandle();

protected:
    void CreateHandle() override;

private:
    TControl* FControl = nullptr;
    HDC FDeviceContext = nullptr;
    HWND FWindowHandle = nullptr;
};

// A windowed control that paints itself on its canvas in Paint.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;
    TCanvas* Canvas() const { return FCanvas.get(); }

protected:
    virtual void Paint() {}
    void PaintWindow(HDC DC) override;
    void WMPaint(TWMPaint& Message) override;

private:
    std::unique_ptr<TControlCanvas> FCanvas;
};

// A control without a window: its parent paints it (Paint on its canvas, origin at its
// top-left corner) and gives it its mouse messages.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;
    TCanvas* Canvas() const { return FCanvas.get(); }

protected:
    virtual void Paint() {}
    void Dispatch(TMessage& Message) override;
    virtual void WMPaint(TWMPaint& Message);

private:
    std::unique_ptr<TControlCanvas> FCanvas;
};

#if VCL_EDITION >= 4
// The link through which a control follows an action: caption, enabled state, hint, visibility
// and the click.
class TControlActionLink : public TActionLink {
public:
    explicit TControlActionLink(TControl* AClient);

    bool IsCaptionLinked() override;
    bool IsEnabledLinked() override;
    bool IsHintLinked() override;
    bool IsVisibleLinked() override;
    bool IsOnExecuteLinked() override;
    void SetCaption(const std::string& Value) override;
    void SetEnabled(bool Value) override;
    void SetHint(const std::string& Value) override;
    void SetVisible(bool Value) override;

protected:
    void AssignClient(TObject* AClient) override;
    TControl* FClient = nullptr;
};

// A windowed control's link follows the action's HelpContext too.
class TWinControlActionLink : public TControlActionLink {
public:
    explicit TWinControlActionLink(TControl* AClient);

    bool IsHelpContextLinked() override;
    void SetHelpContext(int Value) override;

protected:
    void AssignClient(TObject* AClient) override;
    TWinControl* FWinClient = nullptr;
};
#endif

// A pop-up window in the info colours that shows a hint next to the cursor. The application
// makes one while it shows a hint and frees it when the hint goes.
class THintWindow : public TCustomControl {
public:
    explicit THintWindow(TComponent* AOwner);
    // Shows AHint in Rect (screen), moved where needed to lie on the screen.
    virtual void ActivateHint(TRect Rect, const std::string& AHint);
    // The size AHint needs, with lines broken at MaxWidth pixels; the top-left corner is 0, 0.
    virtual TRect CalcHintRect(int MaxWidth, const std::string& AHint);
    // Hides the hint: its window goes.
    void ReleaseHandle() { DestroyHandle(); }
    // Whether Msg, arriving while the hint shows, puts it away (a key, a button, activation).
    static bool IsHintMsg(const MSG& Msg);
    // The DPI the hint measures and paints at, the system's at first: its font and the room
    // around its text are that DPI's. The application sets the DPI of the place the hint is to
    // show at before measuring; a hint told of another DPI while it shows (WM_DPICHANGED,
    // CM_DPICHANGED) measures itself again at that one, its top-left corner staying.
    int CurrentDpi() const override { return FDpi; }
    void SetDpi(int Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void WMNCHitTest(TWMNCHitTest& Message) override;
    // The hint's size follows from its text: it takes the DPI, not the suggested rectangle.
    void WMDpiChanged(TWMDpiChanged& Message) override;
    void CMDpiChanged(TMessage& Message) override;

private:
    int FDpi;
    int FMaxWidth = 0; // of the last measure, to measure again at another DPI
};

// ---- finding controls, capture and the mouse ----

// The control of this library that owns Wnd, or nil.
TWinControl* FindControl(HWND Wnd);
bool IsVCLControl(HWND Wnd);
// The windowed control under a screen point (nearest one of ours up the window's parents).
TWinControl* FindVCLWindow(TPoint Pos);
// The control under a screen point, windowed or graphic.
TControl* FindDragTarget(TPoint Pos, bool AllowDisabled);
// The control holding the mouse capture: a graphic control captures through its parent.
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);

class TMouse {
public:
    TPoint CursorPos() const;
    void SetCursorPos(TPoint Value);
    HWND Capture() const { return GetCapture(); }
    void SetCapture(HWND Value);
    bool MousePresent() const { return GetSystemMetrics(SM_MOUSEPRESENT) != 0; }
    int WheelScrollLines() const;
    // Whether an automatic drag begins on the press, and how far the mouse moves before one
    // that does not begins.
    bool DragImmediate() const { return FDragImmediate; }
    void SetDragImmediate(bool Value) { FDragImmediate = Value; }
    int DragThreshold() const { return FDragThreshold; }
    void SetDragThreshold(int Value) { FDragThreshold = Value; }

private:
    bool FDragImmediate = false;
    int FDragThreshold = 5;
};
extern TMouse* Mouse;

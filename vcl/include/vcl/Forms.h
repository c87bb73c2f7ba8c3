#pragma once
// Forms, the screen and the application: top-level windows with their borders, activation,
// modal showing and MDI; the list of forms in front-to-back order; the message loop.
#include "vcl/Controls.h"
#include "vcl/Menus.h"

#include <exception>
#include <functional>
#include <string>
#include <vector>

class TCustomForm;
class TForm;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
// The border of a control: bsNone or bsSingle.
using TBorderStyle = TFormBorderStyle;
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStateFlag { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = TSet<TFormStateFlag>;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TShortCutEvent = std::function<void(TWMKey& Message, bool& Handled)>;

// The form a control sits on (the top of its parent chain, when that is a form), or nil.
TCustomForm* GetParentForm(const TControl* Control);
// The same; EInvalidOperation (SParentRequired) when there is none.
TCustomForm* ValidParentForm(const TControl* Control);
// Whether VK is the accelerator character ('&' followed by it) of Str, letters in any case.
bool IsAccel(WORD VK, const std::string& Str);

// A window procedure that calls Method: the way to install a member function as the window
// procedure of a window (SetWindowLongPtr). Free it with FreeObjectInstance once no window
// uses it any more. Exceptions are handed to Application->HandleException.
WNDPROC MakeObjectInstance(TWndMethod Method);
void FreeObjectInstance(WNDPROC ObjectInstance);

// ---- TCustomForm ----

class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    // Reads the form's properties and components from form text (object ... end) into it;
    // the components named there become the form's, found by name with FindComponent.
    void ReadFromText(const std::string& Text);

    void Show();
    void Hide() { SetVisible(false); }
    // Asks OnCloseQuery, then closes as OnClose decides (hide by default; the main form ends
    // the application). A modal form's Close only sets ModalResult to mrCancel.
    void Close();
    bool CloseQuery();
    // Shows the form with every other window of the thread disabled and pumps messages until
    // ModalResult is set; returns it. EInvalidOperation for a visible form or an MDI child.
    int ShowModal();
    // Frees the form once the messages already queued for it are handled.
    void Release();

    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* Control);
    bool Active() const { return FActive; }
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons Value);
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Value);
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState Value);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition Value);
    TIcon* Icon() const { return FIcon.get(); }
    void SetIcon(TIcon* Value) { FIcon->Assign(Value); }
    TMainMenu* Menu() const { return FMenu; }
    void SetMenu(TMainMenu* Value);
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool Value) { FKeyPreview = Value; }
    TCanvas* Canvas() const { return FCanvas.get(); }
    TFormState FormState() const { return FFormState; }

    // ---- MDI ----
    // The MDI client window of a frame (fsMDIForm), made with the frame's window.
    HWND ClientHandle() const { return FClientHandle; }
    TCustomForm* ActiveMDIChild() const;
    int MDIChildCount() const;
    TCustomForm* MDIChildren(int Index) const;
    void Cascade();
    void Tile();
    void ArrangeIcons();
    void Next();
    void Previous();

    // ---- focus ----
    void SetFocus() override;
    // Makes Control the active control and gives the focus to the form.
    void FocusControl(TWinControl* Control);
    void DefocusControl(TWinControl* Control, bool Removing);
    // Called when a control of the form receives the focus; false when a handler moved the
    // focus elsewhere meanwhile.
    bool SetFocusedControl(TWinControl* Control);
    void SendCancelMode(TControl* Sender);
    // The form's menu, action lists and OnShortCut, for a key.
    virtual bool IsShortCut(TWMKey& Message);

    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    // Raised by Application->CreateForm once the form is made, and after ReadFromText.
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnPaint;
    TShortCutEvent OnShortCut;
    // The form is made: raises OnCreate. Application->CreateForm and ReadFromText call it.
    void Created() { DoCreate(); }

    void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;
    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    void DestroyWindowHandle() override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void PaintWindow(HDC DC) override;
    void VisibleChanging() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Loaded() override;

    virtual void Activate();
    virtual void Deactivate();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& Action);
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void Paint();
    virtual void ActiveChanged() {}
    // Handles the MDI client window's messages; the default is the client's own procedure.
    virtual void ClientWndProc(TMessage& Message);

    void WMActivate(TWMActivate& Message) override;
    void WMClose(TWMClose& Message) override;
    void WMSize(TWMSize& Message) override;
    void WMGetMinMaxInfo(TWMGetMinMaxInfo& Message) override;
    void WMPaint(TWMPaint& Message) override;
    void WMCommand(TWMCommand& Message) override;
    virtual void WMSysCommand(TWMSysCommand& Message);
    virtual void WMMDIActivate(TWMMDIActivate& Message);
    virtual void WMInitMenuPopup(TMessage& Message);
    virtual void WMQueryEndSession(TWMQueryEndSession& Message);
    // F1 over a control: the help topic of the nearest control up from it with a HelpContext.
    virtual void WMHelp(TMessage& Message);
    void CMShowingChanged(TMessage& Message) override;
    void CMDialogKey(TCMDialogKey& Message) override;
    virtual void CMActivate(TMessage& Message);
    virtual void CMDeactivate(TMessage& Message);
    virtual void CMRelease(TMessage& Message);
    virtual void CMIconChanged(TMessage& Message);

private:
    void SetActive(bool Value);
    void SetWindowFocus();
    void CloseModal();
    HICON GetIconHandle() const;
    void CreateClientWindow();
    static LRESULT CALLBACK ClientWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    static TCustomForm* FrameForm();
    TCustomForm* MDIFrame() const;

    TFormState FFormState;
    TModalResult FModalResult = mrNone;
    TWinControl* FActiveControl = nullptr;
    TWinControl* FFocusedControl = nullptr;
    bool FActive = false;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TFormStyle FFormStyle = fsNormal;
    TWindowState FWindowState = wsNormal;
    TPosition FPosition = poDesigned;
    std::unique_ptr<TIcon> FIcon;
    TMainMenu* FMenu = nullptr;
    bool FKeyPreview = false;
    std::unique_ptr<TControlCanvas> FCanvas;
    HWND FClientHandle = nullptr;
    WNDPROC FDefClientProc = nullptr;
};

class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }
};

// ---- TScreen ----

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* AOwner);
    ~TScreen() override;

    // The forms front to back: each form moves to the front when it is activated.
    int FormCount() const;
    TForm* Forms(int Index) const;
    int CustomFormCount() const { return static_cast<int>(FCustomForms.size()); }
    TCustomForm* CustomForms(int Index) const;
    TForm* ActiveForm() const { return FActiveForm; }
    TCustomForm* ActiveCustomForm() const { return FActiveCustomForm; }
    TWinControl* ActiveControl() const { return FActiveControl; }
    TCustomForm* FocusedForm() const { return FFocusedForm; }

    int Width() const { return GetSystemMetrics(SM_CXSCREEN); }
    int Height() const { return GetSystemMetrics(SM_CYSCREEN); }
    TRect WorkAreaRect() const;
    int WorkAreaLeft() const { return WorkAreaRect().Left; }
    int WorkAreaTop() const { return WorkAreaRect().Top; }
    int WorkAreaWidth() const { return WorkAreaRect().Width(); }
    int WorkAreaHeight() const { return WorkAreaRect().Height(); }
    int PixelsPerInch() const { return ScreenLogPixels(); }

    // The cursor of the whole application while it is not crDefault.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    HCURSOR Cursors(TCursor Index) const;
    void SetCursors(TCursor Index, HCURSOR Handle);

    TNotifyEvent OnActiveFormChange;
    TNotifyEvent OnActiveControlChange;

    // ---- what the forms tell the screen ----
    // A form is made, and freed.
    void AddForm(TCustomForm* Form);
    void RemoveForm(TCustomForm* Form);
    // Form took the focus in Control: both become the active ones, and Form the front one.
    void FormFocused(TCustomForm* Form, TWinControl* Control);
    // Makes Form the focused form: the one before it is told CM_DEACTIVATE, Form CM_ACTIVATE;
    // false when a handler moved the focus elsewhere meanwhile.
    bool FocusForm(TCustomForm* Form);
    // Control loses the focus for good: the active control goes when it lies within Control.
    void DefocusControl(const TWinControl* Control);
    // A modal form is the focused form while its loop runs; the one before it comes back.
    void BeginModal(TCustomForm* Form);
    void EndModal();
    // Raises OnActiveFormChange and OnActiveControlChange for what changed since last time.
    void UpdateLastActive();
    // How often SetCursor was called: tells whether someone set the cursor meanwhile.
    int CursorCount() const { return FCursorCount; }

private:
    void MoveToFront(TCustomForm* Form);

    std::vector<TCustomForm*> FCustomForms;
    std::vector<TCustomForm*> FSaveFocusedList;
    TForm* FActiveForm = nullptr;
    TCustomForm* FActiveCustomForm = nullptr;
    TWinControl* FActiveControl = nullptr;
    TCustomForm* FFocusedForm = nullptr;
    TCustomForm* FLastActiveCustomForm = nullptr;
    TWinControl* FLastActiveControl = nullptr;
    TCursor FCursor = crDefault;
    int FCursorCount = 0;
    std::vector<std::pair<TCursor, HCURSOR>> FCursors;
    // The drag cursor is made, not loaded: it is freed with the screen.
    mutable HCURSOR FDragCursor = nullptr;
};

// ---- TApplication ----

using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;
using TMessageEvent = std::function<void(MSG& Msg, bool& Handled)>;
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
// A help request (HELP_CONTEXT, ... with its data): the handler may answer it itself and keep
// the help file from being opened (CallHelp false); it returns whether help was given.
using THelpEvent = std::function<bool(WORD Command, int Data, bool& CallHelp)>;
// The hint is about to show: the handler may change the text and the placing, or refuse it.
using TShowHintEvent =
    std::function<void(std::string& HintStr, bool& CanShow, THintInfo& HintInfo)>;
// Shows a message box and returns the button chosen; replaceable for tests.
using TMessageBoxHandler =
    std::function<int(const std::string& Text, const std::string& Caption, UINT Flags)>;

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    // Programs begin with it, before their first form: it readies the system's common controls.
    // Calling it again does nothing more.
    void Initialize();

    // The hidden main window that owns every form; made on first use.
    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }

    // The first form made by CreateForm; closing it ends Run.
    TForm* MainForm() const { return FMainForm; }
    template <class T> T* CreateForm() {
        T* Form = new T(this);
        if (!FMainForm) FMainForm = Form;
        static_cast<TCustomForm*>(Form)->Created();
        return Form;
    }
    template <class T> void CreateForm(T*& Reference) { Reference = CreateForm<T>(); }
    bool ShowMainForm() const { return FShowMainForm; }
    void SetShowMainForm(bool Value) { FShowMainForm = Value; }

    // Shows the main form and handles messages until Terminate (or the main form closes).
    // A Terminate before it no longer counts; without a main form it returns at once.
    void Run();
    // Handles the messages waiting now.
    void ProcessMessages();
    // Handles one message, or idles (waiting for the next) when there is none.
    void HandleMessage();
    void Terminate();
    bool Terminated() const { return FTerminate; }
    // The control under the mouse after the latest idle time (CM_MOUSEENTER/LEAVE follow it).
    TControl* DoMouseIdle();

    // Reports the exception being handled (call from a catch block): OnException when set,
    // otherwise ShowException.
    void HandleException(TObject* Sender);
    void ShowException(const Exception& E);
    int MessageBox(const std::string& Text, const std::string& Caption, UINT Flags = MB_OK);
    // The previous handler is returned so that it can be put back; empty shows real boxes.
    TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler Handler);

    TIcon* Icon() const { return FIcon.get(); }
    void SetIcon(TIcon* Value) { FIcon->Assign(Value); }
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& Value);
    void Minimize();
    void Restore();
    bool Minimized() const { return FHandle && IsIconic(FHandle); }
    void BringToFront();
    // Whether one of the application's windows is active (WM_ACTIVATEAPP).
    bool Active() const { return FActive; }

    // ---- hints ----
    // The mouse resting HintPause milliseconds on a control with ShowHint shows the short part
    // of its hint; moving on to another control while a hint shows takes HintShortPause. The
    // hint goes after HintHidePause, on a key or a button, and when the mouse leaves.
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    int HintPause() const { return FHintPause; }
    void SetHintPause(int Value) { FHintPause = Value; }
    int HintShortPause() const { return FHintShortPause; }
    void SetHintShortPause(int Value) { FHintShortPause = Value; }
    int HintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(int Value) { FHintHidePause = Value; }
    TColor HintColor() const { return FHintColor; }
    void SetHintColor(TColor Value);
    // The long part of the hint of the control under the mouse; OnHint is told of each change.
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value);
    // Shows the hint of the control at CursorPos (screen) at once.
    void ActivateHint(TPoint CursorPos);
    void CancelHint();
    // Every mouse move a control receives passes here: the hint follows the mouse.
    void HintMouseMessage(TControl* Control, TMessage& Message);

    // ---- help ----
    const std::string& HelpFile() const { return FHelpFile; }
    void SetHelpFile(const std::string& Value) { FHelpFile = Value; }
    // Asks OnHelp, then (unless it answered) the help file; false when no help was given.
    bool HelpCommand(WORD Command, int Data);
    bool HelpContext(int Context) { return HelpCommand(HELP_CONTEXT, Context); }

    TExceptionEvent OnException;
    TMessageEvent OnMessage;
    TIdleEvent OnIdle;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnMinimize;
    TNotifyEvent OnRestore;
    TNotifyEvent OnHint;
    TShowHintEvent OnShowHint;
    THelpEvent OnHelp;

    // Forgets a control that is going away.
    void ControlDestroyed(TControl* Control);
    // Shows or hides the hidden window with the forms (its task bar button).
    void UpdateVisible();

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    virtual void WndProc(TMessage& Message);

private:
    static LRESULT CALLBACK AppWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    bool ProcessMessage(MSG& Msg);
    void Idle();
    bool IsKeyMsg(MSG& Msg);
    bool IsMDIMsg(MSG& Msg);
    bool TakeCharInCodePage(MSG& Msg);
    void DoActionIdle();
    void IconChanged();
    enum THintTimerMode { htShow, htHide };
    static constexpr UINT_PTR HintTimerId = 0x4854;
    void StartHintTimer(int Pause, THintTimerMode Mode);
    void StopHintTimer();
    void HintTimerExpired();
    void HideHint();
    // Puts the hint away when Msg is one that ends it.
    void CheckHintMsg(const MSG& Msg);

    HWND FHandle = nullptr;
    TForm* FMainForm = nullptr;
    bool FShowMainForm = true;
    bool FTerminate = false;
    wchar_t FPendingHighSurrogate = 0; // the first half of a character typed beyond the basic plane
    bool FActive = false;
    std::string FTitle;
    std::unique_ptr<TIcon> FIcon;
    TControl* FMouseControl = nullptr;
    TMessageBoxHandler FMessageBoxHandler;
    std::string FHelpFile;
    bool FShowHint = true;
    int FHintPause = 500;
    int FHintShortPause = 50;
    int FHintHidePause = 2500;
    TColor FHintColor = clInfoBk;
    std::string FHint;
    // The control whose hint shows or is waiting for its pause, and where the mouse may move
    // without the hint going (screen).
    TControl* FHintControl = nullptr;
    TRect FHintCursorRect;
    bool FHintActive = false;
    bool FHintTimerRunning = false;
    THintTimerMode FHintTimerMode = htShow;
    std::unique_ptr<THintWindow> FHintWindow;
};

// Made when the library is loaded and freed when it is unloaded: the application first (with
// the forms it owns), then the screen.
extern TApplication* Application;
extern TScreen* Screen;

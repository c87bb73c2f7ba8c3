// TCustomForm: top-level windows with borders, showing and closing, modal loops, focus within
// the form. The MDI frame's client window and its children are in FormMDI.cpp.
#include "ControlsPrivate.h"
#include "vcl/ControlConsts.h"
#include "vcl/Forms.h"
#include "vcl/TextChars.h"

#if VCL_EDITION >= 4
#include "vcl/ActnList.h"
#endif

#include <utility>

namespace {

// Raised by every focus change: a handler that moves the focus itself makes the change that
// called it stop.
int FocusCount = 0;

// SetWindowState and CMShowingChanged index their command tables by the value of a TWindowState,
// so those tables and the enum have to keep the same order: normal, minimized, maximized.
const TEnumNames BorderStyleNames = {"bsNone",   "bsSingle",     "bsSizeable",
                                     "bsDialog", "bsToolWindow", "bsSizeToolWin"};
const TEnumNames BorderIconNames = {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"};
const TEnumNames FormStyleNames = {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"};
const TEnumNames WindowStateNames = {"wsNormal", "wsMinimized", "wsMaximized"};
const TEnumNames PositionNames = {"poDesigned", "poDefault", "poDefaultPosOnly",
                                  "poDefaultSizeOnly", "poScreenCenter"};

} // namespace

// Returns false when the handler of Msg moved the focus. SetFocusedControl raises FocusCount at
// each focus change: with 7 before the call, a handler that focuses another control leaves 8, and
// the caller gives up. ShowModal puts the count back at its end, so a dialog opened and closed
// inside the handler still leaves 7 and the change goes on.
bool SendFocusMessage(HWND Wnd, UINT Msg) {
    int Saved = FocusCount;
    SendMessageA(Wnd, Msg, 0, 0);
    return FocusCount == Saved;
}

// Disables the calling thread's visible, enabled top-level windows other than Except and lists
// them in FDisabled. A window that was disabled already is not listed, so Enable leaves it
// disabled; that lets modal loops nest, each undoing just its own work.
TThreadWindowsDisabled::TThreadWindowsDisabled(HWND Except) : FExcept(Except) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND Wnd, LPARAM Data) -> BOOL {
            // The callback is a plain function pointer and can capture nothing, so the object
            // comes in through the LPARAM.
            auto* Self = reinterpret_cast<TThreadWindowsDisabled*>(Data);
            if (Wnd != Self->FExcept && IsWindowVisible(Wnd) && IsWindowEnabled(Wnd)) {
                EnableWindow(Wnd, FALSE);
                Self->FDisabled.push_back(Wnd);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
}

// The list is emptied before the loop runs, so a second call finds nothing to do. A window may
// have been destroyed since it was disabled, hence the IsWindow test.
void TThreadWindowsDisabled::Enable() {
    for (HWND Wnd : std::exchange(FDisabled, {}))
        if (IsWindow(Wnd)) EnableWindow(Wnd, TRUE);
}

// Climbs to the topmost ancestor and returns it if it is a form, so a form that sits inside
// another control is passed by. A form without a parent yields itself; a control whose topmost
// ancestor is no form yields null.
TCustomForm* GetParentForm(const TControl* Control) {
    if (!Control) return nullptr;
    while (Control->Parent())
        Control = Control->Parent();
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(Control));
}

// For callers that cannot go on without a form: it throws where GetParentForm gives null, naming
// the control, or with an empty name when Control is null.
TCustomForm* ValidParentForm(const TControl* Control) {
    TCustomForm* Form = GetParentForm(Control);
    if (!Form)
        throw EInvalidOperation(SParentRequired, {Control ? Control->Name() : std::string()});
    return Form;
}

namespace {

// The character of a key message in upper case, as UTF-16.
std::wstring UpperKeyChar(WORD VK) {
    std::wstring Wide = ToWide(KeyCharText(VK));
    CharUpperBuffW(Wide.data(), static_cast<DWORD>(Wide.size()));
    return Wide;
}

} // namespace

// In "Save && E&xit" the pair is skipped, the single '&' then picks "x", and both sides are
// compared in upper case, so x and X match alike. The first single '&' decides and later ones are
// not looked at. An '&' at the very end has no character after it and marks nothing.
bool IsAccel(WORD VK, const std::string& Str) {
    // "&&" is a literal ampersand; the first single '&' marks the accelerator, which is the
    // whole character after it (no byte of a character of several bytes is an '&').
    for (std::size_t I = 0; I + 1 < Str.size(); ++I) {
        if (Str[I] != '&') continue;
        if (Str[I + 1] == '&') {
            ++I;
            continue;
        }
        std::wstring Accel = ToWide(Str.substr(I + 1, NextCharIndex(Str, I + 1) - (I + 1)));
        CharUpperBuffW(Accel.data(), static_cast<DWORD>(Accel.size()));
        return Accel == UpperKeyChar(VK);
    }
    return false;
}

// ---- construction ----

TCustomForm::TCustomForm(TComponent* AOwner)
    : TWinControl(AOwner), FIcon(std::make_unique<TIcon>()),
      FCanvas(std::make_unique<TControlCanvas>()) {
    FCanvas->SetControl(this);
    // Any change of the icon object comes back as a message to the form, and CMIconChanged then
    // hands the new icon to the window.
    FIcon->OnChange = [this](TObject*) { Perform(CM_ICONCHANGED, 0, 0); };
    SetControlStyle(
        {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
    StartHidden();
    SetBounds(0, 0, 320, 240);
    // Color and ParentFont start with the same values that ClassProperties names for them, so a
    // change here has to be made there too.
    SetColor(clBtnFace);
    SetParentFont(false);
    // Screen may be null when a form is made; the destructor makes the same test before it takes
    // the form off the list.
    if (Screen) Screen->AddForm(this);
}

// The order matters. OnDestroy runs while the components and the window still exist, then the
// owned components go, and the window goes after them. Any derived part of the object is gone by
// now, so virtual calls made from here reach this class's versions. No exception may leave a
// destructor, which is why destroying the window is wrapped in a try.
TCustomForm::~TCustomForm() {
    Destroying();
    GuardedCall(this, [this] { DoDestroy(); });
    // Owned components (a caption painter that replaced the dispatch, menus, controls) go
    // while the form is still whole.
    DestroyComponents();
    if (Screen) Screen->RemoveForm(this);
    if (HandleAllocated()) {
        try {
            DestroyWindowHandle();
        } catch (...) {
            // The window is beyond saving; the object goes all the same.
        }
    }
    FCanvas->FreeHandle();
}

// The table is built once, on the first call, and linked to that of TWinControl. The getters and
// setters named here are the ones used elsewhere in the code, so a value that comes in through the
// table passes the same checks as one set directly.
const TPropertyTable& TCustomForm::ClassProperties() {
    static const TPropertyTable Table = [] {
        using C = TCustomForm;
        TPropertyTable T(&TWinControl::ClassProperties());
        T.Reference<C, TWinControl>("ActiveControl", &C::ActiveControl, &C::SetActiveControl);
        T.Set<C, TBorderIcon>("BorderIcons", &C::BorderIcons, &C::SetBorderIcons, BorderIconNames,
                              TBorderIcons{biSystemMenu, biMinimize, biMaximize});
        T.Enum<C, TFormBorderStyle>("BorderStyle", &C::BorderStyle, &C::SetBorderStyle,
                                    BorderStyleNames, bsSizeable);
        T.Integer<C>("Color", &C::Color, &C::SetColor, clBtnFace, &ColorIdents());
        T.Enum<C, TFormStyle>("FormStyle", &C::FormStyle, &C::SetFormStyle, FormStyleNames,
                              fsNormal);
        T.Object<C>("Icon", &C::Icon);
        T.Boolean<C>("KeyPreview", &C::KeyPreview, &C::SetKeyPreview, false);
        T.Reference<C, TMainMenu>("Menu", &C::Menu, &C::SetMenu);
        // A form has no parent to take these from.
        T.Boolean<C>("ParentColor", &C::ParentColor, &C::SetParentColor, false);
        T.Boolean<C>("ParentFont", &C::ParentFont, &C::SetParentFont, false);
        T.Enum<C, TPosition>("Position", &C::Position, &C::SetPosition, PositionNames, poDesigned);
        T.Boolean<C>("Visible", &C::Visible, &C::SetVisible, false);
        T.Enum<C, TWindowState>("WindowState", &C::WindowState, &C::SetWindowState,
                                WindowStateNames, wsNormal);
        return T;
    }();
    return Table;
}

// TForm adds no properties of its own; its table just leads on to that of TCustomForm.
const TPropertyTable& TForm::ClassProperties() {
    static const TPropertyTable Table(&TCustomForm::ClassProperties());
    return Table;
}

// Created runs after the whole text has been applied, so it finds the values and components the
// text describes. If the text raises an error, Created is not reached.
void TCustomForm::ReadFromText(const std::string& Text) {
    ObjectTextToComponent(Text, this);
    Created();
}

void TCustomForm::Loaded() {
    TWinControl::Loaded();
    // SetActiveControl lets a control that cannot take the focus pass while the form loads; the
    // test is made up for here. A control that fails it is dropped without an error, and SetActive
    // looks for another one when the form is activated.
    if (FActiveControl && !FActiveControl->CanFocus() && !ComponentState().Contains(csDesigning))
        FActiveControl = nullptr;
}

void TCustomForm::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
    TWinControl::GetChildren(Proc, Root);
    // Components without a parent (menus, timers, action lists) belong to the form itself.
    if (Root == this)
        for (int I = 0; I < ComponentCount(); ++I)
            if (!Components(I)->HasParent()) Proc(Components(I));
}

// Clears the form's pointers to a component that is going away, so that none of them dangles. The
// menu may have another owner than this form, which is why SetMenu asks for this notice with
// FreeNotification.
void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FMenu) FMenu = nullptr;
    if (AComponent == FActiveControl) FActiveControl = nullptr;
    if (AComponent == FFocusedControl) FFocusedControl = nullptr;
}

void TCustomForm::DoCreate() {
    if (OnCreate) OnCreate(this);
}

void TCustomForm::DoDestroy() {
    if (OnDestroy) OnDestroy(this);
}

// ---- properties ----

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    // The border is turned into style bits in CreateParams, so a new window is needed to show the
    // change. While designing, CreateParams ignores the border style and the window can stay.
    if (!ComponentState().Contains(csDesigning)) RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
    if (FBorderIcons == Value) return;
    FBorderIcons = Value;
    if (!ComponentState().Contains(csDesigning)) RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
    if (FFormStyle == Value) return;
    bool Designing = ComponentState().Contains(csDesigning);
    // The old window goes while FFormStyle still names the style it was made for. The style
    // decides how the next window is created: as an MDI child through the frame's client window,
    // or as an ordinary one.
    if (!Designing) DestroyHandle();
    FFormStyle = Value;
    if (!Designing) UpdateControlState();
    // An MDI child cannot be hidden: it is shown from the start.
    if (Value == fsMDIChild) SetVisible(true);
}

void TCustomForm::SetWindowState(TWindowState Value) {
    if (FWindowState == Value) return;
    // The entries follow the order of TWindowState. For a form that is showing, FWindowState is
    // not set here: ShowWindow leads to WM_SIZE, and WMSize records the state the window really
    // took. Otherwise the value is stored and used when the window is created or shown.
    static const int Commands[] = {SW_SHOWNORMAL, SW_MINIMIZE, SW_SHOWMAXIMIZED};
    if (!ComponentState().Contains(csDesigning) && Showing())
        ShowWindow(Handle(), Commands[Value]);
    else
        FWindowState = Value;
}

// Moves nothing by itself. CreateParams reads the position when the window is made and
// CMShowingChanged when the form is shown; after that showing it is back at poDesigned.
void TCustomForm::SetPosition(TPosition Value) {
    FPosition = Value;
}

void TCustomForm::SetMenu(TMainMenu* Value) {
    if (FMenu == Value) return;
    if (FMenu) {
        FMenu->RemoveFreeNotification(this);
        FMenu->SetWindowHandle(nullptr);
        // Windows destroys the menu attached to a window along with that window. Taking the bar
        // off keeps the old menu's handle out of the fate of this form.
        if (HandleAllocated()) ::SetMenu(Handle(), nullptr);
    }
    FMenu = Value;
    if (!Value) return;
    Value->FreeNotification(this);
    // Without a window there is nothing to attach to yet; CreateWnd attaches the menu when the
    // window is made.
    if (HandleAllocated() && !ComponentState().Contains(csDesigning)) {
        Value->SetWindowHandle(Handle());
        ::SetMenu(Handle(), Value->Handle());
    }
}

// The form's own icon comes first, then the application's. The result can be null: CreateWnd then
// sends no icon, while CMIconChanged passes the null on, which takes the icon off the window.
HICON TCustomForm::GetIconHandle() const {
    if (!FIcon->Empty()) return FIcon->Handle();
    return Application ? Application->Icon()->Handle() : nullptr;
}

void TCustomForm::CMIconChanged(TMessage&) {
    if (HandleAllocated())
        SendMessageA(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(GetIconHandle()));
}

// ---- window ----

void TCustomForm::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    // A form without a parent is a top-level window. The window given as parent then acts as its
    // owner, so the form stays above the application's window and is hidden when that is
    // minimized.
    if (!Parent() && !ParentWindow()) {
        Params.WndParent = Application ? Application->Handle() : nullptr;
        Params.Style &= ~(WS_CHILD | WS_GROUP | WS_TABSTOP);
    }
    // This is an assignment, so other class style bits set by the inherited method are dropped
    // here.
    Params.WindowClass.style = CS_DBLCLKS;
    if (ComponentState().Contains(csDesigning)) return;
    // With CW_USEDEFAULT the system picks the place. A form that opens maximized keeps its own
    // coordinates as the place to restore to.
    if ((FPosition == poDefault || FPosition == poDefaultPosOnly) && FWindowState != wsMaximized) {
        Params.X = static_cast<int>(CW_USEDEFAULT);
        Params.Y = static_cast<int>(CW_USEDEFAULT);
    }
    TBorderIcons Icons = FBorderIcons;
    TFormBorderStyle Style = FBorderStyle;
    // An MDI child needs a real frame, so these two styles are treated as bsSizeable. Just the
    // local copy changes; the BorderStyle property keeps its value.
    if (FFormStyle == fsMDIChild && (Style == bsNone || Style == bsDialog)) Style = bsSizeable;
    if ((FPosition == poDefault || FPosition == poDefaultSizeOnly) &&
        (Style == bsSizeable || Style == bsSizeToolWin)) {
        Params.Width = static_cast<int>(CW_USEDEFAULT);
        Params.Height = static_cast<int>(CW_USEDEFAULT);
    }
    switch (Style) {
    case bsNone:
        if (!Parent() && !ParentWindow()) Params.Style |= WS_POPUP;
        // With the set empty, the tests further down add no system menu, buttons or help box.
        Icons = {};
        break;
    case bsSingle:
    case bsToolWindow:
        Params.Style |= WS_CAPTION | WS_BORDER;
        break;
    case bsSizeable:
    case bsSizeToolWin:
        Params.Style |= WS_CAPTION | WS_THICKFRAME;
        break;
    case bsDialog:
        Params.Style |= WS_POPUP | WS_CAPTION;
        Params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        // The product of two sets is what they share: the usual system menu, minimize and maximize
        // icons leave just the system menu on a dialog.
        Icons = Icons * TBorderIcons{biSystemMenu, biHelp};
        Params.WindowClass.style |= CS_DBLCLKS;
        break;
    }
    if (Style == bsToolWindow || Style == bsSizeToolWin) {
        Params.ExStyle |= WS_EX_TOOLWINDOW;
        Icons = Icons * TBorderIcons{biSystemMenu};
    }
    if (Style == bsSingle || Style == bsSizeable || Style == bsNone) {
        // An MDI child without a system menu gets no minimize or maximize box either, whatever its
        // BorderIcons say.
        if (FFormStyle != fsMDIChild || Icons.Contains(biSystemMenu)) {
            if (Icons.Contains(biMinimize)) Params.Style |= WS_MINIMIZEBOX;
            if (Icons.Contains(biMaximize)) Params.Style |= WS_MAXIMIZEBOX;
        }
        if (FWindowState == wsMinimized)
            Params.Style |= WS_MINIMIZE;
        else if (FWindowState == wsMaximized)
            Params.Style |= WS_MAXIMIZE;
    } else {
        // Dialogs and tool windows open in the normal state. The field is reset as well, because
        // CMShowingChanged picks its show command from it.
        FWindowState = wsNormal;
    }
    if (Icons.Contains(biSystemMenu)) Params.Style |= WS_SYSMENU;
    if (Icons.Contains(biHelp)) Params.ExStyle |= WS_EX_CONTEXTHELP;
    if (FFormStyle == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
    // Puts back the bit that was masked out above for a form without a parent.
    if (FFormStyle == fsMDIChild) Params.Style |= WS_CHILD;
}

// An MDI child is created by the frame's client window on WM_MDICREATE. The flag fsCreatedMDIChild
// records how the present window was made, and DefaultHandler and DestroyWindowHandle go by it
// rather than by FFormStyle, which may have changed since.
void TCustomForm::CreateWindowHandle(const TCreateParams& Params) {
    if (FFormStyle != fsMDIChild || ComponentState().Contains(csDesigning)) {
        TWinControl::CreateWindowHandle(Params);
        FFormState >> fsCreatedMDIChild;
        return;
    }
    TCustomForm* Frame = FrameForm();
    // The client window is made in the frame's CreateWnd, so the frame must have its window before
    // ClientHandle is asked for.
    if (Frame) Frame->HandleNeeded();
    if (!Frame || !Frame->ClientHandle()) throw EInvalidOperation(SNoMDIForm);
    MDICREATESTRUCTA Create{};
    Create.szClass = Params.WinClassName.c_str();
    Create.szTitle = Params.Caption.c_str();
    Create.hOwner = Params.WindowClass.hInstance;
    Create.x = Params.X;
    Create.y = Params.Y;
    Create.cx = Params.Width;
    Create.cy = Params.Height;
    Create.style = Params.Style;
    Create.lParam = reinterpret_cast<LPARAM>(Params.Param);
    auto Wnd = reinterpret_cast<HWND>(
        SendMessageA(Frame->ClientHandle(), WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&Create)));
    AdoptWindow(Wnd);
    FFormState << fsCreatedMDIChild;
}

void TCustomForm::CreateWnd() {
    TWinControl::CreateWnd();
    if (ComponentState().Contains(csDesigning)) return;
    if (HICON Icon = GetIconHandle())
        SendMessageA(CurrentHandle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Icon));
    if (FFormStyle == fsMDIForm) CreateClientWindow();
    if (FMenu) {
        FMenu->SetWindowHandle(CurrentHandle());
        ::SetMenu(CurrentHandle(), FMenu->Handle());
    }
    // This comes last: the menu bar has taken its share of the client area by now, and
    // AlignControls places the MDI client window in what the aligned controls leave.
    Realign();
}

// An MDI child has to be destroyed by its client window, which keeps its list of children and the
// active one up to date. If the frame or its client window is already gone, the window is
// destroyed in the ordinary way.
void TCustomForm::DestroyWindowHandle() {
    if (FFormState.Contains(fsCreatedMDIChild)) {
        TCustomForm* Frame = MDIFrame();
        if (Frame && Frame->ClientHandle()) {
            // The handle is kept in a local because ForgetWindow needs it after the window has
            // ceased to exist.
            HWND Wnd = CurrentHandle();
            SendMessageA(Frame->ClientHandle(), WM_MDIDESTROY, reinterpret_cast<WPARAM>(Wnd), 0);
            ForgetWindow(Wnd);
            return;
        }
    }
    TWinControl::DestroyWindowHandle();
}

void TCustomForm::DefaultHandler(TMessage& M) {
    // Messages from CM_BASE to 0xBFFF are the library's own. The frame and MDI default procedures
    // know nothing of them, so they go to the inherited handler.
    bool Ours = M.Msg >= CM_BASE && M.Msg <= 0xBFFF;
    if (HWND Wnd = CurrentHandle(); Wnd && !Ours) {
        if (FClientHandle) {
            // The frame lays out its client window itself, around aligned controls.
            if (M.Msg == WM_SIZE)
                M.Result = CallWindowProcA(DefWndProc(), Wnd, M.Msg, M.WParam, M.LParam);
            else
                M.Result = DefFrameProcA(Wnd, FClientHandle, M.Msg, M.WParam, M.LParam);
            return;
        }
        if (FFormState.Contains(fsCreatedMDIChild)) {
            M.Result = DefMDIChildProcA(Wnd, M.Msg, M.WParam, M.LParam);
            return;
        }
    }
    TWinControl::DefaultHandler(M);
}

void TCustomForm::AlignControls(TControl* AControl, TRect& Rect) {
    // Rect is passed by reference and the inherited call comes first, so the client window gets
    // the area as that call leaves it.
    TWinControl::AlignControls(AControl, Rect);
    if (FClientHandle)
        SetWindowPos(FClientHandle, HWND_BOTTOM, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

void TCustomForm::WndProc(TMessage& Message) {
    if (Message.Msg == WM_SETFOCUS && !ComponentState().Contains(csDesigning)) {
        // The focus goes on to the active child (or MDI child) rather than to the form.
        HWND Target = nullptr;
        // An MDI form passes the focus to its active child alone; with no child open, the message
        // takes the inherited path even if the form has an active control.
        if (FFormStyle == fsMDIForm) {
            if (TCustomForm* Child = ActiveMDIChild()) Target = Child->Handle();
        } else if (FActiveControl && FActiveControl != this) {
            Target = FActiveControl->Handle();
        }
        if (Target) {
            ::SetFocus(Target);
            // The target gets a WM_SETFOCUS of its own, so the form does not handle this one as if
            // it held the focus.
            return;
        }
    }
    TWinControl::WndProc(Message);
}

// Sends the messages that concern a form to their methods. Those without a case here, WM_SIZE and
// WM_CLOSE among them, go on to the inherited Dispatch.
void TCustomForm::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_SYSCOMMAND: {
        TWMSysCommand V(M);
        WMSysCommand(V);
        break;
    }
    case WM_MDIACTIVATE: {
        TWMMDIActivate V(M);
        WMMDIActivate(V);
        break;
    }
    case WM_INITMENUPOPUP:
        WMInitMenuPopup(M);
        break;
    case WM_QUERYENDSESSION: {
        TWMQueryEndSession V(M);
        WMQueryEndSession(V);
        break;
    }
    case WM_HELP:
        WMHelp(M);
        break;
    case CM_ACTIVATE:
        CMActivate(M);
        break;
    case CM_DEACTIVATE:
        CMDeactivate(M);
        break;
    case CM_RELEASE:
        CMRelease(M);
        break;
    case CM_ICONCHANGED:
        CMIconChanged(M);
        break;
    default:
        TWinControl::Dispatch(M);
        break;
    }
}

// ---- showing ----

void TCustomForm::VisibleChanging() {
    if (FFormStyle == fsMDIChild && Visible() && !ComponentState().Contains(csDesigning))
        throw EInvalidOperation(SMDIChildNotVisible);
}

// A form that is visible already is still brought to the front.
void TCustomForm::Show() {
    SetVisible(true);
    BringToFront();
}

void TCustomForm::CMShowingChanged(TMessage&) {
    if (ComponentState().Contains(csDesigning)) return;
    // An OnShow or OnHide handler that changes the visibility again would come back here in the
    // middle of the first change; the flag turns that into an error. The scope object clears it on
    // an exception too.
    if (FFormState.Contains(fsShowing)) throw EInvalidOperation(SVisibleChanged);
    if (Application) Application->UpdateVisible();
    FFormState << fsShowing;
    TScopeExit Clear([this] { FFormState >> fsShowing; });
    static const int ShowCommands[] = {SW_SHOWNORMAL, SW_SHOWMINNOACTIVE, SW_SHOWMAXIMIZED};
    if (Showing()) {
        // OnShow runs before the window appears, so a handler can still change the size, the
        // position or the window state; all three are read after it.
        GuardedCall(this, [this] { DoShow(); });
        // In a work area of 1920 by 1040 at 0,0 a form of 320 by 240 goes to 800,400. An MDI child
        // is left where it is, as its coordinates are those of the client window and not of the
        // screen.
        if (FPosition == poScreenCenter && FFormStyle != fsMDIChild) {
            TRect Work = Screen ? Screen->WorkAreaRect() : TRect{};
            SetBounds(Work.Left + (Work.Width() - Width()) / 2,
                      Work.Top + (Work.Height() - Height()) / 2, Width(), Height());
        }
        // The position counts for one showing. From now on the form keeps its bounds, so one that
        // the user has moved reappears where it was left.
        FPosition = poDesigned;
        if (FFormStyle == fsMDIChild) {
            ShowWindow(CurrentHandle(), ShowCommands[FWindowState]);
            if (FWindowState == wsNormal) BringToFront();
            if (TCustomForm* Frame = MDIFrame())
                SendMessageA(Frame->ClientHandle(), WM_MDIREFRESHMENU, 0, 0);
        } else {
            ShowWindow(CurrentHandle(), ShowCommands[FWindowState]);
        }
    } else {
        GuardedCall(this, [this] { DoHide(); });
        if (FFormStyle == fsMDIChild) {
            // Windows offers no hidden state for an MDI child, so its window is destroyed instead.
            DestroyHandle();
        } else if (FFormState.Contains(fsModal)) {
            // Hides the window without activating another one: the end of ShowModal decides which
            // window becomes active. fsModal must therefore still be set when the form is hidden
            // there.
            SetWindowPos(CurrentHandle(), nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            ShowWindow(CurrentHandle(), SW_HIDE);
        }
    }
}

void TCustomForm::DoShow() {
    if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
    if (OnHide) OnHide(this);
}

// ---- closing ----

bool TCustomForm::CloseQuery() {
    if (FFormStyle == fsMDIForm)
        for (int I = 0; I < MDIChildCount(); ++I)
            if (!MDIChildren(I)->CloseQuery()) return false;
    bool CanClose = true;
    if (OnCloseQuery) OnCloseQuery(this, CanClose);
    return CanClose;
}

void TCustomForm::DoClose(TCloseAction& Action) {
    if (OnClose) OnClose(this, Action);
}

void TCustomForm::Close() {
    // For a modal form closing is just a request: the loop in ShowModal sees the result and calls
    // CloseModal, which asks CloseQuery and OnClose.
    if (FFormState.Contains(fsModal)) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction Action = caHide;
    // An MDI child cannot be hidden, so unless OnClose says otherwise it is minimized, or stays as
    // it is if it has no minimize icon.
    if (FFormStyle == fsMDIChild) Action = FBorderIcons.Contains(biMinimize) ? caMinimize : caNone;
    DoClose(Action);
    if (Action == caNone) return;
    // Closing the main form ends the application, whichever action other than caNone was chosen.
    if (Application && Application->MainForm() == this)
        Application->Terminate();
    else if (Action == caHide)
        Hide();
    else if (Action == caMinimize)
        SetWindowState(wsMinimized);
    else
        Release();
}

void TCustomForm::Release() {
    // The message is posted, not sent, so the handler that asked for the release can finish before
    // the form is deleted.
    if (HandleAllocated()) PostMessageA(Handle(), CM_RELEASE, 0, 0);
}

void TCustomForm::CMRelease(TMessage&) {
    // The form must have been made with new, and nothing here may touch it after this line.
    delete this;
}

void TCustomForm::WMClose(TWMClose&) {
    Close();
}

void TCustomForm::WMQueryEndSession(TWMQueryEndSession& Message) {
    // A zero result tells Windows that the form objects to the end of the session.
    Message.Result = CloseQuery() ? 1 : 0;
}

void TCustomForm::WMHelp(TMessage& Message) {
    const auto* Info = reinterpret_cast<const HELPINFO*>(Message.LParam);
    if (IsDesigning(this) || !Info || Info->iContextType != HELPINFO_WINDOW) return;
    TWinControl* Control = FindControl(static_cast<HWND>(Info->hItemHandle));
    // Looks for the nearest control up the parents that has a help topic; zero means none. The
    // form itself can be the last one asked.
    while (Control && Control->HelpContext() == 0)
        Control = Control->Parent();
    if (!Control) return;
    // With the help button in the caption the topic shows as a pop-up.
    Application->HelpCommand(FBorderIcons.Contains(biHelp) ? HELP_CONTEXTPOPUP : HELP_CONTEXT,
                             Control->HelpContext());
    Message.Result = 1;
}

// Called by the modal loop once a result is set. A refusal, from CloseQuery or through caNone,
// sets the result back to mrNone, and the loop goes on. caHide needs no step here because
// ShowModal hides the form at its end. With caFree the deletion is just posted, so ShowModal can
// still read the result.
void TCustomForm::CloseModal() {
    TCloseAction Action = caNone;
    if (CloseQuery()) {
        Action = caHide;
        DoClose(Action);
    }
    if (Action == caNone)
        FModalResult = mrNone;
    else if (Action == caFree)
        Release();
}

int TCustomForm::ShowModal() {
    // The form must be hidden, enabled and not modal already. An MDI child cannot be modal.
    if (Visible() || !Enabled() || FFormState.Contains(fsModal) || FFormStyle == fsMDIChild)
        throw EInvalidOperation(SCannotShowModal);
    // A menu or drag in progress holds the mouse, and its window is about to be disabled; it is
    // told to stop first.
    if (HWND Captured = GetCapture()) SendMessageA(Captured, WM_CANCELMODE, 0, 0);
    ReleaseCapture();
    FFormState << fsModal;
    HWND ActiveWindow = GetActiveWindow();
    // Focus changes inside the dialog must not look like a move of the focus to a SendFocusMessage
    // that is waiting further up the stack.
    int SavedFocusCount = FocusCount;
    Screen->BeginModal(this);
    TCursor SavedCursor = Screen->Cursor();
    Screen->SetCursor(crDefault);
    // Read after the cursor is set to the default. If the count is the same at the end, nobody set
    // a cursor meanwhile and the saved one comes back; otherwise the default stays.
    int SavedCursorCount = Screen->CursorCount();
    TThreadWindowsDisabled Disabled(Handle());
    // ActiveWindow is read at the end: the loop forgets it when another window took over.
    TScopeExit Restore([&, this] {
        Screen->SetCursor(Screen->CursorCount() == SavedCursorCount ? SavedCursor : crDefault);
        // The windows have to be enabled before SetActiveWindow, since a disabled window should
        // not become the active one.
        Disabled.Enable();
        Screen->EndModal();
        if (ActiveWindow && IsWindow(ActiveWindow)) SetActiveWindow(ActiveWindow);
        FocusCount = SavedFocusCount;
        // Scope objects end in reverse order, so HideAtEnd has hidden the form before this block
        // runs, and CMShowingChanged still found fsModal set.
        FFormState >> fsModal;
    });
    Show();
    // Hiding a form cannot fail on its way out of a modal loop: a failure gives way.
    TScopeExit HideAtEnd([this] { Hide(); });
    SendMessageA(Handle(), CM_ACTIVATE, 0, 0);
    // Set after the form is shown and activated, so a result left from an earlier run, or set in
    // OnShow or OnActivate, does not end the loop.
    FModalResult = mrNone;
    do {
        Application->HandleMessage();
        // When the application is ending, the loop stops with mrCancel and CloseModal is not
        // called, so no handler can hold it up.
        if (Application->Terminated())
            FModalResult = mrCancel;
        else if (FModalResult != mrNone)
            CloseModal();
    } while (FModalResult == mrNone);
    SendMessageA(Handle(), CM_DEACTIVATE, 0, 0);
    // If another window is active by now, the user or a handler went there; with the variable
    // cleared, Restore leaves that window active.
    if (GetActiveWindow() != Handle()) ActiveWindow = nullptr;
    return FModalResult;
}

// ---- activation and focus ----

void TCustomForm::WMActivate(TWMActivate& Message) {
    if (FFormStyle != fsMDIForm || ComponentState().Contains(csDesigning))
        SetActive(Message.Active != WA_INACTIVE);
    else
        DefaultHandler(Message.Message);
}

void TCustomForm::WMMDIActivate(TWMMDIActivate& Message) {
    DefaultHandler(Message.Message);
    // Both the child that loses activation and the one that gains it receive this message.
    // Comparing the handles gives false for the first and true for the second.
    if (FFormStyle == fsMDIChild) SetActive(Message.ActiveWnd == CurrentHandle());
}

void TCustomForm::SetActive(bool Value) {
    FActive = Value;
    if (!Value) return;
    // A form without an active control picks one as it is activated, so that the keyboard has
    // somewhere to go.
    if (!FActiveControl && !ComponentState().Contains(csDesigning))
        SetActiveControl(FindNextControl(nullptr, true, true, false));
    SetWindowFocus();
}

void TCustomForm::SetWindowFocus() {
    HWND Target = FActiveControl ? FActiveControl->Handle() : Handle();
    if (!Target) return;
    ::SetFocus(Target);
    // The focus change may have set off handlers that moved on to another form, so the caption is
    // drawn as active just when this form still has the focus.
    if (Screen && Screen->FocusedForm() == this) Perform(WM_NCACTIVATE, 1, 0);
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
    if (FActiveControl == Control) return;
    bool Loading = ComponentState().Contains(csLoading);
    // Null is allowed and clears the active control. Any other control must lie within this form
    // and not be the form itself. Whether it can take the focus is not asked while loading, as the
    // properties that decide it may still be unread; Loaded asks later.
    if (Control &&
        (Control == this || GetParentForm(Control) != this || !(Loading || Control->CanFocus())))
        throw EInvalidOperation(SCannotFocus);
    FActiveControl = Control;
    if (!Loading) {
        if (FActive) SetWindowFocus();
        ActiveChanged();
    }
}

void TCustomForm::SetFocus() {
    if (FActive) return;
    if (!(Visible() && Enabled())) throw EInvalidOperation(SCannotFocus);
    SetWindowFocus();
}

void TCustomForm::FocusControl(TWinControl* Control) {
    // An active form has its focus moved by SetActiveControl already. An inactive one just notes
    // the control there, and SetFocus then brings form and control forward together.
    bool WasActive = FActive;
    SetActiveControl(Control);
    if (!WasActive) SetFocus();
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
    // The focused control is about to leave the form, so the record moves up to the parent and the
    // next CM_EXIT starts from a control that stays. When Control is not being removed, the record
    // stays, and it still gets its CM_EXIT.
    if (Removing && Control->ContainsControl(FFocusedControl)) FFocusedControl = Control->Parent();
    if (Control->ContainsControl(FActiveControl)) SetActiveControl(nullptr);
    if (Screen) Screen->DefocusControl(Control);
}

// Records the new focus and tells the controls on the way. From an edit in panel A to one in panel
// B, CM_EXIT goes to the old edit and A, then CM_ENTER to B and the new edit. It returns false as
// soon as a handler has moved the focus elsewhere, since that inner call has brought the state up
// to date itself.
bool TCustomForm::SetFocusedControl(TWinControl* Control) {
    ++FocusCount;
    FActiveControl = Control != this ? Control : nullptr;
    Screen->FormFocused(this, Control);
    // A second call for the same control while the first is still running stops here; without this
    // the two could call each other without end.
    if (Control->ControlState().Contains(csFocusing)) return false;
    const TControlStateScope Focusing(Control, csFocusing);
    if (!Screen->FocusForm(this)) return false;
    if (!FFocusedControl) FFocusedControl = this;
    if (FFocusedControl != Control) {
        // CM_EXIT up from the old control to the common parent, CM_ENTER down to the new one.
        while (FFocusedControl && !FFocusedControl->ContainsControl(Control)) {
            HWND Wnd = FFocusedControl->Handle();
            // The record moves before the message is sent. If the handler shifts the focus, the
            // nested call starts from the parent, and the old control does not get CM_EXIT twice.
            FFocusedControl = FFocusedControl->Parent();
            if (!SendFocusMessage(Wnd, CM_EXIT)) return false;
        }
        while (FFocusedControl != Control) {
            // Parents can be followed upwards only, so each step climbs again from the target to
            // find the child of FFocusedControl that leads to it.
            TWinControl* Next = Control;
            while (Next->Parent() != FFocusedControl)
                Next = Next->Parent();
            FFocusedControl = Next;
            if (!SendFocusMessage(Next->Handle(), CM_ENTER)) return false;
        }
        Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
    }
    Screen->UpdateLastActive();
    return true;
}

void TCustomForm::CMActivate(TMessage&) {
    // While the form is being read its handlers and components may not be ready, so the activation
    // is just noted in fsActivated.
    if (ComponentState().Contains(csReading))
        FFormState << fsActivated;
    else
        Activate();
}

void TCustomForm::CMDeactivate(TMessage&) {
    if (!ComponentState().Contains(csReading)) Deactivate();
}

void TCustomForm::Activate() {
    if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
    if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::SendCancelMode(TControl* Sender) {
    if (FActive && FActiveControl)
        FActiveControl->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Sender));
    if (FFormStyle == fsMDIForm)
        if (TCustomForm* Child = ActiveMDIChild()) Child->SendCancelMode(Sender);
}

// ---- keyboard ----

bool TCustomForm::IsShortCut(TWMKey& Message) {
    if (OnShortCut) {
        bool Handled = false;
        OnShortCut(Message, Handled);
        if (Handled) return true;
    }
    TShiftState Shift = KeyDataToShiftState(Message.KeyData);
    TShortCut ShortCut =
        ShortCutFromKey(static_cast<WORD>(Message.CharCode), Shift.Contains(ssShift),
                        Shift.Contains(ssCtrl), Shift.Contains(ssAlt));
    if (FMenu && FMenu->IsShortCut(ShortCut)) return true;
#if VCL_EDITION >= 4
    for (int I = 0; I < ComponentCount(); ++I)
        if (auto* List = dynamic_cast<TCustomActionList*>(Components(I)))
            if (List->IsShortCut(ShortCut)) return true;
#endif
    return false;
}

void TCustomForm::CMDialogKey(TCMDialogKey& Message) {
    // GetKeyState is negative while a key is down, so this means that Alt is up. Keys pressed with
    // Alt go to the inherited handler, as does Ctrl+Tab.
    if (GetKeyState(VK_MENU) >= 0) {
        switch (Message.CharCode) {
        case VK_TAB:
            if (GetKeyState(VK_CONTROL) >= 0) {
                // Without Shift the move goes forward, starting from the active control and
                // searching the whole form.
                SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
                Message.Result = 1;
                return;
            }
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (FActiveControl && FActiveControl->Parent()) {
                // The arrow keys stay among the controls of the same parent: right and down go
                // forward, left and up go back.
                FActiveControl->Parent()->SelectNext(
                    FActiveControl, Message.CharCode == VK_RIGHT || Message.CharCode == VK_DOWN,
                    false);
                Message.Result = 1;
            }
            return;
        default:
            break;
        }
    }
    TWinControl::CMDialogKey(Message);
}

// ---- other messages ----

void TCustomForm::WMSize(TWMSize& Message) {
    if (!ComponentState().Contains(csDesigning)) switch (Message.SizeType) {
        case SIZE_RESTORED:
            FWindowState = wsNormal;
            break;
        case SIZE_MINIMIZED:
            FWindowState = wsMinimized;
            break;
        case SIZE_MAXIMIZED:
            FWindowState = wsMaximized;
            break;
        default:
            break;
        }
    TWinControl::WMSize(Message);
}

void TCustomForm::WMGetMinMaxInfo(TWMGetMinMaxInfo& Message) {
    // The default handling fills in the system's sizes first, and the constraints then replace
    // single values. Zero means no limit: with just MinWidth at 200, ptMinTrackSize.x changes and
    // the other three stay.
    DefaultHandler(Message.Message);
#if VCL_EDITION >= 4
    MINMAXINFO* Info = Message.MinMaxInfo;
    TSizeConstraints* C = Constraints();
    if (C->MinWidth() > 0) Info->ptMinTrackSize.x = C->MinWidth();
    if (C->MinHeight() > 0) Info->ptMinTrackSize.y = C->MinHeight();
    if (C->MaxWidth() > 0) Info->ptMaxTrackSize.x = C->MaxWidth();
    if (C->MaxHeight() > 0) Info->ptMaxTrackSize.y = C->MaxHeight();
#endif
}

// Windows uses the low four bits of the command for itself, so they are masked off before
// comparing: 0xF022 still counts as SC_MINIMIZE, which is 0xF020.
void TCustomForm::WMSysCommand(TWMSysCommand& Message) {
    // The main form minimizes the whole application, its other forms with it.
    if ((Message.CmdType & 0xFFF0) == SC_MINIMIZE && Application &&
        Application->MainForm() == this) {
        Application->Minimize();
        return;
    }
    // F10 or Alt alone (the system's keyboard menu without a mnemonic) on a form without a menu
    // bar would only open the system menu: the controls are offered it first as the dialog key
    // F10, so that a form's toolbars can take the keyboard.
    if ((Message.CmdType & 0xFFF0) == SC_KEYMENU && Message.Message.LParam == 0 && !FMenu &&
        Perform(CM_DIALOGKEY, VK_F10, 0) != 0)
        return;
    DefaultHandler(Message.Message);
}

void TCustomForm::WMCommand(TWMCommand& Message) {
    // A command without a control window comes from a menu or an accelerator. One that the form's
    // menu does not know goes on to the inherited handler.
    if (!Message.Ctl && FMenu && FMenu->DispatchCommand(Message.ItemID)) return;
    TWinControl::WMCommand(Message);
}

void TCustomForm::WMInitMenuPopup(TMessage& Message) {
    // The message arrives before the pop-up is drawn, so the menu can still bring its items up to
    // date.
    if (FMenu) FMenu->DispatchPopup(reinterpret_cast<HMENU>(Message.WParam));
    DefaultHandler(Message);
}

void TCustomForm::WMPaint(TWMPaint& Message) {
    TControlStateScope CustomPaint(this, csCustomPaint);
    TWinControl::WMPaint(Message);
}

void TCustomForm::PaintWindow(HDC DC) {
    // The form's canvas works on the DC of this paint call while Paint runs, so an OnPaint handler
    // draws through the canvas.
    PaintOnDC(*FCanvas, DC, [this] { Paint(); });
}

void TCustomForm::Paint() {
    if (OnPaint) OnPaint(this);
}

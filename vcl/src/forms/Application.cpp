// TApplication: the hidden main window, the message loop, idle work and exception reporting;
// and the library's global application and screen.
#include "ControlsPrivate.h"
#include "vcl/ControlConsts.h"
#include "vcl/Forms.h"
#include "vcl/TextChars.h"

#include <commctrl.h>

#include <algorithm>

// Both pointers are null until TGlobals has built the objects, and again after it has deleted
// them.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

// The application goes first: its forms take themselves off the screen as they go.
struct TGlobals {
    TGlobals() {
        Screen = new TScreen(nullptr);
        Application = new TApplication(nullptr);
    }
    ~TGlobals() {
        // The pointer is cleared after the destructor has run, so forms being destroyed can still
        // reach the application through it.
        delete Application;
        Application = nullptr;
        delete Screen;
        Screen = nullptr;
    }
} Globals;

constexpr const char* AppWindowClass = "TApplication";

std::string ModuleTitle() {
    char Path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, Path, MAX_PATH);
    std::string Name = Path;
    // The folder is cut off before the extension, so a dot in a folder name does no harm:
    // C:\Apps.v2\Editor.exe gives Editor.
    if (auto Slash = Name.find_last_of("\\/"); Slash != std::string::npos) Name.erase(0, Slash + 1);
    if (auto Dot = Name.rfind('.'); Dot != std::string::npos) Name.erase(Dot);
    return Name;
}

} // namespace

void InitCommonControlClasses() {
    static const bool Done = [] {
        INITCOMMONCONTROLSEX Init{sizeof(Init), ICC_WIN95_CLASSES};
        return InitCommonControlsEx(&Init);
    }();
    (void)Done;
}

TApplication::TApplication(TComponent* AOwner)
    : TComponent(AOwner), FTitle(ModuleTitle()), FIcon(std::make_unique<TIcon>()) {
    // A program's own icon, when it has one by the usual name.
    if (HICON Own = LoadIconA(GetModuleHandleA(nullptr), "MAINICON"))
        FIcon->SetHandle(CopyIcon(Own));
    // Hooked up after the icon is loaded, so the constructor's own SetHandle does not run
    // IconChanged.
    FIcon->OnChange = [this](TObject*) { IconChanged(); };
}

TApplication::~TApplication() {
    CancelHint();
    Destroying();
    // The owned components go while the application window still exists.
    DestroyComponents();
    FMainForm = nullptr;
    if (FHandle) {
        HWND Wnd = FHandle;
        // Cleared first: AppWindowProc then hands the messages sent by DestroyWindow to the
        // default procedure and not to an object half destroyed.
        FHandle = nullptr;
        DestroyWindow(Wnd);
    }
}

void TApplication::Initialize() {
    InitCommonControlClasses();
}

// The window is made on the first request, and later calls return the same one. A class that
// already exists counts as registered.
HWND TApplication::Handle() {
    if (FHandle) return FHandle;
    static const bool Registered = [] {
        WNDCLASSA Class{};
        Class.lpfnWndProc = AppWindowProc;
        Class.hInstance = VclInstance();
        Class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        Class.lpszClassName = AppWindowClass;
        return RegisterClassA(&Class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    if (!Registered)
        throw EOutOfResources(SRegisterClassError,
                              {AppWindowClass, SysErrorMessage(GetLastError())});
    // Zero-sized in the middle of the screen: only its task bar button is ever seen.
    HWND Wnd =
        CreateWindowExA(0, AppWindowClass, FTitle.c_str(),
                        WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                        GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                        nullptr, nullptr, VclInstance(), nullptr);
    if (!Wnd) throw EOSError(SCreateWindowError, {SysErrorMessage(GetLastError())});
    // Messages sent during CreateWindowExA arrive before this line, so AppWindowProc does not yet
    // know the window and gives them default handling.
    FHandle = Wnd;
    if (!FIcon->Empty())
        SendMessageA(Wnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(FIcon->Handle()));
    return FHandle;
}

LRESULT CALLBACK TApplication::AppWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (!Application || Application->FHandle != Wnd)
        return DefWindowProcA(Wnd, Msg, WParam, LParam);
    TMessage Message{Msg, WParam, LParam, 0};
    GuardedCall(Application, [&Message] { Application->WndProc(Message); });
    return Message.Result;
}

void TApplication::WndProc(TMessage& Message) {
    auto Default = [&] {
        Message.Result = DefWindowProcA(FHandle, Message.Msg, Message.WParam, Message.LParam);
    };
    switch (Message.Msg) {
    case WM_ACTIVATEAPP:
        Default();
        FActive = Message.WParam != 0;
        // Told once the activation has settled, from the message loop.
        PostMessageA(FHandle, FActive ? CM_ACTIVATE : CM_DEACTIVATE, 0, 0);
        break;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of the command itself: 0xF122 must be masked to 0xF120
        // to match SC_RESTORE.
        switch (Message.WParam & 0xFFF0) {
        case SC_MINIMIZE:
            Minimize();
            break;
        case SC_RESTORE:
            Restore();
            break;
        default:
            Default();
            break;
        }
        break;
    case WM_CLOSE:
        // The default procedure is not called, as it would destroy the window; closing is left to
        // the main form.
        if (FMainForm) FMainForm->Close();
        break;
    case WM_SETFOCUS: {
        // This window has nothing to type into, so focus passes to the popup last active, if that
        // one is visible and enabled.
        HWND Popup = GetLastActivePopup(FHandle);
        if (Popup && Popup != FHandle && IsWindowVisible(Popup) && IsWindowEnabled(Popup))
            SetFocus(Popup);
        else
            Default();
        break;
    }
    case WM_TIMER:
        if (Message.WParam == HintTimerId)
            HintTimerExpired();
        else
            Default();
        break;
    case WM_QUERYENDSESSION:
        // Without a main form the session may end; otherwise its CloseQuery decides.
        Message.Result = !FMainForm || FMainForm->CloseQuery();
        break;
    case CM_ACTIVATE:
        if (OnActivate) OnActivate(this);
        break;
    case CM_DEACTIVATE:
        if (OnDeactivate) OnDeactivate(this);
        break;
    default:
        Default();
        break;
    }
}

// ---- the message loop ----

bool TApplication::IsKeyMsg(MSG& Msg) {
    if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST) return false;
    // Keys go to the window holding the mouse capture, if there is one; when that is not a control
    // of the library, the key is left to normal dispatch.
    HWND Wnd = GetCapture();
    if (!Wnd) {
        Wnd = Msg.hwnd;
        // The MDI client window is not a form itself, so the main form answers for it. Other
        // foreign windows, such as the edit inside a combo box, are answered for by the nearest
        // parent that is a library control.
        if (FMainForm && FMainForm->ClientHandle() && Wnd == FMainForm->ClientHandle())
            Wnd = FMainForm->Handle();
        else
            while (Wnd && !IsVCLControl(Wnd))
                Wnd = GetParent(Wnd);
    } else if (!IsVCLControl(Wnd)) {
        return false;
    }
    // The key is first sent as a CN_ notification, its number raised by CN_BASE. A nonzero answer
    // from handlers such as CNKeyDown means it is used up.
    return Wnd && SendMessageA(Wnd, CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
}

bool TApplication::IsMDIMsg(MSG& Msg) {
    if (!FMainForm || FMainForm->FormStyle() != fsMDIForm || !Screen->ActiveForm() ||
        Screen->ActiveForm()->FormStyle() != fsMDIChild)
        return false;
    return TranslateMDISysAccel(FMainForm->ClientHandle(), &Msg) != 0;
}

// Typed characters come from the system in UTF-16; the library's windows are ANSI windows and
// the system would map a character to them through the keyboard's code page, losing any that
// it lacks (and every one of several bytes in UTF-8). So the loop takes messages in UTF-16 and
// hands a character to such a window in the program's code page itself: one of a single byte as
// the message it is, one of several bytes as WM_UNICHAR (WM_SYSCHAR and the dead keys keep their
// message and carry the code point). Both halves of a surrogate pair make one message.
bool TApplication::TakeCharInCodePage(MSG& Msg) {
    const bool CharMessage = Msg.message == WM_CHAR || Msg.message == WM_SYSCHAR ||
                             Msg.message == WM_DEADCHAR || Msg.message == WM_SYSDEADCHAR;
    // Codes below 0x80 need no conversion, and Unicode windows take UTF-16 units as they are.
    if (!CharMessage || Msg.wParam < 0x80 || !Msg.hwnd || IsWindowUnicode(Msg.hwnd)) return true;
    const auto Unit = static_cast<wchar_t>(Msg.wParam);
    // The first half of a pair waits for the second: U+1F600 comes as D83D and then DE00. False
    // tells ProcessMessage to dispatch nothing for now.
    if (Unit >= 0xD800 && Unit < 0xDC00) {
        FPendingHighSurrogate = Unit;
        return false;
    }
    std::wstring Character(1, Unit);
    if (Unit >= 0xDC00 && Unit < 0xE000 && FPendingHighSurrogate)
        Character.insert(Character.begin(), FPendingHighSurrogate);
    // Cleared whatever came next, so a first half without its partner cannot attach itself to a
    // later character.
    FPendingHighSurrogate = 0;
    const std::string Bytes = FromWide(Character);
    // In code page 1252, é is the single byte E9 and stays WM_CHAR; in UTF-8 it takes two bytes,
    // C3 A9, so it goes out as WM_UNICHAR.
    if (Bytes.size() == 1) {
        Msg.wParam = static_cast<unsigned char>(Bytes[0]);
    } else {
        Msg.wParam = CharCodeAt(Bytes, 0);
        if (Msg.message == WM_CHAR) Msg.message = WM_UNICHAR;
    }
    return true;
}

bool TApplication::ProcessMessage(MSG& Msg) {
    // False means the queue was empty. A message that was taken gives true even if nothing was
    // dispatched, so HandleMessage goes idle only when there is no work.
    if (!PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (Msg.message == WM_QUIT) {
        FTerminate = true;
        return true;
    }
    if (!TakeCharInCodePage(Msg)) return true;
    const bool Unicode = Msg.hwnd && IsWindowUnicode(Msg.hwnd);
    CheckHintMsg(Msg);
    bool Handled = false;
    if (OnMessage) OnMessage(Msg, Handled);
    // OnMessage has the first say, then MDI accelerators, then the controls. A key used by one of
    // them is not translated, so no character message follows from it.
    if (!Handled && !IsMDIMsg(Msg) && !IsKeyMsg(Msg)) {
        TranslateMessage(&Msg);
        if (Unicode)
            DispatchMessageW(&Msg);
        else
            DispatchMessageA(&Msg);
    }
    return true;
}

void TApplication::ProcessMessages() {
    MSG Msg;
    while (ProcessMessage(Msg)) {
    }
}

void TApplication::HandleMessage() {
    MSG Msg;
    if (!ProcessMessage(Msg)) Idle();
}

void TApplication::Idle() {
    DoMouseIdle();
    // A handler that clears Done has more to do: the wait is skipped and the next turn of the loop
    // calls it again. Left true, the thread sleeps until a message arrives.
    bool Done = true;
    if (OnIdle) OnIdle(this, Done);
    if (Done) DoActionIdle();
    if (Done) WaitMessage();
}

TControl* TApplication::DoMouseIdle() {
    POINT P;
    GetCursorPos(&P);
    TControl* Control = FindDragTarget({P.x, P.y}, true);
    if (Control && Control->ComponentState().Contains(csDesigning)) Control = nullptr;
    TControl* Captured = GetCaptureControl();
    // While a control holds the capture, only it hears of entering and leaving.
    auto Concerns = [&](TControl* C) { return C && (!Captured || C == Captured); };
    // The old control hears of leaving before the new one hears of entering. FMouseControl moves
    // on even when a capture silences both, so it keeps matching the cursor.
    if (FMouseControl != Control) {
        if (Concerns(FMouseControl)) FMouseControl->Perform(CM_MOUSELEAVE, 0, 0);
        FMouseControl = Control;
        if (Concerns(FMouseControl)) FMouseControl->Perform(CM_MOUSEENTER, 0, 0);
    }
    // Away from every control of ours, no hint stays.
    if (!Control) CancelHint();
    SetHint(GetLongHint(GetHint(Control)));
    return Control;
}

void TApplication::DoActionIdle() {
#if VCL_EDITION >= 4
    // Controls of the visible forms let their actions refresh their state.
    std::function<void(TWinControl*)> Update = [&](TWinControl* Parent) {
        for (int I = 0; I < Parent->ControlCount(); ++I) {
            TControl* C = Parent->Controls(I);
            if (C->ActionLink()) C->ActionLink()->Update();
            if (auto* W = dynamic_cast<TWinControl*>(C)) Update(W);
        }
    };
    for (int I = 0; I < Screen->CustomFormCount(); ++I) {
        TCustomForm* Form = Screen->CustomForms(I);
        // Disabled forms, such as those behind a modal dialog, are passed over.
        if (Form->HandleAllocated() && IsWindowVisible(Form->Handle()) &&
            IsWindowEnabled(Form->Handle()))
            Update(Form);
    }
#endif
}

void TApplication::Run() {
    FTerminate = false;
    // Without a main form the loop is not entered and Run returns at once.
    if (!FMainForm) return;
    if (FShowMainForm) {
        if (FMainForm->WindowState() == wsMinimized)
            Minimize();
        else
            FMainForm->SetVisible(true);
    }
    do {
        // The try block sits inside the loop, so an exception is reported and the program goes on
        // to its next message.
        try {
            HandleMessage();
        } catch (...) {
            HandleException(this);
        }
    } while (!FTerminate);
}

void TApplication::Terminate() {
    // Only posts the request: the caller carries on, and Run ends once ProcessMessage takes
    // WM_QUIT and sets FTerminate.
    PostQuitMessage(0);
}

// ---- help ----

bool TApplication::HelpCommand(WORD Command, int Data) {
    // OnHelp may clear this to keep WinHelp out. Otherwise, given a help file, the result of
    // WinHelp replaces the handler's.
    bool CallHelp = true;
    bool Result = OnHelp ? OnHelp(Command, Data, CallHelp) : false;
    if (CallHelp && !FHelpFile.empty())
        Result = WinHelpA(Handle(), FHelpFile.c_str(), Command, static_cast<ULONG_PTR>(Data)) != 0;
    return Result;
}

// ---- exceptions ----

void TApplication::HandleException(TObject* Sender) {
    // Null outside a catch block, where there is nothing to report.
    std::exception_ptr Current = std::current_exception();
    if (!Current) return;
    // Makes a control in the middle of a drag let go of the mouse before a message box opens.
    if (HWND Captured = GetCapture()) SendMessageA(Captured, WM_CANCELMODE, 0, 0);
    auto Report = [&](const Exception& E) {
        if (OnException)
            OnException(Sender, E);
        else
            ShowException(E);
    };
    try {
        // Thrown again just to sort it by type; what is not an Exception is wrapped in one, so
        // Report deals with a single type.
        std::rethrow_exception(Current);
    } catch (const Exception& E) {
        Report(E);
    } catch (const std::exception& E) {
        Report(Exception(E.what()));
    } catch (...) {
        Report(Exception(SUnknownException));
    }
}

void TApplication::ShowException(const Exception& E) {
    std::string Text = E.Message();
    // A text ending in a letter gains a full stop; one ending in '.' or '!' does not. Through the
    // unsigned cast, bytes from 0x80 up count as letters here, not as negative values.
    if (!Text.empty() && static_cast<unsigned char>(Text.back()) > '.') Text += '.';
    MessageBox(Text, FTitle, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, UINT Flags) {
    if (FMessageBoxHandler) return FMessageBoxHandler(Text, Caption, Flags);
    HWND Owner = GetActiveWindow();
    if (!Owner) Owner = Handle();
    return ::MessageBoxA(Owner, Text.c_str(), Caption.c_str(), Flags);
}

TMessageBoxHandler TApplication::SetMessageBoxHandler(TMessageBoxHandler Handler) {
    // The swap leaves the former handler in the parameter; returning it lets the caller put it
    // back later.
    std::swap(Handler, FMessageBoxHandler);
    return Handler;
}

// ---- window state ----

void TApplication::SetTitle(const std::string& Value) {
    if (FTitle == Value) return;
    FTitle = Value;
    if (FHandle) SetWindowTextA(FHandle, Value.c_str());
}

void TApplication::IconChanged() {
    if (FHandle)
        SendMessageA(FHandle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(FIcon->Handle()));
    for (int I = 0; Screen && I < Screen->CustomFormCount(); ++I)
        Screen->CustomForms(I)->Perform(CM_ICONCHANGED, 0, 0);
}

void TApplication::Minimize() {
    HWND Wnd = Handle();
    if (IsIconic(Wnd)) return;
    ShowWindow(Wnd, SW_MINIMIZE);
    // Owned windows go with their owner; said explicitly for window managers that do not.
    ShowOwnedPopups(Wnd, FALSE);
    if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
    HWND Wnd = Handle();
    // Without this test, OnRestore would also fire for a window that was not minimized.
    if (!IsIconic(Wnd)) return;
    ShowWindow(Wnd, SW_RESTORE);
    ShowOwnedPopups(Wnd, TRUE);
    // Must follow SW_RESTORE, because UpdateVisible does nothing while the window is iconic.
    UpdateVisible();
    if (FMainForm && FMainForm->HandleAllocated() && IsWindowVisible(FMainForm->Handle()))
        SetActiveWindow(FMainForm->Handle());
    if (OnRestore) OnRestore(this);
}

void TApplication::BringToFront() {
    if (!FHandle) return;
    HWND Popup = GetLastActivePopup(FHandle);
    if (Popup && Popup != FHandle && IsWindowVisible(Popup) && IsWindowEnabled(Popup))
        SetForegroundWindow(Popup);
}

void TApplication::UpdateVisible() {
    if (!FHandle || IsIconic(FHandle)) return;
    // One visible top-level form is enough to show the task bar button; MDI children, embedded
    // forms and tool windows do not count.
    bool Any = false;
    for (int I = 0; Screen && I < Screen->CustomFormCount() && !Any; ++I) {
        TCustomForm* F = Screen->CustomForms(I);
        Any = F->Visible() && F->FormStyle() != fsMDIChild && !F->Parent() && !F->ParentWindow() &&
              !(F->BorderStyle() == bsToolWindow || F->BorderStyle() == bsSizeToolWin);
    }
    // Shown with no size: it stands for the application on the task bar and nothing else.
    SetWindowPos(FHandle, nullptr, GetSystemMetrics(SM_CXSCREEN) / 2,
                 GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                 SWP_NOACTIVATE | SWP_NOZORDER | (Any ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TApplication::ControlDestroyed(TControl* Control) {
    // A control being destroyed is dropped from the fields that remember it, so idle work and
    // WM_CLOSE do not reach a dead object.
    if (FMainForm == Control) FMainForm = nullptr;
    if (FMouseControl == Control) FMouseControl = nullptr;
    if (FHintControl == Control) CancelHint();
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FMainForm) FMainForm = nullptr;
}

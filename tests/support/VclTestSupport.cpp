/*
 * Drives windows from inside a test: it pumps messages, feeds in mouse and keyboard steps,
 * captures pixels, and counts windows and GDI objects. A script queues its steps as closures. A
 * thread timer then takes one step per tick, and a map from timer id to object leads the plain
 * callback back to the script; deadlines work the same way. Because the timer fires in whichever
 * message loop is running, steps also reach modal loops, and the click, drag and key helpers are
 * short scripts run to their end. Leak counts are comparable once WarmUpResources has run.
 */
#include "VclTestSupport.h"

#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <winternl.h>

#include <cstdint>
#include <map>

// ---- pumping ----

void PumpMessages() {
    Application->ProcessMessages();
}

// Done is asked after the queued messages are handled and before the clock is checked, so even a
// timeout of 0 gives one full pass, and a condition met in the last pass still counts. The
// unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
bool PumpUntil(const std::function<bool()>& Done, DWORD TimeoutMs) {
    DWORD Start = GetTickCount();
    for (;;) {
        Application->ProcessMessages();
        if (Done()) return true;
        if (GetTickCount() - Start >= TimeoutMs) return false;
        // What the application's idle time does: the mouse control follows the cursor.
        Application->DoMouseIdle();
        // Sleeps until input arrives, but for 5 ms at most, since Done may depend on time alone
        // and no message would then wake the loop.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// The inputs go to the system in one call, so other input cannot come between them. A character
// beyond the basic plane is two UTF-16 units and so makes four inputs.
void TypeText(const std::wstring& Text) {
    std::vector<INPUT> Inputs;
    for (wchar_t C : Text)
        for (DWORD Up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
            INPUT I{};
            I.type = INPUT_KEYBOARD;
            I.ki.wScan = C;
            I.ki.dwFlags = KEYEVENTF_UNICODE | Up;
            Inputs.push_back(I);
        }
    SendInput(static_cast<UINT>(Inputs.size()), Inputs.data(), sizeof(INPUT));
}

// The condition is the elapsed time itself; the extra second keeps the timeout from cutting the
// wait short.
void PumpFor(DWORD Ms) {
    DWORD Start = GetTickCount();
    PumpUntil([&] { return GetTickCount() - Start >= Ms; }, Ms + 1000);
}

// ---- scripted input ----

namespace {

// A thread timer's callback is given no user data, just the timer's id, so this map is its way
// back to the script. An entry must go before its script does.
std::map<UINT_PTR, TInputScript*>& RunningScripts() {
    static std::map<UINT_PTR, TInputScript*> Scripts;
    return Scripts;
}

// One mouse button in its different guises: the MK_ flag carried by messages, the virtual key, the
// client and non-client messages, and the SendInput flags.
struct TButtonMessages {
    WPARAM Flag;
    BYTE Key;
    UINT Down, Up, DblClk, NCDown, NCUp, NCDblClk;
    DWORD InputDown, InputUp;
};

// The button's enum value is the index, so the rows must stay in the order left, right, middle.
const TButtonMessages& ButtonMessages(TMouseButton Button) {
    static const TButtonMessages Table[] = {
        {MK_LBUTTON, VK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_NCLBUTTONDOWN,
         WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP},
        {MK_RBUTTON, VK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_NCRBUTTONDOWN,
         WM_NCRBUTTONUP, WM_NCRBUTTONDBLCLK, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP},
        {MK_MBUTTON, VK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, WM_NCMBUTTONDOWN,
         WM_NCMBUTTONUP, WM_NCMBUTTONDBLCLK, MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP}};
    return Table[Button];
}

// Posted messages leave the thread's key state alone; the script keeps it in step so that
// GetKeyState answers as it would for real input.
void SetThreadKey(BYTE Key, bool Down) {
    BYTE State[256];
    GetKeyboardState(State);
    // The high bit of a key's byte means pressed. The low bit, the toggle state, is cleared either
    // way.
    State[Key] = Down ? 0x80 : 0;
    SetKeyboardState(State);
}

// Keeps posted input inside the calling thread: with another program's window under the cursor,
// the step posts nothing.
bool OurWindow(HWND Wnd) {
    return Wnd && GetWindowThreadProcessId(Wnd, nullptr) == GetCurrentThreadId();
}

} // namespace

// Starts from the real cursor position, so a Press with no MoveTo before it acts where the mouse
// already is.
TInputScript::TInputScript(TMode Mode, DWORD IntervalMs) : FMode(Mode), FInterval(IntervalMs) {
    POINT P;
    GetCursorPos(&P);
    FPos = {P.x, P.y};
}

// Without the erase, a timer message still waiting in the queue would lead TimerProc to a
// destroyed script.
TInputScript::~TInputScript() {
    if (FTimer) {
        KillTimer(nullptr, FTimer);
        RunningScripts().erase(FTimer);
    }
    // A script ended early must not leave buttons or keys down for the next test.
    for (TMouseButton B : {mbLeft, mbRight, mbMiddle})
        if (FButtons & ButtonMessages(B).Flag) SetThreadKey(ButtonMessages(B).Key, false);
}

TInputScript& TInputScript::MoveTo(TPoint ScreenPos) {
    // The step runs later and works on the script through this, so the script must stay alive and
    // in place while steps remain.
    FSteps.push_back({[this, ScreenPos] {
        FPos = ScreenPos;
        if (FMode == imSendInput)
            Input(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE);
        else
            Mouse(WM_MOUSEMOVE, WM_NCMOUSEMOVE, false);
    }});
    return *this;
}

TInputScript& TInputScript::MoveSmoothly(TPoint ScreenPos, int Steps) {
    // The start is wherever the script stands when the first of these steps runs.
    auto From = std::make_shared<TPoint>();
    // The closures share this point: the first step fills it, the later ones read it.
    FSteps.push_back({[this, From] { *From = FPos; }});
    for (int I = 1; I <= Steps; ++I)
        FSteps.push_back({[this, From, ScreenPos, I, Steps] {
            // Multiplying before dividing keeps the rounding from adding up, and the last step
            // lands exactly on the target. From 100 to 110 in 4 steps gives 102, 105, 107, 110.
            FPos = {From->X + (ScreenPos.X - From->X) * I / Steps,
                    From->Y + (ScreenPos.Y - From->Y) * I / Steps};
            if (FMode == imSendInput)
                Input(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE);
            else
                Mouse(WM_MOUSEMOVE, WM_NCMOUSEMOVE, false);
        }});
    return *this;
}

TInputScript& TInputScript::Press(TMouseButton Button) {
    // The flag is set before the message is built, so the press message already reports its own
    // button as down.
    FSteps.push_back({[this, Button] {
        const TButtonMessages& B = ButtonMessages(Button);
        FButtons |= B.Flag;
        if (FMode == imSendInput) return Input(B.InputDown);
        SetThreadKey(B.Key, true);
        Mouse(B.Down, B.NCDown, false);
    }});
    return *this;
}

TInputScript& TInputScript::Release(TMouseButton Button) {
    // The flag is cleared first, so the release message no longer lists this button but still
    // lists others held down.
    FSteps.push_back({[this, Button] {
        const TButtonMessages& B = ButtonMessages(Button);
        FButtons &= ~B.Flag;
        if (FMode == imSendInput) return Input(B.InputUp);
        SetThreadKey(B.Key, false);
        Mouse(B.Up, B.NCUp, false);
    }});
    return *this;
}

// Queues four steps: press, release, second press, release. In SendInput mode the second press is
// an ordinary one, and the system makes it a double click from its timing and distance.
TInputScript& TInputScript::DoubleClick(TMouseButton Button) {
    Press(Button).Release(Button);
    FSteps.push_back({[this, Button] {
        const TButtonMessages& B = ButtonMessages(Button);
        FButtons |= B.Flag;
        if (FMode == imSendInput) return Input(B.InputDown);
        SetThreadKey(B.Key, true);
        Mouse(B.DblClk, B.NCDblClk, true);
    }});
    return Release(Button);
}

TInputScript& TInputScript::KeyDown(WORD VirtualKey) {
    FSteps.push_back({[this, VirtualKey] { Keyboard(VirtualKey, true); }});
    return *this;
}

TInputScript& TInputScript::KeyUp(WORD VirtualKey) {
    FSteps.push_back({[this, VirtualKey] { Keyboard(VirtualKey, false); }});
    return *this;
}

TInputScript& TInputScript::Call(std::function<void()> Action) {
    FSteps.emplace_back(std::move(Action));
    return *this;
}

// A step with an empty action. It takes a tick of its own once Ready holds, and the step after it
// runs on a later tick.
TInputScript& TInputScript::WaitFor(std::function<bool()> Ready) {
    FSteps.emplace_back([] {}, std::move(Ready));
    return *this;
}

// Does nothing while the timer runs or when no step is left. Steps added after a finished run
// continue from FNext, so Start can be called again for them.
void TInputScript::Start() {
    if (FTimer || Done()) return;
    FTimer = SetTimer(nullptr, 0, FInterval, TimerProc);
    RunningScripts()[FTimer] = this;
}

// Done turns true when the last step is taken, at which point the messages it posted may still be
// queued; the extra pump handles them before the caller checks results.
bool TInputScript::Run(DWORD TimeoutMs) {
    Start();
    bool Finished = PumpUntil([this] { return Done(); }, TimeoutMs);
    PumpMessages();
    return Finished;
}

// KillTimer does not remove a timer message that is already queued, so an id missing from the map
// is ignored.
void CALLBACK TInputScript::TimerProc(HWND, UINT, UINT_PTR Id, DWORD) {
    auto It = RunningScripts().find(Id);
    if (It == RunningScripts().end()) return;
    It->second->Step();
}

// The timer is stopped on the tick after the last step. Clearing FTimer is what lets Start set a
// new one.
void TInputScript::Step() {
    if (Done()) {
        KillTimer(nullptr, FTimer);
        RunningScripts().erase(FTimer);
        FTimer = 0;
        return;
    }
    // FNext stays put while the condition fails, so the same step is asked again on the next tick.
    if (FSteps[FNext].Ready && !FSteps[FNext].Ready()) return;
    // Taken before it runs: a step that enters a modal loop lets the next ones run inside it.
    std::size_t I = FNext++;
    FSteps[I].Run();
}

void TInputScript::Mouse(UINT ClientMsg, UINT NonClientMsg, bool Double) {
    SetCursorPos(FPos.X, FPos.Y);
    HWND Capture = GetCapture();
    // As with real input, a window holding the capture gets the mouse wherever the cursor is.
    HWND Target = Capture ? Capture : WindowFromPoint({FPos.X, FPos.Y});
    if (!OurWindow(Target)) return;
    WPARAM Keys = FButtons;
    if (GetKeyState(VK_SHIFT) < 0) Keys |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) Keys |= MK_CONTROL;
    // Captured input skips the hit test and goes as client messages, even when the point lies
    // outside the window.
    LRESULT Hit =
        Capture ? HTCLIENT : SendMessageA(Target, WM_NCHITTEST, 0, MAKELPARAM(FPos.X, FPos.Y));
    // Client messages carry client coordinates. The double-click message lies 2 above the press
    // message for each of the three buttons, so one subtraction turns it back into a press.
    if (Hit == HTCLIENT) {
        // The system turns a second press into a double click only for classes that ask.
        if (Double && !(GetClassLongA(Target, GCL_STYLE) & CS_DBLCLKS))
            ClientMsg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
        POINT P{FPos.X, FPos.Y};
        ScreenToClient(Target, &P);
        PostMessageA(Target, ClientMsg, Keys, MAKELPARAM(P.x, P.y));
    } else {
        // Non-client messages carry the hit-test code in place of the key flags, and screen
        // coordinates.
        PostMessageA(Target, NonClientMsg, static_cast<WPARAM>(Hit), MAKELPARAM(FPos.X, FPos.Y));
    }
}

// On a screen 1920 wide, x = 1919 maps to 65535 and x = 960 to 32785.
void TInputScript::Input(DWORD Flags) {
    INPUT In{};
    In.type = INPUT_MOUSE;
    In.mi.dwFlags = Flags | MOUSEEVENTF_ABSOLUTE;
    // Absolute coordinates map the primary screen onto 0..65535.
    In.mi.dx = MulDiv(FPos.X, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    In.mi.dy = MulDiv(FPos.Y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    // A button event without the move flag acts where the cursor is, so the cursor is placed
    // before the event is sent.
    SetCursorPos(FPos.X, FPos.Y);
    SendInput(1, &In, sizeof(In));
}

void TInputScript::Keyboard(WORD VirtualKey, bool Down) {
    if (FMode == imSendInput) {
        INPUT In{};
        In.type = INPUT_KEYBOARD;
        In.ki.wVk = VirtualKey;
        In.ki.wScan = static_cast<WORD>(MapVirtualKeyA(VirtualKey, 0));
        In.ki.dwFlags = Down ? 0 : KEYEVENTF_KEYUP;
        SendInput(1, &In, sizeof(In));
        return;
    }
    // The key state changes before the message is posted, and the Alt test below reads the new
    // state.
    SetThreadKey(static_cast<BYTE>(VirtualKey), Down);
    if (VirtualKey == VK_SHIFT || VirtualKey == VK_CONTROL || VirtualKey == VK_MENU) {
        BYTE Left = VirtualKey == VK_SHIFT     ? VK_LSHIFT
                    : VirtualKey == VK_CONTROL ? VK_LCONTROL
                                               : VK_LMENU;
        // Real input marks both the general modifier and its left or right key, so code asking for
        // VK_LSHIFT sees the press too.
        SetThreadKey(Left, Down);
    }
    HWND Target = GetFocus();
    if (!Target) Target = GetActiveWindow();
    if (!OurWindow(Target)) return;
    // Releasing Alt has already cleared its state here, so that case is named separately to be
    // sent as WM_SYSKEYUP.
    bool Alt = GetKeyState(VK_MENU) < 0 || (VirtualKey == VK_MENU && !Down);
    // Builds the key data: repeat count 1, scan code from bit 16, Alt in bit 29, and bits 30 and
    // 31 set on release. Scan code 0x2E gives 0x002E0001 down and 0xC02E0001 up.
    LPARAM Data = 1 | (static_cast<LPARAM>(MapVirtualKeyA(VirtualKey, 0)) << 16);
    if (Alt) Data |= 1 << 29;
    if (!Down) Data |= (1 << 30) | (static_cast<LPARAM>(1) << 31);
    // F10 is a system key even without Alt, because it activates the menu bar.
    bool System = Alt || VirtualKey == VK_F10;
    UINT Msg = Down ? (System ? WM_SYSKEYDOWN : WM_KEYDOWN) : (System ? WM_SYSKEYUP : WM_KEYUP);
    PostMessageA(Target, Msg, VirtualKey, Data);
}

namespace {
std::map<UINT_PTR, TDeadline*>& Deadlines() {
    static std::map<UINT_PTR, TDeadline*> Map;
    return Map;
}
} // namespace

// Registered by timer id like the scripts, and for the same reason.
TDeadline::TDeadline(DWORD Ms, std::function<void()> Rescue) : FRescue(std::move(Rescue)) {
    FTimer = SetTimer(nullptr, 0, Ms, TimerProc);
    Deadlines()[FTimer] = this;
}

TDeadline::~TDeadline() {
    if (!FTimer) return;
    KillTimer(nullptr, FTimer);
    Deadlines().erase(FTimer);
}

// Windows timers repeat, and Rescue may pump messages itself. The timer is therefore stopped and
// unregistered before the call, so Rescue runs once and the destructor finds nothing left to undo.
void CALLBACK TDeadline::TimerProc(HWND, UINT, UINT_PTR Id, DWORD) {
    auto It = Deadlines().find(Id);
    if (It == Deadlines().end()) return;
    TDeadline* D = It->second;
    KillTimer(nullptr, Id);
    Deadlines().erase(It);
    D->FTimer = 0;
    D->FExpired = true;
    D->FRescue();
}

TPoint ScreenPointOf(TControl* Control) {
    return ScreenPointOf(Control, {Control->Width() / 2, Control->Height() / 2});
}

TPoint ScreenPointOf(TControl* Control, TPoint Client) {
    return Control->ClientToScreen(Client);
}

// Three steps in posted mode, one per timer tick.
void ClickAt(TPoint ScreenPos, TMouseButton Button) {
    TInputScript Script;
    Script.MoveTo(ScreenPos).Press(Button).Release(Button);
    Script.Run();
}

void ClickControl(TControl* Control, TMouseButton Button) {
    ClickAt(ScreenPointOf(Control), Button);
}

void ClickControl(TControl* Control, TPoint Client, TMouseButton Button) {
    ClickAt(ScreenPointOf(Control, Client), Button);
}

// The start is in the control's client coordinates, the end in screen coordinates. The start is
// converted before the script runs, so a control that moves during the drag does not shift it.
void DragControl(TControl* Control, TPoint FromClient, TPoint ToScreen, int Steps) {
    TInputScript Script;
    Script.MoveTo(ScreenPointOf(Control, FromClient))
        .Press()
        .MoveSmoothly(ToScreen, Steps)
        .Release();
    Script.Run();
}

void PressKey(WORD VirtualKey) {
    TInputScript Script;
    Script.Key(VirtualKey);
    Script.Run();
}

// ---- pixels ----

std::unique_ptr<TBitmap> CaptureWindow(HWND Wnd) {
    auto B = std::make_unique<TBitmap>();
    PrintWindowToBitmap(Wnd, *B);
    return B;
}

std::unique_ptr<TBitmap> CaptureScreen(const TRect& R) {
    auto B = std::make_unique<TBitmap>(R.Width(), R.Height(), pf24bit);
    // This local hides the global Screen object within the function. The context must be released
    // again, or it would stay in use after the capture.
    HDC Screen = GetDC(nullptr);
    BitBlt(B->Canvas()->Handle(), 0, 0, R.Width(), R.Height(), Screen, R.Left, R.Top, SRCCOPY);
    ReleaseDC(nullptr, Screen);
    return B;
}

TColor PixelAt(const TBitmap& Bitmap, int X, int Y) {
    // Pixels lie row after row: at width 100, the point (3, 2) is entry 203. X and Y must lie
    // inside the bitmap, as nothing here checks them.
    return Bitmap.ColorPixels()[static_cast<std::size_t>(Y) * Bitmap.Width() + X];
}

// ---- resources ----

namespace {
// An entry of the GDI handle table that Windows (and Wine) map into every process.
struct THandleEntry {
    // The fields must match the system's layout byte for byte: 24 bytes an entry, with the owner's
    // process id at offset 8.
    std::uint64_t Object;
    std::uint16_t ProcessId;
    std::uint16_t Count;
    std::uint16_t Unique;
    std::uint8_t Type;
    std::uint8_t Flags;
    std::uint64_t User;
};
constexpr int HandleTableSize = 0x10000;
// Byte offset of the table's pointer in the process environment block of a 64-bit process.
constexpr std::size_t PebGdiHandleTable = 0xF8;
} // namespace

// Returns -1 when neither way gives a count.
int GdiObjectCount() {
    if (DWORD N = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return static_cast<int>(N);
    using TQuery = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    // Looked up by name at run time, once for the process, so nothing has to be linked against
    // ntdll.
    static const auto Query = reinterpret_cast<TQuery>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION Info{};
    if (!Query ||
        Query(GetCurrentProcess(), ProcessBasicInformation, &Info, sizeof Info, nullptr) != 0)
        return -1;
    auto* Peb = reinterpret_cast<std::uint8_t*>(Info.PebBaseAddress);
    auto* Table = *reinterpret_cast<const THandleEntry**>(Peb + PebGdiHandleTable);
    if (!Table) return -1;
    // The table keeps 16 bits of the process id, so ours is cut the same way before comparing:
    // 70000 becomes 4464.
    const auto Pid = static_cast<std::uint16_t>(GetCurrentProcessId());
    int N = 0;
    // Entries of type 0 are free slots. Those with process id 0 belong to no single process and
    // are counted as well, so the result serves for comparing two counts rather than as a total of
    // our own objects.
    for (int I = 0; I < HandleTableSize; ++I)
        if (Table[I].Type != 0 && (Table[I].ProcessId == 0 || Table[I].ProcessId == Pid)) ++N;
    return N;
}

int ThreadWindowCount() {
    int N = 0;
    // This enumeration yields the thread's top-level windows; the inner one walks down through
    // children at every depth. The callbacks capture nothing, so the counter travels as the
    // LPARAM.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND Wnd, LPARAM Data) -> BOOL {
            auto* Count = reinterpret_cast<int*>(Data);
            ++*Count;
            EnumChildWindows(
                Wnd,
                [](HWND, LPARAM D) -> BOOL {
                    ++*reinterpret_cast<int*>(D);
                    return TRUE;
                },
                Data);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&N));
    return N;
}

namespace {
// A window that draws text when painted, which makes the system set up a drawing context for it.
class TWarmUpControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    void Paint() override { Canvas()->TextOut(0, 0, "Warm up"); }
};
} // namespace

void WarmUpResources() {
    static bool Done = false;
    if (Done) return;
    // Set before the work starts, since the pumping below could lead back here.
    Done = true;
    Application->Handle();
    TBitmap B(16, 16, pf24bit);
    B.Canvas()->TextOut(0, 0, "Warm up");
    TRect R = Rect(0, 0, 16, 16);
    B.Canvas()->DrawText("&Warm up", R, DT_CALCRECT);
    // The system keeps the contexts (each with a bitmap and regions) of windows it has drawn
    // on in a cache of limited size; filling it once keeps later counts steady.
    auto* Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 300, 300);
    Form->Show();
    // Each child sits 2 pixels further on, so the last one ends at 188 and still fits the form.
    // The form owns them and deletes them with itself.
    for (int I = 0; I < 70; ++I) {
        auto* Child = new TWarmUpControl(Form);
        Child->SetBounds(I * 2, I * 2, 50, 50);
        Child->SetParent(Form);
        Child->Repaint();
        Child->Canvas()->TextOut(0, 0, "Warm up");
    }
    PumpFor(50);
    CaptureWindow(Form->Handle());
    CaptureScreen(Rect(0, 0, 10, 10));
    // So do the system's cursors, loaded when first asked for.
    for (const TIdentMapEntry& C : CursorIdents())
        Screen->Cursors(static_cast<TCursor>(C.Value));
    // Menus keep their fonts and bitmaps from the first one shown.
    {
        TPopupMenu Menu(nullptr);
        auto* Item = new TMenuItem(&Menu);
        Item->SetCaption("Warm up");
        Menu.Items()->Add(Item);
        // Popup stays in the menu's own loop until the menu closes, so the timer that closes it
        // must be set first. It repeats every 30 ms, so a tick that comes before the menu is up
        // does no harm.
        UINT_PTR Timer = SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
        Menu.Popup(10, 10);
        KillTimer(nullptr, Timer);
    }
    delete Form;
    // Lets messages left over from the form's destruction be handled before a caller takes its
    // first count.
    PumpFor(20);
}

TResourceCount TResourceCount::Now() {
    return {GdiObjectCount(), ThreadWindowCount()};
}

// FormTest compares these texts, not the structs, so a count left out here would drop out of its
// leak check.
std::string ToString(const TResourceCount& Count) {
    return "GDI objects " + std::to_string(Count.Gdi) + ", windows " +
           std::to_string(Count.Windows);
}

#pragma once
// The helper every test of windows and modal loops uses: scripted mouse and keyboard input that
// reaches whatever message loop is running, message pumping with deadlines, pixels of windows,
// and counts of GDI objects and windows for leak checks.
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// ---- pumping ----

// Handles the messages queued now, through the application's loop (key routing, OnMessage).
void PumpMessages();
// Pumps until Done() holds or TimeoutMs passed; returns Done().
bool PumpUntil(const std::function<bool()>& Done, DWORD TimeoutMs = 3000);
// Pumps for about Ms milliseconds.
void PumpFor(DWORD Ms);

// ---- scripted input ----

// Text typed as the system's input of characters (a press and a release for each UTF-16 unit,
// as an input method types them); pump to have it handled.
void TypeText(const std::wstring& Text);

// A sequence of input steps run one at a time from a thread timer, so that each reaches the
// message loop that runs at that moment: the test's own pump, a modal drag loop started by an
// earlier step, a menu or ShowModal. Mouse steps set the cursor first, so code that reads the
// cursor position sees where the message says the mouse is.
//
// Posted mode (the default) posts the messages the system would send: to the window holding
// the capture, else to the window under the cursor, as client messages where that window's hit
// test answers HTCLIENT and as non-client messages elsewhere; button and key state follow the
// script (GetKeyState sees the pressed keys). The system adds mouse moves of its own when the
// cursor moves or the capture changes, so a window may see a move twice. SendInput mode hands the
// same steps to the system's input queue instead, which adds activation and the system's double
// clicks.
class TInputScript {
public:
    enum TMode { imPosted, imSendInput };
    explicit TInputScript(TMode Mode = imPosted, DWORD IntervalMs = 15);
    ~TInputScript();
    TInputScript(const TInputScript&) = delete;
    TInputScript& operator=(const TInputScript&) = delete;

    // Moves the cursor to a screen point (a mouse move message follows).
    TInputScript& MoveTo(TPoint ScreenPos);
    // Moves in Steps equal steps from the current script position to ScreenPos.
    TInputScript& MoveSmoothly(TPoint ScreenPos, int Steps);
    TInputScript& Press(TMouseButton Button = mbLeft);
    TInputScript& Release(TMouseButton Button = mbLeft);
    // A second press at once: a double click (WM_xBUTTONDBLCLK where the window asks for it).
    TInputScript& DoubleClick(TMouseButton Button = mbLeft);
    TInputScript& KeyDown(WORD VirtualKey);
    TInputScript& KeyUp(WORD VirtualKey);
    TInputScript& Key(WORD VirtualKey) { return KeyDown(VirtualKey).KeyUp(VirtualKey); }
    TInputScript& Call(std::function<void()> Action);
    // Holds the next steps back until Ready answers true (asked at every tick): a dialog or
    // menu shows only once its modal loop has run a while, later still on a loaded machine.
    TInputScript& WaitFor(std::function<bool()> Ready);

    // Starts running the steps; they run while messages are pumped.
    void Start();
    bool Done() const { return FNext >= FSteps.size(); }
    // Starts and pumps until every step ran; false on timeout.
    bool Run(DWORD TimeoutMs = 5000);

private:
    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR Id, DWORD);
    void Step();
    void Mouse(UINT ClientMsg, UINT NonClientMsg, bool Double);
    void Input(DWORD Flags);
    void Keyboard(WORD VirtualKey, bool Down);

    struct TStep {
        TStep(std::function<void()> Action, std::function<bool()> Condition = {})
            : Run(std::move(Action)), Ready(std::move(Condition)) {}
        std::function<void()> Run;
        std::function<bool()> Ready; // empty: at once
    };
    TMode FMode;
    DWORD FInterval;
    std::vector<TStep> FSteps;
    std::size_t FNext = 0;
    UINT_PTR FTimer = 0;
    TPoint FPos;
    WPARAM FButtons = 0; // MK_ flags of the pressed buttons
};

// Runs Rescue once, from a thread timer inside whatever loop runs then, if it has not been
// destroyed Ms after it was made: a test of a modal loop ends even when its input went astray.
class TDeadline {
public:
    TDeadline(DWORD Ms, std::function<void()> Rescue);
    ~TDeadline();
    TDeadline(const TDeadline&) = delete;
    TDeadline& operator=(const TDeadline&) = delete;
    bool Expired() const { return FExpired; }

private:
    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR Id, DWORD);
    UINT_PTR FTimer = 0;
    bool FExpired = false;
    std::function<void()> FRescue;
};

// The screen point of a control's client point (its centre when Client is omitted).
TPoint ScreenPointOf(TControl* Control);
TPoint ScreenPointOf(TControl* Control, TPoint Client);
// Press and release at a screen point or on a control; pumps until handled.
void ClickAt(TPoint ScreenPos, TMouseButton Button = mbLeft);
void ClickControl(TControl* Control, TMouseButton Button = mbLeft);
void ClickControl(TControl* Control, TPoint Client, TMouseButton Button = mbLeft);
// Press at From on the control, move in Steps to To (screen) and release there.
void DragControl(TControl* Control, TPoint FromClient, TPoint ToScreen, int Steps = 4);
// Key press (down and up) to the window with the focus; pumps until handled.
void PressKey(WORD VirtualKey);

// ---- pixels ----

// What the window paints of itself and its children (WM_PRINT), the window need not be shown.
std::unique_ptr<TBitmap> CaptureWindow(HWND Wnd);
// What is on the screen in R (screen coordinates), as the display shows it now.
std::unique_ptr<TBitmap> CaptureScreen(const TRect& R);
// The colour at (X, Y) as 0x00BBGGRR.
TColor PixelAt(const TBitmap& Bitmap, int X, int Y);

// ---- resources ----

// The GDI objects of the process (counted in the process's handle table where the system
// answers GetGuiResources with 0), and the windows of the calling thread with their children.
int GdiObjectCount();
int ThreadWindowCount();
// Makes the objects the system creates once on first use (font caches, stock objects) so that
// they do not count as a leak of the first test.
void WarmUpResources();

struct TResourceCount {
    int Gdi = 0;
    int Windows = 0;
    static TResourceCount Now();
    friend bool operator==(const TResourceCount&, const TResourceCount&) = default;
};
std::string ToString(const TResourceCount& Count);

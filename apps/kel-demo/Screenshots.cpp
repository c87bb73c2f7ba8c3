#include "Screenshots.h"

#include "BarScreenshots.h"
#include "CaptionForms.h"
#include "DemoDpi.h"
#include "DockingForm.h"

#include "vcl/ExtCtrls.h"
#include "vcl/PngImage.h"
#include "vcl/SysUtils.h"
#include "vcl/WinUtils.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <initializer_list>

void PumpFor(DWORD Ms) {
    DWORD Start = GetTickCount();
    while (GetTickCount() - Start < Ms) {
        Application->ProcessMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// What the screen shows in R: window frames, menus and message boxes look there exactly as a
// person sees them, together with the form.
void CaptureScreen(const RECT& R, TBitmap& Bitmap) {
    Bitmap.SetPixelFormat(pf24bit);
    Bitmap.SetSize(R.right - R.left, R.bottom - R.top);
    HDC Screen = GetDC(nullptr);
    BitBlt(Bitmap.Canvas()->Handle(), 0, 0, Bitmap.Width(), Bitmap.Height(), Screen, R.left, R.top,
           SRCCOPY);
    ReleaseDC(nullptr, Screen);
}

void CaptureWindows(const std::vector<HWND>& Windows, TBitmap& Bitmap) {
    RECT Area{}, Window;
    for (HWND W : Windows) {
        GetWindowRect(W, &Window);
        UnionRect(&Area, &Area, &Window);
    }
    CaptureScreen(Area, Bitmap);
}

namespace {

// Runs Step once from a thread timer, inside the modal loop that is running by then; an
// exception is kept for the caller.
class TInLoopStep {
public:
    TInLoopStep(DWORD DelayMs, std::function<void()> Step) {
        Active = this;
        FStep = std::move(Step);
        FId = SetTimer(nullptr, 0, DelayMs, &Fire);
    }
    ~TInLoopStep() {
        KillTimer(nullptr, FId);
        Active = nullptr;
    }
    void RethrowError() {
        if (FError) std::rethrow_exception(FError);
        if (!FDone) throw Exception("the scripted step did not run");
    }

private:
    static void CALLBACK Fire(HWND, UINT, UINT_PTR Id, DWORD) {
        KillTimer(nullptr, Id);
        TInLoopStep* S = Active;
        if (!S || S->FDone) return;
        S->FDone = true;
        try {
            S->FStep();
        } catch (...) {
            S->FError = std::current_exception();
        }
    }
    static inline TInLoopStep* Active = nullptr;
    std::function<void()> FStep;
    UINT_PTR FId = 0;
    bool FDone = false;
    std::exception_ptr FError;
};

// Sizes a floating bar as a person would: a press on its border at From (HitCode says which
// edge or corner), a few moves towards To and a release. The press runs the bar's sizing loop;
// a thread timer feeds that loop its cursor moves and ends it.
class TScriptedSizing {
public:
    TScriptedSizing(TCustomToolWindowKel& Bar, int HitCode, TPoint From, TPoint To)
        : FWnd(Bar.Handle()), FFrom(From), FTo(To) {
        Active = this;
        SetCursorPos(From.X, From.Y);
        FId = SetTimer(nullptr, 0, 40, &Tick);
        SendMessageA(FWnd, WM_NCLBUTTONDOWN, HitCode, MAKELPARAM(From.X, From.Y));
    }
    ~TScriptedSizing() {
        KillTimer(nullptr, FId);
        Active = nullptr;
    }
    TScriptedSizing(const TScriptedSizing&) = delete;
    TScriptedSizing& operator=(const TScriptedSizing&) = delete;

private:
    static constexpr int Moves = 4;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (TScriptedSizing* S = Active) S->Step();
    }
    void Step() {
        ++FStep;
        if (FStep <= Moves) {
            const int X = FFrom.X + (FTo.X - FFrom.X) * FStep / Moves;
            const int Y = FFrom.Y + (FTo.Y - FFrom.Y) * FStep / Moves;
            SetCursorPos(X, Y);
            PostMessageA(FWnd, WM_MOUSEMOVE, MK_LBUTTON, 0);
        } else if (FStep == Moves + 1) {
            PostMessageA(FWnd, WM_LBUTTONUP, 0, 0);
        } else {
            // A loop that missed the release still ends.
            ReleaseCapture();
        }
    }
    static inline TScriptedSizing* Active = nullptr;
    HWND FWnd;
    TPoint FFrom, FTo;
    int FStep = 0;
    UINT_PTR FId = 0;
};

void SizeWithMouse(TCustomToolWindowKel& Bar, int HitCode, TPoint From, TPoint To) {
    TScriptedSizing Sizing(Bar, HitCode, From, To);
}

// The docking window and the given bars, as the screen shows them.
void ShootDocking(TDockingForm& Docking, std::initializer_list<TWinControl*> Bars,
                  const std::string& Name, const TSaveScreenshot& Save) {
    PumpFor(300);
    std::vector<HWND> Windows{Docking.Handle()};
    for (TWinControl* B : Bars) Windows.push_back(B->Handle());
    TBitmap Shot;
    CaptureWindows(Windows, Shot);
    Save(Shot, Name);
}

// The floating toolbar sized by its right edge to one row and then to one control per row;
// the notes window floated, sized by its bottom-right corner and docked again at that size.
void ShootSizing(TDockingForm& Docking, const TSaveScreenshot& Save) {
    TToolbarKel* Tools = Docking.GetFloatingBar();
    auto RightEdge = [Tools] {
        RECT W;
        GetWindowRect(Tools->Handle(), &W);
        return TPoint{W.right - 2, (W.top + W.bottom) / 2};
    };
    TPoint Edge = RightEdge();
    SizeWithMouse(*Tools, HTRIGHT, Edge, {Edge.X + Px(40), Edge.Y});
    ShootDocking(Docking, {Tools}, "kel-demo-snap-one-row.png", Save);
    Edge = RightEdge();
    SizeWithMouse(*Tools, HTRIGHT, Edge, {Edge.X - Px(120), Edge.Y});
    ShootDocking(Docking, {Tools}, "kel-demo-snap-one-per-row.png", Save);

    TToolWindowKel* Notes = Docking.GetNotesWindow();
    Notes->SetDockedTo(nullptr);
    Notes->SetBounds(Docking.Left() + Px(120), Docking.Top() + Px(150), Notes->Width(),
                     Notes->Height());
    PumpFor(200);
    RECT W;
    GetWindowRect(Notes->Handle(), &W);
    const TPoint Corner{W.right - 2, W.bottom - 2};
    SizeWithMouse(*Notes, HTBOTTOMRIGHT, Corner, {Corner.X + Px(70), Corner.Y + Px(30)});
    ShootDocking(Docking, {Notes}, "kel-demo-toolwindow-sized.png", Save);
    Notes->SetDockedTo(Notes->LastDock());
    ShootDocking(Docking, {}, "kel-demo-toolwindow-docked.png", Save);
}

} // namespace

std::vector<std::string> TakeScreenshots(TDemoForm& Form, const std::string& Folder) {
    if (!ForceDirectories(Folder)) throw Exception("cannot create the folder " + Folder);
    std::vector<std::string> Written;
    auto Save = [&](const TBitmap& Picture, const std::string& Name) {
        bool Separated = !Folder.empty() && (Folder.back() == '\\' || Folder.back() == '/');
        std::string Path = Folder + (Separated ? "" : "\\") + Name;
        SavePng(Picture, Path);
        Written.push_back(Path);
    };

    // The screen over the windows given, which together make the picture.
    auto Shoot = [&](std::initializer_list<HWND> Windows, const std::string& Name) {
        TBitmap Picture;
        CaptureWindows(Windows, Picture);
        Save(Picture, Name);
    };

    Form.Show();
    Form.GetNameEdit()->SetFocus();
    PumpFor(1200); // a few ticks of the status clock
    Shoot({Form.Handle()}, "kel-demo-form.png");

    // The tool strip under the mouse: a hovered button, a pressed one and an open dropdown.
    {
        TPanel* Strip = Form.GetToolStrip();
        auto MouseOn = [Strip](UINT Msg, TControl* Button) {
            const TPoint At{Button->Left() + Button->Width() / 2, Button->Top() + 8};
            const TPoint Screen = Strip->ClientToScreen(At);
            SetCursorPos(Screen.X, Screen.Y);
            PostMessageA(Strip->Handle(), Msg, Msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                         MAKELPARAM(At.X, At.Y));
        };
        auto ShootStrip = [&](const std::string& Name, HWND Menu) {
            std::vector<HWND> Windows{Strip->Handle()};
            if (Menu) Windows.push_back(Menu);
            TBitmap Shot;
            CaptureWindows(Windows, Shot);
            Save(Shot, Name);
        };
        MouseOn(WM_MOUSEMOVE, Form.GetSaveButton());
        PumpFor(300);
        ShootStrip("kel-demo-toolbar-hover.png", nullptr);
        MouseOn(WM_LBUTTONDOWN, Form.GetSaveButton());
        PumpFor(200);
        ShootStrip("kel-demo-toolbar-pressed.png", nullptr);
        MouseOn(WM_LBUTTONUP, Form.GetSaveButton());
        PumpFor(200);
        TInLoopStep Shoot(400, [&] {
            HWND Menu = FindThreadWindow("#32768");
            if (!Menu) throw Exception("the dropdown menu did not open");
            ShootStrip("kel-demo-toolbar-dropdown.png", Menu);
            EndMenu();
        });
        MouseOn(WM_LBUTTONDOWN, Form.GetOpenButton());
        PumpFor(800);
        MouseOn(WM_LBUTTONUP, Form.GetOpenButton());
        PumpFor(100);
        Shoot.RethrowError();

        // Coming to rest on a button shows its hint after the application's pause.
        MouseOn(WM_MOUSEMOVE, Form.GetSaveButton());
        PumpFor(100);
        MouseOn(WM_MOUSEMOVE, Form.GetOpenButton());
        HWND Hint = nullptr;
        for (DWORD Waited = 0; !Hint && Waited < 3000; Waited += 50) {
            PumpFor(50);
            Hint = FindThreadWindow("THintWindow");
        }
        if (!Hint) throw Exception("the button's hint did not show");
        PumpFor(100);
        ShootStrip("kel-demo-toolbar-hint.png", Hint);
        Application->CancelHint();
    }

    // The edit menu, opened over the edits as a right click would.
    TPoint At = Form.ClientToScreen(Point(Px(150), Px(100)));
    {
        TInLoopStep Step(400, [&] {
            HWND Menu = FindThreadWindow("#32768");
            if (!Menu) throw Exception("the popup menu did not open");
            Shoot({Form.Handle(), Menu}, "kel-demo-menu.png");
            EndMenu();
        });
        Form.GetEditMenu()->SetPopupComponent(&Form);
        Form.GetEditMenu()->Popup(At.X, At.Y);
        Step.RethrowError();
    }

    // The greeting dialog over the form.
    {
        TInLoopStep Step(400, [&] {
            HWND Dialog = FindThreadWindow("#32770");
            if (!Dialog) throw Exception("the message dialog did not open");
            Shoot({Form.Handle(), Dialog}, "kel-demo-dialog.png");
            PostMessageA(Dialog, WM_COMMAND, IDOK, 0);
        });
        Form.SayHello();
        Step.RethrowError();
    }

    // The docking window with its floating toolbar. Hints stay off while bars are pictured
    // and dragged: one that comes up under the mouse would hide what is being shown.
    Application->SetShowHint(false);
    {
        TDockingForm Docking(nullptr);
        Docking.Show();
        PumpFor(600);
        Shoot({Docking.Handle(), Docking.GetFloatingBar()->Handle()}, "kel-demo-docking.png");
        ShootSizing(Docking, Save);
        TakeBarScreenshots(Docking, Save);
    }
    Application->SetShowHint(true);

    // The gradient caption, active and inactive, and its system menu opened from the icon.
    {
        TCaptionedForm Captioned(nullptr);
        Captioned.Show();
        SetActiveWindow(Captioned.Handle());
        PumpFor(400);
        Shoot({Captioned.Handle()}, "kel-demo-caption-active.png");
        SetActiveWindow(Form.Handle());
        PumpFor(400);
        Shoot({Captioned.Handle()}, "kel-demo-caption-inactive.png");

        SetActiveWindow(Captioned.Handle());
        PumpFor(200);
        TInLoopStep Step(400, [&] {
            HWND Menu = FindThreadWindow("#32768");
            if (!Menu) throw Exception("the system menu did not open");
            Shoot({Captioned.Handle(), Menu}, "kel-demo-caption-menu.png");
            EndMenu();
        });
        RECT Area;
        GetWindowRect(Captioned.Handle(), &Area);
        const TRect Icon = Captioned.GetCaptionBar()->IconRect();
        SendMessageA(Captioned.Handle(), WM_NCLBUTTONDOWN, HTCAPTION,
                     MAKELPARAM(Area.left + (Icon.Left + Icon.Right) / 2,
                                Area.top + (Icon.Top + Icon.Bottom) / 2));
        Step.RethrowError();
    }

    // Each set of caption buttons, and an MDI frame with its maximized child.
    {
        auto Sets = MakeButtonSetForms(660, 100);
        TCaptionMdiForm Mdi(nullptr);
        PumpFor(600);
        Shoot({Sets.front()->Handle(), Sets.back()->Handle()}, "kel-demo-caption-buttons.png");
        Shoot({Mdi.Handle()}, "kel-demo-caption-mdi.png");
    }
    return Written;
}

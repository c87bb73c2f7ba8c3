#include "Screenshots.h"

#include "DockingForm.h"

#include "vcl/ExtCtrls.h"
#include "vcl/PngImage.h"
#include "vcl/SysUtils.h"
#include "vcl/WinUtils.h"

#include <algorithm>
#include <exception>
#include <functional>

namespace {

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

    Form.Show();
    Form.GetNameEdit()->SetFocus();
    PumpFor(1200); // a few ticks of the status clock
    RECT Area;
    GetWindowRect(Form.Handle(), &Area);
    TBitmap Picture;
    CaptureScreen(Area, Picture);
    Save(Picture, "kel-demo-form.png");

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
            RECT Area, MenuRect;
            GetWindowRect(Strip->Handle(), &Area);
            if (Menu) {
                GetWindowRect(Menu, &MenuRect);
                UnionRect(&Area, &Area, &MenuRect);
            }
            TBitmap Shot;
            CaptureScreen(Area, Shot);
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
    }

    // The edit menu, opened over the edits as a right click would.
    TPoint At = Form.ClientToScreen(Point(150, 100));
    {
        TInLoopStep Shoot(400, [&] {
            HWND Menu = FindThreadWindow("#32768");
            if (!Menu) throw Exception("the popup menu did not open");
            RECT Area, MenuRect;
            GetWindowRect(Form.Handle(), &Area);
            GetWindowRect(Menu, &MenuRect);
            UnionRect(&Area, &Area, &MenuRect);
            TBitmap Shot;
            CaptureScreen(Area, Shot);
            Save(Shot, "kel-demo-menu.png");
            EndMenu();
        });
        Form.GetEditMenu()->SetPopupComponent(&Form);
        Form.GetEditMenu()->Popup(At.X, At.Y);
        Shoot.RethrowError();
    }

    // The greeting dialog over the form.
    {
        TInLoopStep Shoot(400, [&] {
            HWND Dialog = FindThreadWindow("#32770");
            if (!Dialog) throw Exception("the message dialog did not open");
            RECT Area, DialogRect;
            GetWindowRect(Form.Handle(), &Area);
            GetWindowRect(Dialog, &DialogRect);
            UnionRect(&Area, &Area, &DialogRect);
            TBitmap Shot;
            CaptureScreen(Area, Shot);
            Save(Shot, "kel-demo-dialog.png");
            PostMessageA(Dialog, WM_COMMAND, IDOK, 0);
        });
        Form.SayHello();
        Shoot.RethrowError();
    }

    // The docking window with its floating toolbar.
    {
        TDockingForm Docking(nullptr);
        Docking.Show();
        PumpFor(600);
        RECT Area, Floating;
        GetWindowRect(Docking.Handle(), &Area);
        GetWindowRect(Docking.GetFloatingBar()->Handle(), &Floating);
        UnionRect(&Area, &Area, &Floating);
        TBitmap Shot;
        CaptureScreen(Area, Shot);
        Save(Shot, "kel-demo-docking.png");
    }
    return Written;
}

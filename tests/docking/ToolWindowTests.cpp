// The bar's parent change, its floating parent, streaming and frame on real forms and docks.
#include "BarTestSupport.h"
#include "KelCnst.h"
#include "VclTestSupport.h"
#include "vcl/ExtCtrls.h"

#include <cstdint>

namespace {

const TLog Closing{"Move", "Recreated", "DockChanged"};

TLog ChangeEvents(const TDockKel* To) {
    TLog Log{"DockChanging", "DockChangingEx " + DockName(To), "Recreating",
             "Hidden " + DockName(To), "Create " + DockName(To)};
    Log.insert(Log.end(), Closing.begin(), Closing.end());
    return Log;
}

bool Listed(const TList<TCustomToolWindowKel>& List, const TCustomToolWindowKel* Bar) {
    return List.IndexOf(Bar) >= 0;
}

// Removes the docked-frame requests queued for Wnd and answers how many there were.
int TakeDockedFrameRequests(HWND Wnd) {
    int N = 0;
    MSG M;
    while (PeekMessageA(&M, Wnd, WM_KELPAINTDOCKEDNCAREA, WM_KELPAINTDOCKEDNCAREA, PM_REMOVE))
        ++N;
    return N;
}

std::unique_ptr<TBitmap> Tile(TColor Color) {
    auto B = std::make_unique<TBitmap>(16, 16);
    B->Canvas()->Brush()->SetColor(Color);
    B->Canvas()->FillRect({0, 0, 16, 16});
    return B;
}

} // namespace

TEST_F(BarTest, ParentChangeEventsAndArrangementsInEveryDirection) {
    Form->Show();
    TLoggingBar* TopWitness = Bar(Top);
    TLoggingBar* BottomWitness = Bar(Bottom);
    TLog Log;
    TLoggingBar* Moving = Bar(Top, &Log);
    struct Step {
        const char* Name;
        TDockKel* To;
        int TopArrangements;
        int BottomArrangements;
    };
    const Step Steps[] = {
        {"dock to dock", Bottom, 1, 1},
        {"dock to floating", nullptr, 0, 1},
        {"floating to dock", Top, 1, 0},
    };
    for (const Step& S : Steps) {
        Log.clear();
        TopWitness->Placements = BottomWitness->Placements = 0;
        Moving->SetDockedTo(S.To);
        // The window is hidden from before OnDockChangingHidden and made with DockedTo set.
        EXPECT_EQ(Log, ChangeEvents(S.To)) << S.Name;
        EXPECT_EQ(Moving->DockedTo(), S.To) << S.Name;
        EXPECT_EQ(Moving->IsDocked(), S.To != nullptr) << S.Name;
        EXPECT_TRUE(IsWindowVisible(Moving->Handle())) << S.Name;
        EXPECT_EQ((GetWindowLongA(Moving->Handle(), GWL_STYLE) & WS_POPUP) != 0, S.To == nullptr)
            << S.Name;
        EXPECT_EQ(TopWitness->Placements, S.TopArrangements) << S.Name;
        EXPECT_EQ(BottomWitness->Placements, S.BottomArrangements) << S.Name;
        EXPECT_EQ(Moving->State().LastDockType, GetDockTypeOf(S.To)) << S.Name;
    }

    // Floating for the form it already floats for changes nothing.
    Moving->SetDockedTo(nullptr);
    TFloatingWindowParent* Floating = Moving->FloatParent();
    Log.clear();
    Moving->SetParent(Form);
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(Moving->FloatParent(), Floating);
    EXPECT_EQ(Moving->Parent(), Floating);
}

TEST_F(BarTest, FloatingParentIsMadePerFormAndFreedWithTheChange) {
    TLoggingBar* B = Bar(Top);
    const int Forms = Screen->CustomFormCount();
    B->SetDockedTo(nullptr);
    TFloatingWindowParent* Floating = B->FloatParent();
    ASSERT_TRUE(Floating);
    EXPECT_EQ(B->Parent(), Floating);
    EXPECT_EQ(Floating->ParentForm(), Form);
    EXPECT_EQ(Floating->Name(),
              Format("KelFloatingWindowParent_%.8x", {reinterpret_cast<std::uintptr_t>(Floating)}));
    EXPECT_EQ(Floating->Owner(), nullptr);
    EXPECT_EQ(Floating->BorderStyle(), bsNone);
    EXPECT_EQ(Floating->BoundsRect(), TRect{});
    EXPECT_TRUE(Floating->ShowHint());
    EXPECT_TRUE(Floating->Visible());
    EXPECT_TRUE(GetWindowLongA(Floating->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_EQ(Screen->CustomFormCount(), Forms + 1);
    ASSERT_TRUE(FloatingToolWindows());
    EXPECT_EQ(FloatingToolWindows()->IndexOf(B), 0);
    // Streamed as a component of its form, not of the hidden parent.
    EXPECT_FALSE(B->HasParent());
    EXPECT_EQ(B->GetParentComponent(), nullptr);
    EXPECT_EQ(GetToolWindowParentForm(B), Form);

    // Floating for another form takes a parent of that form; the first one goes.
    auto* Other = new TForm(nullptr);
    B->SetParent(Other);
    ASSERT_TRUE(B->FloatParent());
    EXPECT_EQ(B->FloatParent()->ParentForm(), Other);
    EXPECT_EQ(Screen->CustomFormCount(), Forms + 2);
    EXPECT_EQ(GetToolWindowParentForm(B), Other);

    B->SetDockedTo(Top);
    EXPECT_EQ(B->FloatParent(), nullptr);
    EXPECT_EQ(Screen->CustomFormCount(), Forms + 1);
    EXPECT_EQ(FloatingToolWindows(), nullptr);
    EXPECT_TRUE(B->HasParent());
    EXPECT_EQ(B->GetParentComponent(), Top);
    delete Other;
}

TEST_F(BarTest, FloatingKeepsTheLastDockAsRememberedMember) {
    for (bool UseLastDock : {true, false}) {
        TLoggingBar* Witness = Bar(Bottom);
        TLoggingBar* B = Bar(Top);
        B->SetUseLastDock(UseLastDock);
        B->SetDockedTo(nullptr);
        EXPECT_EQ(Listed(Top->State().Bars, B), UseLastDock);
        EXPECT_FALSE(Listed(Top->State().VisibleBars, B));
        EXPECT_EQ(B->LastDock(), UseLastDock ? Top : nullptr);
        EXPECT_EQ(Top->Height(), 0); // its only shown bar left

        // A floating bar keeps a new row for later, without any dock arranging.
        Witness->Placements = 0;
        B->SetDockRow(3);
        EXPECT_EQ(B->DockRow(), 3);
        EXPECT_EQ(Witness->Placements, 0);
        delete B;
        delete Witness;
    }

    // Naming a last dock turns UseLastDock on and makes the bar a member there.
    TLoggingBar* B = Bar(Top);
    B->SetUseLastDock(false);
    B->SetDockedTo(nullptr);
    B->SetLastDock(Bottom);
    EXPECT_TRUE(B->UseLastDock());
    EXPECT_EQ(B->LastDock(), Bottom);
    EXPECT_TRUE(Listed(Bottom->State().Bars, B));
    EXPECT_FALSE(Listed(Bottom->State().VisibleBars, B));

    // Docked with UseLastDock, the last dock is the current one whatever is asked.
    B->SetDockedTo(Top);
    B->SetLastDock(Bottom);
    EXPECT_EQ(B->LastDock(), Top);
    EXPECT_FALSE(Listed(Bottom->State().Bars, B));
}

TEST_F(BarTest, ReferencesToDocksAndFormsGoWithThem) {
    TLoggingBar* B = Bar(Top);
    auto* Extra = new TForm(nullptr);
    auto* Spare = new TForm(nullptr);
    B->AddDockForm(nullptr);
    EXPECT_EQ(B->ExtraDockForms(), nullptr);
    B->AddDockForm(Extra);
    B->AddDockForm(Extra);
    B->AddDockForm(Spare);
    ASSERT_TRUE(B->ExtraDockForms());
    EXPECT_EQ(B->ExtraDockForms()->Count(), 2);
    delete Extra;
    EXPECT_EQ(B->ExtraDockForms()->Count(), 1);
    B->RemoveDockForm(Spare);
    EXPECT_EQ(B->ExtraDockForms(), nullptr);
    delete Spare;

    B->SetDefaultDock(Bottom);
    delete Bottom;
    Bottom = nullptr;
    EXPECT_EQ(B->DefaultDock(), nullptr);
}

TEST_F(BarTest, FailingParentChangeRestoresLocksWithoutClosingEvents) {
    Form->Show();
    TLog Log;
    TLoggingBar* B = Bar(Top, &Log);
    B->FailCreate = true;
    Log.clear();
    EXPECT_THROW(B->SetDockedTo(Bottom), Exception);
    EXPECT_EQ(Log, (TLog{"DockChanging", "DockChangingEx Bottom", "Recreating", "Hidden Bottom"}));
    EXPECT_EQ(B->Parent(), nullptr);
    EXPECT_EQ(B->DockedTo(), nullptr);
    EXPECT_EQ(B->State().BoundsLockCount, 0);
    EXPECT_EQ(B->State().HideLockCount, 0);
    EXPECT_EQ(B->State().MoveEventLockCount, 0);
    EXPECT_EQ(B->State().ArrangeControlsLockCount, 0);
    EXPECT_EQ(Top->State().ArrangeLockCount, 0);
    EXPECT_EQ(Bottom->State().ArrangeLockCount, 0);
    EXPECT_FALSE(Listed(Bottom->State().Bars, B));
    EXPECT_FALSE(Listed(Top->State().VisibleBars, B));
    EXPECT_EQ(Top->Height(), 0); // arranged without it on the way out

    B->FailCreate = false;
    Log.clear();
    B->SetDockedTo(Bottom);
    EXPECT_EQ(Log, ChangeEvents(Bottom));
    EXPECT_TRUE(IsWindowVisible(B->Handle()));
    EXPECT_EQ(Bottom->Height(), B->Height());
}

TEST_F(BarTest, ParentMustBeADockOrAForm) {
    TLoggingBar* B = Bar(Top);
    auto* Panel = new TPanel(Form);
    Panel->SetParent(Form);
    try {
        B->SetParent(Panel);
        FAIL();
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(E.Message(),
                  "A tool window can only be placed on a TDockKel or directly on the form");
    }
    EXPECT_EQ(B->Parent(), Top);
    EXPECT_EQ(B->DockedTo(), Top);
}

TEST_F(BarTest, DestroyedFormUnderAFloatingBar) {
    for (TToolWindowFloatingMode Mode : {fmOnTopOfParentForm, fmOnTopOfAllForms}) {
        auto* Other = new TForm(nullptr);
        auto* B = new TLoggingBar(nullptr);
        B->SetHideWhenInactive(false);
        B->SetFloatingMode(Mode);
        B->SetParent(Other);
        HWND Wnd = B->Handle();
        delete Other;
        if (Mode == fmOnTopOfParentForm) {
            EXPECT_EQ(B->Parent(), nullptr);
            EXPECT_EQ(B->FloatParent(), nullptr);
            EXPECT_EQ(FloatingToolWindows(), nullptr);
        } else {
            // It floats on, for no form.
            ASSERT_TRUE(B->FloatParent());
            EXPECT_EQ(B->Parent(), B->FloatParent());
            EXPECT_EQ(B->FloatParent()->ParentForm(), nullptr);
            EXPECT_TRUE(IsWindow(Wnd));
        }
        delete B;
        EXPECT_EQ(FloatingToolWindows(), nullptr);
    }
}

TEST_F(BarTest, FloatingBarFollowsItsFormsWindow) {
    Form->Show();
    TLoggingBar* B = Bar(nullptr);
    HWND Wnd = B->Handle();
    EXPECT_EQ(GetWindow(Wnd, GW_OWNER), Form->Handle());
    EXPECT_TRUE(IsWindowVisible(Wnd));
    Form->Hide();
    EXPECT_FALSE(IsWindowVisible(Wnd));
    Form->Show();
    EXPECT_TRUE(IsWindowVisible(Wnd));
    // A new window for the form keeps the bar's window and owns it again.
    HWND OldForm = Form->Handle();
    Form->RecreateWnd();
    ASSERT_NE(Form->Handle(), OldForm);
    EXPECT_TRUE(IsWindow(Wnd));
    EXPECT_EQ(B->Handle(), Wnd);
    EXPECT_EQ(GetWindow(Wnd, GW_OWNER), Form->Handle());
    EXPECT_TRUE(IsWindowVisible(Wnd));
}

namespace {

// Whether Upper comes before Lower walking the real z-order down from the top.
bool IsAbove(HWND Upper, HWND Lower) {
    for (HWND W = GetTopWindow(nullptr); W; W = GetWindow(W, GW_HWNDNEXT)) {
        if (W == Upper) return true;
        if (W == Lower) return false;
    }
    return false;
}

// Whether the screen shows the window's own picture where it lies: the system's window order
// and what the display stacks may disagree.
bool ScreenShows(HWND Wnd) {
    RECT R;
    GetWindowRect(Wnd, &R);
    auto OnScreen = CaptureScreen(ToTRect(R));
    auto Own = CaptureWindow(Wnd);
    for (int Y = 0; Y < OnScreen->Height(); ++Y)
        for (int X = 0; X < OnScreen->Width(); ++X)
            if (PixelAt(*OnScreen, X, Y) != PixelAt(*Own, X, Y)) return false;
    return true;
}

// Clicks the part of the frame answering Hit (a minimised title answers HTMINBUTTON for its
// restore button), found by the window's own hit test along its caption row.
void ClickFramePart(HWND Wnd, LRESULT Hit) {
    RECT R;
    GetWindowRect(Wnd, &R);
    const int Y = R.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    for (int X = R.right - 1; X > R.left; --X) {
        if (SendMessageA(Wnd, WM_NCHITTEST, 0, MAKELPARAM(X, Y)) != Hit) continue;
        // Press and release queued at once: the system's button tracking reads only mouse input.
        SetCursorPos(X, Y);
        INPUT Click[2]{};
        Click[0].type = Click[1].type = INPUT_MOUSE;
        Click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        Click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(2, Click, sizeof(INPUT));
        PumpFor(300);
        return;
    }
    FAIL() << "no part of the caption answers " << Hit;
}

} // namespace

TEST_F(BarTest, FloatingBarStaysAboveItsForm) {
    // Floated before the form shows, and after.
    TLoggingBar* Early = Bar(nullptr);
    Form->Show();
    TLoggingBar* Late = Bar(nullptr);
    auto* Other = new TForm(nullptr);
    Other->SetBounds(120, 120, 300, 200);
    auto ExpectAbove = [&](const char* When) {
        PumpMessages();
        for (TLoggingBar* B : {Early, Late}) {
            ASSERT_TRUE(IsWindowVisible(B->Handle())) << When;
            EXPECT_TRUE(IsAbove(B->Handle(), Form->Handle())) << When;
            EXPECT_TRUE(ScreenShows(B->Handle())) << When;
        }
    };
    ExpectAbove("shown");
    ShowWindow(Form->Handle(), SW_MINIMIZE);
    ShowWindow(Form->Handle(), SW_RESTORE);
    ExpectAbove("restored");
    // Minimised with its own button and restored from the minimised title, through the
    // system's input queue as a user does it.
    ClickFramePart(Form->Handle(), HTCAPTION);
    ClickFramePart(Form->Handle(), HTMINBUTTON);
    ASSERT_TRUE(IsIconic(Form->Handle()));
    ClickFramePart(Form->Handle(), HTMINBUTTON);
    ASSERT_FALSE(IsIconic(Form->Handle()));
    ExpectAbove("restored from its title");
    Other->Show();
    ASSERT_TRUE(IsAbove(Other->Handle(), Form->Handle()));
    // Raised above another form, it takes its bars along.
    SetWindowPos(Form->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ExpectAbove("raised");
    // Activated, by the program or a click, whether or not its window moves.
    SetWindowPos(Other->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ASSERT_TRUE(IsAbove(Other->Handle(), Early->Handle()));
    SetActiveWindow(Form->Handle());
    ExpectAbove("activated");
    // Without a window manager the display raises a form as the focus moves within it.
    TLoggingBar* Docked = Bar(Top);
    ::SetFocus(Docked->Handle());
    ::SetFocus(Form->Handle());
    ExpectAbove("focus moved");
    Form->RecreateWnd();
    Form->Show();
    ExpectAbove("re-created");
    delete Other;
}

TEST_F(BarTest, FloatingBarHandsTheActivationToItsForm) {
    Form->Show();
    TLoggingBar* B = Bar(nullptr);
    auto* Other = new TForm(nullptr);
    Other->Show();
    ASSERT_EQ(GetActiveWindow(), Other->Handle());
    // A click brings the bar up without activating it, and activates its form.
    EXPECT_EQ(SendMessageA(B->Handle(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(B->Handle()),
                           MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_NOACTIVATE);
    EXPECT_EQ(GetActiveWindow(), Form->Handle());
    // Activated from another window anyway, it passes the activation to its form.
    SetActiveWindow(Other->Handle());
    SetActiveWindow(B->Handle());
    EXPECT_EQ(GetActiveWindow(), Form->Handle());
    delete Other;
}

TEST_F(BarTest, DesignerMoveSnapsToTheRowUnderTheCentre) {
    TLoggingBar* Still = Bar(Top);
    TLoggingBar* Moved = Bar(Top);
    Moved->SetDockPos(100);
    Form->SetDesigning(true);
    Top->ArrangeToolbars(false);
    ASSERT_EQ(Moved->Height(), 26);
    ASSERT_EQ(Top->State().RowSizes, std::vector<int>{22});
    struct Case {
        int Left, Top;
        int Row, ShownTop;
    };
    // Rows of value 22 are 26 pixels apart; the centre picks the row.
    const Case Cases[] = {{120, 12, 0, 0}, {120, 13, 1, 26}, {90, 12, 0, 0}, {60, 40, 1, 26}};
    for (const Case& C : Cases) {
        Moved->SetBounds(C.Left, C.Top, Moved->Width(), Moved->Height());
        EXPECT_EQ(Moved->DockRow(), C.Row) << C.Top;
        EXPECT_EQ(Moved->DockPos(), C.Left) << C.Top;
        EXPECT_EQ(Moved->BoundsRect(), Bounds(C.Left, C.ShownTop, Moved->Width(), 26)) << C.Top;
    }
    EXPECT_EQ(Still->DockRow(), 0);
}

TEST_F(BarTest, LoadedPutsDesignedFloatingBoundsOnTheScreen) {
    delete Form;
    Form = nullptr;
    const TRect Work = WorkAreaOfRect({0, 0, 1, 1});
    struct Case {
        const char* Name;
        int Left;
        bool SavedAtRunTime;
    };
    const Case Cases[] = {{"inside", 10, false},
                          {"beyond the right edge", 5000, false},
                          {"written at run time", 10, true}};
    for (const Case& C : Cases) {
        auto* F = new TForm(nullptr);
        F->ReadFromText(Format("object Form1: TForm\n"
                               "  Left = 100\n"
                               "  Top = 200\n"
                               "  object Bar1: TToolbarKel\n"
                               "    Left = %d\n"
                               "    Top = 20\n"
                               "    HideWhenInactive = False\n"
                               "%s"
                               "  end\n"
                               "end\n",
                               {C.Left, C.SavedAtRunTime ? "    SavedAtRunTime = True\n" : ""}));
        auto* B = dynamic_cast<TToolbarKel*>(F->FindComponent("Bar1"));
        ASSERT_TRUE(B);
        ASSERT_TRUE(B->FloatParent());
        EXPECT_EQ(B->State().SavedAtRunTime, C.SavedAtRunTime);
        const TPoint Origin = F->ClientOrigin();
        TPoint Expected{Origin.X + C.Left, Origin.Y + 20};
        if (C.SavedAtRunTime) Expected = {C.Left, 20};
        if (Expected.X + B->Width() > Work.Right) Expected.X = Work.Right - B->Width();
        EXPECT_EQ(B->BoundsRect().TopLeft(), Expected) << C.Name;
        EXPECT_EQ(B->FloatPosition(), Expected) << C.Name;
        delete F;
    }
}

TEST_F(BarTest, StreamsSavedAtRunTimeOnlyOutsideTheDesigner) {
    TLoggingBar* B = Bar(Top);
    EXPECT_NE(ComponentToObjectText(B).find("SavedAtRunTime = True"), std::string::npos);
    Form->SetDesigning(true);
    const std::string Designed = ComponentToObjectText(B);
    EXPECT_EQ(Designed.find("SavedAtRunTime"), std::string::npos) << Designed;
    // Stored defaults stay out of the text.
    for (const char* Name : {"DockedTo", "UseLastDock", "BorderStyle", "DockableTo", "Version",
                             " Color", "CloseButton", "LastDock"})
        EXPECT_EQ(Designed.find(Name), std::string::npos) << Name << Designed;
}

TEST_F(BarTest, CloseMessageClosesTheFormNotTheBar) {
    TLoggingBar* B = Bar(Top);
    int Asked = 0;
    Form->OnCloseQuery = [&](TObject*, bool& CanClose) {
        ++Asked;
        CanClose = false;
    };
    SendMessageA(B->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(Asked, 1);
    EXPECT_TRUE(IsWindow(B->Handle()));
    EXPECT_EQ(B->Parent(), Top);
}

TEST_F(BarTest, FrameTotalsFollowThePlaceAndTheOptions) {
    Form->Show();
    TLoggingBar* B = Bar(Top);
    const TFrameMetrics M = SystemFrameMetrics();
    struct Step {
        const char* Name;
        std::function<void()> Change;
        int FrameWidth, FrameHeight;
    };
    const Step Steps[] = {
        {"top dock", [] {}, 13, 4},
        {"single grip", [&] { B->SetDragHandleStyle(dhSingle); }, 10, 4},
        {"no grip", [&] { B->SetDragHandleStyle(dhNone); }, 4, 4},
        {"close button", [&] { B->SetCloseButtonWhenDocked(true); }, 18, 4},
        {"left dock", [&] { B->SetDockedTo(Left); }, 4, 18},
        {"no dragging", [&] { Left->SetAllowDrag(false); }, 4, 4},
        {"floating", [&] { B->SetDockedTo(nullptr); }, 2 * M.SizingFrame.X,
         2 * M.SizingFrame.Y + M.SmallCaptionHeight},
        {"no caption", [&] { B->SetShowCaption(false); }, 2 * M.SizingFrame.X, 2 * M.SizingFrame.Y},
        {"fixed size", [&] { B->SetResizable(false); }, 2 * M.FixedFrame.X, 2 * M.FixedFrame.Y},
    };
    for (const Step& S : Steps) {
        S.Change();
        EXPECT_EQ(B->State().FrameWidth, S.FrameWidth) << S.Name;
        EXPECT_EQ(B->State().FrameHeight, S.FrameHeight) << S.Name;
        EXPECT_EQ(B->Width() - B->ClientWidth(), S.FrameWidth) << S.Name;
        EXPECT_EQ(B->Height() - B->ClientHeight(), S.FrameHeight) << S.Name;
    }
    // The drag loop's measure counts the handle even where the dock draws none.
    TPoint Size{0, 0};
    B->AddDockedNCAreaToSize(Size, true);
    EXPECT_EQ(Size, (TPoint{4, 18}));
    EXPECT_EQ(B->GetFloatingBorderSize(), M.FixedFrame);
}

TEST_F(BarTest, CaptionAndCloseRectanglesWithTheSystemsMetrics) {
    TLoggingBar* B = Bar(nullptr);
    const TFrameMetrics M = SystemFrameMetrics();
    const int Width = B->ClientWidth(), S = M.SmallCaptionHeight - 1;
    const TPoint Border = M.SizingFrame;
    EXPECT_EQ(CaptionBandRect(B, true, true),
              (TRect{Border.X, Border.Y, Border.X + Width - S, Border.Y + S}));
    EXPECT_EQ(CaptionBandRect(B, false, false), (TRect{0, 0, Width, S}));
    EXPECT_EQ(FloatingCloseRect(B, true),
              (TRect{Border.X + Width - S, Border.Y, Border.X + Width, Border.Y + S}));
    B->SetCloseButtonWhenDocked(true);
    EXPECT_EQ(DockedCloseRect(B, false), (TRect{3, 2, 14, 13}));
    EXPECT_EQ(DockedCloseRect(B, true), Bounds(Width + 2 - 11, 3, 11, 11));
}

TEST_F(BarTest, DockBackgroundChangesRepaintEachBarOnceThroughItsDeferredRequest) {
    Form->Show();
    TLoggingBar* A = Bar(Top);
    TLoggingBar* Hidden = Bar(Top);
    Hidden->Hide();
    PumpMessages();
    ValidateRect(A->Handle(), nullptr);

    // A burst of changes: one queued frame request per visible bar, and its client area to paint.
    Top->SetBackgroundOnToolbars(true);
    Top->SetBackground(Tile(clRed).get());
    Top->SetBackgroundTransparent(true);
    EXPECT_EQ(TakeDockedFrameRequests(A->Handle()), 1);
    EXPECT_EQ(TakeDockedFrameRequests(Hidden->Handle()), 0);
    EXPECT_TRUE(GetUpdateRect(A->Handle(), nullptr, FALSE));

    // The request paints the dock's background into the frame inside the bar's outer edge; the
    // dock shows it beside the bar.
    Top->SetBackgroundTransparent(false);
    Top->SetBackground(Tile(clBlue).get());
    PumpMessages();
    RECT W;
    GetWindowRect(A->Handle(), &W);
    const TPoint Beside = Top->ClientToScreen({Top->ClientWidth() - 2, 1});
    for (TPoint P : {TPoint{W.left + 1, W.top + 1}, Beside})
        EXPECT_EQ(PixelAt(*CaptureScreen({P.X, P.Y, P.X + 1, P.Y + 1}), 0, 0), clBlue);
}

TEST_F(BarTest, DraggingOutlineIsThinDockedBorderWideFloatingAndUndoesItself) {
    TLoggingBar* A = Bar(nullptr);
    TBitmap Surface(60, 60, pf24bit);
    Surface.Canvas()->Brush()->SetColor(clWhite);
    Surface.Canvas()->FillRect({0, 0, 60, 60});
    const HDC DC = Surface.Canvas()->Handle();
    const auto Clean = Surface.ColorPixels();
    // The pixels that differ from the clean surface, all inside a frame Thickness wide of R.
    auto ChangedWithin = [&](const TRect& R, int Thickness) {
        GdiFlush();
        const auto Now = Surface.ColorPixels();
        const TRect Inside{R.Left + Thickness, R.Top + Thickness, R.Right - Thickness,
                           R.Bottom - Thickness};
        int Changed = 0;
        for (int Y = 0; Y < 60; ++Y)
            for (int X = 0; X < 60; ++X) {
                const std::size_t I = static_cast<std::size_t>(Y) * 60 + X;
                if (Now[I] == Clean[I]) continue;
                ++Changed;
                EXPECT_TRUE(R.Contains({X, Y}) && !Inside.Contains({X, Y})) << X << "," << Y;
            }
        return Changed;
    };
    const TRect Docked{10, 10, 50, 50};
    const TRect Floating{5, 8, 45, 52};
    const int Border = A->GetFloatingBorderSize().X;
    ASSERT_GT(Border, 1);
    // A 50 % checkerboard: half of the frame's pixels change.
    A->DrawDraggingOutline(DC, &Docked, nullptr, true, false);
    EXPECT_EQ(ChangedWithin(Docked, 1), (2 * 40 + 2 * 38) / 2);
    // The docked outline goes and the floating one comes in one step.
    A->DrawDraggingOutline(DC, &Floating, &Docked, false, true);
    EXPECT_GT(ChangedWithin(Floating, Border), 2 * 40);
    A->DrawDraggingOutline(DC, nullptr, &Floating, false, false);
    EXPECT_EQ(ChangedWithin(Floating, Border), 0);
}

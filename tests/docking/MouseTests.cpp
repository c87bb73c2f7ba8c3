// Bars under the mouse, by scripted input on real windows: moving between docks and off them,
// sizing floating bars, the close button, and what every way out of those loops leaves behind.
#include "BarTestSupport.h"
#include "Kel/FrameGeometry.h"
#include "VclTestSupport.h"

namespace {

TRect WindowRect(HWND Wnd) {
    RECT R;
    GetWindowRect(Wnd, &R);
    return {R.left, R.top, R.right, R.bottom};
}

// A point on a docked bar's drag handle (left end of a bar on a top or bottom dock).
TPoint HandlePoint(TCustomToolWindowKel* Bar) {
    const TRect W = WindowRect(Bar->Handle());
    return {W.Left + 5, W.Top + W.Height() / 2};
}

// A point on a floating bar's caption, away from its close button.
TPoint CaptionPoint(TCustomToolWindowKel* Bar) {
    const TRect W = WindowRect(Bar->Handle());
    return {W.Left + 8, W.Top + Bar->GetFloatingBorderSize().Y + 4};
}

bool DesktopUnlocked() {
    if (!LockWindowUpdate(GetDesktopWindow())) return false;
    LockWindowUpdate(nullptr);
    return true;
}

// What every loop must give back, whichever way it ended.
void ExpectReleased(const TResourceCount& Before, const char* Case) {
    PumpMessages();
    EXPECT_EQ(GetCapture(), nullptr) << Case;
    EXPECT_TRUE(DesktopUnlocked()) << Case;
    EXPECT_EQ(ToString(TResourceCount::Now()), ToString(Before)) << Case;
}

// A bar of a fixed client size that can be sized freely: the sizing loop's own behaviour,
// without a toolbar's snapping.
class TPlainBar : public TCustomToolWindowKel {
public:
    using TCustomToolWindowKel::TCustomToolWindowKel;
    std::vector<std::string> Log;
    bool ThrowOnTrack = false;

    void GetBarSize(int& ASize, TDockType) override { ASize = ClientHeight(); }
    void GetMinimumSize(int& W, int& H) override {
        W = 40;
        H = 30;
    }
    TPoint OrderControls(bool, TDockType, TDockKel*) override {
        return {ClientWidth(), ClientHeight()};
    }
    void ResizeBegin(TToolWindowSizeHandle H) override {
        Log.push_back("begin " + std::to_string(H));
    }
    void ResizeTrack(TRect&, const TRect&) override {
        if (ThrowOnTrack) throw Exception("track failed");
    }
    void ResizeEnd(bool Accept) override {
        Log.push_back(Accept ? "end accepted" : "end cancelled");
    }
};

} // namespace

class MouseTest : public BarTest {
protected:
    TResourceCount Before;
    int Reported = 0;
    void SetUp() override {
        BarTest::SetUp();
        Form->SetBounds(100, 100, 600, 450);
        Form->Show();
        // Exceptions that leave a loop reach the window procedure, which reports them.
        Application->OnException = [this](TObject*, const Exception&) { ++Reported; };
        // What the first floating bar makes once (caption fonts and the like) is no leak.
        TLoggingBar* WarmUp = Bar(Top);
        for (TDockKel* D : {Left, Bottom, static_cast<TDockKel*>(nullptr), Top})
            WarmUp->SetDockedTo(D);
        delete WarmUp;
        WarmUpResources();
        PumpMessages();
    }
    void TearDown() override {
        Application->OnException = nullptr;
        BarTest::TearDown();
    }
    // A toolbar on Dock holding two buttons, wide enough to grab.
    TLoggingBar* Toolbar(TDockKel* Dock, int Row = 0) {
        TLoggingBar* B = Bar(Dock, nullptr, Row);
        Button(B);
        PumpMessages();
        return B;
    }
    bool Drag(TPoint From, TPoint To, const std::function<void(TInputScript&)>& Middle = {}) {
        TInputScript S;
        S.MoveTo(From).Press().MoveSmoothly(To, 6);
        if (Middle) Middle(S);
        S.Release();
        TDeadline Rescue(8000, [] { ReleaseCapture(); });
        return S.Run(10000) && !Rescue.Expired();
    }
};

TEST_F(MouseTest, DraggingMovesBarsBetweenDocksRowsAndFloating) {
    TLoggingBar* A = Toolbar(Top);
    TLoggingBar* B = Toolbar(Top);
    TLoggingBar* C = Toolbar(Top, 1);
    Before = TResourceCount::Now();

    // Onto the left dock (empty: 0 wide, it is widened for the test).
    ASSERT_TRUE(Drag(HandlePoint(A), Left->ClientToScreen({0, 60})));
    EXPECT_EQ(A->DockedTo(), Left);

    // Into the leading pixels of row 0 of the top dock: a new row before it.
    const TPoint RowTop = Top->ClientToScreen({200, 1});
    ASSERT_TRUE(Drag(HandlePoint(C), {RowTop.X + 5, RowTop.Y}));
    EXPECT_EQ(C->DockedTo(), Top);
    EXPECT_EQ(C->DockRow(), 0);
    EXPECT_EQ(B->DockRow(), 1);

    // Along its own row: only the position changes, no docking events.
    TLog Log;
    B->Log = &Log;
    const int OldRow = B->DockRow();
    ASSERT_TRUE(Drag(HandlePoint(B), {HandlePoint(B).X + 120, HandlePoint(B).Y}));
    EXPECT_EQ(B->DockedTo(), Top);
    EXPECT_EQ(B->DockRow(), OldRow);
    EXPECT_GT(B->Left(), 100);
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "DockChanged"), 0);
    B->Log = nullptr;

    // Just below the dock's last row: a new row after it.
    const TRect TopDock = WindowRect(Top->Handle());
    ASSERT_TRUE(Drag(HandlePoint(C), {TopDock.Left + 300, TopDock.Bottom + 5}));
    EXPECT_EQ(C->DockedTo(), Top);
    EXPECT_EQ(C->DockRow(), B->DockRow() + 1);
    EXPECT_EQ(Top->GetHighestRow(), C->DockRow());

    // Off every dock: it floats where the outline was, and back onto the bottom dock.
    const TPoint Away = Form->ClientToScreen({300, 200});
    ASSERT_TRUE(Drag(HandlePoint(B), Away));
    EXPECT_EQ(B->DockedTo(), nullptr);
    EXPECT_TRUE(WindowRect(B->Handle()).Contains(Away));
    ASSERT_TRUE(Drag(CaptionPoint(B), Bottom->ClientToScreen({100, 0})));
    EXPECT_EQ(B->DockedTo(), Bottom);
    ExpectReleased(Before, "dragging");
}

TEST_F(MouseTest, ADropOnAnotherBarsRowDocksWhereTheOutlineShowedIt) {
    TLoggingBar* A = Toolbar(Top);
    TLoggingBar* B = Toolbar(Top, 1);
    const int RowPitch = WindowRect(A->Handle()).Height();
    struct TCase {
        const char* Name;
        int OutlineLeft, OutlineTop; // in the dock, for the last outline of the drag
        int Row, Left, Top;          // where the bar docks
    };
    const int AfterA = A->Left() + A->Width();
    const TCase Cases[] = {
        {"beside the bar on its row", AfterA + 30, 2, 0, AfterA + 30, 0},
        // The outline lies mostly on row 0, but its middle falls in the band between the rows:
        // a new row opens there, one row lower than the outline.
        {"between the rows", AfterA + 30, RowPitch / 2 - 3, 1, AfterA + 30, RowPitch},
        // Over the bar on the row: the row's arrangement moves it along, past that bar.
        {"over the bar", A->Left() + 10, 2, 0, AfterA, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        B->SetDockRow(1);
        B->SetDockPos(0);
        PumpMessages();
        const TRect Start = WindowRect(B->Handle());
        const TPoint Outline = Top->ClientToScreen({C.OutlineLeft, C.OutlineTop});
        const TPoint From = HandlePoint(B);
        ASSERT_TRUE(Drag(From, {From.X + Outline.X - Start.Left, From.Y + Outline.Y - Start.Top}));
        EXPECT_EQ(B->DockedTo(), Top);
        EXPECT_EQ(B->DockRow(), C.Row);
        EXPECT_EQ(WindowRect(B->Handle()).TopLeft(), Top->ClientToScreen({C.Left, C.Top}));
        EXPECT_EQ(A->DockRow(), 0);
        EXPECT_EQ(A->Left(), 0);
    }
}

TEST_F(MouseTest, KeysButtonsCaptureAndTheDockDecideTheDrop) {
    TLoggingBar* A = Toolbar(Top);
    Before = TResourceCount::Now();
    const TPoint OverLeft = Left->ClientToScreen({0, 80});
    struct Case {
        const char* Name;
        std::function<void(TInputScript&)> Middle;
        TDockKel* Expected; // nil: floating
        bool Moved;         // false: the bar stays where it was
    };
    const Case Cases[] = {
        {"plain drop", {}, Left, true},
        {"Ctrl held", [](TInputScript& S) { S.KeyDown(VK_CONTROL); }, nullptr, true},
        {"Ctrl pressed and released without moving",
         [](TInputScript& S) { S.KeyDown(VK_CONTROL).KeyUp(VK_CONTROL); }, Left, true},
        {"Escape", [](TInputScript& S) { S.Key(VK_ESCAPE); }, Top, false},
        {"right button is ignored", [](TInputScript& S) { S.Press(mbRight).Release(mbRight); },
         Left, true},
        {"capture taken by another window",
         [this](TInputScript& S) { S.Call([this] { SetCapture(Form->Handle()); }); }, Top, false},
    };
    for (const Case& C : Cases) {
        A->SetDockedTo(Top);
        PumpMessages();
        const TRect Was = A->BoundsRect();
        ASSERT_TRUE(Drag(HandlePoint(A), OverLeft, C.Middle)) << C.Name;
        ReleaseCapture();
        if (C.Moved) {
            EXPECT_EQ(A->DockedTo(), C.Expected) << C.Name;
        } else {
            EXPECT_EQ(A->DockedTo(), Top) << C.Name;
            EXPECT_EQ(A->BoundsRect(), Was) << C.Name;
        }
        if (GetKeyState(VK_CONTROL) < 0) {
            TInputScript Up;
            Up.KeyUp(VK_CONTROL);
            Up.Run();
        }
    }

    // A dock that refuses passes the bar on to the next candidate, here none: it floats.
    A->SetDockedTo(Top);
    Left->OnRequestDock = [](TObject*, TCustomToolWindowKel*, bool& Accept) { Accept = false; };
    ASSERT_TRUE(Drag(HandlePoint(A), OverLeft));
    EXPECT_EQ(A->DockedTo(), nullptr);
    Left->OnRequestDock = nullptr;
    A->SetDockedTo(Top);
    ExpectReleased(Before, "keys and buttons");
}

TEST_F(MouseTest, DoubleClickFloatsAndDocksAgain) {
    TLoggingBar* A = Toolbar(Top);
    const int Row = A->DockRow();
    TInputScript Float;
    Float.MoveTo(HandlePoint(A)).DoubleClick().Release();
    ASSERT_TRUE(Float.Run());
    PumpMessages();
    EXPECT_EQ(A->DockedTo(), nullptr);
    EXPECT_EQ(A->LastDock(), Top);

    TInputScript Dock;
    Dock.MoveTo(CaptionPoint(A)).DoubleClick().Release();
    ASSERT_TRUE(Dock.Run());
    PumpMessages();
    EXPECT_EQ(A->DockedTo(), Top);
    EXPECT_EQ(A->DockRow(), Row);

    // A bar that cannot float stays docked.
    A->SetDockMode(dmCannotFloat);
    TInputScript Again;
    Again.MoveTo(HandlePoint(A)).DoubleClick().Release();
    ASSERT_TRUE(Again.Run());
    PumpMessages();
    EXPECT_EQ(A->DockedTo(), Top);
}

TEST_F(MouseTest, PressOnAChildDoesNotMoveTheBar) {
    TLoggingBar* A = Toolbar(Top);
    const TRect Was = A->BoundsRect();
    TControl* Child = A->Controls(0);
    ASSERT_TRUE(Drag(Child->ClientToScreen({3, 3}), Left->ClientToScreen({0, 80})));
    EXPECT_EQ(A->DockedTo(), Top);
    EXPECT_EQ(A->BoundsRect(), Was);
}

TEST_F(MouseTest, ASeparatorIsPartOfTheHandle) {
    TLoggingBar* A = Bar(Top);
    TToolbarSepKel* Sep = Separator(A);
    Button(A);
    PumpMessages();
    const TPoint OnSep = Sep->ClientToScreen({Sep->Width() / 2, Sep->Height() / 2});
    ASSERT_TRUE(Drag(OnSep, Left->ClientToScreen({0, 80})));
    EXPECT_EQ(A->DockedTo(), Left);

    TInputScript Float;
    Float.MoveTo(Sep->ClientToScreen({Sep->Width() / 2, Sep->Height() / 2}))
        .DoubleClick()
        .Release();
    ASSERT_TRUE(Float.Run());
    EXPECT_EQ(A->DockedTo(), nullptr);
}

TEST_F(MouseTest, ABarThatCannotFloatShowsNoEntryAwayFromTheDocks) {
    TLoggingBar* A = Toolbar(Top);
    A->SetDockMode(dmCannotFloat);
    Before = TResourceCount::Now();
    const TRect Was = A->BoundsRect();
    const HCURSOR NoEntry = LoadCursor(nullptr, IDC_NO);
    HCURSOR During = nullptr;
    ASSERT_TRUE(Drag(HandlePoint(A), Form->ClientToScreen({300, 200}),
                     [&](TInputScript& S) { S.Call([&] { During = GetCursor(); }); }));
    EXPECT_EQ(During, NoEntry);
    EXPECT_NE(GetCursor(), NoEntry);
    EXPECT_EQ(A->DockedTo(), Top);
    EXPECT_EQ(A->BoundsRect(), Was);
    ExpectReleased(Before, "cannot float");
}

TEST_F(MouseTest, ExceptionsFromHandlersInsideTheLoopsLeaveNothingHeld) {
    TLoggingBar* A = Toolbar(Top);
    Before = TResourceCount::Now();

    Left->OnRequestDock = [](TObject*, TCustomToolWindowKel*, bool&) {
        throw Exception("refused loudly");
    };
    ASSERT_TRUE(Drag(HandlePoint(A), Left->ClientToScreen({0, 80})));
    Left->OnRequestDock = nullptr;
    EXPECT_EQ(A->DockedTo(), Top);
    ExpectReleased(Before, "OnRequestDock");

    A->OnDockChanged = [](TObject*) { throw Exception("changed loudly"); };
    ASSERT_TRUE(Drag(HandlePoint(A), Left->ClientToScreen({0, 80})));
    A->OnDockChanged = nullptr;
    EXPECT_EQ(A->DockedTo(), Left);
    EXPECT_EQ(A->Parent(), Left);
    EXPECT_TRUE(IsWindowVisible(A->Handle()));
    A->SetDockedTo(Top);
    ExpectReleased(Before, "OnDockChanged");

    // Refused at the start of the parent change: the bar stays where it was, shown.
    A->OnDockChanging = [](TObject*) { throw Exception("changing loudly"); };
    ASSERT_TRUE(Drag(HandlePoint(A), Left->ClientToScreen({0, 80})));
    A->OnDockChanging = nullptr;
    EXPECT_EQ(A->DockedTo(), Top);
    EXPECT_EQ(A->Parent(), Top);
    EXPECT_TRUE(IsWindowVisible(A->Handle()));
    EXPECT_EQ(A->State().HideLockCount, 0);
    EXPECT_EQ(Top->State().ArrangeLockCount, 0);
    ExpectReleased(Before, "OnDockChanging");

    // Failing in the middle of the move: the bar still lands, whole, on the new dock.
    int Resized = 0;
    A->OnResize = [&](TObject*) {
        ++Resized;
        throw Exception("resized loudly");
    };
    ASSERT_TRUE(Drag(HandlePoint(A), Left->ClientToScreen({0, 80})));
    A->OnResize = nullptr;
    EXPECT_GT(Resized, 0);
    EXPECT_EQ(A->DockedTo(), Left);
    EXPECT_TRUE(IsWindowVisible(A->Handle()));
    EXPECT_EQ(A->State().BoundsLockCount, 0);
    EXPECT_EQ(Left->State().ArrangeLockCount, 0);
    A->SetDockedTo(Top);
    ExpectReleased(Before, "OnResize");

    EXPECT_GE(Reported, 4);
}

TEST_F(MouseTest, TheOutlineLeavesTheScreenAsItWas) {
    TLoggingBar* A = Toolbar(Top);
    const TPoint From = HandlePoint(A);
    const TPoint Over = Form->ClientToScreen({250, 220});
    const TRect Area{Over.X - 120, Over.Y - 60, Over.X + 120, Over.Y + 60};
    const auto Clean = CaptureScreen(Area)->ColorPixels();
    std::size_t Changed = 0;
    TInputScript S;
    S.MoveTo(From).Press().MoveSmoothly(Over, 4).Call([&] {
        const auto During = CaptureScreen(Area)->ColorPixels();
        for (std::size_t I = 0; I < Clean.size(); ++I)
            Changed += During[I] != Clean[I];
    });
    S.Key(VK_ESCAPE);
    ASSERT_TRUE(S.Run());
    // The floating outline is the width of the floating border, on all four sides.
    const int Border = A->GetFloatingBorderSize().X;
    EXPECT_GE(Changed, static_cast<std::size_t>(2 * Border * 40));
    EXPECT_EQ(CaptureScreen(Area)->ColorPixels(), Clean);
}

TEST(FloatingHitTest, BordersCornersCaptionAndClose) {
    const TFrameMetrics M{15, {4, 4}, {3, 3}};
    TFrameOptions O;
    const TFloatingHitTest Window{M, O, true, true, {100, 100}, 92};
    const TFloatingHitTest Toolbar{M, O, true, false, {100, 100}, 92};
    TFrameOptions Fixed;
    Fixed.Resizable = false;
    const TFloatingHitTest FixedWindow{M, Fixed, true, true, {100, 100}, 94};
    struct Case {
        const char* Name;
        const TFloatingHitTest& Bar;
        TPoint P;
        int Default;
        int Expected;
    };
    const Case Cases[] = {
        {"corner length 18: top left", Window, {2, 10}, HTBORDER, HTTOPLEFT},
        {"left side", Window, {2, 30}, HTBORDER, HTLEFT},
        {"bottom left", Window, {2, 85}, HTBORDER, HTBOTTOMLEFT},
        {"right band is a pixel wider", Window, {95, 50}, HTBORDER, HTRIGHT},
        {"left band is not", Window, {4, 50}, HTBORDER, HTBORDER},
        {"toolbar corner is the bottom", Toolbar, {99, 99}, HTBORDER, HTBOTTOM},
        {"toolbar top", Toolbar, {50, 1}, HTBORDER, HTTOP},
        {"system sizing codes are never used", FixedWindow, {1, 50}, HTLEFT, HTNOWHERE},
        {"fixed border keeps another default", FixedWindow, {1, 50}, HTBORDER, HTBORDER},
        {"client stays client", Window, {50, 50}, HTCLIENT, HTCLIENT},
        {"caption is client", Window, {10, 8}, HTCAPTION, HTCLIENT},
        {"close button", Window, {88, 8}, HTCAPTION, HTCLOSE},
        {"close button of a fixed window", FixedWindow, {88, 8}, HTCAPTION, HTCLOSE},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(FloatingHitTest(C.Bar, C.P, C.Default), C.Expected) << C.Name;
}

class SizingTest : public MouseTest {
protected:
    TPlainBar* Bar = nullptr;
    void SetUp() override {
        MouseTest::SetUp();
        Bar = new TPlainBar(Form);
        Bar->SetName("Plain");
        Bar->SetHideWhenInactive(false);
        Bar->SetParent(Form);
        Bar->SetBounds(300, 300, 120, 90);
        PumpMessages();
    }
    TPoint BottomRight() const {
        const TRect W = WindowRect(Bar->Handle());
        return {W.Right - 2, W.Bottom - 2};
    }
};

TEST_F(SizingTest, CornerSizingAppliesEscapeCancelsAndTheMinimumHolds) {
    Before = TResourceCount::Now();
    const TRect Was = Bar->BoundsRect();
    ASSERT_TRUE(Drag(BottomRight(), {BottomRight().X + 30, BottomRight().Y + 20}));
    EXPECT_EQ(Bar->Width(), Was.Width() + 30);
    EXPECT_EQ(Bar->Height(), Was.Height() + 20);
    EXPECT_EQ(Bar->Log, (std::vector<std::string>{"begin 7", "end accepted"}));

    Bar->Log.clear();
    const TRect Sized = Bar->BoundsRect();
    ASSERT_TRUE(Drag(BottomRight(), {BottomRight().X + 50, BottomRight().Y},
                     [](TInputScript& S) { S.Key(VK_ESCAPE); }));
    EXPECT_EQ(Bar->BoundsRect(), Sized);
    EXPECT_EQ(Bar->Log, (std::vector<std::string>{"begin 7", "end cancelled"}));

    // Far past the minimum from the top-left corner: it stops at the minimum plus the frame,
    // with the bottom-right corner where it was.
    const TRect W = WindowRect(Bar->Handle());
    const int FrameW = Bar->Width() - Bar->ClientWidth();
    const int FrameH = Bar->Height() - Bar->ClientHeight();
    ASSERT_TRUE(Drag({W.Left + 1, W.Top + 1}, {W.Right + 40, W.Bottom + 40}));
    EXPECT_EQ(Bar->Width(), 40 + FrameW);
    EXPECT_EQ(Bar->Height(), 30 + FrameH);
    EXPECT_EQ(Bar->BoundsRect().Right, Sized.Right);
    EXPECT_EQ(Bar->BoundsRect().Bottom, Sized.Bottom);
    ExpectReleased(Before, "sizing");

    // A failure while the new size is applied: the bar keeps it and takes updates again.
    Bar->Log.clear();
    Bar->OnResize = [](TObject*) { throw Exception("resized loudly"); };
    const TRect Minimal = Bar->BoundsRect();
    ASSERT_TRUE(Drag(BottomRight(), {BottomRight().X + 30, BottomRight().Y + 30}));
    Bar->OnResize = nullptr;
    EXPECT_EQ(Bar->Width(), Minimal.Width() + 30);
    EXPECT_EQ(Bar->State().ArrangeControlsLockCount, 0);
    EXPECT_EQ(Bar->Log, (std::vector<std::string>{"begin 7", "end accepted"}));
    EXPECT_EQ(Reported, 1);
    ExpectReleased(Before, "OnResize while sizing");

    // A failure inside the loop: nothing held, the size unchanged, ResizeEnd told so.
    Bar->Log.clear();
    Bar->ThrowOnTrack = true;
    const TRect Small = Bar->BoundsRect();
    ASSERT_TRUE(Drag(BottomRight(), {BottomRight().X + 30, BottomRight().Y + 30}));
    EXPECT_EQ(Bar->BoundsRect(), Small);
    EXPECT_EQ(Bar->Log, (std::vector<std::string>{"begin 7", "end cancelled"}));
    EXPECT_EQ(Reported, 2);
    ExpectReleased(Before, "failed sizing");
}

TEST_F(SizingTest, CloseButtonClosesOnlyWhenReleasedOverIt) {
    Before = TResourceCount::Now();
    const TRect Close = FloatingCloseRect(Bar, true);
    const TRect W = WindowRect(Bar->Handle());
    const TPoint On{W.Left + (Close.Left + Close.Right) / 2,
                    W.Top + (Close.Top + Close.Bottom) / 2};
    const TPoint Off{On.X - 60, On.Y + 40};
    int Closed = 0;
    bool Refuse = false;
    Bar->OnClose = [&](TObject*) { ++Closed; };
    int Queries = 0;
    Bar->OnCloseQuery = [&](TObject*, bool& CanClose) {
        ++Queries;
        CanClose = !Refuse;
    };

    bool PressedSeen = false;
    TInputScript OffAndUp;
    OffAndUp.MoveTo(On).Press().Call([&] { PressedSeen = Bar->State().CloseButtonPressed; });
    OffAndUp.MoveTo(Off).Release();
    ASSERT_TRUE(OffAndUp.Run());
    EXPECT_TRUE(PressedSeen);
    EXPECT_FALSE(Bar->State().CloseButtonPressed);
    EXPECT_TRUE(Bar->Visible());

    // Off the button and back on it before the release.
    auto OffAndBack = [&] {
        TInputScript Back;
        Back.MoveTo(On).Press().MoveTo(Off).MoveTo(On).Release();
        return Back.Run();
    };
    Refuse = true;
    ASSERT_TRUE(OffAndBack());
    EXPECT_TRUE(Bar->Visible());
    EXPECT_EQ(Queries, 1);
    EXPECT_EQ(Closed, 0);

    Refuse = false;
    ASSERT_TRUE(OffAndBack());
    EXPECT_EQ(Queries, 2);
    EXPECT_FALSE(Bar->Visible());
    EXPECT_EQ(Closed, 1);
    ExpectReleased(Before, "close button");

    // A query that fails: the bar stays open and its button is drawn up again.
    Bar->Show();
    PumpMessages();
    Bar->OnCloseQuery = [](TObject*, bool&) { throw Exception("queried loudly"); };
    ASSERT_TRUE(OffAndBack());
    EXPECT_TRUE(Bar->Visible());
    EXPECT_FALSE(Bar->State().CloseButtonPressed);
    EXPECT_EQ(Closed, 1);
    EXPECT_EQ(Reported, 1);
    ExpectReleased(Before, "OnCloseQuery");
}

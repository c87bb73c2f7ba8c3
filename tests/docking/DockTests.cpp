/*
 * Runs real docks and bars on a real form and checks where the bars end up, how often they are
 * placed and what state the dock keeps. The fixture builds a form with a top dock, and a helper
 * gives a bar its row and position before docking it, which triggers an arrangement. The test bar
 * counts a placement when its bounds are set while its bounds lock is held, so direct resizing by
 * a test is not counted. Form ownership ties the lifetimes together: deleting the form frees its
 * docks and bars.
 */
#include "Kel.h"
#include "KelCnst.h"

#include <gtest/gtest.h>

namespace {

// A bar of fixed thickness that counts how often a dock places it.
class TTestBar : public TCustomToolWindowKel {
public:
    TTestBar(TComponent* Owner, int Width, int Thickness = 22)
        : TCustomToolWindowKel(Owner), Thickness(Thickness) {
        // The 4 is the docked frame, 2 on each side, so a bar of thickness 22 is 26 high from the
        // start.
        SetBounds(0, 0, Width, Thickness + 4);
    }
    int Thickness;
    int Placements = 0;
    bool FailPlacement = false;

    void GetBarSize(int& ASize, TDockType) override { ASize = Thickness; }
    void GetMinimumSize(int& AClientWidth, int& AClientHeight) override {
        AClientWidth = AClientHeight = 0;
    }
    // Keeps the bar's own size: only the dock places it.
    TPoint OrderControls(bool, TDockType, TDockKel*) override {
        // Returns the client size, which is the outer size less the frame. With the frame added
        // again the bar comes out at the size it already had.
        return {Width() - State().FrameWidth, Height() - State().FrameHeight};
    }
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override {
        // The lock is held while a dock places the bar. The count goes up before the possible
        // throw, so a refused placement is counted too, and the bar keeps its old bounds.
        if (State().BoundsLockCount > 0) {
            ++Placements;
            if (FailPlacement) throw Exception("placement refused");
        }
        TCustomToolWindowKel::SetBounds(ALeft, ATop, AWidth, AHeight);
    }
};

class DockTest : public ::testing::Test {
protected:
    TForm* Form = nullptr;
    TDockKel* Dock = nullptr;

    void SetUp() override {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Form->HandleNeeded();
        Dock = MakeDock(dpTop);
        Dock->SetBounds(0, 0, 100, 0); // the form's alignment keeps it at the client width
    }
    // The dock and the bars are owned by the form and go with it, so tests delete a bar or dock
    // themselves only when its removal is being checked or it has no owner.
    void TearDown() override { delete Form; }

    TDockKel* MakeDock(TDockPosition Position) {
        auto* D = new TDockKel(Form);
        D->SetParent(Form);
        // The position must be set while the dock is still empty, because a dock that contains
        // controls refuses the change.
        D->SetPosition(Position);
        return D;
    }
    TTestBar* Dock1(int Width, int Row, int Pos, int Thickness = 22, TDockKel* On = nullptr) {
        auto* B = new TTestBar(Form, Width, Thickness);
        // Row and position come before docking so that the arrangement caused by docking already
        // uses them.
        B->SetDockRow(Row);
        B->SetDockPos(Pos);
        B->SetDockedTo(On ? On : Dock);
        return B;
    }
    // The form's alignment gives the dock its client width: the arrangement's length. A
    // captioned window cannot be that narrow, a borderless one can.
    void NarrowDock() {
        Form->SetBorderStyle(bsNone);
        Form->SetClientWidth(100);
        ASSERT_EQ(Dock->Width(), 100);
    }
};

} // namespace

TEST_F(DockTest, EmptyDockThickness) {
    EXPECT_EQ(Dock->Height(), 0);
    // Changing FixAlign takes effect at once. The design flag below is set on the form instead, so
    // the dock has to be told to arrange before its height becomes 9.
    Dock->SetFixAlign(true);
    EXPECT_EQ(Dock->Height(), 1);
    Dock->SetFixAlign(false);
    Form->SetDesigning(true);
    Dock->ArrangeToolbars(false);
    EXPECT_EQ(Dock->Height(), 9);
    TDockKel* Left = MakeDock(dpLeft);
    Left->ArrangeToolbars(false);
    EXPECT_EQ(Left->Width(), 9);
}

TEST_F(DockTest, RowsTakeTheirThicknessPlusTheFrame) {
    TTestBar* A = Dock1(40, 0, 0, 22);
    TTestBar* B = Dock1(40, 1, 0, 26);
    EXPECT_EQ(A->BoundsRect(), Bounds(0, 0, 40, 26));
    EXPECT_EQ(B->BoundsRect(), Bounds(0, 26, 40, 30));
    EXPECT_EQ(Dock->Height(), 56);
    // Row sizes are kept without the frame: 22 and 26 here, against outer heights of 26 and 30
    // that add up to 56.
    EXPECT_EQ(Dock->State().RowSizes, (std::vector<int>{22, 26}));

    Dock->SetBoundLines({blTop, blBottom});
    Dock->ArrangeToolbars(false);
    // The two lines add one pixel each outside the client area, so the height grows to 58 while
    // the client height stays 56.
    EXPECT_EQ(Dock->BoundLinesHeight(), 2);
    EXPECT_EQ(Dock->Height(), 58);
    EXPECT_EQ(Dock->ClientHeight(), 56);
}

TEST_F(DockTest, FittingShowsOffsetsWithoutLosingWantedOnes) {
    NarrowDock();
    struct Case {
        std::vector<int> Wanted;
        std::vector<int> Shown;
        std::vector<int> WantedAfter;
    };
    const Case Cases[] = {
        {{0, 80}, {0, 60}, {0, 80}},
        {{50, 50}, {20, 60}, {50, 90}},
        {{0, 40, 80}, {0, 40, 80}, {0, 40, 80}},
    };
    for (const Case& C : Cases) {
        for (int P : C.Wanted)
            Dock1(40, 0, P);
        // Bars wanting the same offset come out of the sort in either order: read the list.
        const TList<TCustomToolWindowKel>& Bars = Dock->State().Bars;
        for (int i = 0; i < Bars.Count(); ++i) {
            EXPECT_EQ(Bars[i]->Left(), C.Shown[i]) << i;
            EXPECT_EQ(Bars[i]->DockPos(), C.WantedAfter[i]) << i;
        }
        // Committing writes the shown offsets back.
        Dock->ArrangeToolbars(true);
        // In the second case the stored offsets go from {50, 90} to the shown {20, 60}; the
        // arrangements before the commit had left them at {50, 90}.
        for (int i = 0; i < Bars.Count(); ++i)
            EXPECT_EQ(Bars[i]->DockPos(), C.Shown[i]);
        // Deleting a bar also takes it out of the dock's list, which is what ends this loop and
        // leaves an empty dock for the next case.
        while (Bars.Count() > 0)
            delete Bars.Last();
        EXPECT_EQ(Dock->State().Bars.Count(), 0);
    }
}

TEST_F(DockTest, UnplacedBarLandsAtTheStart) {
    TTestBar* A = Dock1(40, 0, -1);
    EXPECT_EQ(A->DockPos(), 0);
    EXPECT_EQ(A->Left(), 0);
}

TEST_F(DockTest, FullSizeBarGetsARowOfItsOwnAndTheWholeLength) {
    TTestBar* Other = Dock1(40, 0, 50);
    TTestBar* Later = Dock1(40, 1, 0);
    TTestBar* Full = new TTestBar(Form, 40);
    Full->SetFullSize(true);
    Full->SetDockPos(10);
    Full->SetDockedTo(Dock);
    // The new bar asks for row 0, which is taken. It gets that row to itself, the bar that was
    // there moves to row 1 and the one from row 1 to row 2. Its wanted position of 10 is dropped
    // for 0.
    EXPECT_EQ(Full->DockRow(), 0);
    EXPECT_EQ(Other->DockRow(), 1);
    EXPECT_EQ(Later->DockRow(), 2);
    EXPECT_EQ(Full->DockPos(), 0);
    EXPECT_EQ(Full->BoundsRect(), Bounds(0, 0, Dock->ClientWidth(), 26));
}

TEST_F(DockTest, LimitToOneRowGathersBarsByPosition) {
    TTestBar* A = Dock1(40, 2, 10);
    TTestBar* B = Dock1(40, 0, 100);
    TTestBar* C = Dock1(40, 1, 50);
    Dock->SetLimitToOneRow(true);
    Dock->ArrangeToolbars(false);
    for (TTestBar* Bar : {A, B, C})
        EXPECT_EQ(Bar->DockRow(), 0);
    // Positions 10, 50 and 100 decide the order, whatever rows the bars came from.
    EXPECT_EQ(Dock->State().Bars[0], A);
    EXPECT_EQ(Dock->State().Bars[1], C);
    EXPECT_EQ(Dock->State().Bars[2], B);
    EXPECT_EQ(Dock->Height(), 26);
}

TEST_F(DockTest, BlankRowsDisappearOverSuccessiveArrangements) {
    TTestBar* A = Dock1(40, 0, 0);
    TTestBar* B = new TTestBar(Form, 40);
    B->SetDockedTo(Dock);
    // Setting the row outside an update would arrange straight away. Inside one there is a single
    // arrangement at the end, which removes one blank row: 3 becomes 2, and the next arrangement
    // makes it 1.
    Dock->BeginUpdate();
    B->SetDockRow(3);
    Dock->EndUpdate();
    EXPECT_EQ(B->DockRow(), 2);
    Dock->ArrangeToolbars(false);
    EXPECT_EQ(B->DockRow(), 1);
    EXPECT_EQ(A->DockRow(), 0);
}

TEST_F(DockTest, OneArrangementPerEndUpdateAndNoneFromTheOwnResize) {
    TTestBar* A = Dock1(40, 0, 0);
    TTestBar* B = Dock1(40, 0, 50);
    // Docking has already placed both bars, so the counts restart here.
    A->Placements = B->Placements = 0;
    Dock->BeginUpdate();
    A->SetDockRow(1);
    B->SetDockRow(2);
    A->SetDockRow(3);
    EXPECT_EQ(A->Placements, 0);
    EXPECT_TRUE(Dock->State().ArrangePending);
    Dock->EndUpdate();
    // The dock grew from one row to two: its resize asked again, and was dropped.
    EXPECT_EQ(A->Placements, 1);
    EXPECT_EQ(B->Placements, 1);
    // Two occupied rows of 26 each; the blank rows left by the new row numbers add no height.
    EXPECT_EQ(Dock->Height(), 52);
    EXPECT_EQ(Dock->State().ArrangeLockCount, 0);
    EXPECT_FALSE(Dock->State().ArrangePending);
}

TEST_F(DockTest, InsertRemoveEventComesAfterTheCollapse) {
    std::vector<std::string> Log;
    // The height at the moment of the event shows whether the dock had been arranged by then: 0 is
    // collapsed, 26 is one row.
    Dock->OnInsertRemoveBar = [&](TObject*, bool Inserting, TCustomToolWindowKel*) {
        Log.push_back((Inserting ? "insert at " : "remove at ") + std::to_string(Dock->Height()));
    };
    TTestBar* A = Dock1(40, 0, 0);
    A->SetVisible(false);
    EXPECT_EQ(Dock->State().VisibleBars.Count(), 0);
    EXPECT_EQ(Dock->State().Bars.Count(), 1); // hidden, still a member
    A->SetVisible(true);
    // Docking locks the dock until the parent change ends, so the first report comes before
    // the dock grows; hiding and showing arrange first and report after.
    EXPECT_EQ(Log, (std::vector<std::string>{"insert at 0", "remove at 0", "insert at 26"}));
}

TEST_F(DockTest, FloatingWithUseLastDockKeepsMembership) {
    TTestBar* A = Dock1(40, 0, 0);
    A->SetDockedTo(nullptr);
    EXPECT_EQ(GetToolWindowParentForm(A), Form);
    EXPECT_EQ(A->LastDock(), Dock);
    // The floating bar stays in the list of its last dock but not among the visible ones, so the
    // dock collapses to 0. Turning UseLastDock off before floating, as for the next bar, ends the
    // membership as well.
    EXPECT_EQ(Dock->State().Bars.Count(), 1);
    EXPECT_EQ(Dock->State().VisibleBars.Count(), 0);
    EXPECT_EQ(Dock->Height(), 0);

    TTestBar* B = Dock1(40, 0, 0);
    B->SetUseLastDock(false);
    B->SetDockedTo(nullptr);
    EXPECT_EQ(Dock->State().Bars.IndexOf(B), -1);
    // The remembered dock going away leaves no dangling reference.
    delete Dock;
    Dock = nullptr;
    EXPECT_EQ(A->LastDock(), nullptr);
}

TEST_F(DockTest, MisuseRaisesWithTheExactTexts) {
    TTestBar* A = Dock1(40, 0, 0);
    // Owned by the form, so it is freed even though the refused parents below leave it without
    // one.
    auto* Inner = new TDockKel(Form);
    try {
        Inner->SetParent(A);
        FAIL();
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(E.Message(),
                  "A TDockKel control cannot be placed inside a tool window or another TDockKel");
    }
    EXPECT_THROW(Inner->SetParent(Dock), EInvalidOperation);
    // The refusal comes before anything is changed, so no half-made parent link remains. The same
    // holds for Position and Align after the refused change below.
    EXPECT_EQ(Inner->Parent(), nullptr);
    try {
        Dock->SetPosition(dpLeft);
        FAIL();
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(E.Message(),
                  "Cannot change Position of a TDockKel if it already contains controls");
    }
    EXPECT_EQ(Dock->Position(), dpTop);
    EXPECT_EQ(Dock->Align(), alTop);
    Inner->SetParent(Form);
    Inner->SetPosition(dpRight); // empty: realigns
    EXPECT_EQ(Inner->Align(), alRight);

    // With neither owner nor parent there is no form to float over, hence the error. Nothing owns
    // this bar, so the test deletes it.
    auto* Stray = new TTestBar(nullptr, 40);
    try {
        Stray->SetDockedTo(nullptr);
        FAIL();
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(E.Message(), Format(SParentRequired, {Stray->Name()}));
    }
    delete Stray;
}

TEST_F(DockTest, FailingPlacementRestoresCountersAndFlags) {
    TTestBar* A = Dock1(40, 0, 0);
    A->FailPlacement = true;
    EXPECT_THROW(Dock->ArrangeToolbars(true), Exception);
    // A lock left behind by the exception would hold back later arrangements. The last call in
    // this test shows that the dock still arranges.
    EXPECT_EQ(Dock->State().ArrangeLockCount, 0);
    EXPECT_FALSE(Dock->State().ArrangePending);
    EXPECT_FALSE(Dock->State().CommitPending);
    EXPECT_EQ(A->State().BoundsLockCount, 0);
    A->FailPlacement = false;
    Dock->ArrangeToolbars(false);
    // One placement from docking, one that was refused and one from the final arrangement.
    EXPECT_EQ(A->Placements, 3);
}

TEST_F(DockTest, RowQueriesOnARealDock) {
    Dock1(40, 0, 0);
    Dock1(40, 1, 0);
    bool Before;
    // Both rows are 26 high, so row 1 starts at 26 and 21 lies in the 5 pixels before it. Position
    // 57 is past the band around 52 and so falls in the row after the last.
    EXPECT_EQ(Dock->GetRowOf(21, Before), 1);
    EXPECT_TRUE(Before);
    EXPECT_EQ(Dock->GetRowOf(57, Before), 2);
    EXPECT_FALSE(Before);
    EXPECT_EQ(Dock->GetDesignModeRowOf(26), 1);
    EXPECT_EQ(Dock->GetNumberOfToolbarsOnRow(0, nullptr), 1);
    // The bar passed as second argument is left out of the count, and it is the only one on row 0.
    EXPECT_EQ(Dock->GetNumberOfToolbarsOnRow(0, Dock->GetToolbars(0)), 0);
    EXPECT_EQ(Dock->GetToolbarCount(), 2);
    EXPECT_THROW(Dock->GetToolbars(2), EListError);
    // A hidden bar stays docked: listed among the dock's bars, not among the shown ones.
    TCustomToolWindowKel* Hidden = Dock->GetToolbars(1);
    Hidden->SetVisible(false);
    EXPECT_EQ(Dock->GetToolbarCount(), 1);
    ASSERT_EQ(Dock->DockedBarCount(), 2);
    EXPECT_TRUE(Dock->DockedBar(0) == Hidden || Dock->DockedBar(1) == Hidden);
    Hidden->SetVisible(true);
    // An empty row answers a bar's own thickness when asked on its behalf.
    auto* Lone = new TTestBar(Form, 30, 17);
    EXPECT_EQ(Dock->GetRowSize(5, Lone), 17);
    EXPECT_EQ(Dock->GetRowSize(5, nullptr), 0);
}

TEST_F(DockTest, LeftDockStacksRowsHorizontally) {
    TDockKel* Left = MakeDock(dpLeft);
    TTestBar* A = Dock1(30, 0, 0, 22, Left);
    TTestBar* B = Dock1(30, 1, 0, 24, Left);
    // The helper made the bar 30 wide and 26 high for a horizontal dock, so its size is turned
    // round here by hand.
    A->SetBounds(0, 0, 26, 60); // along a left dock the length is the height
    Left->ArrangeToolbars(false);
    EXPECT_EQ(A->BoundsRect(), Bounds(0, 0, 26, 60));
    EXPECT_EQ(B->Left(), 26);
    EXPECT_EQ(B->Width(), 28);
    // The outer widths add up: 22 + 4 for the first row and 24 + 4 for the second.
    EXPECT_EQ(Left->Width(), 54);
    EXPECT_EQ(GetToolbarDockPosProc(A), gtpLeft);
}

TEST_F(DockTest, FormTextRoundTripKeepsStoredDefaults) {
    Dock->SetName("TopDock");
    Dock->SetAllowDrag(false);
    Dock->SetBoundLines({blTop});
    std::string Text = ComponentToObjectText(Dock);
    EXPECT_NE(Text.find("AllowDrag = False"), std::string::npos) << Text;
    EXPECT_NE(Text.find("BoundLines = [blTop]"), std::string::npos) << Text;
    EXPECT_EQ(Text.find("Position"), std::string::npos) << Text; // default dpTop
    EXPECT_EQ(Text.find("Version"), std::string::npos) << Text;
    // The leading space keeps the search from matching longer names that end the same way, such as
    // ParentColor.
    EXPECT_EQ(Text.find(" Color ="), std::string::npos) << Text; // default button face
}

TEST_F(DockTest, ReadingAFormArrangesOnceWhenLoaded) {
    // The reader creates objects by class name, and this bar's constructor also needs a width, so
    // the factory supplies 40.
    RegisterClass("TTestBar",
                  [](TComponent* Owner) -> TComponent* { return new TTestBar(Owner, 40); });
    // The fixture's dock goes with this form, so Dock must not be used below. The local Dock1 is
    // the one read from the text, and it hides the helper of that name.
    delete Form;
    Form = new TForm(nullptr);
    Form->ReadFromText("object Form1: TForm\n"
                       "  Width = 400\n"
                       "  Height = 300\n"
                       "  object Dock1: TDockKel\n"
                       "    object Bar1: TTestBar\n"
                       "      DockRow = 2\n"
                       "      DockPos = 30\n"
                       "    end\n"
                       "  end\n"
                       "end\n");
    auto* Dock1 = dynamic_cast<TDockKel*>(Form->FindComponent("Dock1"));
    auto* Bar1 = dynamic_cast<TTestBar*>(Form->FindComponent("Bar1"));
    ASSERT_TRUE(Dock1 && Bar1);
    EXPECT_EQ(Bar1->DockedTo(), Dock1);
    EXPECT_EQ(Bar1->Placements, 1); // nothing was placed while the form was being read
    EXPECT_EQ(Bar1->DockRow(), 1);  // one blank row gone per arrangement
    EXPECT_EQ(Bar1->DockPos(), 30);
    // The dock's window arrives with the form's width and places the bar where it wants to be.
    Form->Show();
    EXPECT_EQ(Dock1->Width(), Form->ClientWidth());
    EXPECT_EQ(Bar1->Left(), 30);
    // The bar is on row 1, but the blank row 0 takes no height, so the dock is one row thick.
    EXPECT_EQ(Dock1->Height(), 26);
}

TEST_F(DockTest, BoundLinesAreEtchedWhileABarIsShown) {
    Dock->SetBoundLines({blTop, blBottom});
    Dock1(40, 0, 0);
    Form->Show();
    TBitmap Shot;
    PrintWindowToBitmap(Dock->Handle(), Shot);
    // The capture covers the whole window: 26 for the row and 2 for the lines. Row 27, read below,
    // exists only at this height.
    ASSERT_EQ(Shot.Height(), 28);
    TCanvas* C = Shot.Canvas();
    // At 60 across, the pixel is to the right of the 40-wide bar, so the dock itself is seen and
    // not the bar.
    EXPECT_EQ(C->GetPixels(60, 0), ColorToRGB(clBtnShadow));
    EXPECT_EQ(C->GetPixels(60, 27), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(C->GetPixels(60, 10), ColorToRGB(clBtnFace));
    EXPECT_EQ(Dock->ClientHeight(), 26);
}

/*
 * Tests the scope guards for GDI state and the wrapper that turns exceptions into application
 * reports. The guard tests open a block, change something through a guard, and check after the
 * block that the earlier state is back. Those that need a device context share a fixture that owns
 * a white bitmap and draws on its canvas handle, under the GDI leak check. The GuardedCall tests
 * swap the application's exception handler for one that records what arrives, and put the old one
 * back at the end.
 */
#include "Support.h"
#include "vcl/Forms.h"
#include "vcl/GdiGuards.h"

#include <stdexcept>

namespace {

// Routes the application's exception reports into Reports for the test's lifetime.
class TReportCatcher {
public:
    // The old handler is saved in the initializer list, before the body replaces it. The new one
    // captures this, so the catcher must stay where it was built while it is installed.
    explicit TReportCatcher(bool HandlerFails = false) : Saved(Application->OnException) {
        Application->OnException = [this, HandlerFails](TObject* Sender, const Exception& E) {
            Reports.push_back({Sender, E.Message()});
            // The report is stored before this throw, so a test can still see what reached the
            // failing handler.
            if (HandlerFails) throw std::runtime_error("handler failed");
        };
    }
    ~TReportCatcher() { Application->OnException = Saved; }
    std::vector<std::pair<TObject*, std::string>> Reports;

private:
    TExceptionEvent Saved;
};

// A white 8 x 8 bitmap selected into a memory DC.
class DCGuardTest : public GdiLeakTest {
protected:
    // Bitmap must be declared before DC, whose initializer uses it. Both members are gone before
    // the base class destructor counts GDI objects.
    std::unique_ptr<TBitmap> Bitmap = FilledBitmap(8, 8, clWhite);
    HDC DC = Bitmap->Canvas()->Handle();
};

} // namespace

TEST(ScopeExit, RunsOnceAtTheEndOrWhenRunEarly) {
    int Runs = 0;
    {
        TScopeExit Guard([&] { ++Runs; });
    }
    EXPECT_EQ(Runs, 1);
    {
        TScopeExit Guard([&] { ++Runs; });
        // Running early also disarms the guard: Runs goes from 1 to 2 here and is still 2 after
        // the block.
        Guard.Run();
        EXPECT_EQ(Runs, 2);
    }
    EXPECT_EQ(Runs, 2);
    {
        TScopeExit Guard([&] { ++Runs; });
        Guard.Dismiss();
    }
    EXPECT_EQ(Runs, 2);
}

TEST(ScopeExit, RunPropagatesAFailureTheEndOfTheScopeGivesWay) {
    TScopeExit Early([] { throw std::runtime_error("step"); });
    EXPECT_THROW(Early.Run(), std::runtime_error);
    // The exception that ends the scope is the one that arrives, not the step's.
    try {
        // Late runs while "first" is unwinding the stack. An exception that left its destructor
        // then would end the program through std::terminate, so it has to be swallowed there.
        TScopeExit Late([] { throw std::runtime_error("step"); });
        throw Exception("first");
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "first");
    }
}

TEST_F(DCGuardTest, OwnedObjectsAreDeselectedBeforeTheyAreDeleted) {
    const HGDIOBJ OldPen = GetCurrentObject(DC, OBJ_PEN);
    {
        TSelectedPen Pen(DC, CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
        EXPECT_EQ(GetCurrentObject(DC, OBJ_PEN), Pen.Handle());
        MoveToEx(DC, 0, 2, nullptr);
        // LineTo leaves out its end point, so this paints x = 0 to 7 of row 2, the full width of
        // the bitmap.
        LineTo(DC, 8, 2);
    }
    EXPECT_EQ(GetCurrentObject(DC, OBJ_PEN), OldPen);
    EXPECT_EQ(GetPixel(DC, 3, 2), RGB(255, 0, 0));
    // A borrowed object stays alive; a null one selects nothing.
    const HGDIOBJ Stock = GetStockObject(BLACK_PEN);
    { TSelection Select(DC, Stock); }
    { TSelection Select(DC, nullptr); }
    EXPECT_EQ(GetCurrentObject(DC, OBJ_PEN), OldPen);
    EXPECT_EQ(GetObjectType(Stock), static_cast<DWORD>(OBJ_PEN));
}

TEST_F(DCGuardTest, OwnershipMovesAndReleasesWithoutADoubleDelete) {
    TBrushHandle First(CreateSolidBrush(RGB(1, 2, 3)));
    const HBRUSH Handle = First.Handle();
    TBrushHandle Second(std::move(First));
    EXPECT_FALSE(First);
    EXPECT_EQ(Second.Handle(), Handle);
    // Moving back into the emptied First checks move assignment as well as move construction. The
    // same handle must survive both moves.
    First = std::move(Second);
    EXPECT_EQ(First.Handle(), Handle);
    First.Reset(CreateSolidBrush(RGB(4, 5, 6)));
    EXPECT_EQ(GetObjectType(Handle), 0u) << "the replaced object is deleted";
    const HBRUSH Kept = First.Release();
    EXPECT_FALSE(First);
    EXPECT_EQ(GetObjectType(Kept), static_cast<DWORD>(OBJ_BRUSH));
    // Release gives up ownership, so without this call the brush would fail the fixture's leak
    // check.
    DeleteObject(Kept);
}

TEST_F(DCGuardTest, DCStateAndColoursComeBack) {
    SetTextColor(DC, RGB(1, 1, 1));
    SetBkColor(DC, RGB(2, 2, 2));
    {
        // Saved is declared first and so destroyed last: the colours go back before the whole DC
        // state is restored.
        TSavedDC Saved(DC);
        TDCColors Colors(DC, RGB(10, 20, 30), RGB(40, 50, 60));
        EXPECT_EQ(GetTextColor(DC), RGB(10, 20, 30));
        EXPECT_EQ(GetBkColor(DC), RGB(40, 50, 60));
        // The clip region shrinks to the single pixel (0, 0), so the SetPixel at (5, 5) has no
        // effect until the saved state returns.
        IntersectClipRect(DC, 0, 0, 1, 1);
        SetPixel(DC, 5, 5, RGB(0, 0, 0));
    }
    EXPECT_EQ(GetTextColor(DC), RGB(1, 1, 1));
    EXPECT_EQ(GetBkColor(DC), RGB(2, 2, 2));
    EXPECT_EQ(GetPixel(DC, 5, 5), RGB(255, 255, 255)) << "clipped while saved";
    SetPixel(DC, 5, 5, RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(DC, 5, 5), RGB(0, 0, 0)) << "the clip went with the saved state";
}

TEST(GuardedCall, HandsEveryKindOfExceptionToTheApplication) {
    TReportCatcher Catcher;
    TObject Sender;
    int Runs = 0;
    GuardedCall(&Sender, [&] { ++Runs; });
    GuardedCall(&Sender, [] { throw Exception("own"); });
    GuardedCall(nullptr, [] { throw std::runtime_error("standard"); });
    // An int carries no message, so the check below asks only that the report has some text.
    GuardedCall(&Sender, [] { throw 42; });
    EXPECT_EQ(Runs, 1);
    ASSERT_EQ(Catcher.Reports.size(), 3u);
    EXPECT_EQ(Catcher.Reports[0], std::make_pair(&Sender, std::string("own")));
    EXPECT_EQ(Catcher.Reports[1],
              std::make_pair(static_cast<TObject*>(nullptr), std::string("standard")));
    EXPECT_FALSE(Catcher.Reports[2].second.empty());
}

TEST(GuardedCall, NothingLeavesWhenTheHandlerFailsToo) {
    TReportCatcher Catcher(true);
    // Two exceptions are in play: the body's, which is reported, and the one the handler throws
    // while taking the report. Neither may reach the caller.
    EXPECT_NO_THROW(GuardedCall(nullptr, [] { throw Exception("body"); }));
    ASSERT_EQ(Catcher.Reports.size(), 1u);
    EXPECT_EQ(Catcher.Reports[0].second, "body");
}

// Drag and drop between controls: automatic and manual starts, the threshold, targets that
// accept or refuse, cancelling, handlers that raise, and the capture and cursor given back.
#include "FormFixture.h"

#include "vcl/Consts.h"

#include <stdexcept>

namespace {

// Plays scripted mouse and keyboard input against a windowed source and a graphic target and
// compares the trail their handlers leave. SetUp hooks the drag events so that each adds a string
// to Log; DragOntoTarget then plays the press, the move and an ending chosen by the caller. The
// tests swap single handlers or settings before the drag and read Log afterwards, together with
// the capture and cursor sampled inside OnEndDrag. Log is shared by the drags of one test, so the
// loops clear it before each round.
class TBox : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
};

class TSpot : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
};

// Whatever is neither enter nor leave becomes "move"; Events() relies on that exact word when it
// folds repeated moves.
std::string StateName(TDragState S) {
    return S == dsDragEnter ? "enter" : S == dsDragLeave ? "leave" : "move";
}

// A source box and a graphic target on the form, each logging what it is told.
class DragDrop : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        Source = MakeChild<TBox>(Form, 20, 20, 60, 40);
        Target = MakeChild<TSpot>(Form, 200, 100, 80, 60);
        // The drag object reference is left as it came, so targets see the source control itself
        // as From, which is what the OnDragOver handler below compares with.
        Source->OnStartDrag = [this](TObject*, TDragObject*&) {
            Log.push_back("start");
            // The reference value for the later checks that the drag gives the cursor back.
            CursorAtStart = GetCursor();
        };
        Source->OnEndDrag = [this](TObject*, TObject* On, int X, int Y) {
            // A drop on the target at its point (10, 20) gives "end target 10,20"; a null On gives
            // "end none" followed by whatever coordinates were passed.
            Log.push_back(std::string("end ") +
                          (On == Target ? "target "
                           : On         ? "other "
                                        : "none ") +
                          std::to_string(X) + "," + std::to_string(Y));
            // Sampled inside the handler, so the tests prove that capture and cursor were already
            // given back when OnEndDrag ran, not just some time before the script finished.
            CaptureAtEnd = GetCapture();
            CursorAtEnd = GetCursor();
        };
        Source->OnClick = [this](TObject*) { Log.push_back("click"); };
        // Logged before the decision, so a refused target still leaves its "over" entries.
        // Accepting is read at each call, and a test may change it without replacing the handler.
        Target->OnDragOver = [this](TObject*, TObject* From, int, int, TDragState S, bool& Accept) {
            Log.push_back("over " + StateName(S));
            Accept = Accepting && From == Source;
        };
        Target->OnDragDrop = [this](TObject*, TObject* From, int X, int Y) {
            Log.push_back(std::string("drop ") + (From == Source ? "source " : "other ") +
                          std::to_string(X) + "," + std::to_string(Y));
        };
    }
    void TearDown() override {
        // The test with raising handlers installs a lambda that refers to its own locals. They are
        // gone by now, so it must be removed before the base class tears down.
        Application->OnException = nullptr;
        FormTest::TearDown();
    }

    // Press on the source, move onto the target's point (10, 20) in steps, run Between there,
    // then release or end as Finish says.
    void DragOntoTarget(
        std::function<void(TInputScript&)> Finish, std::function<void()> Between = [] {}) {
        // The script is only put together here and plays in Run. Finish is therefore called at
        // once and must do no more than append steps; whatever has to happen during the drag
        // belongs in a Call step. The source must still exist while its screen point is worked
        // out.
        TInputScript Script;
        Script.MoveTo(ScreenPointOf(Source))
            .Press()
            .MoveSmoothly(ScreenPointOf(Target, {10, 20}), 4);
        // Between runs as a step of the script with the button still down, which lets a test
        // sample the cursor or Dragging() in the middle of the drag.
        Script.MoveTo(ScreenPointOf(Target, {10, 20})).Call(std::move(Between));
        Finish(Script);
        // Cancels a drag that never gets its ending, so that it does not stay active.
        TDeadline Deadline(8000, [] { CancelDrag(); });
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_TRUE(Script.Run(8000));
        PumpMessages();
    }
    static void Release(TInputScript& S) { S.Release(); }

    // The log without repeated moves: the system adds mouse moves of its own.
    std::vector<std::string> Events() const {
        // Only neighbouring "over move" entries are folded: enter, move, move, leave becomes
        // enter, move, leave. Any other repeat is kept, so a drop reported twice would still fail
        // a comparison.
        std::vector<std::string> R;
        for (const std::string& E : Log)
            if (R.empty() || R.back() != E || E != "over move") R.push_back(E);
        return R;
    }

    TBox* Source = nullptr;
    TSpot* Target = nullptr;
    bool Accepting = true;
    std::vector<std::string> Log;
    HCURSOR CursorAtStart = nullptr;
    HCURSOR CursorAtEnd = nullptr;
    // Starts as a value that is not null because the tests expect null: if OnEndDrag never ran,
    // the check would fail instead of passing by accident.
    HWND CaptureAtEnd = reinterpret_cast<HWND>(1);
};

} // namespace

TEST_F(DragDrop, AutomaticDragDropsOnTheTargetThatAccepts) {
    Source->SetDragMode(dmAutomatic);
    Source->SetDragCursor(crHandPoint);
    HCURSOR Over = nullptr;
    bool DraggingMeanwhile = false;
    DragOntoTarget(Release, [&] {
        Over = GetCursor();
        DraggingMeanwhile = Source->Dragging();
    });
    // The target is told that the drag leaves it even when the drop succeeds, and before the drop
    // itself; OnEndDrag comes last.
    EXPECT_EQ(Events(), (std::vector<std::string>{"start", "over enter", "over move", "over leave",
                                                  "drop source 10,20", "end target 10,20"}));
    EXPECT_EQ(Over, Screen->Cursors(crHandPoint)) << "the source's DragCursor over an acceptor";
    EXPECT_TRUE(DraggingMeanwhile);
    EXPECT_FALSE(Source->Dragging());
    EXPECT_EQ(CaptureAtEnd, nullptr);
    EXPECT_EQ(CursorAtEnd, CursorAtStart);
}

// Nothing is reset between the rounds, so each refusal is added to those before it and their order
// matters.
TEST_F(DragDrop, RefusedDropShowsNoDropAndEndsWithoutTarget) {
    // Refused by the handler, by a target without one, and by a disabled target (the form
    // behind it, without a handler, is the one found).
    const std::vector<std::function<void()>> Refusals = {
        [this] { Accepting = false; },
        [this] { Target->OnDragOver = nullptr; },
        [this] { Target->SetEnabled(false); },
    };
    for (std::size_t I = 0; I < Refusals.size(); ++I) {
        SCOPED_TRACE(I);
        Refusals[I]();
        Source->SetDragMode(dmAutomatic);
        HCURSOR Over = nullptr;
        Log.clear();
        DragOntoTarget(Release, [&] { Over = GetCursor(); });
        EXPECT_EQ(Over, Screen->Cursors(crNoDrop));
        // Without an accepting target the end is reported with 0,0, not with the position of the
        // mouse.
        EXPECT_EQ(Log.back(), "end none 0,0");
        for (const std::string& E : Log)
            EXPECT_EQ(E.rfind("drop", 0), std::string::npos) << E;
        EXPECT_EQ(CaptureAtEnd, nullptr);
        EXPECT_EQ(CursorAtEnd, CursorAtStart);
    }
}

TEST_F(DragDrop, EscapeOrTheRightButtonCancels) {
    const std::vector<std::function<void(TInputScript&)>> Cancels = {
        [](TInputScript& S) { S.Key(VK_ESCAPE).Release(); },
        [](TInputScript& S) { S.Press(mbRight).Release(mbRight).Release(); },
    };
    Source->SetDragMode(dmAutomatic);
    for (std::size_t I = 0; I < Cancels.size(); ++I) {
        SCOPED_TRACE(I);
        Log.clear();
        DragOntoTarget(Cancels[I]);
        // Both ways of cancelling leave the same trail: the target hears that the drag left it, no
        // drop follows, and the end names no target.
        EXPECT_EQ(Events(), (std::vector<std::string>{"start", "over enter", "over move",
                                                      "over leave", "end none 0,0"}));
        EXPECT_EQ(CaptureAtEnd, nullptr);
        EXPECT_EQ(CursorAtEnd, CursorAtStart);
    }
}

TEST_F(DragDrop, AutomaticDragBeginsOnlyPastTheThreshold) {
    Source->SetDragMode(dmAutomatic);
    // Below the threshold the press neither drags nor clicks; at it the drag reaches targets.
    for (int Distance : {4, 5}) {
        SCOPED_TRACE(Distance);
        Log.clear();
        int Overs = 0;
        // The move is so short that it is the source, not the target, that gets watched here.
        // Refusing keeps the ending at "end none 0,0" for both distances.
        Source->OnDragOver = [&](TObject*, TObject*, int, int, TDragState, bool& Accept) {
            ++Overs;
            Accept = false;
        };
        TPoint From = ScreenPointOf(Source);
        TInputScript Script;
        Script.MoveTo(From).Press().MoveTo({From.X + Distance, From.Y}).Release();
        ASSERT_TRUE(Script.Run());
        EXPECT_EQ(Overs > 0, Distance == 5);
        // Start and end are logged for both distances: the automatic drag is set up by the press,
        // and the threshold only decides whether targets hear of it.
        EXPECT_EQ(Log.front(), "start");
        EXPECT_EQ(Log.back(), "end none 0,0");
        EXPECT_EQ(std::count(Log.begin(), Log.end(), "click"), 0);
    }
}

TEST_F(DragDrop, ManualDragStartsFromCodeAndEndsFromCode) {
    // From OnMouseDown, after a threshold or at once; EndDrag(true) drops where the cursor is.
    struct TCase {
        bool Immediate;
        bool EndFromCode;
    };
    // The three rounds are a threshold drag that is released, an immediate drag that is released,
    // and a threshold drag ended by a call in the script.
    for (TCase C : {TCase{false, false}, TCase{true, false}, TCase{false, true}}) {
        SCOPED_TRACE(std::to_string(C.Immediate) + std::to_string(C.EndFromCode));
        Log.clear();
        std::vector<std::string> OversOnSource;
        Source->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
            Source->BeginDrag(C.Immediate);
        };
        Source->OnDragOver = [&](TObject*, TObject*, int, int, TDragState S, bool&) {
            OversOnSource.push_back(StateName(S));
        };
        // The lambda captures nothing, so it converts to the same function pointer type as Release
        // and both can stand in one conditional. CancelDrag ends the drag without a target, hence
        // "end none 0,0" below.
        DragOntoTarget(C.EndFromCode ? [](TInputScript& S) { S.Call([] { CancelDrag(); }); }
                                     : Release);
        EXPECT_EQ(!OversOnSource.empty() && OversOnSource.front() == "enter", C.Immediate)
            << "only an immediate drag is over the source before the mouse moved";
        EXPECT_EQ(Log.back(), C.EndFromCode ? "end none 0,0" : "end target 10,20");
        EXPECT_EQ(std::count(Log.begin(), Log.end(), "click"), 0) << "the press ended unclicked";
        EXPECT_FALSE(Source->MouseCapture());
        // The round ended from code never released the button; this lifts it before the next
        // press.
        TInputScript Rest;
        Rest.Release();
        Rest.Run();
    }
}

TEST_F(DragDrop, HandlerThatRaisesLeavesCaptureAndCursorRestored) {
    std::vector<std::string> Reported;
    HWND CaptureWhenReported = reinterpret_cast<HWND>(1);
    HCURSOR CursorWhenReported = nullptr;
    // Capture and cursor are read at the moment of the report, which requires the drag to be
    // undone before the exception reaches the application.
    Application->OnException = [&](TObject*, const Exception& E) {
        Reported.push_back(E.Message());
        CaptureWhenReported = GetCapture();
        CursorWhenReported = GetCursor();
    };
    Source->SetDragMode(dmAutomatic);
    const std::vector<std::function<void()>> Raisers = {
        [this] {
            Target->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool&) {
                throw Exception("over failed");
            };
        },
        [this] {
            Target->OnDragDrop = [](TObject*, TObject*, int, int) {
                throw Exception("drop failed");
            };
        },
    };
    // Copies of the handlers from SetUp. Each round puts both back before installing its raiser,
    // so that only one of them throws.
    const TDragOverEvent Over = Target->OnDragOver;
    const TDragDropEvent Drop = Target->OnDragDrop;
    for (std::size_t I = 0; I < Raisers.size(); ++I) {
        SCOPED_TRACE(I);
        Target->OnDragOver = Over;
        Target->OnDragDrop = Drop;
        Raisers[I]();
        Log.clear();
        Reported.clear();
        DragOntoTarget(Release);
        // Exactly one report: the first exception has to end the drag, or further mouse moves
        // would call the throwing handler again.
        ASSERT_EQ(Reported.size(), 1u);
        EXPECT_EQ(Reported[0], I == 0 ? "over failed" : "drop failed");
        EXPECT_EQ(Log.back(), "end none 0,0") << "OnEndDrag is raised all the same";
        EXPECT_EQ(CaptureWhenReported, nullptr);
        EXPECT_EQ(CursorWhenReported, CursorAtStart);
        EXPECT_FALSE(Source->Dragging());
    }
}

TEST_F(DragDrop, SourceFreedDuringTheDragEndsIt) {
    Source->SetDragMode(dmAutomatic);
    // Deletes the source in the middle of its own drag, from a handler the drag is calling.
    // Clearing the pointer makes a second call harmless, since deleting null does nothing.
    Target->OnDragOver = [this](TObject*, TObject*, int, int, TDragState, bool& Accept) {
        delete Source;
        Source = nullptr;
        Accept = true;
    };
    DragOntoTarget(Release);
    EXPECT_EQ(Source, nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(std::count(Log.begin(), Log.end(), std::string("drop source 10,20")), 0);
}

TEST_F(DragDrop, OwnDragObjectIsTheSourceAndHearsTheEnd) {
    // An object handed from OnStartDrag is what targets see, chooses the cursor, is told the
    // end before OnEndDrag, and stays the handler's.
    class TCard : public TDragObject {
    public:
        std::string Ended;
        TCursor GetDragCursor(bool Accepted, int, int) override {
            return Accepted ? crHelp : crCross;
        }
        void Finished(TObject* Target, int X, int Y, bool Accepted) override {
            Ended = std::string(Target ? "target " : "none ") + std::to_string(X) + "," +
                    std::to_string(Y) + (Accepted ? " accepted" : "");
        }
    } Card;
    Source->SetDragMode(dmAutomatic);
    // Keeps the handler from SetUp and calls it first, so that "start" and CursorAtStart are still
    // recorded.
    auto Started = Source->OnStartDrag;
    Source->OnStartDrag = [&](TObject* Sender, TDragObject*& Object) {
        Started(Sender, Object);
        Object = &Card;
    };
    TObject* SeenSource = nullptr;
    // From is now the card, so the handler from SetUp, which accepts only when From is the source,
    // would refuse; this one accepts and notes what it was given.
    Target->OnDragOver = [&](TObject*, TObject* From, int, int, TDragState, bool& Accept) {
        SeenSource = From;
        Accept = true;
    };
    HCURSOR Over = nullptr;
    DragOntoTarget(Release, [&] { Over = GetCursor(); });
    EXPECT_EQ(SeenSource, &Card);
    EXPECT_EQ(Over, Screen->Cursors(crHelp));
    EXPECT_EQ(Card.Ended, "target 10,20 accepted");
    EXPECT_TRUE(Card.Dropped());
    EXPECT_EQ(Log.back(), "end target 10,20");
}

TEST_F(DragDrop, FormsAndControlsWithoutAWindowCannotBeDragged) {
    EXPECT_THROW(Form->BeginDrag(true), EInvalidOperation);
    // A graphic control without owner or parent, so there is no window that could take the capture
    // for it.
    TSpot Orphan(nullptr);
    EXPECT_THROW(Orphan.BeginDrag(true), EInvalidOperation);
    // The failed call must leave nothing behind, neither a dragging state nor a captured mouse.
    EXPECT_FALSE(Orphan.Dragging());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DragDrop, DragPropertiesAndHelpContextAreWrittenWhenNotDefault) {
    const std::vector<std::string> Lines = {"DragMode = dmAutomatic", "DragCursor = crHandPoint",
                                            "HelpContext = 12"};
    // While the values are defaults even the property name must be missing: "DragMode =
    // dmAutomatic" is cut at its first space and "DragMode" is searched for. Once they are set,
    // the whole line must appear.
    std::string Text = ComponentToObjectText(Source);
    for (const std::string& L : Lines)
        EXPECT_EQ(Text.find(L.substr(0, L.find(' '))), std::string::npos) << Text;
    Source->SetDragMode(dmAutomatic);
    Source->SetDragCursor(crHandPoint);
    Source->SetHelpContext(12);
    Text = ComponentToObjectText(Source);
    for (const std::string& L : Lines)
        EXPECT_NE(Text.find(L), std::string::npos) << Text;
}

// Graphic controls are painted by their parent and get their mouse messages from it, with the
// capture kept for them while a button is held; the control under a screen point is found.
#include "FormFixture.h"

#include <algorithm>

namespace {

// A rectangle of one colour; records the mouse as it arrives.
class TSwatch : public TGraphicControl {
public:
    // The fill covers the whole client rectangle, which is what csOpaque declares: nothing behind
    // the control shows through.
    explicit TSwatch(TComponent* AOwner, TColor C = clRed) : TGraphicControl(AOwner), Fill(C) {
        SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
    }
    TColor Fill;
    std::vector<std::string> Log;
    int Clicks = 0, Enters = 0, Leaves = 0;
    bool HeldCapture = false;

protected:
    void Paint() override {
        // Painting uses the control's own coordinates, although the pixels end up in the parent's
        // window.
        Canvas()->Brush()->SetColor(Fill);
        Canvas()->FillRect(ClientRect());
    }
    // The inherited handler runs first, because HeldCapture is meant to record whether the capture
    // has been taken by the time the press has been handled.
    void MouseDown(TMouseButton B, TShiftState S, int X, int Y) override {
        TGraphicControl::MouseDown(B, S, X, Y);
        // The control has no window, so the system's GetCapture could not name it;
        // GetCaptureControl answers in terms of controls.
        HeldCapture = GetCaptureControl() == this;
        Log.push_back("down " + std::to_string(X) + "," + std::to_string(Y));
    }
    void MouseMove(TShiftState S, int X, int Y) override {
        TGraphicControl::MouseMove(S, X, Y);
        Log.push_back("move " + std::to_string(X) + "," + std::to_string(Y));
    }
    void MouseUp(TMouseButton B, TShiftState S, int X, int Y) override {
        TGraphicControl::MouseUp(B, S, X, Y);
        Log.push_back("up " + std::to_string(X) + "," + std::to_string(Y));
    }
    void Click() override {
        ++Clicks;
        TGraphicControl::Click();
    }
    void CMMouseEnter(TMessage& M) override {
        ++Enters;
        TGraphicControl::CMMouseEnter(M);
    }
    void CMMouseLeave(TMessage& M) override {
        ++Leaves;
        TGraphicControl::CMMouseLeave(M);
    }
};

class TPlain : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
};

} // namespace

using GraphicControls = FormTest;

TEST_F(GraphicControls, ArePaintedIntoTheParentInZOrder) {
    Form->SetColor(clWhite);
    auto* Red = new TSwatch(Form, clRed);
    // Red covers x 10 to 50 and y 10 to 40, Blue x 30 to 70 and y 20 to 50. They overlap from
    // 30,20 to 50,40, so the sample at 35,25 tells which is on top.
    Red->SetBounds(10, 10, 40, 30);
    Red->SetParent(Form);
    auto* Blue = new TSwatch(Form, clBlue);
    Blue->SetBounds(30, 20, 40, 30);
    Blue->SetParent(Form);
    auto* Hidden = new TSwatch(Form, clLime);
    Hidden->SetBounds(100, 10, 20, 20);
    Hidden->SetVisible(false);
    Hidden->SetParent(Form);
    PumpMessages();

    TPoint Origin = Form->ClientToScreen({0, 0});
    RECT W;
    GetWindowRect(Form->Handle(), &W);
    // The picture includes the window's frame, so a client point is shifted by the distance from
    // the window's corner to the client origin.
    auto At = [&](const TBitmap& B, int X, int Y) {
        return PixelAt(B, Origin.X - W.left + X, Origin.Y - W.top + Y);
    };
    auto Shot = CaptureWindow(Form->Handle());
    EXPECT_EQ(At(*Shot, 15, 15), clRed);
    EXPECT_EQ(At(*Shot, 35, 25), clBlue) << "the later control is on top";
    EXPECT_EQ(At(*Shot, 65, 45), clBlue);
    EXPECT_EQ(At(*Shot, 5, 5), clWhite);
    EXPECT_EQ(At(*Shot, 110, 20), clWhite) << "hidden controls are not painted";

    // Reverses the order at the overlap: the same point 35,25 must now be red, and the lime square
    // appears at 110,20.
    Red->BringToFront();
    Hidden->SetVisible(true);
    Shot = CaptureWindow(Form->Handle());
    EXPECT_EQ(At(*Shot, 35, 25), clRed);
    EXPECT_EQ(At(*Shot, 110, 20), clLime);

    // The screen shows the same once the paint messages are handled.
    PumpFor(50);
    // This picture starts at the client origin, so client coordinates apply directly, without the
    // shift that At makes.
    auto Screen = CaptureScreen(Bounds(Origin.X, Origin.Y, 120, 60));
    EXPECT_EQ(PixelAt(*Screen, 35, 25), clRed);
    EXPECT_EQ(PixelAt(*Screen, 65, 45), clBlue);
    EXPECT_EQ(PixelAt(*Screen, 5, 5), clWhite);
}

TEST_F(GraphicControls, MouseGoesToTheControlUnderItAndStaysWhileCaptured) {
    auto* S = new TSwatch(Form);
    S->SetBounds(20, 20, 50, 40);
    S->SetParent(Form);
    PumpMessages();

    // The system adds mouse moves of its own (the cursor moving, the capture changing): the
    // presses and releases are compared, and the moves only for where they arrived.
    auto Presses = [&] {
        std::vector<std::string> R;
        // Searching from position 0 and comparing with 0 tests the prefix, so just the entries
        // beginning with "move" are left out.
        for (const std::string& E : S->Log)
            if (E.rfind("move", 0) != 0) R.push_back(E);
        return R;
    };
    auto Moved = [&](const std::string& Where) {
        return std::find(S->Log.begin(), S->Log.end(), "move " + Where) != S->Log.end();
    };

    // Press inside, move outside the parent's client area, release there: no click.
    TInputScript Drag;
    // The control sits at 20,20, so its point -30,100 is -10,120 in the form, to the left of the
    // client area. Only the capture can bring the release back to it.
    Drag.MoveTo(S->ClientToScreen({5, 6})).Press().MoveTo(S->ClientToScreen({-30, 100}));
    Drag.Release();
    ASSERT_TRUE(Drag.Run());
    // Coordinates stay relative to the control even outside it, hence the negative value.
    EXPECT_EQ(Presses(), (std::vector<std::string>{"down 5,6", "up -30,100"}));
    EXPECT_TRUE(Moved("-30,100")) << "moves outside reach the captured control";
    EXPECT_TRUE(S->HeldCapture);
    // The release has to give the capture back, or later presses would still go to this control.
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(S->Clicks, 0);

    // A press and release inside is a click; presses elsewhere do not reach the control.
    S->Log.clear();
    ClickControl(S);
    ClickAt(Form->ClientToScreen({200, 150}));
    EXPECT_EQ(S->Clicks, 1);
    // The click lands in the middle: half of 50 by 40 is 25,20. The press on the bare form adds
    // nothing.
    EXPECT_EQ(Presses(), (std::vector<std::string>{"down 25,20", "up 25,20"}));
    EXPECT_FALSE(Moved("175,130"));
}

TEST_F(GraphicControls, EnterAndLeaveFollowTheCursor) {
    auto* S = new TSwatch(Form);
    S->SetBounds(20, 20, 50, 40);
    S->SetParent(Form);
    TInputScript Script;
    // Starts outside, so the first idle step has nothing to report. The idle call follows each
    // move because entering and leaving are worked out there; one visit gives one of each.
    Script.MoveTo(Form->ClientToScreen({200, 150}))
        .Call([] { Application->DoMouseIdle(); })
        .MoveTo(S->ClientToScreen({10, 10}))
        .Call([] { Application->DoMouseIdle(); })
        .MoveTo(Form->ClientToScreen({200, 150}))
        .Call([] { Application->DoMouseIdle(); });
    ASSERT_TRUE(Script.Run());
    EXPECT_EQ(S->Enters, 1);
    EXPECT_EQ(S->Leaves, 1);
}

TEST_F(GraphicControls, FindDragTargetFindsWindowedAndGraphicControls) {
    auto* Panel = MakeChild<TPlain>(Form, 150, 20, 100, 80);
    auto* OnPanel = new TSwatch(Form);
    OnPanel->SetBounds(10, 10, 30, 30);
    OnPanel->SetParent(Panel);
    auto* Disabled = new TSwatch(Form);
    Disabled->SetBounds(20, 120, 30, 30);
    Disabled->SetParent(Form);
    Disabled->SetEnabled(false);
    PumpMessages();
    EXPECT_EQ(FindDragTarget(Panel->ClientToScreen({60, 60}), false), Panel);
    EXPECT_EQ(FindDragTarget(OnPanel->ClientToScreen({5, 5}), false), OnPanel);
    // A disabled control is passed over and the search falls through to the form behind it; with
    // true as the second argument it is found itself.
    EXPECT_EQ(FindDragTarget(Disabled->ClientToScreen({5, 5}), false), Form);
    EXPECT_EQ(FindDragTarget(Disabled->ClientToScreen({5, 5}), true), Disabled);
    // Looks for windows only, so over a graphic control it gives the panel that paints it.
    EXPECT_EQ(FindVCLWindow(OnPanel->ClientToScreen({5, 5})), Panel);
    // ControlAtPos takes client coordinates, unlike the screen points above: 15,15 lies inside the
    // child at 10,10 that is 30 wide and high.
    EXPECT_EQ(Panel->ControlAtPos({15, 15}, false), OnPanel);
    // The point lies in the panel, which begins at 150,20. Windowed controls count only when the
    // third argument is true; without it the form reports nothing there.
    EXPECT_EQ(Form->ControlAtPos({160, 30}, false, true), Panel);
    EXPECT_EQ(Form->ControlAtPos({160, 30}, false), nullptr);
}

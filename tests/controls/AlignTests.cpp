// Aligned children stack against the parent's edges in the order top, bottom, left, right,
// client; a subclass can replace the arrangement; anchored children follow the parent's size.
#include "FormFixture.h"

namespace {

class TBox : public TCustomControl {
public:
    explicit TBox(TComponent* AOwner) : TCustomControl(AOwner) {
        // Added to the inherited style so that the box can hold child controls.
        SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
    }
};

// Lays its children out in a row, each as wide as it is, whatever their Align.
class TRow : public TBox {
public:
    using TBox::TBox;
    std::vector<TRect> Rects;
    std::vector<TControl*> Changed;

protected:
    // Does not call the inherited version, so Align has no effect on the children. It records the
    // room and the child that changed, then places each child at the running sum of the widths: 30
    // and 40 give lefts 0 and 30.
    void AlignControls(TControl* AControl, TRect& R) override {
        Rects.push_back(R);
        Changed.push_back(AControl);
        int X = R.Left;
        for (int I = 0; I < ControlCount(); ++I) {
            TControl* C = Controls(I);
            C->SetBounds(X, R.Top, C->Width(), R.Height());
            X += C->Width();
        }
    }
};

// The alignment comes last, once the box sits in its parent at the given bounds.
TBox* Aligned(TWinControl* Parent, TAlign A, int Left, int Top, int Width, int Height) {
    TBox* B = MakeChild<TBox>(Parent, Left, Top, Width, Height);
    B->SetAlign(A);
    return B;
}

} // namespace

using Alignment = FormTest;

TEST_F(Alignment, ChildrenStackAgainstTheEdges) {
    Form->SetClientWidth(300);
    Form->SetClientHeight(200);
    // Created out of order: within one alignment the current positions decide.
    TBox* Top2 = Aligned(Form, alTop, 0, 100, 10, 30);
    TBox* Top1 = Aligned(Form, alTop, 0, 0, 10, 20);
    TBox* Bottom = Aligned(Form, alBottom, 0, 0, 10, 25);
    TBox* Right = Aligned(Form, alRight, 0, 0, 50, 10);
    TBox* Left = Aligned(Form, alLeft, 0, 0, 40, 10);
    TBox* Client = Aligned(Form, alClient, 0, 0, 10, 10);
    struct {
        TBox* Box;
        TRect Expected;
    } Table[] = {
        {Top1, Rect(0, 0, 300, 20)},      {Top2, Rect(0, 20, 300, 50)},
        {Bottom, Rect(0, 175, 300, 200)}, {Left, Rect(0, 50, 40, 175)},
        {Right, Rect(250, 50, 300, 175)}, {Client, Rect(40, 50, 250, 175)},
    };
    for (auto& Row : Table)
        EXPECT_EQ(Row.Box->BoundsRect(), Row.Expected) << Row.Box->Align();

    // The parent grows: everything follows; a hidden child gives its room away.
    Form->SetClientWidth(400);
    // Hiding it returns its 30 pixels, so the top of the left, right and client boxes goes from 50
    // to 20.
    Top2->SetVisible(false);
    EXPECT_EQ(Top1->BoundsRect(), Rect(0, 0, 400, 20));
    EXPECT_EQ(Left->BoundsRect(), Rect(0, 20, 40, 175));
    EXPECT_EQ(Right->BoundsRect(), Rect(350, 20, 400, 175));
    EXPECT_EQ(Client->BoundsRect(), Rect(40, 20, 350, 175));

    // Turning a top bar into a left one turns its size around.
    Top1->SetAlign(alLeft);
    // The bar was 400 x 20, and the 20 becomes its width. With Top2 hidden no top bar is left, so
    // it starts at 0.
    EXPECT_EQ(Top1->Width(), 20);
    EXPECT_EQ(Top1->BoundsRect().Top, 0);
}

TEST_F(Alignment, DisabledAlignmentRunsOnceWhenEnabledAgain) {
    auto* Row = MakeChild<TRow>(Form, 0, 0, 200, 50);
    // Drops anything recorded while the row itself was being placed.
    Row->Rects.clear();
    Row->DisableAlign();
    MakeChild<TBox>(Row, 0, 0, 30, 10);
    MakeChild<TBox>(Row, 0, 0, 40, 10);
    EXPECT_TRUE(Row->Rects.empty());
    Row->EnableAlign();
    // One pass serves both children, and the bounds that pass sets do not start another.
    ASSERT_EQ(Row->Rects.size(), 1u);
    EXPECT_EQ(Row->Rects[0], Rect(0, 0, 200, 50));
}

TEST_F(Alignment, ReplacedAlignControlsArrangesTheChildren) {
    auto* Row = MakeChild<TRow>(Form, 0, 0, 200, 50);
    TBox* A = MakeChild<TBox>(Row, 0, 30, 30, 10);
    EXPECT_EQ(Row->Changed.back(), A) << "told which child changed";
    TBox* B = MakeChild<TBox>(Row, 0, 0, 40, 10);
    // Top 30 and height 10 are gone: the row gives each child its own top and height.
    EXPECT_EQ(A->BoundsRect(), Rect(0, 0, 30, 50));
    EXPECT_EQ(B->BoundsRect(), Rect(30, 0, 70, 50));
    Row->SetHeight(80);
    EXPECT_EQ(Row->Rects.back(), Rect(0, 0, 200, 80));
    EXPECT_EQ(B->BoundsRect(), Rect(30, 0, 70, 80));
    // B is not touched directly; it moves because a child's new width runs the arrangement again.
    A->SetWidth(10);
    EXPECT_EQ(B->Left(), 10);
}

TEST_F(Alignment, AnchoredChildrenFollowTheParent) {
    auto* Panel = MakeChild<TBox>(Form, 0, 0, 200, 100);
    TBox* Fixed = MakeChild<TBox>(Panel, 10, 10, 20, 20);
    TBox* RightBottom = MakeChild<TBox>(Panel, 150, 60, 40, 30);
    RightBottom->SetAnchors({akRight, akBottom});
    TBox* Stretched = MakeChild<TBox>(Panel, 10, 40, 180, 10);
    Stretched->SetAnchors({akLeft, akTop, akRight});
    // The anchors were set while the panel was 200 x 100, so the distances come from that size.
    // The right and bottom edges stay 10 from the panel's, at 290 and 140, and the stretched box
    // spans 10 to 290.
    Panel->SetBounds(0, 0, 300, 150);
    EXPECT_EQ(Fixed->BoundsRect(), Bounds(10, 10, 20, 20));
    EXPECT_EQ(RightBottom->BoundsRect(), Bounds(250, 110, 40, 30));
    EXPECT_EQ(Stretched->BoundsRect(), Bounds(10, 40, 280, 10));
}

TEST_F(Alignment, ConstraintsLimitTheSize) {
    TBox* B = MakeChild<TBox>(Form, 0, 0, 50, 50);
    B->Constraints()->SetMaxWidth(40);
    EXPECT_EQ(B->Width(), 40) << "a new limit applies at once";
    B->Constraints()->SetMinHeight(30);
    // Asks for 100 x 10, which both limits correct: the width comes down to 40, the height goes up
    // to 30.
    B->SetBounds(0, 0, 100, 10);
    EXPECT_EQ(B->BoundsRect(), Bounds(0, 0, 40, 30));
}

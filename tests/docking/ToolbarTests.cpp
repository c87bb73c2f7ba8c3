// The toolbar's layout in every place, its order list and slave pairs, and the separator.
#include "BarTestSupport.h"

namespace {

// Counts the passes that place the controls.
class TCountingBar : public TToolbarKel {
public:
    using TToolbarKel::TToolbarKel;
    int Passes = 0;
    TPoint OrderControls(bool CanMoveControls, TDockType WrapDockType,
                         TDockKel* DockingTo) override {
        // Measuring calls pass false and are not counted, so Passes shows how often the controls
        // were really placed. The base method still does the work, so the layout under test is the
        // real one.
        if (CanMoveControls) ++Passes;
        return TToolbarKel::OrderControls(CanMoveControls, WrapDockType, DockingTo);
    }
};

enum TPlace { Floating, OnTop, OnLeft };

class ToolbarTest : public BarTest {
protected:
    // Children from a pattern: B button 23 x 22, W wide 30 x 22, T tall 23 x 30, S separator,
    // s blank separator.
    TCountingBar* Toolbar(const std::string& Pattern, TPlace Place, int FloatingWidth = 0) {
        // The form owns the bar, so a test may leave it or delete it early. Children and wrap
        // width are set before the bar gets its place, and HandleNeeded then makes the window that
        // pixel reads and messages need.
        auto* T = new TCountingBar(Form);
        T->SetHideWhenInactive(false);
        for (char C : Pattern) {
            switch (C) {
            case 'B':
                Button(T);
                break;
            case 'W':
                Button(T, 30, 22);
                break;
            case 'T':
                Button(T, 23, 30);
                break;
            case 'S':
                Separator(T);
                break;
            case 's':
                Separator(T)->SetBlank(true);
                break;
            }
        }
        T->SetFloatingWidth(FloatingWidth);
        if (Place == Floating)
            T->SetParent(Form);
        else
            T->SetDockedTo(Place == OnTop ? Top : Left);
        T->HandleNeeded();
        return T;
    }
    // The children in the order they were made (buttons and separators are both graphic).
    static std::vector<TRect> ChildBounds(TWinControl* Bar) {
        std::vector<TRect> R;
        for (int i = 0; i < Bar->ControlCount(); ++i)
            R.push_back(Bar->Controls(i)->BoundsRect());
        return R;
    }
    // The shot holds the whole window, borders included, so a client point is shifted by the
    // distance from the window's corner to its client origin. With a frame of 3 at the left and 18
    // at the top, client (1, 26) is read at (4, 44).
    static TColor Pixel(TWinControl* Window, TPoint Client) {
        TBitmap Shot;
        PrintWindowToBitmap(Window->Handle(), Shot);
        RECT W;
        GetWindowRect(Window->Handle(), &W);
        const TPoint Origin = Window->ClientOrigin();
        return Shot.Canvas()->GetPixels(Client.X + Origin.X - W.left, Client.Y + Origin.Y - W.top);
    }
};

struct TLine {
    int Y;
    bool Blank;
    friend bool operator==(const TLine&, const TLine&) = default;
};

std::vector<TLine> Lines(const TCustomToolbarKel* T) {
    std::vector<TLine> L;
    for (const TRowSeparator& S : T->RowSeparators())
        L.push_back({S.Y, S.Blank});
    return L;
}

} // namespace

TEST_F(ToolbarTest, LayoutInEveryPlace) {
    struct Case {
        const char* Name;
        const char* Pattern;
        TPlace Place;
        int FloatingWidth;
        std::vector<TRect> Bounds;
        TPoint ClientSize;
        std::vector<TLine> Lines;
    };
    // Floating bars add margins of 4 at each side, 2 above and 1 below; docked bars add none.
    // Wrapped at a separator, the second row starts at 2 + 22 + 6 = 30; a group broken inside
    // moves down by 22 only, to 24. A width of 10 is raised to the widest control plus 8, 23 + 8 =
    // 31, so each button gets its own row.
    const Case Cases[] = {
        {"empty, floating", "", Floating, 0, {}, {16, 11}, {}},
        {"empty, docked", "", OnTop, 0, {}, {8, 8}, {}},
        {"one row without a limit",
         "BBSBB",
         Floating,
         0,
         {Bounds(4, 2, 23, 22), Bounds(27, 2, 23, 22), Bounds(50, 2, 6, 22), Bounds(56, 2, 23, 22),
          Bounds(79, 2, 23, 22)},
         {106, 25},
         {}},
        {"wrapped at a separator, which becomes a line",
         "BBSBB",
         Floating,
         60,
         {Bounds(4, 2, 23, 22), Bounds(27, 2, 23, 22), Bounds(50, 2, 0, 22), Bounds(4, 30, 23, 22),
          Bounds(27, 30, 23, 22)},
         {54, 53},
         {{30, false}}},
        {"a blank separator's line stays blank",
         "BBsBB",
         Floating,
         60,
         {Bounds(4, 2, 23, 22), Bounds(27, 2, 23, 22), Bounds(50, 2, 0, 22), Bounds(4, 30, 23, 22),
          Bounds(27, 30, 23, 22)},
         {54, 53},
         {{30, true}}},
        {"a group too long breaks inside itself, the next group starts a row",
         "BBBSB",
         Floating,
         60,
         {Bounds(4, 2, 23, 22), Bounds(27, 2, 23, 22), Bounds(4, 24, 23, 22), Bounds(27, 24, 0, 22),
          Bounds(4, 52, 23, 22)},
         {54, 75},
         {{52, false}}},
        {"the limit is raised to the widest control",
         "BB",
         Floating,
         10,
         {Bounds(4, 2, 23, 22), Bounds(4, 24, 23, 22)},
         {31, 47},
         {}},
        {"a last separator counts",
         "BS",
         Floating,
         0,
         {Bounds(4, 2, 23, 22), Bounds(27, 2, 6, 22)},
         {37, 25},
         {}},
        {"docked bars never wrap; separators take the row",
         "BSB",
         OnTop,
         30,
         {Bounds(0, 0, 23, 22), Bounds(23, 0, 6, 22), Bounds(29, 0, 23, 22)},
         {52, 22},
         {}},
        {"left dock stacks and centres across the widest control",
         "BWSB",
         OnLeft,
         0,
         {Bounds(3, 0, 23, 22), Bounds(0, 22, 30, 22), Bounds(0, 44, 30, 6), Bounds(3, 50, 23, 22)},
         {30, 72},
         {}},
    };
    for (const Case& C : Cases) {
        TCountingBar* T = Toolbar(C.Pattern, C.Place, C.FloatingWidth);
        EXPECT_EQ(ChildBounds(T), C.Bounds) << C.Name;
        EXPECT_EQ((TPoint{T->ClientWidth(), T->ClientHeight()}), C.ClientSize) << C.Name;
        EXPECT_EQ(Lines(T), C.Lines) << C.Name;
        // Measuring for the same place agrees and moves nothing.
        const std::vector<TRect> Placed = ChildBounds(T);
        EXPECT_EQ(T->OrderControls(false, GetDockTypeOf(T->DockedTo()), T->DockedTo()),
                  C.ClientSize)
            << C.Name;
        EXPECT_EQ(ChildBounds(T), Placed) << C.Name;
        // A bar left on a dock could share its row with the next case's bar and change its
        // thickness, so each one goes before the next is made.
        delete T;
    }
}

TEST_F(ToolbarTest, MeasuringForAnotherDockLeavesTheControls) {
    TCountingBar* T = Toolbar("BWSB", Floating);
    const std::vector<TRect> Placed = ChildBounds(T);
    // The target dock decides the orientation, even though the type passed says not docked. On the
    // left the bar is 30 wide and 22 + 22 + 6 + 22 = 72 high; on top it is 23 + 30 + 6 + 23 = 82
    // wide.
    EXPECT_EQ(T->OrderControls(false, dtNotDocked, Left), (TPoint{30, 72}));
    EXPECT_EQ(T->OrderControls(false, dtNotDocked, Top), (TPoint{82, 22}));
    EXPECT_EQ(ChildBounds(T), Placed);
    EXPECT_TRUE(Lines(T).empty());
}

TEST_F(ToolbarTest, LayoutInputMeasuresOtherWrapWidthsWithoutMovingAnything) {
    // What a search for the floating sizes does: the same items at each candidate width.
    TCountingBar* T = Toolbar("BBSBB", Floating);
    const std::vector<TRect> Placed = ChildBounds(T);
    // The input is a separate copy, so changing its wrap width leaves the bar's own floating width
    // at 0.
    TToolbarLayoutInput Input = T->LayoutInput(true, dtNotDocked, nullptr);
    // 54 still holds two buttons with their margins. 30 is raised to 31, one button a row, and the
    // separator adds its gap once: 2 + 4 * 22 + 6 + 1 = 97.
    const std::pair<int, TPoint> Cases[] = {
        {0, {106, 25}}, {60, {54, 53}}, {54, {54, 53}}, {30, {31, 97}}};
    for (const auto& [Width, Size] : Cases) {
        Input.Params.WrapWidth = Width;
        EXPECT_EQ(ToolbarLayout::Layout(Input.Items, Input.Params).ClientSize, Size) << Width;
    }
    EXPECT_EQ(T->FloatingWidth(), 0);
    EXPECT_EQ(ChildBounds(T), Placed);
    EXPECT_TRUE(Lines(T).empty());
}

TEST_F(ToolbarTest, ThickerRowCentresTheControls) {
    TCountingBar* Thin = Toolbar("BSB", OnTop);
    TCountingBar* Thick = Toolbar("T", OnTop);
    // Both bars must be in one row, or the thick one would not affect the thin one. The 30 high
    // button makes the row 30, so the thin bar's buttons sit at (30 - 22) / 2 = 4 while its
    // separator fills the row.
    ASSERT_EQ(Thick->DockRow(), Thin->DockRow());
    EXPECT_EQ(Top->State().RowSizes, std::vector<int>{30});
    EXPECT_EQ(ChildBounds(Thin), (std::vector<TRect>{Bounds(0, 4, 23, 22), Bounds(23, 0, 6, 30),
                                                     Bounds(29, 4, 23, 22)}));
    EXPECT_EQ(Thin->ClientHeight(), 30);
    // Measuring for a dock it is not on uses its own thickness.
    EXPECT_EQ(Thin->OrderControls(false, dtTopBottom, Bottom), (TPoint{52, 22}));
}

TEST_F(ToolbarTest, SlavePairsSwitchWithTheOrientation) {
    auto* T = new TToolbarKel(Form);
    TSpeedButton* Wide = Button(T, 60, 22);
    TSpeedButton* Narrow = Button(T, 23, 22);
    // The first control serves floating bars and top or bottom docks, the second left and right
    // docks, so the order of the arguments matters.
    T->SetSlaveControl(Wide, Narrow);
    struct Case {
        TPlace Place;
        bool WideShown;
    };
    for (const Case& C : {Case{Floating, true}, Case{OnLeft, false}, Case{OnTop, true}}) {
        if (C.Place == Floating)
            T->SetParent(Form);
        else
            T->SetDockedTo(C.Place == OnTop ? Top : Left);
        EXPECT_EQ(Wide->Visible(), C.WideShown) << C.Place;
        EXPECT_EQ(Narrow->Visible(), !C.WideShown) << C.Place;
        int Size = 0;
        T->GetBarSize(Size, C.Place == OnLeft ? dtLeftRight : dtTopBottom);
        EXPECT_EQ(Size, C.Place == OnLeft ? 23 : 22) << C.Place;
    }
    // Measuring for the other orientation predicts the pair without switching it.
    EXPECT_EQ(T->OrderControls(false, dtTopBottom, Left), (TPoint{23, 22}));
    // The bar is still on the top dock, so Wide has to stay visible although the size just
    // measured is that of Narrow alone, 23 by 22.
    EXPECT_TRUE(Wide->Visible());
    // A control of a pair that goes is forgotten by the pair.
    delete Narrow;
    // The pair outlives its deleted member, with a null in that place, and Wide keeps its role: it
    // is hidden on the left dock though nothing replaces it.
    T->SetDockedTo(Left);
    EXPECT_FALSE(Wide->Visible());
    EXPECT_EQ(T->SlavePairs()[0].LeftRightControl, nullptr);
}

TEST_F(ToolbarTest, OrderIndexMovesClampsAndRefusesStrangers) {
    TCountingBar* T = Toolbar("BBB", OnTop);
    TControl* A = T->Controls(0);
    TControl* B = T->Controls(1);
    TControl* C = T->Controls(2);
    struct Case {
        TControl* Control;
        int NewIndex;
        std::vector<TControl*> Order;
        int Passes;
    };
    // Each case starts from the order the one before left. Indices outside the list are clamped,
    // -5 to 0 and 100 to 2, and moving a control to the index it already has costs no pass.
    const Case Cases[] = {
        {C, -5, {C, A, B}, 1},
        {C, 100, {A, B, C}, 1},
        {A, 1, {B, A, C}, 1},
        {A, 1, {B, A, C}, 0},
    };
    for (const Case& K : Cases) {
        T->Passes = 0;
        T->SetOrderIndex(K.Control, K.NewIndex);
        EXPECT_EQ(std::vector<TControl*>(T->ControlOrder().begin(), T->ControlOrder().end()),
                  K.Order);
        EXPECT_EQ(T->Passes, K.Passes) << K.NewIndex;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(K.Order[i]->Left(), 23 * i);
    }

    auto* Stray = new TSpeedButton(Form);
    Stray->SetName("Stray");
    // The unary plus turns each lambda into a plain function pointer; without it the two have
    // different types and the braced list would not compile. Both the lookup and the move must
    // refuse a control that is not in the list.
    for (auto Call : {+[](TCustomToolbarKel*Bar, TControl*S) { Bar->GetOrderIndex(S); },
                      +[](TCustomToolbarKel*Bar, TControl*S) { Bar->SetOrderIndex(S, 0); }}) {
        try {
            Call(T, Stray);
            FAIL();
        } catch (const EInvalidOperation& E) {
            EXPECT_EQ(E.Message(), "Control 'Stray' is not a child of the toolbar");
        }
    }
    // The refused move must not have added the stray.
    EXPECT_EQ(T->ControlOrder().Count(), 3);

    // A child that leaves is dropped from the order; one that comes back comes last.
    A->SetParent(nullptr);
    EXPECT_THROW(T->GetOrderIndex(A), EInvalidOperation);
    A->SetParent(T);
    EXPECT_EQ(T->GetOrderIndex(A), 2);
    EXPECT_EQ(A->Left(), 46);
}

TEST_F(ToolbarTest, LoadingOrdersChildrenByTheirStoredPlaces) {
    // The reader makes objects from class names, so the button class has to be registered before
    // the text is read.
    RegisterClass<TSpeedButton>();
    delete Form;
    Form = new TForm(nullptr);
    // The text lists the children against their places: the stored Left values 0, 30 and 40 decide
    // the order, not the sequence in which the objects are read.
    Form->ReadFromText("object Form1: TForm\n"
                       "  Width = 400\n"
                       "  object Dock1: TDockKel\n"
                       "    object Bar1: TToolbarKel\n"
                       "      object Second: TSpeedButton\n"
                       "        Left = 40\n"
                       "      end\n"
                       "      object Sep: TToolbarSepKel\n"
                       "        Left = 30\n"
                       "      end\n"
                       "      object First: TSpeedButton\n"
                       "        Left = 0\n"
                       "      end\n"
                       "    end\n"
                       "  end\n"
                       "end\n");
    auto* T = dynamic_cast<TToolbarKel*>(Form->FindComponent("Bar1"));
    ASSERT_TRUE(T);
    std::vector<std::string> Names;
    for (TControl* C : T->ControlOrder())
        Names.push_back(C->Name());
    EXPECT_EQ(Names, (std::vector<std::string>{"First", "Sep", "Second"}));
    auto* Second = dynamic_cast<TControl*>(Form->FindComponent("Second"));
    ASSERT_TRUE(Second);
    // The stored 40 serves for sorting only; the layout then closes the gaps, 23 + 6 = 29.
    EXPECT_EQ(Second->Left(), 29);
    // The layout sizes separators; their Width and Height stay out of form text.
    const std::string Text = ComponentToObjectText(Form);
    const std::size_t Start = Text.find("object Sep");
    // Only the separator's own block is searched, as the buttons around it may write those
    // properties.
    const std::string Sep = Text.substr(Start, Text.find("end", Start) - Start);
    EXPECT_EQ(Sep.find("Width"), std::string::npos) << Sep;
    EXPECT_EQ(Sep.find("Height"), std::string::npos) << Sep;
}

TEST_F(ToolbarTest, SeparatorPaintsAnEtchedLineAcrossItsMiddle) {
    struct Case {
        const char* Name;
        TPlace Place;
        bool Blank;
    };
    // System colours are resolved first, because the pixels read back are plain RGB values.
    const TColor Face = ColorToRGB(clBtnFace), Shadow = ColorToRGB(clBtnShadow),
                 Highlight = ColorToRGB(clBtnHighlight);
    for (const Case& C :
         {Case{"top", OnTop, false}, Case{"left", OnLeft, false}, Case{"blank", OnTop, true}}) {
        TCountingBar* T = Toolbar("BSB", C.Place);
        auto* Sep = static_cast<TToolbarSepKel*>(T->Controls(1));
        Sep->SetBlank(C.Blank);
        const TRect R = Sep->BoundsRect();
        // Across the row the line runs the separator's whole thickness, at its middle.
        for (int Across : {0, C.Place == OnLeft ? R.Width() - 1 : R.Height() - 1}) {
            // Along runs in the direction of the items, Across at right angles to it, so one set
            // of checks serves both docks. Of the separator's 6 pixels, number 2 is the shadow and
            // 3 the highlight; 1 and 4 stay face.
            auto At = [&](int Along) {
                return C.Place == OnLeft ? TPoint{R.Left + Across, R.Top + Along}
                                         : TPoint{R.Left + Along, R.Top + Across};
            };
            EXPECT_EQ(Pixel(T, At(2)), C.Blank ? Face : Shadow) << C.Name;
            EXPECT_EQ(Pixel(T, At(3)), C.Blank ? Face : Highlight) << C.Name;
            EXPECT_EQ(Pixel(T, At(1)), Face) << C.Name;
            EXPECT_EQ(Pixel(T, At(4)), Face) << C.Name;
        }
        delete T;
    }
}

TEST_F(ToolbarTest, WrappedFloatingToolbarDrawsItsRowLines) {
    const TColor Face = ColorToRGB(clBtnFace);
    for (bool Blank : {false, true}) {
        TCountingBar* T = Toolbar(Blank ? "BBsBB" : "BBSBB", Floating, 60);
        // The columns below rest on this width: 0 and 53 are the outermost. The first row ends at
        // 2 + 22 = 24 and the next starts at 30, so the gap covers 24 to 29, and its two middle
        // pixels, 26 and 27, carry the line.
        ASSERT_EQ(T->ClientWidth(), 54);
        // The line of the row at y 30 lies in the gap above it, one pixel in from each side.
        EXPECT_EQ(Pixel(T, {1, 26}), Blank ? Face : ColorToRGB(clBtnShadow));
        EXPECT_EQ(Pixel(T, {52, 27}), Blank ? Face : ColorToRGB(clBtnHighlight));
        EXPECT_EQ(Pixel(T, {0, 26}), Face);
        EXPECT_EQ(Pixel(T, {53, 27}), Face);
        EXPECT_EQ(Pixel(T, {20, 28}), Face);
        delete T;
    }
}

TEST_F(ToolbarTest, SeparatorSizesArrangeTheToolbarOnce) {
    TCountingBar* T = Toolbar("BSB", OnTop);
    auto* Sep = static_cast<TToolbarSepKel*>(T->Controls(1));
    // Building and docking the bar has already placed the controls, so the count starts anew here.
    T->Passes = 0;
    Sep->SetSizeHorz(10);
    EXPECT_EQ(T->Passes, 1);
    EXPECT_EQ(T->Controls(2)->Left(), 33);
    // Setting a value that is already there costs no pass, for the size as for Blank.
    Sep->SetSizeHorz(10);
    Sep->SetBlank(false);
    EXPECT_EQ(T->Passes, 1);
    // Vertical size counts only on left and right docks.
    Sep->SetSizeVert(8);
    // The vertical size runs a pass even on the top dock, though nothing moves; it shows only
    // after docking left, as 22 + 8 = 30.
    EXPECT_EQ(T->Passes, 2);
    EXPECT_EQ(T->Controls(2)->Left(), 33);
    T->SetDockedTo(Left);
    EXPECT_EQ(T->Controls(2)->Top(), 30);
}

TEST_F(ToolbarTest, SeparatorLivesOnlyOnToolbarsAndPassesPressesOn) {
    TCountingBar* T = Toolbar("BSB", OnTop);
    auto* Sep = static_cast<TToolbarSepKel*>(T->Controls(1));
    try {
        Sep->SetParent(Form);
        FAIL();
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(E.Message(), "TToolbarSepKel can only be placed on a TToolbarKel");
    }
    EXPECT_EQ(Sep->Parent(), T);
    EXPECT_TRUE(T->ChildControlTransparent(Sep));
    EXPECT_FALSE(T->ChildControlTransparent(T->Controls(0)));

    std::vector<TPoint> Presses;
    // A press on the separator must reach the toolbar's own handler in the toolbar's client
    // coordinates, (25, 5), not the separator's (2, 5).
    T->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int X, int Y) {
        Presses.push_back({X, Y});
    };
    // The right button: a left press would start moving the toolbar.
    const TPoint At{Sep->Left() + 2, 5};
    SendMessageA(T->Handle(), WM_RBUTTONDOWN, MK_RBUTTON, PointToLParam(At));
    SendMessageA(T->Handle(), WM_RBUTTONUP, 0, PointToLParam(At));
    EXPECT_EQ(Presses, std::vector<TPoint>{At});
    // A capture taken on the press has to be given back on the release, or later mouse messages
    // would still go to the toolbar.
    EXPECT_EQ(GetCapture(), nullptr);
}

// The notifications the class library sends its controls, their order and what children take
// over from their parent.
#include "FormFixture.h"

namespace {

std::vector<std::string>* Journal = nullptr;

// The null check lets listeners outlive the test body: TearDown clears Journal before the base
// fixture cleans up, and notifications sent from then on are dropped.
void Note(const std::string& S) {
    if (Journal) Journal->push_back(S);
}

// Notes the notifications it receives, with the state at that moment.
class TListener : public TCustomControl {
public:
    explicit TListener(TComponent* AOwner) : TCustomControl(AOwner) {
        SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
    }

protected:
    // Comparing the child's Parent with this records whether the child belongs here yet: not on
    // insertion, but still on removal.
    void CMControlListChange(TCMControlListChange& M) override {
        Note(Name() + (M.Inserting ? " inserting " : " removing ") + M.Control->Name() +
             (M.Control->Parent() == this ? " (child)" : " (not a child)"));
        TCustomControl::CMControlListChange(M);
    }
    void CMControlChange(TCMControlChange& M) override {
        Note(Name() + (M.Inserting ? " added " : " losing ") + M.Control->Name());
        TCustomControl::CMControlChange(M);
    }
    void CMVisibleChanged(TMessage& M) override {
        Note(Name() + " visible " + std::to_string(M.WParam));
        TCustomControl::CMVisibleChanged(M);
    }
    // Showing() is read at the moment of the message, so the note holds the new state, as with
    // Enabled() and Text() below.
    void CMShowingChanged(TMessage& M) override {
        Note(Name() + " showing " + std::to_string(Showing()));
        TCustomControl::CMShowingChanged(M);
    }
    void CMEnabledChanged(TMessage& M) override {
        Note(Name() + " enabled " + std::to_string(Enabled()));
        TCustomControl::CMEnabledChanged(M);
    }
    void CMTextChanged(TMessage& M) override {
        Note(Name() + " text " + Text());
        TCustomControl::CMTextChanged(M);
    }
};

// Covers the colour and font messages, which TListener leaves alone; in the inheritance test these
// notes can therefore come only from the child.
class TGraphicListener : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;

protected:
    void CMColorChanged(TMessage& M) override {
        Note(Name() + " color");
        TGraphicControl::CMColorChanged(M);
    }
    void CMFontChanged(TMessage& M) override {
        Note(Name() + " font");
        TGraphicControl::CMFontChanged(M);
    }
};

class NotificationTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        Journal = &Log;
    }
    void TearDown() override {
        Journal = nullptr;
        FormTest::TearDown();
    }
    // Makes a control owned by the form but without a parent, so each test decides when it is
    // inserted and what gets noted.
    template <class T> T* Named(const std::string& Name) {
        auto* C = new T(Form);
        C->SetName(Name);
        C->SetBounds(0, 0, 50, 50);
        return C;
    }
    std::vector<std::string> Log;
};

} // namespace

TEST_F(NotificationTest, ControlListChangeComesBeforeInsertionAndBeforeRemoval) {
    auto* Parent = Named<TListener>("Parent");
    Parent->SetParent(Form);
    auto* Child = Named<TListener>("Child");
    // Drops the notes from setting up, so the expected list starts with the insertion.
    Log.clear();
    Child->SetParent(Parent);
    Child->SetParent(nullptr);
    // The two notifications enclose the change. On insertion the list change comes first and
    // "added" after the child shows; on removal "losing" comes first and the list change last,
    // while the child still has its parent.
    EXPECT_EQ(Log,
              (std::vector<std::string>{"Parent inserting Child (not a child)", "Child showing 1",
                                        "Parent added Child", "Parent losing Child",
                                        "Parent removing Child (child)"}));
    // Deleting a child tells its parent in the same way.
    Child->SetParent(Parent);
    Log.clear();
    delete Child;
    ASSERT_FALSE(Log.empty());
    // Compares the last note alone, so the check does not depend on what else the destruction
    // reports before it.
    EXPECT_EQ(Log.back(), "Parent removing Child (child)");
}

TEST_F(NotificationTest, VisibleAndShowingChanges) {
    auto* Outer = Named<TListener>("Outer");
    auto* Inner = Named<TListener>("Inner");
    Outer->SetParent(Form);
    Inner->SetParent(Outer);
    Log.clear();
    // Inner gets no "visible" note: its own flag stays true, and only its effective state follows
    // the parent.
    Outer->SetVisible(false);
    EXPECT_EQ(Log,
              (std::vector<std::string>{"Outer visible 0", "Outer showing 0", "Inner showing 0"}));
    EXPECT_TRUE(Inner->Visible());
    EXPECT_FALSE(Inner->Showing());
    EXPECT_FALSE(IsWindowVisible(Inner->Handle()));
    Log.clear();
    Outer->SetVisible(true);
    // Showing runs the other way, the child before the parent. Code that reacts to these messages
    // cannot assume the same order in both directions.
    EXPECT_EQ(Log,
              (std::vector<std::string>{"Outer visible 1", "Inner showing 1", "Outer showing 1"}));
    EXPECT_TRUE(IsWindowVisible(Inner->Handle()));
    // Hiding the form makes the controls stop showing without changing their Visible.
    Log.clear();
    Form->Hide();
    // No "visible" notes at all, since neither control's flag was touched.
    EXPECT_EQ(Log, (std::vector<std::string>{"Outer showing 0", "Inner showing 0"}));
    Log.clear();
    Form->Show();
    EXPECT_EQ(Log, (std::vector<std::string>{"Inner showing 1", "Outer showing 1"}));
    EXPECT_TRUE(Inner->Showing());
}

TEST_F(NotificationTest, EnabledAndTextChanges) {
    auto* C = Named<TListener>("C");
    C->SetParent(Form);
    Log.clear();
    C->SetEnabled(false);
    // Setting the value a control already has sends nothing, so the journal below holds one note
    // for each pair of calls.
    C->SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(C->Handle()));
    C->SetText("abc");
    C->SetText("abc");
    EXPECT_EQ(Log, (std::vector<std::string>{"C enabled 0", "C text abc"}));
    // The caption follows the name while they are the same.
    C->SetText("C");
    C->SetName("Renamed");
    EXPECT_EQ(C->Caption(), "Renamed");
    C->SetCaption("own");
    C->SetName("Again");
    EXPECT_EQ(C->Caption(), "own");
}

TEST_F(NotificationTest, ChildrenFollowTheParentsColorAndFontUntilGivenTheirOwn) {
    auto* Parent = Named<TListener>("Parent");
    Parent->SetParent(Form);
    auto* G = Named<TGraphicListener>("G");
    // Set before G has a parent, so G must take both values over at the moment it is inserted, not
    // through a later change message.
    Parent->SetColor(clYellow);
    Parent->Font()->SetName("Arial");
    G->SetParent(Parent);
    EXPECT_EQ(G->Color(), clYellow);
    EXPECT_EQ(G->Font()->Name(), "Arial");
    EXPECT_TRUE(G->ParentColor());
    EXPECT_TRUE(G->ParentFont());
    Log.clear();
    Parent->SetColor(clAqua);
    Parent->Font()->SetSize(14);
    EXPECT_EQ(Log, (std::vector<std::string>{"G color", "G font"}));
    EXPECT_EQ(G->Color(), clAqua);
    EXPECT_EQ(G->Font()->Size(), 14);
    // A colour of its own switches ParentColor off, so the parent's change to blue passes it by.
    G->SetColor(clRed);
    EXPECT_FALSE(G->ParentColor());
    Parent->SetColor(clBlue);
    EXPECT_EQ(G->Color(), clRed);
    // Switching it back on takes the parent's present colour at once, without waiting for the next
    // change.
    G->SetParentColor(true);
    EXPECT_EQ(G->Color(), clBlue);
    // A windowed control's brush follows its colour.
    EXPECT_EQ(Parent->Brush()->Color(), clBlue);
}

// The demo's View menus: a check item per bar that shows and hides it, the layout reset, and
// the main form's items that show and hide the tool strip and the status line.
#include "DemoForm.h"
#include "DockingForm.h"
#include "VclTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Searches the direct children and compares captions exactly, ampersands included. It throws when
// nothing matches, so a renamed item fails the test with its caption instead of through a null
// pointer.
TMenuItem* ItemNamed(TMenuItem* Parent, const std::string& Caption) {
    for (int i = 0; i < Parent->Count(); ++i)
        if (Parent->Items(i)->Caption() == Caption) return Parent->Items(i);
    throw std::runtime_error("no menu item " + Caption);
}

TMenuItem* ViewMenu(TForm& Form) {
    return ItemNamed(Form.Menu()->Items(), "&View");
}

// The captions of the Toolbars menu's checked items.
std::vector<std::string> Checked(TMenuItem* Toolbars) {
    // The result keeps the menu's order, so comparing it with a list checks the order of the items
    // as well as their marks.
    std::vector<std::string> Result;
    for (int i = 0; i < Toolbars->Count(); ++i)
        if (Toolbars->Items(i)->Checked()) Result.push_back(Toolbars->Items(i)->Caption());
    return Result;
}

// Each test gets a new docking form, shown and with its messages pumped, so the starting layout is
// in place before the test changes it. The form has no owner, so the unique_ptr is what frees it.
class DockingWindowTest : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TDockingForm>(nullptr);
        Form->Show();
        PumpMessages();
    }
    std::unique_ptr<TDockingForm> Form;
};

TEST_F(DockingWindowTest, ToolbarsMenuListsEveryBarAndShowsAndHidesIt) {
    TMenuItem* Toolbars = Form->GetToolbarsMenu();
    const std::vector<std::string> All{"Address", "Align", "Clipboard", "Files",
                                       "Format",  "Notes", "Standard",  "Tools"};
    EXPECT_EQ(Checked(Toolbars), All);
    // Closed, docked or floating, a bar stays in the list, unchecked once the menu opens.
    Form->GetBar("Format")->SetVisible(false);
    Form->GetFloatingBar()->SetVisible(false);
    EXPECT_EQ(Form->Bars().size(), All.size());
    // Clicking the parent item stands for opening the menu, which is when the check marks are
    // brought up to date. The two bars hidden above, Format and the floating Tools, then drop out
    // of the list.
    Toolbars->Click();
    EXPECT_EQ(Checked(Toolbars), (std::vector<std::string>{"Address", "Align", "Clipboard",
                                                           "Files", "Notes", "Standard"}));
    // A click toggles the bar: Tools was hidden and comes back, while Notes was shown and goes
    // away.
    ItemNamed(Toolbars, "Tools")->Click();
    EXPECT_TRUE(Form->GetFloatingBar()->Visible());
    ItemNamed(Toolbars, "Notes")->Click();
    EXPECT_FALSE(Form->GetNotesWindow()->Visible());
}

TEST_F(DockingWindowTest, ResetLayoutPutsEveryBarBackShown) {
    TToolbarKel* Standard = Form->GetBar("Standard");
    // The floating position is saved before anything moves, because the reset must bring the bar
    // back to this exact point and not just make it float again.
    const TPoint FloatingAt = Form->GetFloatingBar()->BoundsRect().TopLeft();
    // Each bar is disturbed in a different way: one changes docks, one is hidden, a docked one is
    // set floating and the floating one is docked. A null dock means floating.
    Standard->SetDockedTo(Form->GetDock(dpLeft));
    Form->GetBar("Align")->SetVisible(false);
    Form->GetNotesWindow()->SetDockedTo(nullptr);
    Form->GetFloatingBar()->SetDockedTo(Form->GetDock(dpBottom));
    ItemNamed(ViewMenu(*Form), "&Reset layout")->Click();
    EXPECT_EQ(Standard->DockedTo(), Form->GetDock(dpTop));
    EXPECT_EQ(Standard->DockRow(), 0);
    EXPECT_TRUE(Form->GetBar("Align")->Visible());
    EXPECT_EQ(Form->GetNotesWindow()->DockedTo(), Form->GetDock(dpRight));
    EXPECT_EQ(Form->GetFloatingBar()->DockedTo(), nullptr);
    EXPECT_EQ(Form->GetFloatingBar()->BoundsRect().TopLeft(), FloatingAt);
}

TEST(DemoFormTest, ViewItemsShowAndHideTheToolStripAndTheStatusLine) {
    TDemoForm Form(nullptr);
    Form.Show();
    PumpMessages();
    // The first pair fixes the element type and the second is converted to it, so the status bar's
    // pointer has to fit the type deduced from the tool strip's.
    for (auto [Caption, Control] : {std::pair{"&Tool strip", Form.GetToolStrip()},
                                    {"&Status line", Form.GetStatusBar()}}) {
        SCOPED_TRACE(Caption);
        TMenuItem* Item = ItemNamed(ViewMenu(Form), Caption);
        // Both controls start out shown, so the first click hides and the second shows again. The
        // check mark is compared after each click because it has to agree with the control's
        // visibility.
        Item->Click();
        EXPECT_FALSE(Control->Visible());
        EXPECT_FALSE(Item->Checked());
        Item->Click();
        EXPECT_TRUE(Control->Visible());
        EXPECT_TRUE(Item->Checked());
    }
}

} // namespace

TEST_F(DockingWindowTest, F6GoesToTheToolbarsPastTheMenuBar) {
    // F10 and Alt belong to the menu bar on this form.
    TInputScript Keys;
    Keys.Key(VK_F6);
    ASSERT_TRUE(Keys.Run());
    TToolbarKel* First = Form->GetBar("Standard");
    // An assertion rather than an expectation, since the next line dereferences the item.
    ASSERT_NE(First->KeyboardItem(), nullptr);
    EXPECT_EQ(First->KeyboardItem()->Parent(), First);
}

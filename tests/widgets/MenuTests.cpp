/*
 * Tests menu items, shortcuts, popup menus and the menu bar, comparing the item objects with the
 * native menu the system holds. The first tests change items and inspect the HMENU without showing
 * anything. The popup tests do show the menu, and since Popup returns only once the menu has
 * closed, each starts an input script beforehand that waits for the menu or sends keys while Popup
 * is running. Click handlers write captions into a Log vector, which tells which items were
 * clicked and in what order. The last tests photograph an open menu to measure its layout and post
 * Alt characters to a form's menu bar.
 */
#include "FormFixture.h"
#include "LanguageTexts.h"

#include "vcl/ImgList.h"
#include "vcl/Menus.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// With a Log, each click appends the caption the item was made with. The handler keeps the
// pointer, so the vector must outlive any click on the item.
TMenuItem* NewItem(TComponent* Owner, const std::string& Caption,
                   std::vector<std::string>* Log = nullptr) {
    auto* Item = new TMenuItem(Owner);
    Item->SetCaption(Caption);
    if (Log) Item->OnClick = [Log, Caption](TObject*) { Log->push_back(Caption); };
    return Item;
}

// Position counts the entries of the native menu, which leaves out hidden items, so it can differ
// from the item's index in its parent.
std::string MenuText(HMENU Menu, int Position) {
    char Text[128] = {};
    GetMenuStringA(Menu, Position, Text, sizeof(Text), MF_BYPOSITION);
    return Text;
}

// For an item with a submenu the system puts the number of its entries in the high byte, so flags
// such as MF_SEPARATOR can be read only from plain items.
UINT MenuState(HMENU Menu, int Position) {
    return GetMenuState(Menu, Position, MF_BYPOSITION);
}

} // namespace

class MenuTest : public FormTest {};

TEST_F(MenuTest, HandleFollowsTheItemsAndTheirProperties) {
    TPopupMenu Menu(nullptr);
    TMenuItem* Root = Menu.Items();
    TMenuItem* Open = NewItem(nullptr, "&Open");
    TMenuItem* Line = NewItem(nullptr, "-");
    TMenuItem* Recent = NewItem(nullptr, "&Recent");
    Root->Add(Open);
    Root->Add(Line);
    Root->Add(Recent);
    TMenuItem* Tools = NewItem(nullptr, "&Tools");
    Tools->Add(NewItem(nullptr, "&Options"));
    Root->Add(Tools); // a submenu that exists before the first handle
    // H is kept to the end of the test: every later change must show up in this same native menu.
    HMENU H = Menu.Handle();
    ASSERT_EQ(GetMenuItemCount(H), 4);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(H, 3)), 1);
    Root->Remove(Tools);
    // Once removed, the item no longer belongs to the menu, and the test deletes it.
    delete Tools;
    ASSERT_EQ(GetMenuItemCount(H), 3);
    EXPECT_EQ(MenuText(H, 0), "&Open");
    EXPECT_TRUE(MenuState(H, 1) & MF_SEPARATOR);
    EXPECT_EQ(GetSubMenu(H, 2), nullptr);

    // Changes after the handle exists reach it.
    Recent->Add(NewItem(nullptr, "a.txt"));
    // Recent was a plain entry until it got its first child, which must turn the existing entry at
    // position 2 into a submenu.
    HMENU Sub = GetSubMenu(H, 2);
    ASSERT_NE(Sub, nullptr);
    EXPECT_EQ(Sub, Recent->Handle());
    EXPECT_EQ(MenuText(Sub, 0), "a.txt");
    Open->SetShortCut(scCtrl | 'O');
    Open->SetChecked(true);
    Open->SetEnabled(false);
    // The shortcut text follows the caption after a tab, which the system uses to line it up in
    // its own column.
    EXPECT_EQ(MenuText(H, 0), "&Open\tCtrl+O");
    EXPECT_TRUE(MenuState(H, 0) & MF_CHECKED);
    EXPECT_TRUE(MenuState(H, 0) & MF_GRAYED);
    Recent->SetDefault(true);
    EXPECT_EQ(GetMenuDefaultItem(H, TRUE, 0), 2u);
    // A hidden item leaves the native menu, which drops to 2 entries, but stays among the root's 3
    // items.
    Line->SetVisible(false);
    EXPECT_EQ(GetMenuItemCount(H), 2);
    EXPECT_EQ(Root->Count(), 3);

    Root->Insert(0, NewItem(nullptr, "&New"));
    EXPECT_EQ(MenuText(H, 0), "&New");
    EXPECT_EQ(Open->MenuIndex(), 1);
    // Moving Open to index 0 pushes New to 1, and the native menu has to follow the new order.
    Open->SetMenuIndex(0);
    EXPECT_EQ(MenuText(H, 0), "&Open\tCtrl+O");
    delete Recent; // frees its submenu and leaves the parent's handle
    EXPECT_EQ(GetMenuItemCount(H), 2);
    // Find ignores both the ampersand and the case, so "open" matches "&Open".
    EXPECT_EQ(Root->Find("open"), Open);
    EXPECT_EQ(Root->Find("Recent"), nullptr);
    // A single ampersand marks the accelerator and disappears; a doubled one stands for a literal
    // ampersand and becomes one.
    EXPECT_EQ(StripHotkey("Save &As && Close"), "Save As & Close");
}

TEST_F(MenuTest, MisuseRaisesMenuErrors) {
    TMenuItem Parent(nullptr), Other(nullptr);
    TMenuItem* Child = NewItem(nullptr, "x");
    Parent.Add(Child);
    // An item can have one parent at a time: Child must be removed from Parent before it could go
    // anywhere else.
    EXPECT_THROW(Other.Add(Child), EMenuError);
    // Parent holds one item, so index 5 is out of range. The new item gets Parent as its owner so
    // that something still frees it when Insert raises.
    EXPECT_THROW(Parent.Insert(5, new TMenuItem(&Parent)), EMenuError);
    EXPECT_THROW(Parent.Items(1), EMenuError);
    EXPECT_THROW(Other.Remove(Child), EMenuError);
    Parent.Remove(Child);
    EXPECT_EQ(Child->Parent(), nullptr);
    delete Child;
}

TEST_F(MenuTest, RadioItemsOfAGroupExcludeEachOther) {
    TMenuItem Parent(nullptr);
    std::vector<TMenuItem*> Items;
    for (int Group : {1, 1, 2}) {
        TMenuItem* Item = NewItem(nullptr, "r");
        Item->SetRadioItem(true);
        Item->SetGroupIndex(Group);
        Parent.Add(Item);
        Items.push_back(Item);
    }
    // The third item, in group 2, is checked before the second one. Checking the second must then
    // clear the first, which shares group 1, and leave the third alone.
    Items[0]->SetChecked(true);
    Items[2]->SetChecked(true);
    Items[1]->SetChecked(true);
    EXPECT_FALSE(Items[0]->Checked());
    EXPECT_TRUE(Items[1]->Checked());
    EXPECT_TRUE(Items[2]->Checked()); // another group
    HMENU H = Parent.Handle();
    MENUITEMINFOA Info{};
    // The system needs cbSize to know the structure's version, and fMask limits the query to the
    // type flags.
    Info.cbSize = sizeof(Info);
    Info.fMask = MIIM_FTYPE;
    GetMenuItemInfoA(H, 1, TRUE, &Info);
    EXPECT_TRUE(Info.fType & MFT_RADIOCHECK);
}

TEST(ShortCut, TextRoundTrips) {
    struct TCase {
        TShortCut ShortCut;
        const char* Text;
    };
    const TCase Cases[] = {
        {scCtrl | 'S', "Ctrl+S"},
        {scShift | scCtrl | VK_F5, "Shift+Ctrl+F5"},
        {scAlt | 'X', "Alt+X"},
        {VK_DELETE, "Del"},
        {scCtrl | VK_INSERT, "Ctrl+Ins"},
        {VK_F12, "F12"},
        {scShift | VK_RETURN, "Shift+Enter"},
        {'7', "7"},
    };
    // Each row is checked both ways, so the text written for a shortcut is also text that reads
    // back to the same value.
    for (const TCase& C : Cases) {
        EXPECT_EQ(ShortCutToText(C.ShortCut), C.Text);
        EXPECT_EQ(TextToShortCut(C.Text), C.ShortCut) << C.Text;
    }
    // Reading ignores case. A text with no key after the modifiers, or with an unknown key name,
    // gives 0, which in turn is written as an empty text.
    EXPECT_EQ(TextToShortCut("ctrl+alt+del"), scCtrl | scAlt | VK_DELETE);
    EXPECT_EQ(TextToShortCut("Ctrl+"), 0);
    EXPECT_EQ(TextToShortCut("Nothing"), 0);
    EXPECT_EQ(ShortCutToText(0), "");
    // The three flags stand for Shift, Ctrl and Alt in that order, so true, false, true gives
    // Shift+Alt.
    EXPECT_EQ(ShortCutFromKey('A', true, false, true), scShift | scAlt | 'A');
}

TEST_F(MenuTest, ShortCutClicksTheParentsFirst) {
    TMainMenu Menu(nullptr);
    std::vector<std::string> Log;
    TMenuItem* File = NewItem(nullptr, "File", &Log);
    TMenuItem* Save = NewItem(nullptr, "Save", &Log);
    Save->SetShortCut(scCtrl | 'S');
    Menu.Items()->Add(File);
    File->Add(Save);
    // IsShortCut does more than look: it clicks the item it finds, after the items above it from
    // the top down, and returns whether the shortcut was found.
    EXPECT_TRUE(Menu.IsShortCut(scCtrl | 'S'));
    EXPECT_EQ(Log, (std::vector<std::string>{"File", "Save"}));
    EXPECT_FALSE(Menu.IsShortCut(scCtrl | 'Q'));
    Save->SetEnabled(false);
    Log.clear();
    EXPECT_TRUE(Menu.IsShortCut(scCtrl | 'S')); // found, but a disabled item does not click
    EXPECT_EQ(Log, std::vector<std::string>{"File"});
    EXPECT_TRUE(Menu.DispatchCommand(File->Command()));
}

// Gives each test a fresh popup menu of two items that log their clicks.
class PopupMenuTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        Menu = std::make_unique<TPopupMenu>(nullptr);
        for (const char* Caption : {"&First", "&Second"})
            Menu->Items()->Add(NewItem(nullptr, Caption, &Log));
    }
    void TearDown() override {
        // The menu goes first, while the form and the Log its items point to still exist.
        Menu.reset();
        FormTest::TearDown();
    }
    std::unique_ptr<TPopupMenu> Menu;
    std::vector<std::string> Log;
};

TEST_F(PopupMenuTest, EscapeClosesTheMenuAndPopupReturnsWithoutAClick) {
    bool Shown = false;
    TInputScript Close(TInputScript::imPosted, 100);
    Close.WaitFor(MenuShown).Call([&] { Shown = FindThreadMenu() != nullptr; }).Key(VK_ESCAPE);
    // The script must be running before Popup is called, because Popup does not return until the
    // menu has closed.
    Close.Start();
    Menu->Popup(200, 200);
    EXPECT_TRUE(Close.Run()); // the key's release comes after the menu closed
    EXPECT_TRUE(Shown);
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(FindThreadMenu(), nullptr);
}

TEST_F(PopupMenuTest, TheChosenItemIsClickedAfterTheMenuClosed) {
    // Starts as true so that the last check also fails if the handler never ran.
    bool MenuOpenDuringClick = true;
    Menu->Items()->Items(1)->OnClick = [&](TObject* Sender) {
        Log.push_back(static_cast<TMenuItem*>(Sender)->Caption());
        MenuOpenDuringClick = FindThreadMenu() != nullptr;
    };
    int Popups = 0;
    Menu->OnPopup = [&](TObject*) { ++Popups; };
    TInputScript Choose(TInputScript::imPosted, 60);
    // With nothing selected at first, the first Down selects "&First" and the second "&Second",
    // which Return then chooses.
    Choose.WaitFor(MenuShown).Key(VK_DOWN).Key(VK_DOWN).Key(VK_RETURN);
    Choose.Start();
    Menu->Popup(200, 200);
    EXPECT_EQ(Popups, 1);
    EXPECT_EQ(Log, std::vector<std::string>{"&Second"});
    EXPECT_FALSE(MenuOpenDuringClick);
}

TEST_F(PopupMenuTest, AClickOnAnItemChoosesIt) {
    // The first item lies just inside the menu's top-left corner.
    TInputScript Choose(TInputScript::imSendInput, 100);
    // The point is 30 pixels right of and 8 below the place where the menu opens, which falls on
    // its first item.
    Choose.WaitFor(MenuShown).MoveTo({230, 208}).Press().Release();
    Choose.Start();
    Menu->Popup(200, 200);
    EXPECT_TRUE(Choose.Run());
    EXPECT_EQ(Log, std::vector<std::string>{"&First"});
}

TEST_F(PopupMenuTest, AlignmentPlacesTheMenuAgainstThePoint) {
    for (TPopupAlignment Alignment : {paLeft, paRight, paCenter}) {
        Menu->SetAlignment(Alignment);
        RECT R{};
        TInputScript Close(TInputScript::imPosted, 100);
        // The rectangle can be read only while the menu window exists, so the script takes it and
        // then closes the menu; the checks follow after Popup has returned.
        Close.WaitFor(MenuShown).Call([&] {
            GetWindowRect(FindThreadMenu(), &R);
            EndMenu();
        });
        Close.Start();
        Menu->Popup(400, 300);
        EXPECT_TRUE(Close.Done());
        EXPECT_EQ(R.top, 300);
        switch (Alignment) {
        case paLeft:
            EXPECT_EQ(R.left, 400);
            break;
        case paRight:
            EXPECT_EQ(R.right, 400);
            break;
        case paCenter:
            // A menu of odd width cannot be centred exactly, hence the tolerance of one pixel.
            EXPECT_NEAR((R.left + R.right) / 2, 400, 1);
            break;
        }
    }
}

TEST_F(PopupMenuTest, OpeningASubmenuClicksItsItemAndItsExceptionComesOutOfPopup) {
    TMenuItem* More = NewItem(nullptr, "&More");
    More->Add(NewItem(nullptr, "Inner", &Log));
    More->OnClick = [](TObject*) { throw std::runtime_error("submenu failed"); };
    Menu->Items()->Add(More);
    TInputScript Open(TInputScript::imPosted, 100);
    // Up with nothing selected wraps round to the last item, "&More", and Right opens its submenu,
    // which clicks it. The exception is raised while the system's menu loop is running and must
    // still come out of Popup once the menu is closed.
    Open.Key(VK_UP).Key(VK_RIGHT).Call([] { EndMenu(); });
    Open.Start();
    EXPECT_THROW(Menu->Popup(200, 200), std::runtime_error);
    EXPECT_TRUE(Log.empty());
}

TEST_F(PopupMenuTest, PopupComponentIsForgottenWhenItGoes) {
    auto* Button = new TComponent(nullptr);
    Menu->SetPopupComponent(Button);
    EXPECT_EQ(Menu->PopupComponent(), Button);
    // The menu has to drop its pointer when the component is destroyed, or it would keep a
    // dangling one.
    delete Button;
    EXPECT_EQ(Menu->PopupComponent(), nullptr);
    EXPECT_EQ(Menu->TrackButton(), tbRightButton);
    EXPECT_TRUE(Menu->AutoPopup());
    EXPECT_EQ(Menu->Properties().Find("Alignment")->Default, paLeft);
}

TEST_F(MenuTest, ShowsItsImageFromTheMenusImageList) {
    TPopupMenu Menu(nullptr);
    TMenuItem* Item = NewItem(nullptr, "&Cut");
    Item->SetImageIndex(0);
    Menu.Items()->Add(Item);
    // Asks the native menu anew each time, so every check sees the state after the latest change
    // to the image list.
    auto HasImage = [&] {
        MENUITEMINFOA Info{};
        Info.cbSize = sizeof(Info);
        Info.fMask = MIIM_BITMAP;
        GetMenuItemInfoA(Menu.Handle(), 0, TRUE, &Info);
        return Info.hbmpItem != nullptr;
    };
    EXPECT_FALSE(HasImage());
    auto* Images = new TImageList(nullptr);
    Menu.SetImages(Images);
    EXPECT_FALSE(HasImage()); // index 0 is not there yet
    TBitmap Glyph(16, 16, pf24bit);
    Images->Add(&Glyph, nullptr);
    EXPECT_TRUE(HasImage());
    // The list is destroyed while the menu still uses it; the menu must forget it and take the
    // picture off the item.
    delete Images;
    EXPECT_EQ(Menu.Images(), nullptr);
    EXPECT_FALSE(HasImage());
}

// The columns of an item's row in a captured menu that hold dark pixels, as runs [first, last].
std::vector<std::pair<int, int>> DarkRuns(const TBitmap& Menu, int Top, int Bottom) {
    std::vector<std::pair<int, int>> Runs;
    for (int X = 0; X < Menu.Width(); ++X) {
        bool Dark = false;
        // One dark pixel is enough for the column, so the scan down stops at the first.
        for (int Y = Top; Y < Bottom && !Dark; ++Y) {
            const TColor C = PixelAt(Menu, X, Y);
            // All three channels must be below 0x60, so black counts as dark while a strong single
            // colour does not.
            Dark = (C & 0xFF) < 0x60 && ((C >> 8) & 0xFF) < 0x60 && ((C >> 16) & 0xFF) < 0x60;
        }
        if (!Dark) continue;
        // A column next to the last run extends it, any other starts a new one: dark columns 5, 6
        // and 9 give [5, 6] and [9, 9].
        if (!Runs.empty() && Runs.back().second == X - 1)
            Runs.back().second = X;
        else
            Runs.push_back({X, X});
    }
    return Runs;
}

TEST_F(PopupMenuTest, AnImageKeepsAGapBeforeTheCaption) {
    TImageList Images(nullptr);
    TBitmap Glyph(16, 16, pf24bit);
    Glyph.Canvas()->Brush()->SetColor(clBlack);
    Glyph.Canvas()->FillRect(Rect(0, 0, 16, 16));
    Images.Add(&Glyph, nullptr);
    Menu->SetImages(&Images);
    Menu->Items()->Items(0)->SetImageIndex(0);
    std::unique_ptr<TBitmap> Shot;
    TInputScript Close(TInputScript::imPosted, 100);
    Close.WaitFor(MenuShown).Call([&] {
        RECT R{};
        GetWindowRect(FindThreadMenu(), &R);
        Shot = CaptureScreen(Rect(R.left, R.top, R.right, R.bottom));
        EndMenu();
    });
    Close.Start();
    Menu->Popup(200, 200);
    ASSERT_TRUE(Close.Done());
    ASSERT_TRUE(Shot);
    // The image is the first dark run of the first item's row (the menu's upper half, inside
    // its frame), the caption's first letter the next one.
    const auto Runs = DarkRuns(*Shot, 3, Shot->Height() / 2 - 1);
    ASSERT_GE(Runs.size(), 2u);
    // The glyph is solid black and 16 wide, so a longer first run would mean that the caption
    // touches it.
    EXPECT_EQ(Runs[0].second - Runs[0].first + 1, 16);
    // Counts the clear columns between the two runs: an image ending at 25 and a letter starting
    // at 30 leave 30 - 25 - 1 = 4, just enough.
    EXPECT_GE(Runs[1].first - Runs[0].second - 1, 4);
    // Images ends with this test while the menu lives on until TearDown, so the two are separated
    // first.
    Menu->SetImages(nullptr);
}

// Alt with a letter of any script opens the menu bar's item marked with it: the system's own
// accelerator takes the character as typed, not a byte of it ('ф' is U+0444, whose low byte
// would be 'D').
class MenuBarTest : public FormTest {
protected:
    void SetUp() override {
        // The system keeps what it makes for the first menu bar a program tracks.
        static bool WarmedUp = false;
        // Runs once per process, on a form of its own that is gone before the fixture's setup
        // begins, so the system's one-time work is not done in the middle of a test.
        if (!WarmedUp) {
            WarmedUp = true;
            TForm First(nullptr);
            First.Show();
            OpenedBy(&First, 'D');
        }
        FormTest::SetUp();
    }
    // The top items of a menu bar of "&Файл" and "&Data" that a posted Alt+Char opens.
    static std::vector<std::string> OpenedBy(TForm* Target, WPARAM Char) {
        auto* Menu = new TMainMenu(Target);
        std::vector<std::string> Log;
        for (const std::string& Caption : {Utf8(u8"&Файл"), std::string("&Data")}) {
            TMenuItem* Top = NewItem(nullptr, Caption, &Log);
            Top->Add(NewItem(nullptr, "Item"));
            Menu->Items()->Add(Top);
        }
        Target->SetMenu(Menu);
        TInputScript Close(TInputScript::imPosted, 100);
        // The first Escape closes the opened submenu, the second leaves the menu bar.
        Close.WaitFor(MenuShown).Key(VK_ESCAPE).Key(VK_ESCAPE);
        Close.Start();
        // The W function carries the whole UTF-16 unit. Bit 29 of the last parameter tells the
        // system that Alt was down.
        PostMessageW(Target->Handle(), WM_SYSCHAR, Char, LPARAM{1} << 29);
        EXPECT_TRUE(Close.Run());
        Target->SetMenu(nullptr);
        // The items' handlers point to the local Log, so the menu is detached and deleted before
        // this function returns.
        delete Menu;
        return Log;
    }
};

TEST_F(MenuBarTest, AcceleratorsOfAnyScript) {
    // Both characters are given in lower case although the captions have capitals, so the match
    // has to ignore case in either script.
    EXPECT_EQ(OpenedBy(Form, 0x0444), std::vector<std::string>{Utf8(u8"&Файл")});
    EXPECT_EQ(OpenedBy(Form, 'd'), std::vector<std::string>{"&Data"});
}

#pragma once
// A shown form with a top dock and an edit that has the focus, and toolbars of every kind of
// button made from a pattern: what the keyboard and accessibility tests drive.
#include "FormFixture.h"
#include "KelCtls.h"
#include "KelTlbr.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TLog = std::vector<std::string>;

inline bool MenuGone() {
    return !MenuShown();
}

// The system keeps what it makes for the first floating bar's frame (its caption font): made
// once before the first leak check.
inline void WarmUpFloatingBar() {
    static const bool Done = [] {
        TForm Host(nullptr);
        Host.Show();
        auto* Bar = new TToolbarKel(&Host);
        Bar->SetParent(&Host);
        Bar->Show();
        PumpFor(20);
        return true;
    }();
    (void)Done;
}

class ButtonBarTest : public FormTest {
protected:
    TLog Log;
    TDockKel* Top = nullptr;
    TEdit* Field = nullptr;

    void SetUp() override {
        WarmUpFloatingBar();
        FormTest::SetUp();
        Top = new TDockKel(Form);
        Top->SetParent(Form);
        Field = MakeChild<TEdit>(Form, 10, 200, 100, 21);
        Field->SetFocus();
        PumpMessages();
    }
    void TearDown() override {
        if (MenuShown()) EndMenu();
        FormTest::TearDown();
    }

    // A bar with children from a pattern: P push button, S separator, H hidden button, D
    // disabled button, T toggle, G button of group 9, M drop-down, X split button, R
    // repeating, E flat edit. A button's caption is its letter and its place ("P0", "T4").
    TToolbarKel* MakeBar(const std::string& Pattern, TDockKel* Dock, int Row = 0) {
        auto* Bar = new TToolbarKel(Form);
        Bar->SetHideWhenInactive(false);
        Bar->SetCaption("Bar" + std::to_string(Form->ComponentCount()));
        for (std::size_t I = 0; I < Pattern.size(); ++I) {
            const char Kind = Pattern[I];
            const std::string Name = std::string(1, Kind) + std::to_string(I);
            if (Kind == 'S') {
                (new TToolbarSepKel(Form))->SetParent(Bar);
                continue;
            }
            if (Kind == 'E') {
                auto* Edit = new TEditKel(Form);
                Edit->SetWidth(50);
                Edit->SetParent(Bar);
                continue;
            }
            auto* B = new TToolbarButtonKel(Form);
            B->SetCaption(Name);
            B->SetDisplayMode(dmTextOnly);
            B->SetBounds(0, 0, 30, 22);
            B->OnClick = [this, Name](TObject*) { Log.push_back(Name); };
            if (Kind == 'H') B->SetVisible(false);
            if (Kind == 'D') B->SetEnabled(false);
            if (Kind == 'T') {
                B->SetGroupIndex(static_cast<int>(100 + I));
                B->SetAllowAllUp(true);
            }
            if (Kind == 'G') B->SetGroupIndex(9);
            if (Kind == 'M' || Kind == 'X') B->SetDropdownMenu(MakeMenu(Name));
            if (Kind == 'X') B->SetDropdownCombo(true);
            if (Kind == 'R') {
                B->SetRepeating(true);
                B->SetRepeatDelay(100);
                B->SetRepeatInterval(50);
            }
            B->SetParent(Bar);
        }
        Bar->SetDockRow(Row);
        if (Dock)
            Bar->SetDockedTo(Dock);
        else
            Bar->SetParent(Form);
        Bar->HandleNeeded();
        Bar->Show();
        PumpMessages();
        return Bar;
    }
    TPopupMenu* MakeMenu(const std::string& Name) {
        auto* Menu = new TPopupMenu(Form);
        auto* Item = new TMenuItem(Menu);
        Item->SetCaption("Item");
        Menu->Items()->Add(Item);
        Menu->OnPopup = [this, Name](TObject*) { Log.push_back(Name + " menu"); };
        return Menu;
    }
    static TToolbarButtonKel* ButtonAt(TToolbarKel* Bar, int Index) {
        return dynamic_cast<TToolbarButtonKel*>(Bar->ItemsInOrder().at(Index));
    }
    // The caption of the button the keyboard is on, "" when it is on none.
    static std::string Hot(TToolbarKel* Bar) {
        auto* B = dynamic_cast<TToolbarButtonKel*>(Bar->KeyboardItem());
        return B ? B->Caption() : "";
    }
    // Runs keys (down and up each) and pumps until they were handled.
    static void Keys(std::initializer_list<WORD> VirtualKeys) {
        TInputScript Script;
        for (WORD Key : VirtualKeys)
            Script.Key(Key);
        ASSERT_TRUE(Script.Run());
    }
    static void WithModifier(WORD Modifier, WORD Key) {
        TInputScript Script;
        Script.KeyDown(Modifier).Key(Key).KeyUp(Modifier);
        ASSERT_TRUE(Script.Run());
    }
    void EnterBars() {
        Keys({VK_F10});
        PumpMessages();
    }
};


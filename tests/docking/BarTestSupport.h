#pragma once
// Forms with docks on real windows, toolbars that log their events, and the buttons they hold.
#include "KelTlbr.h"
#include "vcl/Buttons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TLog = std::vector<std::string>;

inline std::string DockName(const TDockKel* Dock) {
    return Dock ? Dock->Name() : "float";
}

// A toolbar that logs its docking events, where its window is made, and how often a dock places
// it (bounds set by someone else while its own arrangement is not running).
class TLoggingBar : public TToolbarKel {
public:
    explicit TLoggingBar(TComponent* Owner, TLog* Log = nullptr) : TToolbarKel(Owner), Log(Log) {
        OnDockChanging = [this](TObject*) { Add("DockChanging"); };
        OnDockChangingEx = [this](TObject*, TDockKel* D) { Add("DockChangingEx " + DockName(D)); };
        OnRecreating = [this](TObject*) { Add("Recreating"); };
        OnDockChangingHidden = [this](TObject*, TDockKel* D) {
            Add("Hidden " + DockName(D) +
                (HandleAllocated() && IsWindowVisible(Handle()) ? " (seen)" : ""));
        };
        OnMove = [this](TObject*) { Add("Move"); };
        OnRecreated = [this](TObject*) { Add("Recreated"); };
        OnDockChanged = [this](TObject*) { Add("DockChanged"); };
    }
    TLog* Log;
    int Placements = 0;
    bool FailCreate = false;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override {
        if (State().BoundsLockCount > 0 && State().ArrangeControlsLockCount == 0) ++Placements;
        TToolbarKel::SetBounds(ALeft, ATop, AWidth, AHeight);
    }

protected:
    void CreateParams(TCreateParams& Params) override {
        TToolbarKel::CreateParams(Params);
        Add("Create " + DockName(DockedTo()));
    }
    void CreateWnd() override {
        if (FailCreate) throw Exception("no window here");
        TToolbarKel::CreateWnd();
    }

private:
    void Add(const std::string& Entry) {
        if (Log) Log->push_back(Entry);
    }
};

class BarTest : public ::testing::Test {
protected:
    TForm* Form = nullptr;
    TDockKel* Top = nullptr;
    TDockKel* Bottom = nullptr;
    TDockKel* Left = nullptr;

    void SetUp() override {
        Form = new TForm(nullptr);
        Form->SetBounds(100, 100, 500, 400);
        // The docks take the form's client width from its alignment, which needs the window.
        Form->HandleNeeded();
        Top = MakeDock("Top", dpTop);
        Bottom = MakeDock("Bottom", dpBottom);
        Left = MakeDock("Left", dpLeft);
    }
    void TearDown() override { delete Form; }

    TDockKel* MakeDock(const std::string& Name, TDockPosition Position) {
        auto* D = new TDockKel(Form);
        D->SetName(Name);
        D->SetParent(Form);
        D->SetPosition(Position);
        return D;
    }
    TSpeedButton* Button(TWinControl* Bar, int Width = 23, int Height = 22) {
        auto* B = new TSpeedButton(Form);
        B->SetBounds(0, 0, Width, Height);
        B->SetParent(Bar);
        return B;
    }
    TToolbarSepKel* Separator(TWinControl* Bar) {
        auto* S = new TToolbarSepKel(Form);
        S->SetParent(Bar);
        return S;
    }
    // A bar with one button, docked on Dock (nil: floating for the form), logging to Log.
    TLoggingBar* Bar(TDockKel* Dock, TLog* Log = nullptr, int Row = 0) {
        auto* B = new TLoggingBar(Form, Log);
        B->SetName("Bar" + std::to_string(Form->ComponentCount()));
        B->SetHideWhenInactive(false);
        Button(B);
        B->SetDockRow(Row);
        if (Dock)
            B->SetDockedTo(Dock);
        else
            B->SetParent(Form);
        return B;
    }
};

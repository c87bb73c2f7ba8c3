// The client-area tool window: the client size it keeps through docking, stretching and
// floating, sizing it by a corner, its saved size and its form text.
#include "KelTlwn.h"
#include "SizingTestSupport.h"
#include "vcl/IniFiles.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"

class ToolWindowClientTest : public SizingFixture {
protected:
    TToolWindowKel* Window(const std::string& Name, TDockKel* Dock = nullptr) {
        auto* W = new TToolWindowKel(Form);
        W->SetName(Name);
        W->SetHideWhenInactive(false);
        if (Dock)
            W->SetDockedTo(Dock);
        else
            W->SetParent(Form);
        PumpMessages();
        return W;
    }
    static TPoint ClientSize(const TControl* C) { return {C->ClientWidth(), C->ClientHeight()}; }
    static TPoint Stored(const TToolWindowKel* W) {
        return {W->StoredClientWidth(), W->StoredClientHeight()};
    }
};

TEST_F(ToolWindowClientTest, KeepsItsClientSizeDockedStretchedAndFloating) {
    // Border 4 x 4 and a caption of 15 around a 32 x 32 client area: 40 x 55.
    TPoint First{32, 32};
    AddFloatingNCAreaToSize({15, {4, 4}, {3, 3}}, TFrameOptions{}, First);
    EXPECT_EQ(First, (TPoint{40, 55}));
    // The window itself, with the system's caption height.
    TToolWindowKel* W = Window("Tools");
    ASSERT_EQ(W->GetFloatingBorderSize(), (TPoint{4, 4}));
    EXPECT_EQ(ClientSize(W), (TPoint{32, 32}));
    EXPECT_EQ(W->Width(), 40);
    EXPECT_EQ(W->Height(), 40 + GetSmallCaptionHeight());

    // On a left dock the row is as thick as the stored client width.
    W->SetDockedTo(Left);
    PumpMessages();
    int Thickness = 0;
    W->GetBarSize(Thickness, dtLeftRight);
    EXPECT_EQ(Thickness, 32);
    EXPECT_EQ(ClientSize(W), (TPoint{32, 32}));

    // A thicker neighbour in the row stretches it; the stored size stays.
    TToolWindowKel* Wide = Window("Wide", Left);
    Wide->SetDockRow(W->DockRow());
    Wide->SetClientAreaSize(70, 40);
    PumpMessages();
    EXPECT_EQ(W->ClientWidth(), 70);
    EXPECT_EQ(Stored(W), (TPoint{32, 32}));

    // Floating again, and an explicit size that follows through the next dock.
    W->SetDockedTo(nullptr);
    PumpMessages();
    EXPECT_EQ(ClientSize(W), (TPoint{32, 32}));
    W->SetClientAreaWidth(100);
    EXPECT_EQ(ClientSize(W), (TPoint{100, 32}));
    EXPECT_EQ(W->ClientAreaWidth(), 100);
    W->SetClientAreaHeight(60);
    EXPECT_EQ(ClientSize(W), (TPoint{100, 60}));
    W->SetDockedTo(Top);
    PumpMessages();
    EXPECT_EQ(ClientSize(W), (TPoint{100, 60}));
    W->SetDockedTo(nullptr);
    PumpMessages();
    EXPECT_EQ(ClientSize(W), (TPoint{100, 60}));
}

TEST_F(ToolWindowClientTest, CornerSizingFollowsTheMouseAndStopsAtTheMinimum) {
    TToolWindowKel* W = Window("Tools");
    auto* Memo = new TMemo(Form);
    Memo->SetParent(W);
    Memo->SetAlign(alClient);
    W->SetClientAreaSize(120, 80);
    W->SetBounds(250, 200, W->Width(), W->Height());
    PumpMessages();

    ASSERT_TRUE(Drag(GripPoint(W, twshBottomRight), {{30, 20}}));
    EXPECT_EQ(ClientSize(W), (TPoint{150, 100}));
    EXPECT_EQ(Stored(W), (TPoint{150, 100}));
    // The class library aligns the children.
    EXPECT_EQ(Memo->BoundsRect(), (TRect{0, 0, 150, 100}));

    // Far past the minimum from the top-left corner: 32 x 32 client plus the frame, with the
    // bottom-right corner where it was.
    const TRect Was = WindowRect(W);
    ASSERT_TRUE(Drag(GripPoint(W, twshTopLeft), {{200, 200}}));
    EXPECT_EQ(ClientSize(W), (TPoint{32, 32}));
    EXPECT_EQ(WindowRect(W).BottomRight(), Was.BottomRight());

    // A larger minimum applies at the next sizing.
    W->SetMinClientWidth(60);
    W->SetMinClientHeight(50);
    ASSERT_TRUE(Drag(GripPoint(W, twshBottomRight), {{-20, -20}}));
    EXPECT_EQ(ClientSize(W), (TPoint{60, 50}));
}

TEST_F(ToolWindowClientTest, TheClientSizeIsSavedAndReadOnlyWhenResizable) {
    TToolWindowKel* W = Window("Tools");
    W->SetClientAreaSize(90, 70);
    const std::string File = GetTempDirectory() + "kel-toolwindow-test.ini";
    DeleteFile(File);
    struct Case {
        const char* Name;
        bool Resizable;
        TPoint Saved;
        TPoint Expected;
    };
    const Case Cases[] = {
        {"resizable", true, {90, 70}, {90, 70}},
        {"not resizable: written, not read", false, {90, 70}, {50, 40}},
        {"sizes no save writes are brought into range", true, {-30, 99999}, {0, 32767}},
    };
    for (const Case& C : Cases) {
        W->SetClientAreaSize(90, 70);
        W->SetResizable(C.Resizable);
        IniSaveToolbarPositions(Form, File, "");
        {
            TIniFile Ini(File);
            EXPECT_EQ(Ini.ReadInteger("Tools", "ClientWidth", -1), 90) << C.Name;
            EXPECT_EQ(Ini.ReadInteger("Tools", "ClientHeight", -1), 70) << C.Name;
            Ini.WriteInteger("Tools", "ClientWidth", C.Saved.X);
            Ini.WriteInteger("Tools", "ClientHeight", C.Saved.Y);
        }
        W->SetClientAreaSize(50, 40);
        IniLoadToolbarPositions(Form, File, "");
        PumpMessages();
        EXPECT_EQ(Stored(W), C.Expected) << C.Name;
    }
    DeleteFile(File);
}

TEST_F(ToolWindowClientTest, FormTextHoldsTheClientSizeAndTheChangedMinimum) {
    TToolWindowKel* W = Window("Tools");
    W->SetClientAreaSize(80, 60);
    W->SetMinClientWidth(50);
    W->SetResizable(false);
    const std::string Text = ComponentToObjectText(W);
    for (const char* Line : {"ClientAreaWidth = 80", "ClientAreaHeight = 60", "MinClientWidth = 50",
                             "Resizable = False"})
        EXPECT_NE(Text.find(Line), std::string::npos) << Line << "\n" << Text;
    EXPECT_EQ(Text.find("MinClientHeight"), std::string::npos) << Text;

    // Read back under another name, beside the original on the same form.
    const std::size_t Name = Text.find("Tools");
    auto* Copy = dynamic_cast<TToolWindowKel*>(
        ObjectTextToChild(Text.substr(0, Name) + "Copy" + Text.substr(Name + 5), Form, Form));
    ASSERT_NE(Copy, nullptr);
    EXPECT_EQ(Copy->MinClientWidth(), 50);
    EXPECT_EQ(Copy->MinClientHeight(), 32);
    EXPECT_FALSE(Copy->Resizable());
    EXPECT_EQ(Stored(Copy), (TPoint{80, 60}));
}

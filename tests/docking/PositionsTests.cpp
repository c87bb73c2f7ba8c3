// Saving and restoring bar layouts: round trips through a real INI file and the registry, and
// stored entries that no save could have written.
#include "BarTestSupport.h"
#include "KelCnst.h"
#include "LanguageTexts.h"
#include "vcl/IniFiles.h"
#include "vcl/Registry.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <map>

namespace {

// Entries in memory, as text, the way both real stores keep them.
struct TStore {
    // Keyed by bar and entry name together, so one store holds several bars side by side. An entry
    // set twice keeps the later value.
    std::map<std::pair<std::string, std::string>, std::string> Entries;

    void Set(const std::string& Bar, const std::string& Entry, const std::string& Value) {
        Entries[{Bar, Entry}] = Value;
    }
    // The marker for an absent entry differs from an empty string, so a test can tell an entry
    // saved as "" from one that was not saved.
    std::string Get(const std::string& Bar, const std::string& Entry) const {
        auto It = Entries.find({Bar, Entry});
        return It == Entries.end() ? "(missing)" : It->second;
    }
    // The load and save routines hand their context pointer back to these callbacks untyped.
    // Whatever is passed with them must therefore be the address of a TStore.
    static TStore& Of(void* Context) { return *static_cast<TStore*>(Context); }
    // Text that is no number gives Default, just as a missing entry does. With Rev stored as
    // "three", the loader sees the same value as with no Rev.
    static int ReadInt(const std::string& Bar, const std::string& Entry, int Default, void* C) {
        auto It = Of(C).Entries.find({Bar, Entry});
        return It == Of(C).Entries.end() ? Default : StrToIntDef(It->second, Default);
    }
    static std::string ReadString(const std::string& Bar, const std::string& Entry,
                                  const std::string& Default, void* C) {
        auto It = Of(C).Entries.find({Bar, Entry});
        return It == Of(C).Entries.end() ? Default : It->second;
    }
    static void WriteInt(const std::string& Bar, const std::string& Entry, int Value, void* C) {
        Of(C).Set(Bar, Entry, IntToStr(Value));
    }
    static void WriteString(const std::string& Bar, const std::string& Entry,
                            const std::string& Value, void* C) {
        Of(C).Set(Bar, Entry, Value);
    }
};

// What a round trip must restore for one bar. Docks are compared by address, so renaming a dock
// does not change a place.
struct TPlace {
    TDockKel* Dock;
    int Row;
    int Pos;
    TPoint Float;
    bool Visible;
    bool operator==(const TPlace&) const = default;
};

// Googletest finds this operator through TPlace's namespace and prints places with it when a
// comparison fails, instead of raw bytes.
std::ostream& operator<<(std::ostream& Out, const TPlace& P) {
    return Out << DockName(P.Dock) << " row " << P.Row << " pos " << P.Pos << " float " << P.Float.X
               << "," << P.Float.Y << (P.Visible ? " visible" : " hidden");
}

// A docked bar gets a zero float position, so a leftover position from earlier floating cannot
// make two equal docked places differ.
TPlace PlaceOf(const TCustomToolWindowKel* B) {
    return {B->DockedTo(), B->DockRow(), B->DockPos(),
            B->IsDocked() ? TPoint{} : B->FloatPosition(), B->Visible()};
}

} // namespace

class PositionsTest : public BarTest {
protected:
    TDockKel* Right = nullptr;
    std::vector<TLoggingBar*> Bars;

    void SetUp() override {
        BarTest::SetUp();
        Right = MakeDock("Right", dpRight);
        Form->Show();
    }
    // Bars on four docks, two rows on the top one, one floating and one hidden.
    void MakeLayout() {
        // Tests pick bars by index: 0 and 1 share the first row on Top, 2 is in Top's second row,
        // 3 is on Bottom, 4 on Left, 5 on Right, 6 floats and 7 is the hidden one on Left. Keep
        // this order when adding bars.
        Bars = {Bar(Top),  Bar(Top),   Bar(Top, nullptr, 1), Bar(Bottom),
                Bar(Left), Bar(Right), Bar(nullptr),         Bar(Left)};
        Bars[1]->SetDockPos(80);
        Bars[6]->SetBounds(300, 250, Bars[6]->Width(), Bars[6]->Height());
        // Gives the floating bar a known last dock, which a save must store beside the floating
        // state.
        Bars[6]->SetLastDock(Bottom);
        Bars[7]->SetVisible(false);
    }
    // Places come in the order of Bars, so two results can be compared as whole vectors as long as
    // Bars itself is unchanged.
    std::vector<TPlace> Places() const {
        std::vector<TPlace> Result;
        for (const TLoggingBar* B : Bars)
            Result.push_back(PlaceOf(B));
        return Result;
    }
    // Moves every bar somewhere else, so that loading has to put each back.
    void Scramble() {
        // Bars on Bottom go to Top and the others, the floating one included, go to Bottom. The
        // hidden bar is shown too, so its visibility also has to come back from the store.
        for (TLoggingBar* B : Bars) {
            B->SetVisible(true);
            B->SetDockedTo(B->DockedTo() == Bottom ? Top : Bottom);
        }
    }
};

TEST_F(PositionsTest, IniRoundTripPutsEveryBarBack) {
    MakeLayout();
    const std::vector<TPlace> Saved = Places();
    const std::string File = GetTempDirectory() + "kel-layout-test.ini";
    // A file left by an earlier run could supply entries that this save failed to write.
    DeleteFile(File);
    IniSaveToolbarPositions(Form, File, "Layout.");
    // The prefix and the bar's name are joined as they stand to form the section, so the dot has
    // to be part of the prefix. A floating bar has "+" where a docked one has its dock's name.
    TIniFile Ini(File);
    EXPECT_EQ(Ini.ReadString("Layout." + Bars[0]->Name(), "DockedTo", ""), "Top");
    EXPECT_EQ(Ini.ReadString("Layout." + Bars[6]->Name(), "DockedTo", ""), "+");
    EXPECT_EQ(Ini.ReadString("Layout." + Bars[6]->Name(), "LastDock", ""), "Bottom");
    // The default of -1 keeps a missing entry from passing as a stored 0.
    EXPECT_EQ(Ini.ReadInteger("Layout." + Bars[7]->Name(), "Visible", -1), 0);
    EXPECT_EQ(Ini.ReadInteger("Layout." + Bars[2]->Name(), "Rev", -1), 3);

    Scramble();
    // Scramble has placed the bars as well, so the counts start again here and cover the load
    // alone.
    for (TLoggingBar* B : Bars)
        B->Placements = 0;
    IniLoadToolbarPositions(Form, File, "Layout.");
    EXPECT_EQ(Places(), Saved);
    // TPlace does not hold the last dock, so comparing places would not notice its loss.
    EXPECT_EQ(Bars[6]->LastDock(), Bottom);
    // Every dock arranged once, after all its bars were placed.
    EXPECT_EQ(Bars[0]->Placements, 1);
    // Bars 0 and 2 are both on Top. Had the dock been arranged again after each bar it received,
    // their counts would be above 1.
    EXPECT_EQ(Bars[2]->Placements, 1);
    // A lock count left above zero would mean that the load did not undo its own locking of that
    // dock.
    for (TDockKel* D : {Top, Bottom, Left, Right})
        EXPECT_EQ(D->State().ArrangeLockCount, 0);
    DeleteFile(File);
}

TEST_F(PositionsTest, RegistryRoundTripAndAMissingKey) {
    const std::string Key = "Software\\KelTests\\Layout";
    TRegistry Reg;
    // The leading backslash makes the path start at the registry's root key for TRegistry. The
    // save and load routines are given the same path without it. Deleting first makes sure that
    // the next load really meets a missing key.
    Reg.DeleteKey("\\" + Key);
    MakeLayout();
    const std::vector<TPlace> Saved = Places();

    // Loading from a key that is not there makes it and changes nothing.
    RegLoadToolbarPositions(Form, Key);
    EXPECT_EQ(Places(), Saved);
    EXPECT_TRUE(Reg.KeyExists("\\" + Key));

    RegSaveToolbarPositions(Form, Key);
    EXPECT_TRUE(Reg.KeyExists("\\" + Key + "\\" + Bars[3]->Name()));
    Scramble();
    // The plain save is read back through the variant that takes a root key, which shows that both
    // work under HKEY_CURRENT_USER.
    RegLoadToolbarPositionsEx(Form, HKEY_CURRENT_USER, Key);
    EXPECT_EQ(Places(), Saved);
    Reg.DeleteKey("\\" + Key);
}

// Each case puts its entries in a fresh store, loads them over a bar on Bottom and checks where
// the bar ends up. Refused entries leave it on Bottom, while a usable dock with an odd row or
// position still moves it to Top.
TEST_F(PositionsTest, StoredEntriesNoSaveWouldWriteLeaveBarsInASoundPlace) {
    const TRect Work = WorkAreaOfPoint({0, 0});
    struct Case {
        const char* Name;
        std::map<std::string, std::string> Entries;
        TDockKel* Dock; // where the bar ends up; Bottom is where it starts
        int Row;
        bool OnWorkArea; // floating, and lying on the work area
    };
    // Out-of-range rows are brought into range: 10000 and the largest integer both end as row 1,
    // since Top has just one row in use, and -5 ends as row 0. Unreadable row text falls back to
    // row 0.
    const Case Cases[] = {
        {"unknown dock", {{"Rev", "3"}, {"DockedTo", "Nowhere"}}, Bottom, 0, false},
        {"dock name in other case", {{"Rev", "3"}, {"DockedTo", "top"}}, Bottom, 0, false},
        {"revision 1", {{"Rev", "1"}, {"DockedTo", "Top"}}, Bottom, 0, false},
        {"revision 99", {{"Rev", "99"}, {"DockedTo", "Top"}}, Bottom, 0, false},
        {"no revision", {{"DockedTo", "Top"}}, Bottom, 0, false},
        {"text for a number", {{"Rev", "three"}, {"DockedTo", "Top"}}, Bottom, 0, false},
        {"row 10000", {{"Rev", "3"}, {"DockedTo", "Top"}, {"DockRow", "10000"}}, Top, 1, false},
        {"row of the largest integer",
         {{"Rev", "3"}, {"DockedTo", "Top"}, {"DockRow", "2147483647"}},
         Top,
         1,
         false},
        {"negative row", {{"Rev", "3"}, {"DockedTo", "Top"}, {"DockRow", "-5"}}, Top, 0, false},
        {"negative position",
         {{"Rev", "3"}, {"DockedTo", "Top"}, {"DockPos", "-2147483648"}},
         Top,
         0,
         false},
        {"text for a row", {{"Rev", "3"}, {"DockedTo", "Top"}, {"DockRow", "x1"}}, Top, 0, false},
        {"floating off every monitor",
         {{"Rev", "3"}, {"DockedTo", "+"}, {"FloatLeft", "5000"}, {"FloatTop", "5000"}},
         nullptr,
         0,
         true},
        {"floating at the integer limits",
         {{"Rev", "2"},
          {"DockedTo", "+"},
          {"FloatLeft", "2147483647"},
          {"FloatTop", "-2147483648"}},
         nullptr,
         0,
         true},
    };
    for (const Case& C : Cases) {
        // Holds row 0 of Top, so that a row number far too large has a next row, 1, to land in. It
        // has no entries in the store and so stays put.
        TLoggingBar* Witness = Bar(Top);
        TLoggingBar* B = Bar(Bottom);
        TStore Store;
        // These calls use no prefix, so the bar's bare name is the section.
        for (const auto& [Entry, Value] : C.Entries)
            Store.Set(B->Name(), Entry, Value);
        EXPECT_NO_THROW(
            CustomLoadToolbarPositions(Form, TStore::ReadInt, TStore::ReadString, &Store))
            << C.Name;
        EXPECT_EQ(B->DockedTo(), C.Dock) << C.Name;
        if (C.Dock) {
            EXPECT_EQ(B->DockRow(), C.Row) << C.Name;
            EXPECT_GE(B->DockPos(), 0) << C.Name;
            // A loose bound that needs no knowledge of the dock's direction: it catches a bar
            // thrown far outside, not one a few pixels off.
            EXPECT_LT(B->Top() + B->Left(), C.Dock->Width() + C.Dock->Height()) << C.Name;
        }
        if (C.OnWorkArea) {
            // Without a float parent the rectangle stays empty, so bounds relative to a dock are
            // not mistaken for screen coordinates.
            const TRect R = B->FloatParent() ? B->BoundsRect() : TRect{};
            EXPECT_TRUE(R.Intersects(Work)) << C.Name << ": " << R.Left << "," << R.Top;
        }
        // Both bars go before the next case, because the expected rows count on Top and Bottom
        // starting without bars from the last one.
        delete B;
        delete Witness;
    }
}

TEST_F(PositionsTest, PartlyVisibleFloatStaysAndRevisionTwoIgnoresLastDock) {
    TLoggingBar* B = Bar(nullptr);
    TStore Store;
    const TRect Work = WorkAreaOfPoint({0, 0});
    // Leaves a strip ten pixels wide on the work area; with a right edge at 1920 the bar starts at
    // 1910. That is enough for the stored position to be kept as it is.
    const int X = Work.Right - 10;
    Store.Entries = {{{B->Name(), "Rev"}, "2"},
                     {{B->Name(), "DockedTo"}, "+"},
                     {{B->Name(), "LastDock"}, "Left"},
                     {{B->Name(), "FloatLeft"}, IntToStr(X)},
                     {{B->Name(), "FloatTop"}, "40"}};
    CustomLoadToolbarPositions(Form, TStore::ReadInt, TStore::ReadString, &Store);
    EXPECT_EQ(B->Left(), X);
    EXPECT_EQ(B->Top(), 40);
    EXPECT_NE(B->LastDock(), Left);

    // Nothing but the revision changes between the two loads, so the last dock now being taken
    // over is due to it alone.
    Store.Set(B->Name(), "Rev", "3");
    CustomLoadToolbarPositions(Form, TStore::ReadInt, TStore::ReadString, &Store);
    EXPECT_EQ(B->LastDock(), Left);
}

TEST_F(PositionsTest, DockWithoutDraggingKeepsItsBarsAndRestoresOnlyVisibility) {
    TLoggingBar* B = Bar(Left);
    Left->SetAllowDrag(false);
    TStore Store;
    CustomSaveToolbarPositions(Form, TStore::WriteInt, TStore::WriteString, &Store);
    // The entry is written but empty. Get would return "(missing)" had the save skipped it.
    EXPECT_EQ(Store.Get(B->Name(), "DockedTo"), "");
    Store.Set(B->Name(), "Visible", "0");
    // Row 3 must be ignored along with the dock, while Visible from the same section is applied.
    Store.Set(B->Name(), "DockRow", "3");
    CustomLoadToolbarPositions(Form, TStore::ReadInt, TStore::ReadString, &Store);
    EXPECT_FALSE(B->Visible());
    EXPECT_EQ(B->DockedTo(), Left);
    EXPECT_EQ(B->DockRow(), 0);

    // A dock that allows dragging is named by DockedTo, but not a dock that does not.
    Left->SetAllowDrag(true);
    // Left allows dragging again by now, so Top's own setting is all that can keep the bar from
    // moving there.
    Store.Set(B->Name(), "DockedTo", "Top");
    Top->SetAllowDrag(false);
    CustomLoadToolbarPositions(Form, TStore::ReadInt, TStore::ReadString, &Store);
    EXPECT_EQ(B->DockedTo(), Left);
}

TEST_F(PositionsTest, NamesMissingOnBarOrDockAreErrorsAndDocksAreReleased) {
    TLoggingBar* First = Bar(Top);
    TLoggingBar* Unnamed = Bar(Top);
    // The nameless bar comes after First on the same dock, so the save has already written First
    // when it fails.
    Unnamed->SetName("");
    TStore Store;
    try {
        CustomSaveToolbarPositions(Form, TStore::WriteInt, TStore::WriteString, &Store);
        ADD_FAILURE() << "saved a bar without a name";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), SKelToolwinNameNotSet);
    }
    // The bars before it were written.
    EXPECT_EQ(Store.Get(First->Name(), "Rev"), "3");

    // Points First at another dock, so that the coming load has moved something by the time it
    // reaches the nameless bar.
    Store.Set(First->Name(), "DockedTo", "Bottom");
    EXPECT_THROW(CustomLoadToolbarPositions(Form, TStore::ReadInt, TStore::ReadString, &Store),
                 Exception);
    // The exception leaves the load halfway, yet the docks must not stay locked, or they would no
    // longer arrange their bars.
    for (TDockKel* D : {Top, Bottom, Left})
        EXPECT_EQ(D->State().ArrangeLockCount, 0);
    // A failed load is not rolled back: bars placed before the error keep their new places.
    EXPECT_EQ(First->DockedTo(), Bottom);

    // With the nameless bar gone, the dock's empty name is the one error left. First is on Bottom
    // since the load, so saving it needs that name.
    delete Unnamed;
    Bottom->SetName("");
    try {
        CustomSaveToolbarPositions(Form, TStore::WriteInt, TStore::WriteString, &Store);
        ADD_FAILURE() << "saved a bar on a dock without a name";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), SKelToolwinDockedToNameNotSet);
    }
}

// Bars, docks and the layout's section named in any language, through both stores. Names are
// identifiers: the texts' blanks become '_'.
TEST_F(PositionsTest, NamesInAnyLanguageGoRoundThroughIniFilesAndTheRegistry) {
    MakeLayout();
    const std::string File = GetTempDirectory() + "kel-layout-languages.ini";
    for (const TLanguageText& T : LanguageTexts()) {
        std::string Name = T.Text;
        std::replace(Name.begin(), Name.end(), ' ', '_');
        // The index keeps names apart within one language, for two bars with the same name would
        // share a section.
        for (std::size_t I = 0; I < Bars.size(); ++I)
            Bars[I]->SetName(Name + std::to_string(I));
        Bottom->SetName(Name + "Dock");
        const std::vector<TPlace> Saved = Places();

        DeleteFile(File);
        // The prefix keeps the text's blanks, unlike the bar names, so section names with spaces
        // are covered as well.
        IniSaveToolbarPositions(Form, File, T.Text + ".");
        // UTF-16 with its mark, which the profile functions read on any system.
        std::ifstream Raw(File, std::ios::binary);
        // Read as binary, the first two bytes are FF FE, the mark of little-endian UTF-16. get()
        // returns an int, so 0xFF compares as 255 and not as a negative char.
        EXPECT_EQ(Raw.get(), 0xFF) << T.Script;
        EXPECT_EQ(Raw.get(), 0xFE) << T.Script;
        // Closed before the file is opened by others and deleted in the next turn, which an open
        // handle could block.
        Raw.close();
        TIniFile Ini(File);
        EXPECT_EQ(Ini.ReadString(T.Text + "." + Bars[3]->Name(), "DockedTo", ""), Name + "Dock")
            << T.Script;
        Scramble();
        IniLoadToolbarPositions(Form, File, T.Text + ".");
        EXPECT_EQ(Places(), Saved) << T.Script;

        const std::string Key = "Software\\KelTests\\" + T.Text;
        TRegistry Reg;
        // Clears what a broken-off run may have left under this language's key.
        Reg.DeleteKey("\\" + Key);
        RegSaveToolbarPositions(Form, Key);
        EXPECT_TRUE(Reg.KeyExists("\\" + Key + "\\" + Bars[3]->Name())) << T.Script;
        Scramble();
        RegLoadToolbarPositions(Form, Key);
        EXPECT_EQ(Places(), Saved) << T.Script;
        Reg.DeleteKey("\\" + Key);
    }
    DeleteFile(File);
}

// A layout that a program in the system's code page saved (here 1252, with its accented
// section) reads in a UTF-8 program as it was written, and stays readable once written to.
TEST_F(PositionsTest, AnOldFileInTheSystemCodePageStillReads) {
    MakeLayout();
    Bars[6]->SetName("Floating");
    const std::string File = GetTempDirectory() + "kel-layout-old.ini";
    {
        // Binary mode keeps the line ends as written, and the inner block closes the stream before
        // the load reads the file. Byte E9 is é in code page 1252; the dot after it ends the hex
        // escape.
        std::ofstream Old(File, std::ios::binary);
        Old << "[Caf\xE9.Floating]\r\nRev=3\r\nVisible=1\r\nDockedTo=Bottom\r\nDockRow=0\r\n"
               "DockPos=0\r\n";
    }
    IniLoadToolbarPositions(Form, File, Utf8(u8"Café."));
    EXPECT_EQ(Bars[6]->DockedTo(), Bottom);
    // Moves the bar from Bottom to Top, so the entry read back below must be the newly saved one
    // and not the "Bottom" the file began with.
    Scramble();
    IniSaveToolbarPositions(Form, File, Utf8(u8"Café."));
    TIniFile Ini(File);
    EXPECT_EQ(Ini.ReadString(Utf8(u8"Café.Floating"), "DockedTo", ""), DockName(Bars[6]->DockedTo()));
    DeleteFile(File);
}

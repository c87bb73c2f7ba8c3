/*
 * Tests settings storage in INI files and in the registry. The INI tests write through one
 * TIniFile and read through another or from the raw file, to show that the data reached the disk.
 * The registry tests share a fixture that gives each its own key under HKEY_CURRENT_USER, and they
 * check the typed access of TRegistry and the section view that TRegIniFile puts over subkeys. The
 * two families treat bad data differently: the section readers return the caller's default, while
 * TRegistry raises.
 */
#include "IoSupport.h"
#include "LanguageTexts.h"
#include "vcl/IniFiles.h"
#include "vcl/Registry.h"

#include <gtest/gtest.h>

TEST(IniFile, RoundTrip) {
    TTempFolder Dir;
    std::string Name = Dir / "settings.ini";
    {
        TIniFile Ini(Name);
        EXPECT_EQ(Ini.FileName(), Name);
        Ini.WriteString("Bar1", "DockedTo", "TopDock");
        Ini.WriteInteger("Bar1", "DockRow", 2);
        Ini.WriteInteger("Bar1", "FloatLeft", -40);
        Ini.WriteBool("Bar1", "Visible", false);
        Ini.WriteString("Bar2", "Rev", "1");
        // Flushes what was written, so that the raw read of the file below sees it.
        Ini.UpdateFile();
    }
    std::string Text = ReadTextFile(Name);
    EXPECT_NE(Text.find("[Bar1]"), std::string::npos) << Text;
    EXPECT_NE(Text.find("DockRow=2"), std::string::npos) << Text;

    TIniFile Ini(Name);
    EXPECT_EQ(Ini.ReadString("bar1", "dockedto", ""), "TopDock"); // case does not matter
    EXPECT_EQ(Ini.ReadInteger("Bar1", "DockRow", 0), 2);
    EXPECT_EQ(Ini.ReadInteger("Bar1", "FloatLeft", 0), -40);
    EXPECT_FALSE(Ini.ReadBool("Bar1", "Visible", true));
    EXPECT_EQ(Ini.ReadString("Bar1", "Missing", "dflt"), "dflt");
    // Text that is no number gives the default, just as an absent key does, so a caller cannot
    // tell the two apart.
    EXPECT_EQ(Ini.ReadInteger("Bar1", "DockedTo", 7), 7); // not a number
    EXPECT_EQ(Ini.ReadInteger("Nowhere", "X", 9), 9);
    EXPECT_TRUE(Ini.ReadBool("Nowhere", "X", true));

    // One list serves all the queries: each fills it afresh, so no names from the call before
    // remain.
    TStringList L;
    Ini.ReadSections(&L);
    EXPECT_EQ(Items(L), (V{"Bar1", "Bar2"}));
    Ini.ReadSection("Bar1", &L);
    EXPECT_EQ(Items(L), (V{"DockedTo", "DockRow", "FloatLeft", "Visible"}));
    Ini.ReadSectionValues("Bar1", &L);
    // Booleans are stored as digits, so false appears as 0 here and not as a word.
    EXPECT_EQ(Items(L), (V{"DockedTo=TopDock", "DockRow=2", "FloatLeft=-40", "Visible=0"}));
    EXPECT_TRUE(Ini.SectionExists("Bar2"));
    EXPECT_FALSE(Ini.SectionExists("Bar3"));
    EXPECT_TRUE(Ini.ValueExists("Bar1", "dockrow"));
    EXPECT_FALSE(Ini.ValueExists("Bar1", "Width"));

    Ini.DeleteKey("Bar1", "DockRow");
    EXPECT_FALSE(Ini.ValueExists("Bar1", "DockRow"));
    Ini.EraseSection("Bar2");
    Ini.ReadSections(&L);
    EXPECT_EQ(Items(L), (V{"Bar1"}));
    Ini.UpdateFile();
    EXPECT_EQ(ReadTextFile(Name).find("Bar2"), std::string::npos);
}

TEST(IniFile, ReadsAHandWrittenFile) {
    TTempFolder Dir;
    WriteTextFile(Dir / "hand.ini",
                  "; comment\r\n[Main]\r\n  Width = 640 \r\nTitle=\"quoted text\"\r\n"
                  "Hex=$10\r\nnovalue\r\n[Empty]\r\n");
    TIniFile Ini(Dir / "hand.ini");
    EXPECT_EQ(Ini.ReadInteger("Main", "Width", 0), 640); // blanks around key and value go
    // One pair of enclosing quotes is removed when reading.
    EXPECT_EQ(Ini.ReadString("Main", "Title", ""), "quoted text");
    // A leading $ marks hexadecimal, so $10 reads as 16.
    EXPECT_EQ(Ini.ReadInteger("Main", "Hex", 0), 16);
    TStringList L;
    Ini.ReadSections(&L);
    EXPECT_EQ(Items(L), (V{"Main", "Empty"}));
    // A header without keys is listed by ReadSections, yet SectionExists wants at least one entry
    // and says no.
    EXPECT_FALSE(Ini.SectionExists("Empty"));
}

// Sections, keys and values in any language: the file turns into UTF-16 when the first of them
// is written, keeps what it held in ASCII, and reads every one back.
TEST(IniFile, TextInAnyLanguage) {
    TTempFolder Dir;
    std::string Name = Dir / "languages.ini";
    {
        TIniFile Ini(Name);
        Ini.WriteString("Plain", "Key", "ascii");
        Ini.UpdateFile();
    }
    EXPECT_EQ(ReadTextFile(Name).substr(0, 7), "[Plain]") << "ASCII alone stays as it was";
    {
        TIniFile Ini(Name);
        // The section, the key and the value all carry the foreign text, and the value has an "="
        // of its own, so the line must be split at the first one after the key.
        for (const TLanguageText& T : LanguageTexts())
            Ini.WriteString(T.Text, T.Text + "Key", T.Text + "=" + T.Text);
        Ini.UpdateFile();
    }
    // FF FE is the byte order mark of little-endian UTF-16. The check on the Plain section below
    // shows that the earlier ASCII content was carried over.
    EXPECT_EQ(ReadTextFile(Name).substr(0, 2), "\xFF\xFE");
    TIniFile Ini(Name);
    EXPECT_EQ(Ini.ReadString("Plain", "Key", ""), "ascii");
    TStringList Sections;
    Ini.ReadSections(&Sections);
    // One section for each language, plus Plain.
    EXPECT_EQ(Sections.Count(), static_cast<int>(LanguageTexts().size()) + 1);
    for (const TLanguageText& T : LanguageTexts()) {
        EXPECT_EQ(Ini.ReadString(T.Text, T.Text + "Key", ""), T.Text + "=" + T.Text) << T.Script;
        EXPECT_GE(Sections.IndexOf(T.Text), 0) << T.Script;
    }
}

TEST(IniFile, LongValuesAndMissingFiles) {
    TTempFolder Dir;
    TIniFile Ini(Dir / "long.ini");
    EXPECT_EQ(Ini.ReadString("S", "K", "none"), "none"); // no file yet
    // Long enough that a reader with a modest fixed buffer would cut it short.
    std::string Long(5000, 'x');
    Ini.WriteString("S", "K", Long);
    EXPECT_EQ(Ini.ReadString("S", "K", ""), Long);
    // Naming a file in a folder that does not exist is no error yet; the first write raises it.
    TIniFile Nowhere(Dir / "no\\such\\folder\\x.ini");
    try {
        Nowhere.WriteString("S", "K", "v");
        FAIL();
    } catch (const EIniFileException& E) {
        // The / binds tighter than the +, so the path is joined first and then appended to the
        // message.
        EXPECT_EQ(E.Message(), "Unable to write to " + Dir / "no\\such\\folder\\x.ini");
    }
}

// Every registry test works below its own key in HKCU and deletes it afterwards.
class RegistryTest : public ::testing::Test {
protected:
    std::string Key;
    void SetUp() override {
        // The test name keeps tests apart and the process id keeps parallel runs apart, so none
        // deletes another's key.
        Key = Format("Software\\KelOrvoTests\\%s_%d",
                     {::testing::UnitTest::GetInstance()->current_test_info()->name(),
                      static_cast<int>(GetCurrentProcessId())});
    }
    void TearDown() override {
        TRegistry R;
        // The leading backslash makes the path absolute, counted from the root key and not from an
        // open key.
        R.DeleteKey("\\" + Key);
        R.DeleteKey("\\Software\\KelOrvoTests"); // fails while other runs still use it
        EXPECT_FALSE(R.KeyExists("\\" + Key));
    }
};

TEST_F(RegistryTest, ValuesRoundTrip) {
    {
        TRegistry R;
        EXPECT_EQ(R.RootKey(), HKEY_CURRENT_USER);
        // The second argument says whether to create the key; with false an absent key gives a
        // plain false and no exception.
        EXPECT_FALSE(R.OpenKey(Key, false)); // not there yet
        ASSERT_TRUE(R.OpenKey(Key, true));
        EXPECT_EQ(R.CurrentPath(), Key);
        R.WriteString("Name", "Kel");
        R.WriteInteger("Count", -3);
        R.WriteBool("Flag", true);
        std::uint8_t Bytes[3] = {1, 0, 255};
        R.WriteBinaryData("Blob", Bytes, 3);
        R.SetLazyWrite(false);
        R.CloseKey();
        EXPECT_EQ(R.CurrentPath(), "");
    }
    TRegistry R;
    ASSERT_TRUE(R.OpenKeyReadOnly(Key));
    EXPECT_EQ(R.ReadString("Name"), "Kel");
    EXPECT_EQ(R.ReadInteger("Count"), -3);
    EXPECT_TRUE(R.ReadBool("Flag"));
    std::uint8_t Bytes[8] = {};
    // The result is the number of bytes stored, 3, and not the room in the buffer, 8.
    EXPECT_EQ(R.ReadBinaryData("Blob", Bytes, 8), 3);
    EXPECT_EQ(Bytes[2], 255);
    EXPECT_EQ(R.GetDataType("Name"), rdString);
    EXPECT_EQ(R.GetDataType("Count"), rdInteger);
    // The size in bytes includes the terminating zero: three letters and one more.
    EXPECT_EQ(R.GetDataSize("Name"), 4);
    EXPECT_EQ(R.GetDataSize("None"), -1);
    EXPECT_EQ(R.ReadString("None"), ""); // a missing string reads empty
    TStringList L;
    R.GetValueNames(&L);
    // Sorted before comparing, so the test does not depend on the order in which the registry
    // lists values.
    L.SetSorted(true);
    EXPECT_EQ(Items(L), (V{"Blob", "Count", "Flag", "Name"}));
}

TEST_F(RegistryTest, FailuresRaiseWithTheValueName) {
    TRegistry R;
    ASSERT_TRUE(R.OpenKey(Key, true));
    R.WriteString("Text", "abc");
    try {
        R.ReadInteger("Text");
        FAIL();
    } catch (const ERegistryException& E) {
        EXPECT_EQ(E.Message(), "Invalid data type for 'Text'");
    }
    try {
        R.ReadInteger("Missing");
        FAIL();
    } catch (const ERegistryException& E) {
        // rfind with position 0 tests for a prefix. The rest of the message is left open and is
        // printed if the check fails.
        EXPECT_EQ(E.Message().rfind("Failed to get data for 'Missing'", 0), 0u) << E.Message();
    }
    R.WriteInteger("Number", 1);
    EXPECT_THROW(R.ReadString("Number"), ERegistryException);
    std::uint8_t Small[1];
    // "abc" takes four bytes with its zero, so a one-byte buffer must raise and not receive a
    // cut-off value.
    EXPECT_THROW(R.ReadBinaryData("Text", Small, 1), ERegistryException);
    // Key is already open, so a path without the backslash would be looked up below it. The write
    // that follows must then fail for lack of write access.
    ASSERT_TRUE(R.OpenKeyReadOnly("\\" + Key));
    try {
        R.WriteString("X", "y");
        FAIL();
    } catch (const ERegistryException& E) {
        EXPECT_EQ(E.Message().rfind("Failed to set data for 'X'. ", 0), 0u) << E.Message();
    }
}

TEST_F(RegistryTest, KeysRelativeAndAbsolute) {
    TRegistry R;
    ASSERT_TRUE(R.OpenKey(Key, true));
    EXPECT_FALSE(R.HasSubKeys());
    // Creates A, Deep and Deeper in one go. GetKeyNames below lists A and B alone, since it does
    // not go down into subkeys.
    EXPECT_TRUE(R.CreateKey("A\\Deep\\Deeper"));
    EXPECT_TRUE(R.CreateKey("B"));
    EXPECT_EQ(R.CurrentPath(), Key); // CreateKey keeps the current key
    EXPECT_TRUE(R.HasSubKeys());
    EXPECT_TRUE(R.KeyExists("A\\Deep"));
    EXPECT_TRUE(R.KeyExists("\\" + Key + "\\B"));
    EXPECT_FALSE(R.KeyExists("C"));
    TStringList L;
    R.GetKeyNames(&L);
    EXPECT_EQ(Items(L), (V{"A", "B"}));

    ASSERT_TRUE(R.OpenKey("A", false)); // relative to the open key
    EXPECT_EQ(R.CurrentPath(), Key + "\\A");
    // The current key is now A, so B, its neighbour, is reached by an absolute path.
    ASSERT_TRUE(R.OpenKey("\\" + Key + "\\B", false));
    EXPECT_EQ(R.CurrentPath(), Key + "\\B");
    R.WriteInteger("V", 5);
    EXPECT_TRUE(R.ValueExists("V"));
    EXPECT_TRUE(R.DeleteValue("V"));
    EXPECT_FALSE(R.ValueExists("V"));
    EXPECT_FALSE(R.DeleteValue("V"));

    R.CloseKey();
    // With no key open, a relative path starts at the root key, which is why the full Key is
    // spelled out from here on.
    EXPECT_TRUE(R.DeleteKey(Key + "\\A")); // with its subkeys; relative to the root now
    EXPECT_FALSE(R.KeyExists(Key + "\\A"));
    EXPECT_TRUE(R.KeyExists(Key + "\\B"));
    EXPECT_FALSE(R.DeleteKey(Key + "\\A"));

    R.SetRootKey(HKEY_LOCAL_MACHINE);
    // The same path under another root is another key, so B, still there under HKEY_CURRENT_USER,
    // must not be found.
    EXPECT_FALSE(R.KeyExists(Key + "\\B"));
}

TEST_F(RegistryTest, RegIniFileSectionsAreSubkeys) {
    {
        TRegIniFile Ini(Key);
        EXPECT_EQ(Ini.FileName(), Key);
        EXPECT_EQ(Ini.CurrentPath(), Key);
        Ini.WriteString("Bar1", "DockedTo", "TopDock");
        Ini.WriteInteger("Bar1", "DockPos", 12);
        Ini.WriteBool("Bar1", "Visible", true);
        Ini.WriteInteger("Bar2", "DockRow", 1);
    }
    TRegistry Raw;
    // Looks at the stored data without the INI layer: the section Bar1 is a subkey and its keys
    // are values.
    ASSERT_TRUE(Raw.OpenKey(Key + "\\Bar1", false));
    EXPECT_EQ(Raw.ReadString("DockPos"), "12"); // integers are stored as text
    Raw.WriteInteger("Native", 77);             // but a DWORD reads too
    Raw.CloseKey();

    // Second way to set up: start with an empty name, then choose the root and open the key by
    // hand. Sections are then read below whatever key is open.
    TRegIniFile Ini("");
    Ini.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(Ini.OpenKey(Key, true));
    EXPECT_EQ(Ini.ReadString("Bar1", "DockedTo", ""), "TopDock");
    EXPECT_EQ(Ini.ReadInteger("Bar1", "DockPos", 0), 12);
    EXPECT_EQ(Ini.ReadInteger("Bar1", "Native", 0), 77);
    // "TopDock" is no number, so the default comes back where TRegistry's own ReadInteger raises.
    EXPECT_EQ(Ini.ReadInteger("Bar1", "DockedTo", -1), -1);
    EXPECT_TRUE(Ini.ReadBool("Bar1", "Visible", false));
    EXPECT_EQ(Ini.ReadString("Bar1", "Missing", "d"), "d");
    EXPECT_EQ(Ini.ReadInteger("NoBar", "X", 4), 4);
    EXPECT_FALSE(Ini.KeyExists("NoBar")); // reading does not create sections
    EXPECT_EQ(Ini.CurrentPath(), Key);    // and leaves the object's key current

    TStringList L;
    Ini.ReadSections(&L);
    EXPECT_EQ(Items(L), (V{"Bar1", "Bar2"}));
    Ini.ReadSection("Bar1", &L);
    L.SetSorted(true);
    EXPECT_EQ(Items(L), (V{"DockedTo", "DockPos", "Native", "Visible"}));
    TStringList Values;
    Ini.ReadSectionValues("Bar2", &Values);
    EXPECT_EQ(Items(Values), (V{"DockRow=1"}));
    // L still holds four names here, so an unknown section must empty the list and not leave it as
    // it was.
    Ini.ReadSection("NoBar", &L);
    EXPECT_EQ(L.Count(), 0);

    Ini.DeleteKey("Bar1", "Native");
    // Reading with a default that was not stored shows that the value is really gone.
    EXPECT_EQ(Ini.ReadInteger("Bar1", "Native", -5), -5);
    Ini.EraseSection("Bar2");
    Ini.ReadSections(&L);
    EXPECT_EQ(Items(L), (V{"Bar1"}));
}

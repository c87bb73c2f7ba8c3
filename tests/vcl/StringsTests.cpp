/*
 * Checks TStringList by changing a list and comparing its whole contents, through Items, with the
 * expected lines. The tests go from plain index edits to text formats, name lookups, sorting,
 * change events, copying and loading. Each test builds its own lists, so the settings a test turns
 * on, such as sorting or case sensitivity, do not carry over. Within a test the steps build on
 * each other: an expected index or event count depends on the calls before it.
 */
#include "IoSupport.h"
#include "vcl/Classes.h"

#include <gtest/gtest.h>

TEST(StringList, AddInsertDeleteIndexOf) {
    TStringList L;
    EXPECT_EQ(L.Add("one"), 0);
    EXPECT_EQ(L.Add("three"), 1);
    L.Insert(1, "two");
    EXPECT_EQ(Items(L), (V{"one", "two", "three"}));
    EXPECT_EQ(L.IndexOf("TWO"), 1); // case-insensitive by default
    L.SetCaseSensitive(true);
    EXPECT_EQ(L.IndexOf("TWO"), -1);
    L.Delete(0);
    EXPECT_EQ(Items(L), (V{"two", "three"}));
    // The list goes from two, three to 2, three; Move then takes the last line to the front, and
    // Exchange swaps the two back.
    L.SetStrings(0, "2");
    L.Move(1, 0);
    EXPECT_EQ(Items(L), (V{"three", "2"}));
    L.Exchange(0, 1);
    EXPECT_EQ(Items(L), (V{"2", "three"}));
    try {
        L.Strings(2);
        // Reached only if Strings(2) returns normally; without it a missing exception would let
        // the test pass.
        FAIL();
    } catch (const EStringListError& E) {
        EXPECT_EQ(E.Message(), "List index out of bounds (2)");
    }
    EXPECT_THROW(L.Insert(3, "x"), EStringListError);
    EXPECT_THROW(L.Delete(-1), EStringListError);
}

TEST(StringList, ObjectsTravelWithTheirStrings) {
    TStringList L;
    TObject A, B;
    L.AddObject("a", &A);
    L.AddObject("b", &B);
    L.Move(0, 1);
    EXPECT_EQ(L.Objects(0), &B);
    EXPECT_EQ(L.Objects(1), &A);
    EXPECT_EQ(L.IndexOfObject(&A), 1);
    L.SetObjects(0, nullptr);
    EXPECT_EQ(L.Objects(0), nullptr);
    // Sorting turns b, a back into a, b. The object of b was just cleared, so finding &A at index
    // 0 shows that the sort moved the objects too.
    L.SetSorted(true);
    EXPECT_EQ(L.Objects(0), &A);
}

TEST(StringList, TextUsesCrLfAndSplitsEveryLineEnd) {
    TStringList L;
    L.SetText("a\r\nb\nc\rd");
    EXPECT_EQ(Items(L), (V{"a", "b", "c", "d"}));
    // Writing puts a line end after the last line as well, so four lines give four CR LF pairs
    // whatever ended them on input.
    EXPECT_EQ(L.Text(), "a\r\nb\r\nc\r\nd\r\n");
    L.SetText("x\r\n\r\n");
    EXPECT_EQ(Items(L), (V{"x", ""})); // the last line end ends a line, it starts none
    L.SetText("");
    EXPECT_EQ(L.Count(), 0);
}

TEST(StringList, CommaText) {
    TStringList L;
    // Covers the reading rules at once: blanks around a comma are dropped, a doubled quote inside
    // quotes stands for one, and two commas in a row make an empty entry.
    L.SetCommaText(R"(one, "two words","say ""hi""" ,,three)");
    EXPECT_EQ(Items(L), (V{"one", "two words", "say \"hi\"", "", "three"}));
    EXPECT_EQ(L.CommaText(), R"(one,"two words","say ""hi""","",three)");
    TStringList M;
    // The written form must read back to the same lines, or lists stored as comma text would
    // change.
    M.SetCommaText(L.CommaText());
    EXPECT_TRUE(M.Equals(&L));
    M.SetCommaText("a b");
    EXPECT_EQ(Items(M), (V{"a", "b"})); // unquoted blanks separate too
}

TEST(StringList, NamesAndValues) {
    TStringList L;
    L.Add("Left=10");
    L.Add("Top=20");
    L.Add("plain");
    EXPECT_EQ(L.Names(0), "Left");
    EXPECT_EQ(L.Names(2), "");
    // The name lookup ignores case: "top" finds the line "Top=20".
    EXPECT_EQ(L.Values("top"), "20");
    EXPECT_EQ(L.Values("Width"), "");
    // A known name is changed in its place at index 1, while the unknown Width is appended as a
    // new line.
    L.SetValues("Top", "25");
    L.SetValues("Width", "5");
    EXPECT_EQ(Items(L), (V{"Left=10", "Top=25", "plain", "Width=5"}));
    L.SetValues("Left", "");
    EXPECT_EQ(L.IndexOfName("Left"), -1);
    EXPECT_EQ(L.Count(), 3);
}

TEST(StringList, SortedListsAndDuplicates) {
    TStringList L;
    L.SetSorted(true);
    L.Add("pear");
    L.Add("Apple");
    L.Add("fig");
    EXPECT_EQ(Items(L), (V{"Apple", "fig", "pear"}));
    EXPECT_EQ(L.Add("APPLE"), 0); // dupIgnore: the existing index
    EXPECT_EQ(L.Count(), 3);
    // A sorted list chooses the positions itself, so inserting at an index or overwriting a line
    // is refused; either could break the order that searching relies on.
    EXPECT_THROW(L.Insert(0, "x"), EStringListError);
    EXPECT_THROW(L.SetStrings(0, "x"), EStringListError);
    L.SetDuplicates(dupError);
    try {
        L.Add("fig");
        FAIL();
    } catch (const EStringListError& E) {
        EXPECT_EQ(E.Message(), "String list does not allow duplicates");
    }
    L.SetDuplicates(dupAccept);
    L.Add("fig");
    EXPECT_EQ(Items(L), (V{"Apple", "fig", "fig", "pear"}));
    // Starts at -1 to show that Find sets the index even when it returns false. The result is the
    // place where the text would go: "grape" belongs after the two figs at 1 and 2, so 3.
    int Index = -1;
    EXPECT_FALSE(L.Find("grape", Index));
    EXPECT_EQ(Index, 3);
    EXPECT_EQ(L.IndexOf("PEAR"), 3);

    TStringList C;
    C.SetCaseSensitive(true);
    C.SetCommaText("b,a,B,A");
    C.SetSorted(true);
    // Capitals come before small letters in this order; ignoring case would put both forms of a
    // before both forms of b.
    EXPECT_EQ(Items(C), (V{"A", "B", "a", "b"}));
}

TEST(StringList, CustomSortSeesTheList) {
    TStringList L;
    L.SetCommaText("10,9,100,1");
    // The callback gets two indexes, not strings, and reads the lines through the list. Comparing
    // them as numbers puts 9 before 10; as text, "10" and "100" would come first.
    L.CustomSort([](TStringList* List, int A, int B) {
        return StrToInt(List->Strings(A)) - StrToInt(List->Strings(B));
    });
    EXPECT_EQ(Items(L), (V{"1", "9", "10", "100"}));
}

TEST(StringList, ChangeEventsAndUpdates) {
    TStringList L;
    std::vector<std::string> Log;
    L.OnChanging = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &L);
        // The count shows the moment of each event: OnChanging still sees the old lines, OnChange
        // already sees the new ones.
        Log.push_back("changing " + IntToStr(L.Count()));
    };
    L.OnChange = [&](TObject*) { Log.push_back("change " + IntToStr(L.Count())); };
    L.Add("a");
    EXPECT_EQ(Log, (V{"changing 0", "change 1"}));
    Log.clear();
    L.BeginUpdate();
    L.BeginUpdate();
    L.Add("b");
    L.Add("c");
    L.EndUpdate();
    // Two BeginUpdate calls need two EndUpdate calls. The inner one reports nothing, and the outer
    // one sends a single change for both additions.
    EXPECT_EQ(Log, (V{"changing 1"}));
    L.EndUpdate();
    EXPECT_EQ(Log, (V{"changing 1", "change 3"}));
    Log.clear();
    L.SetText("x\ny"); // one change for the whole text
    EXPECT_EQ(Log, (V{"changing 3", "change 2"}));
}

TEST(StringList, AssignCopiesStringsAndObjects) {
    TStringList A, B;
    TObject O;
    A.AddObject("x", &O);
    A.Add("y");
    B.Add("old");
    B.Assign(&A);
    EXPECT_EQ(Items(B), (V{"x", "y"}));
    // The pointer is copied, not the object, so both lists now refer to the same O.
    EXPECT_EQ(B.Objects(0), &O);
    TComponent NotStrings(nullptr);
    EXPECT_THROW(B.Assign(&NotStrings), EConvertError);
    // The refused source must leave the earlier lines in place.
    EXPECT_EQ(Items(B), (V{"x", "y"}));
}

TEST(StringList, StreamsAndFiles) {
    TTempFolder Dir;
    TStringList L;
    L.SetCommaText("first,second");
    L.SaveToFile(Dir / "lines.txt");
    EXPECT_EQ(ReadTextFile(Dir / "lines.txt"), "first\r\nsecond\r\n");

    TStringStream S("head|a\nb");
    // "head|" takes positions 0 to 4, so 5 is the first character of the first line to load.
    S.SetPosition(5); // loading reads from the position on
    TStringList M;
    M.LoadFromStream(&S);
    EXPECT_EQ(Items(M), (V{"a", "b"}));
    M.LoadFromFile(Dir / "lines.txt");
    EXPECT_TRUE(M.Equals(&L));
    EXPECT_THROW(M.LoadFromFile(Dir / "missing.txt"), EFOpenError);
    EXPECT_TRUE(M.Equals(&L)); // a failed load leaves the list alone
}

/*
 * Checks that components survive the trip to object text and back. BuildForm sets up through
 * setters the same form that FormText spells out, and the tests compare the two in both
 * directions. Writing follows the property tables, DefineProperties and GetChildren; reading
 * creates objects from registered class names, calls the setters, resolves references and then
 * calls Loaded. The test classes record what happens to them in the globals Log and LiveItems: the
 * fixture empties Log before each test, while LiveItems is compared with a value taken earlier in
 * the same test.
 */
#include "IoSupport.h"
#include "vcl/Classes.h"

#include <gtest/gtest.h>

namespace {

enum TShape { shCircle, shSquare, shTriangle };
enum TOption { opBold, opItalic, opUnderline };
// The names carry no values, so their order must match that of the enumerators.
const TEnumNames ShapeNames = {"shCircle", "shSquare", "shTriangle"};
const TEnumNames OptionNames = {"opBold", "opItalic", "opUnderline"};
// A listed value is written by its name, so 0xFF0000 becomes clBlue. An unlisted one is written in
// decimal: 0x1234 becomes 4660.
const TIdentMap ColorIdents = {{0x0000FF, "clRed"}, {0xFF0000, "clBlue"}};

std::vector<std::string> Log; // what Loaded and the setters saw, in order
// Items constructed and not yet destroyed, forms included, as they derive from TTestItem. A test
// that compares it before and after a failed read finds objects left behind.
int LiveItems = 0;

// A part of an item and not a component: it has no object block of its own, and its properties
// appear under the owner's with a dotted name, such as Font.Name.
class TTestFont : public TPersistent {
public:
    const std::string& Name() const { return FName; }
    void SetName(const std::string& V) { FName = V; }
    int Size() const { return FSize; }
    void SetSize(int V) { FSize = V; }
    // The table is built once, at the first call, and points to the base class's table, which
    // makes inherited properties reachable from it.
    static const TPropertyTable& ClassProperties() {
        static const TPropertyTable Table = [] {
            TPropertyTable T(&TPersistent::ClassProperties());
            // The defaults here must equal the initial values of the fields. A value equal to its
            // default is not written, so after a read the field holds whatever the constructor
            // gave it.
            T.String<TTestFont>("Name", &TTestFont::Name, &TTestFont::SetName, "MS Sans Serif");
            T.Integer<TTestFont>("Size", &TTestFont::Size, &TTestFont::SetSize, 8);
            return T;
        }();
        return Table;
    }
    // Called through a base pointer, this gives the table of the object's actual class.
    const TPropertyTable& Properties() const override { return ClassProperties(); }

private:
    std::string FName = "MS Sans Serif";
    int FSize = 8;
};

// Binary data through DefineBinaryProperty, as a picture keeps its image.
class TTestPicture : public TPersistent {
public:
    std::string Data;
    void DefineProperties(TFiler* Filer) override {
        // The last argument decides whether the value is written: with empty Data no Picture.Data
        // line appears.
        Filer->DefineBinaryProperty(
            "Data",
            [this](TStream* S) {
                // The string must have its full length before the read, because ReadBuffer fills
                // existing memory and does not grow it.
                Data.resize(static_cast<std::size_t>(S->Size()));
                S->ReadBuffer(Data.data(), S->Size());
            },
            [this](TStream* S) {
                S->WriteBuffer(Data.data(), static_cast<std::int64_t>(Data.size()));
            },
            !Data.empty());
    }
};

// Ownership and parentage are separate here. The owner, given to the constructor, frees the item
// and finds it by name; FParent and FChildren are plain pointers that decide how objects nest in
// the text. Button1, for example, is owned by Form1 but lies inside Panel1.
class TTestItem : public TComponent {
public:
    explicit TTestItem(TComponent* AOwner) : TComponent(AOwner) { ++LiveItems; }
    // Children are detached and not deleted, since they belong to their owner. Clearing both
    // directions matters because parent and child can be freed in either order, and neither may
    // keep a pointer to the other. This body runs before the base destructor, so a form has let go
    // of its children by the time its owned components are freed.
    ~TTestItem() override {
        Destroying();
        for (TTestItem* C : FChildren)
            C->FParent = nullptr;
        if (FParent) std::erase(FParent->FChildren, this);
        --LiveItems;
    }

    int Count() const { return FCount; }
    void SetCount(int V) {
        // The check comes before the assignment, so a refused value leaves the old count. During a
        // read the message returns as an EReadError with the line number added.
        if (V < 0) throw EInvalidOperation("Count must not be negative");
        FCount = V;
        // Calls from ordinary code leave no entry, so building a form by hand keeps Log empty.
        if (ComponentState().Contains(csReading)) Log.push_back("reading " + Name());
    }
    int Secret() const { return FSecret; }
    void SetSecret(int V) { FSecret = V; }
    // Secret depends on another property: a value of 5 is left out while Count is 10 or less and
    // written once Count is 11.
    bool IsSecretStored() const { return FCount > 10; }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& V) { FCaption = V; }
    TShape Shape() const { return FShape; }
    void SetShape(TShape V) { FShape = V; }
    TSet<TOption> Options() const { return FOptions; }
    void SetOptions(TSet<TOption> V) { FOptions = V; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool V) { FEnabled = V; }
    int Color() const { return FColor; }
    void SetColor(int V) { FColor = V; }
    TComponent* Link() const { return FLink; }
    void SetLink(TComponent* V) {
        // The old target is released before the new one is registered, so setting the same target
        // twice still ends with a registration. That registration brings the call to Notification
        // when the target is freed.
        if (FLink) FLink->RemoveFreeNotification(this);
        FLink = V;
        if (V) V->FreeNotification(this);
    }
    // The getters are const but hand out objects that can be changed, which is why the fields
    // behind them are mutable. The reader has no setter for these properties; it fills the
    // existing object through the pointer.
    TTestFont* Font() const { return &FFont; }
    TStringList* Lines() const { return &FLines; }
    TTestPicture* Picture() const { return &FPicture; }
    TTestItem* ParentItem() const { return FParent; }
    const std::vector<TTestItem*>& Children() const { return FChildren; }

    // Properties are written in the order they are added here, and the expected texts depend on
    // it: Count comes before Secret, and Font after Link.
    static const TPropertyTable& ClassProperties() {
        static const TPropertyTable Table = [] {
            TPropertyTable T(&TComponent::ClassProperties());
            T.Integer<TTestItem>("Count", &TTestItem::Count, &TTestItem::SetCount, 0);
            // The predicate works on top of the default: Secret is written when it differs from 0
            // and IsSecretStored agrees.
            T.Integer<TTestItem>("Secret", &TTestItem::Secret, &TTestItem::SetSecret, 0)
                .StoredWhen<TTestItem>(&TTestItem::IsSecretStored);
            T.String<TTestItem>("Caption", &TTestItem::Caption, &TTestItem::SetCaption);
            T.Enum<TTestItem, TShape>("Shape", &TTestItem::Shape, &TTestItem::SetShape, ShapeNames,
                                      shCircle);
            T.Set<TTestItem, TOption>("Options", &TTestItem::Options, &TTestItem::SetOptions,
                                      OptionNames, TSet<TOption>{opBold});
            T.Boolean<TTestItem>("Enabled", &TTestItem::Enabled, &TTestItem::SetEnabled, true);
            T.Integer<TTestItem>("Color", &TTestItem::Color, &TTestItem::SetColor, 0, &ColorIdents);
            // A reference is written as the target's name. When reading, the target may not exist
            // yet, so the setter may have to wait until it does.
            T.Reference<TTestItem, TComponent>("Link", &TTestItem::Link, &TTestItem::SetLink);
            T.Object<TTestItem>("Font", &TTestItem::Font);
            T.Object<TTestItem>("Lines", &TTestItem::Lines);
            T.Object<TTestItem>("Picture", &TTestItem::Picture);
            return T;
        }();
        return Table;
    }
    const TPropertyTable& Properties() const override { return ClassProperties(); }

    // True even while FParent is null: it tells what kind of component this is and not whether it
    // has a parent at the moment.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override { return FParent; }
    void SetParentComponent(TComponent* Value) override {
        // Leaving the old parent first keeps the item out of two child lists, in which case it
        // would be written twice.
        if (FParent) std::erase(FParent->FChildren, this);
        // A null Value, or one that is not a TTestItem, leaves the item without a parent.
        FParent = dynamic_cast<TTestItem*>(Value);
        if (FParent) FParent->FChildren.push_back(this);
    }
    // The owner check keeps out children that belong to another root. Deeper levels are reached
    // when the writer asks each child in turn.
    void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override {
        for (TTestItem* C : FChildren)
            if (C->Owner() == Root) Proc(C);
    }
    // The entry includes the name of the linked component, so it shows whether the reference was
    // already resolved when this ran.
    void Loaded() override {
        TComponent::Loaded();
        std::string Linked = FLink ? " -> " + FLink->Name() : "";
        Log.push_back("loaded " + Name() + Linked);
    }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        // Without this FLink would point to freed memory. Removal of another component must leave
        // the link alone, hence the comparison.
        if (Operation == opRemove && AComponent == FLink) FLink = nullptr;
    }

private:
    int FCount = 0;
    int FSecret = 0;
    std::string FCaption;
    TShape FShape = shCircle;
    TSet<TOption> FOptions{opBold};
    bool FEnabled = true;
    int FColor = 0;
    TComponent* FLink = nullptr;
    mutable TTestFont FFont;
    mutable TStringList FLines;
    mutable TTestPicture FPicture;
    TTestItem* FParent = nullptr;
    std::vector<TTestItem*> FChildren;
};

// A non-visual component: it has no parent and the form writes it after its controls.
class TTestTimer : public TComponent {
public:
    using TComponent::TComponent;
    int Interval() const { return FInterval; }
    void SetInterval(int V) { FInterval = V; }
    static const TPropertyTable& ClassProperties() {
        static const TPropertyTable Table = [] {
            TPropertyTable T(&TComponent::ClassProperties());
            T.Integer<TTestTimer>("Interval", &TTestTimer::Interval, &TTestTimer::SetInterval,
                                  1000);
            return T;
        }();
        return Table;
    }
    const TPropertyTable& Properties() const override { return ClassProperties(); }
    void Loaded() override {
        TComponent::Loaded();
        Log.push_back("loaded " + Name());
    }

private:
    // Equal to the default in the table, so an untouched timer writes no Interval.
    int FInterval = 1000;
};

class TTestForm : public TTestItem {
public:
    using TTestItem::TTestItem;
    bool HasParent() const override { return false; }
    // Child items go first, then owned components that have no parent. Button1 is owned by the
    // form too, but its HasParent is true, so it is left to Panel1 and not written a second time.
    void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override {
        TTestItem::GetChildren(Proc, Root);
        for (int i = 0; i < ComponentCount(); ++i)
            if (!Components(i)->HasParent()) Proc(Components(i));
    }
};

class StreamingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reader finds a class by the name in the text, so this must come before a read. It
        // runs for each test and so registers the same classes repeatedly.
        RegisterClasses<TTestForm, TTestItem, TTestTimer>();
        Log.clear();
    }
};

// Serves both as the expected output and as input, so line ends, indentation and property order
// must be exactly what the writer produces. It covers a forward reference (Panel1 to Button1), a
// reference to the root, a doubled quote, character codes and an empty string in a list.
const char* const FormText = "object Form1: TTestForm\r\n"
                             "  Caption = 'Main'\r\n"
                             "  object Panel1: TTestItem\r\n"
                             "    Count = 3\r\n"
                             "    Shape = shTriangle\r\n"
                             "    Options = [opItalic, opUnderline]\r\n"
                             "    Enabled = False\r\n"
                             "    Color = clBlue\r\n"
                             "    Link = Button1\r\n"
                             "    Font.Name = 'Arial'\r\n"
                             "    object Button1: TTestItem\r\n"
                             "      Caption = 'It''s'#13#10'OK'\r\n"
                             "      Options = []\r\n"
                             "      Color = 4660\r\n"
                             "      Link = Form1\r\n"
                             "      Font.Size = 12\r\n"
                             "      Lines.Strings = (\r\n"
                             "        'one'\r\n"
                             "        ''\r\n"
                             "        'three')\r\n"
                             "    end\r\n"
                             "  end\r\n"
                             "  object Timer1: TTestTimer\r\n"
                             "    Interval = 250\r\n"
                             "  end\r\n"
                             "end\r\n";

// Builds the form that FormText describes.
TTestForm* BuildForm() {
    // The caller owns the form. The other components get it as their owner and are freed with it.
    auto* Form = new TTestForm(nullptr);
    Form->SetName("Form1");
    Form->SetCaption("Main");
    auto* Panel = new TTestItem(Form);
    Panel->SetName("Panel1");
    Panel->SetParentComponent(Form);
    Panel->SetCount(3);
    Panel->SetShape(shTriangle);
    Panel->SetOptions({opItalic, opUnderline});
    Panel->SetEnabled(false);
    Panel->SetColor(0xFF0000);
    Panel->Font()->SetName("Arial");
    auto* Button = new TTestItem(Form);
    Button->SetName("Button1");
    // The parent is the panel although the owner is the form, which gives the nested block in the
    // text.
    Button->SetParentComponent(Panel);
    Button->SetCaption("It's\r\nOK");
    Button->SetOptions({});
    Button->SetColor(0x1234);
    Button->SetLink(Form);
    Button->Font()->SetSize(12);
    // The quoted pair stands for an empty line between the other two, giving three lines in all.
    Button->Lines()->SetCommaText("one,\"\",three");
    Button->SetSecret(99); // not stored: Count is not above 10
    // Set last because the button must exist first. In the text the panel's link comes before the
    // button's block.
    Panel->SetLink(Button);
    auto* Timer = new TTestTimer(Form);
    Timer->SetName("Timer1");
    Timer->SetInterval(250);
    return Form;
}

} // namespace

TEST_F(StreamingTest, WritesOnlyWhatDiffersFromDefaults) {
    std::unique_ptr<TTestForm> Form(BuildForm());
    EXPECT_EQ(ComponentToObjectText(Form.get()), FormText);

    // An item without a name gets a heading with the class alone, and with every property at its
    // default the block is empty.
    TTestItem Plain(nullptr);
    EXPECT_EQ(ComponentToObjectText(&Plain), "object TTestItem\r\nend\r\n");
}

TEST_F(StreamingTest, StoredPredicateDecides) {
    TTestItem Item(nullptr);
    Item.SetName("Item");
    // The value differs from the default of 0, so its absence below is the work of the predicate
    // alone.
    Item.SetSecret(5);
    EXPECT_EQ(ComponentToObjectText(&Item), "object Item: TTestItem\r\nend\r\n");
    Item.SetCount(11);
    EXPECT_EQ(ComponentToObjectText(&Item),
              "object Item: TTestItem\r\n  Count = 11\r\n  Secret = 5\r\nend\r\n");
}

TEST_F(StreamingTest, ReadsBackWhatItWrote) {
    // The cast relies on the class named in the text, which the next line confirms.
    std::unique_ptr<TTestForm> Form(static_cast<TTestForm*>(ObjectTextToComponent(FormText)));
    ASSERT_EQ(Form->ClassName(), "TTestForm");
    EXPECT_EQ(Form->Name(), "Form1");
    EXPECT_EQ(Form->Caption(), "Main");
    // Panel1, Button1 and Timer1: the nested button counts as well, because the root owns whatever
    // is read below it.
    ASSERT_EQ(Form->ComponentCount(), 3);
    auto* Panel = dynamic_cast<TTestItem*>(Form->FindComponent("Panel1"));
    auto* Button = dynamic_cast<TTestItem*>(Form->FindComponent("Button1"));
    auto* Timer = dynamic_cast<TTestTimer*>(Form->FindComponent("Timer1"));
    ASSERT_TRUE(Panel && Button && Timer);
    EXPECT_EQ(Panel->ParentItem(), Form.get());
    EXPECT_EQ(Button->ParentItem(), Panel);
    EXPECT_EQ(Panel->Count(), 3);
    EXPECT_EQ(Panel->Shape(), shTriangle);
    EXPECT_EQ(Panel->Options(), (TSet<TOption>{opItalic, opUnderline}));
    EXPECT_FALSE(Panel->Enabled());
    EXPECT_EQ(Panel->Color(), 0xFF0000);
    EXPECT_EQ(Panel->Link(), Button); // a reference forward
    EXPECT_EQ(Panel->Font()->Name(), "Arial");
    EXPECT_EQ(Button->Caption(), "It's\r\nOK");
    EXPECT_TRUE(Button->Options().Empty());
    EXPECT_EQ(Button->Color(), 0x1234);
    EXPECT_EQ(Button->Link(), Form.get()); // the root by its name
    EXPECT_EQ(Button->Font()->Size(), 12);
    EXPECT_EQ(Button->Lines()->CommaText(), "one,\"\",three");
    EXPECT_EQ(Timer->Interval(), 250);
    // Writing the form again must give the same text, which also covers properties not compared
    // one by one above.
    EXPECT_EQ(ComponentToObjectText(Form.get()), FormText);
    for (int i = 0; i < Form->ComponentCount(); ++i)
        EXPECT_TRUE((Form->Components(i)->ComponentState() * TComponentState{csLoading, csReading})
                        .Empty());
}

TEST_F(StreamingTest, LoadedRunsOnceForEachInReadingOrderAfterFixups) {
    // Panel1 is the only object with a Count in the text, so it alone logs a "reading" entry.
    std::unique_ptr<TComponent> Form(ObjectTextToComponent(FormText));
    // Setters ran in the reading state; Loaded came after every reference was resolved.
    EXPECT_EQ(
        Log, (std::vector<std::string>{"reading Panel1", "loaded Form1", "loaded Panel1 -> Button1",
                                       "loaded Button1 -> Form1", "loaded Timer1"}));
}

TEST_F(StreamingTest, ReadsIntoAGivenRoot) {
    // The root already exists and has no name; the name Main comes from the text. The result is
    // the same pointer, so there is no second object to free.
    TTestForm Form(nullptr);
    EXPECT_EQ(ObjectTextToComponent(
                  "object Main: TTestForm\n Count = 2\n object B: TTestItem\n end\nend", &Form),
              &Form);
    EXPECT_EQ(Form.Name(), "Main");
    EXPECT_EQ(Form.Count(), 2);
    ASSERT_EQ(Form.Children().size(), 1u);
    EXPECT_EQ(Form.Children()[0]->Name(), "B");
    EXPECT_FALSE(Form.ComponentState().Contains(csLoading));
}

TEST_F(StreamingTest, PastesAChildIntoAnExistingForm) {
    std::unique_ptr<TTestForm> Form(BuildForm());
    auto* Panel = static_cast<TTestItem*>(Form->FindComponent("Panel1"));
    TComponent* Pasted =
        ObjectTextToChild("object Button2: TTestItem\n  Link = Timer1\nend\n", Form.get(), Panel);
    EXPECT_EQ(Pasted->Owner(), Form.get());
    EXPECT_EQ(static_cast<TTestItem*>(Pasted)->ParentItem(), Panel);
    EXPECT_EQ(static_cast<TTestItem*>(Pasted)->Link(), Form->FindComponent("Timer1"));
    // BuildForm logged nothing, so the pasted item's entry stands alone: components already on the
    // form are not told again that they have loaded.
    EXPECT_EQ(Log, (std::vector<std::string>{"loaded Button2 -> Timer1"}));
    // The same name again clashes with its sibling: nothing is added.
    EXPECT_THROW(ObjectTextToChild("object Button2: TTestItem\nend\n", Form.get(), Panel),
                 EReadError);
    // The three components of BuildForm and the first Button2.
    EXPECT_EQ(Form->ComponentCount(), 4);
}

TEST_F(StreamingTest, ValueSyntax) {
    // Keywords, class names, property names and enumeration values are accepted in any case. $1F
    // is hexadecimal for 31, #9 is a tab and #65 is "A"; string pieces join when adjacent or
    // across a plus sign, even over a line end.
    std::unique_ptr<TTestItem> Item(
        static_cast<TTestItem*>(ObjectTextToComponent("OBJECT X: ttestitem\n"
                                                      "  count = $1F\n"
                                                      "  Caption = 'long ' +\n"
                                                      "     'line'#9'tab' + #65\n"
                                                      "  Color = -1\n"
                                                      "  shape = SHSQUARE\n"
                                                      "  Options = [ opBold ,opItalic ]\n"
                                                      "  Link = nil\n"
                                                      "  Lines.Strings = ()\n"
                                                      "END")));
    EXPECT_EQ(Item->Count(), 31);
    EXPECT_EQ(Item->Caption(), "long line\ttabA");
    EXPECT_EQ(Item->Color(), -1);
    EXPECT_EQ(Item->Shape(), shSquare);
    EXPECT_EQ(Item->Options(), (TSet<TOption>{opBold, opItalic}));
    EXPECT_EQ(Item->Link(), nullptr);
    EXPECT_EQ(Item->Lines()->Count(), 0);
}

TEST_F(StreamingTest, BinaryDataRoundTrips) {
    TTestItem Item(nullptr);
    Item.SetName("Image");
    for (int i = 0; i < 40; ++i)
        Item.Picture()->Data += static_cast<char>(i * 13);
    // Byte i holds i * 13 modulo 256, so byte 20 is 260 - 256 = 04. A row takes 32 bytes, and the
    // second one starts with byte 32: 416 - 256 = A0.
    std::string Text = ComponentToObjectText(&Item);
    EXPECT_NE(Text.find("  Picture.Data = {\r\n    "
                        "000D1A2734414E5B6875828F9CA9B6C3D0DDEAF704111E2B3845525F6C798693\r\n"
                        "    A0ADBAC7D4E1EEFB}\r\n"),
              std::string::npos)
        << Text;
    std::unique_ptr<TTestItem> Copy(static_cast<TTestItem*>(ObjectTextToComponent(Text)));
    EXPECT_EQ(Copy->Picture()->Data, Item.Picture()->Data);
}

TEST_F(StreamingTest, StreamsAndFiles) {
    TTestItem A(nullptr), B(nullptr);
    A.SetName("A");
    A.SetCount(1);
    B.SetName("B");
    B.SetCount(2);
    TMemoryStream S;
    // Both objects go into one stream, one after the other, each with a writer of its own.
    TWriter(&S).WriteRootComponent(&A);
    TWriter(&S).WriteRootComponent(&B);
    S.SetPosition(0);
    TTestItem RA(nullptr), RB(nullptr);
    TReader(&S).ReadRootComponent(&RA);
    TReader(&S).ReadRootComponent(&RB); // the first read left the position after its "end"
    EXPECT_EQ(RA.Count(), 1);
    EXPECT_EQ(RB.Name(), "B");
    EXPECT_EQ(RB.Count(), 2);

    TTempFolder Dir;
    WriteComponentFile(Dir / "form.txt", &B);
    EXPECT_EQ(ReadTextFile(Dir / "form.txt"), "object B: TTestItem\r\n  Count = 2\r\nend\r\n");
    // The file names its class, so the object is created from the registered classes and belongs
    // to the caller.
    std::unique_ptr<TComponent> C(ReadComponentFile(Dir / "form.txt"));
    EXPECT_EQ(static_cast<TTestItem*>(C.get())->Count(), 2);
    EXPECT_THROW(ReadComponentFile(Dir / "none.txt"), EFOpenError);
}

TEST_F(StreamingTest, DefinePropertyValuesRoundTrip) {
    // A DefineProperty pair that writes several kinds of value in a nested list.
    class TValues : public TTestItem {
    public:
        using TTestItem::TTestItem;
        std::string Seen;
        void DefineProperties(TFiler* Filer) override {
            // The base call keeps whatever the parent class defines; Extra is added to it.
            TTestItem::DefineProperties(Filer);
            Filer->DefineProperty(
                "Extra",
                [this](TReader* R) {
                    // The calls must mirror the writer's in kind and order, since each one expects
                    // the next value to be of its own type.
                    R->ReadListBegin();
                    Seen += IntToStr(R->ReadInteger()) + " ";
                    Seen += R->ReadString() + " ";
                    Seen += R->ReadIdent() + " ";
                    Seen += R->ReadBoolean() ? "T " : "F ";
                    Seen += Format("%.2f ", {R->ReadFloat()});
                    R->ReadListBegin();
                    // The inner list is read until it ends, so its length need not be known. Its
                    // numbers are added without a blank, which gives "12".
                    while (!R->EndOfList())
                        Seen += IntToStr(R->ReadInteger());
                    R->ReadListEnd();
                    R->ReadListEnd();
                },
                [](TWriter* W) {
                    W->WriteListBegin();
                    W->WriteInteger(-7);
                    W->WriteString("s");
                    W->WriteIdent("idn");
                    W->WriteBoolean(true);
                    W->WriteFloat(2.5);
                    W->WriteListBegin();
                    W->WriteInteger(1);
                    W->WriteInteger(2);
                    W->WriteListEnd();
                    W->WriteListEnd();
                },
                true);
        }
    };
    TValues V(nullptr);
    std::string Text = ComponentToObjectText(&V);
    EXPECT_EQ(
        Text,
        "object TValues\r\n  Extra = (\r\n    -7\r\n    's'\r\n    idn\r\n    True\r\n    2.5\r\n"
        "    (\r\n      1\r\n      2))\r\nend\r\n");
    TValues W(nullptr);
    // TValues is not registered, so the object to fill has to be passed in.
    ObjectTextToComponent(Text, &W);
    EXPECT_EQ(W.Seen, "-7 s idn T 2.50 12");
}

// Message is the complete expected text, line number included. ClassNotFound tells which of the
// two exception classes must carry it.
struct MalformedCase {
    const char* Text;
    const char* Message;
    bool ClassNotFound = false;
};

TEST_F(StreamingTest, MalformedTextNamesTheLineAndLeavesNothingBehind) {
    const MalformedCase Cases[] = {
        {"", "Unexpected end of text on line 1"},
        {"\n\nthing X: TTestItem\nend", "object expected on line 3"},
        {"object X: TTestItem\n  object Y: TNoSuchClass\n  end\nend",
         "Class TNoSuchClass not found on line 2", true},
        {"object X: TTestItem\n  Bogus = 1\nend", "Property Bogus does not exist on line 2"},
        {"object X: TTestItem\n  Font.Bogus = 1\nend",
         "Property Font.Bogus does not exist on line 2"},
        {"object X: TTestItem\n  Count.Bogus = 1\nend",
         "Property Count.Bogus does not exist on line 2"},
        {"object X: TTestItem\n  Count 1\nend", "'=' expected on line 2"},
        {"object X: TTestItem\n  Count = 'one'\nend", "Invalid property value on line 2"},
        {"object X: TTestItem\n  Count = -5\nend", "Count must not be negative on line 2"},
        {"object X: TTestItem\n  Count = 12abc\nend", "Number expected on line 2"},
        {"object X: TTestItem\n  Count = 1 2\nend", "Identifier expected on line 2"},
        {"object X: TTestItem\n  Shape = shHexagon\nend", "Invalid property value on line 2"},
        {"object X: TTestItem\n  Options = [opBold, opNone]\nend",
         "Invalid property element: opNone on line 2"},
        {"object X: TTestItem\n  Options = [opBold\nend", "']' expected on line 3"},
        {"object X: TTestItem\n  Color = clGreen\nend", "Invalid property value on line 2"},
        {"object X: TTestItem\n\n  Caption = 'open\nend", "Invalid string constant on line 3"},
        {"object X: TTestItem\n  Caption = #300\nend", "Invalid string constant on line 2"},
        {"object X: TTestItem\n  Caption = 'a' +\nend", "String expected on line 3"},
        {"object X: TTestItem\n  Font = 1\nend", "Invalid property value on line 2"},
        {"object X: TTestItem\n  Picture.Data = {0A1}\nend", "Invalid binary value on line 2"},
        {"object X: TTestItem\n  Picture.Data = {0AZZ}\nend", "Invalid binary value on line 2"},
        {"object X: TTestItem\n  Picture.Data = 12\nend", "Invalid binary value on line 2"},
        {"object X: TTestItem\n  Lines.Strings = (\n 'a'\n 2)\nend", "String expected on line 4"},
        {"object X: TTestItem\n  object Y: TTestItem\n    Link = Nobody\n  end\nend",
         "Unresolved reference to component Nobody on line 3"},
        {"object X: TTestItem\n  object Y: TTestItem\n  end\n  object Y: TTestItem\n  end\nend",
         "A component named Y already exists on line 4"},
        {"object X: TTestItem\n  object 1Y: TTestItem\n  end\nend", "Number expected on line 2"},
        {"object X: TTestItem\n  object Y: TTestItem\n    Count = 1\n", "end expected on line 4"},
        {"object X: TTestItem\n  object Y: TTestItem\n  end\n  ; \nend",
         "Identifier expected on line 4"},
    };
    for (const MalformedCase& C : Cases) {
        // Adds the text of the current case to a failure message, as the loop gives no other hint
        // of which one failed.
        SCOPED_TRACE(C.Text);
        // A new root for each case keeps one failure from affecting the next. It is a TTestForm
        // although the texts say TTestItem: with a given root the class in the heading does not
        // have to match.
        TTestForm Root(nullptr);
        // Taken after Root was built, so Root is included and any rise means a child was left
        // behind.
        int Before = LiveItems;
        try {
            ObjectTextToComponent(C.Text, &Root);
            // ADD_FAILURE lets the loop go on to the checks below and the remaining cases, where
            // FAIL would leave the test.
            ADD_FAILURE() << "no error";
        } catch (const EClassNotFound& E) {
            EXPECT_TRUE(C.ClassNotFound);
            EXPECT_EQ(E.Message(), C.Message);
        } catch (const EReadError& E) {
            EXPECT_FALSE(C.ClassNotFound);
            EXPECT_EQ(E.Message(), C.Message);
        }
        // The given root outlives the failed read, but the children created for it must be gone
        // from both its component list and its child list.
        EXPECT_EQ(Root.ComponentCount(), 0);
        EXPECT_TRUE(Root.Children().empty());
        EXPECT_EQ(LiveItems, Before);
        EXPECT_TRUE((Root.ComponentState() * TComponentState{csLoading, csReading}).Empty());
    }
}

TEST_F(StreamingTest, AFailedReadOfANewRootDeletesIt) {
    // No root exists yet, so the count must also return to this value for the form that the reader
    // creates itself. The caller never receives a pointer to it and could not free it.
    int Before = LiveItems;
    EXPECT_THROW(
        ObjectTextToComponent("object X: TTestForm\n object Y: TTestItem\n  Bogus = 1\n end\nend"),
        EReadError);
    EXPECT_EQ(LiveItems, Before);
    EXPECT_TRUE(Log.empty()); // nothing was told it had loaded
}

TEST_F(StreamingTest, ReferenceCheckedAgainstThePropertysClass) {
    class TNeedsItem : public TComponent {
    public:
        using TComponent::TComponent;
        TTestItem* Target = nullptr;
        TTestItem* GetTarget() const { return Target; }
        void SetTarget(TTestItem* V) { Target = V; }
        static const TPropertyTable& ClassProperties() {
            static const TPropertyTable Table = [] {
                TPropertyTable T(&TComponent::ClassProperties());
                T.Reference<TNeedsItem, TTestItem>("Target", &TNeedsItem::GetTarget,
                                                   &TNeedsItem::SetTarget);
                return T;
            }();
            return Table;
        }
        const TPropertyTable& Properties() const override { return ClassProperties(); }
    };
    // The text creates this class by name, so without the registration the read would stop at an
    // unknown class before reaching the reference.
    RegisterClass<TNeedsItem>();
    TTestForm Root(nullptr);
    try {
        ObjectTextToComponent(
            "object F: TTestForm\n object T: TTestTimer\n end\n object N: TNeedsItem\n"
            "  Target = T\n end\nend",
            &Root);
        FAIL();
    } catch (const EReadError& E) {
        EXPECT_EQ(E.Message(), "Invalid property value on line 5");
    }
    EXPECT_EQ(Root.ComponentCount(), 0);
}

TEST_F(StreamingTest, AFailedWriteLeavesTheStreamAlone) {
    class TFailing : public TTestItem {
    public:
        using TTestItem::TTestItem;
        bool Fail = true;
        void DefineProperties(TFiler* Filer) override {
            // The null reader makes this property write-only, which is enough because the text is
            // never read back.
            Filer->DefineProperty(
                "Broken", nullptr,
                [this](TWriter* W) {
                    // Count comes before Broken in the text, so the failure strikes when part of
                    // the object has already been handled.
                    if (Fail) throw EWriteError("cannot write Broken");
                    W->WriteInteger(5);
                },
                true);
        }
    };
    TFailing Item(nullptr);
    Item.SetCount(1);
    TMemoryStream S;
    TWriter W(&S);
    EXPECT_THROW(W.WriteRootComponent(&Item), EWriteError);
    // Size 0 shows that the earlier part was held back: the stream gets a complete object or
    // nothing.
    EXPECT_EQ(S.Size(), 0);
    Item.Fail = false;
    W.WriteRootComponent(&Item); // the same writer starts afresh
    EXPECT_EQ(std::string(static_cast<const char*>(S.Memory()), static_cast<std::size_t>(S.Size())),
              "object TFailing\r\n  Count = 1\r\n  Broken = 5\r\nend\r\n");
}

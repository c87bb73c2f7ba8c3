/*
 * Checks how actions, their links and their action lists stay in step. A changed property goes
 * from the action to each link and to its OnChange handler, while execution starts at a link or
 * shortcut, passes the list's handler and then reaches the action's own. The recording link logs
 * what it is sent, so the tests can compare order as well as content. Several tests destroy one
 * side first and check that the other no longer refers to it, which makes the order of declaration
 * and deletion part of what they test.
 */
#include "vcl/ActnList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A client's link that records what the action pushes and follows only the caption while the
// client's caption still equals the action's.
class TRecordingLink : public TActionLink {
public:
    using TActionLink::TActionLink;
    std::string ClientCaption;
    std::vector<std::string> Log;

    bool IsCaptionLinked() override {
        // The cast gives null when the link has no action or one without a caption, hence the
        // check on A before its caption is read.
        auto* A = dynamic_cast<TCustomAction*>(Action());
        return TActionLink::IsCaptionLinked() && A && A->Caption() == ClientCaption;
    }
    void SetCaption(const std::string& Value) override {
        // The test must run before the copy, and it works only because the action calls this while
        // it still holds its old caption. If the action stored the new caption first, a client
        // that had been following would seem to have changed its own.
        if (IsCaptionLinked()) ClientCaption = Value;
        // Logged even when the client does not follow, so the log shows what was sent and
        // ClientCaption shows what was taken.
        Log.push_back("Caption=" + Value);
    }
    void SetChecked(bool Value) override { Log.push_back(Value ? "Checked" : "Unchecked"); }
    void SetEnabled(bool Value) override { Log.push_back(Value ? "Enabled" : "Disabled"); }
    void SetHelpContext(int Value) override { Log.push_back("Help=" + std::to_string(Value)); }
    void SetImageIndex(int Value) override { Log.push_back("Image=" + std::to_string(Value)); }
    void SetShortCut(TShortCut Value) override { Log.push_back("Key=" + std::to_string(Value)); }
    void SetVisible(bool Value) override { Log.push_back(Value ? "Shown" : "Hidden"); }
    void SetHint(const std::string& Value) override { Log.push_back("Hint=" + Value); }
    void SetOnExecute(const TNotifyEvent& Value) override {
        // Only whether a handler is set can be logged, since two handlers cannot be compared.
        Log.push_back(Value ? "Handler" : "NoHandler");
    }
};

} // namespace

TEST(Action, ChangesReachTheLinksOnlyWhenTheValueChanges) {
    TAction Action(nullptr);
    TRecordingLink Link(nullptr);
    Link.SetAction(&Action);
    EXPECT_EQ(Action.ClientCount(), 1);
    int Changes = 0;
    // Set after the link was attached, so the count covers the property changes below and not the
    // attaching.
    Action.OnChange = [&](TObject*) { ++Changes; };

    Action.SetCaption("&Open");
    // The same value again must cause neither a log entry nor a change event.
    Action.SetCaption("&Open");
    Action.SetChecked(true);
    Action.SetEnabled(false);
    Action.SetHelpContext(12);
    Action.SetImageIndex(3);
    // Logged as a plain number: 0x4000 is 16384 and 'O' is 79, together 16463.
    Action.SetShortCut(0x4000 | 'O');
    Action.SetVisible(false);
    Action.SetHint("Opens");
    Action.SetOnExecute([](TObject*) {});
    EXPECT_EQ(Link.Log, (std::vector<std::string>{"Caption=&Open", "Checked", "Disabled", "Help=12",
                                                  "Image=3", "Key=16463", "Hidden", "Hint=Opens",
                                                  "Handler"}));
    // Ten setter calls, one of them a repeat, leave nine changes. Setting the execute handler
    // counts as one too.
    EXPECT_EQ(Changes, 9);

    // A client that changed its caption no longer follows the action's.
    Link.ClientCaption = "&Open";
    Action.SetCaption("Open &file");
    EXPECT_EQ(Link.ClientCaption, "Open &file");
    Link.ClientCaption = "Mine";
    // "Mine" differs from the action's "Open &file", so the new caption is sent but not taken.
    Action.SetCaption("Open");
    EXPECT_EQ(Link.ClientCaption, "Mine");

    EXPECT_TRUE(Link.IsCheckedLinked());
    EXPECT_TRUE(Link.IsOnExecuteLinked());
    Link.SetAction(nullptr);
    EXPECT_EQ(Action.ClientCount(), 0);
    EXPECT_FALSE(Link.IsCheckedLinked());
}

TEST(Action, LinksLetGoWhenTheActionGoesAndTheActionWhenTheLinkGoes) {
    // Declared outside the block so that this link outlives the action.
    auto Link = std::make_unique<TRecordingLink>(nullptr);
    {
        TAction Action(nullptr);
        Link->SetAction(&Action);
        auto Second = std::make_unique<TRecordingLink>(nullptr);
        Second->SetAction(&Action);
        EXPECT_EQ(Action.ClientCount(), 2);
        // Destroying a link takes it off the action's client list; otherwise the action would
        // later call a link that is gone.
        Second.reset();
        EXPECT_EQ(Action.ClientCount(), 1);
    }
    EXPECT_EQ(Link->Action(), nullptr);
    EXPECT_FALSE(Link->Execute());
}

TEST(Action, ExecuteAsksTheListFirstAndSkipsDisabledActions) {
    // Owns the list and the action, and also serves as the component passed to Execute. The link
    // below is declared later and so is destroyed before them.
    auto Owner = std::make_unique<TComponent>(nullptr);
    auto* List = new TActionList(Owner.get());
    auto* Action = new TAction(Owner.get());
    Action->SetActionList(List);
    EXPECT_EQ(Action->Index(), 0);
    EXPECT_EQ(List->ActionCount(), 1);

    std::vector<std::string> Log;
    // Captured by reference, so the test can switch the list's answer between two runs without a
    // new handler.
    bool ListHandles = true;
    List->OnExecute = [&](TBasicAction* A, bool& Handled) {
        EXPECT_EQ(A, Action);
        Log.push_back("list");
        Handled = ListHandles;
    };
    Action->SetOnExecute([&](TObject*) { Log.push_back("action"); });
    TRecordingLink Link(nullptr);
    Link.SetAction(Action);
    TComponent* Seen = nullptr;
    // Replaces the handler set above, so one run adds one "action" entry, not two.
    Action->SetOnExecute([&](TObject* Sender) {
        Log.push_back("action");
        // Read inside the handler because the action names its component only while it executes;
        // afterwards it is null again.
        Seen = static_cast<TBasicAction*>(Sender)->ActionComponent();
    });

    // Handled by the list, so the action's own handler is skipped, yet the call still counts as
    // executed.
    EXPECT_TRUE(Link.Execute(Owner.get()));
    ListHandles = false;
    EXPECT_TRUE(Link.Execute(Owner.get()));
    EXPECT_EQ(Seen, Owner.get());
    EXPECT_EQ(Action->ActionComponent(), nullptr);
    // The first run logs only "list"; the second logs "list" and then "action", because the list
    // declined.
    EXPECT_EQ(Log, (std::vector<std::string>{"list", "list", "action"}));

    // OnUpdate refreshes the state before executing; a disabled action runs nothing.
    Action->OnUpdate = [](TObject* Sender) { static_cast<TAction*>(Sender)->SetEnabled(false); };
    Log.clear();
    EXPECT_FALSE(Action->Execute());
    // Not even the list is asked: its handler would have logged an entry.
    EXPECT_TRUE(Log.empty());
}

TEST(ActionList, ShortCutsIndexesAndOwnershipOfTheActions) {
    TActionList List(nullptr);
    auto* Open = new TAction(nullptr);
    auto* Save = new TAction(nullptr);
    Open->SetActionList(&List);
    Save->SetActionList(&List);
    // Moves Save in front of Open, which slides from index 0 to 1.
    Save->SetIndex(0);
    EXPECT_EQ(List.Actions(0), Save);
    EXPECT_EQ(Open->Index(), 1);
    EXPECT_EQ(Open->GetParentComponent(), &List);

    int Saved = 0;
    Save->SetShortCut(0x4000 | 'S');
    Save->SetOnExecute([&](TObject*) { ++Saved; });
    // A match does more than answer: it executes the action, which is why Saved is 1 at the end.
    // The unknown shortcut and the disabled action add nothing.
    EXPECT_TRUE(List.IsShortCut(0x4000 | 'S'));
    EXPECT_FALSE(List.IsShortCut(0x4000 | 'X'));
    Save->SetEnabled(false);
    EXPECT_FALSE(List.IsShortCut(0x4000 | 'S'));
    EXPECT_EQ(Saved, 1);

    // A deleted action must leave the list, because the list frees whatever it still holds.
    delete Open;
    EXPECT_EQ(List.ActionCount(), 1);
    // The list frees what it still holds (Save) when it goes.
}

TEST(ActionList, TheLinkStaysInStepFromEitherSide) {
    TActionList First(nullptr), Second(nullptr);
    int FirstChanges = 0, SecondChanges = 0;
    First.OnChange = [&](TObject*) { ++FirstChanges; };
    Second.OnChange = [&](TObject*) { ++SecondChanges; };
    // Declared after both lists, so it is destroyed before them and no list is left to free it a
    // second time.
    auto Action = std::make_unique<TAction>(nullptr);

    // Taken in by the list: the action names it; taken by another: out of the first.
    First.AddAction(Action.get());
    EXPECT_EQ(Action->ActionList(), &First);
    Second.AddAction(Action.get());
    EXPECT_EQ(Action->ActionList(), &Second);
    EXPECT_EQ(First.IndexOf(Action.get()), -1);
    EXPECT_EQ(Second.IndexOf(Action.get()), 0);
    // First changed twice, when the action came and when it left; Second changed once.
    EXPECT_EQ(FirstChanges, 2);
    EXPECT_EQ(SecondChanges, 1);

    // A list cannot move or remove an action it does not hold, nor announce its changes.
    First.MoveAction(Action.get(), 0);
    First.RemoveAction(Action.get());
    First.ActionChanged(Action.get());
    EXPECT_EQ(Action->ActionList(), &Second);
    EXPECT_EQ(FirstChanges, 2);

    // Let go by the list: the action names none, and freeing it later touches no list.
    Second.RemoveAction(Action.get());
    EXPECT_EQ(Action->ActionList(), nullptr);
    EXPECT_EQ(Second.ActionCount(), 0);
    Action->SetCategory("File");
    // Arrival and removal make two. The new category adds none, since the action no longer belongs
    // to a list.
    EXPECT_EQ(SecondChanges, 2);
}

TEST(ActionList, StreamsItsActionsAsChildren) {
    auto Root = std::make_unique<TComponent>(nullptr);
    auto* List = new TActionList(Root.get());
    auto* Mine = new TAction(Root.get());
    // Has no owner but sits in the same list, to show that GetChildren reports only the actions
    // owned by the given root.
    auto* Foreign = new TAction(nullptr);
    Mine->SetActionList(List);
    Foreign->SetActionList(List);
    std::vector<TComponent*> Children;
    List->GetChildren([&](TComponent* C) { Children.push_back(C); }, Root.get());
    EXPECT_EQ(Children, std::vector<TComponent*>{Mine});
    EXPECT_TRUE(Mine->HasParent());

    const TPropInfo* Enabled = Mine->Properties().Find("Enabled");
    // Stops the test here if the property is not found, as the next line reads through the
    // pointer.
    ASSERT_NE(Enabled, nullptr);
    EXPECT_EQ(Enabled->Default, 1);
    EXPECT_EQ(Mine->Properties().Find("ImageIndex")->Default, -1);
    ASSERT_NE(GetClass("TAction"), nullptr);
}

TEST(ActionList, FollowsItsImageListUntilTheListGoes) {
    TActionList List(nullptr);
    auto* Images = new TImageList(nullptr);
    int Changes = 0;
    List.OnChange = [&](TObject*) { ++Changes; };
    List.SetImages(Images);
    EXPECT_EQ(Changes, 1);
    // A change inside the image list is passed on as a change of the action list, taking the count
    // from 1 to 2.
    Images->SetBkColor(clRed);
    EXPECT_EQ(Changes, 2);
    // The action list does not own its images; it must drop its pointer when they are deleted
    // elsewhere.
    delete Images;
    EXPECT_EQ(List.Images(), nullptr);
}

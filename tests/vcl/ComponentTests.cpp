/*
 * Exercises component ownership, naming, state flags and removal notices, then the bounds rules of
 * the pointer list and the bit set. TWatcher stands in for a component that refers to another one:
 * Watch stores the pointer and asks the target to report its end, and Notification logs each event
 * and drops the pointer when that target goes. Owned components are created with new and left to
 * their owner, so a test deletes by hand just the owners on the heap, the components without an
 * owner, and B in the first test to see its removal.
 */
#include "vcl/Classes.h"

#include <gtest/gtest.h>

namespace {

// Records the notifications it receives and can hold a reference that it clears on removal.
class TWatcher : public TComponent {
public:
    using TComponent::TComponent;
    TComponent* Watched = nullptr;
    std::vector<std::string> Log;

    // The subscription runs on C and names this object as listener, so it also covers a target
    // with another owner or with none, as in the tests below.
    void Watch(TComponent* C) {
        Watched = C;
        C->FreeNotification(this);
    }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        Log.push_back((Operation == opInsert ? "insert " : "remove ") + AComponent->Name());
        // Siblings under one owner report here too, so the pointer is compared first: the removal
        // of another component is logged but leaves Watched alone.
        if (Operation == opRemove && AComponent == Watched) Watched = nullptr;
    }
};

} // namespace

TEST(Component, OwnerDeletesOwnedComponentsAndSiblingsHearOfIt) {
    auto* Owner = new TComponent(nullptr);
    // A comes before B so that it already listens when B is inserted and is still alive when B is
    // deleted.
    auto* A = new TWatcher(Owner);
    A->SetName("A");
    auto* B = new TComponent(Owner);
    B->SetName("B");
    EXPECT_EQ(Owner->ComponentCount(), 2);
    EXPECT_EQ(Owner->FindComponent("b"), B);
    EXPECT_EQ(B->GetComponentIndex(), 1);
    // Deleting B directly must also take it out of Owner's list, or the later delete of Owner
    // would destroy it a second time.
    delete B;
    EXPECT_EQ(Owner->ComponentCount(), 1);
    ASSERT_FALSE(A->Log.empty());
    EXPECT_EQ(A->Log.back(), "remove B");
    delete Owner; // deletes A
}

TEST(Component, FreeNotificationClearsReferenceEitherWay) {
    auto* Target = new TComponent(nullptr);
    Target->SetName("Target");
    auto* Watcher = new TWatcher(nullptr);
    Watcher->Watch(Target);
    delete Target;
    EXPECT_EQ(Watcher->Watched, nullptr);

    // The watcher going first must not leave a dangling entry behind in the target.
    auto* Target2 = new TComponent(nullptr);
    Watcher->Watch(Target2);
    delete Watcher;
    EXPECT_FALSE(Target2->ComponentState().Contains(csFreeNotification));
    delete Target2;
}

TEST(Component, NamesAreValidatedAndUniqueAmongSiblings) {
    TComponent Owner(nullptr);
    auto* A = new TComponent(&Owner);
    A->SetName("Button1");
    auto* B = new TComponent(&Owner);
    try {
        B->SetName("BUTTON1");
        FAIL();
    } catch (const EComponentError& E) {
        EXPECT_EQ(E.Message(), "A component named BUTTON1 already exists");
    }
    EXPECT_THROW(B->SetName("1abc"), EComponentError);
    // Neither rejected name, the duplicate nor the one starting with a digit, may stick: B is as
    // nameless as before.
    EXPECT_EQ(B->Name(), "");
    A->SetName("button1"); // renaming itself in another case is fine
    EXPECT_EQ(A->Name(), "button1");
}

TEST(Component, DesignStateReachesOwnedComponents) {
    TComponent Owner(nullptr);
    auto* A = new TComponent(&Owner);
    Owner.SetDesigning(true);
    EXPECT_TRUE(A->ComponentState().Contains(csDesigning));
    // The flag was set on Owner before B existed, so it has to be passed on at insertion as well
    // as by SetDesigning itself.
    auto* B = new TComponent(&Owner); // inserted later: inherits the design state
    EXPECT_TRUE(B->ComponentState().Contains(csDesigning));
    Owner.SetDesigning(false);
    EXPECT_FALSE(A->ComponentState().Contains(csDesigning));
}

TEST(Component, StreamingPhasesEndOnEveryWayOut) {
    TComponent C(nullptr);
    auto Has = [&C](TComponentStateFlag Flag) { return C.ComponentState().Contains(Flag); };
    bool SeenReading = false, SeenWriting = false;
    C.BeginLoading();
    // The flags are sampled inside the callback, since csReading is gone once Reading returns,
    // while csLoading lasts until Loaded.
    C.Reading([&] { SeenReading = Has(csReading) && Has(csLoading); });
    EXPECT_TRUE(SeenReading);
    EXPECT_FALSE(Has(csReading));
    EXPECT_TRUE(Has(csLoading));
    C.Loaded();
    EXPECT_FALSE(Has(csLoading));

    // A read or a write that fails leaves no phase behind.
    C.BeginLoading();
    EXPECT_THROW(C.Reading([] { throw EReadError("bad"); }), EReadError);
    EXPECT_FALSE(Has(csReading));
    C.AbandonLoading();
    EXPECT_FALSE(Has(csLoading));
    EXPECT_THROW(C.Writing([&] {
        SeenWriting = Has(csWriting);
        throw EWriteError("bad");
    }),
                 EWriteError);
    EXPECT_TRUE(SeenWriting);
    EXPECT_FALSE(Has(csWriting));
}

TEST(List, RangeCheckedAccess) {
    TList<int> L;
    int a = 1, b = 2, c = 3;
    L.Add(&a);
    L.Add(&c);
    L.Insert(1, &b);
    EXPECT_EQ(L[1], &b);
    // The list is a, b, c here. Swapping 0 and 2 gives c, b, a, and Remove then returns 1, the
    // index b had.
    L.Exchange(0, 2);
    EXPECT_EQ(L.First(), &c);
    EXPECT_EQ(L.IndexOf(&a), 2);
    EXPECT_EQ(L.Remove(&b), 1);
    try {
        L.Get(5);
        FAIL();
    } catch (const EListError& E) {
        EXPECT_EQ(E.Message(), "List index out of bounds (5)");
    }
    EXPECT_THROW(L.Delete(-1), EListError);
    // Two items are left, so 3 lies beyond even the slot after the last one.
    EXPECT_THROW(L.Insert(3, &a), EListError);
}

TEST(Bits, GrowsAndFindsOpenBit) {
    TBits B;
    B.Set(0, true);
    B.Set(1, true);
    B.Set(5, true);
    // The size is the highest bit written plus one, 5 + 1 = 6. Bits 2 to 4 were filled in as
    // false, which makes 2 the first open one.
    EXPECT_EQ(B.Size(), 6);
    EXPECT_EQ(B.OpenBit(), 2);
    EXPECT_FALSE(B.Get(100));
    EXPECT_THROW(B.Set(-1, true), EBitsError);
}

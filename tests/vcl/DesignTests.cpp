/*
 * Tests the component palette: which classes stand on which page, which module brought them, and
 * what goes when a module is unloaded. Registration takes its module from the innermost living
 * TRegistrationScope, so the fixture's Register opens a scope and then registers one page's
 * classes under it. The results are read back through the page lists, the class lookup and the
 * package lookup, which have to agree. This registry outlives a single test, hence the unloading
 * of both modules in TearDown.
 */
#include "vcl/Design.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The five component classes here add nothing to TComponent. They exist because registration goes
// by class and the tests need several distinct class names.
class TDialKnob : public TComponent {
    using TComponent::TComponent;
};
class TLevelMeter : public TComponent {
    using TComponent::TComponent;
};
class TTapeCounter : public TComponent {
    using TComponent::TComponent;
};
class TPanMeter : public TComponent {
    using TComponent::TComponent;
};
class TCueLight : public TComponent {
    using TComponent::TComponent;
};

// Two stand-in packages; whatever a test leaves registered for them goes again afterwards.
class Palette : public testing::Test {
protected:
    // Made-up handle values: the tests use them to tell two registrants apart and load nothing for
    // them.
    const HMODULE ModuleA = reinterpret_cast<HMODULE>(0x71000000);
    const HMODULE ModuleB = reinterpret_cast<HMODULE>(0x72000000);

    // GoogleTest runs this after a failed ASSERT too, so entries of a test that stopped halfway
    // don't leak into the next one.
    void TearDown() override {
        UnregisterModule(ModuleA);
        UnregisterModule(ModuleB);
    }

    void Register(HMODULE Module, const std::string& Page,
                  const std::vector<TComponentClassInfo>& Classes) {
        // The scope is a local object, so it ends even when RegisterComponents throws. The
        // rejection test relies on that: each of its cases must start without a leftover module.
        TRegistrationScope Scope(Module);
        RegisterComponents(Page, Classes);
    }

    // Returns the class names in palette order, so comparing with a list checks order as well as
    // content.
    static std::vector<std::string> ClassesOn(const std::string& Page) {
        std::vector<std::string> Names;
        for (const TPaletteEntry& E : PalettePage(Page))
            Names.push_back(E.Class.ClassName);
        return Names;
    }
};

using Names = std::vector<std::string>;

TEST_F(Palette, PagesKeepRegistrationOrderAndUnloadingAModuleTakesItsEntriesAndClasses) {
    // The two modules take turns on "Deck" on purpose: TPanMeter arrives from ModuleA after
    // ModuleB's TTapeCounter and must be listed after it, so the page is ordered by time of
    // registration and not grouped by module.
    Register(ModuleA, "Deck", {ComponentClass<TDialKnob>(), ComponentClass<TLevelMeter>()});
    Register(ModuleB, "Deck", {ComponentClass<TTapeCounter>()});
    Register(ModuleB, "Desk", {ComponentClass<TCueLight>()});
    Register(ModuleA, "Deck", {ComponentClass<TPanMeter>()});
    {
        TRegistrationScope Scope(ModuleA);
        RegisterPackage({"DeckPack", "Deck components", true, {"vcl40"}});
    }
    {
        TRegistrationScope Scope(ModuleB);
        RegisterPackage({"DeskPack", "Desk components", false, {}});
    }

    EXPECT_EQ(ClassesOn("Deck"), (Names{"TDialKnob", "TLevelMeter", "TTapeCounter", "TPanMeter"}));
    EXPECT_EQ(PalettePages(), (Names{"Deck", "Desk"}));
    std::vector<TPaletteEntry> Deck = PalettePage("Deck");
    // Order counts through the whole page across modules: TTapeCounter from ModuleB has 2 here.
    for (int i = 0; i < static_cast<int>(Deck.size()); ++i)
        EXPECT_EQ(Deck[i].Order, i);
    EXPECT_EQ(Deck[1].ImageName, "TLEVELMETER");
    EXPECT_EQ(Deck[2].Module, ModuleB);
    ASSERT_NE(GetClass("TDialKnob"), nullptr);
    // The lookup ignores case and yields a pointer to a factory. It is called with a null owner,
    // so the unique_ptr alone is responsible for deleting the component.
    std::unique_ptr<TComponent> Made((*GetClass("tdialknob"))(nullptr));
    EXPECT_NE(dynamic_cast<TDialKnob*>(Made.get()), nullptr);

    UnregisterModule(ModuleA);
    EXPECT_EQ(ClassesOn("Deck"), Names{"TTapeCounter"});
    // With ModuleA's three entries gone, the remaining one moves from 2 to 0: positions are closed
    // up and leave no gaps.
    EXPECT_EQ(PalettePage("Deck")[0].Order, 0);
    EXPECT_EQ(GetClass("TDialKnob"), nullptr);
    EXPECT_EQ(GetClass("TPanMeter"), nullptr);
    EXPECT_NE(GetClass("TTapeCounter"), nullptr);
    EXPECT_EQ(FindPackage(ModuleA), nullptr);
    ASSERT_NE(FindPackage(ModuleB), nullptr);
    EXPECT_EQ(FindPackage(ModuleB)->Name, "DeskPack");

    // Unloading a module that registered nothing, the program itself here, changes nothing.
    UnregisterModule(reinterpret_cast<HMODULE>(0x73000000));
    UnregisterModule(GetModuleHandleA(nullptr));
    EXPECT_EQ(ClassesOn("Desk"), Names{"TCueLight"});
    EXPECT_NE(GetClass("TCueLight"), nullptr);
}

TEST_F(Palette, RejectedRegistrationsLeaveThePaletteAsItWas) {
    Register(ModuleA, "Deck", {ComponentClass<TDialKnob>()});
    // The same class name in another case, with the same factory. Registered for another page or
    // module it is a conflict; for the same page and module it counts as already there, and the
    // listed name keeps its first spelling.
    const TComponentClassInfo Lower{"tdialknob", ComponentClass<TDialKnob>().Create};
    struct TCase {
        const char* What;
        HMODULE Module;
        std::string Page;
        std::vector<TComponentClassInfo> Classes;
    };
    // Every case carries the valid TCueLight, placed ahead of the faulty entry where there is one.
    // Since it must not be found afterwards, a call has to check its whole list before it enters
    // anything.
    const TCase Cases[] = {
        {"same class, other page", ModuleA, "Desk", {ComponentClass<TCueLight>(), Lower}},
        {"same class, other module", ModuleB, "Deck", {ComponentClass<TCueLight>(), Lower}},
        {"empty page", ModuleA, "", {ComponentClass<TCueLight>()}},
        {"invalid class name",
         ModuleA,
         "Deck",
         {ComponentClass<TCueLight>(), {"T Cue", Lower.Create}}},
        {"no factory", ModuleA, "Deck", {ComponentClass<TCueLight>(), {"TCueLight2", nullptr}}},
    };
    // The cases share one palette, so each also depends on the rejections before it having left
    // nothing behind.
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_THROW(Register(C.Module, C.Page, C.Classes), EInvalidOperation);
        EXPECT_EQ(PalettePages(), Names{"Deck"});
        EXPECT_EQ(ClassesOn("Deck"), Names{"TDialKnob"});
        EXPECT_EQ(GetClass("TCueLight"), nullptr);
    }

    // Registering again what is already there, even twice in one call, changes nothing.
    Register(ModuleA, "Deck",
             {Lower, ComponentClass<TLevelMeter>(), ComponentClass<TLevelMeter>()});
    // Three entries were passed and one is new: Lower matches TDialKnob, and the second
    // TLevelMeter matches the first.
    EXPECT_EQ(ClassesOn("Deck"), (Names{"TDialKnob", "TLevelMeter"}));
}

TEST_F(Palette, ScopesNestAndOutsideThemTheProgramRegisters) {
    EXPECT_EQ(RegistrationModule(), GetModuleHandleA(nullptr));
    {
        TRegistrationScope Outer(ModuleA);
        {
            TRegistrationScope Inner(ModuleB);
            EXPECT_EQ(RegistrationModule(), ModuleB);
            RegisterPackage({"First", "", true, {}});
            RegisterPackage({"Second", "", true, {}});
        }
        // The end of the inner scope brings back the outer module, not the program itself.
        EXPECT_EQ(RegistrationModule(), ModuleA);
    }
    EXPECT_EQ(RegistrationModule(), GetModuleHandleA(nullptr));
    ASSERT_NE(FindPackage(ModuleB), nullptr);
    // A module has one package record, and a second RegisterPackage in the same module replaces
    // the first.
    EXPECT_EQ(FindPackage(ModuleB)->Name, "Second");
    // ModuleA's scope was open around both calls but not innermost, so nothing was recorded for
    // it.
    EXPECT_EQ(FindPackage(ModuleA), nullptr);
}

} // namespace

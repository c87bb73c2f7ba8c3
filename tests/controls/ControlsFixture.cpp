/*
 * Counts resources before showing a host form and again after deleting it, so a leak fails the
 * test.
 */
#include "ControlsFixture.h"

void ControlsTest::SetUp() {
    WarmUpResources();
    Before = TResourceCount::Now();
    Form = new TForm(nullptr);
    Form->SetBounds(100, 100, 400, 300);
    Form->Show();
    PumpMessages();
}

void ControlsTest::TearDown() {
    delete Form;
    PumpMessages();
    EXPECT_EQ(ToString(TResourceCount::Now()), ToString(Before)) << "windows or GDI objects leaked";
}

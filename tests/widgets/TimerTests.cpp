/*
 * Runs real timers on the test's thread and counts how often their handlers run. Handlers run
 * while PumpUntil or PumpFor dispatches messages, so a test alternates between changing a timer
 * and pumping. Results come back through captured locals, which must outlive the handler that
 * writes to them.
 */
#include "FormFixture.h"

#include "vcl/ExtCtrls.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TimerTest : public FormTest {};

TEST_F(TimerTest, FiresThroughTheMessageLoopOnlyWhileEnabledWithAHandler) {
    TTimer Timer(nullptr);
    EXPECT_TRUE(Timer.Enabled());
    EXPECT_EQ(Timer.Interval(), 1000u);
    Timer.SetInterval(10);
    int Ticks = 0;
    TObject* Sender = nullptr;
    Timer.SetOnTimer([&](TObject* S) {
        ++Ticks;
        Sender = S;
    });
    ASSERT_TRUE(PumpUntil([&] { return Ticks >= 3; }));
    EXPECT_EQ(Sender, &Timer);

    Timer.SetEnabled(false);
    int Stopped = Ticks;
    // Eighty milliseconds leave room for several 10 ms ticks, so a timer still running would raise
    // the count.
    PumpFor(80);
    EXPECT_EQ(Ticks, Stopped);

    Timer.SetEnabled(true);
    Timer.SetInterval(0);
    PumpFor(80);
    EXPECT_EQ(Ticks, Stopped);

    Timer.SetInterval(10);
    // Restoring the interval is enough to restart the ticks, since Enabled stayed true.
    ASSERT_TRUE(PumpUntil([&] { return Ticks > Stopped; }));
    Timer.SetOnTimer(nullptr);
    Stopped = Ticks;
    PumpFor(80);
    EXPECT_EQ(Ticks, Stopped);
}

TEST_F(TimerTest, AThrowingHandlerGoesToTheApplicationAndTheTimerGoesOn) {
    TTimer Timer(nullptr);
    Timer.SetInterval(10);
    int Ticks = 0;
    std::vector<std::string> Reported;
    // The replacement captures locals by reference, so the previous handler has to be back before
    // this test returns.
    TExceptionEvent Previous =
        std::exchange(Application->OnException, [&](TObject* Sender, const Exception& E) {
            EXPECT_EQ(Sender, &Timer);
            Reported.push_back(E.Message());
        });
    Timer.SetOnTimer([&](TObject*) {
        ++Ticks;
        throw Exception("handler failed");
    });
    // EXPECT rather than ASSERT, because a timeout must still reach the line that restores
    // OnException.
    EXPECT_TRUE(PumpUntil([&] { return Ticks >= 3; }));
    Timer.SetEnabled(false);
    Application->OnException = Previous;
    ASSERT_GE(Reported.size(), 3u);
    EXPECT_EQ(Reported[0], "handler failed");
}

TEST_F(TimerTest, AHandlerMayFreeItsTimer) {
    auto* Timer = new TTimer(nullptr);
    Timer->SetInterval(10);
    bool Freed = false;
    Timer->SetOnTimer([&](TObject* Sender) {
        delete Sender;
        Freed = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return Freed; }));
    PumpFor(50); // no tick of the freed timer arrives
}

TEST_F(TimerTest, OwnerFreesItAndItStreamsItsDefaults) {
    auto Owner = std::make_unique<TComponent>(nullptr);
    auto* Timer = new TTimer(Owner.get());
    const TPropInfo* Interval = Timer->Properties().Find("Interval");
    ASSERT_NE(Interval, nullptr);
    EXPECT_EQ(Interval->Default, 1000);
    // A write through the property table must reach the same state the getter reads.
    Interval->SetOrd(Timer, 250);
    EXPECT_EQ(Timer->Interval(), 250u);
    ASSERT_NE(GetClass("TTimer"), nullptr);
    Owner.reset(); // deletes the timer with its window
}

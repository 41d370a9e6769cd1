#include "gui/timer.h"

#include <gtest/gtest.h>

#include "fixture.h"

TEST_F(GuiTest, TimerTicksAtItsIntervalUntilItIsDisabled) {
    TTimer timer(nullptr);
    constexpr unsigned kInterval = 50;
    constexpr DWORD kTolerance = 15;  // the system clock's granularity
    std::vector<DWORD> ticks;
    const DWORD start = GetTickCount();
    timer.SetInterval(kInterval);
    timer.OnTimer = [&](TComponent* sender) {
        EXPECT_EQ(sender, &timer);
        ticks.push_back(GetTickCount() - start);
        // Disabled from inside its own tick, as the watch cycle does.
        if (ticks.size() == 5) timer.SetEnabled(false);
    };
    EXPECT_TRUE(PumpUntil([&] { return ticks.size() == 5; }, 3000));
    PumpFor(4 * kInterval);
    ASSERT_EQ(ticks.size(), 5u);
    EXPECT_FALSE(timer.Enabled());
    // A periodic timer keeps its schedule: a tick that a busy machine
    // dispatched late is followed by one that comes sooner, so only the
    // distance from the start is bounded.
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_GE(ticks[i], (i + 1) * kInterval - kTolerance) << i;
    }
}

TEST_F(GuiTest, ChangingTheIntervalOrEnablingTheTimerStartsAFullPeriod) {
    TTimer timer(nullptr);
    int ticks = 0;
    timer.OnTimer = [&](TComponent*) { ++ticks; };
    timer.SetInterval(300);
    PumpFor(200);
    // Without a restart the tick would come 100 ms from now.
    timer.SetInterval(400);
    PumpFor(250);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(PumpUntil([&] { return ticks == 1; }, 2000));

    timer.SetEnabled(false);
    PumpFor(500);
    EXPECT_EQ(ticks, 1);
    timer.SetEnabled(true);
    PumpFor(250);
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(PumpUntil([&] { return ticks == 2; }, 2000));
}

TEST_F(GuiTest, AnErrorInATickIsShownAndTheTimerGoesOn) {
    TTimer timer(nullptr);
    timer.SetInterval(20);
    int ticks = 0;
    timer.OnTimer = [&](TComponent*) {
        if (++ticks == 1) throw std::runtime_error("tick failed");
    };
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 2; }, 2000));
    ASSERT_EQ(app.errors.size(), 1u);
    EXPECT_EQ(app.errors[0].text, L"tick failed.");
}

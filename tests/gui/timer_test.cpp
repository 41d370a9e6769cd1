#include "gui/timer.h"

#include <gtest/gtest.h>

#include "base/errors.h"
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
    constexpr DWORD kTolerance = 15;  // the system clock's granularity
    std::vector<DWORD> ticks;         // when each tick came, in GetTickCount's time
    timer.OnTimer = [&](TComponent*) { ticks.push_back(GetTickCount()); };
    timer.SetInterval(300);
    // A tick is only made when messages are read, so nothing can come
    // during the sleep, however long a busy machine makes it.
    Sleep(200);
    // Without a restart the tick would come 100 ms from now.
    DWORD changed = GetTickCount();
    timer.SetInterval(400);
    ASSERT_TRUE(PumpUntil([&] { return ticks.size() == 1; }, 3000));
    EXPECT_GE(ticks[0] - changed, 400 - kTolerance);

    timer.SetEnabled(false);
    PumpFor(500);  // nothing may come while it is disabled
    EXPECT_EQ(ticks.size(), 1u);
    changed = GetTickCount();
    timer.SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return ticks.size() == 2; }, 3000));
    EXPECT_GE(ticks[1] - changed, 400 - kTolerance);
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

TEST_F(GuiTest, ATimerThatTheSystemRefusesFailsLoudlyAndStaysDisabledUntilEnabledAgain) {
    TTimer timer(nullptr);
    int ticks = 0;
    timer.OnTimer = [&](TComponent*) { ++ticks; };
    bool refuse = true;
    const auto setTimer =
        WindowSetTimer.Replace([&](HWND window, UINT_PTR id, UINT ms, TIMERPROC f) -> UINT_PTR {
            if (!refuse) return WindowSetTimer.Real(window, id, ms, f);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        });
    try {
        timer.SetInterval(20);
        ADD_FAILURE() << "no error";
    } catch (const ESystemRefused& e) {
        EXPECT_STREQ(e.what(), "Cannot start the timer (system error 8)");
    }
    // Not running on at its old period either: a watch that never ticks
    // must not pass for a running one.
    EXPECT_FALSE(timer.Enabled());
    PumpFor(100);
    EXPECT_EQ(ticks, 0);

    refuse = false;
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_TRUE(PumpUntil([&] { return ticks > 0; }, 3000));
}

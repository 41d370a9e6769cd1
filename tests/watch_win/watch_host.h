// A host for the real watch cycle in tests: the two paths and nothing else.
// Every tick is a check, so a test drives one check per WatchTick against
// the real system.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>

#include "watch/cycle.h"

class CheckEveryTickHost : public WatchHost {
public:
    explicit CheckEveryTickHost(std::string watchedPath, std::string companionPath = "")
        : watched(std::move(watchedPath)), companion(std::move(companionPath)) {
        WatchStart(*this);
    }
    std::string watched;
    std::string companion;

    std::string WatchedPathText() override { return watched; }
    std::string CompanionPathText() override { return companion; }
    std::string IntervalText() override { return "1"; }
    void SetStartButtonEnabled(bool) override {}
    void SetStopButtonEnabled(bool) override {}
    void SetInputsEnabled(bool) override {}
    void SetTimerEnabled(bool enabled) override { timerEnabled = enabled; }
    unsigned TimerPeriod() override { return kTickPeriodMs; }
    void SetTimerPeriod(unsigned) override {}
    void MinimizeApplication() override {}
    std::uint64_t NowMs() override { return GetTickCount64(); }

    // The cycle switches the timer off for a check and on again after it.
    bool timerEnabled = false;
};

#include "watch/cycle.h"

#include "base/errors.h"
#include "base/text.h"

std::int32_t TickCounter = 0;
std::int32_t CheckInterval = 0;

namespace {

void SetEditsEnabled(WatchHost& host, bool enabled) {
    const int count = host.ComponentCount();
    for (int i = 0; i < count; ++i) {
        if (host.ComponentIsEdit(i)) host.SetComponentEnabled(i, enabled);
    }
}

// A stop can fail: Windows may refuse it, or the process may not end in
// time. Another copy beside the one left running would be followed by one
// more at every check (each raising a UAC prompt for a program that asks for
// elevation), so a program is started only when no process of its name is
// left.
void StartIfNoneLeft(ProcessControl& system, const std::string& path) {
    if (system.FindProcessId(path) == 0) system.StartProcess(path);
}

void RunCheck(WatchHost& host, ProcessControl& system) {
    TickCounter = 0;
    const std::uint32_t thread = system.FindProcessThread(host.WatchedPathText());
    if (thread == 0) {
        system.StartProcess(host.WatchedPathText());
        if (system.FindProcessThread(host.CompanionPathText()) == 0) {
            system.StartProcess(host.CompanionPathText());
        }
        return;
    }
    if (!system.IsThreadHung(thread)) return;
    system.StopProcess(host.WatchedPathText());
    system.StopProcess(host.CompanionPathText());
    StartIfNoneLeft(system, host.WatchedPathText());
    StartIfNoneLeft(system, host.CompanionPathText());
}

}  // namespace

void WatchStart(WatchHost& host) {
    if (Trim(host.WatchedPathText()).empty()) return;
    TickCounter = 0;
    const std::string intervalText = host.IntervalText();
    const auto interval = TryStrToInt(intervalText);
    if (!interval) throw EConvertError(intervalText);
    CheckInterval = *interval;
    host.SetTimerEnabled(true);
    host.SetStartButtonEnabled(false);
    host.SetStopButtonEnabled(true);
    SetEditsEnabled(host, false);
}

void WatchStop(WatchHost& host) {
    host.SetTimerEnabled(false);
    host.SetStartButtonEnabled(true);
    host.SetStopButtonEnabled(false);
    SetEditsEnabled(host, true);
}

void WatchTick(WatchHost& host, ProcessControl& system) {
    host.SetTimerEnabled(false);
    if (host.TimerPeriod() != kTickPeriodMs) {
        // The launch tick: from now on every tick is one second.
        host.SetTimerPeriod(kTickPeriodMs);
        WatchStart(host);
        host.MinimizeApplication();
        return;
    }
    ++TickCounter;
    if (TickCounter >= CheckInterval) RunCheck(host, system);
    host.SetTimerEnabled(true);
}

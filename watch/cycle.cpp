#include "watch/cycle.h"

#include "base/errors.h"
#include "base/text.h"

std::int32_t TickCounter = 0;
std::int32_t CheckInterval = 0;
WatchHold Hold = WatchHold::kNone;

namespace {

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

// The system as a check sees it: from the moment the watch is held, the
// check finds nothing, probes nothing, and stops and starts nothing, however
// far it had come.
class HeldChecks final : public ProcessControl {
public:
    explicit HeldChecks(ProcessControl& system) : system_(system) {}
    std::uint32_t FindProcessId(const std::string& path) override {
        return WatchHeld() ? 0 : system_.FindProcessId(path);
    }
    std::uint32_t FindProcessThread(const std::string& path) override {
        return WatchHeld() ? 0 : system_.FindProcessThread(path);
    }
    bool IsThreadHung(std::uint32_t threadId) override {
        return !WatchHeld() && system_.IsThreadHung(threadId);
    }
    void StopProcess(const std::string& path) override {
        if (!WatchHeld()) system_.StopProcess(path);
    }
    void StartProcess(const std::string& path) override {
        if (!WatchHeld()) system_.StartProcess(path);
    }

private:
    ProcessControl& system_;
};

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
    host.SetInputsEnabled(false);
}

void WatchStop(WatchHost& host) {
    host.SetTimerEnabled(false);
    host.SetStartButtonEnabled(true);
    host.SetStopButtonEnabled(false);
    host.SetInputsEnabled(true);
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
    // Held ticks go on counting, so that a check that fell due while an end
    // of the session was pending runs as soon as the end is cancelled.
    ++TickCounter;
    if (TickCounter >= CheckInterval && !WatchHeld()) {
        HeldChecks checks(system);
        RunCheck(host, checks);
    }
    host.SetTimerEnabled(true);
}

void WatchSessionEndAsked() {
    if (Hold == WatchHold::kNone) Hold = WatchHold::kSessionEnding;
}

void WatchSessionEndCancelled() {
    if (Hold == WatchHold::kSessionEnding) Hold = WatchHold::kNone;
}

void WatchClosing() {
    Hold = WatchHold::kClosing;
}

bool WatchHeld() {
    return Hold != WatchHold::kNone;
}

void WatchResume() {
    TickCounter = 0;
}

#include "watch/cycle.h"

#include "base/errors.h"
#include "base/text.h"

std::int32_t TickCounter = 0;
std::int32_t CheckInterval = 0;
WatchHold Hold = WatchHold::kNone;

namespace {

// When the last message of an end of the session came, while it holds.
std::uint64_t SessionEndHeardMs = 0;
// When the last tick ended; 0 before the first tick of a watch.
std::uint64_t LastTickEndMs = 0;
// Whether a late tick has restarted the count since the last check ran.
bool FreezeSinceCheck = false;
// Whether the last check could read the process list.
bool ProcessListReadable = true;

// Whether a program is started again after its stop at the same check. A
// stop cut short by a hold ends the check, which starts nothing more.
bool StartsAgainAfter(StopResult stop) {
    return stop == StopResult::kNothingFound || stop == StopResult::kStopped;
}

void RunCheck(WatchHost& host, ProcessControl& system) {
    TickCounter = 0;
    FreezeSinceCheck = false;
    // A list that could not be read says nothing of what runs: taking it for
    // "nothing runs" would start one more copy of each program at every
    // check for as long as the reads fail. The operator hears of a run of
    // failures once, at its start and at its end.
    const bool readable = system.ReadProcessList();
    if (readable != ProcessListReadable) system.ReportProcessList(readable);
    ProcessListReadable = readable;
    if (!readable) return;
    const std::string watchedPath = host.WatchedPathText();
    const std::string companionPath = host.CompanionPathText();
    const ListedProcess watched = system.FindProcess(watchedPath);
    const ListedProcess companion = system.FindProcess(companionPath);
    if (watched.threadId == 0) {
        system.StartProcess(watchedPath);
        if (companion.threadId == 0) system.StartProcess(companionPath);
        return;
    }
    if (!system.IsThreadHung(watched.threadId)) return;
    const StopResult watchedStop = system.StopProcess(watchedPath, watched, WatchHeld);
    const StopResult companionStop = system.StopProcess(companionPath, companion, WatchHeld);
    // A program whose stop failed (Windows refused it, or it had not ended
    // in time) is still running: another copy beside it would be followed
    // by one more at every check, each raising a UAC prompt for a program
    // that asks for elevation. Every other program is started again, also
    // where other processes of its name run, which this check did not judge.
    if (StartsAgainAfter(watchedStop)) system.StartProcess(watchedPath);
    if (StartsAgainAfter(companionStop)) system.StartProcess(companionPath);
}

// The system as a check sees it: from the moment the watch is held, the
// check finds nothing, probes nothing, and stops and starts nothing, however
// far it had come.
class HeldChecks final : public ProcessControl {
public:
    explicit HeldChecks(ProcessControl& system) : system_(system) {}
    bool ReadProcessList() override { return system_.ReadProcessList(); }
    ListedProcess FindProcess(const std::string& path) override {
        return WatchHeld() ? ListedProcess{} : system_.FindProcess(path);
    }
    bool IsThreadHung(std::uint32_t threadId) override {
        return !WatchHeld() && system_.IsThreadHung(threadId);
    }
    StopResult StopProcess(const std::string& path, const ListedProcess& process,
                           HoldQuery held) override {
        return WatchHeld() ? StopResult::kHeld : system_.StopProcess(path, process, held);
    }
    void StartProcess(const std::string& path) override {
        if (!WatchHeld()) system_.StartProcess(path);
    }
    void ReportProcessList(bool readable) override { system_.ReportProcessList(readable); }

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
    LastTickEndMs = 0;
    FreezeSinceCheck = false;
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
    const std::uint64_t now = host.NowMs();
    if (Hold == WatchHold::kSessionEnding && now - SessionEndHeardMs >= kSessionEndHoldMs) {
        Hold = WatchHold::kNone;
    }
    // The timer was switched on again at the end of the last tick, so only a
    // freeze explains a tick this late; the time a check took is not in it.
    // Once only until the next check: where every tick comes this late (a
    // machine far too loaded, a throttled virtual machine), a restart at
    // every tick would leave the watch silently checking nothing.
    if (LastTickEndMs != 0 && now - LastTickEndMs >= kTickPeriodMs + kFreezeGapMs &&
        !FreezeSinceCheck) {
        FreezeSinceCheck = true;
        WatchResume();
    } else {
        // Held ticks go on counting, so that a check that fell due while an
        // end of the session was pending runs as soon as the end is over.
        ++TickCounter;
    }
    if (TickCounter >= CheckInterval && !WatchHeld()) {
        HeldChecks checks(system);
        RunCheck(host, checks);
    }
    LastTickEndMs = host.NowMs();
    host.SetTimerEnabled(true);
}

void WatchSessionEnding(std::uint64_t nowMs) {
    if (Hold == WatchHold::kClosing) return;
    Hold = WatchHold::kSessionEnding;
    SessionEndHeardMs = nowMs;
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

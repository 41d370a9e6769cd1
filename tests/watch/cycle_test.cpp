#include "watch/cycle.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "base/errors.h"

namespace {

// A window with the main window's inputs, buttons and timer.
struct FakeHost : WatchHost {
    // The defaults describe a window just before its launch tick: both paths filled, an interval
    // of 10 and the timer on with the launch period. Assigning a new FakeHost brings all of this
    // back, with the clock at its start value.
    std::string watched = "C:\\Apps\\Tool.exe";
    std::string companion = "C:\\Apps\\Helper.exe";
    std::string interval = "10";
    bool startEnabled = true;
    bool stopEnabled = false;
    bool timerEnabled = true;
    unsigned period = kLaunchTimerPeriodMs;
    int minimized = 0;
    bool inputsEnabled = true;
    std::uint64_t now = 1000000;  // the clock, in ms
    // Null means no recording. The vector belongs to the test and must outlive the calls that
    // write to it.
    std::vector<std::string>* trace = nullptr;

    std::string WatchedPathText() override { return watched; }
    std::string CompanionPathText() override { return companion; }
    std::string IntervalText() override { return interval; }
    void SetStartButtonEnabled(bool on) override {
        startEnabled = on;
        Trace(on ? "start+" : "start-");
    }
    void SetStopButtonEnabled(bool on) override {
        stopEnabled = on;
        Trace(on ? "stop+" : "stop-");
    }
    void SetInputsEnabled(bool on) override {
        inputsEnabled = on;
        Trace(on ? "inputs+" : "inputs-");
    }
    void SetTimerEnabled(bool on) override {
        timerEnabled = on;
        Trace(on ? "timer+" : "timer-");
    }
    unsigned TimerPeriod() override { return period; }
    // Not traced, unlike the setters above, so a changed period never shows in an expected trace
    // and has to be checked through the field.
    void SetTimerPeriod(unsigned ms) override { period = ms; }
    void MinimizeApplication() override {
        ++minimized;
        Trace("minimize");
    }
    std::uint64_t NowMs() override { return now; }
    void Trace(const std::string& what) {
        if (trace) trace->push_back(what);
    }
};

// Processes by path: absent when missing from the map, else hung or not. A
// stop ends the process unless its path is unstoppable; a path with other
// copies loses one of them and goes on running. The process list can be
// made unreadable.
struct FakeSystem : ProcessControl {
    std::map<std::string, bool> running;  // path -> hung
    std::map<std::string, int> otherCopies;
    std::set<std::string> unstoppable;
    bool startsHung = false;  // a start leaves a process that hangs at once
    bool listReadable = true;
    std::vector<std::string> actions;
    int lookups = 0;
    int probes = 0;
    // Runs inside every call, as the messages that a blocking call handles
    // do: "find", "probe", "stop" or "start" and the path ("" for a probe).
    std::function<void(const std::string& call, const std::string& path)> during;

    bool ReadProcessList() override { return listReadable; }
    ListedProcess FindProcess(const std::string& path) override {
        ++lookups;
        During("find", path);
        auto it = running.find(path);
        if (it == running.end()) return {};
        const auto id = static_cast<std::uint32_t>(std::distance(running.begin(), it) + 1);
        return {id, id, id};
    }
    bool IsThreadHung(std::uint32_t thread) override {
        ++probes;
        During("probe", "");
        auto it = running.begin();
        std::advance(it, thread - 1);
        return it->second;
    }
    StopResult StopProcess(const std::string& path, const ListedProcess& process,
                           HoldQuery) override {
        During("stop", path);
        actions.push_back("stop " + path);
        if (process.processId == 0) return StopResult::kNothingFound;
        // Gone since the lookup, as the other path of one file goes.
        if (running.count(path) == 0) return StopResult::kStopped;
        if (unstoppable.count(path) != 0) return StopResult::kFailed;
        if (otherCopies[path] > 0) {
            --otherCopies[path];
        } else {
            running.erase(path);
        }
        return StopResult::kStopped;
    }
    void StartProcess(const std::string& path) override {
        During("start", path);
        actions.push_back("start " + path);
        if (startsHung) running.emplace(path, true);
    }
    void ReportProcessList(bool readable) override {
        actions.push_back(readable ? "list read again" : "list unreadable");
    }
    void During(const std::string& call, const std::string& path) {
        if (during) during(call, path);
    }
};

// The fixture gives each test a new host and system, but the cycle's globals persist. Tests that
// loop over cases therefore call SetUp themselves and replace both fakes.
class WatchCycle : public ::testing::Test {
protected:
    void SetUp() override {
        TickCounter = 0;
        CheckInterval = 0;
        Hold = WatchHold::kNone;
    }
    // Runs the launch tick; the host is then in its running state.
    void Launch() {
        // The launch tick changes the period to kTickPeriodMs, so it is set back first for a host
        // that has already run. The clock moves by the same period, which makes the tick arrive on
        // time.
        host.period = kLaunchTimerPeriodMs;
        host.now += kLaunchTimerPeriodMs;
        WatchTick(host, system);
    }
    // Ticks that come on time.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            // The clock moves before the tick, by exactly one period, so none of these ticks looks
            // late to the cycle.
            host.now += kTickPeriodMs;
            WatchTick(host, system);
        }
    }
    FakeHost host;
    FakeSystem system;
};

// The launch tick turns the timer off first, and the start turns it on again before it touches the
// buttons and inputs. Minimizing comes last. No check belongs to this tick, although both programs
// are absent here.
TEST_F(WatchCycle, LaunchTickSwitchesToSecondsStartsAndMinimizes) {
    std::vector<std::string> trace;
    host.trace = &trace;
    Launch();
    EXPECT_EQ(host.period, kTickPeriodMs);
    EXPECT_EQ(CheckInterval, 10);
    EXPECT_EQ(trace, (std::vector<std::string>{"timer-", "timer+", "start-", "stop+", "inputs-",
                                               "minimize"}));
    EXPECT_TRUE(system.actions.empty());
}

// Spaces and tabs count as no path. The timer then stays off and the inputs stay usable, so that a
// path can be entered.
TEST_F(WatchCycle, LaunchTickWithoutWatchedPathOnlyMinimizes) {
    for (const char* blank : {"", " \t "}) {
        host = FakeHost{};
        host.watched = blank;
        Launch();
        EXPECT_EQ(host.period, kTickPeriodMs);
        EXPECT_FALSE(host.timerEnabled);
        EXPECT_TRUE(host.startEnabled);
        EXPECT_FALSE(host.stopEnabled);
        EXPECT_TRUE(host.inputsEnabled);
        EXPECT_EQ(host.minimized, 1);
    }
}

// The interval is 10, so ticks 1 to 9 do nothing and tick 10 starts the program. The fake leaves
// it absent after the start, so tick 20 starts it once more.
TEST_F(WatchCycle, AbsentWatchedProcessIsStartedEveryInterval) {
    system.running = {{host.companion, false}};
    Launch();
    Ticks(9);
    EXPECT_TRUE(system.actions.empty());
    Ticks(1);
    EXPECT_EQ(system.actions, (std::vector<std::string>{"start C:\\Apps\\Tool.exe"}));
    Ticks(10);
    EXPECT_EQ(system.actions.size(), 2u);
    EXPECT_TRUE(host.timerEnabled);
}

// The watched program decides whether anything happens: while it answers, an absent companion is
// left alone. When it hangs, both are stopped before either is started, even if the companion was
// answering. When it is absent, only what is missing is started.
TEST_F(WatchCycle, ActionOrdersOfACheck) {
    const std::string w = "C:\\Apps\\Tool.exe", c = "C:\\Apps\\Helper.exe";
    struct Case {
        const char* name;
        std::map<std::string, bool> running;
        std::vector<std::string> actions;
    } cases[] = {
        {"both absent", {}, {"start " + w, "start " + c}},
        {"companion running", {{c, false}}, {"start " + w}},
        {"watched hung",
         {{w, true}, {c, false}},
         {"stop " + w, "stop " + c, "start " + w, "start " + c}},
        {"watched answering, companion absent", {{w, false}}, {}},
    };
    for (const auto& k : cases) {
        SetUp();
        host = FakeHost{};
        system = FakeSystem{};
        system.running = k.running;
        Launch();
        Ticks(10);
        EXPECT_EQ(system.actions, k.actions) << k.name;
        EXPECT_TRUE(host.timerEnabled) << k.name;
        EXPECT_EQ(TickCounter, 0) << k.name;
    }
}

// A start is held back only by a failed stop of the same program. A stop that finds nothing does
// not prevent the start, and neither do other copies that go on running. When both paths name one
// file, it is stopped twice and, if that did not fail, started twice.
TEST_F(WatchCycle, AfterTheStopsEveryProgramIsStartedButOneWhoseStopFailed) {
    const std::string w = "C:\\Apps\\Tool.exe", c = "C:\\Apps\\Helper.exe";
    struct Case {
        const char* name;
        std::map<std::string, bool> running;
        std::map<std::string, int> otherCopies;
        std::set<std::string> unstoppable;
        bool sameName;                     // the companion is the watched program's file
        std::vector<std::string> actions;  // of each check
    } cases[] = {
        {"both stopped",
         {{w, true}, {c, false}},
         {},
         {},
         false,
         {"stop " + w, "stop " + c, "start " + w, "start " + c}},
        {"both stopped, other copies of each left",
         {{w, true}, {c, false}},
         {{w, 5}, {c, 5}},
         {},
         false,
         {"stop " + w, "stop " + c, "start " + w, "start " + c}},
        {"the watched one's stop failed",
         {{w, true}, {c, false}},
         {},
         {w},
         false,
         {"stop " + w, "stop " + c, "start " + c}},
        {"the companion's stop failed",
         {{w, true}, {c, false}},
         {},
         {c},
         false,
         {"stop " + w, "stop " + c, "start " + w}},
        {"both stops failed",
         {{w, true}, {c, false}},
         {},
         {w, c},
         false,
         {"stop " + w, "stop " + c}},
        {"no companion found to stop",
         {{w, true}},
         {},
         {},
         false,
         {"stop " + w, "stop " + c, "start " + w, "start " + c}},
        {"one file for both, one process",
         {{w, true}},
         {},
         {},
         true,
         {"stop " + w, "stop " + w, "start " + w, "start " + w}},
        {"one file for both, one process that may not be stopped",
         {{w, true}},
         {},
         {w},
         true,
         {"stop " + w, "stop " + w}},
    };
    for (const auto& k : cases) {
        SetUp();
        host = FakeHost{};
        if (k.sameName) host.companion = w;
        system = FakeSystem{};
        system.running = k.running;
        system.otherCopies = k.otherCopies;
        system.unstoppable = k.unstoppable;
        // Makes the second check meet a hung watched program again even where the first one
        // stopped it, so both checks can be compared with the same list.
        system.startsHung = true;
        Launch();
        // Every check finds the watched program hung again: a process left
        // running is stopped in vain each time and never gets another copy.
        for (int check = 1; check <= 2; ++check) {
            system.actions.clear();
            Ticks(10);
            EXPECT_EQ(system.actions, k.actions) << k.name << ", check " << check;
            EXPECT_TRUE(host.timerEnabled) << k.name;
        }
    }
}

// The count of 7 survives the stop, but the start clears it. If it were kept, the check would come
// at the third tick after the start instead of the tenth.
TEST_F(WatchCycle, StopAndStartAgainCountsAFullIntervalFromZero) {
    Launch();
    Ticks(7);
    WatchStop(host);
    EXPECT_FALSE(host.timerEnabled);
    EXPECT_TRUE(host.startEnabled);
    EXPECT_FALSE(host.stopEnabled);
    EXPECT_TRUE(host.inputsEnabled);
    EXPECT_EQ(TickCounter, 7);  // Stop leaves the count alone

    WatchStart(host);
    EXPECT_EQ(TickCounter, 0);
    EXPECT_FALSE(host.inputsEnabled);
    Ticks(9);
    EXPECT_TRUE(system.actions.empty());
    Ticks(1);
    EXPECT_EQ(system.actions.size(), 2u);
}

// The start clears the count before it converts the interval, and converts before it changes the
// timer, buttons or inputs. A bad text therefore costs only the count: the earlier interval of 10
// and the stopped state remain.
TEST_F(WatchCycle, UnconvertibleIntervalFailsStartAndChangesNothingElse) {
    Launch();
    WatchStop(host);
    const std::int32_t interval = CheckInterval;
    for (const char* text : {"", "-", "+", "1O", "$"}) {
        host.interval = text;
        // Any value other than 0 will do; it makes the reset visible although the start then
        // fails.
        TickCounter = 5;
        try {
            WatchStart(host);
            ADD_FAILURE() << "no error for '" << text << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "'" + std::string(text) + "' is not a valid integer value");
        }
        EXPECT_EQ(TickCounter, 0);
        EXPECT_EQ(CheckInterval, interval);
        EXPECT_FALSE(host.timerEnabled);
        EXPECT_TRUE(host.startEnabled);
        EXPECT_FALSE(host.stopEnabled);
        EXPECT_TRUE(host.inputsEnabled);
    }
}

// By the time the conversion throws, the period has been switched and the timer turned off. The
// error leaves before the minimizing, so the window stays in view.
TEST_F(WatchCycle, LaunchTickWithBadIntervalLeavesTimerOffAndDoesNotMinimize) {
    host.interval = "";
    EXPECT_THROW(Launch(), EConvertError);
    EXPECT_FALSE(host.timerEnabled);
    EXPECT_EQ(host.period, kTickPeriodMs);
    EXPECT_EQ(host.minimized, 0);
}

// The path is tested before the count is cleared and before the interval is read, so the count of
// 3 stays and the empty interval raises no error.
TEST_F(WatchCycle, StartWithBlankWatchedPathDoesNothing) {
    Launch();
    WatchStop(host);
    TickCounter = 3;
    host.watched = "  ";
    host.interval = "";  // would fail if it were read
    std::vector<std::string> trace;
    host.trace = &trace;
    WatchStart(host);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(TickCounter, 3);
}

enum class LifeEvent { kEndAsked, kEndCancelled, kClosing };

void Apply(LifeEvent event, std::uint64_t nowMs = 0) {
    switch (event) {
        case LifeEvent::kEndAsked:
            WatchSessionEnding(nowMs);
            break;
        case LifeEvent::kEndCancelled:
            WatchSessionEndCancelled();
            break;
        case LifeEvent::kClosing:
            WatchClosing();
            break;
    }
}

// Asking is a state and not a count: two asks are undone by one cancel. A close outranks both,
// whichever came first, and no cancel lifts it.
TEST_F(WatchCycle, AnEndOfSessionHoldsTheWatchUntilCancelledAndACloseForGood) {
    using E = LifeEvent;
    const struct {
        std::vector<LifeEvent> events;
        bool held;
    } cases[] = {
        {{}, false},
        {{E::kEndAsked}, true},
        {{E::kEndAsked, E::kEndCancelled}, false},
        {{E::kEndCancelled}, false},
        {{E::kEndAsked, E::kEndAsked, E::kEndCancelled}, false},
        {{E::kEndAsked, E::kEndCancelled, E::kEndAsked}, true},
        {{E::kClosing}, true},
        {{E::kClosing, E::kEndAsked, E::kEndCancelled}, true},
        {{E::kEndAsked, E::kClosing, E::kEndCancelled}, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Hold = WatchHold::kNone;
        for (LifeEvent event : cases[i].events) Apply(event);
        EXPECT_EQ(WatchHeld(), cases[i].held) << "case " << i;
    }
}

TEST_F(WatchCycle, NoCheckWhileAnEndIsPendingAndTheDueCheckRunsOnceItIsCancelled) {
    system.running = {{host.companion, false}};
    Launch();
    Ticks(5);
    WatchSessionEnding(host.now);
    Ticks(30);
    EXPECT_TRUE(system.actions.empty());
    EXPECT_EQ(system.lookups, 0) << "a held watch does not even look";
    EXPECT_TRUE(host.timerEnabled) << "the watch itself stays on";

    WatchSessionEndCancelled();
    Ticks(1);
    EXPECT_EQ(system.actions, (std::vector<std::string>{"start C:\\Apps\\Tool.exe"}));
    Ticks(9);
    EXPECT_EQ(system.actions.size(), 1u);
    Ticks(1);
    EXPECT_EQ(system.actions.size(), 2u) << "then every interval, as before";
}

TEST_F(WatchCycle, AStoppedWatchStaysStoppedAfterACancelledEnd) {
    Launch();
    WatchStop(host);
    WatchSessionEnding(host.now);
    WatchSessionEndCancelled();
    EXPECT_FALSE(host.timerEnabled);
    EXPECT_TRUE(host.startEnabled);
}

// The blocking calls can handle messages, so a hold can arrive in the middle of a check. The cycle
// has to look at the hold again after each such call: a close during the lookup means no probe,
// and an end asked during the first stop leaves the companion alone and starts nothing.
TEST_F(WatchCycle, AHoldThatComesInsideACheckEndsItThere) {
    const std::string w = "C:\\Apps\\Tool.exe", c = "C:\\Apps\\Helper.exe";
    const struct {
        const char* name;
        std::map<std::string, bool> running;
        std::string call;  // the call inside which the hold comes
        std::string path;
        LifeEvent hold;
        std::vector<std::string> actions;
        int probes;
    } cases[] = {
        {"end asked during the probe of a hung program",
         {{w, true}, {c, false}},
         "probe",
         "",
         LifeEvent::kEndAsked,
         {},
         1},
        {"close during the probe of a hung program",
         {{w, true}, {c, false}},
         "probe",
         "",
         LifeEvent::kClosing,
         {},
         1},
        {"close during the lookup of a hung program",
         {{w, true}, {c, false}},
         "find",
         w,
         LifeEvent::kClosing,
         {},
         0},
        {"end asked while the watched program is stopped",
         {{w, true}, {c, false}},
         "stop",
         w,
         LifeEvent::kEndAsked,
         {"stop " + w},
         1},
        {"close while the watched program is started",
         {},
         "start",
         w,
         LifeEvent::kClosing,
         {"start " + w},
         0},
    };
    for (const auto& k : cases) {
        SetUp();
        host = FakeHost{};
        system = FakeSystem{};
        system.running = k.running;
        bool held = false;
        system.during = [&](const std::string& call, const std::string& path) {
            // Lets the hold come once, at the first call that matches both name and path. A probe
            // is reported with an empty path, so its rows leave the path empty.
            if (held || call != k.call || path != k.path) return;
            held = true;
            Apply(k.hold, host.now);
        };
        Launch();
        Ticks(10);
        EXPECT_TRUE(held) << k.name;
        EXPECT_EQ(system.actions, k.actions) << k.name;
        EXPECT_EQ(system.probes, k.probes) << k.name;
        EXPECT_TRUE(host.timerEnabled) << k.name;
    }
}

// The resume clears the count of 7. Without that the check would come at the third tick after it,
// and not at the tenth.
TEST_F(WatchCycle, AfterAResumeTheNextCheckComesAWholeIntervalLater) {
    Launch();
    Ticks(7);
    WatchResume();
    Ticks(9);
    EXPECT_TRUE(system.actions.empty());
    Ticks(1);
    EXPECT_EQ(system.actions.size(), 2u);
}

// An unanswered ask stops holding at the tick exactly kSessionEndHoldMs after it, and a second ask
// starts that time anew: asked at ticks 5 and 35, the first check comes at 35 + kBound. A close
// has no such bound.
TEST_F(WatchCycle, AnEndThatGoesNoFurtherHoldsTheWatchForTheBoundAfterItsLastWord) {
    using E = LifeEvent;
    constexpr int kBound = static_cast<int>(kSessionEndHoldMs / kTickPeriodMs);
    const struct {
        const char* name;
        std::vector<std::pair<int, LifeEvent>> words;  // at which tick
        int firstCheck;                                // the tick, or 0 for none
    } cases[] = {
        {"asked, and nothing more", {{5, E::kEndAsked}}, 5 + kBound},
        {"asked, then told that it ends", {{5, E::kEndAsked}, {35, E::kEndAsked}}, 35 + kBound},
        {"asked, then cancelled", {{5, E::kEndAsked}, {20, E::kEndCancelled}}, 20},
        {"closed", {{5, E::kClosing}}, 0},
        {"closed, then asked", {{5, E::kClosing}, {6, E::kEndAsked}}, 0},
    };
    for (const auto& k : cases) {
        SetUp();
        host = FakeHost{};
        system = FakeSystem{};
        // The watched program is absent, so the first check that runs leaves a start in the action
        // list, which is how the loop notices it.
        system.running = {{host.companion, false}};
        Launch();
        int firstCheck = 0;
        // Runs for three bounds, well past the end of a hold that expires, so a result of 0 shows
        // that the close did not run out.
        for (int tick = 1; tick <= 3 * kBound && firstCheck == 0; ++tick) {
            host.now += kTickPeriodMs;
            // A word is given before the tick of the same number and with the same clock value, so
            // a cancel at tick 20 already lets that tick check.
            for (const auto& [at, word] : k.words) {
                if (at == tick) Apply(word, host.now);
            }
            WatchTick(host, system);
            if (!system.actions.empty()) firstCheck = tick;
        }
        EXPECT_EQ(firstCheck, k.firstCheck) << k.name;
    }
}

TEST_F(WatchCycle, ATickFarLaterThanItsPeriodIsAThawAndTheNextCheckComesAWholeIntervalLater) {
    const struct {
        const char* name;
        int lateTick;  // the tick that comes late, 0 for none, -1 for every one
        std::uint64_t lateByMs;
        std::uint64_t firstCheckTakesMs;
        std::vector<int> checks;  // the ticks that check, of the first 25
    } cases[] = {
        {"every tick on time", 0, 0, 0, {10, 20}},
        {"a gap after an idle tick", 7, kFreezeGapMs, 0, {17}},
        {"a delay short of a gap", 7, kFreezeGapMs - 1, 0, {10, 20}},
        {"a long check, then a tick on time", 0, 0, 20000, {10, 20}},
        {"a long check, then a gap", 11, kFreezeGapMs, 20000, {10, 21}},
        // A machine far too loaded, or a throttled virtual machine: the first
        // late tick after a check restarts the count, and the rest count.
        {"every tick late", -1, kFreezeGapMs, 0, {12, 23}},
    };
    for (const auto& k : cases) {
        SetUp();
        host = FakeHost{};
        system = FakeSystem{};
        system.running = {{host.watched, false}};  // it answers
        std::uint64_t checkTakes = k.firstCheckTakesMs;
        system.during = [&](const std::string& call, const std::string&) {
            if (call != "probe") return;
            host.now += checkTakes;
            checkTakes = 0;
        };
        Launch();
        std::vector<int> checks;
        for (int tick = 1; tick <= 25; ++tick) {
            const bool late = tick == k.lateTick || k.lateTick == -1;
            host.now += kTickPeriodMs + (late ? k.lateByMs : 0);
            const int probes = system.probes;
            WatchTick(host, system);
            if (system.probes != probes) checks.push_back(tick);
        }
        EXPECT_EQ(checks, k.checks) << k.name;
    }
}

TEST_F(WatchCycle, AListThatCouldNotBeReadDecidesNothingAndIsLoggedOnceAtEachTurn) {
    const std::string w = host.watched, c = host.companion;
    const std::vector<std::string> starts = {"start " + w, "start " + c};
    const std::vector<std::string> nothing;
    const std::vector<std::string> unreadable = {"list unreadable"};
    std::vector<std::string> readAgain = {"list read again"};
    readAgain.insert(readAgain.end(), starts.begin(), starts.end());
    const struct {
        const char* name;
        bool hung;  // the watched program runs and does not answer
        std::vector<bool> reads;
        std::vector<std::vector<std::string>> actions;  // of each check
    } cases[] = {
        {"read, not read, read again",
         false,
         {true, false, false, false, true, true},
         {starts, unreadable, nothing, nothing, readAgain, starts}},
        {"not read from the first check",
         false,
         {false, false, true},
         {unreadable, nothing, readAgain}},
        {"a second run of failures is logged again",
         false,
         {false, true, false, true},
         {unreadable, readAgain, unreadable, readAgain}},
        // What runs is not known: nothing is stopped either.
        {"a hung program while the list fails", true, {false, false}, {unreadable, nothing}},
    };
    for (const auto& k : cases) {
        SetUp();
        host = FakeHost{};
        system = FakeSystem{};
        if (k.hung) system.running = {{w, true}, {c, false}};
        Launch();
        for (std::size_t check = 0; check < k.reads.size(); ++check) {
            system.listReadable = k.reads[check];
            system.actions.clear();
            Ticks(10);
            EXPECT_EQ(system.actions, k.actions[check]) << k.name << ", check " << check + 1;
            EXPECT_EQ(TickCounter, 0) << "the count goes on: " << k.name;
            EXPECT_TRUE(host.timerEnabled) << k.name;
        }
        system.listReadable = true;
        Ticks(10);  // leaves the list readable for the next case
    }
}

}  // namespace

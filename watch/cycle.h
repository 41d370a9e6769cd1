// The watch cycle: Start, Stop and Tick, written against what they need of
// the window that hosts them and of the system, so they run with fakes too.
#pragma once

#include <cstdint>
#include <string>

extern std::int32_t TickCounter;    // one-second ticks since Start or the last check
extern std::int32_t CheckInterval;  // ticks between checks, set by Start

// What the program's life allows the watch. While Windows ends a session it
// closes the session's programs one by one, and a check that fell in between
// would start them again; a window that closes has no business starting
// anything either. So Windows' question whether the session may end holds
// the watch until the end is cancelled, or has passed unfinished (below),
// and a close holds it for good.
// A held watch runs no check, and a check under way when the hold comes (a
// message handled inside the hang probe or a stop's wait) looks at nothing
// more and stops and starts nothing. WatchHeld() is how all of the check
// learns of it: the cycle asks it between the steps, and hands it to each
// stop, whose wait asks it while it waits.
enum class WatchHold { kNone, kSessionEnding, kClosing };
extern WatchHold Hold;

inline constexpr unsigned kLaunchTimerPeriodMs = 10;
inline constexpr unsigned kTickPeriodMs = 1000;

// How long the end of a session may hold the watch after the last message
// that announced it. Windows need not tell a program that agreed to end that
// the end was cancelled after all (a cancel on the shutdown screen sends
// nothing more), and a Quorvial still running this long after the last word
// of an end was not ended: the watch goes on. Once an end goes ahead,
// Windows ends each program within seconds (it gives one that does not
// answer 5 s), so a minute covers it with room; a kiosk whose shutdown was
// cancelled is watched again after at most a minute and one interval.
inline constexpr std::uint64_t kSessionEndHoldMs = 60000;

// How much later than its period a tick may come before the program is taken
// to have been frozen and thawed (Modern Standby, a paused virtual machine),
// which no broadcast announces. The frozen time counts towards the hang
// judgement of every window, so a thaw is treated as a resume. A tick that a
// busy machine merely delays this long costs one interval, never a program;
// and since only the first such tick after a check restarts the count, a
// machine whose every tick comes late still gets a check every interval.
inline constexpr std::uint64_t kFreezeGapMs = 3000;

// What the cycle reads from and switches on its window.
class WatchHost {
public:
    virtual ~WatchHost() = default;
    // The three settings as the operator has typed them, read anew at each use.
    virtual std::string WatchedPathText() = 0;
    virtual std::string CompanionPathText() = 0;
    virtual std::string IntervalText() = 0;
    virtual void SetStartButtonEnabled(bool enabled) = 0;
    virtual void SetStopButtonEnabled(bool enabled) = 0;
    // Whether the operator may change the three settings: not while watching.
    virtual void SetInputsEnabled(bool enabled) = 0;
    virtual void SetTimerEnabled(bool enabled) = 0;
    virtual unsigned TimerPeriod() = 0;
    virtual void SetTimerPeriod(unsigned periodMs) = 0;
    virtual void MinimizeApplication() = 0;
    // A clock in milliseconds that never goes back.
    virtual std::uint64_t NowMs() = 0;
};

// What a stop came to.
enum class StopResult {
    kNothingFound,
    kStopped,
    // Still running: Windows refused its end, or it had not ended in time.
    kFailed,
    // A hold of the watch cut its wait short: it may well end, and the check
    // is over either way.
    kHeld,
};

// Asked by a stop's wait whether the watch is held, which ends the wait: how
// the wait, which answers Windows' messages, learns of a hold that one of
// them brings. The cycle hands it to every stop.
using HoldQuery = bool (*)();

// A process as one read of the system's process list gave it: what the check
// probes, and what identifies the very process it judged when it stops it
// seconds later, by which time the id may name another process.
struct ListedProcess {
    std::uint32_t processId = 0;  // 0: none found
    std::uint32_t threadId = 0;   // its first thread; 0 when the list gives none
    std::uint64_t creationTime = 0;
};

// What a check does to processes.
class ProcessControl {
public:
    virtual ~ProcessControl() = default;
    // Reads the system's process list once for the check that follows, whose
    // lookups all come from it; false when it could not be read.
    virtual bool ReadProcessList() = 0;
    // In the list last read: the first process of our own session with the
    // path's image name; an empty record when there is none.
    virtual ListedProcess FindProcess(const std::string& path) = 0;
    virtual bool IsThreadHung(std::uint32_t threadId) = 0;
    // Ends the process that the lookup found for the path, if it is still
    // that process; its wait for the end ends too once held() says so.
    virtual StopResult StopProcess(const std::string& path, const ListedProcess& process,
                                   HoldQuery held) = 0;
    virtual void StartProcess(const std::string& path) = 0;
    // Tells the operator that the process list could not be read (false), at
    // the first check of a run of such failures, and that it can be again
    // (true), at the first check after one.
    virtual void ReportProcessList(bool readable) = 0;
};

// Throws EConvertError when the interval text is not a number; TickCounter
// is 0 then and nothing else has changed.
void WatchStart(WatchHost& host);
void WatchStop(WatchHost& host);
void WatchTick(WatchHost& host, ProcessControl& system);

// Windows asks whether the session may end (the answer is always yes), or
// says that it ends: the watch holds for kSessionEndHoldMs from nowMs.
void WatchSessionEnding(std::uint64_t nowMs);
// Windows says the end was cancelled: the watch goes on as it was.
void WatchSessionEndCancelled();
// The window closes: nothing is checked any more.
void WatchClosing();
bool WatchHeld();

// The machine woke from sleep. The watched program did not read its messages
// while it slept, and the system counts that time when it judges a window
// hung, so the next check comes a whole interval later, as after Start.
void WatchResume();

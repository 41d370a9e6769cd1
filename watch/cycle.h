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
// the watch until an end that is cancelled, and a close holds it for good.
// A held watch runs no check, and a check under way when the hold comes (a
// message handled inside the hang probe or a stop's wait) looks at nothing
// more and stops and starts nothing.
enum class WatchHold { kNone, kSessionEnding, kClosing };
extern WatchHold Hold;

inline constexpr unsigned kLaunchTimerPeriodMs = 10;
inline constexpr unsigned kTickPeriodMs = 1000;

// What the cycle reads from and switches on its window.
class WatchHost {
public:
    virtual ~WatchHost() = default;
    virtual std::string WatchedPathText() = 0;    // Proc1Edit
    virtual std::string CompanionPathText() = 0;  // Proc2Edit
    virtual std::string IntervalText() = 0;       // TimeIntEdit
    virtual void SetStartButtonEnabled(bool enabled) = 0;
    virtual void SetStopButtonEnabled(bool enabled) = 0;
    // The inputs: every edit of the window (Proc1Edit, Proc2Edit, TimeIntEdit).
    virtual void SetInputsEnabled(bool enabled) = 0;
    virtual void SetTimerEnabled(bool enabled) = 0;
    virtual unsigned TimerPeriod() = 0;
    virtual void SetTimerPeriod(unsigned periodMs) = 0;
    virtual void MinimizeApplication() = 0;
};

// What a check does to processes.
class ProcessControl {
public:
    virtual ~ProcessControl() = default;
    // 0 when no process of our own session has the path's image name.
    virtual std::uint32_t FindProcessId(const std::string& path) = 0;
    virtual std::uint32_t FindProcessThread(const std::string& path) = 0;
    virtual bool IsThreadHung(std::uint32_t threadId) = 0;
    virtual void StopProcess(const std::string& path) = 0;
    virtual void StartProcess(const std::string& path) = 0;
};

// Throws EConvertError when the interval text is not a number; TickCounter
// is 0 then and nothing else has changed.
void WatchStart(WatchHost& host);
void WatchStop(WatchHost& host);
void WatchTick(WatchHost& host, ProcessControl& system);

// Windows asks whether the session may end; the answer is always yes.
void WatchSessionEndAsked();
// Windows says the end was cancelled: the watch goes on as it was.
void WatchSessionEndCancelled();
// The window closes: nothing is checked any more.
void WatchClosing();
bool WatchHeld();

// The machine woke from sleep. The watched program did not read its messages
// while it slept, and the system counts that time when it judges a window
// hung, so the next check comes a whole interval later, as after Start.
void WatchResume();

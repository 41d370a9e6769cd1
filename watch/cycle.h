// The watch cycle: Start, Stop and Tick, written against what they need of
// the window that hosts them and of the system, so they run with fakes too.
#pragma once

#include <cstdint>
#include <string>

extern std::int32_t TickCounter;    // one-second ticks since Start or the last check
extern std::int32_t CheckInterval;  // ticks between checks, set by Start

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
    // The window's owned components, in the order of ownership.
    virtual int ComponentCount() = 0;
    virtual bool ComponentIsEdit(int index) = 0;
    virtual void SetComponentEnabled(int index, bool enabled) = 0;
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

// The Windows side of the watchdog: process lookup and hang probe, stopping
// and starting processes, the event log, and the settings file.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "watch/cycle.h"
#include "watch/settings.h"

// SendMessageTimeout's bound for the hang probe.
inline constexpr unsigned kProbeTimeoutMs = 10000;
// How long StopProcess waits for a terminated process to end.
inline constexpr unsigned kStopTimeoutMs = 10000;
inline constexpr unsigned kStopPollMs = 100;

// Written by ProbeWindow, read by IsThreadHung right after the enumeration.
extern bool ThreadHung;

// CutImageName upper-cased with the system's ANSI rules.
std::string ImageName(std::string_view path);

std::uint32_t FindProcessId(const std::string& path);
std::uint32_t FindProcessThread(const std::string& path);
bool IsThreadHung(std::uint32_t threadId, unsigned timeoutMs = kProbeTimeoutMs);
BOOL CALLBACK ProbeWindow(HWND window, LPARAM unused);

// Appends one time-stamped line to LogFileName; never fails to its caller.
void LogMessage(const std::string& message);
// The same, stamped with the given local time instead of the clock's.
void LogMessageAt(const std::string& message, const SYSTEMTIME& localTime);

// Terminates the first process with the path's image name and waits at most
// timeoutMs for it to end; logs a failure line when it does not.
void StopProcess(const std::string& path, unsigned timeoutMs = kStopTimeoutMs);
// Hands the path to the shell; a start the shell refuses gets a second line.
void StartProcess(const std::string& path);

// The full path of the running executable, as the system reports it.
std::string ExecutablePath();
// Places the settings file and the log beside the executable.
void PlaceFiles();

Settings LoadSettings();
// Throws EIniFileException at the first key that cannot be written.
void SaveSettings(const Settings& settings);

// The real system for the watch cycle.
class WinProcessControl : public ProcessControl {
public:
    explicit WinProcessControl(unsigned probeTimeoutMs = kProbeTimeoutMs,
                               unsigned stopTimeoutMs = kStopTimeoutMs)
        : probeTimeoutMs_(probeTimeoutMs), stopTimeoutMs_(stopTimeoutMs) {}
    std::uint32_t FindProcessThread(const std::string& path) override;
    bool IsThreadHung(std::uint32_t threadId) override;
    void StopProcess(const std::string& path) override;
    void StartProcess(const std::string& path) override;

private:
    unsigned probeTimeoutMs_;
    unsigned stopTimeoutMs_;
};

// The Windows side of a check: finding a process by its image name, probing
// its window for a hang, and stopping and starting processes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "watch/cycle.h"

// SendMessageTimeout's bound for the hang probe.
inline constexpr unsigned kProbeTimeoutMs = 10000;
// How long StopProcess waits for a terminated process to end.
inline constexpr unsigned kStopTimeoutMs = 10000;
inline constexpr unsigned kStopPollMs = 100;
// What StopProcess asks for: ending the process and reading its exit code,
// nothing more. It polls the exit code and never waits on the handle, so
// SYNCHRONIZE would be one more right that an owner can refuse. All access
// would be refused by an owner who grants an operator only the right to end
// the process, and it opens nothing this cannot.
inline constexpr DWORD kStopProcessAccess = PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION;

// Written by ProbeWindow, read by IsThreadHung right after the enumeration.
extern bool ThreadHung;

// How the lookups learn a process's session (ProcessIdToSessionId by
// default). Only processes of our own session are looked up, stopped and
// counted; Wine has one session only, so tests replace this to place
// processes in another.
using ProcessSessionFunction = BOOL(WINAPI*)(DWORD processId, DWORD* sessionId);
extern ProcessSessionFunction ProcessSessionLookup;

// CutImageName upper-cased with the system's ANSI rules.
std::string ImageName(std::string_view path);

// The first process of our own session with the path's image name, or 0.
std::uint32_t FindProcessId(const std::string& path);
std::uint32_t FindProcessThread(const std::string& path);
bool IsThreadHung(std::uint32_t threadId, unsigned timeoutMs = kProbeTimeoutMs);

// What IsThreadHung hands ProbeWindow through the enumeration's caller value.
struct ProbeRequest {
    unsigned timeoutMs;
};
// The enumeration callback of IsThreadHung. request points to a ProbeRequest;
// 0 probes with kProbeTimeoutMs.
BOOL CALLBACK ProbeWindow(HWND window, LPARAM request);

// Terminates the process that FindProcessId finds for the path and waits at
// most timeoutMs for it to end; logs a failure line when it cannot be opened
// or does not end.
void StopProcess(const std::string& path, unsigned timeoutMs = kStopTimeoutMs);
// Hands the path to the shell; a start the shell refuses gets a second line.
void StartProcess(const std::string& path);

// The real system for the watch cycle.
class WinProcessControl : public ProcessControl {
public:
    explicit WinProcessControl(unsigned probeTimeoutMs = kProbeTimeoutMs,
                               unsigned stopTimeoutMs = kStopTimeoutMs)
        : probeTimeoutMs_(probeTimeoutMs), stopTimeoutMs_(stopTimeoutMs) {}
    std::uint32_t FindProcessId(const std::string& path) override;
    std::uint32_t FindProcessThread(const std::string& path) override;
    bool IsThreadHung(std::uint32_t threadId) override;
    void StopProcess(const std::string& path) override;
    void StartProcess(const std::string& path) override;

private:
    unsigned probeTimeoutMs_;
    unsigned stopTimeoutMs_;
};

// The Windows side of a check: finding a process by its image name, probing
// its window for a hang, and stopping and starting processes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/replaceable.h"
#include "watch/cycle.h"

// SendMessageTimeout's bound for the hang probe.
inline constexpr unsigned kProbeTimeoutMs = 10000;
// How long StopProcess waits for a terminated process to end.
inline constexpr unsigned kStopTimeoutMs = 10000;
inline constexpr unsigned kStopPollMs = 100;
// What StopProcess asks for: ending the process and reading its exit code,
// nothing more. It polls the exit code and never waits on the handle, so
// SYNCHRONIZE would be one more right that an owner can refuse. Asking for
// all access would fail where an owner grants the operator no more than the
// right to end the process, and would let us do nothing that this does not.
inline constexpr DWORD kStopProcessAccess = PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION;

// The verdict of the last hang probe: the probe's callback clears it when the
// window answers.
extern bool ThreadHung;

// How the lookups read the system's process list: NtQuerySystemInformation
// for SystemProcessInformation into the buffer. The list gives every process
// its session, image name and threads without opening it, so a program that
// Quorvial may not open (elevated by another account, guarded by its vendor)
// still counts, and another session's copy does not. Wine has one session
// only, so tests stand in for this to place processes in another.
extern Replaceable<LONG(void* buffer, ULONG size, ULONG* needed)> ProcessListQuery;

// CutImageName upper-cased with the system's ANSI rules.
std::string ImageName(std::string_view path);

// The first process of our own session with the path's image name, or 0.
std::uint32_t FindProcessId(const std::string& path);
// That process's first thread, or 0.
std::uint32_t FindProcessThread(const std::string& path);
// Whether the first window of the thread fails to answer a null message with
// 0 within timeoutMs; a thread without a window is hung.
bool IsThreadHung(std::uint32_t threadId, unsigned timeoutMs = kProbeTimeoutMs);

// Terminates the process that FindProcessId finds for the path and waits at
// most timeoutMs for it to end, answering the messages that other programs
// and Windows send meanwhile; logs a failure line when it cannot be opened or
// does not end. A hold of the watch that comes during the wait ends it.
StopResult StopProcess(const std::string& path, unsigned timeoutMs = kStopTimeoutMs);
// Hands the path to the shell; a start the shell refuses gets a second line.
void StartProcess(const std::string& path);

// The real system for the watch cycle.
class WinProcessControl : public ProcessControl {
public:
    explicit WinProcessControl(unsigned probeTimeoutMs = kProbeTimeoutMs,
                               unsigned stopTimeoutMs = kStopTimeoutMs)
        : probeTimeoutMs_(probeTimeoutMs), stopTimeoutMs_(stopTimeoutMs) {}
    std::uint32_t FindProcessThread(const std::string& path) override;
    bool IsThreadHung(std::uint32_t threadId) override;
    StopResult StopProcess(const std::string& path) override;
    void StartProcess(const std::string& path) override;

private:
    unsigned probeTimeoutMs_;
    unsigned stopTimeoutMs_;
};

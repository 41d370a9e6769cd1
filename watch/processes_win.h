// The Windows side of a check: finding a process by its image name, probing
// its window for a hang, and stopping and starting processes.
#pragma once

#include <windows.h>
// This needs <windows.h> before it.
#include <shellapi.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/replaceable.h"
#include "watch/cycle.h"
#include "watch/startable.h"

// SendMessageTimeout's bound for the hang probe.
inline constexpr unsigned kProbeTimeoutMs = 10000;
// How long StopProcess waits for a terminated process to end.
inline constexpr unsigned kStopTimeoutMs = 10000;
// How often a stop whose handle cannot be waited on reads the exit code.
inline constexpr unsigned kStopPollMs = 100;
// What StopProcess needs: ending the process, telling by its creation time
// that it is still the one judged, and waiting for its end. The end is read
// from the process's state, which only SYNCHRONIZE lets one wait on: a
// program may end by itself with exit code 259 (STILL_ACTIVE), which its
// exit code cannot tell from running.
inline constexpr DWORD kStopProcessAccess =
    PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE;
// An owner may grant the rights to end a program and no more. The stop then
// goes ahead without SYNCHRONIZE, reading the exit code: a program that ends
// with 259 that way is taken to run on until the wait's bound, so its stop
// fails and no second copy is started beside it.
inline constexpr DWORD kStopOnlyProcessAccess = kStopProcessAccess & ~SYNCHRONIZE;

// The verdict of the last hang probe: the probe's callback clears it when the
// window answers.
extern bool ThreadHung;

// How the lookups read the system's process list: NtQuerySystemInformation
// for SystemProcessInformation into the buffer. The list gives every process
// its session, image name, creation time and threads without opening it, so
// a program that Quorvial may not open (elevated by another account, guarded
// by its vendor) still counts, and another session's copy does not. Wine has
// one session only, so tests stand in for this to place processes in
// another, or to make the read fail.
extern Replaceable<LONG(void* buffer, ULONG size, ULONG* needed)> ProcessListQuery;
// The end of a process, which a test may have refused or delayed.
extern Replaceable<BOOL(HANDLE process, UINT exitCode)> ProcessTerminate;
// The shell's start of a path.
extern Replaceable<BOOL(SHELLEXECUTEINFOA* info)> ProcessShellExecute;
// The rights Quorvial runs with, as UAC sees them. Wine runs every program
// as administrator, so tests stand in for this to start from a plain one.
extern Replaceable<StarterRights()> ProcessStarterRights;

// What StartProcess hands the shell besides the path: no "Open File -
// Security Warning" for a file that carries the mark of the Internet, no
// error box, and a start that is complete when the call returns. An
// unattended machine has nobody to answer a box, and the watch would wait.
inline constexpr ULONG kStartMask = SEE_MASK_NOZONECHECKS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;

// CutImageName upper-cased with the system's ANSI rules.
std::string ImageName(std::string_view path);

// The first process of our own session with the path's image name, or 0,
// from a list read for this call.
std::uint32_t FindProcessId(const std::string& path);
// That process's first thread, or 0.
std::uint32_t FindProcessThread(const std::string& path);
// Whether the first window of the thread fails to answer a null message with
// 0 within timeoutMs; a thread without a window is hung.
bool IsThreadHung(std::uint32_t threadId, unsigned timeoutMs = kProbeTimeoutMs);

// Terminates the process that a lookup listed for the path, if that id still
// names the process listed then, and waits at most timeoutMs for it to end,
// answering the messages that other programs and Windows send meanwhile;
// logs a failure line when it cannot be opened, is refused its end, or does
// not end. A process that has gone in the meantime counts as stopped. The
// wait ends early once held (where given) says that the watch is held.
StopResult StopProcess(const std::string& path, const ListedProcess& process,
                       unsigned timeoutMs = kStopTimeoutMs, HoldQuery held = nullptr);
// Hands the path to the shell, unless no process could bear its name or its
// start would wait for somebody to consent; a start that does not happen
// gets a failure line with Windows' error code.
void StartProcess(const std::string& path);

// The system's process list as one read found it.
class ProcessList;

// The real system for the watch cycle.
class WinProcessControl : public ProcessControl {
public:
    explicit WinProcessControl(unsigned probeTimeoutMs = kProbeTimeoutMs,
                               unsigned stopTimeoutMs = kStopTimeoutMs);
    ~WinProcessControl() override;
    bool ReadProcessList() override;
    ListedProcess FindProcess(const std::string& path) override;
    bool IsThreadHung(std::uint32_t threadId) override;
    StopResult StopProcess(const std::string& path, const ListedProcess& process,
                           HoldQuery held) override;
    void StartProcess(const std::string& path) override;
    void ReportProcessList(bool readable) override;

private:
    unsigned probeTimeoutMs_;
    unsigned stopTimeoutMs_;
    // The list of the check under way.
    std::unique_ptr<ProcessList> list_;
};

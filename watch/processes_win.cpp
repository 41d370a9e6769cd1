#include "watch/processes_win.h"

#include <windows.h>
// These need <windows.h> before them.
#include <shellapi.h>
#include <tlhelp32.h>

#include <cstring>

#include "base/handle.h"
#include "base/text.h"
#include "watch/logfile_win.h"
#include "watch/logline.h"

// The snapshot records as a 32-bit program hands them to the system, which
// judges each by the size field set from sizeof: the narrow process entry,
// not the wide one, and no padding of our compiler's own.
#ifndef _WIN64
static_assert(sizeof(PROCESSENTRY32) == 296);
static_assert(sizeof(THREADENTRY32) == 28);
#endif

bool ThreadHung = true;
Replaceable<BOOL(DWORD, DWORD*)> ProcessSessionLookup(ProcessIdToSessionId);

namespace {

// ShellExecuteA returns a value above this on success, an error code otherwise.
constexpr INT_PTR kShellExecuteErrorLimit = 32;

// " (код " in Windows-1251, like the rest of the log's words.
constexpr char kShellCodeOpening[] = " (\xea\xee\xe4 ";

void UpperCaseAnsi(std::string& text) {
    if (!text.empty()) CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
}

// The process list holds every session's processes, while the hang probe
// sees only our own session's windows: another user's copy of the program
// would be judged hung and stopped. A process whose session cannot be read
// (another user's, as a rule) is not ours either.
bool InOwnSession(DWORD processId, DWORD ownSession) {
    DWORD session = 0;
    return ProcessSessionLookup(processId, &session) && session == ownSession;
}

// Walks a process snapshot up to the first entry of our own session whose
// upper-cased file name equals imageName. An invalid snapshot delivers no
// entry.
DWORD FindInSnapshot(HANDLE snapshot, const std::string& imageName) {
    DWORD ownSession = 0;
    // Without our own session no process can be told to be ours.
    if (!ProcessSessionLookup(GetCurrentProcessId(), &ownSession)) return 0;
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        const std::size_t length = strnlen(entry.szExeFile, sizeof entry.szExeFile);
        // Upper-casing keeps the length, so a name of another length cannot
        // match; skipping it spares a system call for nearly every process.
        if (length != imageName.size()) continue;
        std::string exeFile(entry.szExeFile, length);
        UpperCaseAnsi(exeFile);
        if (exeFile == imageName && InOwnSession(entry.th32ProcessID, ownSession)) {
            return entry.th32ProcessID;
        }
    }
    return 0;
}

ScopedHandle ProcessSnapshot() {
    return ScopedHandle(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
}

enum class WaitResult { kEnded, kTimedOut, kUnreadable };

// Polls the exit code, as the process may take a while to finish its exit.
WaitResult WaitForExit(HANDLE process, unsigned timeoutMs) {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        DWORD exitCode = 0;
        // A handle that cannot be read now will not tell us anything later.
        if (!GetExitCodeProcess(process, &exitCode)) return WaitResult::kUnreadable;
        if (exitCode != STILL_ACTIVE) return WaitResult::kEnded;
        if (GetTickCount64() - start >= timeoutMs) return WaitResult::kTimedOut;
        Sleep(kStopPollMs);
    }
}

// IsThreadHung's enumeration callback; the enumeration hands it the bound.
BOOL CALLBACK ProbeWindow(HWND window, LPARAM timeoutMs) {
    DWORD_PTR answer = 1;
    // Only a call that returned in time with the answer 0 counts: a failed or
    // timed-out call leaves the answer undefined.
    if (SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, static_cast<UINT>(timeoutMs),
                            &answer) != 0 &&
        answer == 0) {
        ThreadHung = false;
    }
    return FALSE;  // only the first window is probed
}

}  // namespace

std::string ImageName(std::string_view path) {
    std::string name = CutImageName(path);
    UpperCaseAnsi(name);
    return name;
}

std::uint32_t FindProcessId(const std::string& path) {
    const std::string imageName = ImageName(path);
    const ScopedHandle snapshot = ProcessSnapshot();
    return FindInSnapshot(snapshot.Get(), imageName);
}

std::uint32_t FindProcessThread(const std::string& path) {
    const DWORD processId = FindProcessId(path);
    if (processId == 0) return 0;

    // The snapshot lists the threads of every process whatever ID it is given;
    // the owner test below is what picks this process's first thread.
    const ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, processId));
    if (!snapshot) return 0;
    THREADENTRY32 entry;
    entry.dwSize = sizeof entry;
    // The system no longer reads or fills the usage count; it is cleared all
    // the same because the lookup has always handed the record over that way
    // and a change buys nothing.
    entry.cntUsage = 0;
    for (BOOL more = Thread32First(snapshot.Get(), &entry); more;
         more = Thread32Next(snapshot.Get(), &entry)) {
        if (entry.th32OwnerProcessID == processId) return entry.th32ThreadID;
    }
    return 0;
}

bool IsThreadHung(std::uint32_t threadId, unsigned timeoutMs) {
    ThreadHung = true;
    EnumThreadWindows(threadId, ProbeWindow, static_cast<LPARAM>(timeoutMs));
    return ThreadHung;
}

void StopProcess(const std::string& path, unsigned timeoutMs) {
    const std::string imageName = ImageName(path);
    if (imageName.empty()) return;

    ScopedHandle snapshot = ProcessSnapshot();
    const DWORD processId = FindInSnapshot(snapshot.Get(), imageName);
    if (processId == 0) return;
    ScopedHandle process(OpenProcess(kStopProcessAccess, FALSE, processId));
    if (!process) {
        // Windows refuses us the rights to end it (it runs elevated, say).
        // It is left running, so the check starts no other copy; the log
        // must say why.
        LogMessage(kStopFailedMessage + imageName);
        return;
    }

    LogMessage(kStopMessage + imageName);
    TerminateProcess(process.Get(), 0);
    const WaitResult result = WaitForExit(process.Get(), timeoutMs);
    process.Reset();
    snapshot.Reset();
    // A process that has not ended (or cannot be seen to) is left behind so
    // the watch goes on; the log says so.
    if (result != WaitResult::kEnded) LogMessage(kStopFailedMessage + imageName);
}

void StartProcess(const std::string& path) {
    if (Trim(path).empty()) return;
    LogMessage(kStartMessage + path);
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "", path.c_str(), "", "", SW_SHOWNORMAL));
    if (result <= kShellExecuteErrorLimit) {
        LogMessage(kStartFailedMessage + path + kShellCodeOpening + std::to_string(result) + ")");
    }
}

std::uint32_t WinProcessControl::FindProcessId(const std::string& path) {
    return ::FindProcessId(path);
}

std::uint32_t WinProcessControl::FindProcessThread(const std::string& path) {
    return ::FindProcessThread(path);
}

bool WinProcessControl::IsThreadHung(std::uint32_t threadId) {
    return ::IsThreadHung(threadId, probeTimeoutMs_);
}

void WinProcessControl::StopProcess(const std::string& path) {
    ::StopProcess(path, stopTimeoutMs_);
}

void WinProcessControl::StartProcess(const std::string& path) {
    ::StartProcess(path);
}

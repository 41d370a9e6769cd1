#include "watch/processes_win.h"

#include <windows.h>
// These need <windows.h> before them.
#include <shellapi.h>
#include <winternl.h>

#include <cstring>
#include <vector>

#include "base/handle.h"
#include "base/text.h"
#include "watch/logfile_win.h"
#include "watch/logline.h"

// The list's records as the system lays them out, each process followed by
// its threads: the 32-bit sizes are the system's own, and nothing of our
// compiler's may differ from them.
#ifndef _WIN64
static_assert(sizeof(SYSTEM_PROCESS_INFORMATION) == 184);
static_assert(sizeof(SYSTEM_THREAD_INFORMATION) == 64);
#else
static_assert(sizeof(SYSTEM_PROCESS_INFORMATION) == 256);
static_assert(sizeof(SYSTEM_THREAD_INFORMATION) == 80);
#endif

bool ThreadHung = true;
Replaceable<LONG(void*, ULONG, ULONG*)> ProcessListQuery([](void* buffer, ULONG size,
                                                            ULONG* needed) {
    return static_cast<LONG>(
        NtQuerySystemInformation(SystemProcessInformation, buffer, size, needed));
});

namespace {

// ShellExecuteA returns a value above this on success, an error code otherwise.
constexpr INT_PTR kShellExecuteErrorLimit = 32;

// " (код " in Windows-1251, like the rest of the log's words.
constexpr char kShellCodeOpening[] = " (\xea\xee\xe4 ";

// STATUS_INFO_LENGTH_MISMATCH: the list grew past the buffer.
constexpr LONG kListTooLong = static_cast<LONG>(0xC0000004L);
// Processes come and go between asking for the size and reading the list.
constexpr int kListReadAttempts = 5;
constexpr ULONG kListHeadroom = 64 * 1024;

void UpperCaseAnsi(std::string& text) {
    if (!text.empty()) CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
}

DWORD IdOf(HANDLE processId) {
    return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(processId));
}

// The system's process list, read whole. Its records are reached through
// NextEntryOffset; an empty list stands for one that could not be read.
class ProcessList {
public:
    ProcessList() {
        // The size the list needed last time is where the next read starts,
        // so that a check reads it once as a rule.
        static ULONG lastSize = 256 * 1024;
        ULONG size = lastSize;
        for (int attempt = 0; attempt < kListReadAttempts; ++attempt) {
            // Whole 8-byte words: the records hold 64-bit fields.
            buffer_.assign((size + 7) / 8, 0);
            ULONG needed = 0;
            const LONG status = ProcessListQuery(buffer_.data(), size, &needed);
            if (status >= 0) {
                length_ = needed != 0 && needed <= size ? needed : size;
                lastSize = size;
                return;
            }
            if (status != kListTooLong) break;
            size = (needed > size ? needed : size * 2) + kListHeadroom;
        }
        buffer_.clear();
    }

    // Calls visit(record) for each process in the system's order until it
    // returns true; returns that record, or nullptr.
    template <typename Visit>
    const SYSTEM_PROCESS_INFORMATION* Find(Visit visit) const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(buffer_.data());
        std::size_t offset = 0;
        while (!buffer_.empty() && offset + sizeof(SYSTEM_PROCESS_INFORMATION) <= length_) {
            const auto* record =
                reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(bytes + offset);
            // A record is read only with all of its threads inside the list.
            if (offset + sizeof *record +
                    std::size_t{record->NumberOfThreads} * sizeof(SYSTEM_THREAD_INFORMATION) >
                length_) {
                break;
            }
            if (visit(*record)) return record;
            if (record->NextEntryOffset == 0) break;
            offset += record->NextEntryOffset;
        }
        return nullptr;
    }

private:
    std::vector<std::uint64_t> buffer_;
    std::size_t length_ = 0;
};

// The narrow file name of a record, as the system's ANSI process walk gives
// it: the wide name converted through the ANSI code page.
std::string NarrowImageName(const SYSTEM_PROCESS_INFORMATION& record) {
    const int wideLength = static_cast<int>(record.ImageName.Length / sizeof(wchar_t));
    if (wideLength == 0 || !record.ImageName.Buffer) return {};
    char narrow[2 * MAX_PATH];
    const int length = WideCharToMultiByte(CP_ACP, 0, record.ImageName.Buffer, wideLength, narrow,
                                           sizeof narrow, nullptr, nullptr);
    return std::string(narrow, static_cast<std::size_t>(length > 0 ? length : 0));
}

// A process of the list and its first thread.
struct ListedProcess {
    DWORD processId = 0;
    DWORD threadId = 0;
};

// The first process of the list in our own session whose upper-cased file
// name equals imageName. The process list holds every session's processes,
// while the hang probe sees only our own session's windows: another user's
// copy of the program would be judged hung and stopped.
ListedProcess FindListed(const std::string& imageName) {
    if (imageName.empty()) return {};
    const ProcessList list;
    const DWORD ownId = GetCurrentProcessId();
    const SYSTEM_PROCESS_INFORMATION* own = list.Find(
        [&](const SYSTEM_PROCESS_INFORMATION& r) { return IdOf(r.UniqueProcessId) == ownId; });
    // Without our own record no process can be told to be ours.
    if (!own) return {};
    const ULONG ownSession = own->SessionId;
    const SYSTEM_PROCESS_INFORMATION* found = list.Find([&](const SYSTEM_PROCESS_INFORMATION& r) {
        if (r.SessionId != ownSession) return false;
        std::string name = NarrowImageName(r);
        // Upper-casing keeps the length, so a name of another length
        // cannot match; skipping it spares a system call for nearly
        // every process.
        if (name.size() != imageName.size()) return false;
        UpperCaseAnsi(name);
        return name == imageName;
    });
    if (!found) return {};
    ListedProcess listed;
    listed.processId = IdOf(found->UniqueProcessId);
    // The threads follow their process's record, the main thread first.
    if (found->NumberOfThreads > 0) {
        const auto* threads = reinterpret_cast<const SYSTEM_THREAD_INFORMATION*>(found + 1);
        listed.threadId = IdOf(threads[0].ClientId.UniqueThread);
    }
    return listed;
}

// Waits for timeoutMs at most, handing every message that another thread or
// program sends to this one to its window meanwhile: Windows ends a program
// that leaves the end of the session unanswered for 5 seconds, before it
// can save anything. Posted messages wait for the message loop.
void WaitAnsweringSentMessages(DWORD timeoutMs) {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        const ULONGLONG waited = GetTickCount64() - start;
        if (waited >= timeoutMs) return;
        const DWORD left = static_cast<DWORD>(timeoutMs - waited);
        const DWORD woken = MsgWaitForMultipleObjects(0, nullptr, FALSE, left, QS_SENDMESSAGE);
        if (woken == WAIT_TIMEOUT) return;
        if (woken != WAIT_OBJECT_0) {
            Sleep(left);
            return;
        }
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

enum class WaitResult { kEnded, kTimedOut, kUnreadable, kHeld };

// Polls the exit code, as the process may take a while to finish its exit.
WaitResult WaitForExit(HANDLE process, unsigned timeoutMs) {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        DWORD exitCode = 0;
        // A handle that cannot be read now will not tell us anything later.
        if (!GetExitCodeProcess(process, &exitCode)) return WaitResult::kUnreadable;
        if (exitCode != STILL_ACTIVE) return WaitResult::kEnded;
        // The session ends or the window closes: the check is over, and so
        // is its waiting.
        if (WatchHeld()) return WaitResult::kHeld;
        const ULONGLONG waited = GetTickCount64() - start;
        if (waited >= timeoutMs) return WaitResult::kTimedOut;
        const ULONGLONG left = timeoutMs - waited;
        WaitAnsweringSentMessages(static_cast<DWORD>(left < kStopPollMs ? left : kStopPollMs));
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
    return FindListed(ImageName(path)).processId;
}

std::uint32_t FindProcessThread(const std::string& path) {
    return FindListed(ImageName(path)).threadId;
}

bool IsThreadHung(std::uint32_t threadId, unsigned timeoutMs) {
    ThreadHung = true;
    EnumThreadWindows(threadId, ProbeWindow, static_cast<LPARAM>(timeoutMs));
    return ThreadHung;
}

StopResult StopProcess(const std::string& path, unsigned timeoutMs) {
    const std::string imageName = ImageName(path);
    const DWORD processId = FindListed(imageName).processId;
    if (processId == 0) return StopResult::kNothingFound;
    ScopedHandle process(OpenProcess(kStopProcessAccess, FALSE, processId));
    if (!process) {
        // Windows refuses us the rights to end it (it runs elevated, say).
        // It is left running, so the check starts no other copy; the log
        // must say why.
        LogMessage(kStopFailedMessage + imageName);
        return StopResult::kFailed;
    }

    LogMessage(kStopMessage + imageName);
    TerminateProcess(process.Get(), 0);
    const WaitResult result = WaitForExit(process.Get(), timeoutMs);
    process.Reset();
    if (result == WaitResult::kEnded) return StopResult::kStopped;
    // Nothing more is said of a stop whose wait a hold cut short: it may
    // well end, and nothing is started after it either way.
    if (result == WaitResult::kHeld) return StopResult::kFailed;
    // A process that has not ended (or cannot be seen to) is left behind so
    // the watch goes on; the log says so.
    LogMessage(kStopFailedMessage + imageName);
    return StopResult::kFailed;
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

std::uint32_t WinProcessControl::FindProcessThread(const std::string& path) {
    return ::FindProcessThread(path);
}

bool WinProcessControl::IsThreadHung(std::uint32_t threadId) {
    return ::IsThreadHung(threadId, probeTimeoutMs_);
}

StopResult WinProcessControl::StopProcess(const std::string& path) {
    return ::StopProcess(path, stopTimeoutMs_);
}

void WinProcessControl::StartProcess(const std::string& path) {
    ::StartProcess(path);
}

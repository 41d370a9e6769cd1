#include "watch/processes_win.h"

#include <windows.h>
// These need <windows.h> before them.
#include <shellapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "base/codepage.h"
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

namespace {

// The rights that this process holds, as UAC sees them.
StarterRights OwnRights() {
    HANDLE opened = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) {
        return StarterRights::kStandardUser;
    }
    const ScopedHandle token(opened);
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    if (GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size) &&
        elevation.TokenIsElevated) {
        return StarterRights::kElevated;
    }
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    if (GetTokenInformation(token.Get(), TokenElevationType, &type, sizeof type, &size) &&
        type == TokenElevationTypeLimited) {
        return StarterRights::kLimitedAdministrator;
    }
    return StarterRights::kStandardUser;
}

}  // namespace

bool ThreadHung = true;
Replaceable<LONG(void*, ULONG, ULONG*)> ProcessListQuery([](void* buffer, ULONG size,
                                                            ULONG* needed) {
    return static_cast<LONG>(
        NtQuerySystemInformation(SystemProcessInformation, buffer, size, needed));
});
Replaceable<BOOL(HANDLE, UINT)> ProcessTerminate(TerminateProcess);
Replaceable<BOOL(SHELLEXECUTEINFOA*)> ProcessShellExecute(ShellExecuteExA);
Replaceable<StarterRights()> ProcessStarterRights(OwnRights);

namespace {

// ERROR_ELEVATION_REQUIRED, which not every toolchain's headers name.
constexpr DWORD kElevationRequired = 740;

// STATUS_INFO_LENGTH_MISMATCH: the list grew past the buffer.
constexpr LONG kListTooLong = static_cast<LONG>(0xC0000004L);
// STATUS_NO_MEMORY, for a buffer that could not be had.
constexpr LONG kListNoMemory = static_cast<LONG>(0xC0000017L);
// Processes come and go between asking for the size and reading the list.
constexpr int kListReadAttempts = 5;
constexpr ULONG kListHeadroom = 64 * 1024;

void UpperCaseAnsi(std::string& text) {
    if (!text.empty()) CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
}

DWORD IdOf(HANDLE processId) {
    return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(processId));
}

// The narrow file name of a record, as the system's ANSI process walk gives
// it: the wide name converted through the ANSI code page, but without best
// fit, so that a letter the code page lacks makes a name that matches
// nothing rather than a look-alike that matches another program.
std::optional<std::string> NarrowImageName(const SYSTEM_PROCESS_INFORMATION& record) {
    const std::size_t wideLength = record.ImageName.Length / sizeof(wchar_t);
    if (wideLength == 0 || !record.ImageName.Buffer) return std::nullopt;
    return WideToAnsiExactly(std::wstring_view(record.ImageName.Buffer, wideLength));
}

}  // namespace

// The system's process list, read whole, and our own session in it. Its
// records are reached through NextEntryOffset.
class ProcessList {
public:
    // Reads the list anew; false, with a Windows error code for the log,
    // when it could not be read.
    bool Read() {
        readable_ = false;
        error_ = 0;
        const LONG status = Query();
        if (status < 0) {
            error_ = RtlNtStatusToDosError(status);
            return false;
        }
        const DWORD ownId = GetCurrentProcessId();
        const SYSTEM_PROCESS_INFORMATION* own = Find(
            [&](const SYSTEM_PROCESS_INFORMATION& r) { return IdOf(r.UniqueProcessId) == ownId; });
        // A list without our own record is no list of this system's
        // processes: none of them could be told to be ours.
        if (!own) {
            error_ = ERROR_INVALID_DATA;
            return false;
        }
        ownSession_ = own->SessionId;
        readable_ = true;
        return true;
    }

    DWORD Error() const { return error_; }

    // The first process of the list in our own session whose upper-cased
    // file name equals imageName. The process list holds every session's
    // processes, while the hang probe sees only our own session's windows:
    // another user's copy of the program would be judged hung and stopped.
    ListedProcess FindNamed(const std::string& imageName) const {
        if (!readable_ || imageName.empty()) return {};
        const SYSTEM_PROCESS_INFORMATION* found = Find([&](const SYSTEM_PROCESS_INFORMATION& r) {
            if (r.SessionId != ownSession_) return false;
            // Upper-casing keeps the length, so a name of another length
            // cannot match; skipping it before the conversion spares
            // system calls for nearly every process.
            if (r.ImageName.Length / sizeof(wchar_t) != imageName.size()) return false;
            std::optional<std::string> name = NarrowImageName(r);
            if (!name || name->size() != imageName.size()) return false;
            UpperCaseAnsi(*name);
            return *name == imageName;
        });
        if (!found) return {};
        ListedProcess listed;
        listed.processId = IdOf(found->UniqueProcessId);
        listed.creationTime = static_cast<std::uint64_t>(found->CreateTime.QuadPart);
        // The threads follow their process's record, the main thread first.
        if (found->NumberOfThreads > 0) {
            const auto* threads = reinterpret_cast<const SYSTEM_THREAD_INFORMATION*>(found + 1);
            listed.threadId = IdOf(threads[0].ClientId.UniqueThread);
        }
        return listed;
    }

private:
    LONG Query() {
        // The size the list needed last time is where the next read starts,
        // so that a check reads it once as a rule.
        static ULONG lastSize = 256 * 1024;
        ULONG size = lastSize;
        LONG status = kListTooLong;
        for (int attempt = 0; attempt < kListReadAttempts; ++attempt) {
            // Whole 8-byte words: the records hold 64-bit fields. Memory
            // that runs out fails this read, as any other failure does.
            try {
                buffer_.assign((size + 7) / 8, 0);
            } catch (const std::bad_alloc&) {
                status = kListNoMemory;
                break;
            }
            ULONG needed = 0;
            status = ProcessListQuery(buffer_.data(), size, &needed);
            if (status >= 0) {
                length_ = needed != 0 && needed <= size ? needed : size;
                lastSize = size;
                return status;
            }
            if (status != kListTooLong) break;
            size = (needed > size ? needed : size * 2) + kListHeadroom;
        }
        buffer_.clear();
        length_ = 0;
        return status;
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

    std::vector<std::uint64_t> buffer_;
    std::size_t length_ = 0;
    bool readable_ = false;
    DWORD error_ = 0;
    ULONG ownSession_ = 0;
};

namespace {

// A lookup of its own, for the callers that are no check.
ListedProcess FindListed(const std::string& path) {
    ProcessList list;
    if (!list.Read()) return {};
    return list.FindNamed(ImageName(path));
}

// Waits for timeoutMs at most, or until the process (where one is given)
// has ended, and hands a message that another thread or program sends to
// this one to its window meanwhile: Windows ends a program that leaves the
// end of the session unanswered for 5 seconds, before it can save anything.
// Posted messages wait for the message loop. False when the wait failed.
bool WaitAnsweringSentMessages(HANDLE process, DWORD timeoutMs) {
    const DWORD count = process ? 1 : 0;
    const DWORD woken = MsgWaitForMultipleObjects(count, process ? &process : nullptr, FALSE,
                                                  timeoutMs, QS_SENDMESSAGE);
    if (woken == WAIT_OBJECT_0 + count) {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    return woken != WAIT_FAILED;
}

enum class WaitResult { kEnded, kTimedOut, kUnreadable, kHeld };

// Whether the process has ended, as far as the handle can tell: by its state
// where it may be waited on, else by its exit code.
std::optional<bool> HasEnded(HANDLE process, bool waitable) {
    if (waitable) {
        const DWORD state = WaitForSingleObject(process, 0);
        if (state == WAIT_OBJECT_0) return true;
        if (state == WAIT_TIMEOUT) return false;
        return std::nullopt;
    }
    DWORD exitCode = 0;
    if (!GetExitCodeProcess(process, &exitCode)) return std::nullopt;
    return exitCode != STILL_ACTIVE;
}

// Waits for the end of the process, answering what others send meanwhile.
WaitResult WaitForExit(HANDLE process, bool waitable, unsigned timeoutMs, HoldQuery held) {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        // A handle that cannot be read now will not tell us anything later.
        const std::optional<bool> ended = HasEnded(process, waitable);
        if (!ended) return WaitResult::kUnreadable;
        if (*ended) return WaitResult::kEnded;
        // The session ends or the window closes: the check is over, and so
        // is its waiting.
        if (held && held()) return WaitResult::kHeld;
        const ULONGLONG waited = GetTickCount64() - start;
        if (waited >= timeoutMs) return WaitResult::kTimedOut;
        const DWORD left = static_cast<DWORD>(timeoutMs - waited);
        // A handle that may not be waited on is read again every kStopPollMs.
        const DWORD slice = waitable ? left : std::min<DWORD>(left, kStopPollMs);
        if (!WaitAnsweringSentMessages(waitable ? process : nullptr, slice)) {
            return WaitResult::kUnreadable;
        }
    }
}

// Whether the handle is on the process that the list gave that creation
// time: an id is free for another process as soon as its own has gone.
std::optional<bool> IsListedProcess(HANDLE process, const ListedProcess& listed) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return std::nullopt;
    const std::uint64_t time =
        (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    return time == listed.creationTime;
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

// What the manifest of the program at the path asks for; a file that cannot
// be read as a program leaves the shell to say what is wrong with it.
ExecutionLevel ExecutionLevelOf(const std::string& path) {
    const std::wstring file = AnsiToWide(Trim(path));
    const HMODULE image = LoadLibraryExW(file.c_str(), nullptr,
                                         LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!image) return ExecutionLevel::kAsInvoker;
    ExecutionLevel level = ExecutionLevel::kAsInvoker;
    // A program's own manifest, the one Windows reads when it starts it.
    if (const HRSRC resource =
            FindResourceA(image, CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST)) {
        const HGLOBAL loaded = LoadResource(image, resource);
        const void* bytes = loaded ? LockResource(loaded) : nullptr;
        if (bytes) {
            level = RequestedExecutionLevel(
                std::string_view(static_cast<const char*>(bytes), SizeofResource(image, resource)));
        }
    }
    FreeLibrary(image);
    return level;
}

// Why the watch does not hand the path to the shell, as Windows' error code;
// 0 when it may. Every check repeats a start that does not happen, so what
// stops it must not need anybody: a path that no process bears the name of
// would get one more copy at every check, and UAC's prompt for a program
// that asks for administrator rights would hold the check until somebody
// answers it (it denies by itself after minutes, reportedly), with the
// watch and Windows' own messages waiting.
DWORD StartRefusal(const std::string& path) {
    if (!NamesAProgramFile(path)) return ERROR_BAD_EXE_FORMAT;
    if (StartAsksForConsent(ExecutionLevelOf(path), ProcessStarterRights())) {
        return kElevationRequired;
    }
    return 0;
}

}  // namespace

std::string ImageName(std::string_view path) {
    std::string name = CutImageName(path);
    UpperCaseAnsi(name);
    return name;
}

std::uint32_t FindProcessId(const std::string& path) {
    return FindListed(path).processId;
}

std::uint32_t FindProcessThread(const std::string& path) {
    return FindListed(path).threadId;
}

bool IsThreadHung(std::uint32_t threadId, unsigned timeoutMs) {
    ThreadHung = true;
    EnumThreadWindows(threadId, ProbeWindow, static_cast<LPARAM>(timeoutMs));
    return ThreadHung;
}

StopResult StopProcess(const std::string& path, const ListedProcess& listed, unsigned timeoutMs,
                       HoldQuery held) {
    if (listed.processId == 0) return StopResult::kNothingFound;
    const std::string imageName = ImageName(path);
    bool waitable = true;
    ScopedHandle process(OpenProcess(kStopProcessAccess, FALSE, listed.processId));
    if (!process && GetLastError() == ERROR_ACCESS_DENIED) {
        waitable = false;
        process.Reset(OpenProcess(kStopOnlyProcessAccess, FALSE, listed.processId));
    }
    if (!process) {
        // No process has that id any more: the one judged has gone by itself.
        if (GetLastError() == ERROR_INVALID_PARAMETER) return StopResult::kStopped;
        // Windows refuses us the rights to end it (it runs elevated, say).
        // It is left running, so the check starts no other copy; the log
        // must say why.
        LogMessage(kStopFailedMessage + imageName);
        return StopResult::kFailed;
    }
    const std::optional<bool> same = IsListedProcess(process.Get(), listed);
    if (!same) {
        LogMessage(kStopFailedMessage + imageName);
        return StopResult::kFailed;
    }
    // The id names another program now: the one judged has gone, and this
    // one nobody judged.
    if (!*same) return StopResult::kStopped;
    // It ended by itself since the lookup, and another handle keeps it.
    if (HasEnded(process.Get(), waitable).value_or(false)) return StopResult::kStopped;

    LogMessage(kStopMessage + imageName);
    WaitResult result = WaitResult::kTimedOut;
    if (ProcessTerminate(process.Get(), 0)) {
        result = WaitForExit(process.Get(), waitable, timeoutMs, held);
    } else if (HasEnded(process.Get(), waitable).value_or(false)) {
        // Windows refuses to end a process that is ending already.
        result = WaitResult::kEnded;
    }
    process.Reset();
    if (result == WaitResult::kEnded) return StopResult::kStopped;
    // Nothing more is said of a stop whose wait a hold cut short.
    if (result == WaitResult::kHeld) return StopResult::kHeld;
    // A process that Windows would not end, that has not ended, or that
    // cannot be seen to, is left behind so the watch goes on; the log says
    // so.
    LogMessage(kStopFailedMessage + imageName);
    return StopResult::kFailed;
}

void StartProcess(const std::string& path) {
    if (Trim(path).empty()) return;
    if (const DWORD refusal = StartRefusal(path)) {
        LogMessage(kStartFailedMessage + path + CodeText(refusal));
        return;
    }
    LogMessage(kStartMessage + path);
    // The shell's own start of the path as configured: its default action,
    // in the working folder that Quorvial has, shown normally.
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = kStartMask;
    info.lpVerb = "";
    info.lpFile = path.c_str();
    info.lpParameters = "";
    info.lpDirectory = "";
    info.nShow = SW_SHOWNORMAL;
    if (!ProcessShellExecute(&info)) {
        LogMessage(kStartFailedMessage + path + CodeText(GetLastError()));
    }
}

WinProcessControl::WinProcessControl(unsigned probeTimeoutMs, unsigned stopTimeoutMs)
    : probeTimeoutMs_(probeTimeoutMs),
      stopTimeoutMs_(stopTimeoutMs),
      list_(std::make_unique<ProcessList>()) {}

WinProcessControl::~WinProcessControl() = default;

bool WinProcessControl::ReadProcessList() {
    return list_->Read();
}

ListedProcess WinProcessControl::FindProcess(const std::string& path) {
    return list_->FindNamed(ImageName(path));
}

bool WinProcessControl::IsThreadHung(std::uint32_t threadId) {
    return ::IsThreadHung(threadId, probeTimeoutMs_);
}

StopResult WinProcessControl::StopProcess(const std::string& path, const ListedProcess& process,
                                          HoldQuery held) {
    return ::StopProcess(path, process, stopTimeoutMs_, held);
}

void WinProcessControl::StartProcess(const std::string& path) {
    ::StartProcess(path);
}

void WinProcessControl::ReportProcessList(bool readable) {
    LogMessage(readable ? std::string(kListReadAgainMessage)
                        : kListFailedMessage + CodeText(list_->Error()));
}

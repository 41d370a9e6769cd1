// The helper programs that tests start as real processes, and a handle on one
// started process that ends it when it goes out of scope.
#pragma once

#include <windows.h>
// This needs <windows.h> before it.
#include <tlhelp32.h>

#include <string>
#include <vector>

// A GUI program with one top-level window that answers messages.
// --null-answer N: the window answers WM_NULL with N.
// --busy-on-null MS: the window is busy for MS milliseconds before it answers
// WM_NULL; it tells a test when the message comes and when it has answered
// (HelperProbedEventName, HelperAnsweredEventName).
inline constexpr char kHealthyHelper[] = "qv_healthy.exe";
// The same window, which stops pumping messages for good when it receives
// kHangMessage (it replies first) or --hang-after MS milliseconds after start.
inline constexpr char kHangableHelper[] = "qv_hangable.exe";
// A GUI-subsystem program without any window that just waits.
// --report-still-active: after it is terminated its exit code still reads
// STILL_ACTIVE, so whoever waits for its end waits in vain.
// --deny-open: no other process can open it any more.
// --allow-only-stopping: it can be opened with kStopOnlyAccess and no more.
// --refuse-stopping: it can be opened with kQueryOnlyAccess and no more.
inline constexpr char kWindowlessHelper[] = "qv_windowless.exe";
// qv_elevated.exe: qv_windowless.exe with a manifest that asks to run as
// administrator.
inline constexpr char kElevatedHelper[] = "qv_elevated.exe";

// Both window helpers register this class and title their window with their
// own file name without extension.
inline constexpr char kHelperWindowClass[] = "QvHelperWindow";
inline constexpr UINT kHangMessage = WM_APP + 1;

inline constexpr unsigned kDefaultHelperLifetimeS = 120;

// The rights to end a process and read its exit code, which an owner may grant
// an operator without granting anything more (not even SYNCHRONIZE).
inline constexpr DWORD kStopOnlyAccess = PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION;
// What a program run as administrator lets a plain one do: read a little of
// it and wait for its end, never end it.
inline constexpr DWORD kQueryOnlyAccess = PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE;

inline std::string HelperReadyEventName(DWORD processId) {
    return "qv_helper_ready_" + std::to_string(processId);
}
inline std::string HelperProbedEventName(DWORD processId) {
    return "qv_helper_probed_" + std::to_string(processId);
}
inline std::string HelperAnsweredEventName(DWORD processId) {
    return "qv_helper_answered_" + std::to_string(processId);
}

// The directory of the running executable, with its trailing backslash; the
// helpers are built beside every test program.
inline std::string OwnDirectory() {
    char path[MAX_PATH * 4] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string directory(path, length);
    return directory.substr(0, directory.find_last_of('\\') + 1);
}

inline std::string HelperPath(const char* name) {
    return OwnDirectory() + name;
}

// Why a program that a test started is not running, for the test's failure
// message: its start failed (the system's error) or it ended (its exit
// code). Empty while it runs: the caller then says what it waited for.
inline std::string WhyNotRunning(const std::string& program, HANDLE process, DWORD startError) {
    if (!process) {
        return program + " was not started: CreateProcess failed with error " +
               std::to_string(startError);
    }
    DWORD exitCode = 0;
    if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(process, &exitCode)) {
        return program + " ended with exit code " + std::to_string(exitCode);
    }
    return {};
}

// A helper started by a test, ended and waited for when the object goes.
class ChildProcess {
public:
    // Starts the helper with the arguments and waits until it is set up.
    explicit ChildProcess(const char* name, const std::string& arguments = "")
        : ChildProcess(HelperPath(name), arguments) {}
    // The same for a helper's executable at another place, a copy say.
    ChildProcess(const std::string& path, const std::string& arguments)
        : ChildProcess(Widened(path), arguments) {}
    // The same for a file name that the code page may not spell.
    ChildProcess(const std::wstring& path, const std::string& arguments)
        : name_(Narrowed(path.substr(path.find_last_of(L"\\/") + 1))) {
        std::wstring commandLine = L"\"" + path + L"\" " + Widened(arguments);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                            nullptr, nullptr, &startup, &info_)) {
            startError_ = GetLastError();
            info_ = {};
            return;
        }
        const HANDLE ready =
            CreateEventA(nullptr, TRUE, FALSE, HelperReadyEventName(info_.dwProcessId).c_str());
        if (!ready) {
            failure_ = "the ready signal of " + name_ + " could not be made: error " +
                       std::to_string(GetLastError());
        }
        ResumeThread(info_.hThread);
        if (!ready) return;
        // Generous: the first start of a helper in the emulated guest on a
        // busy machine took over 20 s. Only a helper that never comes up
        // pays it. A helper that ends meanwhile ends the wait.
        constexpr DWORD kStartTimeoutMs = 120000;
        const HANDLE awaited[] = {ready, info_.hProcess};
        const DWORD waited = WaitForMultipleObjects(2, awaited, FALSE, kStartTimeoutMs);
        const DWORD waitError = waited == WAIT_FAILED ? GetLastError() : 0;
        // Both may be set by then: the signal counts, whatever came after it.
        ready_ = WaitForSingleObject(ready, 0) == WAIT_OBJECT_0;
        if (!ready_) {
            failure_ = WhyNotRunning(name_, info_.hProcess, 0);
            if (!failure_.empty()) {
                failure_ += " before it signalled that it was ready";
            } else if (waited == WAIT_TIMEOUT) {
                failure_ = name_ + " runs but gave no ready signal within " +
                           std::to_string(kStartTimeoutMs / 1000) + " s";
            } else {
                failure_ = name_ + "'s ready signal could not be awaited: error " +
                           std::to_string(waitError);
            }
        }
        CloseHandle(ready);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        End();
        if (info_.hThread) CloseHandle(info_.hThread);
        if (info_.hProcess) CloseHandle(info_.hProcess);
    }

    bool Ready() const { return ready_; }
    // Why the helper is not ready, for a test's failure message: its start
    // failed, it ended with an exit code, or it never gave its signal. Empty
    // once it is ready.
    std::string Failure() const {
        if (ready_) return {};
        if (!info_.hProcess) return WhyNotRunning(name_, nullptr, startError_);
        return failure_;
    }
    DWORD Id() const { return info_.dwProcessId; }
    DWORD MainThreadId() const { return info_.dwThreadId; }
    HANDLE Handle() const { return info_.hProcess; }
    bool Running() const {
        return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
    }
    void End() {
        if (!Running()) return;
        TerminateProcess(info_.hProcess, 1);
        WaitForSingleObject(info_.hProcess, INFINITE);
    }

private:
    static std::wstring Widened(const std::string& text) {
        std::wstring wide(text.size(), L'\0');
        wide.resize(static_cast<std::size_t>(
            MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                static_cast<int>(wide.size()))));
        return wide;
    }
    static std::string Narrowed(const std::wstring& text) {
        std::string narrow(text.size() * 2, '\0');
        narrow.resize(static_cast<std::size_t>(
            WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                narrow.data(), static_cast<int>(narrow.size()), nullptr, nullptr)));
        return narrow;
    }

    std::string name_;
    PROCESS_INFORMATION info_{};
    DWORD startError_ = 0;
    std::string failure_;
    bool ready_ = false;
};

// Ends a process that was started by other means (the shell, say).
inline void EndProcessById(DWORD processId) {
    const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
    if (!process) return;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
}

// The IDs of running processes with this executable file name (any case).
inline std::vector<DWORD> ProcessesNamed(const std::string& fileName) {
    std::vector<DWORD> ids;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        if (_stricmp(entry.szExeFile, fileName.c_str()) == 0) ids.push_back(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return ids;
}

inline void EndProcessesNamed(const std::string& fileName) {
    for (DWORD id : ProcessesNamed(fileName)) EndProcessById(id);
}

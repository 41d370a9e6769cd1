// The idle and memory figures: the real quorvial.exe, run from a folder of its
// own and watching a live window helper at the longest interval, side by side
// with qv_idle_floor.exe, both measured from outside in the same way.
//   qv_idle_driver [--seconds 60] [--settle-ms 5000]
#include <windows.h>
// These need <windows.h> before them.
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_common.h"
#include "tests/helpers/files.h"
#include "tests/helpers/launch.h"

namespace {

constexpr unsigned kHelperLifetimeS = 1800;
constexpr DWORD kStartTimeoutMs = 30000;
constexpr DWORD kCloseTimeoutMs = 20000;
constexpr char kQuorvialFormClass[] = "QuorvialForm";
constexpr const char* kSandboxFiles[] = {"quorvial.exe", "quorvial.ini", "quorvial.log"};

// A program started from another folder, measured through a handle with only
// the rights a monitoring tool would ask for.
class Measured {
public:
    explicit Measured(const std::string& exe) {
        std::string commandLine = "\"" + exe + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &info_)) {
            info_ = {};
            return;
        }
        query_ = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, info_.dwProcessId);
    }
    ~Measured() {
        if (Running()) {
            PostMessageA(FindWindowOf(info_.dwProcessId), WM_CLOSE, 0, 0);
            if (WaitForSingleObject(info_.hProcess, kCloseTimeoutMs) != WAIT_OBJECT_0) {
                TerminateProcess(info_.hProcess, 1);
                WaitForSingleObject(info_.hProcess, INFINITE);
            }
        }
        if (query_) CloseHandle(query_);
        if (info_.hThread) CloseHandle(info_.hThread);
        if (info_.hProcess) CloseHandle(info_.hProcess);
    }
    Measured(const Measured&) = delete;
    Measured& operator=(const Measured&) = delete;

    bool Started() const { return query_ != nullptr; }
    bool Running() const {
        return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
    }
    bool WaitIdle() const { return WaitForInputIdle(info_.hProcess, kStartTimeoutMs) == 0; }
    double CpuMs() const { return ProcessCpuMs(query_); }
    PROCESS_MEMORY_COUNTERS_EX Memory() const {
        PROCESS_MEMORY_COUNTERS_EX counters{};
        counters.cb = sizeof counters;
        GetProcessMemoryInfo(query_, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                             sizeof counters);
        return counters;
    }

private:
    // The window a close goes to: quorvial's form, or the floor's only window.
    static HWND FindWindowOf(DWORD processId) {
        struct Search {
            DWORD processId;
            HWND found;
        } search{processId, nullptr};
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* search = reinterpret_cast<Search*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner != search->processId) return TRUE;
                char name[64] = {};
                GetClassNameA(window, name, sizeof name);
                if (!search->found || std::strcmp(name, kQuorvialFormClass) == 0) {
                    search->found = window;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    PROCESS_INFORMATION info_{};
    HANDLE query_ = nullptr;
};

// Under Wine every Windows process is a Unix process, and Linux keeps exact
// figures on it that Wine's own counters round off (CPU time to 10 ms ticks)
// or leave out (private bytes read 0). The driver reads them through Wine's
// Z: drive, which maps the Unix root.

// The Unix process whose program (its first argument) ends with fileName and
// which runs in this Wine prefix: /proc shows the whole host, where other
// Wine prefixes may run programs of the same name.
unsigned FindUnixProcess(const std::string& fileName) {
    char prefix[MAX_PATH * 4] = {};
    GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix);
    const std::string ownPrefix = std::string("WINEPREFIX=") + prefix + '\0';
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA("Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    unsigned pid = 0;
    do {
        const unsigned candidate = std::strtoul(found.cFileName, nullptr, 10);
        if (candidate == 0) continue;
        const std::string commandLine =
            ReadFileBytes("Z:\\proc\\" + std::to_string(candidate) + "\\cmdline");
        const std::string program = commandLine.substr(0, commandLine.find('\0'));
        if (program.size() >= fileName.size() &&
            _stricmp(program.c_str() + program.size() - fileName.size(), fileName.c_str()) == 0 &&
            ReadFileBytes("Z:\\proc\\" + std::to_string(candidate) + "\\environ").find(ownPrefix) !=
                std::string::npos) {
            pid = candidate;
        }
    } while (!pid && FindNextFileA(search, &found));
    FindClose(search);
    return pid;
}

// On-CPU time of all the process's live threads, from the scheduler's
// nanosecond counters; -1 when unreadable.
double UnixCpuMs(unsigned pid) {
    const std::string tasks = "Z:\\proc\\" + std::to_string(pid) + "\\task\\";
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((tasks + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return -1;
    double ms = 0;
    do {
        if (found.cFileName[0] == '.') continue;
        ms += std::strtod(ReadFileBytes(tasks + found.cFileName + "\\schedstat").c_str(), nullptr) /
              1e6;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return ms;
}

// A "Name:   123 kB" field of /proc/PID/status or smaps_rollup, in KB.
double UnixKb(unsigned pid, const char* file, const char* field) {
    const std::string text = ReadFileBytes("Z:\\proc\\" + std::to_string(pid) + "\\" + file);
    const std::size_t at = text.find(std::string("\n") + field + ":");
    if (at == std::string::npos) return -1;
    return std::strtod(text.c_str() + at + std::strlen(field) + 2, nullptr);
}

double UnixPrivateKb(unsigned pid) {
    return UnixKb(pid, "smaps_rollup", "Private_Clean") +
           UnixKb(pid, "smaps_rollup", "Private_Dirty");
}

double Kb(SIZE_T bytes) {
    return static_cast<double>(bytes) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned seconds = 60;
    DWORD settleMs = 5000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::strtoul(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--settle-ms") == 0)
            settleMs = std::strtoul(argv[i + 1], nullptr, 10);
    }

    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    const std::string sandbox =
        std::string(temp) + "qv_bench_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(sandbox.c_str(), nullptr);
    const std::string exe = sandbox + "\\quorvial.exe";
    int status = 1;
    {
        ChildProcess watched(kHealthyHelper, "--lifetime " + std::to_string(kHelperLifetimeS));
        if (!watched.Ready() ||
            !CopyFileA(HelperPath("quorvial.exe").c_str(), exe.c_str(), FALSE) ||
            !WriteFileBytes(sandbox + "\\quorvial.ini",
                            "[Process]\r\nProcess1=" + HelperPath(kHealthyHelper) +
                                "\r\nProcess2=\r\nTestInterval=600\r\n")) {
            std::fprintf(stderr, "error: could not set up the sandbox or the window helper\n");
        } else {
            Measured quorvial(exe);
            Measured floor(HelperPath("qv_idle_floor.exe"));
            if (!quorvial.Started() || !floor.Started() || !quorvial.WaitIdle() ||
                !floor.WaitIdle()) {
                std::fprintf(stderr, "error: a measured program did not start\n");
            } else {
                // Past the start-up: the tray icon is up and the first check done.
                Sleep(settleMs);
                const unsigned quorvialPid = FindUnixProcess("quorvial.exe");
                const unsigned floorPid = FindUnixProcess("qv_idle_floor.exe");
                std::printf("INFO\tUnix processes: quorvial %u, floor %u\n", quorvialPid, floorPid);
                const double quorvialStart = quorvial.CpuMs();
                const double floorStart = floor.CpuMs();
                const double quorvialUnixStart = UnixCpuMs(quorvialPid);
                const double floorUnixStart = UnixCpuMs(floorPid);
                Sleep(seconds * 1000u);
                const double quorvialEnd = quorvial.CpuMs();
                const double floorEnd = floor.CpuMs();
                const double quorvialUnixEnd = UnixCpuMs(quorvialPid);
                const double floorUnixEnd = UnixCpuMs(floorPid);
                const PROCESS_MEMORY_COUNTERS_EX quorvialMemory = quorvial.Memory();
                const PROCESS_MEMORY_COUNTERS_EX floorMemory = floor.Memory();
                if (!quorvial.Running() || !floor.Running() || !watched.Running()) {
                    std::fprintf(stderr, "error: a program ended during the measurement\n");
                } else {
                    const std::string span = std::to_string(seconds) + " s";
                    PrintRow("idle CPU over " + span + ", scheduler (ms)",
                             quorvialUnixEnd - quorvialUnixStart, floorUnixEnd - floorUnixStart,
                             1.1);
                    PrintRow("idle CPU over " + span + ", GetProcessTimes (ms)",
                             quorvialEnd - quorvialStart, floorEnd - floorStart, 0);
                    PrintRow("start-up + idle CPU, GetProcessTimes (ms)", quorvialEnd, floorEnd, 0);
                    PrintRow("peak working set (KB)", Kb(quorvialMemory.PeakWorkingSetSize),
                             Kb(floorMemory.PeakWorkingSetSize), 1.1);
                    PrintRow("private bytes, GetProcessMemoryInfo (KB)",
                             Kb(quorvialMemory.PrivateUsage), Kb(floorMemory.PrivateUsage), 0);
                    PrintRow("private resident, smaps_rollup (KB)", UnixPrivateKb(quorvialPid),
                             UnixPrivateKb(floorPid), 1.1);
                    PrintRow("peak resident, VmHWM (KB)", UnixKb(quorvialPid, "status", "VmHWM"),
                             UnixKb(floorPid, "status", "VmHWM"), 0);
                    PrintRow("working set now (KB)", Kb(quorvialMemory.WorkingSetSize),
                             Kb(floorMemory.WorkingSetSize), 0);
                    status = 0;
                }
            }
        }
    }
    for (const char* name : kSandboxFiles) DeleteFileA((sandbox + "\\" + name).c_str());
    RemoveDirectoryA(sandbox.c_str());
    return status;
}

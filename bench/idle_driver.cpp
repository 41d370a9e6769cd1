// The idle and memory figures: the real quorvial.exe, run from a folder of its
// own and watching a live window helper at the longest interval, side by side
// with the two floors, qv_idle_floor.exe (one bare window) and
// qv_idle_floor_ui.exe (the UI floor: the same controls, manifest and tray
// icon), all three measured from outside in the same way.
//   qv_idle_driver [--seconds 60] [--settle-ms 5000]
#include <windows.h>
// These need <windows.h> before them.
#include <psapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_common.h"
#include "tests/helpers/files.h"
#include "tests/helpers/launch.h"

namespace {

constexpr unsigned kHelperLifetimeS = 1800;
constexpr DWORD kStartTimeoutMs = 30000;
constexpr DWORD kCloseTimeoutMs = 20000;
constexpr char kQuorvialFormClass[] = "QuorvialForm";
constexpr char kFloorClass[] = "QvIdleFloor";
constexpr char kUiFloorClass[] = "QvIdleFloorUi";
constexpr const char* kSandboxFiles[] = {"quorvial.exe", "quorvial.ini", "quorvial.log"};

// A program started from another folder, measured through a handle with only
// the rights a monitoring tool would ask for. A close goes to its window of
// the class given.
class Measured {
public:
    Measured(const std::string& exe, const char* windowClass) : windowClass_(windowClass) {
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
            PostMessageA(FindWindowOf(info_.dwProcessId, windowClass_), WM_CLOSE, 0, 0);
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
    static HWND FindWindowOf(DWORD processId, const char* windowClass) {
        for (HWND window = FindWindowExA(nullptr, nullptr, windowClass, nullptr); window;
             window = FindWindowExA(nullptr, window, windowClass, nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == processId) return window;
        }
        return nullptr;
    }

    const char* windowClass_;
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

// What a mapping of /proc/PID/smaps holds, from its path. Under Wine the
// Windows side's heaps and stacks are mappings of no name; the Unix side's
// own allocations (X11, fonts) are its [heap].
std::string MappingKind(const std::string& path) {
    const auto endsWith = [&](const char* suffix) {
        const std::size_t length = std::strlen(suffix);
        return path.size() >= length && _stricmp(path.c_str() + path.size() - length, suffix) == 0;
    };
    if (path.empty()) return "Windows heaps and stacks (no name)";
    if (path == "[heap]") return "Unix heap";
    if (endsWith(".dll") || endsWith(".drv") || endsWith(".exe")) return "Windows modules";
    if (path.find(".so") != std::string::npos) return "Unix libraries";
    return "other";
}

// Private resident KB of a process by kind of mapping (see MappingKind).
std::map<std::string, double> UnixPrivateKbByKind(unsigned pid) {
    std::map<std::string, double> kb;
    std::istringstream smaps(ReadFileBytes("Z:\\proc\\" + std::to_string(pid) + "\\smaps"));
    std::string line;
    std::string kind;
    while (std::getline(smaps, line)) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first.empty()) continue;
        if (first.back() != ':') {
            // A mapping's heading: range, rights, offset, device, inode, path.
            std::string rights, offset, device, inode, path;
            fields >> rights >> offset >> device >> inode >> path;
            kind = MappingKind(path);
        } else if (first == "Private_Clean:" || first == "Private_Dirty:") {
            double value = 0;
            fields >> value;
            kb[kind] += value;
        }
    }
    return kb;
}

// What the difference in private resident memory between the two processes
// is made of, largest part first.
std::string PrivateDifference(unsigned pid, unsigned floorPid) {
    std::map<std::string, double> difference = UnixPrivateKbByKind(pid);
    for (const auto& [kind, kb] : UnixPrivateKbByKind(floorPid)) difference[kind] -= kb;
    std::vector<std::pair<std::string, double>> sorted(difference.begin(), difference.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return std::fabs(a.second) > std::fabs(b.second);
    });
    std::string text;
    for (const auto& [kind, kb] : sorted) {
        char entry[160];
        std::snprintf(entry, sizeof entry, "%s%s %+.0f KB", text.empty() ? "" : ", ", kind.c_str(),
                      kb);
        text += entry;
    }
    return text;
}

double Kb(SIZE_T bytes) {
    return static_cast<double>(bytes) / 1024.0;
}

// CPU counters at the start of the idle span.
struct Start {
    double ticksMs;
    double unixMs;
};

Start StartOf(const Measured& program, unsigned pid) {
    return {program.CpuMs(), UnixCpuMs(pid)};
}

// A program's figures at the end of the idle span.
struct Figures {
    double idleCpuMs;     // the scheduler's, over the span
    double idleTicksMs;   // GetProcessTimes, over the span
    double totalTicksMs;  // GetProcessTimes, since the start
    PROCESS_MEMORY_COUNTERS_EX memory;
    double privateKb;
    double peakResidentKb;
};

Figures FiguresOf(const Measured& program, unsigned pid, const Start& start) {
    const double ticksMs = program.CpuMs();
    return {UnixCpuMs(pid) - start.unixMs,
            ticksMs - start.ticksMs,
            ticksMs,
            program.Memory(),
            UnixPrivateKb(pid),
            UnixKb(pid, "status", "VmHWM")};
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
            Measured quorvial(exe, kQuorvialFormClass);
            Measured floor(HelperPath("qv_idle_floor.exe"), kFloorClass);
            Measured uiFloor(HelperPath("qv_idle_floor_ui.exe"), kUiFloorClass);
            if (!quorvial.Started() || !floor.Started() || !uiFloor.Started() ||
                !quorvial.WaitIdle() || !floor.WaitIdle() || !uiFloor.WaitIdle()) {
                std::fprintf(stderr, "error: a measured program did not start\n");
            } else {
                // Past the start-up: the tray icon is up and the first check done.
                Sleep(settleMs);
                const unsigned quorvialPid = FindUnixProcess("quorvial.exe");
                const unsigned floorPid = FindUnixProcess("qv_idle_floor.exe");
                const unsigned uiFloorPid = FindUnixProcess("qv_idle_floor_ui.exe");
                std::printf("INFO\tUnix processes: quorvial %u, floor %u, UI floor %u\n",
                            quorvialPid, floorPid, uiFloorPid);
                const Start quorvialStart = StartOf(quorvial, quorvialPid);
                const Start floorStart = StartOf(floor, floorPid);
                const Start uiFloorStart = StartOf(uiFloor, uiFloorPid);
                Sleep(seconds * 1000u);
                const Figures q = FiguresOf(quorvial, quorvialPid, quorvialStart);
                const Figures f = FiguresOf(floor, floorPid, floorStart);
                const Figures u = FiguresOf(uiFloor, uiFloorPid, uiFloorStart);
                if (!quorvial.Running() || !floor.Running() || !uiFloor.Running() ||
                    !watched.Running()) {
                    std::fprintf(stderr, "error: a program ended during the measurement\n");
                } else {
                    const std::string span = std::to_string(seconds) + " s";
                    const std::string onUi = ", against the UI floor";
                    PrintRow("idle CPU over " + span + ", scheduler (ms)", q.idleCpuMs, f.idleCpuMs,
                             1.1);
                    PrintRow("idle CPU over " + span + ", scheduler (ms)" + onUi, q.idleCpuMs,
                             u.idleCpuMs, 0);
                    PrintRow("idle CPU over " + span + ", GetProcessTimes (ms)", q.idleTicksMs,
                             f.idleTicksMs, 0);
                    PrintRow("start-up + idle CPU, GetProcessTimes (ms)", q.totalTicksMs,
                             f.totalTicksMs, 0);
                    PrintRow("peak working set (KB)" + onUi, Kb(q.memory.PeakWorkingSetSize),
                             Kb(u.memory.PeakWorkingSetSize), 1.1);
                    PrintRow("private resident, smaps_rollup (KB)" + onUi, q.privateKb, u.privateKb,
                             1.1);
                    PrintRow("peak resident, VmHWM (KB)" + onUi, q.peakResidentKb, u.peakResidentKb,
                             0);
                    PrintRow("working set now (KB)" + onUi, Kb(q.memory.WorkingSetSize),
                             Kb(u.memory.WorkingSetSize), 0);
                    PrintRow("peak working set (KB)", Kb(q.memory.PeakWorkingSetSize),
                             Kb(f.memory.PeakWorkingSetSize), 0);
                    PrintRow("private resident, smaps_rollup (KB)", q.privateKb, f.privateKb, 0);
                    PrintRow("private bytes, GetProcessMemoryInfo (KB)", Kb(q.memory.PrivateUsage),
                             Kb(f.memory.PrivateUsage), 0);
                    std::printf("INFO\tPrivate resident, quorvial minus UI floor: %s\n",
                                PrivateDifference(quorvialPid, uiFloorPid).c_str());
                    std::printf("INFO\tPrivate resident, quorvial minus floor: %s\n",
                                PrivateDifference(quorvialPid, floorPid).c_str());
                    status = 0;
                }
            }
        }
    }
    for (const char* name : kSandboxFiles) DeleteFileA((sandbox + "\\" + name).c_str());
    RemoveDirectoryA(sandbox.c_str());
    return status;
}

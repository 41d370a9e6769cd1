// The cost of one check of the watched program, side by side with a floor:
// the bare system calls that any check of this kind has to make. Both run in
// this thread, in alternating rounds, against one live window helper, at a
// growing number of other running processes.
//   qv_check_bench [--sizes 10,50,200] [--rounds 10] [--block-ms 500]
#include <windows.h>
// These need <windows.h> before them.
#include <tlhelp32.h>
#include <winternl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_common.h"
#include "tests/helpers/launch.h"
#include "watch/logfile_win.h"
#include "watch/processes_win.h"
#include "watch/settings_win.h"

namespace {

constexpr unsigned kHelperLifetimeS = 1800;
constexpr unsigned kWarmUpChecks = 20;

// --- The floor: one read of the system's process list, one walk of it to
// the process and its first thread, one window enumeration with one
// SendMessageTimeoutA, and nothing else.

BOOL CALLBACK FloorProbe(HWND window, LPARAM result) {
    DWORD_PTR answer = 1;
    *reinterpret_cast<bool*>(result) = SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG,
                                                           kProbeTimeoutMs, &answer) != 0 &&
                                       answer == 0;
    return FALSE;
}

// The first thread of the first process of that wide file name, or 0.
DWORD FloorListWalk(const wchar_t* fileName) {
    static std::vector<std::uint64_t> buffer(512 * 1024 / 8);
    ULONG needed = 0;
    const ULONG size = static_cast<ULONG>(buffer.size() * 8);
    if (NtQuerySystemInformation(SystemProcessInformation, buffer.data(), size, &needed) < 0) {
        return 0;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
    const std::size_t length = wcslen(fileName) * sizeof(wchar_t);
    for (std::size_t offset = 0;;) {
        const auto* process = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(bytes + offset);
        if (process->ImageName.Length == length && process->NumberOfThreads > 0 &&
            _wcsnicmp(process->ImageName.Buffer, fileName, length / sizeof(wchar_t)) == 0) {
            const auto* threads = reinterpret_cast<const SYSTEM_THREAD_INFORMATION*>(process + 1);
            return static_cast<DWORD>(
                reinterpret_cast<ULONG_PTR>(threads[0].ClientId.UniqueThread));
        }
        if (process->NextEntryOffset == 0) return 0;
        offset += process->NextEntryOffset;
    }
}

bool FloorProbeThread(DWORD threadId) {
    bool answered = false;
    EnumThreadWindows(threadId, FloorProbe, reinterpret_cast<LPARAM>(&answered));
    return answered;
}

// True when the process with this file name has a first thread whose first
// window answered.
bool FloorCheck(const wchar_t* fileName) {
    return FloorProbeThread(FloorListWalk(fileName));
}

// --- The real thing, as the watch cycle calls it.
bool RealCheck(const std::string& path) {
    static WinProcessControl system;
    if (!system.ReadProcessList()) return false;
    const std::uint32_t threadId = system.FindProcess(path).threadId;
    return threadId != 0 && !system.IsThreadHung(threadId);
}

struct Totals {
    double cpuMs = 0;
    double wallMs = 0;
    unsigned long checks = 0;
};

struct Sample {
    double cpuMs;
    double wallMs;
};

template <typename Check>
bool RunBlock(Check check, unsigned count, Totals& totals) {
    const double cpu0 = ThreadCpuMs();
    const double wall0 = WallMs();
    for (unsigned i = 0; i < count; ++i) {
        if (!check()) return false;
    }
    totals.cpuMs += ThreadCpuMs() - cpu0;
    totals.wallMs += WallMs() - wall0;
    totals.checks += count;
    return true;
}

std::vector<unsigned> ParseSizes(const char* text) {
    std::vector<unsigned> sizes;
    for (const char* p = text; *p;) {
        char* end = nullptr;
        const unsigned long size = std::strtoul(p, &end, 10);
        if (end == p) break;
        sizes.push_back(static_cast<unsigned>(size));
        p = (*end == ',') ? end + 1 : end;
    }
    return sizes;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<unsigned> sizes = {10, 50, 200};
    unsigned rounds = 10;
    double blockMs = 500;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--sizes") == 0) sizes = ParseSizes(argv[i + 1]);
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::strtoul(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--block-ms") == 0) blockMs = std::strtod(argv[i + 1], nullptr);
    }

    std::printf("INFO\tCPU clock step of this thread: %.6f ms\n", CpuClockStepMs());

    const std::string lifetime = "--lifetime " + std::to_string(kHelperLifetimeS);
    std::vector<std::unique_ptr<ChildProcess>> extras;
    for (unsigned size : sizes) {
        while (extras.size() < size) {
            extras.push_back(std::make_unique<ChildProcess>(kWindowlessHelper, lifetime));
            if (!extras.back()->Ready()) {
                std::fprintf(stderr, "error: extra process %zu did not start\n", extras.size());
                return 1;
            }
        }
        // Started after the extras, so both walks pass all of them.
        ChildProcess watched(kHealthyHelper, lifetime);
        if (!watched.Ready()) {
            std::fprintf(stderr, "error: the window helper did not start\n");
            return 1;
        }
        const std::string path = HelperPath(kHealthyHelper);
        auto real = [&] { return RealCheck(path); };
        const std::wstring wideName(kHealthyHelper, kHealthyHelper + std::strlen(kHealthyHelper));
        auto floor = [&] { return FloorCheck(wideName.c_str()); };

        // Warm both up, and size a block to about blockMs of wall time.
        Totals warm;
        if (!RunBlock(real, kWarmUpChecks, warm) || !RunBlock(floor, kWarmUpChecks, warm)) {
            std::fprintf(stderr, "error: a check did not find the window helper answering\n");
            return 1;
        }
        const double perCheckMs = warm.wallMs / warm.checks;
        const unsigned block =
            static_cast<unsigned>(blockMs / (perCheckMs > 0.01 ? perCheckMs : 0.01)) + 1;

        Totals realTotals;
        Totals floorTotals;
        for (unsigned round = 0; round < rounds; ++round) {
            // Alternate which goes first, so neither always meets a cold cache.
            const bool realFirst = round % 2 == 0;
            bool ok =
                realFirst
                    ? RunBlock(real, block, realTotals) && RunBlock(floor, block, floorTotals)
                    : RunBlock(floor, block, floorTotals) && RunBlock(real, block, realTotals);
            if (!ok) {
                std::fprintf(stderr, "error: a check failed during the measurement\n");
                return 1;
            }
        }
        // Where the floor's time goes, one part at a time.
        const DWORD threadId = FloorListWalk(wideName.c_str());
        Totals listWalk, probe;
        RunBlock([&] { return FloorListWalk(wideName.c_str()) != 0; }, block, listWalk);
        RunBlock([&] { return FloorProbeThread(threadId); }, block, probe);
        for (const auto& [name, part] :
             {std::pair<const char*, Totals&>{"process list read and walk", listWalk},
              {"window enumeration + SendMessageTimeoutA", probe}}) {
            std::printf("INFO	%u extra processes: floor part %s: %.0f us CPU, %.0f us wall\n",
                        size, name, 1000.0 * part.cpuMs / part.checks,
                        1000.0 * part.wallMs / part.checks);
        }
        const unsigned processes = CountProcesses();
        std::printf(
            "INFO\t%u extra processes (%u in the snapshot): %lu checks each side, "
            "%u rounds of %u\n",
            size, processes, realTotals.checks, rounds, block);
        PrintRow("check CPU, " + std::to_string(size) + " extra processes (us/check)",
                 1000.0 * realTotals.cpuMs / realTotals.checks,
                 1000.0 * floorTotals.cpuMs / floorTotals.checks, 1.15);
        PrintRow("check wall, " + std::to_string(size) + " extra processes (us/check)",
                 1000.0 * realTotals.wallMs / realTotals.checks,
                 1000.0 * floorTotals.wallMs / floorTotals.checks, 0);
        std::fflush(stdout);
    }
    return 0;  // the helpers end with their objects
}

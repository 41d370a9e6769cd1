// Clocks and the output format shared by the benchmark programs. Every figure
// goes out as one tab-separated ROW line that scripts/bench.sh turns into the
// table: measure, quorvial, floor, largest acceptable ratio (0: none).
#pragma once

#include <windows.h>
// These need <windows.h> before them.
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <string>

inline double FileTimeMs(const FILETIME& time) {
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    return static_cast<double>(value.QuadPart) / 10000.0;  // 100 ns units
}

// On-CPU time of the calling thread. Under Wine a thread is a Unix thread,
// and the scheduler's nanosecond counter for it is far finer than the 10 ms
// ticks of GetThreadTimes there, which serves when the counter is missing.
inline double ThreadCpuMs() {
    const HANDLE file =
        CreateFileA("Z:\\proc\\thread-self\\schedstat", GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        char text[128] = {};
        DWORD got = 0;
        const BOOL ok = ReadFile(file, text, sizeof text - 1, &got, nullptr);
        CloseHandle(file);
        if (ok && got > 0) return std::strtod(text, nullptr) / 1e6;
    }
    FILETIME creation, exit, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user)) return 0;
    return FileTimeMs(kernel) + FileTimeMs(user);
}

// User plus kernel time of a process, all its threads; -1 when unreadable.
inline double ProcessCpuMs(HANDLE process) {
    FILETIME creation, exit, kernel, user;
    if (!GetProcessTimes(process, &creation, &exit, &kernel, &user)) return -1;
    return FileTimeMs(kernel) + FileTimeMs(user);
}

inline double WallMs() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The smallest step the thread CPU clock takes: how coarse every CPU figure
// is. Spins until the clock has moved a few times.
inline double CpuClockStepMs() {
    constexpr int kSteps = 5;
    constexpr double kGiveUpMs = 2000;
    double smallest = 0;
    double last = ThreadCpuMs();
    const double start = WallMs();
    for (int steps = 0; steps < kSteps && WallMs() - start < kGiveUpMs;) {
        const double now = ThreadCpuMs();
        if (now != last) {
            if (smallest == 0 || now - last < smallest) smallest = now - last;
            last = now;
            ++steps;
        }
    }
    return smallest;
}

inline unsigned CountProcesses() {
    unsigned count = 0;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        ++count;
    }
    CloseHandle(snapshot);
    return count;
}

inline void PrintRow(const std::string& measure, double quorvial, double floor, double target) {
    std::printf("ROW\t%s\t%.3f\t%.3f\t%.2f\n", measure.c_str(), quorvial, floor, target);
}

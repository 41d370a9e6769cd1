// QV_SOAK_CHECKS sets the number of measured checks (10000 when unset).
#include <gtest/gtest.h>
#include <windows.h>
// This needs <windows.h> before it.
#include <psapi.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/helpers/launch.h"
#include "tests/watch_win/test_support.h"
#include "tests/watch_win/watch_host.h"
#include "watch/logfile_win.h"
#include "watch/processes_win.h"
#include "watch/settings_win.h"

namespace {

constexpr unsigned kDefaultChecks = 10000;
// Enough for every kind of check, a restart of the hung program included,
// to have loaded and cached whatever it keeps for good.
constexpr unsigned kWarmUpChecks = 600;
// A probe of a window that hangs shorter than ~5 s waits for its bound under
// Wine; a few milliseconds keep the probes of the hung program cheap without
// changing what they decide. The answering program gets a bound that a busy
// machine meets: a probe that gives up early would stop it.
constexpr unsigned kHungProbeMs = 5;
constexpr unsigned kAnswerProbeMs = 2000;
constexpr unsigned kSoakStopMs = 5000;
// Every so many checks of the hung program, one goes through the whole
// cycle: the program is stopped and started through the shell, and hung
// again. The others only find and probe it, so the soak does not start
// thousands of processes.
constexpr unsigned kRestartEveryHungChecks = 100;
constexpr unsigned kHelperLifetimeS = 3600;
constexpr std::int64_t kMemoryGrowthLimit = 64 * 1024;

unsigned CheckCount() {
    const char* text = std::getenv("QV_SOAK_CHECKS");
    if (!text || !*text) return kDefaultChecks;
    return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
}

// The layout of the system's extended handle list (information class 64),
// which Wine fills although GetProcessHandleCount reports 0 there.
struct HandleEntry {
    void* object;
    ULONG_PTR processId;
    ULONG_PTR handle;
    ULONG grantedAccess;
    USHORT creatorBackTraceIndex;
    USHORT objectTypeIndex;
    ULONG attributes;
    ULONG reserved;
};
struct HandleList {
    ULONG_PTR count;
    ULONG_PTR reserved;
    HandleEntry entries[1];
};
constexpr ULONG kSystemExtendedHandleInformation = 64;
constexpr LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004);

using QuerySystemInformation = LONG(NTAPI*)(ULONG informationClass, void* buffer, ULONG size,
                                            ULONG* returned);

// The handles of this process in the system's list; -1 when it cannot be read.
std::int64_t ListedHandles() {
    const auto query = reinterpret_cast<QuerySystemInformation>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return -1;
    std::vector<ULONG_PTR> buffer(1 << 14);
    for (;;) {
        const ULONG size = static_cast<ULONG>(buffer.size() * sizeof(ULONG_PTR));
        ULONG returned = 0;
        const LONG status = query(kSystemExtendedHandleInformation, buffer.data(), size, &returned);
        if (status == kStatusInfoLengthMismatch) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0) return -1;
        break;
    }
    const auto* list = reinterpret_cast<const HandleList*>(buffer.data());
    std::int64_t count = 0;
    for (ULONG_PTR i = 0; i < list->count; ++i) {
        if (list->entries[i].processId == GetCurrentProcessId()) ++count;
    }
    return count;
}

// Committed private memory as the address space shows it.
std::int64_t CommittedPrivateBytes() {
    std::int64_t total = 0;
    MEMORY_BASIC_INFORMATION region;
    const char* address = nullptr;
    while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) {
            total += static_cast<std::int64_t>(region.RegionSize);
        }
        address = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    }
    return total;
}

struct Resources {
    std::int64_t reportedHandles = 0;  // GetProcessHandleCount
    std::int64_t listedHandles = 0;
    std::int64_t privateUsage = 0;
    std::int64_t pagefileUsage = 0;
    std::int64_t committedPrivate = 0;
    std::int64_t gdiObjects = 0;
    std::int64_t userObjects = 0;

    // Windows documents PrivateUsage and PagefileUsage as the process's
    // commit charge. Wine leaves PrivateUsage at 0 and fills PagefileUsage
    // from Linux's count of resident anonymous pages, which Linux keeps
    // inexact for speed (proc(5)) and which counts Wine's own Linux side: in
    // an emulated Linux 6.1 it grew by 19 pages over a soak whose private
    // commit stayed the same to the byte. That commit, summed over the
    // address space, is the charge Windows means.
    std::int64_t PrivateBytes() const {
        return privateUsage != 0 ? privateUsage : committedPrivate;
    }
};

Resources Measure() {
    Resources r;
    const HANDLE self = GetCurrentProcess();
    DWORD handles = 0;
    if (GetProcessHandleCount(self, &handles)) r.reportedHandles = handles;
    r.listedHandles = ListedHandles();
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(self, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                             sizeof memory)) {
        r.privateUsage = static_cast<std::int64_t>(memory.PrivateUsage);
        r.pagefileUsage = static_cast<std::int64_t>(memory.PagefileUsage);
    }
    r.committedPrivate = CommittedPrivateBytes();
    r.gdiObjects = GetGuiResources(self, GR_GDIOBJECTS);
    r.userObjects = GetGuiResources(self, GR_USEROBJECTS);
    return r;
}

void Print(const char* what, std::int64_t before, std::int64_t after) {
    std::printf("%-28s %12lld -> %12lld (%+lld)\n", what, static_cast<long long>(before),
                static_cast<long long>(after), static_cast<long long>(after - before));
}

HWND WaitForHelperWindow(const char* title) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (const HWND window = FindWindowA(kHelperWindowClass, title)) return window;
        Sleep(50);
    }
    return nullptr;
}

// Stops the helper's window from pumping for good; false when it has none.
bool Hang(const char* title) {
    const HWND window = WaitForHelperWindow(title);
    DWORD_PTR answer = 0;
    return window && SendMessageTimeoutA(window, kHangMessage, 0, 0, SMTO_BLOCK, 5000, &answer);
}

// The helpers the checks meet in turn, and the checks themselves.
class Soak {
public:
    Soak()
        : healthy_(kHealthyHelper, "--lifetime " + std::to_string(kHelperLifetimeS)),
          hangable_(kHangableHelper, "--lifetime " + std::to_string(kHelperLifetimeS)),
          absentPath_(files_.Path("qv_absent.exe")),
          system_(kAnswerProbeMs, kSoakStopMs),
          hungProbe_(kHungProbeMs, kSoakStopMs),
          host_(HelperPath(kHealthyHelper)) {}
    ~Soak() {
        // Those the shell started, which would otherwise hold the test
        // runner's output open until they end by themselves.
        EndProcessesNamed(kHangableHelper);
        EndProcessesNamed(kHealthyHelper);
    }

    bool Ready() { return healthy_.Ready() && hangable_.Ready() && Hang("qv_hangable"); }
    std::string Failure() const { return healthy_.Failure() + hangable_.Failure(); }

    // One check of each kind in turn: the answering program, the hung one,
    // and a program that is absent and whose start the shell refuses.
    void Check(unsigned index) {
        switch (index % 3) {
            case 0:
                host_.watched = HelperPath(kHealthyHelper);
                WatchTick(host_, system_);
                ASSERT_TRUE(healthy_.Running());
                break;
            case 1:
                if (++hungChecks_ % kRestartEveryHungChecks == 0) {
                    host_.watched = HelperPath(kHangableHelper);
                    WatchTick(host_, system_);
                    ++restarts_;
                    ASSERT_TRUE(Hang("qv_hangable")) << "the restarted program runs";
                } else {
                    ASSERT_TRUE(hungProbe_.ReadProcessList());
                    const std::uint32_t thread =
                        hungProbe_.FindProcess(HelperPath(kHangableHelper)).threadId;
                    ASSERT_NE(thread, 0u);
                    ASSERT_TRUE(hungProbe_.IsThreadHung(thread));
                }
                break;
            case 2:
                host_.watched = absentPath_;
                WatchTick(host_, system_);
                ++absentChecks_;
                break;
        }
        ASSERT_TRUE(host_.timerEnabled);
    }

    // Each restart logs its stop and start; each absent program its start
    // and the shell's refusal.
    std::size_t ExpectedLogLines() const { return 2 * (restarts_ + absentChecks_); }
    std::size_t LogLines() const { return Lines(files_.Log()).size(); }
    unsigned Restarts() const { return restarts_; }

private:
    TempFiles files_;
    ChildProcess healthy_;
    ChildProcess hangable_;
    std::string absentPath_;
    WinProcessControl system_;
    WinProcessControl hungProbe_;
    CheckEveryTickHost host_;
    unsigned hungChecks_ = 0;
    unsigned restarts_ = 0;
    unsigned absentChecks_ = 0;
};

}  // namespace

TEST(Soak, ChecksAgainstLiveProgramsLeakNoHandlesObjectsOrMemory) {
    const unsigned count = CheckCount();
    Soak soak;
    ASSERT_TRUE(soak.Ready()) << soak.Failure();
    unsigned index = 0;
    for (; index < kWarmUpChecks; ++index) {
        soak.Check(index);
        if (HasFatalFailure()) return;
    }
    const Resources before = Measure();
    const ULONGLONG start = GetTickCount64();
    for (const unsigned end = index + count; index < end; ++index) {
        soak.Check(index);
        if (HasFatalFailure()) return;
    }
    const ULONGLONG elapsedMs = GetTickCount64() - start;
    const Resources after = Measure();

    std::printf(
        "%u checks after %u to warm up, %u restarts of the hung program, %llu ms "
        "(%.0f checks/s)\n",
        count, kWarmUpChecks, soak.Restarts(), elapsedMs,
        elapsedMs ? 1000.0 * count / static_cast<double>(elapsedMs) : 0.0);
    Print("handles (GetProcessHandleCount)", before.reportedHandles, after.reportedHandles);
    Print("handles (system list)", before.listedHandles, after.listedHandles);
    Print("private bytes (PrivateUsage)", before.privateUsage, after.privateUsage);
    Print("commit (PagefileUsage)", before.pagefileUsage, after.pagefileUsage);
    Print("committed private (VirtualQuery)", before.committedPrivate, after.committedPrivate);
    Print("GDI objects", before.gdiObjects, after.gdiObjects);
    Print("USER objects", before.userObjects, after.userObjects);

    EXPECT_EQ(soak.LogLines(), soak.ExpectedLogLines()) << "every line of every check is there";
    EXPECT_LE(after.reportedHandles, before.reportedHandles);
    ASSERT_GT(before.listedHandles, 0) << "the system's handle list is readable";
    EXPECT_LE(after.listedHandles, before.listedHandles);
    ASSERT_GT(before.PrivateBytes(), 0);
    EXPECT_LT(after.PrivateBytes() - before.PrivateBytes(), kMemoryGrowthLimit);
    // Wine reports 0 for both; Windows counts them.
    EXPECT_LE(after.gdiObjects, before.gdiObjects);
    EXPECT_LE(after.userObjects, before.userObjects);
}

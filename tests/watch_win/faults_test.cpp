// Faults met by the real watch cycle on real files and processes: each check
// below runs through WatchTick, and after the fault the watch goes on.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/handle.h"
#include "tests/helpers/launch.h"
#include "tests/watch_win/test_support.h"
#include "tests/watch_win/watch_host.h"
#include "watch/logfile_win.h"
#include "watch/logline.h"
#include "watch/processes_win.h"
#include "watch/settings_win.h"

namespace {

constexpr unsigned kTestProbeMs = 1500;
constexpr unsigned kTestStopMs = 1500;
constexpr unsigned kHolderLifetimeS = 60;
// " (код 2)": the shell's ERROR_FILE_NOT_FOUND after the Windows-1251 word.
constexpr char kFileNotFoundCode[] = " (\xea\xee\xe4 2)";

std::vector<std::string> LogMessages() {
    return MessagesOf(ReadFileBytes(LogFileName));
}

// Waits until a process of that file name runs; its ID, or 0.
DWORD WaitForProcess(const char* fileName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto ids = ProcessesNamed(fileName);
        if (!ids.empty()) return ids.front();
        Sleep(50);
    }
    return 0;
}

class WatchFaults : public ::testing::Test {
protected:
    void TearDown() override {
        // Whatever the shell started for the checks.
        for (const char* name : {kWindowlessHelper, kHealthyHelper}) EndProcessesNamed(name);
    }
    // One check; the cycle must come back ready for the next.
    void Check(CheckEveryTickHost& host) {
        host.timerEnabled = false;
        WatchTick(host, system);
        EXPECT_TRUE(host.timerEnabled) << "the watch goes on";
    }

    TempFiles files;
    WinProcessControl system{kTestProbeMs, kTestStopMs};
};

// Something that keeps the log from being written as usual while it lives.
using LogFault = std::function<std::shared_ptr<void>(const TempFiles& files)>;

std::shared_ptr<void> HoldLog(DWORD access, DWORD share) {
    const HANDLE file = CreateFileW(LogFileName.c_str(), access, share, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    return std::shared_ptr<void>(file, [](HANDLE h) { CloseHandle(h); });
}

// Points the log elsewhere until the fault ends.
std::shared_ptr<void> MoveLog(const std::string& path) {
    const std::wstring saved = LogFileName;
    LogFileName = WidePath(path);
    return std::shared_ptr<void>(nullptr, [saved](void*) { LogFileName = saved; });
}

// The log is opened exclusively by another process: the handle is moved
// into a helper, and closed there when the fault ends.
std::shared_ptr<void> LockLogInAnotherProcess() {
    auto holder = std::make_shared<ChildProcess>(kHealthyHelper,
                                                 "--lifetime " + std::to_string(kHolderLifetimeS));
    EXPECT_TRUE(holder->Ready());
    const HANDLE file = CreateFileW(LogFileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE remote = nullptr;
    EXPECT_TRUE(DuplicateHandle(GetCurrentProcess(), file, holder->Handle(), &remote, 0, FALSE,
                                DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE));
    return std::shared_ptr<void>(remote, [holder](HANDLE h) {
        DuplicateHandle(holder->Handle(), h, nullptr, nullptr, 0, FALSE, DUPLICATE_CLOSE_SOURCE);
    });
}

}  // namespace

TEST_F(WatchFaults, TheLogFailsYetTheCheckActsAndTheNextOneLogsAgain) {
    struct Case {
        const char* name;
        LogFault fault;
        bool lineKept;
    } cases[] = {
        {"a viewer that shares reading and writing",
         [](const TempFiles&) { return HoldLog(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE); },
         true},
        {"a viewer that also opened it for writing",
         [](const TempFiles&) {
             return HoldLog(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
         },
         false},
        {"an exclusive lock held by another process",
         [](const TempFiles&) { return LockLogInAnotherProcess(); }, false},
        {"a log directory that does not exist",
         [](const TempFiles& f) { return MoveLog(f.Path("missing\\quorvial.log")); }, false},
        {"a log directory that is a file",
         [](const TempFiles& f) {
             WriteFileBytes(f.Path("plain"), "not a directory");
             return MoveLog(f.Path("plain\\quorvial.log"));
         },
         false},
    };
    // The watched program is absent: every check starts it, which shows
    // that the check acted whether or not its line was written.
    const std::string watched = HelperPath(kWindowlessHelper);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileW(LogFileName.c_str());
        CheckEveryTickHost host(watched);
        {
            const auto fault = c.fault(files);
            Check(host);
            EXPECT_NE(WaitForProcess(kWindowlessHelper), 0u) << "the check started the program";
        }
        EXPECT_EQ(LogMessages().size(), c.lineKept ? 1u : 0u);
        EndProcessesNamed(kWindowlessHelper);

        Check(host);
        EXPECT_NE(WaitForProcess(kWindowlessHelper), 0u);
        EndProcessesNamed(kWindowlessHelper);
        const std::string start = kStartMessage + watched;
        const std::vector<std::string> expected(c.lineKept ? 2 : 1, start);
        EXPECT_EQ(LogMessages(), expected);
    }
}

TEST_F(WatchFaults, AProgramGuardedByItsOwnerIsStoppedIfAllowedElseLoggedAndStartedAgain) {
    const std::string image = "QV_WINDOWLESS.EXE";
    const std::string watched = HelperPath(kWindowlessHelper);
    struct Case {
        const char* option;
        bool stopOnlyOpens;  // an open with just the rights to stop it succeeds
        std::vector<std::string> messages;
    } cases[] = {
        // (a) Nothing may be opened: as a program run elevated or by another user.
        {"--deny-open", false, {kStopFailedMessage + image, kStartMessage + watched}},
        // (b) The owner grants exactly PROCESS_TERMINATE and
        // PROCESS_QUERY_LIMITED_INFORMATION, and that is all a stop takes:
        // TerminateProcess needs the first, GetExitCodeProcess the second. The
        // stop polls the exit code and never waits on the handle, so
        // SYNCHRONIZE is not required, and asking for it would fail here.
        {"--allow-only-stopping", true, {kStopMessage + image, kStartMessage + watched}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        DeleteFileW(LogFileName.c_str());
        ChildProcess guarded(kWindowlessHelper, c.option);
        ASSERT_TRUE(guarded.Ready());
        // What the owner's DACL lets through, measured before the check.
        const ScopedHandle all(OpenProcess(PROCESS_ALL_ACCESS, FALSE, guarded.Id()));
        EXPECT_FALSE(all) << "all access is refused either way";
        const ScopedHandle stopOnly(OpenProcess(kStopOnlyAccess, FALSE, guarded.Id()));
        ASSERT_EQ(static_cast<bool>(stopOnly), c.stopOnlyOpens);
        const ScopedHandle waitable(
            OpenProcess(kStopOnlyAccess | SYNCHRONIZE, FALSE, guarded.Id()));
        EXPECT_FALSE(waitable) << "one right more is refused either way";

        // Without a window it counts as hung: the check stops it if it can,
        // says so either way, and starts another copy.
        CheckEveryTickHost host(watched);
        Check(host);
        EXPECT_EQ(guarded.Running(), !c.stopOnlyOpens);
        EXPECT_EQ(LogMessages(), c.messages);
        EndProcessesNamed(kWindowlessHelper);
    }
}

TEST_F(WatchFaults, AProgramThatDoesNotEndIsLoggedAndStartedAgain) {
    ChildProcess stubborn(kWindowlessHelper, "--report-still-active");
    ASSERT_TRUE(stubborn.Ready());
    const std::string watched = HelperPath(kWindowlessHelper);
    CheckEveryTickHost host(watched);
    const ULONGLONG start = GetTickCount64();
    Check(host);
    EXPECT_GE(GetTickCount64() - start, kTestStopMs) << "the bounded wait";
    EXPECT_EQ(LogMessages(),
              (std::vector<std::string>{kStopMessage + std::string("QV_WINDOWLESS.EXE"),
                                        kStopFailedMessage + std::string("QV_WINDOWLESS.EXE"),
                                        kStartMessage + watched}));
}

TEST_F(WatchFaults, AWatchedExecutableDeletedWhileWatchedIsStartedInVainAtEveryCheck) {
    const std::string copy = files.Path("qv_deleted.exe");
    ASSERT_TRUE(CopyFileA(HelperPath(kHealthyHelper).c_str(), copy.c_str(), FALSE));
    ChildProcess program(copy, "");
    ASSERT_TRUE(program.Ready());
    CheckEveryTickHost host(copy);

    Check(host);
    EXPECT_TRUE(program.Running());
    EXPECT_TRUE(LogMessages().empty()) << "the copy is watched and answers";

    // The system keeps the file of a running program (Wine as Windows does),
    // so it goes between two checks, once the program has ended.
    program.End();
    ASSERT_TRUE(DeleteFileA(copy.c_str()));
    Check(host);
    Check(host);
    const std::string start = kStartMessage + copy;
    const std::string refused = kStartFailedMessage + copy + kFileNotFoundCode;
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{start, refused, start, refused}));
}

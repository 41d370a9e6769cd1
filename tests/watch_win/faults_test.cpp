// Faults met by the real watch cycle on real files and processes: each check
// below runs through WatchTick, and after the fault the watch goes on.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/handle.h"
#include "tests/e2e/quorvial_process.h"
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
// A stop's bound that no start reaches, however slow the machine: a check
// that waited for it could not be mistaken for one whose start was slow (in
// the emulated guest a start alone took longer than kTestStopMs).
constexpr unsigned kUnmistakableStopMs = 30000;
constexpr unsigned kHolderLifetimeS = 60;
// How long a program that the shell started may take to show in the list.
constexpr DWORD kAppearTimeoutMs = 30000;

std::vector<std::string> LogMessages() {
    return MessagesOf(ReadFileBytes(LogFileName));
}

// Waits until a process of that file name runs; its ID, or 0.
DWORD WaitForProcess(const char* fileName) {
    DWORD found = 0;
    WaitFor(
        [&] {
            const auto ids = ProcessesNamed(fileName);
            if (!ids.empty()) found = ids.front();
            return found != 0;
        },
        kAppearTimeoutMs);
    return found;
}

// Waits until exactly that many processes of the file name run.
bool WaitForCopies(const char* fileName, std::size_t count) {
    return WaitFor([&] { return ProcessesNamed(fileName).size() == count; }, kAppearTimeoutMs);
}

class WatchFaults : public ::testing::Test {
protected:
    void SetUp() override { Hold = WatchHold::kNone; }
    void TearDown() override {
        Hold = WatchHold::kNone;
        // Whatever the shell started for the checks.
        for (const char* name : {kWindowlessHelper, kHealthyHelper}) EndProcessesNamed(name);
    }
    // One check; the cycle must come back ready for the next.
    void Check(CheckEveryTickHost& host) { Check(host, system); }
    void Check(CheckEveryTickHost& host, ProcessControl& control) {
        host.timerEnabled = false;
        WatchTick(host, control);
        EXPECT_TRUE(host.timerEnabled) << "the watch goes on";
    }

    TempFiles files;
    WinProcessControl system{kTestProbeMs, kTestStopMs};
};

// Something that keeps the log from being written as usual while it lives.
using LogFault = std::function<std::shared_ptr<void>(const TempFiles& files)>;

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
    EXPECT_TRUE(holder->Ready()) << holder->Failure();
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

// A window of the checking thread that answers the end of the session as
// the main window does: yes, and the watch holds.
class SessionEndWindow {
public:
    SessionEndWindow() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"qv_session_end_window";
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, windowClass.hInstance, nullptr);
    }
    ~SessionEndWindow() { DestroyWindow(window_); }
    HWND Handle() const { return window_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != WM_QUERYENDSESSION) return DefWindowProcW(window, message, wParam, lParam);
        WatchSessionEnding(GetTickCount64());
        return TRUE;
    }
    HWND window_ = nullptr;
};

}  // namespace

TEST_F(WatchFaults, TheEndOfTheSessionIsAnsweredDuringAStopsWaitAndEndsTheCheck) {
    // The watched program takes the request to end and does not end, as one
    // held in a driver call, so the stop waits its whole bound unless
    // something ends the wait.
    constexpr unsigned kLongStopMs = 8000;
    constexpr DWORD kAnswerBoundMs = 1000;
    const auto noEnd = ProcessTerminate.Replace([](HANDLE, UINT) { return TRUE; });
    ChildProcess stubborn(kWindowlessHelper);
    ChildProcess companion(kHealthyHelper);
    ASSERT_TRUE(stubborn.Ready()) << stubborn.Failure();
    ASSERT_TRUE(companion.Ready()) << companion.Failure();
    SessionEndWindow window;
    ASSERT_NE(window.Handle(), nullptr);
    WinProcessControl slowStops(kTestProbeMs, kLongStopMs);
    CheckEveryTickHost host(HelperPath(kWindowlessHelper), HelperPath(kHealthyHelper));

    // Windows' question, from another thread, once the stop's wait is under way.
    DWORD_PTR answer = FALSE;
    LRESULT answered = 0;
    ULONGLONG answerMs = 0;
    std::thread windows([&] {
        if (!WaitFor([] { return LogMessages().size() == 1; }, kAppearTimeoutMs)) return;
        const ULONGLONG asked = GetTickCount64();
        answered = SendMessageTimeoutW(window.Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                       SMTO_NORMAL, 2 * kLongStopMs, &answer);
        answerMs = GetTickCount64() - asked;
    });
    const ULONGLONG start = GetTickCount64();
    host.timerEnabled = false;
    WatchTick(host, slowStops);
    const ULONGLONG checkMs = GetTickCount64() - start;
    windows.join();

    ASSERT_NE(answered, 0) << "the question was answered";
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
    EXPECT_LT(answerMs, kAnswerBoundMs) << "answered within a second";
    EXPECT_LT(checkMs, kLongStopMs) << "the check ended with the question";
    // Nothing after the stop: no failed-stop line, no companion stopped,
    // nothing started.
    EXPECT_EQ(LogMessages(),
              std::vector<std::string>{kStopMessage + std::string("QV_WINDOWLESS.EXE")});
    EXPECT_TRUE(companion.Running());
    EXPECT_TRUE(ProcessesNamed(kHealthyHelper).size() == 1u);
}

TEST_F(WatchFaults, TheLogFailsYetTheCheckActsAndTheNextOneLogsAgain) {
    struct Case {
        const char* name;
        LogFault fault;
        bool lineKept;
    };
    std::vector<Case> cases;
    for (const LogHolder& holder : kLogHolders) {
        cases.push_back({holder.name,
                         [&holder](const TempFiles&) {
                             auto held = HoldLog(holder);
                             EXPECT_NE(held.get(), INVALID_HANDLE_VALUE);
                             return held;
                         },
                         holder.lineKept});
    }
    cases.insert(
        cases.end(),
        {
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
        });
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

TEST_F(WatchFaults, AProgramGuardedByItsOwnerIsStoppedIfAllowedElseNeverCopied) {
    const std::string image = "QV_WINDOWLESS.EXE";
    const std::string watched = HelperPath(kWindowlessHelper);
    struct Case {
        const char* option;
        bool stopOnlyOpens;  // an open with just the rights to stop it succeeds
        std::vector<std::string> messages;
        std::size_t copiesAfter;
    } cases[] = {
        // (a) Nothing may be opened: as a program elevated with another
        // account's password, or guarded by its vendor. The list still
        // places it in our session, so it is found, its stop fails and says
        // so, and no other copy is started.
        {"--deny-open", false, {kStopFailedMessage + image}, 1},
        // (b) The owner grants exactly PROCESS_TERMINATE and
        // PROCESS_QUERY_LIMITED_INFORMATION, and that is all a stop takes:
        // TerminateProcess needs the first, GetExitCodeProcess the second. The
        // stop polls the exit code and never waits on the handle, so
        // SYNCHRONIZE is not required, and asking for it would fail here.
        {"--allow-only-stopping", true, {kStopMessage + image, kStartMessage + watched}, 1},
        // (c) It may be queried but not ended: as a program run as
        // administrator. The stop fails and says so; it keeps running, so no
        // other copy is started.
        {"--refuse-stopping", false, {kStopFailedMessage + image}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        DeleteFileW(LogFileName.c_str());
        ChildProcess guarded(kWindowlessHelper, c.option);
        ASSERT_TRUE(guarded.Ready()) << guarded.Failure();
        // What the owner's DACL lets through, measured before the check.
        const ScopedHandle all(OpenProcess(PROCESS_ALL_ACCESS, FALSE, guarded.Id()));
        EXPECT_FALSE(all) << "all access is refused either way";
        const ScopedHandle stopOnly(OpenProcess(kStopOnlyAccess, FALSE, guarded.Id()));
        ASSERT_EQ(static_cast<bool>(stopOnly), c.stopOnlyOpens);
        const ScopedHandle waitable(
            OpenProcess(kStopOnlyAccess | SYNCHRONIZE, FALSE, guarded.Id()));
        EXPECT_FALSE(waitable) << "one right more is refused either way";

        // Without a window it counts as hung when it is found.
        CheckEveryTickHost host(watched);
        Check(host);
        EXPECT_EQ(guarded.Running(), !c.stopOnlyOpens);
        EXPECT_EQ(LogMessages(), c.messages);
        EXPECT_TRUE(WaitForCopies(kWindowlessHelper, c.copiesAfter));
        EndProcessesNamed(kWindowlessHelper);
    }
}

TEST_F(WatchFaults, AProgramThatMayNotBeStoppedKeepsOneCopyAndItsErrorLineAtEveryCheck) {
    // Refused the end only, or refused any open at all.
    for (const char* option : {"--refuse-stopping", "--deny-open"}) {
        SCOPED_TRACE(option);
        DeleteFileW(LogFileName.c_str());
        ChildProcess guarded(kWindowlessHelper, option);
        ChildProcess companion(kHealthyHelper);
        ASSERT_TRUE(guarded.Ready()) << guarded.Failure();
        ASSERT_TRUE(companion.Ready()) << companion.Failure();
        const std::string companionPath = HelperPath(kHealthyHelper);
        CheckEveryTickHost host(HelperPath(kWindowlessHelper), companionPath);

        const std::vector<std::string> eachCheck = {
            kStopFailedMessage + std::string("QV_WINDOWLESS.EXE"),
            kStopMessage + std::string("QV_HEALTHY.EXE"), kStartMessage + companionPath};
        std::vector<std::string> expected;
        for (int check = 1; check <= 3; ++check) {
            SCOPED_TRACE("check " + std::to_string(check));
            Check(host);
            expected.insert(expected.end(), eachCheck.begin(), eachCheck.end());
            EXPECT_EQ(LogMessages(), expected);
            EXPECT_TRUE(guarded.Running());
            // The companion was stopped and started as before; its new copy
            // is what the next check stops.
            EXPECT_TRUE(WaitForCopies(kHealthyHelper, 1));
            // A start is logged before the shell is asked, so without a start
            // line no copy can be on its way: the list may be read at once.
            EXPECT_EQ(ProcessesNamed(kWindowlessHelper).size(), 1u) << "one copy, the one left";
        }
        EXPECT_FALSE(companion.Running());
        EndProcessesNamed(kHealthyHelper);
    }
}

TEST_F(WatchFaults, OfTwoHungCopiesTheOneStoppedIsStartedAgainAtOnce) {
    // Both hang (no window); the first listed is the one a check stops, and
    // the copy left is no reason to leave the operator without a new one.
    ChildProcess first(kWindowlessHelper);
    ASSERT_TRUE(first.Ready()) << first.Failure();
    ChildProcess second(kWindowlessHelper);
    ASSERT_TRUE(second.Ready()) << second.Failure();
    const std::string watched = HelperPath(kWindowlessHelper);
    CheckEveryTickHost host(watched);

    Check(host);
    EXPECT_EQ(LogMessages(),
              (std::vector<std::string>{kStopMessage + std::string("QV_WINDOWLESS.EXE"),
                                        kStartMessage + watched}));
    EXPECT_EQ(first.Running() + second.Running(), 1) << "one of them was stopped";
    EXPECT_TRUE(WaitForCopies(kWindowlessHelper, 2)) << "the one left and a new one";
}

TEST_F(WatchFaults, AProgramThatEndsWithTheExitCodeOfARunningOneIsStartedAgainAtOnce) {
    // Its exit code reads STILL_ACTIVE once it has ended: its end is read
    // from its state, so the stop is over at once, and the program is
    // started again at the same check.
    ChildProcess stubborn(kWindowlessHelper, "--report-still-active");
    ASSERT_TRUE(stubborn.Ready()) << stubborn.Failure();
    const std::string watched = HelperPath(kWindowlessHelper);
    CheckEveryTickHost host(watched);
    WinProcessControl patient{kTestProbeMs, kUnmistakableStopMs};
    const ULONGLONG start = GetTickCount64();
    Check(host, patient);
    EXPECT_LT(GetTickCount64() - start, kUnmistakableStopMs) << "no wait for an end already there";
    EXPECT_FALSE(stubborn.Running());
    EXPECT_EQ(LogMessages(),
              (std::vector<std::string>{kStopMessage + std::string("QV_WINDOWLESS.EXE"),
                                        kStartMessage + watched}));
    EXPECT_TRUE(WaitForCopies(kWindowlessHelper, 1));
}

TEST_F(WatchFaults, APathThatNoProcessBearsTheNameOfGetsNoCopyAtAnyCheck) {
    // The shell would complete the first to the helper, and the batch file
    // runs it: no process bears either name, so every check would start
    // one more copy of it.
    const std::string helper = HelperPath(kWindowlessHelper);
    const std::string completed = helper.substr(0, helper.size() - 4);
    const std::string batch = files.Path("start.bat");
    ASSERT_TRUE(WriteFileBytes(batch, "@\"" + helper + "\"\r\n"));
    const std::string hung = files.Path("hung.exe");
    ASSERT_TRUE(CopyFileA(helper.c_str(), hung.c_str(), FALSE));
    const std::string refused = CodeText(ERROR_BAD_EXE_FORMAT);
    for (const std::string& path : {completed, batch}) {
        for (const bool companion : {false, true}) {
            SCOPED_TRACE(path + (companion ? " as the companion" : " as the watched program"));
            DeleteFileW(LogFileName.c_str());
            // As the companion, beside a watched program that never answers
            // (it has no window, nor has a copy the check starts), so that
            // every check starts the companion.
            CheckEveryTickHost host(companion ? hung : path, companion ? path : "");
            for (int check = 1; check <= 3; ++check) {
                Check(host);
                const auto messages = LogMessages();
                ASSERT_FALSE(messages.empty());
                EXPECT_EQ(messages.back(), kStartFailedMessage + path + refused);
                EXPECT_TRUE(ProcessesNamed(kWindowlessHelper).empty()) << "check " << check;
            }
            // The copy of the last check is seen before it is ended, so
            // that none outlives the test.
            if (companion) {
                EXPECT_TRUE(WaitForCopies("hung.exe", 1));
            }
            EndProcessesNamed("hung.exe");
        }
    }
}

TEST_F(WatchFaults, AProcessListThatCannotBeReadStartsNothingAndIsLoggedOnce) {
    constexpr LONG kNoMemory = static_cast<LONG>(0xC0000017L);  // STATUS_NO_MEMORY
    const std::string watched = HelperPath(kWindowlessHelper);
    const std::string companion = HelperPath(kHealthyHelper);
    CheckEveryTickHost host(watched, companion);
    const std::string failed = kListFailedMessage + CodeText(ERROR_NOT_ENOUGH_MEMORY);
    // What the checks ask the shell to start; nothing is started for real,
    // which the shell's own tests show.
    std::vector<std::string> asked;
    const auto shell = ProcessShellExecute.Replace([&](SHELLEXECUTEINFOA* info) {
        asked.push_back(info->lpFile);
        return TRUE;
    });
    {
        const auto refused =
            ProcessListQuery.Replace([&](void*, ULONG, ULONG*) { return kNoMemory; });
        for (int check = 1; check <= 3; ++check) Check(host);
        EXPECT_EQ(LogMessages(), std::vector<std::string>{failed}) << "once, at the first";
        EXPECT_TRUE(asked.empty()) << "nothing is started";
    }
    Check(host);
    EXPECT_EQ(LogMessages(),
              (std::vector<std::string>{failed, kListReadAgainMessage, kStartMessage + watched,
                                        kStartMessage + companion}));
    EXPECT_EQ(asked, (std::vector<std::string>{watched, companion}));
}

TEST_F(WatchFaults, AnotherSessionsCopyIsNeitherProbedNorStoppedAndOursIsStarted) {
    // Its window would answer 1, which counts as hung, were it probed.
    ChildProcess theirs(kHealthyHelper, "--null-answer 1");
    ASSERT_TRUE(theirs.Ready()) << theirs.Failure();
    SessionScene scene;
    scene.PlaceInAnotherSession(theirs.Id());
    const std::string watched = HelperPath(kHealthyHelper);
    CheckEveryTickHost host(watched);

    Check(host);
    EXPECT_EQ(LogMessages(), std::vector<std::string>{kStartMessage + watched});
    ASSERT_TRUE(WaitForCopies(kHealthyHelper, 2));
    // Ours is the one the lookup finds, and its window answers once it is up.
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::uint32_t thread = FindProcessThread(watched);
            return thread != 0 && !IsThreadHung(thread, kTestProbeMs);
        },
        kAppearTimeoutMs));

    Check(host);
    EXPECT_EQ(LogMessages(), std::vector<std::string>{kStartMessage + watched})
        << "ours answers; theirs is not looked at";
    EXPECT_TRUE(theirs.Running());
    EXPECT_EQ(ProcessesNamed(kHealthyHelper).size(), 2u);
}

TEST_F(WatchFaults, AWatchedExecutableDeletedWhileWatchedIsStartedInVainAtEveryCheck) {
    const std::string copy = files.Path("qv_deleted.exe");
    ASSERT_TRUE(CopyFileA(HelperPath(kHealthyHelper).c_str(), copy.c_str(), FALSE));
    ChildProcess program(copy, "");
    ASSERT_TRUE(program.Ready()) << program.Failure();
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
    const std::string refused = kStartFailedMessage + copy + CodeText(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{start, refused, start, refused}));
}

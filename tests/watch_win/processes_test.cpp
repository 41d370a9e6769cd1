/*
 * Runs process lookup, the hang probe, stopping and starting against real helper programs launched
 * as child processes. A test asserts Ready() before it uses a child's ids, calls the function
 * under test with a path or file name, then compares the outcome with the child's own ids, its
 * Running() state or the log. Tests that check the log create TempFiles before the call that may
 * write to it. Where two copies of a helper run, FirstListed reads the system's process list
 * separately to tell which copy should have been chosen.
 */
#include <gtest/gtest.h>
#include <windows.h>
// This needs <windows.h> before it.
#include <tlhelp32.h>

#include <chrono>

#include "tests/helpers/launch.h"
#include "tests/watch_win/test_support.h"
#include "watch/logfile_win.h"
#include "watch/logline.h"
#include "watch/processes_win.h"
#include "watch/settings_win.h"

namespace {

// Probe bounds short enough for tests; the product waits 10 s.
constexpr unsigned kTestProbeMs = 1500;
constexpr unsigned kTestStopMs = 1500;

using Clock = std::chrono::steady_clock;

// The steady clock keeps a change of the system time out of the measurement. The cast drops
// fractions, so 1499.9 ms counts as 1499 and misses a lower bound of 1500.
long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The first of the given processes in the system's own list order.
DWORD FirstListed(DWORD a, DWORD b) {
    // The snapshot is fixed at this call, so both processes must be running before it is taken.
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry;
    // Process32First fails unless the structure's size is set beforehand.
    entry.dwSize = sizeof entry;
    DWORD first = 0;
    // The loop stops at the first match, because that makes first nonzero. A result of 0 means
    // neither process was listed.
    for (BOOL more = Process32First(snapshot, &entry); more && first == 0;
         more = Process32Next(snapshot, &entry)) {
        if (entry.th32ProcessID == a || entry.th32ProcessID == b) first = entry.th32ProcessID;
    }
    CloseHandle(snapshot);
    return first;
}

HWND HelperWindow(const char* title) {
    return FindWindowA(kHelperWindowClass, title);
}

}  // namespace

TEST(FindProcess, MatchesTheFileNameOnlyWhateverCaseDirectoryOrBlanks) {
    ChildProcess child(kWindowlessHelper);
    ASSERT_TRUE(child.Ready()) << child.Failure();
    const std::string path = HelperPath(kWindowlessHelper);
    const std::string variants[] = {
        path,
        " \t" + path + " \t\r\n",
        "C:\\Elsewhere\\Qv_Windowless.EXE",  // another copy of the same file name
        "QV_WINDOWLESS.EXE",
        "x:qv_windowless.exe",
    };
    // Each variant must reduce to the same name: outer blanks go, everything up to the last
    // backslash or colon goes, and case is ignored. The directory in the path therefore need not
    // be the one the child runs from.
    for (const auto& variant : variants) {
        EXPECT_EQ(FindProcessId(variant), child.Id()) << variant;
        // The main thread is the first one the system lists for a process.
        EXPECT_EQ(FindProcessThread(variant), child.MainThreadId()) << variant;
    }
}

TEST(FindProcess, FindsNothingForAnEmptyImageName) {
    ChildProcess child(kWindowlessHelper);
    ASSERT_TRUE(child.Ready()) << child.Failure();
    const std::string path = HelperPath(kWindowlessHelper);
    // The helper is running, so a lookup that ignored the trailing backslash would find it. "C:"
    // has nothing after its colon and so names no file either.
    for (const std::string& empty :
         {std::string(), std::string(" \t "), path + "\\", OwnDirectory(), std::string("C:")}) {
        EXPECT_EQ(FindProcessId(empty), 0u) << empty;
        EXPECT_EQ(FindProcessThread(empty), 0u) << empty;
    }
    // The whole name must match: the running helper's name is only a prefix of this one.
    EXPECT_EQ(FindProcessId(path + "x"), 0u);
}

TEST(FindProcess, OfTwoInstancesUsesTheFirstListed) {
    ChildProcess a(kWindowlessHelper);
    ChildProcess b(kWindowlessHelper);
    ASSERT_TRUE(a.Ready()) << a.Failure();
    ASSERT_TRUE(b.Ready()) << b.Failure();
    const DWORD first = FirstListed(a.Id(), b.Id());
    // A zero here would let a lookup that finds nothing agree with the expectation below.
    ASSERT_NE(first, 0u);
    EXPECT_EQ(FindProcessId(kWindowlessHelper), first);
    EXPECT_EQ(FindProcessThread(kWindowlessHelper),
              first == a.Id() ? a.MainThreadId() : b.MainThreadId());
}

TEST(FindProcess, OnlyProcessesOfOurOwnSessionAreFoundAndStopped) {
    // kGuarded is ours, but its owner lets nobody open it: the list tells its
    // session all the same, so it is found, and its stop fails.
    enum Place { kOurs, kElsewhere, kGuarded };
    struct Case {
        const char* name;
        Place first, second;  // of two copies, in the system's list order
        int found;            // 1 the first, 2 the second, 0 neither
        StopResult stop;
    } cases[] = {
        {"both ours", kOurs, kOurs, 1, StopResult::kStopped},
        {"the first in another session", kElsewhere, kOurs, 2, StopResult::kStopped},
        {"the first ours but guarded", kGuarded, kOurs, 1, StopResult::kFailed},
        {"neither ours", kElsewhere, kElsewhere, 0, StopResult::kNothingFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A row counts on its own two copies and its own log lines only, so all of them are
        // declared inside the loop.
        TempFiles files;
        // Started in list order: the system lists a new process after the
        // older ones, which FirstListed confirms.
        ChildProcess first(kWindowlessHelper, c.first == kGuarded ? "--deny-open" : "");
        // The first copy must be up before the second is started, or the list order the table
        // relies on would not be settled.
        ASSERT_TRUE(first.Ready()) << first.Failure();
        ChildProcess second(kWindowlessHelper);
        ASSERT_TRUE(second.Ready()) << second.Failure();
        ASSERT_EQ(FirstListed(first.Id(), second.Id()), first.Id());
        const ChildProcess* copies[] = {&first, &second};
        const Place places[] = {c.first, c.second};

        // The scene needs the children's ids, so it comes after them, and it stays in force
        // through the lookups and the stop below.
        SessionScene scene;
        for (int i = 0; i < 2; ++i) {
            if (places[i] == kElsewhere) scene.PlaceInAnotherSession(copies[i]->Id());
        }
        // The table counts from 1: found == 2 picks copies[1], the second child, and 0 leaves no
        // copy expected.
        const ChildProcess* found = c.found ? copies[c.found - 1] : nullptr;

        EXPECT_EQ(FindProcessId(kWindowlessHelper), found ? found->Id() : 0u);
        EXPECT_EQ(FindProcessThread(kWindowlessHelper), found ? found->MainThreadId() : 0u);
        // The stop comes after both lookups, since it may end the very copy they have to find.
        EXPECT_EQ(StopProcess(kWindowlessHelper, kTestStopMs), c.stop);
        // Being found is not enough to be ended: in the guarded row found is the first copy, yet
        // ended stays null and both copies must still run.
        const ChildProcess* ended = c.stop == StopResult::kStopped ? found : nullptr;
        for (const ChildProcess* copy : copies) EXPECT_EQ(copy->Running(), copy != ended);
        const auto lines = Lines(files.Log());
        // A copy that cannot be opened leaves only the failed-stop line, whereas a stop that runs
        // out of time logs the stop line as well.
        EXPECT_EQ(lines.size(), found ? 1u : 0u) << "a stop line, or the failed-stop line";
        if (found) {
            EXPECT_EQ(
                MessageOf(lines[0]),
                std::string(c.stop == StopResult::kStopped ? kStopMessage : kStopFailedMessage) +
                    "QV_WINDOWLESS.EXE");
        }
    }
}

TEST(IsThreadHung, AWindowThatAnswersIsNotHung) {
    ChildProcess child(kHealthyHelper);
    ASSERT_TRUE(child.Ready()) << child.Failure();
    const DWORD thread = FindProcessThread(kHealthyHelper);
    ASSERT_EQ(thread, child.MainThreadId());
    EXPECT_FALSE(IsThreadHung(thread, kTestProbeMs));
}

TEST(IsThreadHung, AnAnswerOtherThanZeroCountsAsHung) {
    // This is the same helper as in the test above, so the argument alone changes the verdict.
    ChildProcess child(kHealthyHelper, "--null-answer 1");
    ASSERT_TRUE(child.Ready()) << child.Failure();
    EXPECT_TRUE(IsThreadHung(child.MainThreadId(), kTestProbeMs));
}

TEST(IsThreadHung, AWindowThatStoppedPumpingIsHungWithinTheBound) {
    ChildProcess child(kHangableHelper);
    ASSERT_TRUE(child.Ready()) << child.Failure();
    const DWORD thread = FindProcessThread(kHangableHelper);
    ASSERT_EQ(thread, child.MainThreadId());
    // The window must answer first, so that the later verdict can be put down to the message sent
    // below.
    ASSERT_FALSE(IsThreadHung(thread, kTestProbeMs));

    const HWND window = HelperWindow("qv_hangable");
    ASSERT_NE(window, nullptr);
    SendMessageA(window, kHangMessage, 0, 0);  // returns once the helper stopped pumping

    const auto start = Clock::now();
    EXPECT_TRUE(IsThreadHung(thread, kTestProbeMs));
    // The limit checked below is the product's longer bound, not the 1500 ms passed in, which
    // leaves room for a slow machine.
    const long long elapsed = MillisecondsSince(start);
    std::printf("probe of a hung window took %lld ms (bound %u ms)\n", elapsed, kTestProbeMs);
    // The probe gives up at its bound; the ctest timeout catches one that does not.
    EXPECT_LE(elapsed, static_cast<long long>(kProbeTimeoutMs));
}

TEST(IsThreadHung, TheHangableHelperAlsoHangsOnItsOwnSchedule) {
    // End-to-end tests cannot send the message, so the helper can stop by itself.
    ChildProcess child(kHangableHelper, "--hang-after 300");
    ASSERT_TRUE(child.Ready()) << child.Failure();
    // The helper may still answer at first, so the probe is repeated with a short bound of 250 ms
    // until it reports a hang. The 5 s limit is checked before each probe, so the last one may run
    // a little past it.
    const auto start = Clock::now();
    bool hung = false;
    while (!hung && MillisecondsSince(start) < 5000) hung = IsThreadHung(child.MainThreadId(), 250);
    std::printf("hung after %lld ms\n", MillisecondsSince(start));
    EXPECT_TRUE(hung);
}

TEST(IsThreadHung, AThreadWithoutAWindowIsHung) {
    ChildProcess child(kWindowlessHelper);
    ASSERT_TRUE(child.Ready()) << child.Failure();
    const DWORD thread = FindProcessThread(kWindowlessHelper);
    // The verdict has to concern a real thread, not the 0 that a failed lookup returns.
    ASSERT_NE(thread, 0u);
    EXPECT_TRUE(IsThreadHung(thread, kTestProbeMs));
}

TEST(StopProcess, EndsOnlyTheFirstOfTwoSameNamedProcessesAndLogsIt) {
    TempFiles files;
    ChildProcess a(kWindowlessHelper);
    ChildProcess b(kWindowlessHelper);
    ASSERT_TRUE(a.Ready()) << a.Failure();
    ASSERT_TRUE(b.Ready()) << b.Failure();
    const bool aFirst = FirstListed(a.Id(), b.Id()) == a.Id();
    ChildProcess& first = aFirst ? a : b;
    ChildProcess& second = aFirst ? b : a;

    // Directory and blanks differ from the running copies' path, so the match rests on the file
    // name alone. The log line checked below carries that name in capitals, not the path given
    // here.
    EXPECT_EQ(StopProcess(" C:\\Other\\qv_windowless.exe ", kTestStopMs), StopResult::kStopped);

    EXPECT_FALSE(first.Running());
    // Starting from 1 keeps a failed query from passing as the expected exit code 0.
    DWORD exitCode = 1;
    GetExitCodeProcess(first.Handle(), &exitCode);
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(second.Running());
    const auto lines = Lines(files.Log());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(MessageOf(lines[0]), std::string(kStopMessage) + "QV_WINDOWLESS.EXE");
}

TEST(StopProcess, GivesUpAtTheBoundWhenTheProcessDoesNotEnd) {
    TempFiles files;
    ChildProcess child(kWindowlessHelper, "--report-still-active");
    ASSERT_TRUE(child.Ready()) << child.Failure();

    const auto start = Clock::now();
    EXPECT_EQ(StopProcess(HelperPath(kWindowlessHelper), kTestStopMs), StopResult::kFailed);
    // The lower bound shows that the stop waited its full time before it reported failure.
    EXPECT_GE(MillisecondsSince(start), static_cast<long long>(kTestStopMs));

    const auto lines = Lines(files.Log());
    // The stop line comes first and the failure line follows once the wait has run out.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(MessageOf(lines[0]), std::string(kStopMessage) + "QV_WINDOWLESS.EXE");
    EXPECT_EQ(MessageOf(lines[1]), std::string(kStopFailedMessage) + "QV_WINDOWLESS.EXE");
}

TEST(StopProcess, DoesNothingWithoutAMatchingProcess) {
    TempFiles files;
    ChildProcess child(kWindowlessHelper);
    ASSERT_TRUE(child.Ready()) << child.Failure();
    // The first two paths hold no file name; the third names a real helper that this test has not
    // started.
    for (const std::string& path :
         {std::string(" \t "), HelperPath(kWindowlessHelper) + "\\", HelperPath(kHealthyHelper)}) {
        EXPECT_EQ(StopProcess(path, kTestStopMs), StopResult::kNothingFound) << path;
    }
    EXPECT_TRUE(child.Running());
    EXPECT_FALSE(FileExists(LogFileName));
}

TEST(StartProcess, StartsARealProgramAndLogsIt) {
    TempFiles files;
    const std::string path = HelperPath(kWindowlessHelper);
    StartProcess(path);

    DWORD started = 0;
    // The new process may take a while to appear: up to 100 lookups with 50 ms pauses give it
    // about five seconds.
    for (int attempt = 0; attempt < 100 && started == 0; ++attempt) {
        started = FindProcessId(kWindowlessHelper);
        if (started == 0) Sleep(50);
    }
    // The helper is ended before anything is checked, so a failed assertion cannot leave it
    // running for later tests that look up the same name.
    EndProcessById(started);
    EXPECT_NE(started, 0u);
    const auto lines = Lines(files.Log());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(MessageOf(lines[0]), kStartMessage + path);
}

TEST(StartProcess, HandsThePathToTheShellWithItsBlanks) {
    TempFiles files;
    const std::string configured = " \t" + HelperPath(kWindowlessHelper) + "  ";
    StartProcess(configured);

    // The shell does not look past the blanks: it reports the file as not
    // found, and both lines carry the path as configured.
    const DWORD started = FindProcessId(kWindowlessHelper);
    // Should a copy have started after all, it is ended before the checks, as it would disturb
    // later lookups by name.
    EndProcessById(started);
    EXPECT_EQ(started, 0u);
    const auto lines = Lines(files.Log());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(MessageOf(lines[0]), kStartMessage + configured);
    EXPECT_EQ(MessageOf(lines[1]), kStartFailedMessage + configured + " (\xea\xee\xe4 2)");
}

TEST(StartProcess, LogsAStartTheShellRefusesWithItsCode) {
    TempFiles files;
    const std::string missing = files.Path("missing.exe");
    StartProcess(missing);
    const auto lines = Lines(files.Log());
    // The start line is written even though the start fails; the failure line with the code then
    // follows it.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(MessageOf(lines[0]), kStartMessage + missing);
    // ERROR_FILE_NOT_FOUND, after " (код "
    EXPECT_EQ(MessageOf(lines[1]), kStartFailedMessage + missing + " (\xea\xee\xe4 2)");
}

TEST(StartProcess, ABlankPathDoesNothing) {
    TempFiles files;
    StartProcess(" \t\r\n");
    StartProcess("");
    EXPECT_FALSE(FileExists(LogFileName));
}

TEST(WinProcessControl, PassesItsBoundsOn) {
    TempFiles files;
    ChildProcess child(kWindowlessHelper, "--report-still-active");
    ASSERT_TRUE(child.Ready()) << child.Failure();
    WinProcessControl system(kTestProbeMs, kTestStopMs);
    const std::uint32_t thread = system.FindProcessThread(kWindowlessHelper);
    EXPECT_EQ(thread, child.MainThreadId());
    EXPECT_TRUE(system.IsThreadHung(thread));
    const auto start = Clock::now();
    system.StopProcess(kWindowlessHelper);
    // This helper does not end when stopped, so a stop using the product's bound instead of the
    // 1500 ms given would take at least kStopTimeoutMs.
    EXPECT_LT(MillisecondsSince(start), static_cast<long long>(kStopTimeoutMs));
    // The stop's outcome is read from the log here: two lines mean a stop that was tried and then
    // given up.
    EXPECT_EQ(Lines(files.Log()).size(), 2u);
}

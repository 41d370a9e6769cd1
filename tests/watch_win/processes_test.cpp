#include <gtest/gtest.h>
#include <windows.h>
// This needs <windows.h> before it.
#include <tlhelp32.h>

#include <chrono>

#include "base/codepage.h"
#include "tests/e2e/quorvial_process.h"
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

// Two copies of the windowless helper, told apart by the system's list order.
struct TwoCopies {
    ChildProcess a{kWindowlessHelper};
    ChildProcess b{kWindowlessHelper};
    bool Ready() const { return a.Ready() && b.Ready(); }
    std::string Failure() const { return a.Failure() + b.Failure(); }
    bool AFirst() const { return FirstListed(a.Id(), b.Id()) == a.Id(); }
    ChildProcess& First() { return AFirst() ? a : b; }
    ChildProcess& Second() { return AFirst() ? b : a; }
};

// A stop as a check makes it: of the process that one read of the list
// gives for the path.
StopResult StopListed(const std::string& path, unsigned timeoutMs = kTestStopMs) {
    WinProcessControl system(kTestProbeMs, timeoutMs);
    EXPECT_TRUE(system.ReadProcessList());
    return system.StopProcess(path, system.FindProcess(path), WatchHeld);
}

// A letter that the ANSI code page of the run spells, wide.
std::wstring LetterOfTheCodePage() {
    for (const wchar_t* letter : {L"\u00e9", L"\u0422", L"\u00fc"}) {
        if (WideToAnsiExactly(letter)) return letter;
    }
    return L"e";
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
        TempFiles files;
        // Started in list order: the system lists a new process after the
        // older ones, which FirstListed confirms.
        ChildProcess first(kWindowlessHelper, c.first == kGuarded ? "--deny-open" : "");
        ASSERT_TRUE(first.Ready()) << first.Failure();
        ChildProcess second(kWindowlessHelper);
        ASSERT_TRUE(second.Ready()) << second.Failure();
        ASSERT_EQ(FirstListed(first.Id(), second.Id()), first.Id());
        const ChildProcess* copies[] = {&first, &second};
        const Place places[] = {c.first, c.second};

        SessionScene scene;
        for (int i = 0; i < 2; ++i) {
            if (places[i] == kElsewhere) scene.PlaceInAnotherSession(copies[i]->Id());
        }
        const ChildProcess* found = c.found ? copies[c.found - 1] : nullptr;

        EXPECT_EQ(FindProcessId(kWindowlessHelper), found ? found->Id() : 0u);
        EXPECT_EQ(FindProcessThread(kWindowlessHelper), found ? found->MainThreadId() : 0u);
        EXPECT_EQ(StopListed(kWindowlessHelper), c.stop);
        const ChildProcess* ended = c.stop == StopResult::kStopped ? found : nullptr;
        for (const ChildProcess* copy : copies) EXPECT_EQ(copy->Running(), copy != ended);
        const auto lines = Lines(files.Log());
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
    TwoCopies copies;
    ASSERT_TRUE(copies.Ready()) << copies.Failure();
    ChildProcess& first = copies.First();
    ChildProcess& second = copies.Second();

    EXPECT_EQ(StopListed(" C:\\Other\\qv_windowless.exe "), StopResult::kStopped);

    EXPECT_FALSE(first.Running());
    DWORD exitCode = 1;
    GetExitCodeProcess(first.Handle(), &exitCode);
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(second.Running());
    const auto lines = Lines(files.Log());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(MessageOf(lines[0]), std::string(kStopMessage) + "QV_WINDOWLESS.EXE");
}

TEST(StopProcess, EndsAtOnceWhenWindowsRefusesTheEndAndAtTheBoundWhenNoEndComes) {
    const struct {
        const char* name;
        BOOL terminated;  // what the stand-in for TerminateProcess answers
        bool waits;       // the stop waits its bound
    } cases[] = {
        {"refused", FALSE, false},
        // As a process held in a driver call: the request is taken, and
        // the process does not end.
        {"taken, and no end comes", TRUE, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFiles files;
        ChildProcess child(kWindowlessHelper);
        ASSERT_TRUE(child.Ready()) << child.Failure();
        const auto terminate = ProcessTerminate.Replace([&](HANDLE, UINT) {
            SetLastError(ERROR_ACCESS_DENIED);
            return c.terminated;
        });
        const auto start = Clock::now();
        EXPECT_EQ(StopListed(HelperPath(kWindowlessHelper)), StopResult::kFailed);
        const long long took = MillisecondsSince(start);
        if (c.waits) {
            EXPECT_GE(took, static_cast<long long>(kTestStopMs));
        } else {
            EXPECT_LT(took, static_cast<long long>(kTestStopMs)) << "no wait for an end refused";
        }
        EXPECT_TRUE(child.Running());
        const auto lines = Lines(files.Log());
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(MessageOf(lines[0]), std::string(kStopMessage) + "QV_WINDOWLESS.EXE");
        EXPECT_EQ(MessageOf(lines[1]), std::string(kStopFailedMessage) + "QV_WINDOWLESS.EXE");
    }
}

TEST(StopProcess, AProgramWhoseExitCodeIsThatOfARunningOneHasEndedAllTheSame) {
    // It ends when terminated with exit code 259, STILL_ACTIVE, which no
    // reading of the exit code tells from running.
    TempFiles files;
    ChildProcess child(kWindowlessHelper, "--report-still-active");
    ASSERT_TRUE(child.Ready()) << child.Failure();

    const auto start = Clock::now();
    EXPECT_EQ(StopListed(HelperPath(kWindowlessHelper)), StopResult::kStopped);
    EXPECT_LT(MillisecondsSince(start), static_cast<long long>(kTestStopMs));
    EXPECT_FALSE(child.Running());
    DWORD exitCode = 0;
    GetExitCodeProcess(child.Handle(), &exitCode);
    EXPECT_EQ(exitCode, STILL_ACTIVE) << "the helper still does what it says";

    const auto lines = Lines(files.Log());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(MessageOf(lines[0]), std::string(kStopMessage) + "QV_WINDOWLESS.EXE");
}

TEST(StopProcess, EndsOnlyTheProcessThatTheLookupListed) {
    TempFiles files;
    TwoCopies copies;
    ASSERT_TRUE(copies.Ready()) << copies.Failure();
    ChildProcess& first = copies.First();
    ChildProcess& second = copies.Second();
    WinProcessControl system(kTestProbeMs, kTestStopMs);
    ASSERT_TRUE(system.ReadProcessList());
    const ListedProcess judged = system.FindProcess(kWindowlessHelper);
    ASSERT_EQ(judged.processId, first.Id());
    EXPECT_EQ(judged.threadId, first.MainThreadId());

    // The copy judged ends by itself before its stop, as during a probe:
    // the stop is done, and the other copy, which nobody judged, runs on.
    ASSERT_TRUE(TerminateProcess(first.Handle(), 0));
    ASSERT_EQ(WaitForSingleObject(first.Handle(), kTestStopMs), WAIT_OBJECT_0);
    EXPECT_EQ(system.StopProcess(kWindowlessHelper, judged, WatchHeld), StopResult::kStopped);
    EXPECT_TRUE(second.Running());

    // An id that names another process than the one listed: as an id that a
    // new program took after the judged one had gone.
    ASSERT_TRUE(system.ReadProcessList());
    ListedProcess reused = system.FindProcess(kWindowlessHelper);
    ASSERT_EQ(reused.processId, second.Id());
    reused.creationTime += 1;
    EXPECT_EQ(system.StopProcess(kWindowlessHelper, reused, WatchHeld), StopResult::kStopped);
    EXPECT_TRUE(second.Running());
    EXPECT_FALSE(FileExists(LogFileName)) << "nothing was stopped";
}

TEST(StopProcess, DoesNothingWithoutAMatchingProcess) {
    TempFiles files;
    ChildProcess child(kWindowlessHelper);
    ASSERT_TRUE(child.Ready()) << child.Failure();
    for (const std::string& path :
         {std::string(" \t "), HelperPath(kWindowlessHelper) + "\\", HelperPath(kHealthyHelper)}) {
        EXPECT_EQ(StopListed(path), StopResult::kNothingFound) << path;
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
    EndProcessById(started);
    EXPECT_EQ(started, 0u);
    const auto lines = Lines(files.Log());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(MessageOf(lines[0]), kStartMessage + configured);
    // Windows' error code follows, whichever the shell gives for such a name.
    const std::string code = CodeText(0);
    const std::string failed = kStartFailedMessage + configured + code.substr(0, code.size() - 2);
    EXPECT_EQ(MessageOf(lines[1]).substr(0, failed.size()), failed);
}

TEST(StartProcess, LogsAStartTheShellRefusesWithItsCode) {
    TempFiles files;
    const std::string missing = files.Path("missing.exe");
    StartProcess(missing);
    const auto lines = Lines(files.Log());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(MessageOf(lines[0]), kStartMessage + missing);
    // ERROR_FILE_NOT_FOUND, after " (код "
    EXPECT_EQ(MessageOf(lines[1]), kStartFailedMessage + missing + CodeText(ERROR_FILE_NOT_FOUND));
}

TEST(StartProcess, APathThatNoProcessBearsTheNameOfIsNeverHandedToTheShell) {
    // Real files, each of which the shell would open: a program's copy
    // named in any case, a name the shell completes to it, a batch file
    // that runs it, a shortcut and a document.
    const std::string refused = CodeText(ERROR_BAD_EXE_FORMAT);
    const struct {
        const char* file;  // written in the folder, "" for none
        const char* path;  // started, in the same folder
        bool started;
    } cases[] = {
        {"tool.exe", "tool.exe", true},    {"tool.exe", "TOOL.EXE", true},
        {"tool.exe", "Tool.Exe", true},    {"tool.exe", "tool", false},
        {"tool.exe", "TOOL", false},       {"start.bat", "start.bat", false},
        {"start.cmd", "START.CMD", false}, {"Tool.lnk", "Tool.lnk", false},
        {"notes.txt", "notes.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TempFiles files;
        const std::string program = files.Path("tool.exe");
        ASSERT_TRUE(CopyFileA(HelperPath(kWindowlessHelper).c_str(), program.c_str(), FALSE));
        if (std::string(c.file) != "tool.exe") {
            ASSERT_TRUE(WriteFileBytes(files.Path(c.file), "@\"" + program + "\"\r\n"));
        }
        const std::string path = files.Path(c.path);
        StartProcess(path);
        const auto lines = Lines(files.Log());
        ASSERT_EQ(lines.size(), 1u);
        if (c.started) {
            EXPECT_EQ(MessageOf(lines[0]), kStartMessage + path);
            EXPECT_TRUE(WaitFor([] { return !ProcessesNamed("tool.exe").empty(); }, 30000));
        } else {
            // A start is logged before the shell is asked: without one, no
            // copy can be on its way.
            EXPECT_EQ(MessageOf(lines[0]), kStartFailedMessage + path + refused);
            EXPECT_TRUE(ProcessesNamed("tool.exe").empty());
        }
        EndProcessesNamed("tool.exe");
    }
}

TEST(StartProcess, AsksTheShellForAStartThatWaitsForNobodyAndLogsItsRefusal) {
    const std::string path = HelperPath(kWindowlessHelper);
    const DWORD outcomes[] = {0, ERROR_CANCELLED, ERROR_ACCESS_DENIED};
    for (const DWORD error : outcomes) {
        SCOPED_TRACE(error);
        TempFiles files;
        SHELLEXECUTEINFOA seen{};
        std::string verb, file, parameters, directory;
        const auto shell = ProcessShellExecute.Replace([&](SHELLEXECUTEINFOA* info) {
            seen = *info;
            verb = info->lpVerb ? info->lpVerb : "(none)";
            file = info->lpFile ? info->lpFile : "(none)";
            parameters = info->lpParameters ? info->lpParameters : "(none)";
            directory = info->lpDirectory ? info->lpDirectory : "(none)";
            SetLastError(error);
            return error == 0 ? TRUE : FALSE;
        });
        StartProcess(path);
        EXPECT_EQ(seen.cbSize, sizeof seen);
        // No zone check's warning, no error box, and a start that is over
        // when the call returns.
        for (const ULONG flag : {SEE_MASK_NOZONECHECKS, SEE_MASK_FLAG_NO_UI, SEE_MASK_NOASYNC}) {
            EXPECT_EQ(seen.fMask & flag, flag) << std::hex << flag;
        }
        EXPECT_EQ(seen.hwnd, nullptr);
        EXPECT_EQ(verb, "") << "the default action, named by an empty string";
        EXPECT_EQ(file, path);
        EXPECT_EQ(parameters, "");
        EXPECT_EQ(directory, "");
        EXPECT_EQ(seen.nShow, SW_SHOWNORMAL);
        std::vector<std::string> expected = {kStartMessage + path};
        if (error != 0) {
            expected.push_back(kStartFailedMessage + path + CodeText(error));
        }
        EXPECT_EQ(MessagesOf(ReadFileBytes(LogFileName)), expected);
    }
}

TEST(StartProcess, AProgramThatAsksForAdministratorRightsStartsOnlyWhereNobodyMustConsent) {
    // 740 is ERROR_ELEVATION_REQUIRED. The manifests are the real programs'
    // own; the shell only records what it is asked to start, as a start of
    // the elevated one from a plain account on Windows would raise UAC's
    // prompt in the middle of the tests.
    const std::string refused = CodeText(740);
    using R = StarterRights;
    const struct {
        const char* helper;
        StarterRights rights;
        bool started;
    } cases[] = {
        {kElevatedHelper, R::kLimitedAdministrator, false},
        {kElevatedHelper, R::kStandardUser, false},
        {kElevatedHelper, R::kElevated, true},
        {kWindowlessHelper, R::kLimitedAdministrator, true},
        {kWindowlessHelper, R::kStandardUser, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.helper) + " " + std::to_string(static_cast<int>(c.rights)));
        TempFiles files;
        const auto rights = ProcessStarterRights.Replace([&] { return c.rights; });
        std::vector<std::string> asked;
        const auto shell = ProcessShellExecute.Replace([&](SHELLEXECUTEINFOA* info) {
            asked.push_back(info->lpFile);
            return TRUE;
        });
        const std::string path = HelperPath(c.helper);
        StartProcess(path);
        const auto lines = Lines(files.Log());
        ASSERT_EQ(lines.size(), 1u);
        if (c.started) {
            EXPECT_EQ(MessageOf(lines[0]), kStartMessage + path);
            EXPECT_EQ(asked, std::vector<std::string>{path});
        } else {
            EXPECT_EQ(MessageOf(lines[0]), kStartFailedMessage + path + refused);
            EXPECT_TRUE(asked.empty()) << "the shell is not asked";
        }
    }
}

TEST(StartProcess, ABlankPathDoesNothing) {
    TempFiles files;
    StartProcess(" \t\r\n");
    StartProcess("");
    EXPECT_FALSE(FileExists(LogFileName));
}

TEST(WinProcessControl, PassesItsBoundsOn) {
    TempFiles files;
    ChildProcess child(kWindowlessHelper);
    ASSERT_TRUE(child.Ready()) << child.Failure();
    WinProcessControl system(kTestProbeMs, kTestStopMs);
    ASSERT_TRUE(system.ReadProcessList());
    const ListedProcess listed = system.FindProcess(kWindowlessHelper);
    EXPECT_EQ(listed.threadId, child.MainThreadId());
    EXPECT_TRUE(system.IsThreadHung(listed.threadId));
    const auto noEnd = ProcessTerminate.Replace([](HANDLE, UINT) { return TRUE; });
    const auto start = Clock::now();
    system.StopProcess(kWindowlessHelper, listed, WatchHeld);
    EXPECT_LT(MillisecondsSince(start), static_cast<long long>(kStopTimeoutMs));
    EXPECT_EQ(Lines(files.Log()).size(), 2u);
}

TEST(FindProcess, ALetterTheCodePageLacksMatchesNoLookAlike) {
    // The file names the helper is copied under, wide, and the paths that
    // are looked up, in the code page; whether each finds the copy.
    const std::wstring letter = LetterOfTheCodePage();
    const std::string ansiLetter = *WideToAnsiExactly(letter);
    const struct {
        std::wstring file;
        std::string path;
        bool found;
    } cases[] = {
        // A-macron, which no Western or Cyrillic code page has; best fit
        // makes it an "A".
        {L"\u0100pp.exe", "App.exe", false},
        {L"\u0100pp.exe", "?pp.exe", false},
        {L"App.exe", "APP.EXE", true},
        {letter + L"pp.exe", ansiLetter + "pp.exe", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TempFiles files;
        const std::wstring copy = WidePath(files.Path("")) + c.file;
        ASSERT_TRUE(
            CopyFileW(WidePath(HelperPath(kWindowlessHelper)).c_str(), copy.c_str(), FALSE));
        ChildProcess child(copy, "");
        ASSERT_TRUE(child.Ready()) << child.Failure();
        EXPECT_EQ(FindProcessId(c.path), c.found ? child.Id() : 0u);
    }
}

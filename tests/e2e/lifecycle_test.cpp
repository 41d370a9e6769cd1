// The real quorvial.exe through the events of its life that come from the
// system: the end of the session, a resume from sleep, and a close that
// arrives while a check waits for a busy program.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/handle.h"
#include "kit/wine_win.h"
#include "tests/e2e/quorvial_process.h"
#include "tests/helpers/files.h"
#include "tests/helpers/launch.h"
#include "ui/testu.h"
#include "watch/cycle.h"
#include "watch/logline.h"
// restartmanager.h needs the types of windows.h, which quorvial_process.h
// brings.
#include <restartmanager.h>

namespace {

constexpr DWORD kCheckWaitMs = 45000;
// How long another program waits for an answer from the window.
constexpr DWORD kAnswerMs = 5000;
// Longer than the interval of 10 s and a tick: a check that the watch ran
// would have shown by then.
constexpr DWORD kNoCheckPauseMs = 15000;
// How long the watched window stays busy before it answers a probe, and how
// long another program waits for the window to answer meanwhile: an answer
// within that bound came while the check was still waiting for the probe.
constexpr unsigned kBusyMs = 8000;
constexpr DWORD kAnswerDuringProbeMs = 4000;
// After the busy window has answered the probe, a check that went on would
// stop and start both programs within this time.
constexpr DWORD kRestOfCheckMs = 8000;
constexpr DWORD kWindowGoneMs = 30000;
constexpr DWORD kExitAfterWindowMs = 5000;
constexpr DWORD kEndOfSessionMs = 120000;
// A close that an operator reported from a slow machine, counted from the
// launch: the watched program stops answering for a few seconds before the
// first check is due, and the window is closed while it does not answer.
constexpr DWORD kBusyFromMs = 8000;
constexpr unsigned kBusyForMs = 5000;
constexpr DWORD kCloseAtMs = 11000;

// What another program gets when it sends the message: false when the
// window did not answer within timeoutMs.
bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs,
          DWORD_PTR* answer = nullptr) {
    DWORD_PTR result = 0;
    const bool answered =
        SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, timeoutMs, &result) != 0;
    if (answer) *answer = result;
    return answered;
}

BOOL CALLBACK CollectWindowOf(HWND window, LPARAM context) {
    auto* found = reinterpret_cast<std::pair<DWORD, std::vector<HWND>>*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == found->first) found->second.push_back(window);
    return TRUE;
}

// The end of the session as Windows makes it for one program, where no
// test may end the session of the desktop it runs on: each top-level window
// of the program is asked (WM_QUERYENDSESSION), then told (WM_ENDSESSION),
// and once the last has answered the program is ended, as the system ends
// it then. Returns 0, 1 when a window refused, or -1 when one did not answer
// within the time Windows gives it.
int EndTheSessionOf(DWORD processId) {
    // Held from before the end: an ended process can lose its id at once.
    const ScopedHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId));
    if (!process) return -1;
    std::pair<DWORD, std::vector<HWND>> found{processId, {}};
    EnumWindows(CollectWindowOf, reinterpret_cast<LPARAM>(&found));
    bool agreed = true;
    for (HWND window : found.second) {
        DWORD_PTR answer = 0;
        if (!Send(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, kAnswerMs, &answer)) return -1;
        agreed = agreed && answer != 0;
    }
    // A window that went while it was told, with its program, was done.
    for (HWND window : found.second) {
        if (!Send(window, WM_ENDSESSION, agreed, ENDSESSION_LOGOFF, kAnswerMs) &&
            IsWindow(window)) {
            return -1;
        }
    }
    if (!agreed) return 1;
    const bool ended = WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0;
    return ended || TerminateProcess(process.Get(), 0) ? 0 : -1;
}

// The end of the session for every program with a window, the program
// whose process is given among them: under Wine Wine's own (every program
// is asked, told, and then ended), on Windows that program's alone
// (EndTheSessionOf). Returns 0, 1 when a window refused, or -1 when the end
// could not be made or did not finish.
int EndTheSession(DWORD processId) {
    if (!WineVersion()) return EndTheSessionOf(processId);
    std::string commandLine = "wineboot.exe --end-session";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
        return -1;
    }
    const ScopedHandle process(info.hProcess);
    const ScopedHandle thread(info.hThread);
    DWORD exitCode = 0;
    if (WaitForSingleObject(process.Get(), kEndOfSessionMs) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.Get(), &exitCode)) {
        return -1;
    }
    return static_cast<int>(exitCode);
}

// An installer's request that the program close, on Windows through the
// Restart Manager's own API, as an installer that replaces a file in use
// makes it: a session, the file registered, and the shut-down of whatever
// holds it, which asks the program's windows (WM_QUERYENDSESSION with
// ENDSESSION_CLOSEAPP), tells them (WM_ENDSESSION) and comes back once the
// program is gone. rstrtmgr.dll is loaded by name: the tests import none but
// the DLLs every Windows has. Returns the Restart Manager's error,
// ERROR_SUCCESS when the program closed.
DWORD CloseThroughTheRestartManager(const std::wstring& file) {
    using StartSession = DWORD(WINAPI*)(DWORD*, DWORD, WCHAR*);
    using RegisterResources =
        DWORD(WINAPI*)(DWORD, UINT, LPCWSTR*, UINT, RM_UNIQUE_PROCESS*, UINT, LPCWSTR*);
    using Shutdown = DWORD(WINAPI*)(DWORD, ULONG, RM_WRITE_STATUS_CALLBACK);
    using EndSession = DWORD(WINAPI*)(DWORD);
    const std::unique_ptr<std::remove_pointer_t<HMODULE>, decltype(&FreeLibrary)> library(
        LoadLibraryW(L"rstrtmgr.dll"), &FreeLibrary);
    if (!library) return GetLastError();
    const auto find = [&](const char* name) {
        return reinterpret_cast<void*>(GetProcAddress(library.get(), name));
    };
    const auto start = reinterpret_cast<StartSession>(find("RmStartSession"));
    const auto add = reinterpret_cast<RegisterResources>(find("RmRegisterResources"));
    const auto shutDown = reinterpret_cast<Shutdown>(find("RmShutdown"));
    const auto end = reinterpret_cast<EndSession>(find("RmEndSession"));
    if (!start || !add || !shutDown || !end) return ERROR_PROC_NOT_FOUND;

    DWORD session = 0;
    WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
    DWORD error = start(&session, 0, key);
    if (error != ERROR_SUCCESS) return error;
    LPCWSTR files[] = {file.c_str()};
    error = add(session, 1, files, 0, nullptr, 0, nullptr);
    if (error == ERROR_SUCCESS) error = shutDown(session, 0, nullptr);
    end(session);
    return error;
}

// A watched program whose window stays busy for busyMs whenever it gets a
// null message and then answers nullAnswer: by default, that it is not well,
// so that each check that probes it would stop and start it, with its
// companion.
class BusyWatchedProgram {
public:
    explicit BusyWatchedProgram(unsigned busyMs = kBusyMs, int nullAnswer = 1)
        : process_(kHealthyHelper, "--busy-on-null " + std::to_string(busyMs) + " --null-answer " +
                                       std::to_string(nullAnswer)),
          probed_(CreateEventA(nullptr, TRUE, FALSE, HelperProbedEventName(process_.Id()).c_str())),
          answered_(
              CreateEventA(nullptr, TRUE, FALSE, HelperAnsweredEventName(process_.Id()).c_str())) {}

    bool Ready() const { return process_.Ready() && probed_ && answered_; }
    std::string Failure() const {
        if (!process_.Ready()) return process_.Failure();
        return Ready() ? "" : "the helper's probe events could not be made";
    }
    bool Running() const { return process_.Running(); }
    bool WaitUntilProbed(DWORD timeoutMs) const {
        return WaitForSingleObject(probed_.Get(), timeoutMs) == WAIT_OBJECT_0;
    }
    bool WaitUntilAnswered(DWORD timeoutMs) const {
        return WaitForSingleObject(answered_.Get(), timeoutMs) == WAIT_OBJECT_0;
    }
    // Keeps the window busy from now on, without anyone waiting for it.
    bool MakeBusy() const {
        const HWND window = FindWindowA(kHelperWindowClass, "qv_healthy");
        return window && PostMessageA(window, WM_NULL, 0, 0);
    }

private:
    ChildProcess process_;
    ScopedHandle probed_;
    ScopedHandle answered_;
};

class QuorvialLife : public SandboxTest {
protected:
    static std::string Saved(const std::string& ini, const char* key) {
        char value[MAX_PATH] = {};
        GetPrivateProfileStringA("Process", key, "<missing>", value, MAX_PATH, ini.c_str());
        return value;
    }

    // A close of a program that watches `watched` and `companion`: its
    // window goes, what goes with the program went before it, the process
    // ends soon after, nothing was stopped or started, and the close saved.
    void ExpectEndedWithItsWindowStartingNothing(QuorvialProcess& quorvial,
                                                 const BusyWatchedProgram& watched,
                                                 const ChildProcess& companion) {
        if (!WaitFor([&] { return quorvial.MainWindow() == nullptr; }, kWindowGoneMs)) {
            ADD_FAILURE() << "the main window is still there " << kWindowGoneMs
                          << " ms after the close";
            return;
        }
        const ULONGLONG windowGone = GetTickCount64();
        EXPECT_EQ(quorvial.TrayWindow(), nullptr) << "the icon's window outlived the main window";
        const HANDLE marker = OpenFileMappingA(FILE_MAP_READ, FALSE, kInstanceName);
        EXPECT_EQ(marker, nullptr) << "the single-instance marker outlived the window";
        if (marker) CloseHandle(marker);
        EXPECT_TRUE(quorvial.EndsAsAClose(kExitAfterWindowMs))
            << GetTickCount64() - windowGone << " ms after its window went";

        EXPECT_TRUE(sandbox.LogMessages().empty())
            << "nothing was stopped or started after the close";
        EXPECT_TRUE(watched.Running());
        EXPECT_TRUE(companion.Running());
        EXPECT_EQ(Saved(sandbox.Ini(), "Process1"), HelperPath(kHealthyHelper))
            << "the close saved";
    }
};

TEST_F(QuorvialLife, NothingStartsWhileTheSessionMayEndAndTheWatchGoesOnWhenItDoesNot) {
    const std::string watched = HelperPath(kHealthyHelper);
    sandbox.WriteSettings(watched, "", "10");
    QuorvialProcess quorvial(sandbox);
    ASSERT_TRUE(quorvial.WaitUntilSettled());

    DWORD_PTR answer = FALSE;
    ASSERT_TRUE(
        Send(quorvial.MainWindow(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, kAnswerMs, &answer));
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE)) << "the end is never held up";
    // Nothing may happen: the pause outlasts the interval.
    Sleep(kNoCheckPauseMs);
    EXPECT_TRUE(sandbox.LogMessages().empty());
    EXPECT_TRUE(ProcessesNamed(kHealthyHelper).empty());

    ASSERT_TRUE(Send(quorvial.MainWindow(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF, kAnswerMs));
    ASSERT_TRUE(sandbox.WaitForLogLines(1, kCheckWaitMs));
    EXPECT_EQ(sandbox.LogMessages(), std::vector<std::string>{StartLine(watched)});
    EXPECT_TRUE(WaitFor([] { return ProcessesNamed(kHealthyHelper).size() == 1; }, 10000));
}

TEST_F(QuorvialLife, AnEndThatGoesNoFurtherHoldsTheWatchForTheBoundOnly) {
    // Windows asks, and then says nothing more, as after a cancel on the
    // shutdown screen: once the bound has passed, the watch goes on.
    const std::string watched = HelperPath(kHealthyHelper);
    sandbox.WriteSettings(watched, "", "10");
    QuorvialProcess quorvial(sandbox);
    ASSERT_TRUE(quorvial.WaitUntilSettled());

    DWORD_PTR answer = FALSE;
    ASSERT_TRUE(
        Send(quorvial.MainWindow(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, kAnswerMs, &answer));
    const ULONGLONG asked = GetTickCount64();
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
    ASSERT_TRUE(sandbox.WaitForLogLines(1, kSessionEndHoldMs + kCheckWaitMs));
    const ULONGLONG started = GetTickCount64() - asked;
    // The check that fell due meanwhile runs at the first tick past the bound.
    EXPECT_GE(started, kSessionEndHoldMs - 1000) << "held until the bound";
    EXPECT_EQ(sandbox.LogMessages(), std::vector<std::string>{StartLine(watched)});
    EXPECT_TRUE(WaitFor([] { return ProcessesNamed(kHealthyHelper).size() == 1; }, 10000));
}

TEST_F(QuorvialLife, AnInstallersRequestToCloseClosesItAsACloseDoesWithoutABox) {
    const std::string watched = HelperPath(kHealthyHelper);
    sandbox.WriteSettings(watched, "", "600");
    QuorvialProcess quorvial(sandbox);
    ASSERT_TRUE(quorvial.WaitUntilSettled());
    quorvial.PostTrayDoubleClick();
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(quorvial.MainWindow()); }, 10000));
    quorvial.SetText(quorvial.Edit(1), "D:\\Other\\Companion.exe");

    if (WineVersion()) {
        // Wine has no Restart Manager that closes programs: its question and
        // its word that the program close, as it sends them.
        DWORD_PTR answer = FALSE;
        ASSERT_TRUE(Send(quorvial.MainWindow(), WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP,
                         kAnswerMs, &answer));
        EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
        ASSERT_TRUE(
            Send(quorvial.MainWindow(), WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP, kAnswerMs));
    } else {
        ASSERT_EQ(CloseThroughTheRestartManager(sandbox.WideFile(L"quorvial.exe")),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }
    EXPECT_TRUE(quorvial.EndsAsAClose(kWindowGoneMs)) << "the program closed";
    EXPECT_EQ(Saved(sandbox.Ini(), "Process2"), "D:\\Other\\Companion.exe")
        << "saved as a close saves";
    EXPECT_TRUE(sandbox.LogMessages().empty()) << "nothing was started while it closed";
}

TEST_F(QuorvialLife, AnEndOfTheSessionAskedDuringACheckEndsThatCheck) {
    BusyWatchedProgram watched;
    ChildProcess companion(kWindowlessHelper);
    ASSERT_TRUE(watched.Ready()) << watched.Failure();
    ASSERT_TRUE(companion.Ready()) << companion.Failure();
    const std::string watchedPath = HelperPath(kHealthyHelper);
    const std::string companionPath = HelperPath(kWindowlessHelper);
    sandbox.WriteSettings(watchedPath, companionPath, "10");
    QuorvialProcess quorvial(sandbox);
    ASSERT_TRUE(quorvial.WaitUntilSettled());

    ASSERT_TRUE(watched.WaitUntilProbed(kCheckWaitMs));
    DWORD_PTR answer = FALSE;
    ASSERT_TRUE(Send(quorvial.MainWindow(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                     kAnswerDuringProbeMs, &answer))
        << "answered while the check waits for the busy window";
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
    ASSERT_TRUE(watched.WaitUntilAnswered(kBusyMs + kAnswerMs));
    // The check found the program not well; nothing may follow from it.
    Sleep(kRestOfCheckMs);
    EXPECT_TRUE(sandbox.LogMessages().empty());
    EXPECT_TRUE(watched.Running());
    EXPECT_TRUE(companion.Running());

    // The end is cancelled: the next check stops and starts both.
    ASSERT_TRUE(Send(quorvial.MainWindow(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF, kAnswerMs));
    ASSERT_TRUE(sandbox.WaitForLogLines(4, kCheckWaitMs + kBusyMs));
    EXPECT_EQ(sandbox.LogMessages(),
              (std::vector<std::string>{StopLine("QV_HEALTHY.EXE"), StopLine("QV_WINDOWLESS.EXE"),
                                        StartLine(watchedPath), StartLine(companionPath)}));
}

TEST_F(QuorvialLife, TheEndOfTheSessionSavesTheFieldsBeforeTheProgramIsEnded) {
    QuorvialProcess quorvial(sandbox);
    ASSERT_TRUE(quorvial.WaitUntilSettled());
    quorvial.PostTrayDoubleClick();
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(quorvial.MainWindow()); }, 10000));
    // Typed since the launch, never saved by a close.
    quorvial.SetText(quorvial.Edit(0), "C:\\Apps\\Watched.exe");
    quorvial.SetText(quorvial.Edit(1), "D:\\Other\\Companion.exe");
    quorvial.SetText(quorvial.Edit(2), "700");

    EXPECT_EQ(EndTheSession(quorvial.Id()), 0) << "no window refused the end";
    EXPECT_TRUE(quorvial.WaitForExit(kWindowGoneMs));
    EXPECT_EQ(Saved(sandbox.Ini(), "Process1"), "C:\\Apps\\Watched.exe");
    EXPECT_EQ(Saved(sandbox.Ini(), "Process2"), "D:\\Other\\Companion.exe");
    EXPECT_EQ(Saved(sandbox.Ini(), "TestInterval"), "700") << "saved as a close saves it";
    EXPECT_FALSE(FileExists(sandbox.Log()));
}

TEST_F(QuorvialLife, AfterAResumeTheNextCheckComesAWholeIntervalLater) {
    // Every check of a program that cannot be started logs two lines.
    const std::string watched = sandbox.Path("qv_absent.exe");
    sandbox.WriteSettings(watched, "", "10");
    QuorvialProcess quorvial(sandbox);
    ASSERT_TRUE(quorvial.WaitUntilSettled());
    ASSERT_TRUE(sandbox.WaitForLogLines(2, kCheckWaitMs));

    for (const WPARAM event : {PBT_APMRESUMEAUTOMATIC, PBT_APMRESUMESUSPEND}) {
        const std::size_t before = sandbox.LogMessages().size();
        // Late in the interval: the check would come a few seconds after
        // the resume, were the count kept.
        Sleep(6000);
        DWORD_PTR answer = FALSE;
        ASSERT_TRUE(Send(quorvial.MainWindow(), WM_POWERBROADCAST, event, 0, kAnswerMs, &answer));
        const ULONGLONG resumed = GetTickCount64();
        EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE)) << event;
        ASSERT_TRUE(sandbox.WaitForLogLines(before + 2, kCheckWaitMs)) << event;
        // Ten ticks of a second, the first of them within a second.
        EXPECT_GE(GetTickCount64() - resumed, 9000u) << event;
        EXPECT_EQ(sandbox.LogMessages()[before], StartLine(watched)) << event;
    }
}

TEST_F(QuorvialLife, AClosedDuringACheckEndsWithItsWindowAndStopsAndStartsNothing) {
    BusyWatchedProgram watched;
    ChildProcess companion(kWindowlessHelper);
    ASSERT_TRUE(watched.Ready()) << watched.Failure();
    ASSERT_TRUE(companion.Ready()) << companion.Failure();
    sandbox.WriteSettings(HelperPath(kHealthyHelper), HelperPath(kWindowlessHelper), "10");
    QuorvialProcess quorvial(sandbox);
    ASSERT_TRUE(quorvial.WaitUntilSettled());

    ASSERT_TRUE(watched.WaitUntilProbed(kCheckWaitMs));
    ASSERT_TRUE(Send(quorvial.MainWindow(), WM_CLOSE, 0, 0, kAnswerDuringProbeMs))
        << "the close is handled while the check waits for the busy window";
    ExpectEndedWithItsWindowStartingNothing(quorvial, watched, companion);
}

TEST_F(QuorvialLife, AClosedWhileTheWatchedProgramDoesNotAnswerEndsWithItsWindow) {
    // It answers that it is well, once it answers at all.
    BusyWatchedProgram watched(kBusyForMs, 0);
    ChildProcess companion(kWindowlessHelper);
    ASSERT_TRUE(watched.Ready()) << watched.Failure();
    ASSERT_TRUE(companion.Ready()) << companion.Failure();
    sandbox.WriteSettings(HelperPath(kHealthyHelper), HelperPath(kWindowlessHelper), "10");
    QuorvialProcess quorvial(sandbox);
    ASSERT_TRUE(quorvial.Started());
    const ULONGLONG launched = GetTickCount64();
    const auto sleepUntil = [](ULONGLONG tick) {
        const ULONGLONG now = GetTickCount64();
        if (tick > now) Sleep(static_cast<DWORD>(tick - now));
    };

    // Where the window comes later than kBusyFromMs (the emulated guest),
    // the program stops answering only then, so that the close still finds
    // it not answering and no check under way.
    sleepUntil(launched + kBusyFromMs);
    ASSERT_TRUE(WaitFor([&] { return quorvial.MainWindow() != nullptr; }, kWindowGoneMs));
    const ULONGLONG busy = GetTickCount64();
    ASSERT_TRUE(watched.MakeBusy());
    ASSERT_TRUE(watched.WaitUntilProbed(kAnswerMs));
    sleepUntil(busy + kCloseAtMs - kBusyFromMs);
    ASSERT_FALSE(watched.WaitUntilAnswered(0)) << "the close comes while it does not answer";
    quorvial.Close();
    ExpectEndedWithItsWindowStartingNothing(quorvial, watched, companion);
}

}  // namespace

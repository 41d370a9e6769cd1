// The single-instance check across real processes of tray_helper.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/handle.h"
#include "gui/hiddenwindow.h"
#include "tests/helpers/launch.h"

namespace {

// Starts tray_helper processes and judges each by two signs: its exit code, and how often this
// process hears the message registered under the instance name. Start launches a helper and Finish
// waits for it while serving this thread's windows. Pump then drains what is still queued before
// the count is read. A BroadcastListener has to exist before the helper starts, or it would miss
// the broadcast.
constexpr int kSurvived = 7;  // tray_helper: every step ran
constexpr DWORD kProcessTimeoutMs = 30000;

constexpr char kTrayHelper[] = "tray_helper.exe";

// A name no other test or run shares.
std::string UniqueName(const char* what) {
    // The process id keeps concurrent runs apart and the suffix keeps cases apart: process 1234
    // with "two" gives QuorvialTest-1234-two.
    return "QuorvialTest-" + std::to_string(GetCurrentProcessId()) + "-" + what;
}

ScopedHandle Start(const std::string& arguments) {
    // The quotes keep a path with spaces in one piece, since CreateProcessA gets no separate
    // application name and reads it from here.
    std::string commandLine = "\"" + HelperPath(kTrayHelper) + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
        // An empty handle marks the failure; callers assert on it before they wait.
        return {};
    }
    CloseHandle(info.hThread);
    return ScopedHandle(info.hProcess);
}

// Waits for the process while keeping this thread's windows served, then
// ends it if it is still there. Returns its exit code, or -1 on a timeout.
int Finish(const ScopedHandle& process, DWORD timeoutMs = kProcessTimeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    HANDLE handle = process.Get();
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (now >= end) break;
        // Wakes for window messages as well as for the process, because a sender waiting on one of
        // this thread's windows would otherwise be stuck. The time left is worked out anew each
        // round, so messages cannot stretch the limit: after 10000 of 30000 ms, 20000 remain.
        const DWORD woke = MsgWaitForMultipleObjects(1, &handle, FALSE,
                                                     static_cast<DWORD>(end - now), QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(handle, &code);
            return static_cast<int>(code);
        }
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    // Waits after the kill so that the process is gone, and its names with it, before the next
    // step.
    TerminateProcess(handle, 1);
    WaitForSingleObject(handle, kProcessTimeoutMs);
    return -1;
}

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// A top-level window of this test that counts the registered message of a name.
struct BroadcastListener {
    explicit BroadcastListener(const std::string& name)
        : id(RegisterWindowMessageA(name.c_str())), window([this](TMessage& message) {
              if (message.Msg == id) ++heard;
          }) {}
    // The window comes last because its callback reads the id and the count through this; both are
    // then set before it is created and outlive it.
    UINT id;
    int heard = 0;
    HiddenWindow window;
};

TEST(SingleInstance, SecondProcessBroadcastsAndEndsWhileTheFirstRunsOn) {
    const std::string name = UniqueName("two");
    const std::string stopName = UniqueName("stop");
    // Manual reset, so the event stays set however late the first process comes to wait on it.
    const ScopedHandle stop(CreateEventA(nullptr, TRUE, FALSE, stopName.c_str()));
    ASSERT_TRUE(stop);
    BroadcastListener listener(name);

    const ScopedHandle first = Start("hold " + name + " " + stopName + " 60000");
    ASSERT_TRUE(first);
    // The first holds the marker once its check has run.
    for (int i = 0; i < 300; ++i) {
        // Tries for up to 300 times 50 ms, about 15 s, and stops early if the process has ended.
        // The handle closes on each round, so this test does not itself keep the marker alive.
        const ScopedHandle marker(OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str()));
        if (marker || WaitForSingleObject(first.Get(), 0) == WAIT_OBJECT_0) break;
        Sleep(50);
    }
    // A wait of zero that times out means the process still runs; the loop above also ends when it
    // has died.
    ASSERT_EQ(WaitForSingleObject(first.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(listener.heard, 0);

    const ScopedHandle second = Start("loaded " + name + " r");
    ASSERT_TRUE(second);
    EXPECT_EQ(Finish(second), 0);
    // Finish returns as soon as the process ends, perhaps with the broadcast still queued here.
    Pump();
    EXPECT_EQ(listener.heard, 1) << "the broadcast reached a top-level window";

    EXPECT_EQ(WaitForSingleObject(first.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the first instance is undisturbed";
    SetEvent(stop.Get());
    EXPECT_EQ(Finish(first), kSurvived);
}

TEST(SingleInstance, OneProcessEndsExactlyWhenTheRunTimeCheckFindsTheName) {
    struct Case {
        const char* label;
        bool named;
        const char* steps;
        int exitCode;
    };
    const Case cases[] = {
        {"first", true, "r", kSurvived},
        {"second-component", true, "r r", 0},
        {"same-component", true, "r again", 0},
        {"empty-name", false, "r r again", kSurvived},
        {"designer-holds-name", true, "d d", kSurvived},
        {"after-designer", true, "d r", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = c.named ? UniqueName(c.label) : std::string();
        // Without a name the listener takes one that the helper is never given, and is expected to
        // hear nothing.
        BroadcastListener listener(c.named ? name : UniqueName("unused"));
        // The quotes keep an empty name as an argument of its own, so the steps do not move into
        // its place.
        const ScopedHandle process = Start("loaded \"" + name + "\" " + c.steps);
        ASSERT_TRUE(process);
        EXPECT_EQ(Finish(process), c.exitCode);
        Pump();
        // The exit code settles the count: 0 goes with exactly one broadcast, kSurvived with none.
        EXPECT_EQ(listener.heard, c.exitCode == 0 ? 1 : 0);
    }
}

TEST(SingleInstance, AMarkerThatRefusesAccessIsAnotherInstanceAnyOtherFailureIsNot) {
    const std::string denied = UniqueName("denied");
    const ChildProcess holder(HelperPath(kTrayHelper), "deny " + denied + " 60000");
    ASSERT_TRUE(holder.Ready()) << holder.Failure();
    // An object of another kind under the name: the mapping fails otherwise.
    const std::string otherKind = UniqueName("event");
    // Events and file mappings share one namespace, so a mapping cannot be created under this name
    // while the event is open.
    const ScopedHandle event(CreateEventA(nullptr, TRUE, FALSE, otherKind.c_str()));
    ASSERT_TRUE(event);

    struct Case {
        const char* label;
        // Refers to the strings above, which outlive the table.
        const std::string& name;
        const char* steps;
        int exitCode;
    };
    const Case cases[] = {
        {"denied", denied, "r", 0},
        {"denied-in-designer", denied, "d", kSurvived},
        {"other-kind", otherKind, "r", kSurvived},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        BroadcastListener listener(c.name);
        const ScopedHandle process = Start("loaded " + c.name + " " + c.steps);
        ASSERT_TRUE(process);
        EXPECT_EQ(Finish(process), c.exitCode);
        Pump();
        EXPECT_EQ(listener.heard, c.exitCode == 0 ? 1 : 0);
    }
    // The marker's holder has to last through all the cases, or the denied name would have become
    // free.
    EXPECT_TRUE(holder.Running());
}

}  // namespace

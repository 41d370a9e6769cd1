// The real quorvial.exe, driven from outside: launched as a process, its
// windows reached by messages and the real mouse, its files read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/handle.h"
#include "base/startup.h"
#include "kit/wine_win.h"
#include "tests/e2e/quorvial_process.h"
#include "tests/helpers/files.h"
#include "tests/helpers/launch.h"
#include "ui/Trayicon.h"
#include "watch/logline.h"
// dlgs.h and shellapi.h need the types of windows.h, which quorvial_process.h brings.
#include <dlgs.h>
#include <shellapi.h>

namespace {

constexpr DWORD kSettleMs = 30000;
// Long enough for a check (10 s) plus a full hang probe (10 s) and the
// stops and starts around it.
constexpr DWORD kCheckWaitMs = 45000;
constexpr wchar_t kOpenDialogTitle[] = L"Выберите исполняемый файл процесса";
constexpr wchar_t kCommonDialogsDll[] = L"comdlg32.dll";

bool Visible(HWND window) {
    return window && IsWindowVisible(window);
}

// A box disables the program's windows after it exists and enables them
// again after it is gone, in the program's own thread: seen from here, the
// state follows a moment later.
bool WaitForMainWindowEnabled(const QuorvialProcess& quorvial, bool enabled) {
    return WaitFor([&] { return (IsWindowEnabled(quorvial.MainWindow()) != FALSE) == enabled; },
                   10000);
}

// Holds the settings file open so that nobody else may write it: the
// settings writer fails as it does on a read-only file.
ScopedHandle LockFile(const std::string& path) {
    return ScopedHandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Runs one of the scripts beside this file that work the mouse of the X
// display through xdotool. Wine starts Unix programs for us but hands back no
// handle to wait on, so the script reports its exit status through a file.
// The file is made here, empty, under a name that no test in another Wine
// prefix holds: process IDs repeat from one prefix to the next, and /tmp is
// the host's, shared by them all.
bool RunMouseScript(const std::string& script, const std::string& arguments = "") {
    char status[MAX_PATH] = {};
    if (!GetTempFileNameA("Z:\\tmp", "qvc", 0, status)) return false;
    std::string unixStatus = status + 2;
    std::replace(unixStatus.begin(), unixStatus.end(), '\\', '/');
    std::string commandLine =
        "/bin/sh " QV_SOURCE_DIR "/tests/e2e/" + script + " " + unixStatus + " " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
        DeleteFileA(status);
        return false;
    }
    if (info.hThread) CloseHandle(info.hThread);
    if (info.hProcess) CloseHandle(info.hProcess);
    const bool done = WaitFor([&] { return !ReadFileBytes(status).empty(); }, 30000, 100);
    const bool clicked = done && ReadFileBytes(status).rfind("0", 0) == 0;
    DeleteFileA(status);
    return clicked;
}

// The pointer moved to a point of the screen as a hand would move it, and
// given a moment to settle there, as the mouse scripts give it.
bool MovePointerTo(POINT point) {
    constexpr DWORD kPointerSettleMs = 200;
    if (!SetCursorPos(point.x, point.y)) return false;
    Sleep(kPointerSettleMs);
    return true;
}

// One press and one release of the left button, wherever the pointer is,
// through the system's own input.
bool PressAndReleaseLeftButton() {
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    return SendInput(2, click, sizeof(INPUT)) == 2;
}

// A real click of the left button at a point of the screen: under Wine the
// X display's mouse (xdotool); on Windows the system's own input.
bool RealClickAt(POINT point) {
    if (WineVersion()) {
        return RunMouseScript("click_at.sh",
                              std::to_string(point.x) + " " + std::to_string(point.y));
    }
    return MovePointerTo(point) && PressAndReleaseLeftButton();
}

// The screen's own pixels for the calling thread while it lives, where the
// system sets awareness a thread at a time (Windows 10 1607 and later). At a
// scale other than 100 % a thread that is not aware counts in stretched
// pixels for the pointer and for what lies under it, while the shell has been
// seen to give an icon's place in the screen's own: in those, all three agree
// whichever way the shell counts.
class PhysicalPixels {
public:
    PhysicalPixels() {
        set_ = reinterpret_cast<SetAwareness>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
        if (!set_) return;
        // The second version came with 1703; 1607 knows only the first.
        previous_ = set_(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        if (!previous_) previous_ = set_(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
    }
    ~PhysicalPixels() {
        if (previous_) set_(previous_);
    }
    PhysicalPixels(const PhysicalPixels&) = delete;
    PhysicalPixels& operator=(const PhysicalPixels&) = delete;

private:
    using SetAwareness = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
    SetAwareness set_ = nullptr;
    DPI_AWARENESS_CONTEXT previous_ = nullptr;
};

constexpr wchar_t kTaskbarClass[] = L"Shell_TrayWnd";
constexpr wchar_t kOverflowClass[] = L"NotifyIconOverflowWindow";
// A new icon can take the shell a moment to place.
constexpr DWORD kTrayIconPlaceWaitMs = 10000;
// The second click comes this share of the system's double-click time after
// the first, well inside it, as a hand's double click does.
constexpr UINT kClickGapsPerDoubleClickTime = 4;

// Why a click at the point would not reach the notification area; empty when
// it would. Only the taskbar, or an overflow flyout that is open, shows the
// icons; WindowFromPoint passes over hidden windows, so a closed flyout's
// place shows what lies behind it.
std::string WhyNotOnTheNotificationArea(POINT point) {
    const HWND root = GetAncestor(WindowFromPoint(point), GA_ROOT);
    const std::wstring rootClass = root ? ClassOf(root) : L"";
    if (rootClass == kTaskbarClass) return "";
    if (rootClass == kOverflowClass && IsWindowVisible(root)) return "";
    return "the shell places it at (" + std::to_string(point.x) + ", " + std::to_string(point.y) +
           "), where " +
           (root ? "a window of class \"" + WideToAnsi(rootClass) + "\" lies" : "no window is") +
           ", not the taskbar";
}

// The middle of the icon where a click reaches it; else, in *why, why none does.
bool IconPointInReach(const NOTIFYICONIDENTIFIER& icon, POINT* point, std::string* why) {
    RECT place{};
    if (const HRESULT answer = Shell_NotifyIconGetRect(&icon, &place); FAILED(answer)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(answer));
        *why = std::string("the shell gives no place for it (") + code + ")";
        return false;
    }
    if (IsRectEmpty(&place)) {
        *why = "the shell gives it an empty place";
        return false;
    }
    *point = {place.left + (place.right - place.left) / 2,
              place.top + (place.bottom - place.top) / 2};
    *why = WhyNotOnTheNotificationArea(*point);
    return why->empty();
}

// What a real double click on the tray icon came to.
struct TrayIconClick {
    ::testing::AssertionResult clicked = ::testing::AssertionFailure();
    // Why no click can reach the icon on this screen; empty when one can.
    std::string outOfReach;
};

// On Windows: the icon's place as the shell reports it, and a double click of
// the system's own input there, two presses and releases within the system's
// double-click time, the pointer still between them. Windows 10 and 11 put a
// new icon into the overflow flyout, where no click reaches it: that is told
// apart, as out of reach, from a click that failed.
TrayIconClick DoubleClickTrayIconOnWindows(HWND trayWindow) {
    TrayIconClick result;
    if (!trayWindow) {
        result.clicked << "the program has no tray window";
        return result;
    }
    PhysicalPixels pixels;
    NOTIFYICONIDENTIFIER icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = trayWindow;
    icon.uID = kTrayIconId;
    POINT point{};
    std::string why;
    if (!WaitFor([&] { return IconPointInReach(icon, &point, &why); }, kTrayIconPlaceWaitMs)) {
        result.outOfReach =
            why + ": the icon is in the notification area's overflow, or not on the screen";
        return result;
    }
    if (!MovePointerTo(point) || !PressAndReleaseLeftButton()) {
        result.clicked << "the first click's input was refused (error " << GetLastError() << ")";
        return result;
    }
    Sleep(GetDoubleClickTime() / kClickGapsPerDoubleClickTime);
    if (!PressAndReleaseLeftButton()) {
        result.clicked << "the second click's input was refused (error " << GetLastError() << ")";
        return result;
    }
    result.clicked = ::testing::AssertionSuccess();
    return result;
}

// A real double click on the program's tray icon: under Wine the X display's
// mouse (xdotool), on Windows the system's own input.
TrayIconClick RealDoubleClickOnTrayIcon(const QuorvialProcess& quorvial) {
    if (!WineVersion()) return DoubleClickTrayIconOnWindows(quorvial.TrayWindow());
    TrayIconClick result;
    if (RunMouseScript("click_tray_icon.sh")) {
        result.clicked = ::testing::AssertionSuccess();
    } else {
        result.clicked << "the mouse script found no tray window on the X display, or failed";
    }
    return result;
}

// Double-clicks the tray icon with the real mouse, or skips the test, saying
// why, where no click can reach the icon on this screen.
#define ASSERT_REAL_DOUBLE_CLICK_ON_TRAY_ICON(quorvial)                             \
    do {                                                                            \
        const TrayIconClick click = RealDoubleClickOnTrayIcon(quorvial);            \
        if (!click.outOfReach.empty())                                              \
            GTEST_SKIP() << "no click reaches the tray icon: " << click.outOfReach; \
        ASSERT_TRUE(click.clicked);                                                 \
    } while (false)

// A real click in the middle of a window, wherever it is on the screen.
bool RealClick(HWND window) {
    RECT bounds{};
    if (!GetWindowRect(window, &bounds)) return false;
    return RealClickAt({(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2});
}

class Quorvial : public SandboxTest {};

TEST_F(Quorvial, FirstLaunchFlashesUpHidesAndWatchesNothingUntilStart) {
    QuorvialProcess quorvial(sandbox);
    ASSERT_TRUE(quorvial.Started());
    bool shown = false;
    WaitFor([&] { return (shown = Visible(quorvial.MainWindow())); }, kSettleMs, 5);
    EXPECT_TRUE(shown) << "the window is shown when the loop starts";
    ASSERT_TRUE(quorvial.WaitUntilSettled());

    EXPECT_EQ(quorvial.Text(quorvial.Edit(0)), "");
    EXPECT_EQ(quorvial.Text(quorvial.Edit(1)), "");
    EXPECT_EQ(quorvial.Text(quorvial.Edit(2)), "60");
    EXPECT_TRUE(IsWindowEnabled(quorvial.Button(0)));
    EXPECT_FALSE(IsWindowEnabled(quorvial.Button(1)));
    EXPECT_FALSE(FileExists(sandbox.Log()));

    // The operator brings the window back, fills in a program and starts.
    quorvial.PostTrayDoubleClick();
    ASSERT_TRUE(WaitFor([&] { return Visible(quorvial.MainWindow()); }, 10000));
    const std::string watched = HelperPath(kHealthyHelper);
    quorvial.SetText(quorvial.Edit(0), watched);
    quorvial.SetText(quorvial.Edit(2), "10");
    const ULONGLONG started = GetTickCount64();
    quorvial.Click(quorvial.Button(0));
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(quorvial.Button(1)); }, 5000));
    EXPECT_FALSE(IsWindowEnabled(quorvial.Button(0)));
    // Start enables Stop before it disables the fields.
    const auto fieldsDisabled = [&] {
        for (int i = 0; i < 3; ++i) {
            if (IsWindowEnabled(quorvial.Edit(i))) return false;
        }
        return true;
    };
    EXPECT_TRUE(WaitFor(fieldsDisabled, 5000));

    ASSERT_TRUE(sandbox.WaitForLogLines(1, kCheckWaitMs));
    // The first check comes a full interval after Start.
    EXPECT_GE(GetTickCount64() - started, 9000u);
    EXPECT_EQ(sandbox.LogMessages(), std::vector<std::string>{StartLine(watched)});
    EXPECT_TRUE(WaitFor([] { return ProcessesNamed(kHealthyHelper).size() == 1; }, 10000));
}

TEST_F(Quorvial, HungProgramAndCompanionAreStoppedAndStartedAgainInOrder) {
    const std::string watched = HelperPath(kHangableHelper);
    const std::string companion = HelperPath(kHealthyHelper);
    sandbox.WriteSettings(watched, companion, "10");
    QuorvialProcess quorvial(sandbox);
    ASSERT_TRUE(quorvial.WaitUntilSettled());

    // Neither runs: the first check starts both.
    ASSERT_TRUE(sandbox.WaitForLogLines(2, kCheckWaitMs));
    EXPECT_EQ(sandbox.LogMessages(),
              (std::vector<std::string>{StartLine(watched), StartLine(companion)}));
    ASSERT_TRUE(WaitFor(
        [] {
            return FindWindowA(kHelperWindowClass, "qv_hangable") &&
                   ProcessesNamed(kHealthyHelper).size() == 1;
        },
        10000));
    const DWORD oldWatched = ProcessesNamed(kHangableHelper).at(0);
    const DWORD oldCompanion = ProcessesNamed(kHealthyHelper).at(0);

    // The watched window stops answering; the next check restarts both.
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(FindWindowA(kHelperWindowClass, "qv_hangable"), kHangMessage, 0, 0,
                        SMTO_BLOCK, 5000, &answer);
    ASSERT_TRUE(sandbox.WaitForLogLines(6, kCheckWaitMs));
    EXPECT_EQ(sandbox.LogMessages(),
              (std::vector<std::string>{StartLine(watched), StartLine(companion),
                                        StopLine("QV_HANGABLE.EXE"), StopLine("QV_HEALTHY.EXE"),
                                        StartLine(watched), StartLine(companion)}));
    EXPECT_TRUE(WaitFor(
        [&] {
            const auto w = ProcessesNamed(kHangableHelper);
            const auto c = ProcessesNamed(kHealthyHelper);
            return w.size() == 1 && c.size() == 1 && w[0] != oldWatched && c[0] != oldCompanion;
        },
        10000))
        << "new processes run in place of the old ones";
}

TEST_F(Quorvial, WindowlessProgramIsStoppedAndStartedAtEveryCheck) {
    const std::string watched = HelperPath(kWindowlessHelper);
    sandbox.WriteSettings(watched, "", "10");
    QuorvialProcess quorvial(sandbox);
    ASSERT_TRUE(quorvial.WaitUntilSettled());
    ASSERT_TRUE(sandbox.WaitForLogLines(5, 3 * kCheckWaitMs));
    const std::vector<std::string> expected = {StartLine(watched), StopLine("QV_WINDOWLESS.EXE"),
                                               StartLine(watched), StopLine("QV_WINDOWLESS.EXE"),
                                               StartLine(watched)};
    std::vector<std::string> messages = sandbox.LogMessages();
    messages.resize(expected.size());
    EXPECT_EQ(messages, expected) << "no line for the blank companion";
}

TEST_F(Quorvial, APathThatNoProcessBearsTheNameOfIsNeverStartedAtAnyCheck) {
    // The shell would complete it to the helper's file, whose process bears
    // another name: every check would start one more copy.
    const std::string helper = HelperPath(kWindowlessHelper);
    const std::string watched = helper.substr(0, helper.size() - 4);
    sandbox.WriteSettings(watched, "", "10");
    QuorvialProcess quorvial(sandbox);
    ASSERT_TRUE(quorvial.WaitUntilSettled());
    ASSERT_TRUE(sandbox.WaitForLogLines(3, 4 * kCheckWaitMs));
    const std::string refused =
        std::string(kStartFailedMessage) + watched + CodeText(ERROR_BAD_EXE_FORMAT);
    std::vector<std::string> messages = sandbox.LogMessages();
    messages.resize(3);
    EXPECT_EQ(messages, std::vector<std::string>(3, refused));
    EXPECT_TRUE(ProcessesNamed(kWindowlessHelper).empty()) << "not one copy";
}

TEST_F(Quorvial, SecondLaunchEndsWithZeroAndClosingSavesTheSettings) {
    QuorvialProcess first(sandbox);
    ASSERT_TRUE(first.WaitUntilSettled());

    QuorvialProcess second(sandbox);
    bool secondShown = false;
    WaitFor(
        [&] {
            secondShown = secondShown || Visible(second.MainWindow());
            return !second.Running();
        },
        20000, 5);
    DWORD exitCode = 1;
    ASSERT_TRUE(second.WaitForExit(0, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(secondShown);
    EXPECT_TRUE(first.Running());
    EXPECT_TRUE(IsWindow(first.MainWindow()));

    EXPECT_FALSE(FileExists(sandbox.Ini()));
    first.Close();
    ASSERT_TRUE(first.EndsAsAClose(20000));
    char interval[16] = {};
    GetPrivateProfileStringA("Process", "TestInterval", "", interval, sizeof interval,
                             sandbox.Ini().c_str());
    EXPECT_STREQ(interval, "60");
}

TEST_F(Quorvial, UnwritableSettingsAtCloseShowTheErrorAndKeepTheWindow) {
    QuorvialProcess quorvial(sandbox);
    ASSERT_TRUE(quorvial.WaitUntilSettled());
    quorvial.PostTrayDoubleClick();
    ASSERT_TRUE(WaitFor([&] { return Visible(quorvial.MainWindow()); }, 10000));
    // A Start behind the box would watch this program at once.
    quorvial.SetText(quorvial.Edit(0), HelperPath(kHealthyHelper));
    quorvial.SetText(quorvial.Edit(2), "10");
    ASSERT_TRUE(RealClick(quorvial.Edit(0)));
    ASSERT_TRUE(WaitFor([&] { return quorvial.Focus() == quorvial.Edit(0); }, 5000));

    ScopedHandle lock = LockFile(sandbox.Ini());
    ASSERT_TRUE(lock);
    quorvial.Close();
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (box = quorvial.MessageBoxWindow()) != nullptr; }, 10000));
    const std::string ini = sandbox.Ini();
    const std::wstring expected = L"Unable to write to " + AnsiToWide(ini) + L".";
    EXPECT_EQ(quorvial.MessageBoxText(box), expected);

    // The box is modal to the whole program: the window takes no click.
    ASSERT_TRUE(WaitForMainWindowEnabled(quorvial, false));
    ASSERT_TRUE(RealClick(quorvial.Button(0)));
    Sleep(1000);  // nothing may come of the clicks: a pause long enough for them to be handled
    EXPECT_FALSE(IsWindowEnabled(quorvial.Button(1))) << "the watch did not start";
    EXPECT_TRUE(IsWindowEnabled(quorvial.Button(0)));
    EXPECT_EQ(quorvial.MessageBoxCount(), 1);

    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !quorvial.MessageBoxWindow(); }, 10000));
    EXPECT_TRUE(quorvial.Running());
    EXPECT_TRUE(IsWindow(quorvial.MainWindow()));
    EXPECT_TRUE(WaitForMainWindowEnabled(quorvial, true));
    EXPECT_TRUE(WaitFor([&] { return quorvial.Focus() == quorvial.Edit(0); }, 5000))
        << "the field that had the focus has it again";
    lock.Reset();

    quorvial.Close();
    EXPECT_TRUE(quorvial.EndsAsAClose(20000));
}

TEST_F(Quorvial, EmptiedIntervalAtStartShowsTheConversionError) {
    QuorvialProcess quorvial(sandbox);
    ASSERT_TRUE(quorvial.WaitUntilSettled());
    quorvial.PostTrayDoubleClick();
    ASSERT_TRUE(WaitFor([&] { return Visible(quorvial.MainWindow()); }, 10000));
    quorvial.SetText(quorvial.Edit(0), HelperPath(kHealthyHelper));
    quorvial.SetText(quorvial.Edit(2), "");
    quorvial.Click(quorvial.Button(0));

    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (box = quorvial.MessageBoxWindow()) != nullptr; }, 10000));
    EXPECT_EQ(quorvial.MessageBoxText(box), L"'' is not a valid integer value.");

    // While the box is up, clicks on Start and on the fields do nothing: no
    // second box, and the focus stays in the box.
    ASSERT_TRUE(WaitForMainWindowEnabled(quorvial, false));
    ASSERT_TRUE(RealClick(quorvial.Button(0)));
    ASSERT_TRUE(RealClick(quorvial.Edit(1)));
    Sleep(1000);  // nothing may come of the clicks: a pause long enough for them to be handled
    EXPECT_EQ(quorvial.MessageBoxCount(), 1);
    EXPECT_NE(quorvial.Focus(), quorvial.Edit(1));

    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !quorvial.MessageBoxWindow(); }, 10000));
    EXPECT_TRUE(IsWindowEnabled(quorvial.Button(0)));
    EXPECT_FALSE(IsWindowEnabled(quorvial.Button(1)));
    EXPECT_TRUE(IsWindowEnabled(quorvial.Edit(0)));
    // Start took the focus when it was clicked, and has it again; the window
    // works again.
    EXPECT_TRUE(WaitFor([&] { return quorvial.Focus() == quorvial.Button(0); }, 5000));
    ASSERT_TRUE(RealClick(quorvial.Edit(1)));
    EXPECT_TRUE(WaitFor([&] { return quorvial.Focus() == quorvial.Edit(1); }, 5000));
    EXPECT_EQ(quorvial.MessageBoxCount(), 0);
}

TEST_F(Quorvial, MinimizeHidesBothWindowsAndARealDoubleClickBringsThemBack) {
    QuorvialProcess quorvial(sandbox);
    ASSERT_TRUE(quorvial.WaitUntilSettled());
    const auto bothVisible = [&] {
        return Visible(quorvial.MainWindow()) && Visible(quorvial.ApplicationWindow());
    };
    const auto bothHidden = [&] {
        return !Visible(quorvial.MainWindow()) && !Visible(quorvial.ApplicationWindow());
    };

    ASSERT_REAL_DOUBLE_CLICK_ON_TRAY_ICON(quorvial);
    ASSERT_TRUE(WaitFor(bothVisible, 10000)) << "the window and its taskbar button come back";
    // The window is shown before it is put in front: wait for the second step too.
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == quorvial.MainWindow(); }, 10000))
        << "foreground: " << GetForegroundWindow() << ", main window: " << quorvial.MainWindow();

    PostMessageW(quorvial.MainWindow(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitFor(bothHidden, 10000)) << "minimizing hides the window and its button";

    ASSERT_REAL_DOUBLE_CLICK_ON_TRAY_ICON(quorvial);
    EXPECT_TRUE(WaitFor(bothVisible, 10000));
}

TEST_F(Quorvial, LaunchedMinimizedNeverShowsTheWindowButWatches) {
    const std::string watched = HelperPath(kHealthyHelper);
    sandbox.WriteSettings(watched, "", "10");
    QuorvialProcess quorvial(sandbox, SW_SHOWMINNOACTIVE);
    bool shown = false;
    const bool watching = WaitFor(
        [&] {
            shown = shown || Visible(quorvial.MainWindow());
            return !sandbox.LogMessages().empty();
        },
        kCheckWaitMs, 10);
    EXPECT_FALSE(shown);
    ASSERT_TRUE(watching);
    EXPECT_EQ(sandbox.LogMessages(), std::vector<std::string>{StartLine(watched)});

    quorvial.PostTrayDoubleClick();
    EXPECT_TRUE(WaitFor([&] { return Visible(quorvial.MainWindow()); }, 10000));
}

// Whether a loaded library of that file name is the system directory's. A
// 32-bit program on 64-bit Windows loads its system libraries from the
// SysWOW64 folder, where the file system sends its reads of System32; the
// module's path may name either.
bool FromTheSystemDirectory(const std::wstring& loaded, const wchar_t* fileName) {
    const auto inFolder = [&](UINT(WINAPI * folder)(LPWSTR, UINT)) {
        wchar_t system[MAX_PATH] = {};
        if (!folder(system, MAX_PATH)) return false;
        return _wcsicmp(loaded.c_str(), (std::wstring(system) + L"\\" + fileName).c_str()) == 0;
    };
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    return inFolder(GetSystemDirectoryW) || (wow64 && inFolder(GetSystemWow64DirectoryW));
}

TEST_F(Quorvial, ALibraryThatTheSystemLoadsByNameIsNeverTakenFromBesideTheExecutable) {
    // The system's window code loads the theme library by its name alone
    // once the first window is made, after the program has started: found
    // first beside the executable, unless the program has restricted the
    // search before.
    if (!LoaderKnowsSearchFlags()) {
        GTEST_SKIP() << "this Windows' loader lacks the search flags (Windows 7 without update "
                        "KB2533623): it searches the executable's folder first whatever the "
                        "program asks";
    }
    constexpr wchar_t kThemeDll[] = L"uxtheme.dll";
    ASSERT_TRUE(CopyFileA(HelperPath("planted\\comdlg32.dll").c_str(),
                          sandbox.Path(WideToAnsi(kThemeDll)).c_str(), FALSE));
    QuorvialProcess quorvial(sandbox);
    ASSERT_TRUE(quorvial.WaitUntilSettled());
    const std::wstring loaded = quorvial.ModulePath(kThemeDll);
    EXPECT_TRUE(FromTheSystemDirectory(loaded, kThemeDll)) << WideToAnsi(loaded);
}

TEST_F(Quorvial, TheFileDialogComesFromTheSystemDirectoryAndOnlyWhenAPathIsPicked) {
    // Beside the executable, where a load by name alone finds it first.
    ASSERT_TRUE(CopyFileA(HelperPath("planted\\comdlg32.dll").c_str(),
                          sandbox.Path("comdlg32.dll").c_str(), FALSE));
    QuorvialProcess quorvial(sandbox);
    ASSERT_TRUE(quorvial.WaitUntilSettled());
    EXPECT_EQ(quorvial.ModulePath(kCommonDialogsDll), L"") << "not loaded at start";

    quorvial.PostTrayDoubleClick();
    ASSERT_TRUE(WaitFor([&] { return Visible(quorvial.MainWindow()); }, 10000));
    PostMessageW(quorvial.Edit(0), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 4));
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = quorvial.DialogWindow(kOpenDialogTitle)); }, 20000));
    const std::wstring loaded = quorvial.ModulePath(kCommonDialogsDll);
    EXPECT_TRUE(FromTheSystemDirectory(loaded, kCommonDialogsDll)) << WideToAnsi(loaded);

    // The file name box: a combo box in the Explorer layout, an edit before it.
    HWND nameBox = GetDlgItem(dialog, cmb13);
    if (!nameBox) nameBox = GetDlgItem(dialog, edt1);
    const std::string chosen = "C:\\quorvial-no-folder\\tool.exe";
    quorvial.SetText(nameBox, chosen);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitFor([&] { return !quorvial.DialogWindow(kOpenDialogTitle); }, 10000));
    EXPECT_TRUE(WaitFor([&] { return quorvial.Text(quorvial.Edit(0)) == chosen; }, 10000))
        << quorvial.Text(quorvial.Edit(0));

    // The dialog's library stays loaded, with whatever threads it left: a
    // close after it ends the program as any close does.
    quorvial.Close();
    EXPECT_TRUE(quorvial.EndsAsAClose(20000));
}

// The middle of the window's close button on the screen, found by asking
// the window what lies under the points along its caption.
bool CloseButtonPoint(HWND window, POINT* point) {
    RECT bounds{};
    if (!GetWindowRect(window, &bounds)) return false;
    const int y = bounds.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    const auto hit = [&](int x) {
        DWORD_PTR result = HTNOWHERE;
        SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_BLOCK, 5000, &result);
        return result;
    };
    int right = bounds.right - 1;
    while (right > bounds.left && hit(right) != HTCLOSE) --right;
    if (right == bounds.left) return false;
    int left = right;
    while (left > bounds.left && hit(left - 1) == HTCLOSE) --left;
    *point = {(left + right) / 2, y};
    return true;
}

TEST_F(Quorvial, ABoxRaisedWhileHiddenComesBackInFrontOfTheStillDisabledWindow) {
    QuorvialProcess quorvial(sandbox);
    ASSERT_TRUE(quorvial.WaitUntilSettled());
    // A Start behind the box would raise a second one, on the interval.
    quorvial.SetText(quorvial.Edit(2), "");

    // A close from outside while the window is hidden in the notification
    // area, and the settings file cannot be written.
    ScopedHandle lock = LockFile(sandbox.Ini());
    ASSERT_TRUE(lock);
    quorvial.Close();
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (box = quorvial.MessageBoxWindow()) != nullptr; }, 10000));
    EXPECT_FALSE(Visible(quorvial.MainWindow()));
    EXPECT_TRUE(WaitForMainWindowEnabled(quorvial, false)) << "disabled while hidden";

    // Restored from the notification area: the window comes back, the box in
    // front of it and in the foreground, and the window still takes nothing.
    ASSERT_REAL_DOUBLE_CLICK_ON_TRAY_ICON(quorvial);
    ASSERT_TRUE(WaitFor([&] { return Visible(quorvial.MainWindow()); }, 10000));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == box; }, 10000))
        << "foreground: " << GetForegroundWindow() << ", box: " << box;
    RECT boxBounds{};
    GetWindowRect(box, &boxBounds);
    const POINT boxMiddle{(boxBounds.left + boxBounds.right) / 2,
                          (boxBounds.top + boxBounds.bottom) / 2};
    // The stacking follows the activation, which may still be on its way.
    EXPECT_TRUE(
        WaitFor([&] { return GetAncestor(WindowFromPoint(boxMiddle), GA_ROOT) == box; }, 10000))
        << "nothing covers the box";
    EXPECT_FALSE(IsWindowEnabled(quorvial.MainWindow()));

    // Neither Start nor the close button stacks a second box.
    POINT close{};
    ASSERT_TRUE(CloseButtonPoint(quorvial.MainWindow(), &close));
    ASSERT_TRUE(RealClick(quorvial.Button(0)));
    ASSERT_TRUE(RealClickAt(close));
    Sleep(1000);  // nothing may come of the clicks: a pause long enough for them to be handled
    EXPECT_EQ(quorvial.MessageBoxCount(), 1);
    EXPECT_TRUE(Visible(quorvial.MainWindow()));

    // The operator answers the box with a click on its button.
    ASSERT_TRUE(RealClick(FindWindowExW(box, nullptr, L"Button", nullptr)));
    ASSERT_TRUE(WaitFor([&] { return !quorvial.MessageBoxWindow(); }, 10000));
    EXPECT_TRUE(quorvial.Running());
    EXPECT_TRUE(WaitForMainWindowEnabled(quorvial, true));
    EXPECT_TRUE(Visible(quorvial.MainWindow()));
    lock.Reset();

    quorvial.Close();
    EXPECT_TRUE(quorvial.EndsAsAClose(20000));
}

}  // namespace

TEST_F(Quorvial, TheControlsAreVersionSixOfTheCommonControlsWithoutAnImport) {
    // The program imports nothing of comctl32: the manifest's dependency alone
    // has the system load version 6, from the side-by-side store (version 5
    // sits in the system directory), when a control class is first used.
    QuorvialProcess quorvial(sandbox);
    ASSERT_TRUE(quorvial.WaitUntilSettled());
    std::wstring loaded = quorvial.ModulePath(L"comctl32.dll");
    CharLowerBuffW(loaded.data(), static_cast<DWORD>(loaded.size()));
    EXPECT_NE(loaded.find(L"\\winsxs\\"), std::wstring::npos) << WideToAnsi(loaded);
}

#include "tests/e2e/quorvial_process.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstring>

#include "base/codepage.h"
#include "base/handle.h"
#include "tests/helpers/files.h"
#include "tests/helpers/launch.h"
#include "ui/Trayicon.h"
#include "version.h"

namespace {

constexpr wchar_t kFormClass[] = L"QuorvialForm";
constexpr wchar_t kApplicationClass[] = L"QuorvialApplication";
constexpr wchar_t kTrayWindowClass[] = L"QuorvialHiddenWindow";
constexpr wchar_t kEditClass[] = L"QuorvialEdit";
constexpr wchar_t kButtonClass[] = L"QuorvialButton";
// The window class the system gives to its own dialogs and message boxes, so only the caption
// tells them apart.
constexpr wchar_t kDialogClass[] = L"#32770";
// A close removes the tray icon, which takes Wine about two seconds.
constexpr DWORD kCloseTimeoutMs = 20000;

std::wstring RemoteWindowText(HWND window) {
    // A fixed buffer: the length a window of another process reports may
    // already be out of date when the text is fetched.
    constexpr std::size_t kMaxText = 4096;
    std::wstring text(kMaxText, L'\0');
    const LRESULT copied =
        SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return text;
}

// A dialog or box of the program with this caption, on the screen.
bool IsCaptionedDialog(HWND window, const std::wstring& caption) {
    return ClassOf(window) == kDialogClass && RemoteWindowText(window) == caption &&
           IsWindowVisible(window);
}

struct WindowSearch {
    DWORD processId;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectProcessWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId) search->found.push_back(window);
    // TRUE keeps the enumeration going; FALSE would end it at this window.
    return TRUE;
}

}  // namespace

// A window destroyed before the call leaves the buffer empty, and the empty name matches none of
// the classes above.
std::wstring ClassOf(HWND window) {
    wchar_t name[128] = {};
    GetClassNameW(window, name, 128);
    return name;
}

Sandbox::Sandbox(const std::wstring& nameTag) {
    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    static int counter = 0;
    // With an empty tag, process 412 and the third sandbox made in it, the folder name is
    // qv_e2e_412_3. The counter separates sandboxes of one process, the ID those of concurrent
    // processes, and the tag is the caller's own addition.
    directory_ = std::wstring(base) + L"qv_e2e_" + nameTag +
                 std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++counter);
    // A failure here would otherwise only show later, as a program that never came up.
    if (!CreateDirectoryW(directory_.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        // Read before ADD_FAILURE runs, since building the message may change the last error. The
        // failure is non-fatal because a constructor cannot use the ASSERT macros, which return a
        // value-less result.
        const DWORD error = GetLastError();
        ADD_FAILURE() << "the sandbox's folder was not made: error " << error;
    } else if (!CopyFileW(WidePath(HelperPath("quorvial.exe")).c_str(),
                          WideFile(L"quorvial.exe").c_str(), FALSE)) {
        const DWORD error = GetLastError();
        ADD_FAILURE() << "quorvial.exe was not copied into the sandbox: error " << error;
    }
}

Sandbox::~Sandbox() {
    RemoveTree(directory_);
}

std::string Sandbox::Directory() const {
    return WideToAnsi(directory_);
}

void Sandbox::WriteSettings(const std::string& watched, const std::string& companion,
                            const std::string& interval) const {
    // The values go in as given, so a blank companion becomes an empty Process2 entry.
    WriteFileBytes(WideFile(L"quorvial.ini"), "[Process]\r\nProcess1=" + watched +
                                                  "\r\nProcess2=" + companion +
                                                  "\r\nTestInterval=" + interval + "\r\n");
}

std::vector<std::string> Sandbox::LogMessages() const {
    return MessagesOf(ReadFileBytes(WideFile(L"quorvial.log")));
}

bool Sandbox::WaitForLogLines(std::size_t count, DWORD timeoutMs) const {
    // Satisfied by at least this many lines: a program that keeps logging may have written more by
    // the time the caller reads them.
    return WaitFor([&] { return LogMessages().size() >= count; }, timeoutMs, 200);
}

QuorvialProcess::QuorvialProcess(const Sandbox& sandbox, int showCommand) {
    const std::wstring exe = sandbox.WideFile(L"quorvial.exe");
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // A negative value leaves the flag unset, and without the flag the system ignores wShowWindow.
    if (showCommand >= 0) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(showCommand);
    }
    // Started from another folder, so the files can only land beside the
    // executable if the program puts them there itself.
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info_)) {
        startError_ = GetLastError();
        // A null process handle marks a failed launch from here on; Started, Running, WaitForExit
        // and the destructor test for it.
        info_ = {};
    }
}

::testing::AssertionResult QuorvialProcess::Started() const {
    if (info_.hProcess) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << WhyNotRunning("quorvial.exe", nullptr, startError_);
}

QuorvialProcess::~QuorvialProcess() {
    if (Running()) {
        // An open box would keep the program from closing, so it is answered before WM_CLOSE is
        // posted. If the program still outlasts the timeout it is killed, and the wait that
        // follows ensures it has ended before the sandbox folder is removed.
        if (HWND box = MessageBoxWindow()) PostMessageW(box, WM_COMMAND, IDOK, 0);
        Close();
        if (!WaitForExit(kCloseTimeoutMs)) {
            TerminateProcess(info_.hProcess, 1);
            WaitForSingleObject(info_.hProcess, INFINITE);
        }
    }
    if (info_.hThread) CloseHandle(info_.hThread);
    if (info_.hProcess) CloseHandle(info_.hProcess);
}

bool QuorvialProcess::Running() const {
    // A zero timeout only asks: the handle is signalled once the process ends, so a timeout means
    // it still runs.
    return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

bool QuorvialProcess::WaitForExit(DWORD timeoutMs, DWORD* exitCode) {
    if (!info_.hProcess || WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        return false;
    }
    // Fetched only after the process has ended; on a false return the caller's variable stays
    // untouched.
    if (exitCode) GetExitCodeProcess(info_.hProcess, exitCode);
    return true;
}

::testing::AssertionResult QuorvialProcess::EndsAsAClose(DWORD timeoutMs) {
    DWORD exitCode = 1;
    if (!WaitForExit(timeoutMs, &exitCode)) {
        return ::testing::AssertionFailure() << "still running after " << timeoutMs << " ms";
    }
    if (exitCode != 0) return ::testing::AssertionFailure() << "ended with exit code " << exitCode;
    return ::testing::AssertionSuccess();
}

std::vector<HWND> QuorvialProcess::TopLevelWindows() const {
    WindowSearch search{info_.dwProcessId, {}};
    EnumWindows(CollectProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND QuorvialProcess::MainWindow() const {
    for (HWND window : TopLevelWindows()) {
        if (ClassOf(window) == kFormClass) return window;
    }
    return nullptr;
}

HWND QuorvialProcess::ApplicationWindow() const {
    for (HWND window : TopLevelWindows()) {
        if (ClassOf(window) == kApplicationClass) return window;
    }
    return nullptr;
}

HWND QuorvialProcess::TrayWindow() const {
    for (HWND window : TopLevelWindows()) {
        if (ClassOf(window) == kTrayWindowClass) return window;
    }
    return nullptr;
}

::testing::AssertionResult QuorvialProcess::WaitUntilSettled(DWORD timeoutMs) const {
    if (::testing::AssertionResult started = Started(); !started) return started;
    // The launch ends with the application minimized and both windows hidden.
    const auto settled = [&] {
        HWND main = MainWindow();
        HWND application = ApplicationWindow();
        return main && application && TrayWindow() && IsIconic(application) &&
               !IsWindowVisible(main) && !IsWindowVisible(application);
    };
    if (WaitFor(settled, timeoutMs)) return ::testing::AssertionSuccess();
    // Tells a process that ended from one that is merely slow; the windows are looked up again
    // below because they may have changed since the last poll.
    if (const std::string why = WhyNotRunning("quorvial.exe", info_.hProcess, 0); !why.empty()) {
        return ::testing::AssertionFailure() << why;
    }
    HWND main = MainWindow();
    HWND application = ApplicationWindow();
    return ::testing::AssertionFailure()
           << "not settled after " << timeoutMs << " ms: main window "
           << (main ? (IsWindowVisible(main) ? "visible" : "hidden") : "missing")
           << ", application window "
           << (application ? (IsIconic(application) ? "minimized" : "not minimized") : "missing")
           << (application && IsWindowVisible(application) ? " and visible" : "")
           << ", tray window " << (TrayWindow() ? "present" : "missing");
}

std::vector<HWND> QuorvialProcess::Children(const wchar_t* className) const {
    std::vector<HWND> children;
    HWND main = MainWindow();
    if (!main) return children;
    // Direct children only, which the system lists in the order of creation.
    for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassOf(child) == className) children.push_back(child);
    }
    return children;
}

// Index 0 is the watched program's path and 2 the interval; an index past the last field gives
// null.
HWND QuorvialProcess::Edit(int index) const {
    const std::vector<HWND> edits = Children(kEditClass);
    return index < static_cast<int>(edits.size()) ? edits[index] : nullptr;
}

HWND QuorvialProcess::Button(int index) const {
    const std::vector<HWND> buttons = Children(kButtonClass);
    return index < static_cast<int>(buttons.size()) ? buttons[index] : nullptr;
}

std::string QuorvialProcess::Text(HWND control) const {
    return WideToAnsi(RemoteWindowText(control));
}

void QuorvialProcess::SetText(HWND control, const std::string& text) const {
    const std::wstring wide = AnsiToWide(text);
    // Sent, so the text is in place before a click posted afterwards is handled.
    SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

void QuorvialProcess::Click(HWND button) const {
    // Posted: a click may open a modal box, which would hold a sent message.
    PostMessageW(button, BM_CLICK, 0, 0);
}

HWND QuorvialProcess::DialogWindow(const std::wstring& caption) const {
    for (HWND window : TopLevelWindows()) {
        if (IsCaptionedDialog(window, caption)) return window;
    }
    return nullptr;
}

HWND QuorvialProcess::MessageBoxWindow() const {
    return DialogWindow(kProductTitleW);
}

int QuorvialProcess::MessageBoxCount() const {
    const std::vector<HWND> windows = TopLevelWindows();
    return static_cast<int>(std::count_if(windows.begin(), windows.end(), [](HWND window) {
        return IsCaptionedDialog(window, kProductTitleW);
    }));
}

HWND QuorvialProcess::Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const DWORD thread = GetWindowThreadProcessId(MainWindow(), nullptr);
    // GetFocus would answer for the calling thread only. The thread is checked first because ID 0
    // would make GetGUIThreadInfo report the foreground thread, perhaps another program's.
    return thread && GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

std::wstring QuorvialProcess::MessageBoxText(HWND box) const {
    // The box's message is its static control that has text (the icon's has none).
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (_wcsicmp(ClassOf(child).c_str(), L"Static") != 0) continue;
        std::wstring text = RemoteWindowText(child);
        if (!text.empty()) return text;
    }
    return {};
}

std::wstring QuorvialProcess::ModulePath(const wchar_t* fileName) const {
    const ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, info_.dwProcessId));
    if (!snapshot) return {};
    MODULEENTRY32W entry;
    // Module32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32FirstW(snapshot.Get(), &entry); more;
         more = Module32NextW(snapshot.Get(), &entry)) {
        if (_wcsicmp(entry.szModule, fileName) == 0) return entry.szExePath;
    }
    return {};
}

void QuorvialProcess::Close() const {
    // Posted, so this returns before the program has reacted; callers wait for its exit or for a
    // box.
    if (HWND main = MainWindow()) PostMessageW(main, WM_CLOSE, 0, 0);
}

void QuorvialProcess::PostTrayDoubleClick() const {
    // Imitates the notification area's callback, which carries the mouse message in the last
    // parameter, so no real pointer is needed.
    PostMessageA(TrayWindow(), kTrayIconMessage, 0, WM_LBUTTONDBLCLK);
}

namespace {

// Ends helpers by name, whoever started them, so that leftovers do not distort a test's process
// counts.
void EndHelperPrograms() {
    for (const char* name : {kHealthyHelper, kHangableHelper, kWindowlessHelper}) {
        EndProcessesNamed(name);
    }
}

}  // namespace

void SandboxTest::SetUp() {
    EndHelperPrograms();
    ASSERT_TRUE(FileExists(sandbox.Exe())) << "quorvial.exe is built beside the tests";
}

void SandboxTest::TearDown() {
    // A QuorvialProcess local to the test body is already destroyed here, so no watcher remains to
    // start the helpers again.
    EndHelperPrograms();
}

// Drives the real quorvial.exe from outside, as an operator or the system
// would: a copy in a folder of its own (the settings file and the log go
// beside it), its windows found by process, its controls reached by messages.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "watch/logline.h"

// The log's messages for a start and a stop, as the program writes them.
inline std::string StartLine(const std::string& path) {
    return kStartMessage + path;
}
inline std::string StopLine(const std::string& imageName) {
    return kStopMessage + imageName;
}

// The class name of a window of any process; empty when there is no such window.
std::wstring ClassOf(HWND window);

// A folder with a copy of quorvial.exe, removed with everything in it. Its
// name may hold letters that the ANSI code page cannot spell: the ANSI forms
// of its paths are then not the folder's, and only the wide ones reach it.
class Sandbox {
public:
    // nameTag goes into the folder's name.
    explicit Sandbox(const std::wstring& nameTag = L"");
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    std::string Directory() const;
    std::string Path(const std::string& name) const { return Directory() + "\\" + name; }
    std::string Exe() const { return Path("quorvial.exe"); }
    std::string Ini() const { return Path("quorvial.ini"); }
    std::string Log() const { return Path("quorvial.log"); }
    const std::wstring& WideDirectory() const { return directory_; }
    std::wstring WideFile(const std::wstring& name) const { return directory_ + L"\\" + name; }

    void WriteSettings(const std::string& watched, const std::string& companion,
                       const std::string& interval) const;
    // The messages of the log's lines, in order (date and time cut off).
    std::vector<std::string> LogMessages() const;
    // Waits until the log holds at least count lines; false when it did not in time.
    bool WaitForLogLines(std::size_t count, DWORD timeoutMs) const;

private:
    std::wstring directory_;
};

// One run of quorvial.exe. Ends it when the object goes: by closing its
// window when it still has one, so its tray icon goes too, else by force.
class QuorvialProcess {
public:
    explicit QuorvialProcess(const Sandbox& sandbox, int showCommand = -1);
    ~QuorvialProcess();
    QuorvialProcess(const QuorvialProcess&) = delete;
    QuorvialProcess& operator=(const QuorvialProcess&) = delete;

    // Whether the process was created, and when not, why.
    ::testing::AssertionResult Started() const;
    DWORD Id() const { return info_.dwProcessId; }
    bool Running() const;
    // Waits for the process to end; false when it is still running then.
    bool WaitForExit(DWORD timeoutMs, DWORD* exitCode = nullptr);
    // Waits for the process to end as a close ends it, with exit code 0. A
    // crash on the way out ends it too, or, where the system shows its crash
    // dialog, keeps it running with no window at all.
    ::testing::AssertionResult EndsAsAClose(DWORD timeoutMs);

    // The main window and the application's window (which carries the
    // taskbar button); nullptr until they exist.
    HWND MainWindow() const;
    HWND ApplicationWindow() const;
    HWND TrayWindow() const;
    // Waits until the main window exists and the launch has hidden it; when
    // it does not in time, says what was there instead.
    ::testing::AssertionResult WaitUntilSettled(DWORD timeoutMs = 30000) const;

    // The form's controls, found by their classes in creation order.
    HWND Edit(int index) const;    // 0 watched, 1 companion, 2 interval
    HWND Button(int index) const;  // 0 Start, 1 Stop
    std::string Text(HWND control) const;
    void SetText(HWND control, const std::string& text) const;
    // A click as the button reports it to its window.
    void Click(HWND button) const;

    // A visible dialog of this process with the caption, or nullptr.
    HWND DialogWindow(const std::wstring& caption) const;
    // A message box of this process captioned with the title, or nullptr.
    HWND MessageBoxWindow() const;
    // How many such boxes are on the screen.
    int MessageBoxCount() const;
    // The window that has the keyboard focus in the program's GUI thread.
    HWND Focus() const;
    std::wstring MessageBoxText(HWND box) const;

    // The full path of the process's loaded module of that file name, or ""
    // when none is loaded.
    std::wstring ModulePath(const wchar_t* fileName) const;

    // Asks the main window to close, as its close button does.
    void Close() const;
    // What an operator's double click on the tray icon sends, posted as the
    // shell posts it.
    void PostTrayDoubleClick() const;

private:
    std::vector<HWND> TopLevelWindows() const;
    std::vector<HWND> Children(const wchar_t* className) const;

    PROCESS_INFORMATION info_{};
    DWORD startError_ = 0;
};

// Waits until condition() holds, polling; false when it never did in time.
template <typename Condition>
bool WaitFor(Condition condition, DWORD timeoutMs, DWORD pollMs = 50) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition()) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(pollMs);
    }
}

// A sandbox of its own for each test, with no helper program of another test
// left running before or after it.
class SandboxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Sandbox sandbox;
};

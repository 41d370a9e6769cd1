// The real quorvial.exe in a folder whose name the ANSI code page cannot
// spell, as C:\Users\Иван\Desktop\Quorvial is on a Western Windows: it finds,
// reads and writes its settings and its log there all the same, with the
// bytes it gives them in a folder of a plain name, and an error names the
// real file. CTest runs this once more under a Western code page (1252),
// where the Cyrillic letters of the folder have no ANSI spelling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/handle.h"
#include "tests/e2e/quorvial_process.h"
#include "tests/helpers/code_page.h"
#include "tests/helpers/files.h"
#include "tests/helpers/launch.h"
#include "watch/logline.h"

namespace {

constexpr DWORD kWaitMs = 10000;
// A check comes 10 seconds after the launch; the window settles before.
constexpr DWORD kFirstCheckWaitMs = 45000;
constexpr DWORD kExitWaitMs = 20000;
// A path with letters beyond ASCII, as ANSI text of the run's code page.
constexpr char kCompanion[] = "C:\\Caf\xe9 \xa9\\tool.exe";

// What one run of the program left, and what it showed.
struct Outcome {
    std::string watchedShown;
    std::vector<std::string> logMessages;
    std::wstring errorText;
    std::string settings;
};

// Launches the program with a watched program in its settings, lets the
// first check start it, stops the watch, types a companion, closes while
// the settings file cannot be written (an error), then closes for good.
Outcome RunIn(const Sandbox& sandbox) {
    Outcome outcome;
    EndProcessesNamed(kHealthyHelper);
    sandbox.WriteSettings(HelperPath(kHealthyHelper), "", "10");
    QuorvialProcess quorvial(sandbox);
    if (::testing::AssertionResult settled = quorvial.WaitUntilSettled(); !settled) {
        ADD_FAILURE() << settled.message();
        return outcome;
    }
    outcome.watchedShown = quorvial.Text(quorvial.Edit(0));
    EXPECT_TRUE(WaitFor([&] { return !sandbox.LogMessages().empty(); }, kFirstCheckWaitMs, 200))
        << "no line was logged";

    quorvial.PostTrayDoubleClick();
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(quorvial.MainWindow()) != FALSE; }, kWaitMs));
    quorvial.Click(quorvial.Button(1));
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(quorvial.Edit(1)) != FALSE; }, kWaitMs));
    quorvial.SetText(quorvial.Edit(1), kCompanion);

    {
        // A reader that lets nobody write: the save fails at its first key.
        const ScopedHandle lock(CreateFileW(sandbox.WideFile(L"quorvial.ini").c_str(), GENERIC_READ,
                                            FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_TRUE(lock);
        quorvial.Close();
        HWND box = nullptr;
        EXPECT_TRUE(
            WaitFor([&] { return (box = quorvial.MessageBoxWindow()) != nullptr; }, kWaitMs));
        if (box) {
            outcome.errorText = quorvial.MessageBoxText(box);
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(WaitFor([&] { return !quorvial.MessageBoxWindow(); }, kWaitMs));
        }
    }
    quorvial.Close();
    EXPECT_TRUE(quorvial.EndsAsAClose(kExitWaitMs))
        << "the close went through once the file could be written";
    outcome.logMessages = sandbox.LogMessages();
    outcome.settings = ReadFileBytes(sandbox.WideFile(L"quorvial.ini"));
    EndProcessesNamed(kHealthyHelper);
    return outcome;
}

TEST(FolderName, TheCodePageCannotSpellAndTheFilesAreFoundAndKeepTheirBytes) {
    ASSERT_EQ(GetACP(), CodePageOfTheRun());
    const std::string watched = HelperPath(kHealthyHelper);
    Outcome plain;
    {
        Sandbox sandbox;
        plain = RunIn(sandbox);
        EXPECT_EQ(plain.errorText,
                  L"Unable to write to " + sandbox.WideFile(L"quorvial.ini") + L".");
    }
    EXPECT_EQ(plain.watchedShown, watched);
    EXPECT_EQ(plain.logMessages, std::vector<std::string>{kStartMessage + watched});
    EXPECT_NE(plain.settings.find("Process2=" + std::string(kCompanion) + "\r\n"),
              std::string::npos)
        << plain.settings;

    Sandbox named(L"\u0418\u0432\u0430\u043d_");
    if (GetACP() == 1252) {
        ASSERT_NE(AnsiToWide(named.Directory()), named.WideDirectory())
            << "the Western code page spells the folder's name";
    }
    const Outcome outcome = RunIn(named);
    EXPECT_EQ(outcome.watchedShown, watched) << "the settings were read";
    EXPECT_EQ(outcome.logMessages, plain.logMessages);
    EXPECT_EQ(outcome.errorText, L"Unable to write to " + named.WideFile(L"quorvial.ini") + L".");
    EXPECT_EQ(outcome.settings, plain.settings);
}

}  // namespace

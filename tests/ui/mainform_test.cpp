// The program's main window itself, built as the program builds it: its
// layout and texts, its controls' settings, and the wiring of its handlers to
// the watch, the settings file, the file dialog and the application.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "base/handle.h"
#include "tests/gui/dialog_operator.h"
#include "tests/gui/fixture.h"
#include "tests/helpers/files.h"
#include "tests/helpers/launch.h"
#include "tests/helpers/window_texts.h"
#include "ui/testu.h"
#include "version.h"
#include "watch/cycle.h"

namespace {

constexpr DWORD kWaitMs = 10000;

// The shell stays out of these tests: removing a real icon costs Wine about
// two seconds, and what matters here is what the window asks of it.
struct ShellCall {
    DWORD message;
    HICON icon;
    std::string tip;
};
std::vector<ShellCall> g_shellCalls;

BOOL WINAPI RecordShellCall(DWORD message, PNOTIFYICONDATAA data) {
    g_shellCalls.push_back({message, data->hIcon, data->szTip});
    return TRUE;
}

// The helper programs are built one folder up, beside the other tests.
std::string HelperOneUp(const char* name) {
    const std::string relative = OwnDirectory() + "..\\" + name;
    char full[MAX_PATH] = {};
    GetFullPathNameA(relative.c_str(), MAX_PATH, full, nullptr);
    return full;
}

std::string WindowsDirectory() {
    char buffer[MAX_PATH] = {};
    GetWindowsDirectoryA(buffer, MAX_PATH);
    return buffer;
}

std::string SystemDirectory() {
    char buffer[MAX_PATH] = {};
    GetSystemDirectoryA(buffer, MAX_PATH);
    return buffer;
}

bool SamePath(const std::string& a, const std::string& b) {
    return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

bool Visible(HWND window) {
    return IsWindowVisible(window) != FALSE;
}

bool IconAlive(HICON icon) {
    ICONINFO info{};
    const bool alive = GetIconInfo(icon, &info) != FALSE;
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return alive;
}

// What a hook on the destruction of windows saw when the form's window went:
// whether the icons it shows were still alive then, and whether the tray
// icon had been removed already.
struct WindowEnd {
    HWND window = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    bool seen = false;
    bool iconsAlive = false;
    bool trayIconRemoved = false;
};
WindowEnd g_formEnd;

LRESULT CALLBACK WatchWindowEnd(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_DESTROYWND && reinterpret_cast<HWND>(wParam) == g_formEnd.window) {
        g_formEnd.seen = true;
        g_formEnd.iconsAlive = IconAlive(g_formEnd.icon) && IconAlive(g_formEnd.smallIcon);
        g_formEnd.trayIconRemoved =
            !g_shellCalls.empty() && g_shellCalls.back().message == static_cast<DWORD>(NIM_DELETE);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The test program sits in a folder of its own (see CMakeLists.txt), so the
// settings file and the log that the window places beside it are these
// tests' alone; each test starts and ends without them.
class MainFormTest : public GuiTest {
protected:
    MainFormTest() {
        app.SetTitle(kProductTitleW);
        g_shellCalls.clear();
        RemoveFiles();
        // A close or an end of the session in an earlier test of this
        // process held the watch for good.
        Hold = WatchHold::kNone;
    }
    ~MainFormTest() override {
        form.reset();
        RemoveFiles();
    }

    void SetUp() override {
        // The window keeps the program to one instance. Were another one
        // running in this Wine session, creating the window would end this
        // process with exit code 0, which would read as a pass.
        const HANDLE other = OpenFileMappingA(FILE_MAP_READ, FALSE, kInstanceName);
        if (other) CloseHandle(other);
        ASSERT_EQ(other, nullptr) << "another Quorvial runs in this Wine session";
    }

    static std::string Ini() { return OwnDirectory() + "quorvial.ini"; }
    static std::string Log() { return OwnDirectory() + "quorvial.log"; }
    static void RemoveFiles() {
        DeleteFileA(Ini().c_str());
        DeleteFileA(Log().c_str());
    }
    static void WriteSettings(const std::string& watched, const std::string& companion,
                              const std::string& interval) {
        WritePrivateProfileStringA("Process", "Process1", watched.c_str(), Ini().c_str());
        WritePrivateProfileStringA("Process", "Process2", companion.c_str(), Ini().c_str());
        WritePrivateProfileStringA("Process", "TestInterval", interval.c_str(), Ini().c_str());
    }
    static std::string Saved(const char* key) {
        char value[MAX_PATH] = {};
        GetPrivateProfileStringA("Process", key, "<missing>", value, MAX_PATH, Ini().c_str());
        return value;
    }

    // As the program's entry does: the window, then the application's main window.
    void Create() {
        form = std::make_unique<TQuorvialForm>();
        app.SetMainWindow(form->Handle());
    }
    // As the application's loop does: shows the window and runs until the
    // launch tick has passed, which minimizes the application.
    void Launch() {
        ShowWindow(app.Handle(), SW_SHOW);
        ShowWindow(form->Handle(), SW_SHOW);
        ASSERT_TRUE(
            PumpUntil([&] { return form->MainTimer->Interval() == kTickPeriodMs; }, kWaitMs));
        ASSERT_TRUE(app.Minimized());
    }
    // The window's tray icon follows its ten components.
    TTrayIcon* TrayIcon() const {
        return dynamic_cast<TTrayIcon*>(form->Components(form->ComponentCount() - 1));
    }
    // A double click on the tray icon, as the shell reports it.
    void BringBack() {
        SendMessageA(TrayIcon()->Handle(), kTrayIconMessage, 0, WM_LBUTTONDBLCLK);
        ASSERT_TRUE(Visible(form->Handle()));
    }
    void Launched() {
        Create();
        ASSERT_NO_FATAL_FAILURE(Launch());
        BringBack();
    }
    static void Click(TButton* button) { SendMessageW(button->Handle(), BM_CLICK, 0, 0); }
    HWND Arrows() const { return GetWindow(form->TimeIntEdit->Handle(), GW_CHILD); }
    std::vector<bool> FieldsEnabled() const {
        return {form->Proc1Edit->Enabled(), form->Proc2Edit->Enabled(),
                form->TimeIntEdit->Enabled(), IsWindowEnabled(Arrows()) != FALSE};
    }

    // Declared before the form, so that the form's last shell calls are
    // recorded too.
    decltype(TrayShellNotifyIcon)::Scope shell_ = TrayShellNotifyIcon.Replace(RecordShellCall);
    std::unique_ptr<TQuorvialForm> form;
};

TEST_F(MainFormTest, IsLaidOutAsDesignedAndStartsLaunching) {
    Create();
    ASSERT_EQ(ScreenTextHeight(form->Font()), TForm::kDesignTextHeight) << "no scaling expected";
    EXPECT_EQ(QuorvialForm, form.get());
    EXPECT_EQ(form->Left(), 477);
    EXPECT_EQ(form->Top(), 263);
    EXPECT_EQ(form->ClientWidth(), 425);
    EXPECT_EQ(form->ClientHeight(), 120);
    EXPECT_EQ(form->FontHeight(), -11);

    const Placement fields[] = {
        {"Proc1Edit", form->Proc1Edit->Handle(), {8, 24, 417, 45}},
        {"Proc2Edit", form->Proc2Edit->Handle(), {8, 64, 417, 85}},
        {"TimeIntEdit", form->TimeIntEdit->Handle(), {160, 88, 201, 110}},
        {"StartButton", form->StartButton->Handle(), {216, 88, 291, 113}},
        {"StopButton", form->StopButton->Handle(), {296, 88, 371, 113}},
    };
    for (const Placement& field : fields) ExpectPlaced(field);
    // The labels size themselves to their captions from their designed corner;
    // in the font the window was laid out with, that is the designed width.
    const struct {
        const char* name;
        TLabel* label;
        POINT corner;
        int designedWidth;
    } labels[] = {{"Proc1Label", form->Proc1Label, {8, 8}, kProc1LabelWidth},
                  {"Proc2Label", form->Proc2Label, {8, 48}, kProc2LabelWidth},
                  {"TimeIntLabel", form->TimeIntLabel, {8, 88}, kTimeIntLabelWidth}};
    for (const auto& l : labels) {
        const SIZE text = TextExtent(form->Font(), l.label->Caption());
        EXPECT_EQ(text.cx, l.designedWidth) << l.name;
        ExpectPlaced({l.name,
                      l.label->Handle(),
                      {l.corner.x, l.corner.y, l.corner.x + text.cx, l.corner.y + text.cy}});
    }

    // The launching state, until the first tick.
    EXPECT_TRUE(form->MainTimer->Enabled());
    EXPECT_EQ(form->MainTimer->Interval(), 10u);
    EXPECT_TRUE(form->StartButton->Enabled());
    EXPECT_FALSE(form->StopButton->Enabled());
    EXPECT_EQ(FieldsEnabled(), (std::vector<bool>{true, true, true, true}));
    EXPECT_FALSE(Visible(form->Handle()));
    EXPECT_FALSE(Visible(app.Handle())) << "the tray icon hides the taskbar button";

    // The window's picture is the program's icon, and the tray icon shows it
    // with the product title. The application's window, which carries the
    // taskbar button, has it too (read here in the process: Wine answers
    // WM_GETICON from another process with no icon for every window).
    ASSERT_NE(form->Icon()->Handle(), nullptr);
    const auto taskbarIcon =
        reinterpret_cast<HICON>(SendMessageW(app.Handle(), WM_GETICON, ICON_BIG, 0));
    EXPECT_NE(taskbarIcon, nullptr);
    // The small one is an image of its own (icon_size_test.cpp shows its size).
    const auto smallTaskbarIcon =
        reinterpret_cast<HICON>(SendMessageW(app.Handle(), WM_GETICON, ICON_SMALL, 0));
    EXPECT_NE(smallTaskbarIcon, nullptr);
    EXPECT_NE(smallTaskbarIcon, taskbarIcon);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(form->Handle(), WM_GETICON, ICON_BIG, 0)),
              form->Icon()->Handle());
    ASSERT_EQ(g_shellCalls.size(), 1u);
    EXPECT_EQ(g_shellCalls[0].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(g_shellCalls[0].tip, kProductTitle);
    EXPECT_NE(g_shellCalls[0].icon, nullptr);
}

TEST_F(MainFormTest, TheWindowGoesAfterTheTrayIconBeforeItsIconsAndTheGlobalWithIt) {
    Create();
    g_formEnd = {form->Handle(), form->Icon()->Handle(), form->SmallIcon()->Handle()};
    const HHOOK hook = SetWindowsHookExW(WH_CBT, WatchWindowEnd, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    form.reset();
    UnhookWindowsHookEx(hook);
    EXPECT_TRUE(g_formEnd.seen);
    EXPECT_TRUE(g_formEnd.iconsAlive) << "the window showed an icon already destroyed";
    EXPECT_TRUE(g_formEnd.trayIconRemoved) << "whoever saw the window go still found the icon";
    EXPECT_EQ(QuorvialForm, nullptr);
}

TEST_F(MainFormTest, TextsReadBackFromTheWindowsAsWritten) {
    Create();
    const struct {
        const char* name;
        HWND window;
        const wchar_t* text;
    } texts[] = {
        {"form", form->Handle(), kCaption},
        {"Proc1Label", form->Proc1Label->Handle(), kProc1Caption},
        {"Proc2Label", form->Proc2Label->Handle(), kProc2Caption},
        {"TimeIntLabel", form->TimeIntLabel->Handle(), kTimeIntCaption},
        {"StartButton", form->StartButton->Handle(), kStartCaption},
        {"StopButton", form->StopButton->Handle(), kStopCaption},
    };
    for (const auto& t : texts) EXPECT_EQ(WindowTextOf(t.window), t.text) << t.name;
}

TEST_F(MainFormTest, ComponentsAreOwnedInDesignOrderAndTabFollowsTheFields) {
    Create();
    const std::vector<TComponent*> expected = {
        form->Proc1Label, form->Proc2Label,     form->TimeIntLabel, form->Proc1Edit,
        form->Proc2Edit,  form->TimeIntEdit,    form->StartButton,  form->StopButton,
        form->MainTimer,  form->MainOpenDialog, TrayIcon(),
    };
    ASSERT_EQ(form->ComponentCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < form->ComponentCount(); ++i) {
        EXPECT_EQ(form->Components(i), expected[i]) << i;
        EXPECT_EQ(form->Components(i)->Owner(), form.get()) << i;
    }

    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(BringBack());
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == form->Proc1Edit->Handle(); }, kWaitMs));
    // The disabled Stop button is passed over, and the labels take no focus.
    const HWND order[] = {form->Proc2Edit->Handle(), form->TimeIntEdit->Handle(),
                          form->StartButton->Handle(), form->Proc1Edit->Handle()};
    for (HWND next : order) {
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
        EXPECT_TRUE(PumpUntil([&] { return GetFocus() == next; }, kWaitMs));
    }
}

TEST_F(MainFormTest, IntervalFieldTakesThreeCharactersAndKeepsToTheIntervalsBounds) {
    ASSERT_NO_FATAL_FAILURE(Launched());
    TSpinEdit& interval = *form->TimeIntEdit;
    interval.SetText("");
    for (wchar_t key : {L'1', L'2', L'3', L'4'}) SendMessageW(interval.Handle(), WM_CHAR, key, 1);
    EXPECT_EQ(interval.Text(), "123");

    const std::string min = std::to_string(kMinInterval);
    const std::string max = std::to_string(kMaxInterval);
    const struct {
        std::string text;
        WPARAM key;
        std::string after;
    } steps[] = {
        {max, VK_UP, max}, {min, VK_DOWN, min}, {"abc", VK_UP, std::to_string(kMinInterval + 1)}};
    for (const auto& s : steps) {
        interval.SetText(s.text);
        SendMessageW(interval.Handle(), WM_KEYDOWN, s.key, 1);
        EXPECT_EQ(interval.Text(), s.after) << s.text;
    }

    // Start takes the focus from the field before it reads the interval.
    form->Proc1Edit->SetText("C:\\Apps\\Tool.exe");
    const struct {
        const char* typed;
        std::string shown;
        int interval;
    } starts[] = {{"5", min, kMinInterval}, {"700", max, kMaxInterval}};
    for (const auto& s : starts) {
        SetFocus(interval.Handle());
        interval.SetText(s.typed);
        Click(form->StartButton);
        EXPECT_EQ(interval.Text(), s.shown) << s.typed;
        EXPECT_EQ(CheckInterval, s.interval) << s.typed;
        EXPECT_TRUE(form->MainTimer->Enabled()) << s.typed;
        Click(form->StopButton);
    }
    EXPECT_TRUE(app.errors.empty());
}

TEST_F(MainFormTest, StopEnablesTheFieldsAndTheSpinEditsArrowsAgain) {
    ASSERT_NO_FATAL_FAILURE(Launched());
    form->Proc1Edit->SetText("C:\\Apps\\Tool.exe");
    Click(form->StartButton);
    EXPECT_TRUE(form->MainTimer->Enabled());
    EXPECT_FALSE(form->StartButton->Enabled());
    EXPECT_TRUE(form->StopButton->Enabled());
    EXPECT_EQ(FieldsEnabled(), (std::vector<bool>{false, false, false, false}));

    Click(form->StopButton);
    EXPECT_FALSE(form->MainTimer->Enabled());
    EXPECT_TRUE(form->StartButton->Enabled());
    EXPECT_FALSE(form->StopButton->Enabled());
    EXPECT_EQ(FieldsEnabled(), (std::vector<bool>{true, true, true, true}));
}

TEST_F(MainFormTest, DoubleClickOnAPathChoosesIntoThatFieldFromItsFolder) {
    ASSERT_NO_FATAL_FAILURE(Launched());
    const std::string windows = WindowsDirectory();
    const std::string system = SystemDirectory();
    // The dialog lists executables, needs no existing file, and adds ".exe".
    EXPECT_EQ(form->MainOpenDialog->DefaultExt(), "exe");
    EXPECT_EQ(form->MainOpenDialog->Filter(), L"EXE Files (*.exe)|*.exe");
    EXPECT_EQ(form->MainOpenDialog->FilterIndex(), 1);
    EXPECT_EQ(form->MainOpenDialog->Title(), kDialogTitle);
    EXPECT_EQ(form->MainOpenDialog->Options(),
              static_cast<DWORD>(OFN_HIDEREADONLY | OFN_ENABLESIZING));

    const std::string proc1 = windows + "\\qv-first.exe";
    const std::string proc2 = system + "\\qv-second.exe";
    form->Proc1Edit->SetText(proc1);
    form->Proc2Edit->SetText(proc2);
    const struct {
        TEdit* edit;
        const wchar_t* shown;  // the dialog shows the field's name apart from its folder
        const wchar_t* typed;  // nullptr: the operator cancels
        std::string proc1;
        std::string proc2;
    } cases[] = {
        // The bare name is found in the field's own folder, which differs per field.
        {form->Proc1Edit, L"qv-first.exe", L"notepad", windows + "\\notepad.exe", proc2},
        {form->Proc2Edit, L"qv-second.exe", L"notepad", windows + "\\notepad.exe",
         system + "\\notepad.exe"},
        {form->Proc1Edit, L"notepad.exe", nullptr, windows + "\\notepad.exe",
         system + "\\notepad.exe"},
    };
    for (const auto& c : cases) {
        const std::string before = c.edit->Text();
        DialogOperator op(kDialogTitle, form->Handle(), c.typed);
        PostMessageW(c.edit->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 4));
        PostMessageW(c.edit->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        ASSERT_TRUE(PumpUntil([&] { return op.found; }, kWaitMs)) << before;
        PumpFor(100);
        EXPECT_EQ(op.owner, app.Handle());
        EXPECT_FALSE(op.formEnabled);
        EXPECT_EQ(lstrcmpiW(op.fileNameShown.c_str(), c.shown), 0) << c.shown;
        EXPECT_EQ(op.fileTypeShown, L"EXE Files (*.exe)");
        EXPECT_FALSE(op.readOnlyBoxShown);
        EXPECT_TRUE(SamePath(form->Proc1Edit->Text(), c.proc1)) << form->Proc1Edit->Text();
        EXPECT_TRUE(SamePath(form->Proc2Edit->Text(), c.proc2)) << form->Proc2Edit->Text();
        EXPECT_TRUE(IsWindowEnabled(form->Handle()));
    }
}

// What the operator leaves in the fields, and what the settings file then
// keeps of the interval: its minimum when it is no number.
struct FieldCase {
    const char* watched;
    const char* companion;
    const char* interval;
    const char* saved;
};
const FieldCase kFieldCases[] = {
    {"C:\\Apps\\Watched.exe", "D:\\Other\\Companion.exe", "45", "45"},
    {"Watched.exe", "", "", "10"},
    {"", "Companion.exe", "700", "700"},
    {"C:\\Apps\\Watched.exe", "C:\\Apps\\Companion.exe", "$1F", "31"},
};

void FillFields(TQuorvialForm& form, const FieldCase& c) {
    form.Proc1Edit->SetText(c.watched);
    form.Proc2Edit->SetText(c.companion);
    form.TimeIntEdit->SetText(c.interval);
}

TEST_F(MainFormTest, ClosingSavesEachFieldUnderItsKey) {
    Create();
    EXPECT_EQ(IniFileName, WidePath(Ini()));
    EXPECT_EQ(LogFileName, WidePath(Log()));
    EXPECT_EQ(form->Proc1Edit->Text(), "");
    EXPECT_EQ(form->Proc2Edit->Text(), "");
    EXPECT_EQ(form->TimeIntEdit->Text(), std::to_string(kDefaultInterval));

    for (const FieldCase& c : kFieldCases) {
        FillFields(*form, c);
        SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
        EXPECT_EQ(Saved("Process1"), c.watched) << c.watched;
        EXPECT_EQ(Saved("Process2"), c.companion) << c.companion;
        EXPECT_EQ(Saved("TestInterval"), c.saved) << c.interval;
        EXPECT_TRUE(app.Terminated());
    }
    EXPECT_TRUE(app.errors.empty());
}

// Windows' question whether the session may end, then its word that it does.
void EndTheSession(HWND window) {
    EXPECT_EQ(SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
}

TEST_F(MainFormTest, TheEndOfTheSessionSavesWhatClosingSaves) {
    Create();
    DWORD level = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetProcessShutdownParameters(&level, &flags));
    EXPECT_GT(level, 0x280u) << "asked before the programs it watches, which start at 0x280";

    for (const FieldCase& c : kFieldCases) {
        FillFields(*form, c);
        EndTheSession(form->Handle());
        const std::vector<std::string> atTheEnd = {Saved("Process1"), Saved("Process2"),
                                                   Saved("TestInterval")};
        RemoveFiles();
        SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
        const std::vector<std::string> atTheClose = {Saved("Process1"), Saved("Process2"),
                                                     Saved("TestInterval")};
        EXPECT_EQ(atTheEnd, atTheClose) << c.watched;
        EXPECT_EQ(atTheEnd, (std::vector<std::string>{c.watched, c.companion, c.saved}));
        RemoveFiles();
    }
    EXPECT_TRUE(app.errors.empty());
}

TEST_F(MainFormTest, ASaveThatFailsAtTheEndOfTheSessionIsALogLineAndNoBox) {
    Create();
    form->Proc1Edit->SetText("C:\\Apps\\Watched.exe");
    // Held open, the file cannot be written, as a read-only one cannot.
    const ScopedHandle lock(CreateFileA(Ini().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(lock);
    EndTheSession(form->Handle());
    EXPECT_TRUE(app.errors.empty()) << "nobody would answer a box";
    const std::vector<std::string> lines = Lines(ReadFileBytes(Log()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(MessageOf(lines[0]), "Unable to write to " + Ini());
    EXPECT_NE(lines[0].find(" **** Unable"), std::string::npos) << "the log's own line format";
}

TEST_F(MainFormTest, ClosingWhileWatchingSavesAndLeavesBothProgramsRunning) {
    ChildProcess watched(HelperOneUp(kHealthyHelper), "");
    ChildProcess companion(HelperOneUp(kWindowlessHelper), "");
    ASSERT_TRUE(watched.Ready()) << watched.Failure();
    ASSERT_TRUE(companion.Ready()) << companion.Failure();
    const std::string watchedPath = HelperOneUp(kHealthyHelper);
    const std::string companionPath = HelperOneUp(kWindowlessHelper);
    WriteSettings(watchedPath, companionPath, "10");

    Create();
    EXPECT_EQ(form->Proc1Edit->Text(), watchedPath);
    EXPECT_EQ(form->Proc2Edit->Text(), companionPath);
    EXPECT_EQ(form->TimeIntEdit->Text(), "10");
    // What the close saves must come from the fields, not from the file read.
    RemoveFiles();
    // A configured watch starts by itself at the launch tick.
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(form->MainTimer->Enabled());
    ASSERT_TRUE(form->StopButton->Enabled());

    SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(Saved("Process1"), watchedPath);
    EXPECT_EQ(Saved("Process2"), companionPath);
    EXPECT_EQ(Saved("TestInterval"), "10");
    form.reset();
    PumpFor(200);
    EXPECT_TRUE(watched.Running());
    EXPECT_TRUE(companion.Running());
}

TEST_F(MainFormTest, TheTaskbarButtonsMinimizeHidesBothWindowsAndItsRestoreShowsThem) {
    ASSERT_NO_FATAL_FAILURE(Launched());
    EXPECT_TRUE(Visible(app.Handle()));
    // The display's focus events follow the activation; they may move it yet.
    EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == form->Handle(); }, kWaitMs));

    SendMessageW(app.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(app.Minimized());
    EXPECT_FALSE(Visible(form->Handle()));
    EXPECT_FALSE(Visible(app.Handle()));

    SendMessageW(app.Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(app.Minimized());
    EXPECT_TRUE(Visible(form->Handle()));
    EXPECT_TRUE(Visible(app.Handle()));
}

}  // namespace

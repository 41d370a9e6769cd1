#include "ui/Trayicon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "gui/application.h"
#include "gui/timer.h"
#include "tests/gui/fixture.h"
#include "version.h"

namespace {

// Every shell call the component makes, recorded in front of the real shell.
struct ShellCall {
    DWORD message;
    TNotifyIconData data;
    bool accepted;
};
std::vector<ShellCall> g_shellCalls;
// Adds still to be refused, as a notification area that is not ready yet
// refuses them; the shell itself never hears of those.
int g_addsToRefuse = 0;
// Adds still to be reported as failed although the shell took them, as a
// busy shell may report them.
int g_addsToMisreport = 0;

BOOL WINAPI RecordShellCall(DWORD message, PNOTIFYICONDATAA data) {
    ShellCall call{message, {}, false};
    std::memcpy(&call.data, data, sizeof call.data);
    const bool refused = message == NIM_ADD && g_addsToRefuse > 0;
    if (refused) --g_addsToRefuse;
    BOOL result = refused ? FALSE : Shell_NotifyIconA(message, data);
    if (message == NIM_ADD && result && g_addsToMisreport > 0) {
        --g_addsToMisreport;
        result = FALSE;
    }
    call.accepted = result != FALSE;
    g_shellCalls.push_back(call);
    return result;
}

// Every message filter change the component asks for, likewise.
struct FilterCall {
    HWND window;
    UINT message;
    DWORD action;
    bool accepted;
};
std::vector<FilterCall> g_filterCalls;

BOOL WINAPI RecordFilterCall(HWND window, UINT message, DWORD action, PCHANGEFILTERSTRUCT info) {
    const BOOL result = ChangeWindowMessageFilterEx(window, message, action, info);
    g_filterCalls.push_back({window, message, action, result != FALSE});
    return result;
}

std::vector<DWORD> Messages() {
    std::vector<DWORD> messages;
    for (const ShellCall& call : g_shellCalls) messages.push_back(call.message);
    return messages;
}

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Asks the shell itself, not the component, whether it holds the icon of
// window: modifying an icon that is not there fails.
bool ShellHasIcon(HWND window) {
    TNotifyIconData probe{};
    probe.cbSize = sizeof probe;
    probe.Wnd = window;
    return Shell_NotifyIconA(NIM_MODIFY, reinterpret_cast<PNOTIFYICONDATAA>(&probe)) != FALSE;
}

HICON NewIcon() {
    return CopyIcon(LoadIconA(nullptr, IDI_APPLICATION));
}

class TrayIconTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(application_.Handle(), nullptr) << "no display?";
        g_shellCalls.clear();
        g_filterCalls.clear();
        g_addsToRefuse = 0;
        g_addsToMisreport = 0;
    }

    HWND AppWindow() const { return application_.Handle(); }

    TApplication application_;
    decltype(TrayShellNotifyIcon)::Scope shell_ = TrayShellNotifyIcon.Replace(RecordShellCall);
    decltype(TrayChangeMessageFilter)::Scope filter_ =
        TrayChangeMessageFilter.Replace(RecordFilterCall);
};

TEST_F(TrayIconTest, RecordHasTheFirstLayoutAndCutsToolTips) {
    TIcon picture;
    picture.SetHandle(NewIcon());
    TTrayIcon icon(nullptr);
    icon.SetIcon(&picture);

    const std::string long70(70, 'x');
    struct Case {
        std::string value;
        std::size_t kept;
    };
    for (const Case& c :
         {Case{"", 0}, Case{kProductTitle, std::strlen(kProductTitle)},
          Case{std::string(62, 'a'), 62}, Case{std::string(63, 'b'), 62}, Case{long70, 62}}) {
        SCOPED_TRACE(c.value.size());
        icon.SetToolTip(c.value);
        EXPECT_EQ(icon.ToolTip(), c.value.substr(0, c.kept));
        const TNotifyIconData& data = icon.NotifyData();
        EXPECT_EQ(data.cbSize, sizeof(TNotifyIconData));
        EXPECT_EQ(data.Wnd, icon.Handle());
        EXPECT_EQ(data.uID, 0u);
        // The shell reads the callback, the icon and the tip only where their
        // flag says so, and no test can read the tip back from the shell.
        EXPECT_EQ(data.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
        EXPECT_EQ(data.uCallbackMessage, kTrayIconMessage) << "the message the window answers";
        EXPECT_EQ(data.hIcon, icon.Icon()->Handle());
        EXPECT_EQ(std::string(data.szTip), icon.ToolTip());
    }
    ASSERT_NE(icon.Handle(), nullptr);
    EXPECT_NE(icon.Icon()->Handle(), picture.Handle()) << "the component keeps its own copy";
    // Nothing was shown, so nothing went to the shell.
    EXPECT_TRUE(g_shellCalls.empty());
}

TEST_F(TrayIconTest, ShowsChangesAndRemovesTheIcon) {
    TIcon first, second;
    first.SetHandle(NewIcon());
    second.SetHandle(NewIcon());
    TTrayIcon icon(nullptr);
    icon.SetIcon(&first);
    icon.SetToolTip(kProductTitle);
    ASSERT_TRUE(g_shellCalls.empty());

    icon.SetActive(true);
    icon.SetActive(true);
    ASSERT_EQ(Messages(), std::vector<DWORD>{NIM_ADD});
    EXPECT_TRUE(g_shellCalls[0].accepted);
    EXPECT_STREQ(g_shellCalls[0].data.szTip, kProductTitle);
    EXPECT_EQ(g_shellCalls[0].data.hIcon, icon.Icon()->Handle());
    EXPECT_TRUE(ShellHasIcon(icon.Handle()));

    icon.SetToolTip("Watching");
    icon.SetIcon(&second);
    icon.SetIcon(icon.Icon());  // its own picture: nothing to do
    icon.SetIcon(nullptr);
    ASSERT_EQ(Messages(), (std::vector<DWORD>{NIM_ADD, NIM_MODIFY, NIM_MODIFY, NIM_MODIFY}));
    for (const ShellCall& call : g_shellCalls) EXPECT_TRUE(call.accepted);
    EXPECT_STREQ(g_shellCalls[1].data.szTip, "Watching");
    EXPECT_NE(g_shellCalls[2].data.hIcon, nullptr);
    EXPECT_NE(g_shellCalls[2].data.hIcon, g_shellCalls[0].data.hIcon);
    EXPECT_EQ(g_shellCalls[3].data.hIcon, nullptr);
    EXPECT_STREQ(g_shellCalls[3].data.szTip, "Watching");

    icon.SetActive(false);
    icon.SetActive(false);
    ASSERT_EQ(g_shellCalls.size(), 5u);
    EXPECT_EQ(g_shellCalls[4].message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_TRUE(g_shellCalls[4].accepted);
    EXPECT_FALSE(ShellHasIcon(icon.Handle()));

    // Inactive again: changes only refill the record.
    icon.SetToolTip("Stopped");
    icon.SetIcon(&first);
    EXPECT_EQ(g_shellCalls.size(), 5u);
}

TEST_F(TrayIconTest, EmptyToolTipIsAppliedAgainAndDestructionRemovesTheIcon) {
    auto icon = std::make_unique<TTrayIcon>(nullptr);
    const HWND window = icon->Handle();
    icon->SetActive(true);
    EXPECT_EQ(Messages(), std::vector<DWORD>{NIM_ADD});
    Pump();  // the posted 0x402
    ASSERT_EQ(Messages(), (std::vector<DWORD>{NIM_ADD, NIM_MODIFY}));
    EXPECT_TRUE(g_shellCalls[1].accepted);
    EXPECT_STREQ(g_shellCalls[1].data.szTip, "");

    icon.reset();
    ASSERT_EQ(Messages(), (std::vector<DWORD>{NIM_ADD, NIM_MODIFY, NIM_DELETE}));
    EXPECT_TRUE(g_shellCalls[2].accepted);
    EXPECT_FALSE(ShellHasIcon(window));
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(TrayIconTest, ShowAppShowsOrHidesTheApplicationWindowEveryTime) {
    ShowWindow(AppWindow(), SW_SHOW);
    TTrayIcon icon(nullptr);
    EXPECT_FALSE(IsWindowVisible(AppWindow())) << "the constructor hides it at once";

    // Each hide costs about 2 s under Wine without a window manager: few of them.
    ShowWindow(AppWindow(), SW_SHOW);
    icon.Loaded();
    EXPECT_FALSE(IsWindowVisible(AppWindow()))
        << "Loaded applies ShowApp again, although it did not change";

    icon.SetShowApp(true);
    EXPECT_TRUE(IsWindowVisible(AppWindow()));
    icon.Loaded();
    EXPECT_TRUE(IsWindowVisible(AppWindow()));
    icon.SetShowApp(false);
    EXPECT_FALSE(IsWindowVisible(AppWindow()));
    EXPECT_TRUE(g_shellCalls.empty());
}

TEST_F(TrayIconTest, DesignModeShowsTheIconThroughShowDesigningOnly) {
    TComponent form(nullptr);
    form.SetDesigning(true);
    ShowWindow(AppWindow(), SW_SHOW);
    auto icon = std::make_unique<TTrayIcon>(&form);
    ASSERT_TRUE(icon->Designing());
    icon->SetShowApp(false);
    icon->Loaded();
    EXPECT_TRUE(IsWindowVisible(AppWindow())) << "the designer never touches the application";
    EXPECT_FALSE(icon->ShowApp());

    icon->SetActive(true);
    EXPECT_TRUE(icon->Active());
    icon->SetToolTip("not shown yet");
    EXPECT_TRUE(g_shellCalls.empty());

    icon->SetShowDesigning(true);
    icon->SetShowDesigning(true);
    icon->SetToolTip("Designer");
    ASSERT_EQ(Messages(), (std::vector<DWORD>{NIM_ADD, NIM_MODIFY}));
    EXPECT_TRUE(g_shellCalls[0].accepted);
    EXPECT_TRUE(g_shellCalls[1].accepted);

    icon.reset();
    ASSERT_EQ(Messages(), (std::vector<DWORD>{NIM_ADD, NIM_MODIFY, NIM_DELETE}));
    EXPECT_TRUE(g_shellCalls[2].accepted);

    // Outside the designer the writer does nothing at all.
    TTrayIcon running(nullptr);
    running.SetShowDesigning(true);
    EXPECT_FALSE(running.ShowDesigning());
    EXPECT_EQ(g_shellCalls.size(), 3u);
}

TEST_F(TrayIconTest, ShellCallbacksRaiseTheirEvents) {
    TTrayIcon icon(nullptr);
    std::vector<std::string> events;
    icon.OnClick = [&](TComponent* sender) {
        EXPECT_EQ(sender, &icon);
        events.push_back("click");
    };
    icon.OnDblClick = [&](TComponent* sender) {
        EXPECT_EQ(sender, &icon);
        events.push_back("dblclick");
    };
    // What the shell reports for a double click, with moves and the other button.
    for (const UINT mouse : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                             WM_LBUTTONUP, WM_RBUTTONDOWN, WM_MBUTTONUP, WM_LBUTTONUP}) {
        PostMessageA(icon.Handle(), kTrayIconMessage, 0, mouse);
    }
    Pump();
    EXPECT_EQ(events, (std::vector<std::string>{"click", "dblclick", "click", "click"}));

    for (const UINT mouse : {WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONUP, WM_MOUSEMOVE}) {
        EXPECT_EQ(SendMessageA(icon.Handle(), kTrayIconMessage, 0, mouse), 0);
    }
    EXPECT_EQ(SendMessageA(icon.Handle(), kApplyToolTipMessage, 0, 0), 0);
    // Everything else is the default window procedure's.
    SendMessageA(icon.Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("abc"));
    EXPECT_EQ(SendMessageA(icon.Handle(), WM_GETTEXTLENGTH, 0, 0), 3);
    EXPECT_TRUE(g_shellCalls.empty());
}

BOOL CALLBACK NoteShownMenu(HWND window, LPARAM found) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::strcmp(name, "#32768") == 0 && IsWindowVisible(window)) {
        *reinterpret_cast<bool*>(found) = true;
    }
    return TRUE;
}

// Whether a menu of this thread is on screen ("#32768" is the system's menu class).
bool MenuOnScreen() {
    bool found = false;
    EnumThreadWindows(GetCurrentThreadId(), NoteShownMenu, reinterpret_cast<LPARAM>(&found));
    return found;
}

TEST_F(TrayIconTest, RightClickWithoutMenuTouchesNothing) {
    TTrayIcon icon(nullptr);
    const HWND other = CreateWindowExA(0, "STATIC", "front", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50,
                                       nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    SetForegroundWindow(other);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == other; }, 5000));
    SetCursorPos(123, 45);

    PostMessageA(icon.Handle(), kTrayIconMessage, 0, WM_RBUTTONUP);
    Pump();
    EXPECT_EQ(GetForegroundWindow(), other);
    EXPECT_FALSE(MenuOnScreen());

    std::vector<std::string> events;
    icon.OnRightClick = [&](TComponent* sender, TMouseButton button, TShiftState shift, int x,
                            int y) {
        EXPECT_EQ(sender, &icon);
        EXPECT_EQ(button, TMouseButton::mbRight);
        EXPECT_EQ(shift, 0u);
        EXPECT_EQ(x, 123);
        EXPECT_EQ(y, 45);
        events.push_back("right");
    };
    PostMessageA(icon.Handle(), kTrayIconMessage, 0, WM_RBUTTONDOWN);
    PostMessageA(icon.Handle(), kTrayIconMessage, 0, WM_RBUTTONUP);
    Pump();
    EXPECT_EQ(events, std::vector<std::string>{"right"});
    EXPECT_EQ(GetForegroundWindow(), other);
    DestroyWindow(other);
}

// Runs inside the menu's modal loop: notes the menu on screen and closes it,
// by keys that choose its second item or by cancelling.
struct MenuCloser {
    static MenuCloser* current;
    bool choose = false;
    int ticks = 0;
    std::vector<std::string>* events = nullptr;
    HWND foreground = nullptr;

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        MenuCloser& self = *current;
        // Give up after about 5 s so that a broken menu cannot hang the test.
        if (++self.ticks > 100) EndMenu();
        if (!MenuOnScreen() || self.foreground) return;
        self.foreground = GetForegroundWindow();
        self.events->push_back("menu");
        if (!self.choose) {
            EndMenu();
            return;
        }
        const HWND target = GetForegroundWindow();
        for (const WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN}) {
            PostMessageA(target, WM_KEYDOWN, key, 0);
            PostMessageA(target, WM_KEYUP, key, 0);
        }
    }
};
MenuCloser* MenuCloser::current = nullptr;

TEST_F(TrayIconTest, RightClickOpensTheMenuThenReports) {
    TTrayIcon icon(nullptr);
    TPopupMenu menu(nullptr, application_.Handle());
    std::vector<std::string> events;
    menu.Add("One", [&](TComponent*) { events.push_back("One"); });
    menu.Add("Two", [&](TComponent* sender) {
        EXPECT_EQ(sender, &menu);
        events.push_back("Two");
    });
    icon.PopupMenu = &menu;
    icon.OnRightClick = [&](TComponent*, TMouseButton, TShiftState, int x, int y) {
        EXPECT_FALSE(MenuOnScreen()) << "the menu is closed first";
        EXPECT_EQ(x, 300);
        EXPECT_EQ(y, 200);
        events.push_back("right");
    };

    for (const bool choose : {true, false}) {
        SCOPED_TRACE(choose ? "choose" : "cancel");
        events.clear();
        MenuCloser closer;
        closer.choose = choose;
        closer.events = &events;
        MenuCloser::current = &closer;
        SetCursorPos(300, 200);
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, MenuCloser::Tick);
        PostMessageA(icon.Handle(), kTrayIconMessage, 0, WM_RBUTTONUP);
        Pump();
        KillTimer(nullptr, timer);
        MenuCloser::current = nullptr;
        EXPECT_EQ(closer.foreground, AppWindow()) << "the application is in front for the menu";
        EXPECT_EQ(events, choose ? (std::vector<std::string>{"menu", "Two", "right"})
                                 : (std::vector<std::string>{"menu", "right"}));
    }
}

TEST_F(TrayIconTest, LetsOnlyTaskbarCreatedThroughToEachHiddenWindowOnce) {
    const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    ASSERT_NE(taskbarCreated, 0u);
    TTrayIcon first(nullptr), second(nullptr);
    ASSERT_NE(first.Handle(), second.Handle());
    // Nothing after construction opens the filter again or any further.
    first.SetActive(true);
    first.SetToolTip(kProductTitle);
    second.IDMessage = "$$$QUORVIAL_FILTER_TEST$$$";
    second.Loaded();

    ASSERT_EQ(g_filterCalls.size(), 2u);
    const HWND windows[] = {first.Handle(), second.Handle()};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_filterCalls[i].window, windows[i]);
        EXPECT_EQ(g_filterCalls[i].message, taskbarCreated);
        EXPECT_EQ(g_filterCalls[i].action, static_cast<DWORD>(MSGFLT_ALLOW));
        EXPECT_TRUE(g_filterCalls[i].accepted);
    }
}

TEST_F(TrayIconTest, TaskbarCreatedBringsTheIconBack) {
    TIcon picture;
    picture.SetHandle(NewIcon());
    TTrayIcon shown(nullptr), inactive(nullptr);
    shown.SetIcon(&picture);
    shown.SetToolTip(kProductTitle);
    shown.SetActive(true);
    // In the designer Active alone shows nothing, so there is nothing to bring back.
    TComponent form(nullptr);
    form.SetDesigning(true);
    TTrayIcon designed(&form);
    designed.SetActive(true);
    ASSERT_EQ(Messages(), std::vector<DWORD>{NIM_ADD});

    // The shell restarts: the icon is gone without a word to its owner.
    ASSERT_TRUE(Shell_NotifyIconA(
        NIM_DELETE,
        reinterpret_cast<PNOTIFYICONDATAA>(const_cast<TNotifyIconData*>(&shown.NotifyData()))));
    ASSERT_FALSE(ShellHasIcon(shown.Handle()));

    // Wine never announces a new taskbar; announce it the way the shell does.
    PostMessageA(HWND_BROADCAST, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    Pump();
    ASSERT_EQ(Messages(), (std::vector<DWORD>{NIM_ADD, NIM_ADD}));
    EXPECT_TRUE(g_shellCalls[1].accepted);
    EXPECT_EQ(g_shellCalls[1].data.Wnd, shown.Handle());
    EXPECT_STREQ(g_shellCalls[1].data.szTip, kProductTitle);
    EXPECT_EQ(g_shellCalls[1].data.hIcon, shown.Icon()->Handle());
    EXPECT_TRUE(ShellHasIcon(shown.Handle()));
}

TEST_F(TrayIconTest, HandsTheShellItsPictureAtTheSmallIconSize) {
    TIcon large;
    large.SetHandle(CopyIcon(LoadIconA(nullptr, IDI_APPLICATION)));
    ASSERT_EQ(IconSize(large.Handle()).cx, GetSystemMetrics(SM_CXICON));
    TTrayIcon icon(nullptr);
    icon.SetIcon(&large);
    icon.SetActive(true);
    ASSERT_EQ(Messages(), std::vector<DWORD>{NIM_ADD});
    const SIZE handed = IconSize(g_shellCalls[0].data.hIcon);
    EXPECT_EQ(handed.cx, GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(handed.cy, GetSystemMetrics(SM_CYSMICON));
}

// What the shell is expected to answer a call.
enum class Answer { kRefused, kTaken, kEither };

struct ExpectedCall {
    DWORD message;
    Answer answer;
};

// A refused add is tried again on a timer, and each retry first asks
// whether the shell holds the icon after all. Each row is a shell that
// answers one way, with every call it is expected to hear: a pause of
// several retry periods after them shows that no further call comes.
TEST_F(TrayIconTest, ARefusedAddIsTriedAgainUntilTheShellHoldsTheIconOrItIsNotWanted) {
    struct Case {
        const char* name;
        int addsToRefuse;
        int addsToMisreport;
        // The icon is let go once this many calls were made; 0: kept.
        std::size_t letGoAfter;
        std::vector<ExpectedCall> calls;
    };
    const ExpectedCall refusedAdd{NIM_ADD, Answer::kRefused};
    const ExpectedCall notThere{NIM_MODIFY, Answer::kRefused};
    const Case cases[] = {
        {"refused twice, then taken",
         2,
         0,
         0,
         {refusedAdd, notThere, refusedAdd, notThere, {NIM_ADD, Answer::kTaken}}},
        // A busy shell can report an add as failed and show the icon all the
        // same; a further add would then be refused for an icon already there.
        {"reported as failed but taken", 0, 1, 0, {refusedAdd, {NIM_MODIFY, Answer::kTaken}}},
        {"let go while refused",
         1000,
         0,
         3,
         {refusedAdd, notThere, refusedAdd, {NIM_DELETE, Answer::kEither}}},
    };
    TIcon picture;
    picture.SetHandle(NewIcon());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_shellCalls.clear();
        g_addsToRefuse = c.addsToRefuse;
        g_addsToMisreport = c.addsToMisreport;
        TTrayIcon icon(nullptr);
        icon.SetIcon(&picture);
        icon.SetToolTip(kProductTitle);
        icon.OnDblClick = [&](TComponent*) { ShowWindow(AppWindow(), SW_SHOWNORMAL); };
        ASSERT_FALSE(IsWindowVisible(AppWindow()));

        icon.SetActive(true);
        const std::size_t before = c.letGoAfter ? c.letGoAfter : c.calls.size();
        ASSERT_TRUE(PumpUntil([&] { return g_shellCalls.size() >= before; }, 30 * kAddRetryMs));
        if (c.letGoAfter) icon.SetActive(false);
        PumpFor(3 * kAddRetryMs);

        ASSERT_EQ(g_shellCalls.size(), c.calls.size());
        for (std::size_t i = 0; i < c.calls.size(); ++i) {
            SCOPED_TRACE(i);
            const ShellCall& call = g_shellCalls[i];
            EXPECT_EQ(call.message, c.calls[i].message);
            if (c.calls[i].answer != Answer::kEither) {
                EXPECT_EQ(call.accepted, c.calls[i].answer == Answer::kTaken);
            }
            EXPECT_STREQ(call.data.szTip, kProductTitle);
            EXPECT_EQ(call.data.hIcon, icon.Icon()->Handle());
        }
        const bool wanted = c.letGoAfter == 0;
        EXPECT_EQ(ShellHasIcon(icon.Handle()), wanted);
        if (!wanted) continue;
        // And the icon brings the hidden application back.
        PostMessageA(icon.Handle(), kTrayIconMessage, 0, WM_LBUTTONDBLCLK);
        Pump();
        EXPECT_TRUE(IsWindowVisible(AppWindow()));
    }
}

// Without its retry timer a refused icon would never be offered again, and a
// hidden program would have nothing to bring it back: the refusal is shown,
// by the icon's maker when the icon is first wanted, by the error box later.
TEST_F(TrayIconTest, ARetryTimerThatTheSystemRefusesFailsLoudly) {
    std::vector<std::wstring> boxes;
    const auto box = ApplicationMessageBox.Replace([&](HWND, LPCWSTR text, LPCWSTR, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    TTrayIcon icon(nullptr);
    icon.SetToolTip(kProductTitle);
    const auto refused =
        WindowSetTimer.Replace([&](HWND window, UINT_PTR id, UINT ms, TIMERPROC f) -> UINT_PTR {
            if (window == icon.Handle()) return 0;
            return WindowSetTimer.Real(window, id, ms, f);
        });
    constexpr char kRefusal[] = "Cannot start the tray icon's retry timer";
    g_addsToRefuse = 2;
    try {
        icon.SetActive(true);
        ADD_FAILURE() << "no error";
    } catch (const ESystemRefused& e) {
        EXPECT_EQ(std::string(e.what()).rfind(kRefusal, 0), 0u) << e.what();
    }
    EXPECT_EQ(Messages(), std::vector<DWORD>{NIM_ADD});

    // A new taskbar that refuses the icon again, while the program runs.
    PostMessageA(icon.Handle(), RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    Pump();
    EXPECT_EQ(Messages(), (std::vector<DWORD>{NIM_ADD, NIM_ADD}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind(std::wstring(kRefusal, kRefusal + sizeof kRefusal - 1), 0), 0u);
}

}  // namespace

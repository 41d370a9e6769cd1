#include <gtest/gtest.h>

#include "fixture.h"
#include "gui/timer.h"
#include "layer_form.h"

namespace {

class SpinEditTest : public GuiTest {
protected:
    void Type(wchar_t key) { SendMessageW(spin.Handle(), WM_CHAR, key, 1); }
    void Press(WPARAM key) { SendMessageW(spin.Handle(), WM_KEYDOWN, key, 1); }
    std::wstring Shown() { return WindowTextOf(spin.Handle()); }
    void ShowForm() {
        app.SetMainWindow(form.Handle());
        ShowWindow(form.Handle(), SW_SHOW);
        SetActiveWindow(form.Handle());
    }
    HWND Arrows() { return GetWindow(spin.Handle(), GW_CHILD); }
    // A point in the upper (up) or lower (down) arrow, in the arrows' client coordinates.
    POINT ArrowPoint(bool up) {
        RECT client{};
        GetClientRect(Arrows(), &client);
        return {client.right / 2, up ? client.bottom / 4 : client.bottom * 3 / 4};
    }
    void ClickArrow(bool up) {
        const POINT at = ArrowPoint(up);
        PostMessageW(Arrows(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        PostMessageW(Arrows(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        PumpFor(50);
    }

    LayerForm form;
    TSpinEdit& spin = *form.CountEdit;
    // Dropped characters, counted instead of sounded.
    int beeps = 0;
    decltype(SpinEditMessageBeep)::Scope beep_ = SpinEditMessageBeep.Replace([this](UINT) {
        ++beeps;
        return TRUE;
    });
};

wchar_t LocaleDecimalSeparator() {
    wchar_t separator[4] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 4);
    return separator[0];
}

}  // namespace

TEST_F(SpinEditTest, OnlyCharactersThatCanBePartOfANumberAreTyped) {
    const wchar_t separator = LocaleDecimalSeparator();
    const wchar_t otherSeparator = separator == L'.' ? L',' : L'.';
    const struct {
        wchar_t key;
        bool accepted;
    } cases[] = {
        {L'0', true},      {L'7', true},   {L'9', true},  {L'+', true},  {L'-', true},
        {separator, true}, {L'a', false},  {L'Z', false}, {L' ', false}, {otherSeparator, false},
        {L'$', false},     {L'\r', false}, {L'я', false},
    };
    for (const auto& c : cases) {
        spin.SetText("");
        beeps = 0;
        Type(c.key);
        EXPECT_EQ(Shown(), c.accepted ? std::wstring(1, c.key) : L"") << int(c.key);
        EXPECT_EQ(beeps, c.accepted ? 0 : 1) << int(c.key);
    }
    // Control characters other than Enter pass to the edit: backspace edits.
    spin.SetText("12");
    SendMessageW(spin.Handle(), EM_SETSEL, 2, 2);
    beeps = 0;
    Type(L'\b');
    EXPECT_EQ(Shown(), L"1");
    Type(L'\x01');
    EXPECT_EQ(beeps, 0);
}

TEST_F(SpinEditTest, AtMostMaxLengthCharactersAreTyped) {
    ASSERT_EQ(spin.MaxLength(), 4);
    spin.SetText("");
    for (wchar_t key : {L'1', L'2', L'3', L'4', L'5'}) Type(key);
    EXPECT_EQ(Shown(), L"1234");
    EXPECT_EQ(beeps, 0);
}

TEST_F(SpinEditTest, PastedTextIsNotFilteredButHeldToMaxLength) {
    ASSERT_TRUE(OpenClipboard(form.Handle()));
    EmptyClipboard();
    const wchar_t text[] = L"ab5def";
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    memcpy(GlobalLock(memory), text, sizeof text);
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();

    spin.SetText("");
    SendMessageW(spin.Handle(), WM_PASTE, 0, 0);
    EXPECT_EQ(Shown(), L"ab5d");
    EXPECT_EQ(beeps, 0);
}

TEST_F(SpinEditTest, UpAndDownKeysStepByOneWithinTheRange) {
    const struct {
        const char* text;
        WPARAM key;
        const char* after;
    } cases[] = {
        {"20", VK_UP, "21"},
        {"21", VK_DOWN, "20"},
        {"20", VK_DOWN, "20"},
        {"249", VK_UP, "250"},
        {"250", VK_UP, "250"},
        {"5", VK_UP, "20"},
        {"700", VK_DOWN, "250"},
        {"$1F", VK_UP, "32"},
        // Not a number: counted from the minimum.
        {"abc", VK_UP, "21"},
        {"", VK_UP, "21"},
        {"-", VK_DOWN, "20"},
    };
    for (const auto& c : cases) {
        spin.SetText(c.text);
        Press(c.key);
        EXPECT_EQ(spin.Text(), c.after) << c.text << (c.key == VK_UP ? " up" : " down");
    }
    // Through the application's loop, whose dialog navigation leaves arrows to the edit.
    ShowForm();
    SetFocus(spin.Handle());
    spin.SetText("42");
    PostMessageW(spin.Handle(), WM_KEYDOWN, VK_UP, 1);
    EXPECT_TRUE(PumpUntil([&] { return spin.Text() == "43"; }, 2000));
}

TEST_F(SpinEditTest, EnterBeepsAndIsDroppedThroughTheApplicationsLoop) {
    ShowForm();
    int clicks = 0;
    form.OkButton->OnClick = [&](TComponent*) { ++clicks; };
    SetFocus(spin.Handle());
    spin.SetText("12");
    PostMessageW(spin.Handle(), WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_TRUE(PumpUntil([&] { return beeps == 1; }, 2000));
    EXPECT_EQ(spin.Text(), "12");
    EXPECT_EQ(clicks, 0);
}

TEST_F(SpinEditTest, ArrowButtonsStepAndPutTheFocusIntoTheField) {
    ShowForm();
    SetFocus(form.NameEdit->Handle());
    spin.SetText("20");
    ClickArrow(true);
    EXPECT_EQ(spin.Text(), "21");
    EXPECT_EQ(GetFocus(), spin.Handle());
    ClickArrow(false);
    EXPECT_EQ(spin.Text(), "20");
    ClickArrow(false);
    EXPECT_EQ(spin.Text(), "20");
    spin.SetText("abc");
    ClickArrow(true);
    EXPECT_EQ(spin.Text(), "21");
    spin.SetText("250");
    ClickArrow(true);
    EXPECT_EQ(spin.Text(), "250");
}

TEST_F(SpinEditTest, HoldingAnArrowRepeatsTheStepAfterADelayThenAtAFasterPeriod) {
    ShowForm();
    PumpFor(300);  // real cursor positions need the mapped window
    POINT at = ArrowPoint(true);
    POINT screen = at;
    ClientToScreen(Arrows(), &screen);
    SetCursorPos(screen.x, screen.y);
    spin.SetText("20");

    std::vector<DWORD> steps;   // ms after the press at which the value changed
    std::vector<UINT> periods;  // what each (re)arming of the repeat asked for
    const auto timer = WindowSetTimer.Replace([&](HWND window, UINT_PTR id, UINT ms, TIMERPROC f) {
        if (window == Arrows()) periods.push_back(ms);
        return WindowSetTimer.Real(window, id, ms, f);
    });
    const DWORD pressed = GetTickCount();
    // Sent, so that it is handled before any timer can fire: the press itself
    // steps, which a time bound on a busy machine could not tell apart.
    SendMessageW(Arrows(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(spin.Text(), "21") << "the press itself steps";
    std::string last = "20";
    PumpUntil(
        [&] {
            const std::string now = spin.Text();
            if (now != last) steps.push_back(GetTickCount() - pressed);
            last = now;
            return steps.size() >= 5;
        },
        5000);
    PostMessageW(Arrows(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    PumpFor(50);
    const std::string released = spin.Text();
    PumpFor(300);

    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(released, spin.Text());  // no step once the button is up
    // A step is seen a little after its timer fires, later on a slow
    // machine, so the gap after a late one looks short: each step is bounded
    // from the press, where no timer can come early.
    constexpr DWORD kTolerance = 20;
    for (std::size_t i = 1; i < steps.size(); ++i) {
        const DWORD earliest = TSpinEdit::kRepeatDelayMs + (i - 1) * TSpinEdit::kRepeatPeriodMs;
        EXPECT_GE(steps[i], earliest - kTolerance) << i;
    }
    // After the delay the steps come at the faster period. Read from what
    // the timer was asked for: on a slow machine the gaps between seen steps
    // grow, so a bound on them fails there without a fault.
    ASSERT_GE(periods.size(), 4u);
    EXPECT_EQ(periods[0], TSpinEdit::kRepeatDelayMs);
    for (std::size_t i = 1; i < periods.size(); ++i) {
        EXPECT_EQ(periods[i], TSpinEdit::kRepeatPeriodMs) << i;
    }
}

TEST_F(SpinEditTest, LeavingForAnotherControlBringsANumberIntoRange) {
    ShowForm();
    const struct {
        const char* text;
        const char* after;
    } cases[] = {
        {"5", "20"},
        {"700", "250"},
        {"-3", "20"},
        {"60", "60"},
        {"020", "020"},
        // Not numbers: left as they are.
        {"abc", "abc"},
        {"", ""},
        {"-", "-"},
        {"1.5", "1.5"},
    };
    for (const auto& c : cases) {
        SetFocus(spin.Handle());
        spin.SetText(c.text);
        SetFocus(form.PathEdit->Handle());
        EXPECT_EQ(spin.Text(), c.after) << c.text;
    }
    // A click on a button takes the focus before the click is handled.
    std::string seen;
    form.OkButton->OnClick = [&](TComponent*) { seen = spin.Text(); };
    SetFocus(spin.Handle());
    spin.SetText("5");
    SendMessageW(form.OkButton->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(seen, "20");
}

TEST_F(SpinEditTest, DeactivatingHidingOrClosingTheWindowIsNotLeavingTheField) {
    ShowForm();
    SetFocus(spin.Handle());
    spin.SetText("5");

    // Another window of the application becomes active.
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40,
                                 nullptr, nullptr, nullptr, nullptr);
    SetActiveWindow(other);
    EXPECT_NE(GetFocus(), spin.Handle());
    EXPECT_EQ(spin.Text(), "5");
    // Active again, the form gives the focus back to the field; leaving it
    // for another control now counts.
    SetActiveWindow(form.Handle());
    EXPECT_EQ(GetFocus(), spin.Handle());
    EXPECT_EQ(spin.Text(), "5");
    SetFocus(form.NameEdit->Handle());
    EXPECT_EQ(spin.Text(), "20");
    DestroyWindow(other);

    SetFocus(spin.Handle());
    spin.SetText("700");
    ShowWindow(form.Handle(), SW_HIDE);
    EXPECT_EQ(spin.Text(), "700");

    // Closing: what the close handler reads is the text as it stands.
    ShowWindow(form.Handle(), SW_SHOW);
    SetActiveWindow(form.Handle());
    EXPECT_EQ(GetFocus(), spin.Handle());
    spin.SetText("3");
    std::string atClose;
    form.OnClose = [&](TComponent*, TCloseAction&) { atClose = spin.Text(); };
    SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(atClose, "3");
    EXPECT_EQ(spin.Text(), "3");
}

TEST_F(SpinEditTest, ValueReadsTheTextOrTheMinimumAndSettingItBringsItIntoRange) {
    const struct {
        const char* text;
        int value;
    } reads[] = {
        {"77", 77},  {"5", 5}, {"700", 700}, {" 42", 42}, {"$1F", 31},
        {"abc", 20}, {"", 20}, {"-", 20},    {"1.5", 20},
    };
    for (const auto& r : reads) {
        spin.SetText(r.text);
        EXPECT_EQ(spin.Value(), r.value) << r.text;
    }
    const struct {
        int value;
        const char* text;
    } writes[] = {{77, "77"}, {5, "20"}, {1000, "250"}, {-2147483647 - 1, "20"}, {250, "250"}};
    for (const auto& w : writes) {
        spin.SetValue(w.value);
        EXPECT_EQ(spin.Text(), w.text) << w.value;
    }
}

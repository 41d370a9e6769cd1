#include <gtest/gtest.h>

#include "fixture.h"

namespace {

// A real double click through the system's input queue at a window's centre.
void DoubleClickAt(HWND window) {
    RECT bounds{};
    GetWindowRect(window, &bounds);
    SetCursorPos((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    INPUT clicks[4] = {};
    const DWORD flags[4] = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN,
                            MOUSEEVENTF_LEFTUP};
    for (int i = 0; i < 4; ++i) {
        clicks[i].type = INPUT_MOUSE;
        clicks[i].mi.dwFlags = flags[i];
    }
    SendInput(4, clicks, sizeof(INPUT));
}

}  // namespace

TEST_F(GuiTest, ALabelFollowsItsCaptionInSizeButKeepsItsPlace) {
    SampleForm form;
    const RECT before = BoundsInParent(form.Proc2Label->Handle());
    form.Proc2Label->SetCaption(L"Короче:");
    const RECT after = BoundsInParent(form.Proc2Label->Handle());
    EXPECT_EQ(WindowTextOf(form.Proc2Label->Handle()), L"Короче:");
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_LT(after.right - after.left, (before.right - before.left) / 2);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    EXPECT_EQ(form.Proc2Label->Width(), after.right - after.left);
}

TEST_F(GuiTest, EditTextIsAnsiOutsideAndWideInTheWindow) {
    SampleForm form;
    // A letter of the ANSI code page above 127 (é in 1252, й in 1251).
    const std::string path = "C:\\Tools\\\xE9.exe";
    form.Proc1Edit->SetText(path);
    wchar_t expected[16] = {};
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, expected, 16);
    EXPECT_EQ(WindowTextOf(form.Proc1Edit->Handle()), expected);
    EXPECT_EQ(form.Proc1Edit->Text(), path);
}

TEST_F(GuiTest, DoubleClickOnAnEnabledEditRaisesItsEvent) {
    SampleForm form;
    ShowWindow(form.Handle(), SW_SHOW);
    // Real input finds the window only once the display has mapped it.
    PumpFor(300);
    std::vector<TComponent*> senders;
    form.Proc1Edit->OnDblClick = [&](TComponent* sender) { senders.push_back(sender); };
    form.Proc2Edit->OnDblClick = [&](TComponent* sender) { senders.push_back(sender); };

    // The edit captures the mouse on a double click until the button is up.
    PostMessageW(form.Proc2Edit->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageW(form.Proc2Edit->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    EXPECT_TRUE(PumpUntil([&] { return senders.size() == 1; }, 2000));

    // Through the mouse: the system makes the double click from two clicks.
    DoubleClickAt(form.Proc1Edit->Handle());
    EXPECT_TRUE(PumpUntil([&] { return senders.size() == 2; }, 2000));
    // A disabled edit gets no mouse input at all.
    form.Proc1Edit->SetEnabled(false);
    PumpFor(600);  // past the double-click time, so the next clicks start afresh
    DoubleClickAt(form.Proc1Edit->Handle());
    PumpFor(500);
    EXPECT_EQ(senders, (std::vector<TComponent*>{form.Proc2Edit, form.Proc1Edit}));
}

TEST_F(GuiTest, AButtonClickRaisesItsEventAndEnterOnAFocusedButtonClicksIt) {
    SampleForm form;
    app.SetMainWindow(form.Handle());
    ShowWindow(form.Handle(), SW_SHOW);
    std::vector<TComponent*> clicks;
    form.StartButton->OnClick = [&](TComponent* sender) { clicks.push_back(sender); };
    form.StopButton->OnClick = [&](TComponent* sender) { clicks.push_back(sender); };

    SendMessageW(form.StartButton->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, std::vector<TComponent*>{form.StartButton});

    form.StopButton->SetEnabled(true);
    SetFocus(form.StopButton->Handle());
    PostMessageW(form.StopButton->Handle(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(PumpUntil([&] { return clicks.size() == 2; }, 2000));
    EXPECT_EQ(clicks.back(), form.StopButton);
    // Enter in an edit clicks nothing.
    SetFocus(form.Proc1Edit->Handle());
    PostMessageW(form.Proc1Edit->Handle(), WM_KEYDOWN, VK_RETURN, 0);
    PumpFor(300);
    EXPECT_EQ(clicks.size(), 2u);
}

#include <gtest/gtest.h>

#include "fixture.h"
#include "layer_form.h"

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
    LayerForm form;
    const RECT before = BoundsInParent(form.PathLabel->Handle());
    form.PathLabel->SetCaption(L"Короче:");
    const RECT after = BoundsInParent(form.PathLabel->Handle());
    EXPECT_EQ(WindowTextOf(form.PathLabel->Handle()), L"Короче:");
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_LT(after.right - after.left, (before.right - before.left) / 2);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    EXPECT_EQ(form.PathLabel->Width(), after.right - after.left);
}

TEST_F(GuiTest, EditTextIsAnsiOutsideAndWideInTheWindow) {
    LayerForm form;
    // A letter of the ANSI code page above 127 (é in 1252, й in 1251).
    const std::string path = "C:\\Tools\\\xE9.exe";
    form.NameEdit->SetText(path);
    wchar_t expected[16] = {};
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, expected, 16);
    EXPECT_EQ(WindowTextOf(form.NameEdit->Handle()), expected);
    EXPECT_EQ(form.NameEdit->Text(), path);
}

TEST_F(GuiTest, DoubleClickOnAnEnabledEditRaisesItsEvent) {
    LayerForm form;
    ShowWindow(form.Handle(), SW_SHOW);
    // Real input finds the window only once the display has mapped it.
    PumpFor(300);
    std::vector<TComponent*> senders;
    form.NameEdit->OnDblClick = [&](TComponent* sender) { senders.push_back(sender); };
    form.PathEdit->OnDblClick = [&](TComponent* sender) { senders.push_back(sender); };

    // The edit captures the mouse on a double click until the button is up.
    PostMessageW(form.PathEdit->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageW(form.PathEdit->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    EXPECT_TRUE(PumpUntil([&] { return senders.size() == 1; }, 2000));

    // Through the mouse: the system makes the double click from two clicks.
    DoubleClickAt(form.NameEdit->Handle());
    EXPECT_TRUE(PumpUntil([&] { return senders.size() == 2; }, 2000));
    // A disabled edit gets no mouse input at all.
    form.NameEdit->SetEnabled(false);
    PumpFor(600);  // past the double-click time, so the next clicks start afresh
    DoubleClickAt(form.NameEdit->Handle());
    PumpFor(500);
    EXPECT_EQ(senders, (std::vector<TComponent*>{form.PathEdit, form.NameEdit}));
}

TEST_F(GuiTest, AButtonClickRaisesItsEventAndEnterOnAFocusedButtonClicksIt) {
    LayerForm form;
    app.SetMainWindow(form.Handle());
    ShowWindow(form.Handle(), SW_SHOW);
    std::vector<TComponent*> clicks;
    form.OkButton->OnClick = [&](TComponent* sender) { clicks.push_back(sender); };
    form.CancelButton->OnClick = [&](TComponent* sender) { clicks.push_back(sender); };

    SendMessageW(form.OkButton->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, std::vector<TComponent*>{form.OkButton});

    SetFocus(form.CancelButton->Handle());
    PostMessageW(form.CancelButton->Handle(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(PumpUntil([&] { return clicks.size() == 2; }, 2000));
    EXPECT_EQ(clicks.back(), form.CancelButton);
    // Enter in an edit clicks nothing.
    SetFocus(form.NameEdit->Handle());
    PostMessageW(form.NameEdit->Handle(), WM_KEYDOWN, VK_RETURN, 0);
    PumpFor(300);
    EXPECT_EQ(clicks.size(), 2u);
}

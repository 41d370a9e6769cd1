/*
 * Checks that a hidden window passes its method the messages that reach it while it lives, but
 * none from its creation or destruction. The method logs message numbers in heard, which outlives
 * the window so that it can still be read after the destructor has run.
 */
#include "gui/hiddenwindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

TEST(HiddenWindow, MethodHearsTheFinishedWindowOnly) {
    std::vector<UINT> heard;
    HWND window = nullptr;
    {
        HiddenWindow hidden([&](TMessage& message) {
            heard.push_back(message.Msg);
            // Echoes both parameters, so 40 and 2 must come back as 42.
            message.Result = message.Msg == WM_USER ? message.WParam + message.LParam : 0;
        });
        window = hidden.Handle();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(heard.empty()) << "creation messages go to the default procedure";
        EXPECT_FALSE(IsWindowUnicode(window));
        EXPECT_FALSE(IsWindowVisible(window));
        EXPECT_EQ(GetAncestor(window, GA_PARENT), GetDesktopWindow()) << "top-level";

        EXPECT_EQ(SendMessageA(window, WM_USER, 40, 2), 42);
        // Broadcasts reach it, as they reach top-level windows only.
        const UINT announced = RegisterWindowMessageA("QuorvialHiddenWindowTest");
        PostMessageA(HWND_BROADCAST, announced, 0, 0);
        Pump();
        EXPECT_EQ(heard, (std::vector<UINT>{WM_USER, announced}));
        // Emptied last, so anything found after the block came from destruction.
        heard.clear();
    }
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(heard.empty()) << "destruction messages go to the default procedure";
}

}  // namespace

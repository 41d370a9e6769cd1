// A hidden top-level window whose messages go to a method of some object: the
// non-visual components' way of hearing from the system. It is top-level, not
// message-only, because broadcasts (HWND_BROADCAST, the shell's
// "TaskbarCreated") reach top-level windows alone.
#pragma once

#include <windows.h>

#include <functional>

#include "gui/window.h"

// One message as the receiving method sees it; the method sets Result.
struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

using TWndMethod = std::function<void(TMessage& message)>;

class HiddenWindow : private WindowHandler {
public:
    // The window's class is ANSI, so whatever the method leaves to
    // DefWindowProcA is processed with ANSI text. Throws ESystemRefused when
    // the system refuses the window: the component that hears through it
    // would be deaf.
    explicit HiddenWindow(TWndMethod method);
    ~HiddenWindow() override;
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

    using WindowHandler::Handle;

private:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    TWndMethod method_;
    // The method hears only from the finished window: during creation and
    // destruction its owner may not hold the handle yet, or any more.
    bool attached_ = false;
    OwnedWindow window_{*this};
};

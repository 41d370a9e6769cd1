/*
 * Creates an invisible window and passes its messages to the given method as a TMessage, whose
 * Result becomes the answer.
 */
#include "gui/hiddenwindow.h"

#include <utility>

namespace {

constexpr wchar_t kHiddenWindowClass[] = L"QuorvialHiddenWindow";

}  // namespace

HiddenWindow::HiddenWindow(TWndMethod method) : method_(std::move(method)) {
    WindowClass windowClass{kHiddenWindowClass};
    windowClass.ansi = true;
    RequireWindow(CreateHandlerWindow(windowClass, this, WS_EX_TOOLWINDOW, L"", WS_POPUP, 0, 0, 0,
                                      0, nullptr),
                  "hidden");
    attached_ = true;
}

HiddenWindow::~HiddenWindow() {
    // Cleared before window_ is destroyed, so the messages of its destruction go to DefWindowProcA
    // and not to the method.
    attached_ = false;
}

LRESULT HiddenWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!attached_ || !method_) return DefWindowProcA(window, message, wParam, lParam);
    TMessage record{message, wParam, lParam, 0};
    method_(record);
    return record.Result;
}

/*
 * Turns system timers into OnTimer calls through a message-only window. Setters and the
 * constructor go through Restart, which replaces the running timer; its WM_TIMER messages then
 * reach HandleMessage.
 */
#include "gui/timer.h"

#include <string>

Replaceable<UINT_PTR(HWND, UINT_PTR, UINT, TIMERPROC)> WindowSetTimer(SetTimer);

void StartWindowTimer(HWND window, UINT_PTR id, UINT periodMs, const char* what) {
    // The null callback makes ticks arrive as WM_TIMER at the window's own procedure.
    if (!WindowSetTimer(window, id, periodMs, nullptr)) {
        ThrowSystemRefused(std::string("Cannot start the ") + what);
    }
}

namespace {

constexpr wchar_t kTimerClass[] = L"QuorvialTimer";
constexpr UINT_PTR kTimerId = 1;

}  // namespace

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    // A message-only window: it receives WM_TIMER and is never seen.
    RequireWindow(CreateHandlerWindow({kTimerClass}, this, 0, L"", 0, 0, 0, 0, 0, HWND_MESSAGE),
                  "timer");
    Restart();
}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool enabled) {
    // Setting the same state leaves the current period running.
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Restart();
}

void TTimer::SetInterval(unsigned intervalMs) {
    if (intervalMs == interval_) return;
    interval_ = intervalMs;
    Restart();
}

void TTimer::Restart() {
    if (!Handle()) return;
    KillTimer(Handle(), kTimerId);
    // An interval of 0 stops the ticks but leaves enabled_ true, so a later SetInterval(500)
    // starts them again.
    if (!enabled_ || interval_ == 0) return;
    // Disabled until the system gives the timer: enabling it again tries again.
    enabled_ = false;
    StartWindowTimer(Handle(), kTimerId, interval_, "timer");
    enabled_ = true;
}

LRESULT TTimer::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kTimerId) {
        // HandlerWindowProc catches what a handler throws, so later ticks still come.
        if (OnTimer) OnTimer(this);
        return 0;
    }
    return DefaultWindowProc(window, message, wParam, lParam);
}

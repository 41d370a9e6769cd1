// A timer component: OnTimer is raised on the GUI thread every Interval
// milliseconds while it is enabled. Changing the interval or enabling it
// again starts a new full period. A timer that the system refuses leaves it
// disabled and throws ESystemRefused, as StartWindowTimer says.
#pragma once

#include <windows.h>

#include "base/replaceable.h"
#include "gui/component.h"
#include "gui/window.h"

// How every timer of the program's windows is asked of the system
// (SetTimer), so that tests can read the periods asked for and refuse one.
extern Replaceable<UINT_PTR(HWND window, UINT_PTR id, UINT periodMs, TIMERPROC callback)>
    WindowSetTimer;

// Starts the timer id of window, or starts its period afresh. The program
// has no timer whose loss it could hide: a watch that never ticks would
// pass for a running one, a tray icon that is never offered again leaves a
// hidden program with nothing to bring it back, and an arrow that stops
// repeating looks like a broken field. So a refused timer throws
// ESystemRefused, naming what, as a refused window does.
void StartWindowTimer(HWND window, UINT_PTR id, UINT periodMs, const char* what);

class TTimer : public TComponent, private WindowHandler {
public:
    static constexpr unsigned kDefaultIntervalMs = 1000;

    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned intervalMs);

    TNotifyEvent OnTimer;

private:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void Restart();

    bool enabled_ = true;
    unsigned interval_ = kDefaultIntervalMs;
    // Its timer goes with it.
    OwnedWindow window_{*this};
};

// A timer component: OnTimer is raised on the GUI thread every Interval
// milliseconds while it is enabled. Changing the interval or enabling it
// again starts a new full period. A timer that the system refuses leaves it
// disabled and throws ESystemRefused: a watch that never ticks must not pass
// for a running one.
#pragma once

#include <windows.h>

#include "gui/component.h"
#include "gui/window.h"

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

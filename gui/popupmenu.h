// A context menu: captions with click handlers, opened at a screen point.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "gui/component.h"

struct TMenuItem {
    std::string Caption;  // ANSI text
    TNotifyEvent OnClick;
};

class TPopupMenu : public TComponent {
public:
    // ownerWindow owns the menu while it is open.
    TPopupMenu(TComponent* owner, HWND ownerWindow)
        : TComponent(owner), ownerWindow_(ownerWindow) {}

    TMenuItem& Add(std::string caption, TNotifyEvent onClick = {});

    // Shows the menu at screen point x, y and returns when it has closed,
    // after the chosen item's OnClick has run. A menu closes on a click
    // elsewhere only while its owner is the foreground window: callers bring
    // the owner window to the front first. Without an owner, no menu opens.
    void Popup(int x, int y);

private:
    HWND ownerWindow_;
    std::vector<TMenuItem> items_;
};

// Modality to the whole application: a dialog or box disables only its
// owner, the application's window, but no other window of the program may
// take input while it is up either.
#pragma once

#include <windows.h>

#include <vector>

// While it lives, every visible, enabled top-level window of this thread
// except owner (which the dialog disables itself) is disabled. When it goes,
// they are enabled again and the window that was active is activated again,
// which gives its focused control the focus back.
class ApplicationModality {
public:
    explicit ApplicationModality(HWND owner);
    ~ApplicationModality();
    ApplicationModality(const ApplicationModality&) = delete;
    ApplicationModality& operator=(const ApplicationModality&) = delete;

private:
    static BOOL CALLBACK Disable(HWND window, LPARAM self);

    HWND owner_;
    HWND active_;
    std::vector<HWND> windows_;
};

// Modality to the whole application: a dialog or box disables only its
// owner, but no other window of the program may take input while it is up
// either. And which window owns it: Windows disables the owner itself, and
// when the box or dialog closes it enables the owner again and hands it the
// activation; an owner that was already disabled (by an outer box or
// dialog) would pass the activation on to another program.
#pragma once

#include <windows.h>

#include <vector>

// One top-level window of the program's thread as the choices below see it.
struct TopLevelWindow {
    HWND window = nullptr;
    HWND owner = nullptr;
    bool visible = false;
    bool enabled = false;
};

// What the choice of an owner looks at. CurrentModalScene gathers it from
// the system; tests make it up to try every nesting.
struct ModalScene {
    // The thread's active window; null while another program is in front or
    // the program is hidden in the notification area.
    HWND active = nullptr;
    HWND application = nullptr;
    HWND mainWindow = nullptr;
    std::vector<TopLevelWindow> windows;
};

ModalScene CurrentModalScene(HWND application, HWND mainWindow);

// The owner of a box or dialog raised now: the program's window that is
// active (the main window, an open dialog, a box), else the window on top
// of the main window's modal windows, else the application's window.
HWND ChooseModalOwner(const ModalScene& scene);

// The owner of the open dialog raised now: over a box or another dialog,
// that window; else, as designed, the application's window.
HWND ChooseDialogOwner(const ModalScene& scene);

// The window that takes the activation when window is brought to the front:
// window itself, unless a box or dialog it owns has disabled it; then the
// one on top that takes input.
HWND ChooseActivationTarget(const ModalScene& scene, HWND window);

// While it lives, every enabled top-level window of this thread except owner
// (which the dialog disables itself) is disabled: the visible ones, and the
// application's window and the main window even while hidden in the
// notification area, since a restore shows them while the box is still up.
// When it goes, they are enabled again and the window that was active is
// activated again, which gives its focused control the focus back.
class ApplicationModality {
public:
    ApplicationModality(HWND owner, const ModalScene& scene);
    ~ApplicationModality();
    ApplicationModality(const ApplicationModality&) = delete;
    ApplicationModality& operator=(const ApplicationModality&) = delete;

private:
    HWND active_;
    std::vector<HWND> windows_;
};

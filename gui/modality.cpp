#include "gui/modality.h"

#include <algorithm>

namespace {

const TopLevelWindow* Find(const ModalScene& scene, HWND window) {
    if (!window) return nullptr;
    const auto found = std::find_if(scene.windows.begin(), scene.windows.end(),
                                    [&](const TopLevelWindow& w) { return w.window == window; });
    return found == scene.windows.end() ? nullptr : &*found;
}

bool OwnedBy(const ModalScene& scene, const TopLevelWindow& window, HWND owner) {
    // Every chain of the program's windows ends at a window without owner.
    for (HWND next = window.owner; next;) {
        if (next == owner) return true;
        const TopLevelWindow* up = Find(scene, next);
        next = up ? up->owner : nullptr;
    }
    return false;
}

// The window of the program that stands for window in front of the operator:
// window itself while it takes input, visible or hidden; when a box or
// dialog disabled it, the visible window that takes input and is owned by it
// or by the application's window (which owns the main window and the open
// dialog), which is the innermost box or dialog. Null when window is not one
// of the scene's or nothing takes input above it.
HWND TopOf(const ModalScene& scene, HWND window) {
    const TopLevelWindow* start = Find(scene, window);
    if (!start) return nullptr;
    if (start->enabled) return window;
    for (const TopLevelWindow& w : scene.windows) {
        if (!w.visible || !w.enabled) continue;
        if (OwnedBy(scene, w, window) || OwnedBy(scene, w, scene.application)) return w.window;
    }
    return nullptr;
}

BOOL CALLBACK Collect(HWND window, LPARAM scene) {
    reinterpret_cast<ModalScene*>(scene)->windows.push_back({window, GetWindow(window, GW_OWNER),
                                                             IsWindowVisible(window) != FALSE,
                                                             IsWindowEnabled(window) != FALSE});
    return TRUE;
}

}  // namespace

ModalScene CurrentModalScene(HWND application, HWND mainWindow) {
    ModalScene scene;
    scene.active = GetActiveWindow();
    scene.application = application;
    scene.mainWindow = mainWindow;
    EnumThreadWindows(GetCurrentThreadId(), Collect, reinterpret_cast<LPARAM>(&scene));
    return scene;
}

HWND ChooseModalOwner(const ModalScene& scene) {
    const TopLevelWindow* active = Find(scene, scene.active);
    // The application's window is a zero-sized button on the taskbar: a box
    // it owned could come up behind the main window.
    if (active && active->visible && active->enabled && active->window != scene.application) {
        return active->window;
    }
    if (HWND top = TopOf(scene, scene.mainWindow)) return top;
    return scene.application;
}

HWND ChooseDialogOwner(const ModalScene& scene) {
    const HWND owner = ChooseModalOwner(scene);
    // A box or dialog is the one window whose owner is disabled while it
    // takes input: it disabled that owner itself.
    const TopLevelWindow* chosen = Find(scene, owner);
    const TopLevelWindow* above = chosen ? Find(scene, chosen->owner) : nullptr;
    return above && !above->enabled ? owner : scene.application;
}

HWND ChooseActivationTarget(const ModalScene& scene, HWND window) {
    const HWND top = TopOf(scene, window);
    return top ? top : window;
}

ApplicationModality::ApplicationModality(HWND owner, const ModalScene& scene)
    : active_(scene.active) {
    for (const TopLevelWindow& w : scene.windows) {
        const bool program = w.window == scene.application || w.window == scene.mainWindow;
        if (w.window == owner || !w.enabled || !(w.visible || program)) continue;
        EnableWindow(w.window, FALSE);
        windows_.push_back(w.window);
    }
}

ApplicationModality::~ApplicationModality() {
    for (HWND window : windows_) EnableWindow(window, TRUE);
    if (active_ && IsWindow(active_)) SetActiveWindow(active_);
}

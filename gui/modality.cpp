#include "gui/modality.h"

ApplicationModality::ApplicationModality(HWND owner) : owner_(owner), active_(GetActiveWindow()) {
    EnumThreadWindows(GetCurrentThreadId(), Disable, reinterpret_cast<LPARAM>(this));
}

ApplicationModality::~ApplicationModality() {
    for (HWND window : windows_) EnableWindow(window, TRUE);
    if (active_ && IsWindow(active_)) SetActiveWindow(active_);
}

BOOL CALLBACK ApplicationModality::Disable(HWND window, LPARAM self) {
    auto* modality = reinterpret_cast<ApplicationModality*>(self);
    if (window != modality->owner_ && IsWindowVisible(window) && IsWindowEnabled(window)) {
        EnableWindow(window, FALSE);
        modality->windows_.push_back(window);
    }
    return TRUE;
}

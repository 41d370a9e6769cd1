#include "gui/icon.h"

TIcon::~TIcon() {
    SetHandle(nullptr);
}

void TIcon::SetHandle(HICON icon) {
    if (icon == handle_) return;
    if (handle_) DestroyIcon(handle_);
    handle_ = icon;
}

void TIcon::Assign(const TIcon* source) {
    if (source == this) return;
    // CopyIcon gives a handle of our own, so the source may go first.
    SetHandle(source && source->handle_ ? CopyIcon(source->handle_) : nullptr);
}

bool TIcon::LoadFromResourceName(HINSTANCE module, const char* name) {
    // Not LR_SHARED: a shared icon must never be destroyed, and this one will be.
    auto icon = static_cast<HICON>(LoadImageA(module, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    if (!icon) return false;
    SetHandle(icon);
    return true;
}

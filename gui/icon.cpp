#include "gui/icon.h"

SIZE IconPixels(TIconSize size) {
    if (size == TIconSize::Small) {
        return {GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)};
    }
    return {GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
}

TIcon::~TIcon() {
    SetHandle(nullptr);
}

void TIcon::SetHandle(HICON icon) {
    if (icon == handle_) return;
    if (handle_) DestroyIcon(handle_);
    handle_ = icon;
}

void TIcon::Assign(const TIcon* source, TIconSize size) {
    if (source == this) return;
    if (!source || !source->handle_) {
        SetHandle(nullptr);
        return;
    }
    // A copy of our own either way, so the source may go first. Stretching a
    // picture drawn for another size blurs it; the system reloads the image
    // drawn for this one only from an icon that it loaded from a resource.
    const SIZE pixels = IconPixels(size);
    HANDLE copy = CopyImage(source->handle_, IMAGE_ICON, pixels.cx, pixels.cy, LR_COPYFROMRESOURCE);
    if (!copy) copy = CopyImage(source->handle_, IMAGE_ICON, pixels.cx, pixels.cy, 0);
    SetHandle(static_cast<HICON>(copy));
}

bool TIcon::LoadFromResourceName(HINSTANCE module, const char* name, TIconSize size) {
    const SIZE pixels = IconPixels(size);
    // Not LR_SHARED: a shared icon must never be destroyed, and this one will be.
    auto icon = static_cast<HICON>(LoadImageA(module, name, IMAGE_ICON, pixels.cx, pixels.cy, 0));
    if (!icon) return false;
    SetHandle(icon);
    return true;
}

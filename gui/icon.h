// An icon picture that owns its handle: every handle it holds is its own
// copy and is destroyed with it.
#pragma once

#include <windows.h>

class TIcon {
public:
    TIcon() = default;
    ~TIcon();
    TIcon(const TIcon&) = delete;
    TIcon& operator=(const TIcon&) = delete;

    HICON Handle() const { return handle_; }
    bool Empty() const { return handle_ == nullptr; }
    // Takes ownership of icon (nullptr empties the picture).
    void SetHandle(HICON icon);

    // Becomes a copy of source; nothing, or an empty source, empties it.
    void Assign(const TIcon* source);

    // Loads the icon resource name of module at the system's large icon
    // size. Returns false and keeps the current picture when there is none.
    bool LoadFromResourceName(HINSTANCE module, const char* name);

private:
    HICON handle_ = nullptr;
};

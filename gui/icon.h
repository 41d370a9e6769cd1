// An icon picture that owns its handle: every handle it holds is its own
// copy and is destroyed with it.
#pragma once

#include <windows.h>

// The two sizes the system draws icons at, both grown with the screen's
// pixels per inch: the large one of Alt+Tab and the taskbar, and the small
// one of captions and the notification area.
enum class TIconSize { Large, Small };

// That size in pixels now, as the system asks for it.
SIZE IconPixels(TIconSize size);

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

    // Becomes a copy of source at that size: the image that source's
    // resource holds for it where there is one, else source stretched.
    // Nothing, or an empty source, empties it.
    void Assign(const TIcon* source, TIconSize size);

    // Loads the image that the icon resource name of module holds for that
    // size. Returns false and keeps the current picture when there is none.
    bool LoadFromResourceName(HINSTANCE module, const char* name,
                              TIconSize size = TIconSize::Large);

private:
    HICON handle_ = nullptr;
};

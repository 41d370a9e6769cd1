#include "gui/popupmenu.h"

#include "base/handle.h"

namespace {

// 0 is what TrackPopupMenu returns for "nothing chosen".
constexpr UINT kFirstCommand = 1;

}  // namespace

TMenuItem& TPopupMenu::Add(std::string caption, TNotifyEvent onClick) {
    items_.push_back({std::move(caption), std::move(onClick)});
    return items_.back();
}

void TPopupMenu::Popup(int x, int y) {
    if (!ownerWindow_) return;
    ScopedMenu menu(CreatePopupMenu());
    if (!menu) return;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        AppendMenuA(menu.Get(), MF_STRING, kFirstCommand + i, items_[i].Caption.c_str());
    }
    // TPM_RETURNCMD: the choice comes back here instead of as WM_COMMAND to a
    // window that would have to find this menu again.
    const UINT command = static_cast<UINT>(
        TrackPopupMenu(menu.Get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
                       x, y, 0, ownerWindow_, nullptr));
    if (command < kFirstCommand || command - kFirstCommand >= items_.size()) return;
    // A copy: the handler may change the menu.
    const TNotifyEvent handler = items_[command - kFirstCommand].OnClick;
    if (handler) handler(this);
}

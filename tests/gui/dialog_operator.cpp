#include "dialog_operator.h"

// dlgs.h needs the types of windows.h first.
#include <dlgs.h>

#include <utility>

namespace {

constexpr UINT kPollMs = 100;
// Polls after the dialog was worked before anything still open is cancelled.
constexpr int kPatience = 10;
// Polls before a dialog that never came up under the title is given up on;
// whatever dialog did come up is cancelled then.
constexpr int kSearchPatience = 100;

BOOL CALLBACK CancelDialog(HWND window, LPARAM) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (IsWindowVisible(window) && wcscmp(name, kDialogClass) == 0) {
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    }
    return TRUE;
}

std::wstring ItemText(HWND dialog, int item) {
    wchar_t text[MAX_PATH + 1] = {};
    GetDlgItemTextW(dialog, item, text, MAX_PATH + 1);
    return text;
}

}  // namespace

void CancelOpenDialogs() {
    EnumThreadWindows(GetCurrentThreadId(), CancelDialog, 0);
}

DialogOperator::DialogOperator(std::wstring title, HWND form, const wchar_t* typed)
    : title_(std::move(title)), form_(form), typed_(typed) {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, kPollMs, Act);
}

DialogOperator::~DialogOperator() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
}

void CALLBACK DialogOperator::Act(HWND, UINT, UINT_PTR, DWORD) {
    DialogOperator& self = *current_;
    ++self.waited_;
    if (!self.found) {
        if (const HWND dialog = FindWindowW(kDialogClass, self.title_.c_str())) {
            self.waited_ = 0;
            self.ActOn(dialog);
        }
    }
    if (self.waited_ > (self.found ? kPatience : kSearchPatience)) {
        CancelOpenDialogs();
    }
}

void DialogOperator::ActOn(HWND dialog) {
    found = true;
    owner = GetWindow(dialog, GW_OWNER);
    formEnabled = IsWindowEnabled(form_) != FALSE;
    // The file name box: a combo box in the Explorer layout, an edit before it.
    const int nameBox = GetDlgItem(dialog, cmb13) ? cmb13 : edt1;
    fileNameShown = ItemText(dialog, nameBox);
    fileTypeShown = ItemText(dialog, cmb1);
    const HWND readOnly = GetDlgItem(dialog, chx1);
    readOnlyBoxShown = readOnly && IsWindowVisible(readOnly);
    if (!typed_) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    SetDlgItemTextW(dialog, nameBox, typed_);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

#include "gui/opendialog.h"

#include <algorithm>
#include <vector>

#include "base/codepage.h"
#include "gui/application.h"
#include "gui/modality.h"

namespace {

// "Description|Pattern|..." becomes the dialog's list of NUL-separated
// strings that ends with an empty one.
std::wstring DialogFilter(const std::wstring& filter) {
    std::wstring list = filter;
    std::replace(list.begin(), list.end(), L'|', L'\0');
    list.push_back(L'\0');
    return list;
}

}  // namespace

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

bool TOpenDialog::Execute() {
    const std::wstring name = AnsiToWide(std::string_view(fileName_).substr(0, kMaxFileName));
    std::vector<wchar_t> file(kMaxFileName + 1, L'\0');
    std::copy_n(name.begin(), std::min(name.size(), kMaxFileName), file.begin());
    const std::wstring filter = DialogFilter(filter_);
    const std::wstring initialDir = AnsiToWide(initialDir_);
    const std::wstring defaultExt = AnsiToWide(defaultExt_);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Application ? Application->Handle() : nullptr;
    dialog.lpstrFilter = filter_.empty() ? nullptr : filter.c_str();
    dialog.nFilterIndex = static_cast<DWORD>(filterIndex_);
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
    dialog.lpstrTitle = title_.empty() ? nullptr : title_.c_str();
    dialog.Flags = options_ | OFN_EXPLORER;
    dialog.lpstrDefExt = defaultExt.empty() ? nullptr : defaultExt.c_str();

    bool confirmed;
    {
        const ApplicationModality modal(dialog.hwndOwner);
        confirmed = RunDialog(dialog);
    }
    if (!confirmed) return false;
    fileName_ = WideToAnsi(dialog.lpstrFile);
    filterIndex_ = static_cast<int>(dialog.nFilterIndex);
    return true;
}

bool TOpenDialog::RunDialog(OPENFILENAMEW& dialog) {
    return GetOpenFileNameW(&dialog) != FALSE;
}

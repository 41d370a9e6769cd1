#include "gui/opendialog.h"

#include <algorithm>
#include <vector>

#include "base/codepage.h"
#include "base/startup.h"
#include "gui/application.h"
#include "gui/modality.h"

Replaceable<HMODULE(LPCWSTR, HANDLE, DWORD)> OpenDialogLoadLibrary(LoadLibraryExW);

namespace {

// The common dialogs' DLL is needed only when the operator asks for a file,
// so it is loaded then rather than at start with the program's imports. It
// comes from the system directory only, its own imports too: a DLL of the
// same name put beside the executable, in a folder the operator may write to,
// must never be picked up.
HMODULE LoadCommonDialogs() {
    constexpr wchar_t kName[] = L"comdlg32.dll";
    if (LoaderKnowsSearchFlags()) {
        return OpenDialogLoadLibrary(kName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    // A Windows 7 without update KB2533623, which does not know the flag.
    // The full path in the system directory is just as safe: the altered
    // search looks for the DLL's own imports beside it first.
    wchar_t directory[MAX_PATH];
    const UINT length = GetSystemDirectoryW(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::wstring path = std::wstring(directory, length) + L"\\" + kName;
    return OpenDialogLoadLibrary(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// "Description|Pattern|..." becomes the dialog's list of NUL-separated
// strings that ends with an empty one.
std::wstring DialogFilter(const std::wstring& filter) {
    std::wstring list = filter;
    std::replace(list.begin(), list.end(), L'|', L'\0');
    list.push_back(L'\0');
    return list;
}

bool RunSystemDialog(OPENFILENAMEW& dialog) {
    // Loaded for every dialog and never freed: a load of a DLL already loaded
    // only counts one more user of it, a load that failed is tried again at
    // the next dialog, and the dialog may leave threads or objects of its own
    // behind, so the DLL must stay until the process ends.
    const HMODULE module = LoadCommonDialogs();
    // Without the system's dialog nothing can be chosen: as a cancel.
    if (!module) return false;
    using OpenFunction = BOOL(WINAPI*)(OPENFILENAMEW*);
    const auto open = reinterpret_cast<OpenFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, "GetOpenFileNameW")));
    if (!open) return false;
    return open(&dialog) != FALSE;
}

}  // namespace

Replaceable<bool(OPENFILENAMEW&)> OpenDialogGetOpenFileName(RunSystemDialog);

TOpenDialog::TOpenDialog(TComponent* owner, const TApplication* application)
    : TComponent(owner), application_(application) {}

bool TOpenDialog::Execute() {
    const std::wstring name = AnsiToWide(std::string_view(fileName_).substr(0, kMaxFileName));
    std::vector<wchar_t> file(kMaxFileName + 1, L'\0');
    std::copy_n(name.begin(), std::min(name.size(), kMaxFileName), file.begin());
    const std::wstring filter = DialogFilter(filter_);
    const std::wstring initialDir = AnsiToWide(initialDir_);
    const std::wstring defaultExt = AnsiToWide(defaultExt_);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    // Owned by the application's window, or by a box that is up, not by a
    // window that an outer box has already disabled.
    const ModalScene scene =
        application_ ? application_->Scene() : CurrentModalScene(nullptr, nullptr);
    dialog.hwndOwner = ChooseDialogOwner(scene);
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
        const ApplicationModality modal(dialog.hwndOwner, scene);
        confirmed = OpenDialogGetOpenFileName(dialog);
    }
    if (!confirmed) return false;
    fileName_ = WideToAnsi(dialog.lpstrFile);
    filterIndex_ = static_cast<int>(dialog.nFilterIndex);
    return true;
}

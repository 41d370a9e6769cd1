// The file-open dialog: one file, chosen in the system's Explorer-style
// dialog, which is modal to the whole application while it is open. Paths
// are ANSI text; the title and the filter are shown through the wide API so
// that they read right on any code page.
#pragma once

#include <windows.h>
// commdlg.h needs the types of windows.h first.
#include <commdlg.h>

#include <string>

#include "base/replaceable.h"
#include "gui/component.h"

// How the dialog's DLL is loaded (LoadLibraryExW), so that tests can stand in
// for a Windows that refuses the system-directory flag and record every load
// in front of the real one.
extern Replaceable<HMODULE(LPCWSTR name, HANDLE file, DWORD flags)> OpenDialogLoadLibrary;
// The system's dialog: GetOpenFileNameW from the DLL loaded above, false when
// that cannot be loaded as when the operator cancels. Tests stand in for it
// to read what it is given.
extern Replaceable<bool(OPENFILENAMEW& dialog)> OpenDialogGetOpenFileName;

class TApplication;

class TOpenDialog : public TComponent {
public:
    // The longest file name handed to the dialog and taken back from it.
    static constexpr std::size_t kMaxFileName = MAX_PATH;
    // Explorer layout is always added.
    static constexpr DWORD kDefaultOptions = OFN_HIDEREADONLY | OFN_ENABLESIZING;

    // The dialog is modal to the application's windows, or to none without one.
    TOpenDialog(TComponent* owner, const TApplication* application);

    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& fileName) { fileName_ = fileName; }
    void SetInitialDir(const std::string& directory) { initialDir_ = directory; }
    // Appended to a name typed without an extension; without the dot.
    const std::string& DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const std::string& extension) { defaultExt_ = extension; }
    // Pairs of description and pattern, all separated by "|".
    const std::wstring& Filter() const { return filter_; }
    void SetFilter(const std::wstring& filter) { filter_ = filter; }
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int index) { filterIndex_ = index; }
    const std::wstring& Title() const { return title_; }
    void SetTitle(const std::wstring& title) { title_ = title; }
    // OFN_ flags.
    DWORD Options() const { return options_; }

    // Shows the dialog, owned by the program's window that is active (see
    // gui/modality.h), with every other window of the application disabled. True when the operator
    // confirmed a file: FileName is then its full path. A cancel changes nothing.
    bool Execute();

private:
    const TApplication* const application_;
    std::string fileName_;
    std::string initialDir_;
    std::string defaultExt_;
    std::wstring filter_;
    int filterIndex_ = 1;
    std::wstring title_;
    DWORD options_ = kDefaultOptions;
};

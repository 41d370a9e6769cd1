// Works the real file-open dialog from inside its own modal loop, as an
// operator would: reads what the dialog shows, then types a name and
// confirms, or cancels.
#pragma once

#include <windows.h>

#include <string>

// The class of the system's dialogs and message boxes.
inline constexpr wchar_t kDialogClass[] = L"#32770";

// Cancels every visible dialog of the calling thread: a test that waited in
// vain for a dialog ends it this way and fails instead of hanging.
void CancelOpenDialogs();

class DialogOperator {
public:
    // Acts on the dialog captioned title once it is up; form is the window
    // that must take no input meanwhile. typed is the name to confirm, or
    // nullptr to cancel. Should the dialog refuse the name (and show a
    // message instead of closing), or come up under another title, every
    // dialog still open is cancelled a while later, so that the test fails
    // rather than hangs.
    DialogOperator(std::wstring title, HWND form, const wchar_t* typed);
    ~DialogOperator();
    DialogOperator(const DialogOperator&) = delete;
    DialogOperator& operator=(const DialogOperator&) = delete;

    // What the dialog was like when it came up.
    bool found = false;
    HWND owner = nullptr;
    bool formEnabled = true;
    std::wstring fileNameShown;
    std::wstring fileTypeShown;
    bool readOnlyBoxShown = false;

private:
    static void CALLBACK Act(HWND, UINT, UINT_PTR, DWORD);
    void ActOn(HWND dialog);

    static inline DialogOperator* current_ = nullptr;
    std::wstring title_;
    HWND form_;
    const wchar_t* typed_;
    UINT_PTR timer_;
    int waited_ = 0;
};

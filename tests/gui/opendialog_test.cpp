#include <gtest/gtest.h>

#include <string>

#include "fixture.h"
// dlgs.h needs the types of windows.h, which fixture.h brings.
#include <dlgs.h>

#include "base/codepage.h"

namespace {

constexpr wchar_t kTitle[] = L"Выберите исполняемый файл процесса";

void SetUpAsTheProgramDoes(TOpenDialog& dialog) {
    dialog.SetDefaultExt("exe");
    dialog.SetFilter(L"EXE Files (*.exe)|*.exe");
    dialog.SetFilterIndex(1);
    dialog.SetTitle(kTitle);
}

// Stands in for the system's dialog and keeps what it was given.
class RecordingOpenDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;

    struct Given {
        DWORD structSize = 0;
        HWND owner = nullptr;
        std::wstring filter;  // with its NULs, up to the terminating empty string
        DWORD filterIndex = 0;
        std::wstring file;
        DWORD maxFile = 0;
        std::wstring initialDir;
        bool hasInitialDir = false;
        std::wstring title;
        std::wstring defaultExt;
        DWORD flags = 0;
        bool formEnabled = true;
    } given;
    HWND form = nullptr;
    const wchar_t* choice = nullptr;  // null: the operator cancels

protected:
    bool RunDialog(OPENFILENAMEW& dialog) override {
        given.structSize = dialog.lStructSize;
        given.owner = dialog.hwndOwner;
        const wchar_t* end = dialog.lpstrFilter;
        while (*end) end += wcslen(end) + 1;
        given.filter.assign(dialog.lpstrFilter, end + 1);
        given.filterIndex = dialog.nFilterIndex;
        given.file = dialog.lpstrFile;
        given.maxFile = dialog.nMaxFile;
        given.hasInitialDir = dialog.lpstrInitialDir != nullptr;
        if (dialog.lpstrInitialDir) given.initialDir = dialog.lpstrInitialDir;
        given.title = dialog.lpstrTitle;
        given.defaultExt = dialog.lpstrDefExt;
        given.flags = dialog.Flags;
        given.formEnabled = IsWindowEnabled(form) != FALSE;
        if (!choice) return false;
        wcscpy(dialog.lpstrFile, choice);
        return true;
    }
};

}  // namespace

TEST_F(GuiTest, OpenDialogIsGivenTheProgramsSettingsAndIsModalToTheApplication) {
    SampleForm form;
    ShowWindow(form.Handle(), SW_SHOW);
    auto* dialog = new RecordingOpenDialog(&form);
    dialog->form = form.Handle();
    SetUpAsTheProgramDoes(*dialog);
    const std::string longName = "C:\\" + std::string(300, 'a');
    dialog->SetFileName(longName);
    dialog->SetInitialDir("C:\\Tools\\");

    EXPECT_FALSE(dialog->Execute());
    const auto& given = dialog->given;
    EXPECT_EQ(given.structSize, sizeof(OPENFILENAMEW));
    EXPECT_EQ(given.owner, app.Handle());
    EXPECT_FALSE(given.formEnabled);
    EXPECT_TRUE(IsWindowEnabled(form.Handle()));
    EXPECT_EQ(given.filter, std::wstring(L"EXE Files (*.exe)\0*.exe\0", 25));
    EXPECT_EQ(given.filterIndex, 1u);
    EXPECT_EQ(given.file, AnsiToWide(longName.substr(0, 260)));
    EXPECT_GT(given.maxFile, 260u);
    EXPECT_EQ(given.initialDir, L"C:\\Tools\\");
    EXPECT_EQ(given.title, kTitle);
    EXPECT_EQ(given.defaultExt, L"exe");
    // Neither the file nor its folder has to exist.
    EXPECT_EQ(given.flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER));
    // A cancel changes nothing.
    EXPECT_EQ(dialog->FileName(), longName);

    dialog->SetFileName("Tool.exe");
    dialog->SetInitialDir("");
    dialog->choice = L"C:\\Apps\\New.exe";
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(given.file, L"Tool.exe");
    EXPECT_FALSE(given.hasInitialDir);
    EXPECT_EQ(dialog->FileName(), "C:\\Apps\\New.exe");
}

namespace {

// Works the real dialog from inside its own modal loop, as an operator
// would: types a name and confirms, or cancels. Should the dialog refuse the
// name (and show a message instead of closing), everything still open is
// cancelled a second later, so that the test fails rather than hangs.
class DialogOperator {
public:
    DialogOperator(HWND form, const wchar_t* typed) {
        current_ = this;
        form_ = form;
        typed_ = typed;
        timer_ = SetTimer(nullptr, 0, kPollMs, Act);
    }
    ~DialogOperator() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }

    bool found = false;
    HWND owner = nullptr;
    bool formEnabled = true;

private:
    static constexpr UINT kPollMs = 100;
    static constexpr int kPatience = 10;  // polls

    static BOOL CALLBACK CancelDialog(HWND window, LPARAM) {
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (IsWindowVisible(window) && wcscmp(name, L"#32770") == 0) {
            PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        }
        return TRUE;
    }

    static void CALLBACK Act(HWND, UINT, UINT_PTR, DWORD) {
        DialogOperator& self = *current_;
        if (self.found) {
            if (++self.waited > kPatience) {
                EnumThreadWindows(GetCurrentThreadId(), CancelDialog, 0);
            }
            return;
        }
        const HWND dialog = FindWindowW(L"#32770", kTitle);
        if (!dialog) return;
        self.found = true;
        self.owner = GetWindow(dialog, GW_OWNER);
        self.formEnabled = IsWindowEnabled(self.form_) != FALSE;
        if (!self.typed_) {
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        // The file name box: a combo box in the Explorer layout, an edit before it.
        if (!SetDlgItemTextW(dialog, cmb13, self.typed_))
            SetDlgItemTextW(dialog, edt1, self.typed_);
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    }

    static inline DialogOperator* current_ = nullptr;
    HWND form_;
    const wchar_t* typed_;
    UINT_PTR timer_;
    int waited = 0;
};

}  // namespace

TEST_F(GuiTest, TheRealOpenDialogReturnsTheChosenPathAndAcceptsFilesThatDoNotExist) {
    SampleForm form;
    app.SetMainWindow(form.Handle());
    ShowWindow(form.Handle(), SW_SHOW);
    char buffer[MAX_PATH] = {};
    GetWindowsDirectoryA(buffer, MAX_PATH);
    const std::string windows = buffer;
    TOpenDialog& dialog = *form.MainOpenDialog;
    SetUpAsTheProgramDoes(dialog);

    const struct {
        const wchar_t* typed;
        std::string chosen;
    } cases[] = {
        // The system adds the default extension when the file has it.
        {L"notepad", windows + "\\notepad.exe"},
        {L"quorvial-none.exe", windows + "\\quorvial-none.exe"},
        {L"C:\\quorvial-no-folder\\tool.exe", "C:\\quorvial-no-folder\\tool.exe"},
    };
    for (const auto& c : cases) {
        dialog.SetInitialDir(windows + "\\");
        dialog.SetFileName("");
        DialogOperator op(form.Handle(), c.typed);
        EXPECT_TRUE(dialog.Execute()) << c.chosen;
        EXPECT_TRUE(op.found);
        EXPECT_EQ(op.owner, app.Handle());
        EXPECT_FALSE(op.formEnabled);
        EXPECT_TRUE(IsWindowEnabled(form.Handle()));
        EXPECT_EQ(lstrcmpiA(dialog.FileName().c_str(), c.chosen.c_str()), 0) << dialog.FileName();
    }

    // Cancelled: the file name stays as it was.
    dialog.SetFileName("C:\\Tools\\Tool.exe");
    DialogOperator op(form.Handle(), nullptr);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(op.found);
    EXPECT_EQ(dialog.FileName(), "C:\\Tools\\Tool.exe");
}

#include "gui/opendialog.h"

#include <gtest/gtest.h>

#include <string>

#include "base/codepage.h"
#include "dialog_operator.h"
#include "fixture.h"
#include "layer_form.h"

namespace {

// The layer's own choice of settings; the program's are tested on its window.
constexpr wchar_t kDialogTitle[] = L"Выберите файл настроек";
constexpr wchar_t kFilter[] = L"Settings (*.ini)|*.ini|All files|*.*";

void SetUpForSettingsFiles(TOpenDialog& dialog) {
    dialog.SetDefaultExt("ini");
    dialog.SetFilter(kFilter);
    dialog.SetFilterIndex(2);
    dialog.SetTitle(kDialogTitle);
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
        bool applicationEnabled = true;
    } given;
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
        given.applicationEnabled = IsWindowEnabled(Application->Handle()) != FALSE;
        if (!choice) return false;
        wcscpy(dialog.lpstrFile, choice);
        return true;
    }
};

}  // namespace

TEST_F(GuiTest, OpenDialogIsGivenItsSettingsAndIsModalToTheApplication) {
    LayerForm form;
    ShowWindow(form.Handle(), SW_SHOW);
    auto* dialog = new RecordingOpenDialog(&form);
    SetUpForSettingsFiles(*dialog);
    const std::string longName = "C:\\" + std::string(300, 'a');
    dialog->SetFileName(longName);
    dialog->SetInitialDir("C:\\Tools\\");

    EXPECT_FALSE(dialog->Execute());
    const auto& given = dialog->given;
    EXPECT_EQ(given.structSize, sizeof(OPENFILENAMEW));
    // Owned by the active window, which the system's dialog disables; every
    // other window of the program is disabled around it.
    EXPECT_EQ(given.owner, form.Handle());
    EXPECT_FALSE(given.applicationEnabled);
    EXPECT_TRUE(IsWindowEnabled(app.Handle()));
    EXPECT_EQ(given.filter, std::wstring(L"Settings (*.ini)\0*.ini\0All files\0*.*\0", 38));
    EXPECT_EQ(given.filterIndex, 2u);
    EXPECT_EQ(given.file, AnsiToWide(longName.substr(0, TOpenDialog::kMaxFileName)));
    EXPECT_GT(given.maxFile, TOpenDialog::kMaxFileName);
    EXPECT_EQ(given.initialDir, L"C:\\Tools\\");
    EXPECT_EQ(given.title, kDialogTitle);
    EXPECT_EQ(given.defaultExt, L"ini");
    // Neither the file nor its folder has to exist.
    EXPECT_EQ(given.flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER));
    // A cancel changes nothing.
    EXPECT_EQ(dialog->FileName(), longName);

    dialog->SetFileName("Tool.ini");
    dialog->SetInitialDir("");
    dialog->choice = L"C:\\Apps\\New.ini";
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(given.file, L"Tool.ini");
    EXPECT_FALSE(given.hasInitialDir);
    EXPECT_EQ(dialog->FileName(), "C:\\Apps\\New.ini");
    EXPECT_EQ(dialog->FilterIndex(), 2);
}

TEST_F(GuiTest, TheRealOpenDialogReturnsTheChosenPathAndAcceptsFilesThatDoNotExist) {
    LayerForm form;
    app.SetMainWindow(form.Handle());
    ShowWindow(form.Handle(), SW_SHOW);
    char buffer[MAX_PATH] = {};
    GetWindowsDirectoryA(buffer, MAX_PATH);
    const std::string windows = buffer;
    TOpenDialog dialog(&form);
    SetUpForSettingsFiles(dialog);

    const struct {
        const wchar_t* typed;
        std::string chosen;
    } cases[] = {
        // The system adds the default extension when the file has it.
        {L"win", windows + "\\win.ini"},
        {L"quorvial-none.ini", windows + "\\quorvial-none.ini"},
        {L"C:\\quorvial-no-folder\\tool.ini", "C:\\quorvial-no-folder\\tool.ini"},
    };
    for (const auto& c : cases) {
        dialog.SetInitialDir(windows + "\\");
        dialog.SetFileName("");
        DialogOperator op(kDialogTitle, form.Handle(), c.typed);
        EXPECT_TRUE(dialog.Execute()) << c.chosen;
        EXPECT_TRUE(op.found);
        EXPECT_EQ(op.owner, form.Handle());
        EXPECT_FALSE(op.formEnabled);
        EXPECT_FALSE(op.readOnlyBoxShown);
        EXPECT_EQ(op.fileTypeShown, L"All files");
        EXPECT_TRUE(IsWindowEnabled(form.Handle()));
        EXPECT_EQ(lstrcmpiA(dialog.FileName().c_str(), c.chosen.c_str()), 0) << dialog.FileName();
    }

    // Cancelled: the file name stays as it was.
    dialog.SetFileName("C:\\Tools\\Tool.ini");
    DialogOperator op(kDialogTitle, form.Handle(), nullptr);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(op.found);
    // The dialog shows the name apart from its folder.
    EXPECT_EQ(op.fileNameShown, L"Tool.ini");
    EXPECT_EQ(dialog.FileName(), "C:\\Tools\\Tool.ini");
}

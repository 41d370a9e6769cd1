#include "gui/opendialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/startup.h"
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

// Stands in for the system's dialog while it lives and keeps what it was given.
class DialogStandIn {
public:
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

private:
    bool Answer(OPENFILENAMEW& dialog) {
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

    decltype(OpenDialogGetOpenFileName)::Scope scope_ =
        OpenDialogGetOpenFileName.Replace([this](OPENFILENAMEW& dialog) { return Answer(dialog); });
};

// What the stand-in Windows knows and how its loader answers.
struct LoaderAnswers {
    bool searchFlags;  // kernel32 exports AddDllDirectory (Windows 8, or 7 with KB2533623)
    DWORD loadError;   // 0 hands the load to the real loader, else it fails with that error
};
LoaderAnswers g_answers{};

struct LoadCall {
    std::wstring name;
    DWORD flags;
};
std::vector<LoadCall> g_loads;

HMODULE WINAPI AnswerLoad(LPCWSTR name, HANDLE file, DWORD flags) {
    g_loads.push_back({name, flags});
    if (g_answers.loadError == 0) return LoadLibraryExW(name, file, flags);
    SetLastError(g_answers.loadError);
    return nullptr;
}

class OpenDialogLoaderTest : public GuiTest {
protected:
    void SetUp() override { g_loads.clear(); }

    decltype(OpenDialogLoadLibrary)::Scope loader_ = OpenDialogLoadLibrary.Replace(AnswerLoad);
    decltype(Kernel32Function)::Scope kernel32_ =
        Kernel32Function.Replace([](const char* name) -> FARPROC {
            if (!g_answers.searchFlags && strcmp(name, "AddDllDirectory") == 0) return nullptr;
            return Kernel32Function.Real(name);
        });
};

}  // namespace

TEST_F(OpenDialogLoaderTest, TheDialogComesFromTheSystemDirectoryWithOrWithoutTheSearchFlag) {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const LoadCall byFlag{L"comdlg32.dll", LOAD_LIBRARY_SEARCH_SYSTEM32};
    const LoadCall byPath{std::wstring(system) + L"\\comdlg32.dll", LOAD_WITH_ALTERED_SEARCH_PATH};
    const struct {
        const char* name;
        LoaderAnswers answers;
        std::vector<LoadCall> loads;  // at each Execute
        bool shown;
    } cases[] = {
        {"the loader knows the flag", {true, 0}, {byFlag}, true},
        // As on a Windows 7 without update KB2533623: the flag is never tried.
        {"the loader does not know the flag", {false, 0}, {byPath}, true},
        {"without the flag the full path fails", {false, ERROR_MOD_NOT_FOUND}, {byPath}, false},
        // Whatever the refusal says, a loader that knows the flag was asked
        // the right way: a DLL missing from the system directory is missing
        // by its full path too.
        {"the DLL is not found", {true, ERROR_MOD_NOT_FOUND}, {byFlag}, false},
        {"the load is refused as invalid", {true, ERROR_INVALID_PARAMETER}, {byFlag}, false},
    };
    LayerForm form;
    app.SetMainWindow(form.Handle());
    ShowWindow(form.Handle(), SW_SHOW);
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    TOpenDialog dialog(&form, &app);
    SetUpForSettingsFiles(dialog);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_answers = c.answers;
        g_loads.clear();
        // A failed load is not remembered: the second Execute loads anew.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(attempt);
            dialog.SetInitialDir(std::string(windows) + "\\");
            dialog.SetFileName("");
            DialogOperator op(kDialogTitle, form.Handle(), L"quorvial-none.ini");
            EXPECT_EQ(dialog.Execute(), c.shown) << "confirmed";
            EXPECT_EQ(op.found, c.shown);
            EXPECT_TRUE(IsWindowEnabled(form.Handle()));
            ASSERT_EQ(g_loads.size(), c.loads.size() * attempt);
            for (std::size_t i = 0; i < c.loads.size(); ++i) {
                const LoadCall& load = g_loads[c.loads.size() * (attempt - 1) + i];
                EXPECT_EQ(_wcsicmp(load.name.c_str(), c.loads[i].name.c_str()), 0) << i;
                EXPECT_EQ(load.flags, c.loads[i].flags) << i;
            }
        }
    }
}

TEST_F(GuiTest, OpenDialogIsGivenItsSettingsAndIsModalToTheApplication) {
    LayerForm form;
    ShowWindow(form.Handle(), SW_SHOW);
    DialogStandIn standIn;
    standIn.form = form.Handle();
    auto* dialog = new TOpenDialog(&form, &app);
    SetUpForSettingsFiles(*dialog);
    const std::string longName = "C:\\" + std::string(300, 'a');
    dialog->SetFileName(longName);
    dialog->SetInitialDir("C:\\Tools\\");

    EXPECT_FALSE(dialog->Execute());
    const auto& given = standIn.given;
    EXPECT_EQ(given.structSize, sizeof(OPENFILENAMEW));
    EXPECT_EQ(given.owner, app.Handle());
    EXPECT_FALSE(given.formEnabled);
    EXPECT_TRUE(IsWindowEnabled(form.Handle()));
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
    standIn.choice = L"C:\\Apps\\New.ini";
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
    TOpenDialog dialog(&form, &app);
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
        EXPECT_EQ(op.owner, app.Handle());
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

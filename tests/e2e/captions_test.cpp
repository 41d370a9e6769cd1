// The running program's captions as an operator reads them. They go through
// the wide API so that they read the same on any code page; CTest runs this
// test once more under a Western code page (1252), where a caption that went
// through the ANSI API would come out as Latin letters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/handle.h"
#include "gui/form.h"
#include "tests/e2e/quorvial_process.h"
#include "tests/helpers/code_page.h"
#include "tests/helpers/window_texts.h"
#include "ui/testu_layout.h"

namespace {

constexpr DWORD kWaitMs = 10000;
constexpr DWORD kDialogWaitMs = 20000;

std::wstring InCodePage(UINT codePage, const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            static_cast<int>(wide.size()))));
    return wide;
}

// A window's text as the window holds it, whatever this process's code page.
std::wstring WideText(HWND window) {
    wchar_t text[512] = {};
    SendMessageW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
    return text;
}

// The direct children of that class, in the order of creation.
std::vector<HWND> Children(HWND parent, const wchar_t* className) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (std::wstring(name) == className) children.push_back(child);
    }
    return children;
}

std::vector<std::wstring> Texts(const std::vector<HWND>& windows) {
    std::vector<std::wstring> texts;
    for (HWND window : windows) texts.push_back(WideText(window));
    return texts;
}

std::vector<int> Widths(const std::vector<HWND>& windows) {
    std::vector<int> widths;
    for (HWND window : windows) {
        RECT bounds{};
        GetWindowRect(window, &bounds);
        widths.push_back(bounds.right - bounds.left);
    }
    return widths;
}

// The letters of the text that the font has no picture for; a font without
// them draws each as a bar.
std::wstring MissingLetters(HFONT font, const std::wstring& text) {
    const ScopedGetDC screen(nullptr);
    const ScopedSelectObject selected(screen.Get(), font);
    std::vector<WORD> glyphs(text.size());
    GetGlyphIndicesW(screen.Get(), text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                     GGI_MARK_NONEXISTING_GLYPHS);
    std::wstring missing;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (glyphs[i] == 0xFFFF) missing += text[i];
    }
    return missing;
}

TEST(Captions, ReadInRussianOnTheCodePageOfTheRun) {
    ASSERT_EQ(GetACP(), CodePageOfTheRun()) << "the run has the code page it is meant for";
    Sandbox sandbox;
    // The settings file is ANSI text: this byte is a different letter in
    // every code page tested here (e-acute in 1252, short i in 1251), so the
    // field shows which code page the program itself runs with.
    const std::string companion = "C:\\Apps\\\xe9.exe";
    sandbox.WriteSettings("", companion, "10");
    QuorvialProcess quorvial(sandbox);
    ASSERT_TRUE(quorvial.WaitUntilSettled());
    quorvial.PostTrayDoubleClick();
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(quorvial.MainWindow()) != FALSE; }, kWaitMs));
    EXPECT_EQ(WideText(quorvial.Edit(1)), InCodePage(CodePageOfTheRun(), companion));

    const HWND window = quorvial.MainWindow();
    EXPECT_EQ(WideText(window), kCaption);
    const std::vector<HWND> labels = Children(window, L"QuorvialLabel");
    EXPECT_EQ(Texts(labels),
              (std::vector<std::wstring>{kProc1Caption, kProc2Caption, kTimeIntCaption}));
    EXPECT_EQ(Texts(Children(window, L"QuorvialButton")),
              (std::vector<std::wstring>{kStartCaption, kStopCaption}));

    // The font the window layer makes from the window's description, made
    // here under the same code page: it has a picture for every letter of
    // the captions.
    const TForm probe(nullptr, nullptr, kMainForm.font);
    for (const wchar_t* caption :
         {kProc1Caption, kProc2Caption, kTimeIntCaption, kStartCaption, kStopCaption}) {
        EXPECT_EQ(MissingLetters(probe.Font(), caption), L"") << "in " << caption;
    }
    // Each label is as wide as its caption in the window's font. On the code
    // page the window was laid out for, that font is the designed one and
    // so is the width; elsewhere the system picks another font that has the
    // letters, of its own width.
    if (GetACP() == 1251) {
        EXPECT_EQ(Widths(labels),
                  (std::vector<int>{kProc1LabelWidth, kProc2LabelWidth, kTimeIntLabelWidth}));
    }

    // The file dialog's title, which the program hands to the system.
    PostMessageW(quorvial.Edit(0), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 4));
    HWND dialog = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (dialog = quorvial.DialogWindow(kDialogTitle)) != nullptr; },
                        kDialogWaitMs));
    if (dialog) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(WaitFor([&] { return !quorvial.DialogWindow(kDialogTitle); }, kWaitMs));
    }
}

}  // namespace

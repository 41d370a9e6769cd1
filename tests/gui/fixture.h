// What the window-layer tests and the main window's tests share: an
// application whose error display can be read, a message pump that goes
// through the application's own dispatch (dialog navigation included), and a
// fresh application per test.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/application.h"

class TestApplication : public TApplication {
public:
    struct ErrorBox {
        std::wstring text;
        std::wstring caption;
        HWND owner;
        UINT type;
    };
    std::vector<ErrorBox> errors;
    // Runs in place of the box while the application is modal to it: a test
    // reads the windows here, or puts the system's box up after all.
    std::function<void(const ErrorBox&)> whileShown;
    void ShowRealErrorBox(const ErrorBox& box) {
        ApplicationMessageBox.Real(box.owner, box.text.c_str(), box.caption.c_str(), box.type);
    }

private:
    int Record(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
        errors.push_back({text, caption, owner, type});
        if (whileShown) whileShown(ErrorBox{errors.back()});
        return IDOK;
    }

    decltype(ApplicationMessageBox)::Scope boxes_ =
        ApplicationMessageBox.Replace([this](HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
            return Record(owner, text, caption, type);
        });
};

// Dispatches messages as the application's loop does until done() holds or
// timeoutMs has passed; returns done().
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
void PumpFor(DWORD ms);

// A fresh application per test. The quit message that closing or destroying
// a main window posts is discarded once the test's windows are gone, so that
// the next test in the same process starts with a quiet queue.
class GuiTest : public ::testing::Test {
protected:
    static constexpr wchar_t kTitle[] = L"Layer Test 2.5";

    GuiTest() { app.SetTitle(kTitle); }
    ~GuiTest() override;

    TestApplication app;
};

// A child window's bounds in its parent's client coordinates.
RECT BoundsInParent(HWND window);
std::wstring WindowTextOf(HWND window);
// How big the text comes out on the screen in the font.
SIZE TextExtent(HFONT font, const std::wstring& text);
// An icon's size in pixels, as the system holds it.
SIZE IconSize(HICON icon);

// Where a control is expected in its parent's client area.
struct Placement {
    const char* name;
    HWND window;
    RECT bounds;  // left, top, right, bottom
};
void ExpectPlaced(const Placement& placement);

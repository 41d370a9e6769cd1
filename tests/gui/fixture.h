// What the window-layer tests share: an application whose error display can
// be read, a message pump that goes through the application's own dispatch
// (dialog navigation included), and a form laid out like the program's main
// window.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/application.h"
#include "gui/controls.h"
#include "gui/form.h"
#include "gui/opendialog.h"
#include "gui/spinedit.h"
#include "gui/timer.h"

class TestApplication : public TApplication {
public:
    struct ErrorBox {
        std::wstring text;
        std::wstring caption;
    };
    std::vector<ErrorBox> errors;

protected:
    void ShowErrorBox(const std::wstring& text, const std::wstring& caption) override {
        errors.push_back({text, caption});
    }
};

// Dispatches messages as the application's loop does until done() holds or
// timeoutMs has passed; returns done().
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
void PumpFor(DWORD ms);

// A spin edit that counts its beeps instead of sounding them.
class CountingSpinEdit : public TSpinEdit {
public:
    using TSpinEdit::TSpinEdit;
    int beeps = 0;

protected:
    void Beep() override { ++beeps; }
};

// The layout of the program's main window, in its creation order.
class SampleForm : public TForm {
public:
    explicit SampleForm(TNotifyEvent onCreate = nullptr);

    TLabel* Proc1Label;
    TLabel* Proc2Label;
    TLabel* TimeIntLabel;
    TEdit* Proc1Edit;
    TEdit* Proc2Edit;
    CountingSpinEdit* TimeIntEdit;
    TButton* StartButton;
    TButton* StopButton;
    TTimer* MainTimer;
    TOpenDialog* MainOpenDialog;
};

// A fresh application per test. The quit message that closing or destroying
// a main window posts is discarded once the test's windows are gone, so that
// the next test in the same process starts with a quiet queue.
class GuiTest : public ::testing::Test {
protected:
    GuiTest() { app.SetTitle(L"Quorvial 1.0"); }
    ~GuiTest() override;

    TestApplication app;
};

// A child window's bounds in its parent's client coordinates.
RECT BoundsInParent(HWND window);
std::wstring WindowTextOf(HWND window);

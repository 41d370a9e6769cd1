/*
 * Tests which window owns a message box or open dialog when these are nested, and which window is
 * to be activated meanwhile. The first test feeds made-up scenes to the choosing functions; the
 * others use real windows on the ModalNesting fixture, where closing the form throws and so raises
 * an error box. DialogOwnerRecorder notes the owner an open dialog is given, and WhileUp acts from
 * a timer inside a modal loop, while the test's own code is blocked. State that holds only during
 * the nesting is captured there and checked after it has unwound.
 */
#include "gui/modality.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "base/errors.h"
#include "dialog_operator.h"
#include "fixture.h"
#include "gui/opendialog.h"
#include "layer_form.h"

namespace {

// Stand-ins for window handles in scenes made up for the choice alone.
HWND Fake(int n) {
    // Widened to pointer size first, since a handle is wider than an int in a 64-bit build.
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(n));
}
const HWND kApp = Fake(1);
const HWND kMain = Fake(2);
const HWND kDialog = Fake(3);
const HWND kBox = Fake(4);
const HWND kTrayWindow = Fake(5);

TEST(ModalOwner, IsTheActiveWindowElseTheTopOfTheMainWindowsModalWindows) {
    // Each window as the nesting leaves it: an outer box or dialog has
    // disabled its owner and the application's window.
    const TopLevelWindow app{kApp, nullptr, true, true};
    // The fields are the handle, the owner, whether it is visible and whether it is enabled.
    const TopLevelWindow appDisabled{kApp, nullptr, true, false};
    const TopLevelWindow appHidden{kApp, nullptr, false, true};
    const TopLevelWindow main{kMain, kApp, true, true};
    const TopLevelWindow mainDisabled{kMain, kApp, true, false};
    const TopLevelWindow mainHidden{kMain, kApp, false, true};
    // The open dialog belongs to the application's window, as the main
    // window does.
    const TopLevelWindow dialog{kDialog, kApp, true, true};
    const TopLevelWindow dialogDisabled{kDialog, kApp, true, false};
    const TopLevelWindow boxOverMain{kBox, kMain, true, true};
    const TopLevelWindow boxOverDialog{kBox, kDialog, true, true};
    const TopLevelWindow tray{kTrayWindow, nullptr, false, true};

    // A scene gives the active window, the application's window, the main window and then the
    // top-level windows. The two owners differ only when nothing modal is up: a box then goes to
    // the main window, a dialog to the application's. With no active window the list decides: in
    // the fifth case both outer windows are disabled, which leaves the dialog.
    const struct {
        const char* name;
        ModalScene scene;
        HWND owner;             // of a box
        HWND dialogOwner;       // of the open dialog
        HWND activationTarget;  // of the main window
    } cases[] = {
        {"first box or dialog, window in front",
         {kMain, kApp, kMain, {app, main, tray}},
         kMain,
         kApp,
         kMain},
        {"box while the dialog is up",
         {kDialog, kApp, kMain, {appDisabled, mainDisabled, dialog}},
         kDialog,
         kDialog,
         kDialog},
        {"dialog while a box is up",
         {kBox, kApp, kMain, {appDisabled, mainDisabled, boxOverMain}},
         kBox,
         kBox,
         kBox},
        {"box over a box over the dialog",
         {kBox, kApp, kMain, {appDisabled, mainDisabled, dialogDisabled, boxOverDialog}},
         kBox,
         kBox,
         kBox},
        {"box while the dialog is up and another program in front",
         {nullptr, kApp, kMain, {appDisabled, mainDisabled, dialog, tray}},
         kDialog,
         kDialog,
         kDialog},
        {"box while hidden in the notification area",
         {nullptr, kApp, kMain, {appHidden, mainHidden, tray}},
         kMain,
         kApp,
         kMain},
        {"application's window active", {kApp, kApp, kMain, {app, main}}, kMain, kApp, kMain},
        {"no main window yet", {nullptr, kApp, nullptr, {app}}, kApp, kApp, kMain},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChooseModalOwner(c.scene), c.owner) << c.name;
        EXPECT_EQ(ChooseDialogOwner(c.scene), c.dialogOwner) << c.name;
        // The main window is passed separately, so kMain is the answer even in the scene that has
        // none yet.
        EXPECT_EQ(ChooseActivationTarget(c.scene, kMain), c.activationTarget) << c.name;
    }
}

constexpr wchar_t kDialogTitle[] = L"Выберите файл для проверки владельца";
// 100 ticks of 100 ms give the window about ten seconds to come up; the next tick without it
// cancels.
constexpr UINT kPollMs = 100;
constexpr int kPatience = 100;

// From inside the modal loop of the dialog or box captioned title, once it
// is up: runs action on it, then closes it with command. Should it never
// come up, every dialog still open is cancelled, so that the test fails
// rather than hangs.
class WhileUp {
public:
    WhileUp(std::wstring title, std::function<void(HWND)> action, WPARAM command)
        : title_(std::move(title)), action_(std::move(action)), command_(command) {
        // The timer callback receives no pointer to the object, so Tick finds it through this
        // static. Only one WhileUp may therefore live at a time.
        current_ = this;
        // Without a window the timer belongs to the thread, so whichever modal loop is running
        // dispatches its ticks. The system picks the identifier, which must be kept to stop the
        // timer.
        timer_ = SetTimer(nullptr, 0, kPollMs, Tick);
    }
    ~WhileUp() {
        // Stopped before current_ is cleared, because Tick dereferences it unchecked.
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    WhileUp(const WhileUp&) = delete;
    WhileUp& operator=(const WhileUp&) = delete;

    // Stays null until the awaited window is found, so a test can tell afterwards whether the
    // action was reached.
    HWND window = nullptr;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        WhileUp& self = *current_;
        if (self.window) return;
        const HWND up = FindWindowW(kDialogClass, self.title_.c_str());
        if (up && IsWindowVisible(up)) {
            // Set before the action runs, because the action may open a box or dialog whose own
            // loop dispatches further ticks; the check above then keeps them from starting the
            // action again.
            self.window = up;
            self.action_(up);
            // Posted rather than sent, so the window's own loop handles the command after this
            // callback has returned.
            PostMessageW(up, WM_COMMAND, self.command_, 0);
        } else if (++self.waited_ > kPatience) {
            // The count is not reset, so later ticks cancel again for as long as the window is
            // missing.
            CancelOpenDialogs();
        }
    }

    static inline WhileUp* current_ = nullptr;
    std::wstring title_;
    std::function<void(HWND)> action_;
    WPARAM command_;
    UINT_PTR timer_;
    int waited_ = 0;
};

// Stands in for the system's dialog while it lives, to see whom it would be
// given as owner; passes it on to the system's dialog when a test asks.
class DialogOwnerRecorder {
public:
    bool real = false;
    HWND owner = nullptr;
    // Both flags start as true, so a test that expects false fails if Record was never called.
    bool applicationEnabled = true;
    bool mainWindowEnabled = true;
    HWND mainWindow = nullptr;

private:
    bool Record(OPENFILENAMEW& dialog) {
        owner = dialog.hwndOwner;
        applicationEnabled = Application && IsWindowEnabled(Application->Handle());
        mainWindowEnabled = IsWindowEnabled(mainWindow);
        // Unless real is set this answers as a cancelled dialog would, and nothing is shown.
        return real && OpenDialogGetOpenFileName.Real(dialog);
    }

    // Declared after the fields that Record writes, so they exist before the replacement is made
    // and outlast it.
    decltype(OpenDialogGetOpenFileName)::Scope scope_ =
        OpenDialogGetOpenFileName.Replace([this](OPENFILENAMEW& dialog) { return Record(dialog); });
};

class ModalNesting : public GuiTest {
protected:
    void SetUp() override {
        app.SetMainWindow(form.Handle());
        dialog->SetTitle(kDialogTitle);
        seen.mainWindow = form.Handle();
        ShowWindow(app.Handle(), SW_SHOW);
        ShowWindow(form.Handle(), SW_SHOW);
        SetForegroundWindow(form.Handle());
        // The choice of owner depends on the active window, so the tests must not begin before the
        // form is active.
        ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == form.Handle(); }, 5000));
        // The exception leaving this handler is what makes the application report an error, so
        // sending WM_CLOSE is how the tests raise a box.
        form.OnClose = [](TComponent*, TCloseAction&) {
            throw EIniFileException("C:\\Tools\\layer.ini");
        };
    }

    LayerForm form;
    TOpenDialog* dialog = new TOpenDialog(&form, &app);
    DialogOwnerRecorder seen;
};

TEST_F(ModalNesting, TheFirstBoxIsOwnedByTheMainWindowTheFirstDialogByTheApplication) {
    bool applicationEnabled = true;
    // No real box is shown here; the hook only reads the state at the moment one would be up.
    app.whileShown = [&](const TestApplication::ErrorBox&) {
        applicationEnabled = IsWindowEnabled(app.Handle());
    };
    SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
    ASSERT_EQ(app.errors.size(), 1u);
    EXPECT_EQ(app.errors[0].owner, form.Handle());
    EXPECT_FALSE(applicationEnabled);

    // The system's dialog disables its owner itself; the main window is
    // disabled around it.
    EXPECT_FALSE(dialog->Execute());
    EXPECT_EQ(seen.owner, app.Handle());
    EXPECT_FALSE(seen.mainWindowEnabled);

    EXPECT_TRUE(IsWindowEnabled(app.Handle()));
    EXPECT_TRUE(IsWindowEnabled(form.Handle()));
}

TEST_F(ModalNesting, ABoxWhileTheDialogIsUpIsOwnedByTheDialog) {
    // The real dialog is needed, because the close must arrive while its modal loop runs.
    seen.real = true;
    HWND activeUnderBox = nullptr;
    bool dialogEnabled = true;
    app.whileShown = [&](const TestApplication::ErrorBox&) {
        activeUnderBox = GetActiveWindow();
        dialogEnabled = IsWindowEnabled(activeUnderBox);
    };
    // The form is disabled at this point, but that blocks only mouse and keyboard input, so a sent
    // WM_CLOSE still reaches it.
    WhileUp closeFromOutside(
        kDialogTitle, [&](HWND) { SendMessageW(form.Handle(), WM_CLOSE, 0, 0); }, IDCANCEL);
    EXPECT_FALSE(dialog->Execute());

    ASSERT_TRUE(closeFromOutside.window);
    ASSERT_EQ(app.errors.size(), 1u);
    EXPECT_EQ(app.errors[0].owner, closeFromOutside.window) << "not the disabled main window";
    EXPECT_EQ(activeUnderBox, closeFromOutside.window);
    EXPECT_TRUE(dialogEnabled) << "the box itself disables its owner";
    EXPECT_EQ(seen.owner, app.Handle());
    EXPECT_TRUE(IsWindowEnabled(app.Handle()));
    EXPECT_TRUE(IsWindowEnabled(form.Handle()));
}

TEST_F(ModalNesting, ADialogWhileABoxIsUpIsOwnedByTheBox) {
    app.whileShown = [&](const TestApplication::ErrorBox& box) { app.ShowRealErrorBox(box); };
    // The recorder does not pass the dialog on here, so Execute returns false at once from inside
    // the box. That turns executed true, which proves the inner call was made and came back.
    bool executed = false;
    WhileUp pickWhileBoxIsUp(
        kTitle, [&](HWND) { executed = !dialog->Execute(); }, IDOK);
    SendMessageW(form.Handle(), WM_CLOSE, 0, 0);

    ASSERT_TRUE(pickWhileBoxIsUp.window);
    ASSERT_TRUE(executed);
    ASSERT_EQ(app.errors.size(), 1u);
    EXPECT_EQ(app.errors[0].owner, form.Handle());
    EXPECT_EQ(seen.owner, pickWhileBoxIsUp.window) << "not the disabled main window";
    EXPECT_FALSE(seen.applicationEnabled);
    EXPECT_TRUE(IsWindowEnabled(app.Handle()));
    EXPECT_TRUE(IsWindowEnabled(form.Handle()));
}

TEST_F(ModalNesting, ABoxWhileHiddenIsOwnedByTheHiddenWindowAndKeepsItDisabled) {
    // With both windows hidden, the box has to fall back on the main window although it cannot be
    // seen.
    ShowWindow(form.Handle(), SW_HIDE);
    ShowWindow(app.Handle(), SW_HIDE);
    bool formEnabled = true;
    bool applicationEnabled = true;
    HWND activationTarget = nullptr;
    app.whileShown = [&](const TestApplication::ErrorBox& box) { app.ShowRealErrorBox(box); };
    WhileUp restore(
        kTitle,
        [&](HWND) {
            // Read while the box is up, since both windows are enabled again once it closes.
            formEnabled = IsWindowEnabled(form.Handle());
            applicationEnabled = IsWindowEnabled(app.Handle());
            activationTarget = app.ActivationTarget(form.Handle());
        },
        IDOK);
    SendMessageW(form.Handle(), WM_CLOSE, 0, 0);

    ASSERT_TRUE(restore.window);
    ASSERT_EQ(app.errors.size(), 1u);
    EXPECT_EQ(app.errors[0].owner, form.Handle());
    EXPECT_FALSE(formEnabled);
    EXPECT_FALSE(applicationEnabled) << "a restore shows it while the box is up";
    EXPECT_EQ(activationTarget, restore.window);
    EXPECT_TRUE(IsWindowEnabled(app.Handle()));
    EXPECT_TRUE(IsWindowEnabled(form.Handle()));
    // With the box gone, activation goes to the form again instead of the box.
    EXPECT_EQ(app.ActivationTarget(form.Handle()), form.Handle());
}

}  // namespace

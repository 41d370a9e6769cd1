// A window that the program cannot do without and that the system refuses
// (out of desktop heap, out of window handles) stops its object with an error
// that names it, instead of leaving the program running without the window.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "base/errors.h"
#include "fixture.h"
#include "gui/controls.h"
#include "gui/form.h"
#include "gui/hiddenwindow.h"
#include "gui/timer.h"
#include "layer_form.h"

namespace {

// While it lives, the system refuses every window that this thread asks for.
class RefusedWindows {
public:
    RefusedWindows() : hook_(SetWindowsHookExW(WH_CBT, Refuse, nullptr, GetCurrentThreadId())) {}
    ~RefusedWindows() {
        if (hook_) UnhookWindowsHookEx(hook_);
    }
    RefusedWindows(const RefusedWindows&) = delete;
    RefusedWindows& operator=(const RefusedWindows&) = delete;
    bool Active() const { return hook_ != nullptr; }

private:
    static LRESULT CALLBACK Refuse(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_CREATEWND) return 1;
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    HHOOK hook_;
};

}  // namespace

TEST_F(GuiTest, AWindowTheProgramNeedsFailsLoudlyWhenTheSystemRefusesIt) {
    LayerForm form;
    struct Case {
        const char* name;
        std::function<void()> create;
        const char* message;
    };
    const Case cases[] = {
        {"application", [] { TApplication second; }, "Cannot create the application window"},
        {"form", [] { TForm form(nullptr, nullptr, LayerForm::kFont); },
         "Cannot create the form window"},
        {"timer", [] { TTimer timer(nullptr); }, "Cannot create the timer window"},
        {"hidden", [] { HiddenWindow hidden([](TMessage&) {}); },
         "Cannot create the hidden window"},
        {"control", [&form] { TEdit edit(&form); }, "Cannot create the control window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RefusedWindows refused;
        ASSERT_TRUE(refused.Active());
        try {
            c.create();
            ADD_FAILURE() << "no error";
        } catch (const ESystemRefused& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
        // A failed application leaves the working one in charge.
        EXPECT_EQ(Application, &app);
    }
    EXPECT_EQ(form.ComponentCount(), LayerForm::kComponents) << "the refused control is no part";
    // Nothing of the refusals stays behind: the same objects are made again.
    EXPECT_NO_THROW({ TTimer timer(nullptr); });
}

// Other errors of OnCreate are shown and the form goes on (form_test.cpp);
// without a window it needs, the form is not made, and its maker shows why.
TEST_F(GuiTest, AWindowRefusedWhileTheFormIsCreatedFailsTheFormsCreation) {
    const auto create = [] {
        LayerForm form([](TComponent*) {
            const RefusedWindows refused;
            HiddenWindow hidden([](TMessage&) {});
        });
    };
    EXPECT_THROW(create(), ESystemRefused);
    EXPECT_TRUE(app.errors.empty());
}

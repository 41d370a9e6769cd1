// Quorvial: keeps one program alive, and a companion with it, from the
// notification area.
#include <windows.h>

#include <exception>
#include <memory>
#include <optional>

#include "base/startup.h"
#include "gui/application.h"
#include "ui/testu.h"
#include "version.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // First: no library may be loaded before the search is restricted, and
    // the apartment outlives every window.
    const ProcessSetup setup;
    std::optional<TApplication> created;
    try {
        created.emplace();
    } catch (const std::exception& e) {
        // No application window, so no application to show it: a box of no owner says it.
        TApplication::ShowStartupError(e, kProductTitleW);
        return 1;
    }
    TApplication& application = *created;
    application.SetTitle(kProductTitleW);

    std::unique_ptr<TQuorvialForm> form;
    try {
        form = std::make_unique<TQuorvialForm>();
    } catch (const std::exception& e) {
        QuorvialForm = nullptr;
        application.ShowException(e);
        return 1;
    }
    application.SetMainWindow(form->Handle());
    application.Run();
    return 0;
}

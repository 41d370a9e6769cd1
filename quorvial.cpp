// Quorvial: keeps one program alive, and a companion with it, from the
// notification area.
#include <windows.h>

#include <memory>

#include "gui/application.h"
#include "ui/testu.h"
#include "version.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    TApplication application;
    application.SetTitle(kProductTitleW);

    std::unique_ptr<TQuorvialForm> form;
    try {
        form = std::make_unique<TQuorvialForm>();
    } catch (const std::exception& e) {
        QuorvialForm = nullptr;
        application.ShowException(e.what());
        return 1;
    }
    application.SetMainWindow(form->Handle());
    application.Run();
    return 0;
}

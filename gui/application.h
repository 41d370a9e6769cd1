// The application object: the hidden top-level window that carries the
// taskbar button (the main window is owned by it and has none of its own),
// the title, the message loop, minimizing, and the default error display.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

#include "base/replaceable.h"
#include "gui/component.h"
#include "gui/icon.h"
#include "gui/modality.h"
#include "gui/window.h"

class TApplication : private WindowHandler {
public:
    // Throws when the system refuses its window.
    TApplication();
    ~TApplication() override;

    using WindowHandler::Handle;

    // The title captions the taskbar button and every error box.
    const std::wstring& Title() const { return title_; }
    void SetTitle(const std::wstring& title);

    // The loop ends when this window is destroyed.
    HWND MainWindow() const { return mainWindow_; }
    void SetMainWindow(HWND window) { mainWindow_ = window; }

    // Shows the main window as the start-up show command asks (a shortcut set
    // to run minimized never shows it) and pumps messages until it is gone.
    void Run();
    void ProcessMessages();
    // Asks the loop to end.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Ends the process at once with normal clean-up of the runtime; needs no
    // application object.
    [[noreturn]] static void Halt(int exitCode);

    // Minimizes the application unless it already is, then raises OnMinimize.
    void Minimize();
    bool Minimized() const;
    TNotifyEvent OnMinimize;

    // The default error display: a stop box captioned with the title, modal
    // to the whole application. It shows the error's wide text where it has
    // one (a path the code page cannot spell), else its ANSI message.
    void ShowException(const std::exception& error);
    // The same box for an error before any application object exists (its
    // own window could not be created): owned by no window.
    static void ShowStartupError(const std::exception& error, const std::wstring& title);

    // The program's windows now, for the choice of a box's or dialog's owner.
    ModalScene Scene() const;
    // The window that must take the activation when window is brought to the
    // front: a box or dialog it owns that is still up, else window itself.
    HWND ActivationTarget(HWND window) const;

    // The program's main icon resource, which the taskbar button and Alt+Tab
    // show; the application's window carries it when the module has one.
    static constexpr char kMainIconResource[] = "MAINICON";
    // That icon at the large and the small size, each from the image the
    // resource holds for it; empty without one. The main window shows them too.
    const TIcon* Icon() const { return &icon_; }
    const TIcon* SmallIcon() const { return &smallIcon_; }

    // The show command the process was started with (STARTUPINFO), or
    // SW_SHOWNORMAL when none was given.
    static int StartupShowCommand();

private:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void DispatchOne(const MSG& msg);

    HWND mainWindow_ = nullptr;
    std::wstring title_;
    TIcon icon_;
    TIcon smallIcon_;
    bool terminated_ = false;
    OwnedWindow window_{*this};
};

// How the error boxes reach the screen (MessageBoxW), so that tests can read
// what the operator would see without a modal box waiting for a click.
extern Replaceable<int(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)> ApplicationMessageBox;

// The one application object, set while it exists.
extern TApplication* Application;

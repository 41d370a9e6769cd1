#include "gui/application.h"

#include <cstdlib>
#include <string>

#include "base/codepage.h"
#include "base/errors.h"
#include "gui/modality.h"

TApplication* Application = nullptr;
Replaceable<int(HWND, LPCWSTR, LPCWSTR, UINT)> ApplicationMessageBox(MessageBoxW);

namespace {

constexpr wchar_t kApplicationClass[] = L"QuorvialApplication";
constexpr UINT kErrorBoxStyle = MB_OK | MB_ICONSTOP;

std::wstring ErrorBoxText(const std::exception& error) {
    const auto* ours = dynamic_cast<const Exception*>(&error);
    if (ours && !ours->WideMessage().empty()) return MessageForDisplay(ours->WideMessage());
    return AnsiToWide(MessageForDisplay(error.what()));
}

void ShowThroughApplication(const std::exception& error) {
    if (Application) Application->ShowException(error);
}

}  // namespace

TApplication::TApplication() {
    // A zero-sized, visible popup: the system gives it the taskbar button,
    // while the main window, owned by it, has none of its own.
    RequireWindow(
        CreateHandlerWindow({kApplicationClass}, this, 0, L"",
                            WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                            GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0,
                            0, nullptr),
        "application");
    // Only now: a constructor that throws has no destructor to undo these.
    Application = this;
    SetExceptionSink(ShowThroughApplication);
    // Each size from the image the resource holds for it: the system would
    // shrink the large one for the small places, and blur it.
    const HINSTANCE module = GetModuleHandleW(nullptr);
    if (icon_.LoadFromResourceName(module, kMainIconResource, TIconSize::Large)) {
        SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.Handle()));
    }
    if (smallIcon_.LoadFromResourceName(module, kMainIconResource, TIconSize::Small)) {
        SendMessageW(Handle(), WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(smallIcon_.Handle()));
    }
}

TApplication::~TApplication() {
    SetExceptionSink(nullptr);
    if (Application == this) Application = nullptr;
}

void TApplication::SetTitle(const std::wstring& title) {
    title_ = title;
    if (Handle()) SetWindowTextW(Handle(), title_.c_str());
}

int TApplication::StartupShowCommand() {
    STARTUPINFOW info{};
    info.cb = sizeof info;
    GetStartupInfoW(&info);
    return (info.dwFlags & STARTF_USESHOWWINDOW) ? info.wShowWindow : SW_SHOWNORMAL;
}

void TApplication::Run() {
    if (mainWindow_) {
        if (StartupShowCommand() == SW_SHOWMINNOACTIVE) {
            Minimize();
        } else {
            ShowWindow(Handle(), SW_SHOW);
            ShowWindow(mainWindow_, SW_SHOW);
            SetForegroundWindow(mainWindow_);
        }
    }
    MSG msg;
    while (!terminated_) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) break;
        DispatchOne(msg);
    }
}

void TApplication::DispatchOne(const MSG& msg) {
    // Tab and arrow navigation between the main window's controls.
    if (mainWindow_ && IsDialogMessageW(mainWindow_, const_cast<MSG*>(&msg))) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

void TApplication::ProcessMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            terminated_ = true;
            break;
        }
        DispatchOne(msg);
    }
}

void TApplication::Terminate() {
    terminated_ = true;
    PostQuitMessage(0);
}

void TApplication::Halt(int exitCode) {
    std::exit(exitCode);
}

bool TApplication::Minimized() const {
    return Handle() && IsIconic(Handle());
}

void TApplication::Minimize() {
    if (Minimized()) return;
    ShowWindow(Handle(), SW_MINIMIZE);
    if (OnMinimize) OnMinimize(nullptr);
}

void TApplication::ShowException(const std::exception& error) {
    // The box disables only its owner; without this the main window would
    // take clicks behind an unanswered error, and Start could stack a second
    // box on the first.
    const ModalScene scene = Scene();
    const HWND owner = ChooseModalOwner(scene);
    const ApplicationModality modal(owner, scene);
    ApplicationMessageBox(owner, ErrorBoxText(error).c_str(), title_.c_str(), kErrorBoxStyle);
}

void TApplication::ShowStartupError(const std::exception& error, const std::wstring& title) {
    ApplicationMessageBox(nullptr, ErrorBoxText(error).c_str(), title.c_str(), kErrorBoxStyle);
}

ModalScene TApplication::Scene() const {
    return CurrentModalScene(Handle(), mainWindow_);
}

HWND TApplication::ActivationTarget(HWND window) const {
    return ChooseActivationTarget(Scene(), window);
}

LRESULT TApplication::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SYSCOMMAND) {
        // The taskbar button's minimize and restore come here.
        switch (SysCommandOf(wParam)) {
            case SC_MINIMIZE:
                Minimize();
                return 0;
            case SC_RESTORE:
                ShowWindow(Handle(), SW_RESTORE);
                if (mainWindow_) ShowWindow(mainWindow_, SW_SHOW);
                return 0;
        }
    }
    if (message == WM_CLOSE && mainWindow_) {
        // Closing from the taskbar closes the main window, which may refuse.
        PostMessageW(mainWindow_, WM_CLOSE, 0, 0);
        return 0;
    }
    return DefaultWindowProc(window, message, wParam, lParam);
}

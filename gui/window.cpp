#include "gui/window.h"

#include <exception>
#include <string>

#include "base/codepage.h"
#include "base/errors.h"

// The one window procedure of every class we register.
LRESULT CALLBACK HandlerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

ExceptionSink g_exceptionSink = nullptr;

// What every class of ours has, whichever character set it is registered in;
// the name is the caller's.
WNDCLASSEXW OwnClass(const WindowClass& windowClass, HINSTANCE instance) {
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    info.style = windowClass.style;
    info.lpfnWndProc = HandlerWindowProc;
    info.hInstance = instance;
    info.hIcon = windowClass.icon;
    info.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    info.hbrBackground = windowClass.background;
    return info;
}

bool RegisterWideOnce(HINSTANCE instance, const WindowClass& windowClass) {
    WNDCLASSEXW info{};
    if (GetClassInfoExW(instance, windowClass.name, &info)) return true;
    if (windowClass.base) {
        // The control keeps its own class style, extra bytes, cursor and
        // background; only the procedure and the name are ours.
        if (!GetClassInfoExW(nullptr, windowClass.base, &info)) return false;
        info.style &= ~CS_GLOBALCLASS;
        info.cbSize = sizeof info;
        info.lpfnWndProc = HandlerWindowProc;
        info.hInstance = instance;
    } else {
        info = OwnClass(windowClass, instance);
    }
    info.lpszClassName = windowClass.name;
    RegisterClassExW(&info);
    return true;
}

// A class registered through the ANSI face gets ANSI messages.
void RegisterAnsiOnce(HINSTANCE instance, const WindowClass& windowClass, const char* name) {
    WNDCLASSEXA info{};
    if (GetClassInfoExA(instance, name, &info)) return;
    const WNDCLASSEXW own = OwnClass(windowClass, instance);
    info.cbSize = sizeof info;
    info.style = own.style;
    info.lpfnWndProc = own.lpfnWndProc;
    info.hInstance = own.hInstance;
    info.hIcon = own.hIcon;
    info.hCursor = own.hCursor;
    info.hbrBackground = own.hbrBackground;
    info.lpszClassName = name;
    RegisterClassExA(&info);
}

}  // namespace

LRESULT CALLBACK HandlerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // lpCreateParams sits at the same place in the ANSI and wide records.
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* created = static_cast<WindowHandler*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        if (created) created->handle_ = window;
    }
    auto* handler = reinterpret_cast<WindowHandler*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!handler) return DefaultWindowProc(window, message, wParam, lParam);
    LRESULT result = 0;
    try {
        result = handler->HandleMessage(window, message, wParam, lParam);
    } catch (const std::exception& e) {
        ReportException(e);
    } catch (...) {
        ReportException("Unknown error");
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        handler->handle_ = nullptr;
    }
    return result;
}

HWND CreateHandlerWindow(const WindowClass& windowClass, WindowHandler* handler, DWORD exStyle,
                         const wchar_t* caption, DWORD style, int x, int y, int width, int height,
                         HWND parent) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (windowClass.ansi) {
        // System controls are superclassed through the wide face only.
        if (windowClass.base) return nullptr;
        // Class names are plain ASCII, so the code page cannot change them.
        const std::string name = WideToAnsi(windowClass.name);
        RegisterAnsiOnce(instance, windowClass, name.c_str());
        return CreateWindowExA(exStyle, name.c_str(), "", style, x, y, width, height, parent,
                               nullptr, instance, handler);
    }
    if (!RegisterWideOnce(instance, windowClass)) return nullptr;
    return CreateWindowExW(exStyle, windowClass.name, caption ? caption : L"", style, x, y, width,
                           height, parent, nullptr, instance, handler);
}

void ThrowSystemRefused(const std::string& what) {
    // A window refused by a hook or by its own WM_NCCREATE sets no error.
    const DWORD error = GetLastError();
    std::string message = what;
    if (error != ERROR_SUCCESS) message += " (system error " + std::to_string(error) + ")";
    throw ESystemRefused(message);
}

void RequireWindow(HWND created, const char* what) {
    if (!created) ThrowSystemRefused(std::string("Cannot create the ") + what + " window");
}

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

WNDPROC SystemClassProc(const wchar_t* base) {
    if (!base) return nullptr;
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    return GetClassInfoExW(nullptr, base, &info) ? info.lpfnWndProc : nullptr;
}

LRESULT DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return IsWindowUnicode(window) ? DefWindowProcW(window, message, wParam, lParam)
                                   : DefWindowProcA(window, message, wParam, lParam);
}

void SetExceptionSink(ExceptionSink sink) {
    g_exceptionSink = sink;
}

void ReportException(const std::exception& error) {
    // No display is installed while the application's own window is being
    // made, and after the application is gone; an error then is dropped, by
    // choice. Only that window has messages at those moments, and its
    // handler leaves them to the system: a failure that stops the start is
    // the refusal of the window, which the entry shows. A box of no owner
    // for anything else would stand alone on the desktop of a program that
    // starts unseen at logon, or hold up its exit.
    if (g_exceptionSink) g_exceptionSink(error);
}

void ReportException(const char* message) {
    ReportException(Exception(message));
}

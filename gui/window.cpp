#include "gui/window.h"

#include <exception>
#include <string>
#include <type_traits>

#include "base/codepage.h"
#include "base/errors.h"

// The one window procedure of every class we register.
LRESULT CALLBACK HandlerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

ExceptionSink g_exceptionSink = nullptr;

// The two faces of class registration and window creation. A class
// registered through the ANSI face gets ANSI messages, the wide one wide.
struct AnsiApi {
    using Char = char;
    using ClassInfo = WNDCLASSEXA;
    static BOOL GetClassInfo(HINSTANCE instance, const Char* name, ClassInfo* info) {
        return GetClassInfoExA(instance, name, info);
    }
    static void Register(const ClassInfo* info) { RegisterClassExA(info); }
    static HWND Create(DWORD exStyle, const Char* name, const Char* caption, DWORD style, int x,
                       int y, int width, int height, HWND parent, HINSTANCE instance, void* param) {
        return CreateWindowExA(exStyle, name, caption, style, x, y, width, height, parent, nullptr,
                               instance, param);
    }
};

struct WideApi {
    using Char = wchar_t;
    using ClassInfo = WNDCLASSEXW;
    static BOOL GetClassInfo(HINSTANCE instance, const Char* name, ClassInfo* info) {
        return GetClassInfoExW(instance, name, info);
    }
    static void Register(const ClassInfo* info) { RegisterClassExW(info); }
    static HWND Create(DWORD exStyle, const Char* name, const Char* caption, DWORD style, int x,
                       int y, int width, int height, HWND parent, HINSTANCE instance, void* param) {
        return CreateWindowExW(exStyle, name, caption, style, x, y, width, height, parent, nullptr,
                               instance, param);
    }
};

template <typename Api>
bool RegisterOnce(HINSTANCE instance, const WindowClass& windowClass,
                  const typename Api::Char* name) {
    typename Api::ClassInfo info{};
    if (Api::GetClassInfo(instance, name, &info)) return true;
    if (windowClass.base) {
        // The control keeps its own class style, extra bytes, cursor and
        // background; only the procedure and the name are ours. System
        // controls are superclassed through the wide face only.
        if constexpr (std::is_same_v<Api, WideApi>) {
            if (!GetClassInfoExW(nullptr, windowClass.base, &info)) return false;
            info.style &= ~CS_GLOBALCLASS;
        } else {
            return false;
        }
    } else {
        info.style = windowClass.style;
        info.hIcon = windowClass.icon;
        info.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        info.hbrBackground = windowClass.background;
    }
    info.cbSize = sizeof info;
    info.lpfnWndProc = HandlerWindowProc;
    info.hInstance = instance;
    info.lpszClassName = name;
    Api::Register(&info);
    return true;
}

template <typename Api>
HWND CreateWithApi(const WindowClass& windowClass, const typename Api::Char* name,
                   const typename Api::Char* caption, WindowHandler* handler, DWORD exStyle,
                   DWORD style, int x, int y, int width, int height, HWND parent) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!RegisterOnce<Api>(instance, windowClass, name)) return nullptr;
    return Api::Create(exStyle, name, caption, style, x, y, width, height, parent, instance,
                       handler);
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
    if (windowClass.ansi) {
        // Class names are plain ASCII, so the code page cannot change them.
        const std::string name = WideToAnsi(windowClass.name);
        return CreateWithApi<AnsiApi>(windowClass, name.c_str(), "", handler, exStyle, style, x, y,
                                      width, height, parent);
    }
    return CreateWithApi<WideApi>(windowClass, windowClass.name, caption ? caption : L"", handler,
                                  exStyle, style, x, y, width, height, parent);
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
    if (g_exceptionSink) g_exceptionSink(error);
}

void ReportException(const char* message) {
    ReportException(Exception(message));
}

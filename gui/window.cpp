#include "gui/window.h"

#include <exception>
#include <string>

namespace {

ExceptionSink g_exceptionSink = nullptr;

LRESULT CALLBACK HandlerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* handler = reinterpret_cast<WindowHandler*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (!handler) return DefaultWindowProc(window, message, wParam, lParam);
    try {
        return handler->HandleMessage(window, message, wParam, lParam);
    } catch (const std::exception& e) {
        ReportException(e.what());
    } catch (...) {
        ReportException("Unknown error");
    }
    return 0;
}

}  // namespace

HWND CreateHandlerWindow(const WindowClass& windowClass, WindowHandler* handler, DWORD exStyle,
                         const wchar_t* caption, DWORD style, int x, int y, int width, int height,
                         HWND parent) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (windowClass.ansi) {
        const std::string name(windowClass.name, windowClass.name + wcslen(windowClass.name));
        WNDCLASSEXA info{};
        if (!GetClassInfoExA(instance, name.c_str(), &info)) {
            info.cbSize = sizeof info;
            info.style = windowClass.style;
            info.lpfnWndProc = HandlerWindowProc;
            info.hInstance = instance;
            info.hIcon = windowClass.icon;
            info.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            info.hbrBackground = windowClass.background;
            info.lpszClassName = name.c_str();
            RegisterClassExA(&info);
        }
        return CreateWindowExA(exStyle, name.c_str(), "", style, x, y, width, height, parent,
                               nullptr, instance, handler);
    }
    WNDCLASSEXW info{};
    if (!GetClassInfoExW(instance, windowClass.name, &info)) {
        if (windowClass.base) {
            // The control keeps its own class style, extra bytes, cursor and
            // background; only the procedure and the name are ours.
            if (!GetClassInfoExW(nullptr, windowClass.base, &info)) return nullptr;
            info.style &= ~CS_GLOBALCLASS;
        } else {
            info.style = windowClass.style;
            info.hIcon = windowClass.icon;
            info.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            info.hbrBackground = windowClass.background;
        }
        info.cbSize = sizeof info;
        info.lpfnWndProc = HandlerWindowProc;
        info.hInstance = instance;
        info.lpszClassName = windowClass.name;
        RegisterClassExW(&info);
    }
    return CreateWindowExW(exStyle, windowClass.name, caption ? caption : L"", style, x, y, width,
                           height, parent, nullptr, instance, handler);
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

void ReportException(const char* message) {
    if (g_exceptionSink) g_exceptionSink(message);
}

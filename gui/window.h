// The one window-procedure thunk. Every window the program registers sends its
// messages to a WindowHandler: the object pointer travels in CREATESTRUCT at
// WM_NCCREATE, lives in GWLP_USERDATA, and is cleared at WM_NCDESTROY.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

#include "base/errors.h"

class WindowHandler {
public:
    WindowHandler() = default;
    WindowHandler(const WindowHandler&) = delete;
    WindowHandler& operator=(const WindowHandler&) = delete;
    virtual ~WindowHandler() = default;

    // The handler's window: set by the thunk at WM_NCCREATE, null again from
    // WM_NCDESTROY on, so it never names a window that is gone.
    HWND Handle() const { return handle_; }

    // Messages after WM_NCCREATE; whatever is not handled goes to DefWindowProc.
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;

private:
    friend LRESULT CALLBACK HandlerWindowProc(HWND, UINT, WPARAM, LPARAM);
    HWND handle_ = nullptr;
};

// Owns the window of one handler and destroys it, unless the system already
// has (a child goes with its parent). Declared as the last member of the
// class that creates the window: members go after the class's destructor
// has run but while the object is still of that class, so the window's last
// messages reach that class's handler, never a derived part already gone.
class OwnedWindow {
public:
    explicit OwnedWindow(const WindowHandler& handler) : handler_(handler) {}
    OwnedWindow(const OwnedWindow&) = delete;
    OwnedWindow& operator=(const OwnedWindow&) = delete;
    ~OwnedWindow() {
        if (HWND window = handler_.Handle()) DestroyWindow(window);
    }

private:
    const WindowHandler& handler_;
};

struct WindowClass {
    const wchar_t* name;
    UINT style = 0;
    HICON icon = nullptr;
    HBRUSH background = nullptr;
    // Narrow classes get ANSI messages (DefWindowProcA), which hidden
    // message windows want; visible windows are wide so captions read right
    // on any code page.
    bool ansi = false;
    // A system control class (L"EDIT", L"BUTTON", L"STATIC") to superclass:
    // the window keeps that control's behaviour while its messages still come
    // through the one thunk, and the handler hands whatever it leaves to the
    // control's own procedure (SystemClassProc). No second procedure of ours
    // is ever installed on a window. Wide classes only.
    const wchar_t* base = nullptr;
};

// Registers the class on first use and creates a window whose messages reach
// handler, which then holds its handle. Returns nullptr when the window cannot
// be created.
HWND CreateHandlerWindow(const WindowClass& windowClass, WindowHandler* handler, DWORD exStyle,
                         const wchar_t* caption, DWORD style, int x, int y, int width, int height,
                         HWND parent);

// Throws ESystemRefused with what, and the system's error code when there
// is one.
[[noreturn]] void ThrowSystemRefused(const std::string& what);
// For a window that its object cannot work without: throws ESystemRefused,
// naming the window, when the system refused to create it.
void RequireWindow(HWND created, const char* what);

// The window's text, read through the wide face whatever the window's class.
std::wstring WindowText(HWND window);

// The window procedure of a system control class; the default processing of
// a window whose class superclasses it.
WNDPROC SystemClassProc(const wchar_t* base);

// WM_SYSCOMMAND's command without the four low bits that the system uses
// internally (which part of the window was clicked, and the like).
inline UINT SysCommandOf(WPARAM wParam) {
    constexpr WPARAM kSysCommandMask = 0xFFF0;
    return static_cast<UINT>(wParam & kSysCommandMask);
}

// Default processing for the window's character set.
LRESULT DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Called with the exception that a handler let escape; no exception may cross
// a window procedure into the system's code. The application installs its
// error display here. The exception itself travels, not only its ANSI
// text: it may name a file that the code page cannot spell.
using ExceptionSink = void (*)(const std::exception& error);
void SetExceptionSink(ExceptionSink sink);
void ReportException(const std::exception& error);
// The same for a message alone.
void ReportException(const char* message);

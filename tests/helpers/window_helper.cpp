// qv_healthy.exe and qv_hangable.exe: one top-level window on the main thread.
#include <windows.h>

#include "tests/helpers/helper_options.h"

namespace {

// Keeps one small window alive for a set time, so that tests have a program to find and probe.
// Messages run through WindowProc: the lifetime timer destroys the window, which posts the quit
// message and ends the loop in WinMain. In a QV_HANGABLE build a timer or kHangMessage calls Hang
// instead, which never returns to that loop.
constexpr UINT_PTR kLifetimeTimer = 1;
constexpr UINT_PTR kHangTimer = 2;

HelperOptions options;
ULONGLONG endOfLife = 0;

#ifdef QV_HANGABLE
[[noreturn]] void Hang() {
    // The thread never comes back to its message loop; the process still
    // keeps its promise to end by itself.
    const ULONGLONG now = GetTickCount64();
    // Sleeps only what is left: with a lifetime of 10000 ms and a hang at 3000 ms, about 7000 ms.
    if (endOfLife > now) Sleep(static_cast<DWORD>(endOfLife - now));
    ExitProcess(0);
}
#endif

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NULL:
            // The two events bracket the delay, so a test can tell a probe that has arrived from
            // one that has been answered.
            if (options.busyOnNullMs != 0) {
                SignalEvent(HelperProbedEventName(GetCurrentProcessId()));
                Sleep(options.busyOnNullMs);
                SignalEvent(HelperAnsweredEventName(GetCurrentProcessId()));
            }
            return options.nullAnswer;
        case WM_TIMER:
            if (wParam == kLifetimeTimer) DestroyWindow(window);
#ifdef QV_HANGABLE
            if (wParam == kHangTimer) Hang();
#endif
            return 0;
#ifdef QV_HANGABLE
        case kHangMessage:
            // Let the sender go on: from here the thread no longer pumps.
            ReplyMessage(0);
            Hang();
#endif
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    options = ParseHelperOptions();
    // Taken before the window exists, because Hang needs a fixed deadline once timers are no
    // longer dispatched.
    endOfLife = GetTickCount64() + options.lifetimeMs;

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kHelperWindowClass;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassA(&windowClass);
    const HWND window =
        CreateWindowA(kHelperWindowClass, QV_HELPER_TITLE, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                      CW_USEDEFAULT, 200, 100, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SetTimer(window, kLifetimeTimer, options.lifetimeMs, nullptr);
    if (options.hangAfterMs != 0) SetTimer(window, kHangTimer, options.hangAfterMs, nullptr);
    // Signalled last, when the window is shown and its timers run.
    SignalReady();

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

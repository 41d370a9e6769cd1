// The second floor of the memory figures: what the platform costs any program
// that does this job. Quorvial's window built as bare system windows from the
// window's own description (ui/testu_layout.h): the same frame, controls,
// places and texts (labels, edits, an edit with a pair of arrow buttons, push
// buttons) under the same manifest, which brings in the version 6 common
// controls, and an icon in the notification area, which brings in the shell.
// Like the first floor it wakes once a second and takes its timer off for
// the length of each tick, and like the product it shows its window at start
// and hides it at the first tick. Nothing of Quorvial's own code runs here:
// the description is data, and of the window layer only constants are read
// (the design font height, the arrows' width, the name of the icon in the product's
// resource script, which this program is built with).
#include <windows.h>
// shellapi.h needs the types of windows.h first.
#include <shellapi.h>

#include "gui/application.h"
#include "gui/form.h"
#include "gui/spinedit.h"
#include "ui/testu_layout.h"
#include "watch/settings.h"

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerPeriodMs = 1000;
constexpr UINT kTrayMessage = WM_APP + 1;
constexpr wchar_t kClassName[] = L"QvIdleFloorUi";
constexpr wchar_t kArrowsClassName[] = L"QvIdleFloorUiArrows";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kEditStyle = WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;

struct SystemControl {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
};

// The system control that stands for each kind of control in the description.
SystemControl SystemControlOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::Label:
            return {L"STATIC", SS_LEFTNOWORDWRAP, 0};
        case ControlKind::Edit:
            return {L"EDIT", kEditStyle, WS_EX_CLIENTEDGE};
        case ControlKind::SpinEdit:
            return {L"EDIT", kEditStyle | WS_CLIPCHILDREN, WS_EX_CLIENTEDGE};
        case ControlKind::Button:
            return {L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0};
    }
    return {L"STATIC", 0, 0};
}

NOTIFYICONDATAA trayIcon{};

LRESULT CALLBACK ArrowsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    RECT up{client.left, client.top, client.right, client.bottom / 2};
    RECT down{client.left, client.bottom / 2, client.right, client.bottom};
    DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP);
    DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN);
    EndPaint(window, &paint);
    return 0;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            KillTimer(window, kTimerId);
            if (IsWindowVisible(window)) ShowWindow(window, SW_HIDE);
            SetTimer(window, kTimerId, kTimerPeriodMs, nullptr);
            return 0;
        case kTrayMessage:
            return 0;
        case WM_DESTROY:
            Shell_NotifyIconA(NIM_DELETE, &trayIcon);
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);
    WNDCLASSW arrowsClass{};
    arrowsClass.lpfnWndProc = ArrowsProc;
    arrowsClass.hInstance = instance;
    arrowsClass.lpszClassName = kArrowsClassName;
    RegisterClassW(&arrowsClass);

    RECT frame{0, 0, kMainForm.clientWidth, kMainForm.clientHeight};
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    const HWND window = CreateWindowW(
        kClassName, kMainForm.caption, kStyle, kMainForm.left, kMainForm.top,
        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    const HFONT font =
        CreateFontW(TForm::kDesignFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                    kMainForm.font.charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, kMainForm.font.name);
    // The interval field shows what a first launch shows.
    wchar_t interval[16] = {};
    wsprintfW(interval, L"%d", kDefaultInterval);
    for (const ControlDescription& c : kMainFormControls) {
        const SystemControl system = SystemControlOf(c.kind);
        const wchar_t* text = c.caption;
        if (!text) text = c.kind == ControlKind::SpinEdit ? interval : L"";
        const DWORD style = WS_CHILD | WS_VISIBLE | system.style | (c.enabled ? 0 : WS_DISABLED);
        const HWND control =
            CreateWindowExW(system.exStyle, system.className, text, style, c.left, c.top, c.width,
                            c.height, window, nullptr, instance, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (c.kind != ControlKind::SpinEdit) continue;
        RECT client{};
        GetClientRect(control, &client);
        CreateWindowW(kArrowsClassName, L"", WS_CHILD | WS_VISIBLE,
                      client.right - TSpinEdit::kArrowWidth, 0, TSpinEdit::kArrowWidth,
                      client.bottom, control, nullptr, instance, nullptr);
    }

    trayIcon.cbSize = NOTIFYICONDATAA_V1_SIZE;
    trayIcon.hWnd = window;
    trayIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    trayIcon.uCallbackMessage = kTrayMessage;
    trayIcon.hIcon = static_cast<HICON>(
        LoadImageA(instance, TApplication::kMainIconResource, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    lstrcpynA(trayIcon.szTip, "qv_idle_floor_ui", sizeof trayIcon.szTip);
    Shell_NotifyIconA(NIM_ADD, &trayIcon);

    ShowWindow(window, SW_SHOW);
    SetTimer(window, kTimerId, kTimerPeriodMs, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    DeleteObject(font);
    if (trayIcon.hIcon) DestroyIcon(trayIcon.hIcon);
    return 0;
}

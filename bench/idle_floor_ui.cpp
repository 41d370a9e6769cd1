// The second floor of the memory figures: what the platform costs any program
// that does this job. One window with the controls Quorvial's window has
// (labels, edits, an edit with a pair of arrow buttons, push buttons) under
// the same manifest, which brings in the version 6 common controls, and an
// icon in the notification area, which brings in the shell. Like the first
// floor it wakes once a second, and like the product it shows its window at
// start and hides it at the first tick. Nothing of Quorvial's own code.
#include <windows.h>
// shellapi.h needs the types of windows.h first.
#include <shellapi.h>

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerPeriodMs = 1000;
constexpr UINT kTrayMessage = WM_APP + 1;
constexpr wchar_t kClassName[] = L"QvIdleFloorUi";
constexpr wchar_t kArrowsClassName[] = L"QvIdleFloorUiArrows";
// From the product's resource script, which this program is built with.
constexpr char kIconResource[] = "MAINICON";
constexpr int kFontHeight = -11;
constexpr wchar_t kFontName[] = L"MS Sans Serif";
constexpr int kArrowWidth = 15;
constexpr int kClientWidth = 425;
constexpr int kClientHeight = 120;

struct Control {
    const wchar_t* className;
    const wchar_t* text;
    DWORD style;
    DWORD exStyle;
    int left, top, width, height;
};

constexpr DWORD kEditStyle = WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;

// Quorvial's window at design size, its texts included: the glyphs of the
// font are part of what every window of this kind loads.
constexpr Control kControls[] = {
    {L"STATIC", L"Процесс, тестируемый на зависание:", SS_LEFTNOWORDWRAP, 0, 8, 8, 192, 13},
    {L"STATIC", L"Второй процесс, требующий перезапуск:", SS_LEFTNOWORDWRAP, 0, 8, 48, 209, 13},
    {L"STATIC", L"Интервал проверки, секунд:", SS_LEFTNOWORDWRAP, 0, 8, 88, 144, 13},
    {L"EDIT", L"", kEditStyle, WS_EX_CLIENTEDGE, 8, 24, 409, 21},
    {L"EDIT", L"", kEditStyle, WS_EX_CLIENTEDGE, 8, 64, 409, 21},
    {L"EDIT", L"60", kEditStyle | WS_CLIPCHILDREN, WS_EX_CLIENTEDGE, 160, 88, 41, 22},
    {L"BUTTON", L"Старт", WS_TABSTOP | BS_PUSHBUTTON, 0, 216, 88, 75, 25},
    {L"BUTTON", L"Стоп", WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, 0, 296, 88, 75, 25},
};
// The edit that carries the arrow buttons, an index into kControls.
constexpr int kSpinEdit = 5;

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
            if (IsWindowVisible(window)) ShowWindow(window, SW_HIDE);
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

    constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    const HWND window = CreateWindowW(
        kClassName, L"qv_idle_floor_ui", kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    const HFONT font = CreateFontW(kFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                   DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                   DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, kFontName);
    HWND spinEdit = nullptr;
    for (int i = 0; i < static_cast<int>(sizeof kControls / sizeof kControls[0]); ++i) {
        const Control& c = kControls[i];
        const HWND control =
            CreateWindowExW(c.exStyle, c.className, c.text, WS_CHILD | WS_VISIBLE | c.style, c.left,
                            c.top, c.width, c.height, window, nullptr, instance, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (i == kSpinEdit) spinEdit = control;
    }
    RECT spinClient{};
    GetClientRect(spinEdit, &spinClient);
    CreateWindowW(kArrowsClassName, L"", WS_CHILD | WS_VISIBLE, spinClient.right - kArrowWidth, 0,
                  kArrowWidth, spinClient.bottom, spinEdit, nullptr, instance, nullptr);

    trayIcon.cbSize = NOTIFYICONDATAA_V1_SIZE;
    trayIcon.hWnd = window;
    trayIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    trayIcon.uCallbackMessage = kTrayMessage;
    trayIcon.hIcon =
        static_cast<HICON>(LoadImageA(instance, kIconResource, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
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

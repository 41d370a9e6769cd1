#include "gui/form.h"

#include <exception>

#include "gui/application.h"
#include "gui/controls.h"

namespace {

constexpr wchar_t kFormClass[] = L"QuorvialForm";
// A single, fixed border with the system menu and a minimize box only.
constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = 0;

HFONT CreateFormFont(int height) {
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, TForm::kFontCharset,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, TForm::kFontName);
}

int ScreenPixelsPerInch() {
    const ScopedGetDC screen(nullptr);
    return GetDeviceCaps(screen.Get(), LOGPIXELSY);
}

}  // namespace

int ScreenTextHeight(HFONT font) {
    const ScopedGetDC screen(nullptr);
    const ScopedSelectObject selected(screen.Get(), font);
    SIZE size{};
    GetTextExtentPoint32W(screen.Get(), L"0", 1, &size);
    return size.cy;
}

TForm::TForm(TComponent* owner) : TComponent(owner), font_(CreateFormFont(kDesignFontHeight)) {
    const HWND applicationWindow = Application ? Application->Handle() : nullptr;
    RequireWindow(
        CreateHandlerWindow({kFormClass, 0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)},
                            this, kFormExStyle, L"", kFormStyle, 0, 0, 0, 0, applicationWindow),
        "form");
    SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
}

TForm::~TForm() = default;

std::wstring TForm::Caption() const {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(Handle())) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(Handle(), text.data(), static_cast<int>(text.size()))));
    return text;
}

void TForm::SetCaption(const std::wstring& caption) {
    SetWindowTextW(Handle(), caption.c_str());
}

int TForm::Left() const {
    RECT bounds{};
    GetWindowRect(Handle(), &bounds);
    return bounds.left;
}

int TForm::Top() const {
    RECT bounds{};
    GetWindowRect(Handle(), &bounds);
    return bounds.top;
}

void TForm::SetPosition(int left, int top) {
    SetWindowPos(Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int TForm::ClientWidth() const {
    RECT client{};
    GetClientRect(Handle(), &client);
    return client.right;
}

int TForm::ClientHeight() const {
    RECT client{};
    GetClientRect(Handle(), &client);
    return client.bottom;
}

void TForm::SetClientSize(int width, int height) {
    RECT bounds{0, 0, width, height};
    AdjustWindowRectEx(&bounds, kFormStyle, FALSE, kFormExStyle);
    SetWindowPos(Handle(), nullptr, 0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetIcon(HICON icon) {
    icon_ = icon;
    SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

void TForm::Loaded() {
    // The font is 8 points; measure how tall its text comes out at the
    // screen's resolution, and grow or shrink the layout by as much.
    const ScopedFont screenFont(
        CreateFormFont(MulDiv(kDesignFontHeight, ScreenPixelsPerInch(), kDesignPixelsPerInch)));
    const int textHeight = ScreenTextHeight(screenFont.Get());
    if (textHeight > 0 && textHeight != kDesignTextHeight) ScaleBy(textHeight, kDesignTextHeight);
    // Labels are text painted on the form beneath its fields: one whose
    // caption comes out wider than designed (another font, another code page)
    // must not cover the field beside it.
    for (int i = 0; i < ComponentCount(); ++i) {
        if (auto* label = dynamic_cast<TLabel*>(Components(i))) {
            SetWindowPos(label->Handle(), HWND_BOTTOM, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    if (!OnCreate) return;
    try {
        OnCreate(this);
    } catch (const std::exception& e) {
        ReportException(e.what());
    }
}

void TForm::ScaleBy(int multiplier, int divisor) {
    SetClientSize(MulDiv(ClientWidth(), multiplier, divisor),
                  MulDiv(ClientHeight(), multiplier, divisor));
    for (int i = 0; i < ComponentCount(); ++i) {
        if (auto* control = dynamic_cast<TControl*>(Components(i))) {
            control->ScaleBy(multiplier, divisor);
        }
    }
    SetFontHeight(MulDiv(fontHeight_, multiplier, divisor));
}

void TForm::SetFontHeight(int height) {
    ScopedFont font(CreateFormFont(height));
    if (!font.Get()) return;
    fontHeight_ = height;
    SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
    for (int i = 0; i < ComponentCount(); ++i) {
        if (auto* control = dynamic_cast<TControl*>(Components(i))) control->SetFont(font.Get());
    }
    // The old font goes only now that no control draws with it.
    font_ = std::move(font);
}

TControl* TForm::FindControl(HWND window) const {
    if (!window) return nullptr;
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(Components(i));
        if (control && control->Handle() == window) return control;
    }
    return nullptr;
}

void TForm::FocusControl() {
    HWND target = lastFocus_;
    if (!target || !IsChild(Handle(), target) || !IsWindowEnabled(target) ||
        !IsWindowVisible(target)) {
        target = GetNextDlgTabItem(Handle(), nullptr, FALSE);
    }
    if (target && IsChild(Handle(), target)) SetFocus(target);
}

void TForm::Close() {
    TCloseAction action = TCloseAction::caHide;
    // An exception from the handler leaves this function here: the window
    // stays open and the thunk shows the error.
    if (OnClose) OnClose(this, action);
    if (action == TCloseAction::caNone) return;
    if (Application && Application->MainWindow() == Handle()) {
        Application->Terminate();
    } else {
        ShowWindow(Handle(), SW_HIDE);
    }
}

LRESULT TForm::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            const auto source = reinterpret_cast<HWND>(lParam);
            if (TControl* control = FindControl(source)) {
                control->Notify(HIWORD(wParam));
            } else if (!source && LOWORD(wParam) == IDOK) {
                // Enter, as the message loop's dialog navigation reports it:
                // a focused button takes it as a click.
                if (auto* button = dynamic_cast<TButton*>(FindControl(GetFocus()))) {
                    static_cast<TControl*>(button)->Notify(BN_CLICKED);
                }
            }
            return 0;
        }
        case WM_SYSCOMMAND:
            // The form's own minimize minimizes the whole application, which
            // raises the application's minimize event.
            if (SysCommandOf(wParam) == SC_MINIMIZE && Application) {
                Application->Minimize();
                return 0;
            }
            break;
        case WM_CLOSE:
            Close();
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND focus = GetFocus();
                if (focus && IsChild(window, focus)) lastFocus_ = focus;
            }
            // Activation focuses the form itself, which hands the focus on.
            break;
        case WM_SETFOCUS:
            FocusControl();
            return 0;
        case WM_DESTROY:
            if (Application && Application->MainWindow() == window) {
                Application->SetMainWindow(nullptr);
                Application->Terminate();
            }
            break;
    }
    return DefaultWindowProc(window, message, wParam, lParam);
}

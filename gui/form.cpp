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

HFONT CreateFormFont(const FormFont& face, int height) {
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, face.charset,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face.name);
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

TForm::TForm(TComponent* owner, TApplication* application, const FormFont& font)
    : TComponent(owner),
      application_(application),
      face_(font),
      font_(CreateFormFont(face_, kDesignFontHeight)) {
    const HWND applicationWindow = application_ ? application_->Handle() : nullptr;
    RequireWindow(
        CreateHandlerWindow({kFormClass, 0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)},
                            this, kFormExStyle, L"", kFormStyle, 0, 0, 0, 0, applicationWindow),
        "form");
}

TForm::~TForm() {
    // The components go before the window. Whoever sees the window go takes
    // the program for ended (starts it again, replaces its file), so what a
    // component holds for the world outside (a notification-area icon, a
    // named object) must be gone by then; once the window is gone, the
    // process ends at once.
    DestroyComponents();
}

std::wstring TForm::Caption() const {
    return WindowText(Handle());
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

void TForm::SetIcon(const TIcon* value) {
    icon_.Assign(value, TIconSize::Large);
    const auto icon = reinterpret_cast<LPARAM>(icon_.Handle());
    SendMessageW(Handle(), WM_SETICON, ICON_BIG, icon);
    if (smallIcon_.Empty()) SendMessageW(Handle(), WM_SETICON, ICON_SMALL, icon);
}

void TForm::SetSmallIcon(const TIcon* value) {
    smallIcon_.Assign(value, TIconSize::Small);
    const HICON small = smallIcon_.Empty() ? icon_.Handle() : smallIcon_.Handle();
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

void TForm::Loaded() {
    // The font is 8 points; measure how tall its text comes out at the
    // screen's resolution, and grow or shrink the layout by as much.
    const ScopedFont screenFont(CreateFormFont(
        face_, MulDiv(kDesignFontHeight, ScreenPixelsPerInch(), kDesignPixelsPerInch)));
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
    } catch (const ESystemRefused&) {
        // The form would run without what it needs, as without its window.
        throw;
    } catch (const std::exception& e) {
        ReportException(e);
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
    ScopedFont font(CreateFormFont(face_, height));
    if (!font.Get()) return;
    fontHeight_ = height;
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
    if (application_ && application_->MainWindow() == Handle()) {
        application_->Terminate();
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
            if (SysCommandOf(wParam) == SC_MINIMIZE && application_) {
                application_->Minimize();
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
            if (application_ && application_->MainWindow() == window) {
                application_->SetMainWindow(nullptr);
                application_->Terminate();
            }
            break;
    }
    return DefaultWindowProc(window, message, wParam, lParam);
}

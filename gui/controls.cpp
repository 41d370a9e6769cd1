/*
 * Wraps system controls as child windows of a form. The constructor looks up the system class's
 * procedure, creates the window and hands it the form's font. Messages then enter HandleMessage,
 * where a subclass may act on them, and end in DefaultHandler, which calls that procedure.
 * Notifications travel through the form, which returns them by Notify. Caption and font changes
 * call AdjustSize, so a label keeps fitting its text.
 */
#include "gui/controls.h"

#include "base/codepage.h"
#include "base/handle.h"
#include "gui/form.h"

namespace {

// Control IDs start above the dialog manager's IDOK and IDCANCEL, so that its
// Enter and Escape commands never look like one of our controls.
constexpr int kFirstControlId = 100;

constexpr WindowClass kLabelClass{L"QuorvialLabel", 0, nullptr, nullptr, false, L"STATIC"};
constexpr WindowClass kEditClass{L"QuorvialEdit", 0, nullptr, nullptr, false, L"EDIT"};
constexpr WindowClass kButtonClass{L"QuorvialButton", 0, nullptr, nullptr, false, L"BUTTON"};

}  // namespace

// baseProc_ is set before the window exists, since messages sent during creation may already need
// it. Virtual calls made from here reach TControl's own versions, so no derived override sees the
// creation. The window starts at zero size.
TControl::TControl(TForm* owner, const WindowClass& windowClass, DWORD style, DWORD exStyle)
    : TComponent(owner), baseProc_(SystemClassProc(windowClass.base)) {
    RequireWindow(CreateHandlerWindow(windowClass, this, exStyle, L"",
                                      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
                                      owner ? owner->Handle() : nullptr),
                  "control");
    SetWindowLongPtrW(Handle(), GWLP_ID, kFirstControlId + (owner ? owner->ComponentCount() : 0));
    if (owner) SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(owner->Font()), FALSE);
}

TControl::~TControl() = default;

// ScaleBy works from these stored values, not from the window, so a move that bypasses this method
// is lost at the next scaling.
void TControl::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    MoveWindow(Handle(), left, top, width, height, TRUE);
}

bool TControl::Enabled() const {
    return Handle() && IsWindowEnabled(Handle());
}

void TControl::SetEnabled(bool enabled) {
    EnableWindow(Handle(), enabled ? TRUE : FALSE);
}

std::wstring TControl::Caption() const {
    return WindowText(Handle());
}

void TControl::SetCaption(const std::wstring& caption) {
    SetWindowTextW(Handle(), caption.c_str());
    AdjustSize();
}

void TControl::ScaleBy(int multiplier, int divisor) {
    // Scaling the edges rather than the sizes keeps controls that touch or
    // line up at design time lined up.
    const int left = MulDiv(left_, multiplier, divisor);
    const int top = MulDiv(top_, multiplier, divisor);
    const int right = MulDiv(left_ + width_, multiplier, divisor);
    const int bottom = MulDiv(top_ + height_, multiplier, divisor);
    // At 16/13, left 3 and width 3 give edges 4 and 7, so width 3; scaling the width itself would
    // give 4 and overlap a neighbour that moved from 6 to 7.
    SetBounds(left, top, right - left, bottom - top);
}

void TControl::SetFont(HFONT font) {
    SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    AdjustSize();
}

LRESULT TControl::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefaultHandler(window, message, wParam, lParam);
}

LRESULT TControl::DefaultHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!baseProc_) return DefWindowProcW(window, message, wParam, lParam);
    return CallWindowProcW(baseProc_, window, message, wParam, lParam);
}

TLabel::TLabel(TForm* owner) : TControl(owner, kLabelClass, SS_LEFTNOWORDWRAP, 0) {}

void TLabel::AdjustSize() {
    HWND window = Handle();
    if (!window) return;
    const std::wstring caption = Caption();
    const ScopedGetDC dc(window);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    // WM_GETFONT answers null while the control draws in the system font, so that font is measured
    // instead.
    const ScopedSelectObject selected(dc.Get(), font ? font : GetStockObject(SYSTEM_FONT));
    RECT extent{};
    // Measured the way the static control draws it, "&" prefixes included.
    DrawTextW(dc.Get(), caption.c_str(), static_cast<int>(caption.size()), &extent,
              DT_CALCRECT | DT_EXPANDTABS | DT_SINGLELINE);
    // Left and top stay, so the label grows to the right and down.
    SetBounds(Left(), Top(), extent.right - extent.left, extent.bottom - extent.top);
}

TCustomEdit::TCustomEdit(TForm* owner, DWORD extraStyle)
    : TControl(owner, kEditClass, WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL | extraStyle,
               WS_EX_CLIENTEDGE) {}

std::string TCustomEdit::Text() const {
    return WideToAnsi(WindowText(Handle()));
}

void TCustomEdit::SetText(const std::string& text) {
    SetWindowTextW(Handle(), AnsiToWide(text).c_str());
}

// The limit binds typing only: SetText can still put in a longer text.
void TCustomEdit::SetMaxLength(int length) {
    maxLength_ = length;
    SendMessageW(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(length), 0);
}

TEdit::TEdit(TForm* owner) : TCustomEdit(owner, 0) {}

LRESULT TEdit::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDBLCLK) {
        const LRESULT result = TControl::HandleMessage(window, message, wParam, lParam);
        if (OnDblClick) OnDblClick(this);
        return result;
    }
    return TControl::HandleMessage(window, message, wParam, lParam);
}

TButton::TButton(TForm* owner) : TControl(owner, kButtonClass, WS_TABSTOP | BS_PUSHBUTTON, 0) {}

// The form passes on the high word of WM_COMMAND, and calls this with BN_CLICKED itself when Enter
// reaches a focused button.
void TButton::Notify(WORD code) {
    if (code == BN_CLICKED && OnClick) OnClick(this);
}

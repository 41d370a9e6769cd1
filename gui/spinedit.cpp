#include "gui/spinedit.h"

#include <windowsx.h>

#include <string>

#include "base/codepage.h"
#include "base/text.h"
#include "gui/timer.h"

Replaceable<BOOL(UINT)> SpinEditMessageBeep(MessageBeep);

namespace {

constexpr WindowClass kArrowClass{L"QuorvialSpinButtons"};
constexpr UINT_PTR kRepeatTimer = 1;
constexpr char kRepeatTimerName[] = "arrows' repeat timer";
constexpr wchar_t kCarriageReturn = L'\r';
constexpr wchar_t kFirstPrintable = L' ';

wchar_t DecimalSeparator() {
    wchar_t separator[4] = {};
    if (!GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 4)) return L'.';
    return separator[0];
}

}  // namespace

// The pair of arrow buttons, a child window of the edit at its right edge.
// The upper half steps up, the lower half down.
class TSpinEdit::ArrowButtons : private WindowHandler {
public:
    explicit ArrowButtons(TSpinEdit& edit) : edit_(edit) {
        // Not required: without the arrows the field still works, and the
        // Up and Down keys step it as they do.
        CreateHandlerWindow(kArrowClass, this, 0, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                            edit.Handle());
    }
    ~ArrowButtons() override = default;
    ArrowButtons(const ArrowButtons&) = delete;
    ArrowButtons& operator=(const ArrowButtons&) = delete;

    using WindowHandler::Handle;

private:
    enum class Part { kNone, kUp, kDown };

    Part PartAt(POINT point) const {
        RECT client{};
        GetClientRect(Handle(), &client);
        if (!PtInRect(&client, point)) return Part::kNone;
        return point.y < client.bottom / 2 ? Part::kUp : Part::kDown;
    }

    void StepPressed() { edit_.Step(pressed_ == Part::kUp ? 1 : -1); }

    void Press(POINT point) {
        const Part part = PartAt(point);
        if (part == Part::kNone) return;
        // First: a press that cannot repeat presses nothing.
        StartWindowTimer(Handle(), kRepeatTimer, kRepeatDelayMs, kRepeatTimerName);
        pressed_ = part;
        // Clicking an arrow puts the focus into the edit, as typing would.
        if (GetFocus() != edit_.Handle()) SetFocus(edit_.Handle());
        SetCapture(Handle());
        InvalidateRect(Handle(), nullptr, FALSE);
        StepPressed();
    }

    void Release() {
        if (pressed_ == Part::kNone) return;
        pressed_ = Part::kNone;
        KillTimer(Handle(), kRepeatTimer);
        InvalidateRect(Handle(), nullptr, FALSE);
    }

    void Repeat() {
        StartWindowTimer(Handle(), kRepeatTimer, kRepeatPeriodMs, kRepeatTimerName);
        // Held down but moved off its arrow: the step waits until it is back.
        POINT cursor{};
        GetCursorPos(&cursor);
        ScreenToClient(Handle(), &cursor);
        if (PartAt(cursor) == pressed_) StepPressed();
    }

    void Paint() {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(Handle(), &paint);
        RECT client{};
        GetClientRect(Handle(), &client);
        const UINT inactive = IsWindowEnabled(Handle()) ? 0 : DFCS_INACTIVE;
        RECT up{client.left, client.top, client.right, client.bottom / 2};
        RECT down{client.left, client.bottom / 2, client.right, client.bottom};
        DrawFrameControl(dc, &up, DFC_SCROLL,
                         DFCS_SCROLLUP | inactive | (pressed_ == Part::kUp ? DFCS_PUSHED : 0));
        DrawFrameControl(dc, &down, DFC_SCROLL,
                         DFCS_SCROLLDOWN | inactive | (pressed_ == Part::kDown ? DFCS_PUSHED : 0));
        EndPaint(Handle(), &paint);
    }

    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case WM_LBUTTONDOWN:
                Press({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
                return 0;
            case WM_LBUTTONUP:
                if (GetCapture() == window) ReleaseCapture();
                Release();
                return 0;
            case WM_CAPTURECHANGED:
                Release();
                return 0;
            case WM_TIMER:
                if (wParam == kRepeatTimer && pressed_ != Part::kNone) Repeat();
                return 0;
            case WM_PAINT:
                Paint();
                return 0;
        }
        return DefaultWindowProc(window, message, wParam, lParam);
    }

    TSpinEdit& edit_;
    Part pressed_ = Part::kNone;
    OwnedWindow window_{*this};
};

TSpinEdit::TSpinEdit(TForm* owner)
    // The arrows are a child of the edit; the edit must not paint over them.
    : TCustomEdit(owner, WS_CLIPCHILDREN) {
    arrows_ = std::make_unique<ArrowButtons>(*this);
    LayoutArrows();
}

TSpinEdit::~TSpinEdit() = default;

int TSpinEdit::Value() const {
    return TryStrToInt(Text()).value_or(minValue_);
}

void TSpinEdit::SetValue(int value) {
    SetText(std::to_string(Bounded(value)));
}

int TSpinEdit::Bounded(long long value) const {
    if (minValue_ != maxValue_) {
        if (value < minValue_) return minValue_;
        if (value > maxValue_) return maxValue_;
    }
    return static_cast<int>(value);
}

void TSpinEdit::Step(int delta) {
    SetValue(Bounded(static_cast<long long>(Value()) + delta));
}

void TSpinEdit::SetEnabled(bool enabled) {
    TControl::SetEnabled(enabled);
    if (arrows_) {
        EnableWindow(arrows_->Handle(), enabled ? TRUE : FALSE);
        InvalidateRect(arrows_->Handle(), nullptr, FALSE);
    }
}

bool TSpinEdit::IsValidChar(wchar_t key) const {
    if (key >= L'0' && key <= L'9') return true;
    if (key == L'+' || key == L'-' || key == DecimalSeparator()) return true;
    return key < kFirstPrintable && key != kCarriageReturn;
}

bool TSpinEdit::IsLeavingFor(HWND focus) const {
    // Only a move to another control of the same window leaves the field;
    // deactivating, hiding or closing the window hands the focus elsewhere.
    if (!focus || focus == Handle() || IsChild(Handle(), focus)) return false;
    const HWND form = GetAncestor(Handle(), GA_ROOT);
    return form && IsChild(form, focus);
}

void TSpinEdit::LayoutArrows() {
    if (!arrows_ || !Handle()) return;
    RECT client{};
    GetClientRect(Handle(), &client);
    MoveWindow(arrows_->Handle(), client.right - arrowWidth_, 0, arrowWidth_, client.bottom, TRUE);
    // Typed text stops short of the arrows.
    SendMessageW(Handle(), EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, arrowWidth_));
}

void TSpinEdit::ScaleBy(int multiplier, int divisor) {
    arrowWidth_ = MulDiv(arrowWidth_, multiplier, divisor);
    TCustomEdit::ScaleBy(multiplier, divisor);
    LayoutArrows();
}

LRESULT TSpinEdit::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CHAR:
            // Pasted text does not come this way and is not filtered.
            if (!IsValidChar(static_cast<wchar_t>(wParam))) {
                SpinEditMessageBeep(0);
                return 0;
            }
            break;
        case WM_KEYDOWN:
            if (wParam == VK_UP || wParam == VK_DOWN) {
                Step(wParam == VK_UP ? 1 : -1);
                return 0;
            }
            break;
        case WM_GETDLGCODE: {
            // The message loop's dialog navigation would turn Enter into a
            // command of the form; the field wants it, to refuse it.
            LRESULT code = TCustomEdit::HandleMessage(window, message, wParam, lParam);
            const auto* msg = reinterpret_cast<const MSG*>(lParam);
            if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
                code |= DLGC_WANTMESSAGE;
            }
            return code;
        }
        case WM_KILLFOCUS: {
            const LRESULT result = TCustomEdit::HandleMessage(window, message, wParam, lParam);
            if (IsLeavingFor(reinterpret_cast<HWND>(wParam))) {
                const int value = Value();
                if (Bounded(value) != value) SetValue(value);
            }
            return result;
        }
        case WM_SIZE: {
            const LRESULT result = TCustomEdit::HandleMessage(window, message, wParam, lParam);
            LayoutArrows();
            return result;
        }
    }
    return TCustomEdit::HandleMessage(window, message, wParam, lParam);
}

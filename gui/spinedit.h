// A numeric edit with up and down arrow buttons. Only characters that can be
// part of a number are typed into it; its value steps within MinValue to
// MaxValue, and a number outside that range is brought into it when the
// focus moves on to another control of the form.
#pragma once

#include <memory>

#include "base/replaceable.h"
#include "gui/controls.h"

// The beep for a typed character that was dropped (MessageBeep), which tests
// count.
extern Replaceable<BOOL(UINT type)> SpinEditMessageBeep;

class TSpinEdit : public TCustomEdit {
public:
    // Holding an arrow button down repeats its step after this delay, then
    // at this period.
    static constexpr UINT kRepeatDelayMs = 400;
    static constexpr UINT kRepeatPeriodMs = 100;
    // The arrow buttons' width in the form's design pixels.
    static constexpr int kArrowWidth = 15;

    explicit TSpinEdit(TForm* owner);
    ~TSpinEdit() override;

    // With both bounds equal the value is not bounded.
    void SetMinValue(int value) { minValue_ = value; }
    void SetMaxValue(int value) { maxValue_ = value; }

    // The text as an integer, or MinValue when it is not one; not brought
    // into range.
    int Value() const;
    // Shows the value, brought into range, in decimal.
    void SetValue(int value);

    void SetEnabled(bool enabled) override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void ScaleBy(int multiplier, int divisor) override;

private:
    class ArrowButtons;

    bool IsValidChar(wchar_t key) const;
    int Bounded(long long value) const;
    void Step(int delta);
    bool IsLeavingFor(HWND focus) const;
    void LayoutArrows();

    std::unique_ptr<ArrowButtons> arrows_;
    int minValue_ = 0;
    int maxValue_ = 0;
    int arrowWidth_ = kArrowWidth;
};

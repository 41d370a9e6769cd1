// A form of the window layer's own for its tests: every kind of control the
// layer offers, laid out unlike any window of the program, so that what the
// tests learn here is the layer's behaviour and nothing else.
#pragma once

#include "gui/controls.h"
#include "gui/form.h"
#include "gui/spinedit.h"

class LayerForm : public TForm {
public:
    static constexpr int kCountMin = 20;
    static constexpr int kCountMax = 250;
    static constexpr int kCountMaxLength = 4;
    static constexpr int kComponents = 7;
    // One of its labels is Cyrillic, which this face draws on any code page.
    static constexpr FormFont kFont = {L"MS Sans Serif", RUSSIAN_CHARSET};

    // Owned by the test's application.

    explicit LayerForm(TNotifyEvent onCreate = nullptr);

    // In creation order: each label before its field, the buttons last.
    TLabel* NameLabel;
    TEdit* NameEdit;
    TLabel* PathLabel;
    TEdit* PathEdit;
    TSpinEdit* CountEdit;
    TButton* OkButton;
    TButton* CancelButton;
};

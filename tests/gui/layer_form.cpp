/*
 * Builds the test form in its constructor, creating each control through Placed and then giving it
 * its text or limits.
 */
#include "layer_form.h"

#include <utility>

#include "gui/application.h"

namespace {

template <typename Control>
Control* Placed(TForm* form, RECT edges) {
    auto* control = new Control(form);
    // Turns edges into a size: {12, 10, 72, 23} becomes 60 wide and 13 high.
    control->SetBounds(edges.left, edges.top, edges.right - edges.left, edges.bottom - edges.top);
    return control;
}

}  // namespace

LayerForm::LayerForm(TNotifyEvent onCreate) : TForm(nullptr, Application, kFont) {
    SetCaption(L"Layer form");
    SetPosition(40, 30);
    SetClientSize(300, 160);

    NameLabel = Placed<TLabel>(this, {12, 10, 72, 23});
    NameLabel->SetCaption(L"Name:");
    NameEdit = Placed<TEdit>(this, {12, 26, 212, 47});
    PathLabel = Placed<TLabel>(this, {12, 56, 72, 69});
    PathLabel->SetCaption(L"Путь к файлу программы:");
    PathEdit = Placed<TEdit>(this, {12, 72, 288, 93});

    CountEdit = Placed<TSpinEdit>(this, {12, 110, 62, 132});
    CountEdit->SetMaxLength(kCountMaxLength);
    CountEdit->SetMinValue(kCountMin);
    CountEdit->SetMaxValue(kCountMax);
    // The value is set once the limits 20 and 250 are in place, and starts at the lower one.
    CountEdit->SetValue(kCountMin);

    OkButton = Placed<TButton>(this, {130, 110, 205, 135});
    OkButton->SetCaption(L"OK");
    CancelButton = Placed<TButton>(this, {213, 110, 288, 135});
    CancelButton->SetCaption(L"Cancel");

    // By the time Loaded runs, the handler is set and every control exists.
    OnCreate = std::move(onCreate);
    Loaded();
}

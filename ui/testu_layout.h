// The main window as data: its frame, its controls with their places, texts
// and states, the interval field's bounds and the file dialog's
// settings. The window builds itself from this one description, and so does
// the benchmarks' UI floor, which must stay the same window without any of
// Quorvial's code behind it; a change made here reaches both.
#pragma once

#include "gui/form.h"
#include "watch/settings.h"

struct FormDescription {
    const wchar_t* caption;
    int left;  // the outer position on the screen
    int top;
    int clientWidth;
    int clientHeight;
    FormFont font;  // at the form's design height
};

enum class ControlKind { Label, Edit, SpinEdit, Button };

// Positions and sizes are in design pixels (96 pixels per inch, text 13
// pixels high); the form scales them to the screen when it is loaded.
struct ControlDescription {
    ControlKind kind;
    int left;
    int top;
    int width;
    int height;
    const wchar_t* caption;  // labels and buttons; nullptr for the edits
    bool enabled;
};

struct SpinEditDescription {
    int maxLength;
    int minValue;
    int maxValue;
    int value;
};

struct OpenDialogDescription {
    const char* defaultExt;
    const wchar_t* filter;
    int filterIndex;
    const wchar_t* title;
};

// The captions are Russian. The default character set is the code page's,
// and on a Western one "MS Sans Serif" has no Cyrillic letters: every caption
// would draw as bars. On a Russian code page the two are the same font.
inline constexpr FormDescription kMainForm = {L"Тестирование процесса на зависание и перезапуск",
                                              477,
                                              263,
                                              425,
                                              120,
                                              {L"MS Sans Serif", RUSSIAN_CHARSET}};

// The controls' places in kMainFormControls.
enum MainFormControl : int {
    kProc1Label,
    kProc2Label,
    kTimeIntLabel,
    kProc1Edit,
    kProc2Edit,
    kTimeIntEdit,
    kStartButton,
    kStopButton,
    kMainFormControlCount
};

// In the order of creation, and so of ownership, which is also the order in
// which the focus moves on Tab.
inline constexpr ControlDescription kMainFormControls[kMainFormControlCount] = {
    {ControlKind::Label, 8, 8, 192, 13, L"Процесс, тестируемый на зависание:", true},
    {ControlKind::Label, 8, 48, 209, 13, L"Второй процесс, требующий перезапуск:", true},
    {ControlKind::Label, 8, 88, 144, 13, L"Интервал проверки, секунд:", true},
    {ControlKind::Edit, 8, 24, 409, 21, nullptr, true},
    {ControlKind::Edit, 8, 64, 409, 21, nullptr, true},
    {ControlKind::SpinEdit, 160, 88, 41, 22, nullptr, true},
    {ControlKind::Button, 216, 88, 75, 25, L"Старт", true},
    {ControlKind::Button, 296, 88, 75, 25, L"Стоп", false},
};

// TimeIntEdit: three characters, within the settings' bounds of the
// interval, showing the shortest until the settings load.
inline constexpr SpinEditDescription kIntervalField = {3, kMinInterval, kMaxInterval, kMinInterval};

inline constexpr OpenDialogDescription kMainOpenDialog = {"exe", L"EXE Files (*.exe)|*.exe", 1,
                                                          L"Выберите исполняемый файл процесса"};

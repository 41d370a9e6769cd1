#include "fixture.h"

#include <gtest/gtest.h>

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
        Application->ProcessMessages();
    }
    return true;
}

void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

SampleForm::SampleForm(TNotifyEvent onCreate) {
    SetCaption(L"Тестирование процесса на зависание и перезапуск");
    SetPosition(477, 263);
    SetClientSize(425, 120);
    Proc1Label = new TLabel(this);
    Proc1Label->SetBounds(8, 8, 192, 13);
    Proc1Label->SetCaption(L"Процесс, тестируемый на зависание:");
    Proc2Label = new TLabel(this);
    Proc2Label->SetBounds(8, 48, 209, 13);
    Proc2Label->SetCaption(L"Второй процесс, требующий перезапуск:");
    TimeIntLabel = new TLabel(this);
    TimeIntLabel->SetBounds(8, 88, 144, 13);
    TimeIntLabel->SetCaption(L"Интервал проверки, секунд:");
    Proc1Edit = new TEdit(this);
    Proc1Edit->SetBounds(8, 24, 409, 21);
    Proc2Edit = new TEdit(this);
    Proc2Edit->SetBounds(8, 64, 409, 21);
    TimeIntEdit = new CountingSpinEdit(this);
    TimeIntEdit->SetBounds(160, 88, 41, 22);
    TimeIntEdit->SetMaxLength(3);
    TimeIntEdit->SetMinValue(10);
    TimeIntEdit->SetMaxValue(600);
    TimeIntEdit->SetValue(10);
    StartButton = new TButton(this);
    StartButton->SetBounds(216, 88, 75, 25);
    StartButton->SetCaption(L"Старт");
    StopButton = new TButton(this);
    StopButton->SetBounds(296, 88, 75, 25);
    StopButton->SetCaption(L"Стоп");
    StopButton->SetEnabled(false);
    MainTimer = new TTimer(this);
    MainTimer->SetInterval(10);
    MainTimer->SetEnabled(false);
    MainOpenDialog = new TOpenDialog(this);
    OnCreate = std::move(onCreate);
    Loaded();
}

GuiTest::~GuiTest() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

RECT BoundsInParent(HWND window) {
    RECT bounds{};
    GetWindowRect(window, &bounds);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

std::wstring WindowTextOf(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

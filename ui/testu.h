// The main window: two process paths, the check interval, Start and Stop, the
// timer that drives the watch, the dialog for choosing executables, and the
// notification-area icon it hides into.
#pragma once

#include <cstdint>
#include <string>

#include "gui/controls.h"
#include "gui/form.h"
#include "gui/icon.h"
#include "gui/opendialog.h"
#include "gui/spinedit.h"
#include "gui/timer.h"
#include "ui/Trayicon.h"
#include "watch/cycle.h"
#include "watch/logfile_win.h"
#include "watch/processes_win.h"
#include "watch/settings_win.h"

class TQuorvialForm : public TForm, private WatchHost, private ProcessControl {
public:
    TQuorvialForm();

    // Owned by the form, in the order of ownership that the watch walks.
    TLabel* Proc1Label;
    TLabel* Proc2Label;
    TLabel* TimeIntLabel;
    TEdit* Proc1Edit;
    TEdit* Proc2Edit;
    TSpinEdit* TimeIntEdit;
    TButton* StartButton;
    TButton* StopButton;
    TTimer* MainTimer;
    TOpenDialog* MainOpenDialog;

    void StartButtonClick(TComponent* sender);
    void StopButtonClick(TComponent* sender);
    void MainTimerTimer(TComponent* sender);
    void LogMessage(const std::string& message);
    void FormCreate(TComponent* sender);
    void FormClose(TComponent* sender, TCloseAction& action);
    void Proc1EditDblClick(TComponent* sender);
    void Proc2EditDblClick(TComponent* sender);

    void StopProcess(const std::string& path) override;
    void StartProcess(const std::string& path) override;
    void TrayIconDblClick(TComponent* sender);
    void ApplicationMinimize(TComponent* sender);

private:
    void ChooseExecutable(TEdit* edit);

    // What the watch cycle reads and switches on this window.
    std::string WatchedPathText() override;
    std::string CompanionPathText() override;
    std::string IntervalText() override;
    void SetStartButtonEnabled(bool enabled) override;
    void SetStopButtonEnabled(bool enabled) override;
    int ComponentCount() override;
    bool IsEditControl(int index) override;
    void SetComponentEnabled(int index, bool enabled) override;
    void SetTimerEnabled(bool enabled) override;
    unsigned TimerPeriod() override;
    void SetTimerPeriod(unsigned periodMs) override;
    void MinimizeApplication() override;

    // What a check does to processes.
    std::uint32_t FindProcessThread(const std::string& path) override;
    bool IsThreadHung(std::uint32_t threadId) override;

    TTrayIcon* TrayIcon = nullptr;
    TIcon FIcon;
};

// The main window, set while it exists.
extern TQuorvialForm* QuorvialForm;

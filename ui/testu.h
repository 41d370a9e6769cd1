// The main window: two process paths, the check interval, Start and Stop, the
// timer that drives the watch, the dialog for choosing executables, and the
// notification-area icon it hides into.
#pragma once

#include <string>

#include "gui/controls.h"
#include "gui/form.h"
#include "gui/opendialog.h"
#include "gui/spinedit.h"
#include "gui/timer.h"
#include "ui/Trayicon.h"
#include "watch/cycle.h"
#include "watch/logfile_win.h"
#include "watch/processes_win.h"
#include "watch/settings_win.h"

// Names the single-instance marker and the message a second instance sends.
inline constexpr char kInstanceName[] = "$$$QUORVIAL$$$";

class TQuorvialForm;

// What the watch cycle reads and switches on the main window: the three
// fields, the two buttons and MainTimer.
class TQuorvialFormWatchHost final : public WatchHost {
public:
    explicit TQuorvialFormWatchHost(TQuorvialForm& form) : form_(form) {}

    std::string WatchedPathText() override;
    std::string CompanionPathText() override;
    std::string IntervalText() override;
    void SetStartButtonEnabled(bool enabled) override;
    void SetStopButtonEnabled(bool enabled) override;
    void SetInputsEnabled(bool enabled) override;
    void SetTimerEnabled(bool enabled) override;
    unsigned TimerPeriod() override;
    void SetTimerPeriod(unsigned periodMs) override;
    void MinimizeApplication() override;
    std::uint64_t NowMs() override;

private:
    TQuorvialForm& form_;
};

class TQuorvialForm : public TForm {
public:
    TQuorvialForm();
    ~TQuorvialForm() override;

    // Owned by the form, in this order.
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

    // The window's own names for the two process actions, kept as its
    // methods. Nothing in the program calls them: the cycle stops and starts
    // through FProcessControl, and these hand the same calls to it.
    void StopProcess(const std::string& path);
    void StartProcess(const std::string& path);
    void TrayIconDblClick(TComponent* sender);
    void ApplicationMinimize(TComponent* sender);

protected:
    // The end of the session and the machine's sleep, which Windows announces
    // to every top-level window of the program: answered here, once.
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ChooseExecutable(TEdit* edit);
    // What the fields hold, as the settings file keeps it.
    Settings FieldSettings() const;
    void SaveAtSessionEnd();

    // Owned by the window, which destroys it before its own window goes.
    TTrayIcon* TrayIcon = nullptr;

    // What the window hands to the watch cycle at every Start, Stop and tick:
    // the adapter above as the cycle's host, and the system's processes.
    TQuorvialFormWatchHost FWatchHost{*this};
    WinProcessControl FProcessControl;
};

// The main window, set while it exists.
extern TQuorvialForm* QuorvialForm;

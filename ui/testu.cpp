#include "ui/testu.h"

#include <exception>

#include "base/text.h"
#include "gui/application.h"
#include "ui/testu_layout.h"
#include "version.h"

TQuorvialForm* QuorvialForm = nullptr;

namespace {

// Windows asks the programs of an ending session in the order of their
// shutdown level, highest first, and every program starts at 0x280. Above
// it, Quorvial hears of the end before the programs it watches are closed.
constexpr DWORD kShutdownLevel = 0x3FF;

constexpr ControlKind KindOf(const TLabel*) {
    return ControlKind::Label;
}
constexpr ControlKind KindOf(const TEdit*) {
    return ControlKind::Edit;
}
constexpr ControlKind KindOf(const TSpinEdit*) {
    return ControlKind::SpinEdit;
}
constexpr ControlKind KindOf(const TButton*) {
    return ControlKind::Button;
}

// The control of the description's row, as the class its kind names: placed,
// captioned, and disabled where it starts so.
template <class Control, MainFormControl row>
Control* CreateControl(TForm* form) {
    constexpr ControlDescription description = kMainFormControls[row];
    static_assert(description.kind == KindOf(static_cast<Control*>(nullptr)));
    auto* control = new Control(form);
    control->SetBounds(description.left, description.top, description.width, description.height);
    if (description.caption) control->SetCaption(description.caption);
    if (!description.enabled) control->SetEnabled(false);
    return control;
}

}  // namespace

TQuorvialForm::TQuorvialForm() : TForm(nullptr, Application, kMainForm.font) {
    // The program's one window is known by the global from the start of its
    // construction; the entry clears it again when the construction fails.
    QuorvialForm = this;

    SetCaption(kMainForm.caption);
    SetPosition(kMainForm.left, kMainForm.top);
    SetClientSize(kMainForm.clientWidth, kMainForm.clientHeight);
    // The program's icon at both sizes, as the application loaded them: the
    // caption and the notification area draw the small one.
    SetIcon(Application->Icon());
    SetSmallIcon(Application->SmallIcon());

    // In the description's order, which is the order of ownership and of Tab.
    Proc1Label = CreateControl<TLabel, kProc1Label>(this);
    Proc2Label = CreateControl<TLabel, kProc2Label>(this);
    TimeIntLabel = CreateControl<TLabel, kTimeIntLabel>(this);
    Proc1Edit = CreateControl<TEdit, kProc1Edit>(this);
    Proc2Edit = CreateControl<TEdit, kProc2Edit>(this);
    TimeIntEdit = CreateControl<TSpinEdit, kTimeIntEdit>(this);
    StartButton = CreateControl<TButton, kStartButton>(this);
    StopButton = CreateControl<TButton, kStopButton>(this);

    Proc1Edit->OnDblClick = [this](TComponent* sender) { Proc1EditDblClick(sender); };
    Proc2Edit->OnDblClick = [this](TComponent* sender) { Proc2EditDblClick(sender); };
    TimeIntEdit->SetMaxLength(kIntervalField.maxLength);
    TimeIntEdit->SetMinValue(kIntervalField.minValue);
    TimeIntEdit->SetMaxValue(kIntervalField.maxValue);
    TimeIntEdit->SetValue(kIntervalField.value);
    StartButton->OnClick = [this](TComponent* sender) { StartButtonClick(sender); };
    StopButton->OnClick = [this](TComponent* sender) { StopButtonClick(sender); };

    MainTimer = new TTimer(this);
    MainTimer->SetInterval(kLaunchTimerPeriodMs);
    MainTimer->OnTimer = [this](TComponent* sender) { MainTimerTimer(sender); };

    MainOpenDialog = new TOpenDialog(this, Application);
    MainOpenDialog->SetDefaultExt(kMainOpenDialog.defaultExt);
    MainOpenDialog->SetFilter(kMainOpenDialog.filter);
    MainOpenDialog->SetFilterIndex(kMainOpenDialog.filterIndex);
    MainOpenDialog->SetTitle(kMainOpenDialog.title);

    OnCreate = [this](TComponent* sender) { FormCreate(sender); };
    OnClose = [this](TComponent* sender, TCloseAction& action) { FormClose(sender, action); };
    Loaded();
}

TQuorvialForm::~TQuorvialForm() {
    if (QuorvialForm == this) QuorvialForm = nullptr;
}

void TQuorvialForm::FormCreate(TComponent*) {
    PlaceFiles();
    SetProcessShutdownParameters(kShutdownLevel, 0);
    Application->OnMinimize = [this](TComponent* sender) { ApplicationMinimize(sender); };

    TrayIcon = new TTrayIcon(this);
    TrayIcon->SetIcon(SmallIcon());
    TrayIcon->OnDblClick = [this](TComponent* sender) { TrayIconDblClick(sender); };
    TrayIcon->SetToolTip(kProductTitle);
    TrayIcon->IDMessage = kInstanceName;
    // Ends the process here, before the window is ever shown, when another
    // instance is running.
    TrayIcon->Loaded();
    TrayIcon->SetActive(true);

    const Settings settings = LoadSettings();
    Proc1Edit->SetText(settings.watchedPath);
    Proc2Edit->SetText(settings.companionPath);
    TimeIntEdit->SetValue(settings.interval);
}

void TQuorvialForm::FormClose(TComponent*, TCloseAction&) {
    SaveSettings(FieldSettings());
    // The close goes ahead. It may have come in the middle of a check (sent
    // by another program while the hang probe waits), which must then start
    // and stop nothing more.
    WatchClosing();
}

Settings TQuorvialForm::FieldSettings() const {
    return {Proc1Edit->Text(), Proc2Edit->Text(), TimeIntEdit->Value()};
}

void TQuorvialForm::SaveAtSessionEnd() {
    // Nobody would answer a box now, and Windows would hold the end for it:
    // a save that fails says so in the log, and the end goes on.
    try {
        SaveSettings(FieldSettings());
    } catch (const std::exception& e) {
        LogMessage(e.what());
    }
}

LRESULT TQuorvialForm::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_QUERYENDSESSION:
            // The end of a session is never held up; from here on the watch
            // stops and starts nothing, as the session's programs go.
            WatchSessionEnding(FWatchHost.NowMs());
            return TRUE;
        case WM_ENDSESSION:
            if (!wParam) {
                WatchSessionEndCancelled();
                return 0;
            }
            // The window is never closed when a session ends: the settings
            // are saved here instead, as closing would save them.
            WatchSessionEnding(FWatchHost.NowMs());
            SaveAtSessionEnd();
            // An installer asks through the Restart Manager that this program
            // close, so that it can replace the files it holds: it goes as a
            // close goes, with no box that nobody would answer.
            if (lParam & ENDSESSION_CLOSEAPP) {
                WatchClosing();
                Application->Terminate();
            }
            return 0;
        case WM_POWERBROADCAST:
            if (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND) {
                WatchResume();
                return TRUE;
            }
            break;
    }
    return TForm::HandleMessage(window, message, wParam, lParam);
}

void TQuorvialForm::StartButtonClick(TComponent*) {
    WatchStart(FWatchHost);
}

void TQuorvialForm::StopButtonClick(TComponent*) {
    WatchStop(FWatchHost);
}

void TQuorvialForm::MainTimerTimer(TComponent*) {
    WatchTick(FWatchHost, FProcessControl);
}

void TQuorvialForm::LogMessage(const std::string& message) {
    // The log file's writer, which this method shares its name with.
    ::LogMessage(message);
}

void TQuorvialForm::StopProcess(const std::string& path) {
    // A stop ends the process that a lookup found; this one stands alone.
    if (!FProcessControl.ReadProcessList()) return;
    FProcessControl.StopProcess(path, FProcessControl.FindProcess(path), WatchHeld);
}

void TQuorvialForm::StartProcess(const std::string& path) {
    FProcessControl.StartProcess(path);
}

void TQuorvialForm::Proc1EditDblClick(TComponent*) {
    ChooseExecutable(Proc1Edit);
}

void TQuorvialForm::Proc2EditDblClick(TComponent*) {
    ChooseExecutable(Proc2Edit);
}

void TQuorvialForm::ChooseExecutable(TEdit* edit) {
    const std::string text = edit->Text();
    MainOpenDialog->SetFileName(text);
    MainOpenDialog->SetInitialDir(DirectoryPart(text));
    if (MainOpenDialog->Execute()) edit->SetText(MainOpenDialog->FileName());
}

void TQuorvialForm::ApplicationMinimize(TComponent*) {
    ShowWindow(Application->Handle(), SW_HIDE);
    ShowWindow(Handle(), SW_HIDE);
}

void TQuorvialForm::TrayIconDblClick(TComponent*) {
    ShowWindow(Application->Handle(), SW_SHOWNORMAL);
    ShowWindow(Handle(), SW_SHOWNORMAL);
    // An error box raised while the window was hidden is still up and keeps
    // the window disabled: the box comes to the front with it, in the
    // foreground, where the operator answers it.
    SetForegroundWindow(Application->ActivationTarget(Handle()));
}

std::string TQuorvialFormWatchHost::WatchedPathText() {
    return form_.Proc1Edit->Text();
}

std::string TQuorvialFormWatchHost::CompanionPathText() {
    return form_.Proc2Edit->Text();
}

std::string TQuorvialFormWatchHost::IntervalText() {
    return form_.TimeIntEdit->Text();
}

void TQuorvialFormWatchHost::SetStartButtonEnabled(bool enabled) {
    form_.StartButton->SetEnabled(enabled);
}

void TQuorvialFormWatchHost::SetStopButtonEnabled(bool enabled) {
    form_.StopButton->SetEnabled(enabled);
}

void TQuorvialFormWatchHost::SetInputsEnabled(bool enabled) {
    form_.Proc1Edit->SetEnabled(enabled);
    form_.Proc2Edit->SetEnabled(enabled);
    form_.TimeIntEdit->SetEnabled(enabled);
}

void TQuorvialFormWatchHost::SetTimerEnabled(bool enabled) {
    form_.MainTimer->SetEnabled(enabled);
}

unsigned TQuorvialFormWatchHost::TimerPeriod() {
    return form_.MainTimer->Interval();
}

void TQuorvialFormWatchHost::SetTimerPeriod(unsigned periodMs) {
    form_.MainTimer->SetInterval(periodMs);
}

void TQuorvialFormWatchHost::MinimizeApplication() {
    Application->Minimize();
}

std::uint64_t TQuorvialFormWatchHost::NowMs() {
    return GetTickCount64();
}

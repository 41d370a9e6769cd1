#include "ui/testu.h"

#include <exception>

#include "base/text.h"
#include "gui/application.h"
#include "ui/testu_layout.h"
#include "version.h"

TQuorvialForm* QuorvialForm = nullptr;

namespace {

// Names the single-instance marker and the message a second instance sends.
constexpr char kInstanceName[] = "$$$QUORVIAL$$$";
// Windows asks the programs of an ending session in the order of their
// shutdown level, highest first, and every program starts at 0x280. Above
// it, Quorvial hears of the end before the programs it watches are closed.
constexpr DWORD kShutdownLevel = 0x3FF;

TControl* NewControl(TForm* form, ControlKind kind) {
    switch (kind) {
        case ControlKind::Label:
            return new TLabel(form);
        case ControlKind::Edit:
            return new TEdit(form);
        case ControlKind::SpinEdit:
            return new TSpinEdit(form);
        case ControlKind::Button:
            return new TButton(form);
    }
    return nullptr;
}

// A control of the form as its description has it: placed, captioned, and
// disabled where it starts so.
void CreateControl(TForm* form, const ControlDescription& description) {
    TControl* control = NewControl(form, description.kind);
    control->SetBounds(description.left, description.top, description.width, description.height);
    if (auto* label = dynamic_cast<TLabel*>(control)) label->SetCaption(description.caption);
    if (auto* button = dynamic_cast<TButton*>(control)) button->SetCaption(description.caption);
    if (!description.enabled) control->SetEnabled(false);
}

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

// The control made from the description's row, as the class its kind names.
template <class Control, MainFormControl row>
Control* Created(const TForm& form) {
    static_assert(kMainFormControls[row].kind == KindOf(static_cast<Control*>(nullptr)));
    return static_cast<Control*>(form.Components(row));
}

}  // namespace

TQuorvialForm::TQuorvialForm() : TForm(nullptr) {
    // Handlers reach the window through the global from the start, also
    // those that creation itself runs.
    QuorvialForm = this;

    SetCaption(kMainForm.caption);
    SetPosition(kMainForm.left, kMainForm.top);
    SetClientSize(kMainForm.clientWidth, kMainForm.clientHeight);
    FIcon.LoadFromResourceName(GetModuleHandleW(nullptr), TApplication::kMainIconResource);
    SetIcon(FIcon.Handle());
    // The caption and the notification area draw the small size: the image
    // the resource holds for it, not the large one shrunk.
    FSmallIcon.LoadFromResourceName(GetModuleHandleW(nullptr), TApplication::kMainIconResource,
                                    TIconSize::Small);
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(FSmallIcon.Handle()));

    // The controls are the first components the form owns, so a row of the
    // description is also the control's place in the order of ownership.
    for (const ControlDescription& description : kMainFormControls) {
        CreateControl(this, description);
    }
    Proc1Label = Created<TLabel, kProc1Label>(*this);
    Proc2Label = Created<TLabel, kProc2Label>(*this);
    TimeIntLabel = Created<TLabel, kTimeIntLabel>(*this);
    Proc1Edit = Created<TEdit, kProc1Edit>(*this);
    Proc2Edit = Created<TEdit, kProc2Edit>(*this);
    TimeIntEdit = Created<TSpinEdit, kTimeIntEdit>(*this);
    StartButton = Created<TButton, kStartButton>(*this);
    StopButton = Created<TButton, kStopButton>(*this);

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

    MainOpenDialog = new TOpenDialog(this);
    MainOpenDialog->SetDefaultExt(kMainOpenDialog.defaultExt);
    MainOpenDialog->SetFilter(kMainOpenDialog.filter);
    MainOpenDialog->SetFilterIndex(kMainOpenDialog.filterIndex);
    MainOpenDialog->SetTitle(kMainOpenDialog.title);

    OnCreate = [this](TComponent* sender) { FormCreate(sender); };
    OnClose = [this](TComponent* sender, TCloseAction& action) { FormClose(sender, action); };
    Loaded();
}

TQuorvialForm::~TQuorvialForm() {
    // The tray icon, and the single-instance marker with it, go before the
    // window: removing the icon can take the shell seconds, and whoever saw
    // the window go takes the program for ended (starts it again, replaces
    // its file). Once the window is gone, the process ends at once.
    delete TrayIcon;
    TrayIcon = nullptr;
    // The window shows FIcon, which as a member of this class would go before
    // the window that the form's base class owns: the window goes first.
    DestroyWindow(Handle());
    if (QuorvialForm == this) QuorvialForm = nullptr;
}

void TQuorvialForm::FormCreate(TComponent*) {
    PlaceFiles();
    SetProcessShutdownParameters(kShutdownLevel, 0);
    Application->OnMinimize = [this](TComponent* sender) { ApplicationMinimize(sender); };

    TrayIcon = new TTrayIcon(QuorvialForm);
    TrayIcon->SetIcon(&QuorvialForm->FSmallIcon);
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
            WatchSessionEndAsked();
            return TRUE;
        case WM_ENDSESSION:
            // The window is never closed when a session ends: the settings
            // are saved here instead, as closing would save them.
            if (wParam) {
                SaveAtSessionEnd();
            } else {
                WatchSessionEndCancelled();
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
    FProcessControl.StopProcess(path);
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
    ShowWindow(QuorvialForm->Handle(), SW_HIDE);
}

void TQuorvialForm::TrayIconDblClick(TComponent*) {
    ShowWindow(Application->Handle(), SW_SHOWNORMAL);
    ShowWindow(QuorvialForm->Handle(), SW_SHOWNORMAL);
    // An error box raised while the window was hidden is still up and keeps
    // the window disabled: the box comes to the front with it, in the
    // foreground, where the operator answers it.
    SetForegroundWindow(Application->ActivationTarget(QuorvialForm->Handle()));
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

int TQuorvialFormWatchHost::ComponentCount() {
    return form_.ComponentCount();
}

bool TQuorvialFormWatchHost::ComponentIsEdit(int index) {
    return IsEditControl(form_.Components(index));
}

void TQuorvialFormWatchHost::SetComponentEnabled(int index, bool enabled) {
    if (auto* control = dynamic_cast<TControl*>(form_.Components(index))) {
        control->SetEnabled(enabled);
    }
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

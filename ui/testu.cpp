#include "ui/testu.h"

#include "base/text.h"
#include "gui/application.h"
#include "version.h"

TQuorvialForm* QuorvialForm = nullptr;

namespace {

// Names the single-instance marker and the message a second instance sends.
constexpr char kInstanceName[] = "$$$QUORVIAL$$$";

constexpr int kIntervalMaxLength = 3;

}  // namespace

TQuorvialForm::TQuorvialForm() : TForm(nullptr) {
    // Handlers reach the window through the global from the start, also
    // those that creation itself runs.
    QuorvialForm = this;

    SetCaption(L"Тестирование процесса на зависание и перезапуск");
    SetPosition(477, 263);
    SetClientSize(425, 120);
    FIcon.LoadFromResourceName(GetModuleHandleW(nullptr), TApplication::kMainIconResource);
    SetIcon(FIcon.Handle());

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
    Proc1Edit->OnDblClick = [this](TComponent* sender) { Proc1EditDblClick(sender); };

    Proc2Edit = new TEdit(this);
    Proc2Edit->SetBounds(8, 64, 409, 21);
    Proc2Edit->OnDblClick = [this](TComponent* sender) { Proc2EditDblClick(sender); };

    TimeIntEdit = new TSpinEdit(this);
    TimeIntEdit->SetBounds(160, 88, 41, 22);
    TimeIntEdit->SetMaxLength(kIntervalMaxLength);
    TimeIntEdit->SetMinValue(kMinInterval);
    TimeIntEdit->SetMaxValue(kMaxInterval);
    TimeIntEdit->SetValue(kMinInterval);

    StartButton = new TButton(this);
    StartButton->SetBounds(216, 88, 75, 25);
    StartButton->SetCaption(L"Старт");
    StartButton->OnClick = [this](TComponent* sender) { StartButtonClick(sender); };

    StopButton = new TButton(this);
    StopButton->SetBounds(296, 88, 75, 25);
    StopButton->SetCaption(L"Стоп");
    StopButton->SetEnabled(false);
    StopButton->OnClick = [this](TComponent* sender) { StopButtonClick(sender); };

    MainTimer = new TTimer(this);
    MainTimer->SetInterval(kLaunchTimerPeriodMs);
    MainTimer->OnTimer = [this](TComponent* sender) { MainTimerTimer(sender); };

    MainOpenDialog = new TOpenDialog(this);
    MainOpenDialog->SetDefaultExt("exe");
    MainOpenDialog->SetFilter(L"EXE Files (*.exe)|*.exe");
    MainOpenDialog->SetFilterIndex(1);
    MainOpenDialog->SetTitle(L"Выберите исполняемый файл процесса");

    OnCreate = [this](TComponent* sender) { FormCreate(sender); };
    OnClose = [this](TComponent* sender, TCloseAction& action) { FormClose(sender, action); };
    Loaded();
}

void TQuorvialForm::FormCreate(TComponent*) {
    PlaceFiles();
    Application->OnMinimize = [this](TComponent* sender) { ApplicationMinimize(sender); };

    TrayIcon = new TTrayIcon(QuorvialForm);
    TrayIcon->SetIcon(&QuorvialForm->FIcon);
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
    SaveSettings({Proc1Edit->Text(), Proc2Edit->Text(), TimeIntEdit->Value()});
}

void TQuorvialForm::StartButtonClick(TComponent*) {
    WatchStart(*this);
}

void TQuorvialForm::StopButtonClick(TComponent*) {
    WatchStop(*this);
}

void TQuorvialForm::MainTimerTimer(TComponent*) {
    WatchTick(*this, *this);
}

void TQuorvialForm::LogMessage(const std::string& message) {
    ::LogMessage(message);
}

void TQuorvialForm::StopProcess(const std::string& path) {
    ::StopProcess(path);
}

void TQuorvialForm::StartProcess(const std::string& path) {
    ::StartProcess(path);
}

std::uint32_t TQuorvialForm::FindProcessThread(const std::string& path) {
    return ::FindProcessThread(path);
}

bool TQuorvialForm::IsThreadHung(std::uint32_t threadId) {
    return ::IsThreadHung(threadId);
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

std::string TQuorvialForm::WatchedPathText() {
    return Proc1Edit->Text();
}

std::string TQuorvialForm::CompanionPathText() {
    return Proc2Edit->Text();
}

std::string TQuorvialForm::IntervalText() {
    return TimeIntEdit->Text();
}

void TQuorvialForm::SetStartButtonEnabled(bool enabled) {
    StartButton->SetEnabled(enabled);
}

void TQuorvialForm::SetStopButtonEnabled(bool enabled) {
    StopButton->SetEnabled(enabled);
}

int TQuorvialForm::ComponentCount() {
    return TForm::ComponentCount();
}

bool TQuorvialForm::IsEditControl(int index) {
    return ::IsEditControl(Components(index));
}

void TQuorvialForm::SetComponentEnabled(int index, bool enabled) {
    if (auto* control = dynamic_cast<TControl*>(Components(index))) control->SetEnabled(enabled);
}

void TQuorvialForm::SetTimerEnabled(bool enabled) {
    MainTimer->SetEnabled(enabled);
}

unsigned TQuorvialForm::TimerPeriod() {
    return MainTimer->Interval();
}

void TQuorvialForm::SetTimerPeriod(unsigned periodMs) {
    MainTimer->SetInterval(periodMs);
}

void TQuorvialForm::MinimizeApplication() {
    Application->Minimize();
}

#include "ui/Trayicon.h"

#include <cstring>

#include "gui/application.h"
#include "gui/timer.h"

namespace {

constexpr UINT_PTR kAddRetryTimer = 1;

}  // namespace

Replaceable<BOOL(DWORD, PNOTIFYICONDATAA)> TrayShellNotifyIcon(Shell_NotifyIconA);
Replaceable<BOOL(HWND, UINT, DWORD, PCHANGEFILTERSTRUCT)> TrayChangeMessageFilter(
    ChangeWindowMessageFilterEx);

TTrayIcon::TTrayIcon(TComponent* owner)
    : TComponent(owner), FWindow([this](TMessage& message) { WndProc(message); }) {
    // The shell announces a new taskbar (after it restarted or crashed) to all
    // top-level windows under this name, and every icon is gone by then. Left
    // unanswered, a program that sits hidden in the notification area could
    // never be brought back, so the icon is added again when it comes.
    FTaskbarCreatedId = RegisterWindowMessageA("TaskbarCreated");
    // A program run as administrator does not receive registered messages
    // from the shell, which runs at a lower integrity level: without this the
    // announcement above would never arrive. Only this one message is let
    // through, and only to this window. A refusal is left unsaid, by choice:
    // the watch and the icon work without the filter, and only a restart of
    // the shell would go unseen by an elevated Quorvial, whereas a box at
    // start-up would wait for a click on a machine that starts it unattended.
    if (FTaskbarCreatedId != 0) {
        TrayChangeMessageFilter(FWindow.Handle(), FTaskbarCreatedId, MSGFLT_ALLOW, nullptr);
    }
    SetShowApp(false);
}

TTrayIcon::~TTrayIcon() {
    FMapping.Reset();
    if (IconShown()) DeleteIcon();
}

void TTrayIcon::Loaded() {
    TComponent::Loaded();
    if (!IDMessage.empty()) {
        FMessageId = RegisterWindowMessageA(IDMessage.c_str());
        HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0,
                                            kInstanceMarkerSize, IDMessage.c_str());
        const DWORD error = GetLastError();
        // A failed call leaves an earlier marker in place.
        if (mapping) FMapping.Reset(mapping);
        // A marker made by an elevated instance refuses a plain one any access:
        // the name is held all the same, and two watchdogs would fight over
        // one program. Any other failure skips the check.
        const bool held = mapping ? error == ERROR_ALREADY_EXISTS : error == ERROR_ACCESS_DENIED;
        if (held && !Designing()) {
            BroadcastIdMessage();
            TApplication::Halt(kSecondInstanceExitCode);
        }
    }
    SetShowApp(FShowApp);
}

void TTrayIcon::SetActive(bool value) {
    if (value == FActive) return;
    FActive = value;
    if (Designing()) return;
    if (value) {
        AddIcon();
    } else {
        DeleteIcon();
    }
}

void TTrayIcon::SetShowDesigning(bool value) {
    if (!Designing() || value == FShowDesigning) return;
    FShowDesigning = value;
    if (value) {
        AddIcon();
    } else {
        DeleteIcon();
    }
}

void TTrayIcon::SetShowApp(bool value) {
    FShowApp = value;
    if (Designing() || !Application) return;
    ShowWindow(Application->Handle(), value ? SW_SHOW : SW_HIDE);
}

void TTrayIcon::SetIcon(const TIcon* value) {
    if (value == &FIcon) return;
    FIcon.Assign(value, TIconSize::Small);
    ModifyIcon();
}

void TTrayIcon::SetToolTip(const std::string& value) {
    FToolTip = value.substr(0, kMaxToolTipLength);
    ModifyIcon();
}

void TTrayIcon::FillNotifyData() {
    FNotifyData.cbSize = sizeof FNotifyData;
    FNotifyData.Wnd = FWindow.Handle();
    FNotifyData.uID = kTrayIconId;
    FNotifyData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    FNotifyData.uCallbackMessage = kTrayIconMessage;
    FNotifyData.hIcon = FIcon.Handle();
    std::memset(FNotifyData.szTip, 0, sizeof FNotifyData.szTip);
    FToolTip.copy(FNotifyData.szTip, sizeof FNotifyData.szTip - 1);
}

bool TTrayIcon::CallShell(DWORD message) {
    // The shell reads no further than cbSize, so the short record is safe to pass.
    return TrayShellNotifyIcon(message, reinterpret_cast<PNOTIFYICONDATAA>(&FNotifyData)) != FALSE;
}

bool TTrayIcon::AddIcon() {
    FillNotifyData();
    const bool added = CallShell(NIM_ADD);
    if (FToolTip.empty()) PostMessageA(FWindow.Handle(), kApplyToolTipMessage, 0, 0);
    // Started with the session, a program can come before the shell's
    // notification area is ready, which then refuses the icon: a hidden
    // window would have nothing left to bring it back. The add is tried
    // again until the shell takes it, on a timer that the program cannot do
    // without either.
    SetAddRetry(!added);
    return added;
}

void TTrayIcon::SetAddRetry(bool retry) {
    if (retry == FAddRetry || !FWindow.Handle()) return;
    if (retry) {
        StartWindowTimer(FWindow.Handle(), kAddRetryTimer, kAddRetryMs, "tray icon's retry timer");
        FAddRetry = true;
    } else {
        KillTimer(FWindow.Handle(), kAddRetryTimer);
        FAddRetry = false;
    }
}

bool TTrayIcon::ModifyIcon() {
    FillNotifyData();
    // A change of an icon that is not shown only waits in the record. In the
    // designer the icon on show is the one ShowDesigning put there, so that
    // one follows the changes.
    if (!IconShown()) return true;
    return CallShell(NIM_MODIFY);
}

bool TTrayIcon::DeleteIcon() {
    SetAddRetry(false);
    return CallShell(NIM_DELETE);
}

void TTrayIcon::BroadcastIdMessage() {
    PostMessageA(HWND_BROADCAST, FMessageId, 0, 0);
}

void TTrayIcon::DoRightClick() {
    POINT cursor{};
    GetCursorPos(&cursor);
    if (PopupMenu && Application) {
        // A tray menu closes on a click elsewhere only when our window is in
        // front; and the activation must be handled before the menu opens.
        SetForegroundWindow(Application->Handle());
        Application->ProcessMessages();
    }
    // Read again: the processed messages may have taken the menu away.
    if (PopupMenu) PopupMenu->Popup(cursor.x, cursor.y);
    if (OnRightClick) OnRightClick(this, TMouseButton::mbRight, TShiftState{}, cursor.x, cursor.y);
}

void TTrayIcon::WndProc(TMessage& message) {
    switch (message.Msg) {
        case kTrayIconMessage:
            switch (message.LParam) {
                case WM_LBUTTONUP:
                    if (OnClick) OnClick(this);
                    break;
                case WM_LBUTTONDBLCLK:
                    if (OnDblClick) OnDblClick(this);
                    break;
                case WM_RBUTTONUP:
                    DoRightClick();
                    break;
            }
            message.Result = 0;
            return;
        case kApplyToolTipMessage:
            SetToolTip(FToolTip);
            message.Result = 0;
            return;
        case WM_TIMER:
            if (message.WParam != kAddRetryTimer) break;
            if (!IconShown()) {
                SetAddRetry(false);
            } else if (ModifyIcon()) {
                // A busy shell can report an add as failed and show the icon
                // all the same; every further add would then be refused for
                // an icon that is already there.
                SetAddRetry(false);
            } else {
                AddIcon();
            }
            message.Result = 0;
            return;
    }
    if (FTaskbarCreatedId != 0 && message.Msg == FTaskbarCreatedId) {
        if (IconShown()) AddIcon();
        message.Result = 0;
        return;
    }
    message.Result = DefWindowProcA(FWindow.Handle(), message.Msg, message.WParam, message.LParam);
}

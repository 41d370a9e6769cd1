// The notification-area icon component: one icon with a tool tip, its mouse
// events, a context menu on a right click, showing or hiding the
// application's taskbar window, and keeping a program to one running instance
// under the name in IDMessage.
#pragma once

#include <windows.h>
// shellapi.h builds on the types of windows.h.
#include <shellapi.h>

#include <cstddef>
#include <string>

#include "base/handle.h"
#include "base/replaceable.h"
#include "gui/component.h"
#include "gui/hiddenwindow.h"
#include "gui/icon.h"
#include "gui/mouseevent.h"
#include "gui/popupmenu.h"

// NOTIFYICONDATAA as its first version laid it out, 88 bytes in a 32-bit
// program. Programs today hand the shell the newest record; this component
// keeps the first on purpose, as it always has: every shell accepts it, and
// the later fields (balloons, GUIDs, versions) are not wanted.
struct TNotifyIconData {
    DWORD cbSize;
    HWND Wnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    CHAR szTip[64];
};
static_assert(sizeof(TNotifyIconData) == NOTIFYICONDATAA_V1_SIZE);
static_assert(offsetof(TNotifyIconData, Wnd) == offsetof(NOTIFYICONDATAA, hWnd));
static_assert(offsetof(TNotifyIconData, uID) == offsetof(NOTIFYICONDATAA, uID));
static_assert(offsetof(TNotifyIconData, uFlags) == offsetof(NOTIFYICONDATAA, uFlags));
static_assert(offsetof(TNotifyIconData, uCallbackMessage) ==
              offsetof(NOTIFYICONDATAA, uCallbackMessage));
static_assert(offsetof(TNotifyIconData, hIcon) == offsetof(NOTIFYICONDATAA, hIcon));
static_assert(offsetof(TNotifyIconData, szTip) == offsetof(NOTIFYICONDATAA, szTip));
#ifndef _WIN64
static_assert(sizeof(TNotifyIconData) == 88);
#endif

// The icon's number among the hidden window's icons: the window has only this one.
inline constexpr UINT kTrayIconId = 0;
// The shell's callback for mouse events on the icon; lParam holds the mouse message.
inline constexpr UINT kTrayIconMessage = WM_USER + 1;
// Posted to itself: apply the current tool tip again.
inline constexpr UINT kApplyToolTipMessage = WM_USER + 2;
// Leaves room in szTip for the terminating NUL and one character more.
inline constexpr std::size_t kMaxToolTipLength = 62;
// The single-instance marker: a paging-file mapping of this many bytes.
inline constexpr DWORD kInstanceMarkerSize = 32;
// A second instance is no failure: it ends as a successful run would.
inline constexpr int kSecondInstanceExitCode = 0;
// How often an add that the shell refused is tried again.
inline constexpr UINT kAddRetryMs = 1000;

// The component's calls to the shell (Shell_NotifyIconA), which tests record
// in front of the real one.
extern Replaceable<BOOL(DWORD message, PNOTIFYICONDATAA data)> TrayShellNotifyIcon;
// The message filter that lets "TaskbarCreated" reach the hidden window
// (ChangeWindowMessageFilterEx), which tests record.
extern Replaceable<BOOL(HWND window, UINT message, DWORD action, PCHANGEFILTERSTRUCT info)>
    TrayChangeMessageFilter;

class TTrayIcon : public TComponent {
public:
    // Hides the application's window at once (ShowApp starts false).
    explicit TTrayIcon(TComponent* owner);
    ~TTrayIcon() override;

    // The single-instance check: when another holder of IDMessage exists
    // (also one that denies this process access to it, as an elevated one
    // does), broadcasts the registered message and ends the process with exit code 0
    // (outside design mode). Then applies ShowApp.
    void Loaded() override;

    bool Active() const { return FActive; }
    void SetActive(bool value);
    // Design mode only: the icon is shown while the component sits in the designer.
    bool ShowDesigning() const { return FShowDesigning; }
    void SetShowDesigning(bool value);
    // The component keeps a copy of its own at the small icon size, which is
    // what the notification area draws; nullptr empties it.
    const TIcon* Icon() const { return &FIcon; }
    void SetIcon(const TIcon* value);
    bool ShowApp() const { return FShowApp; }
    void SetShowApp(bool value);
    // Cut to kMaxToolTipLength characters.
    const std::string& ToolTip() const { return FToolTip; }
    void SetToolTip(const std::string& value);

    // Name of the single-instance marker and of the registered message.
    std::string IDMessage;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnRightClick;
    // Not owned; whoever destroys the menu clears this first.
    TPopupMenu* PopupMenu = nullptr;

    // The hidden window that the shell reports to.
    HWND Handle() const { return FWindow.Handle(); }
    // The record as last handed to the shell or refilled.
    const TNotifyIconData& NotifyData() const { return FNotifyData; }

private:
    void FillNotifyData();
    bool AddIcon();
    bool ModifyIcon();
    bool DeleteIcon();
    bool CallShell(DWORD message);
    void SetAddRetry(bool retry);
    // Whether the icon belongs in the notification area now.
    bool IconShown() const { return Designing() ? FShowDesigning : FActive; }
    void DoRightClick();
    void WndProc(TMessage& message);
    void BroadcastIdMessage();

    ScopedHandle FMapping;
    TNotifyIconData FNotifyData{};
    TIcon FIcon;
    std::string FToolTip;
    HiddenWindow FWindow;
    bool FActive = false;
    bool FShowApp = false;
    bool FShowDesigning = false;
    // A refused add is being tried again on a timer of FWindow.
    bool FAddRetry = false;
    UINT FMessageId = 0;
    UINT FTaskbarCreatedId = 0;
};

#include "watch/settings_win.h"

#include <windows.h>

#include "base/inifile.h"

namespace {

// The longest path the system's file functions accept, in characters.
constexpr DWORD kMaxLongPath = 32768;

}  // namespace

std::wstring ExecutablePath() {
    // Wide: the ANSI form turns every letter that the code page cannot spell
    // into '?', and a folder named so is then never found.
    // GetModuleFileNameW cuts a path that does not fit and returns the buffer
    // size then; a bigger buffer is tried until the whole path fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), size);
        if (length < size || size >= kMaxLongPath) {
            path.resize(length);
            return path;
        }
        path.resize(static_cast<std::size_t>(size) * 2);
    }
}

void PlaceFiles() {
    PlaceFilesBeside(ExecutablePath());
}

Settings LoadSettings() {
    const TIniFile iniFile(IniFileName);
    Settings settings;
    settings.watchedPath = iniFile.ReadString(kSettingsSection, kWatchedKey, "");
    settings.companionPath = iniFile.ReadString(kSettingsSection, kCompanionKey, "");
    settings.interval =
        IntervalFromSettings(iniFile.ReadString(kSettingsSection, kIntervalKey, ""));
    return settings;
}

void SaveSettings(const Settings& settings) {
    TIniFile iniFile(IniFileName);
    iniFile.WriteString(kSettingsSection, kWatchedKey, settings.watchedPath);
    iniFile.WriteString(kSettingsSection, kCompanionKey, settings.companionPath);
    iniFile.WriteInteger(kSettingsSection, kIntervalKey, settings.interval);
}

// The settings file's keys and the rules for the values read from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The full paths of the program's two files, wide: the folder they share
// with the executable may have a name that the ANSI code page cannot spell.
extern std::wstring IniFileName;  // "quorvial.ini" until the files are placed
extern std::wstring LogFileName;  // "quorvial.log" until the files are placed

inline constexpr wchar_t kIniFileBareName[] = L"quorvial.ini";
inline constexpr wchar_t kLogFileBareName[] = L"quorvial.log";
inline constexpr char kSettingsSection[] = "Process";
inline constexpr char kWatchedKey[] = "Process1";
inline constexpr char kCompanionKey[] = "Process2";
inline constexpr char kIntervalKey[] = "TestInterval";

// The check interval in seconds: its bounds, which both the settings' clamp
// and the interval field keep to, and its value when the file gives none.
inline constexpr std::int32_t kMinInterval = 10;
inline constexpr std::int32_t kMaxInterval = 600;
inline constexpr std::int32_t kDefaultInterval = 60;

// Sets both names to the bare file names joined to the executable's directory.
void PlaceFilesBeside(std::wstring_view executablePath);

// Brings an interval within kMinInterval..kMaxInterval.
std::int32_t ClampInterval(std::int32_t interval);

// The interval stored under TestInterval, as the settings load takes it:
// kDefaultInterval when missing or not a number, then clamped. The one rule
// for that value: the load, its table of cases and its fuzz target use it.
std::int32_t IntervalFromSettings(std::string_view value);

struct Settings {
    std::string watchedPath;
    std::string companionPath;
    std::int32_t interval = kDefaultInterval;
};

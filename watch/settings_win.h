// Where the settings file and the log go, and the settings load and save.
#pragma once

#include <string>

#include "watch/settings.h"

// The full path of the running executable, as the system reports it.
std::wstring ExecutablePath();
// Places the settings file and the log beside the executable.
void PlaceFiles();

Settings LoadSettings();
// Throws EIniFileException at the first key that cannot be written.
void SaveSettings(const Settings& settings);

// The program's log file: one time-stamped line per start or stop, appended to
// LogFileName in the user's regional format.
#pragma once

#include <windows.h>

#include <string>

// Appends one line; never fails to its caller.
void LogMessage(const std::string& message);
// The same, stamped with the given local time instead of the clock's.
void LogMessageAt(const std::string& message, const SYSTEMTIME& localTime);

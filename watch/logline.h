// Builds one line of the log file. Pure: the Windows side reads the
// regional settings and the clock and hands them in.
#pragma once

#include <string>
#include <string_view>

// The fixed messages of a stop and a start, and of either one failing, as
// Windows-1251 bytes whatever the source encoding.
extern const char kStopMessage[];         // "Остановка процесса "
extern const char kStartMessage[];        // "Запуск процесса "
extern const char kStopFailedMessage[];   // "Ошибка остановки процесса "
extern const char kStartFailedMessage[];  // "Ошибка запуска процесса "
// A check that could not read the system's process list, and the first one
// that could again.
extern const char kListFailedMessage[];  // "Ошибка чтения списка процессов"
extern const char kListReadAgainMessage[];  // "Список процессов снова прочитан"

// What follows a failure's message: " (код N)", with Windows' error code.
std::string CodeText(unsigned long code);

// The parts of the user's regional settings that shape the time of day.
struct TimeFormat {
    std::string separator = ":";
    bool leadingZeroHours = false;
    bool twelveHour = false;
    std::string amDesignator;
    std::string pmDesignator;
    bool designatorFirst = false;
};

struct TimeOfDay {
    int hour = 0;  // 0..23
    int minute = 0;
    int second = 0;
};

// "h:mm:ss" in the user's style; seconds are always written.
std::string FormatTimeText(const TimeOfDay& time, const TimeFormat& format);

// dateText is the short date as the locale formats it. During the first second
// of a day the time is left out altogether.
std::string BuildLogLine(std::string_view dateText, const TimeOfDay& time, const TimeFormat& format,
                         std::string_view message);

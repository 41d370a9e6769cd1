#include "watch/logline.h"

#include <cstdio>

// Windows-1251 bytes, spelled out so the source file's encoding cannot alter them.
const char kStopMessage[] =  // "Остановка процесса "
    "\xce\xf1\xf2\xe0\xed\xee\xe2\xea\xe0\x20\xef\xf0\xee\xf6\xe5\xf1\xf1\xe0\x20";
const char kStartMessage[] =  // "Запуск процесса "
    "\xc7\xe0\xef\xf3\xf1\xea\x20\xef\xf0\xee\xf6\xe5\xf1\xf1\xe0\x20";
const char kStopFailedMessage[] =  // "Ошибка остановки процесса "
    "\xce\xf8\xe8\xe1\xea\xe0\x20\xee\xf1\xf2\xe0\xed\xee\xe2\xea\xe8\x20"
    "\xef\xf0\xee\xf6\xe5\xf1\xf1\xe0\x20";
const char kStartFailedMessage[] =  // "Ошибка запуска процесса "
    "\xce\xf8\xe8\xe1\xea\xe0\x20\xe7\xe0\xef\xf3\xf1\xea\xe0\x20"
    "\xef\xf0\xee\xf6\xe5\xf1\xf1\xe0\x20";
const char kListFailedMessage[] =  // "Ошибка чтения списка процессов"
    "\xce\xf8\xe8\xe1\xea\xe0\x20\xf7\xf2\xe5\xed\xe8\xff\x20"
    "\xf1\xef\xe8\xf1\xea\xe0\x20\xef\xf0\xee\xf6\xe5\xf1\xf1\xee\xe2";
const char kListReadAgainMessage[] =  // "Список процессов снова прочитан"
    "\xd1\xef\xe8\xf1\xee\xea\x20\xef\xf0\xee\xf6\xe5\xf1\xf1\xee\xe2\x20"
    "\xf1\xed\xee\xe2\xe0\x20\xef\xf0\xee\xf7\xe8\xf2\xe0\xed";

namespace {

// " (код " in Windows-1251, like the rest of the log's words.
constexpr char kCodeOpening[] = " (\xea\xee\xe4 ";
constexpr char kLineSeparator[] = " **** ";
constexpr char kLineEnd[] = "\r\n";

// The remainder keeps even a negative value within the buffer: at most a sign, two digits and the
// terminator.
std::string TwoDigits(int value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02d", value % 100);
    return text;
}

}  // namespace

std::string CodeText(unsigned long code) {
    return kCodeOpening + std::to_string(code) + ")";
}

std::string FormatTimeText(const TimeOfDay& time, const TimeFormat& format) {
    int hour = time.hour;
    if (format.twelveHour) {
        // Hour 0 becomes 12, 12 stays 12 and 13 becomes 1.
        hour %= 12;
        if (hour == 0) hour = 12;
    }
    std::string text = format.leadingZeroHours ? TwoDigits(hour) : std::to_string(hour);
    text += format.separator;
    text += TwoDigits(time.minute);
    text += format.separator;
    text += TwoDigits(time.second);
    if (!format.twelveHour) return text;

    // Chosen by the original hour, since the reduced one no longer tells 1 from 13.
    const std::string& designator = time.hour < 12 ? format.amDesignator : format.pmDesignator;
    // Returning here avoids a stray space when the locale has no designator.
    if (designator.empty()) return text;
    return format.designatorFirst ? designator + " " + text : text + " " + designator;
}

std::string BuildLogLine(std::string_view dateText, const TimeOfDay& time, const TimeFormat& format,
                         std::string_view message) {
    std::string line(dateText);
    // The first second of a day shows as the date alone.
    if (time.hour != 0 || time.minute != 0 || time.second != 0) {
        line += ' ';
        line += FormatTimeText(time, format);
    }
    line += kLineSeparator;
    line += message;
    line += kLineEnd;
    return line;
}

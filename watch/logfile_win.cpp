#include "watch/logfile_win.h"

#include <vector>

#include "base/handle.h"
#include "watch/logline.h"
#include "watch/settings.h"

namespace {

std::string LocaleText(LCTYPE type) {
    const int size = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, nullptr, 0);
    if (size <= 0) return {};
    std::vector<char> buffer(static_cast<std::size_t>(size));
    const int length = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer.data(), size);
    return length > 0 ? std::string(buffer.data()) : std::string();
}

// Read for every line, so a change of the regional settings applies at once.
TimeFormat UserTimeFormat() {
    TimeFormat format;
    format.separator = LocaleText(LOCALE_STIME);
    format.leadingZeroHours = LocaleText(LOCALE_ITLZERO) == "1";
    format.twelveHour = LocaleText(LOCALE_ITIME) == "0";
    format.amDesignator = LocaleText(LOCALE_S1159);
    format.pmDesignator = LocaleText(LOCALE_S2359);
    format.designatorFirst = LocaleText(LOCALE_ITIMEMARKPOSN) == "1";
    return format;
}

std::string ShortDateText(const SYSTEMTIME& localTime) {
    const int size =
        GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &localTime, nullptr, nullptr, 0);
    if (size <= 0) return {};
    std::vector<char> buffer(static_cast<std::size_t>(size));
    const int length = GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &localTime, nullptr,
                                      buffer.data(), size);
    return length > 0 ? std::string(buffer.data()) : std::string();
}

void AppendToLog(const std::string& line) {
    // Readers of the log may keep it open between events; writers may not.
    const ScopedHandle file(CreateFileW(LogFileName.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;  // the line is lost; the watch goes on
    LARGE_INTEGER noMove{};
    if (!SetFilePointerEx(file.Get(), noMove, nullptr, FILE_END)) return;
    DWORD written = 0;
    WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace

void LogMessageAt(const std::string& message, const SYSTEMTIME& localTime) {
    try {
        const TimeOfDay time{localTime.wHour, localTime.wMinute, localTime.wSecond};
        AppendToLog(BuildLogLine(ShortDateText(localTime), time, UserTimeFormat(), message));
    } catch (...) {
        // The log is a record, not a duty: nothing it meets may stop the watch.
    }
}

void LogMessage(const std::string& message) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    LogMessageAt(message, now);
}

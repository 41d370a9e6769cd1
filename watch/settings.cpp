#include "watch/settings.h"

#include <algorithm>

#include "base/text.h"

std::wstring IniFileName = kIniFileBareName;
std::wstring LogFileName = kLogFileBareName;

void PlaceFilesBeside(std::wstring_view executablePath) {
    const std::wstring directory = DirectoryPart(executablePath);
    IniFileName = JoinPath(directory, kIniFileBareName);
    LogFileName = JoinPath(directory, kLogFileBareName);
}

std::int32_t ClampInterval(std::int32_t interval) {
    return std::min(std::max(interval, kMinInterval), kMaxInterval);
}

std::int32_t IntervalFromSettings(std::string_view value) {
    // A "0x" value longer than the prefix is hexadecimal; the integer text rule
    // reads it that way already, so one rule covers every value.
    return ClampInterval(TryStrToInt(value).value_or(kDefaultInterval));
}

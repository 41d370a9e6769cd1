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
    // What is a number is the integer text rule's alone, as it is for the
    // interval field: whatever that rule refuses gives the default.
    return ClampInterval(TryStrToInt(value).value_or(kDefaultInterval));
}

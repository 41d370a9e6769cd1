// The interval read from the settings file and the placing of both files.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"
#include "fuzz/check.h"
#include "fuzz/integer_oracle.h"
#include "watch/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::int32_t interval = IntervalFromSettings(text);
    REQUIRE(interval >= kMinInterval && interval <= kMaxInterval);
    const std::int32_t read = oracle::SettingsInteger(text).value_or(kDefaultInterval);
    REQUIRE(interval == std::clamp(read, kMinInterval, kMaxInterval));

    // The same bytes, each one character, taken as the executable's path
    // place both files beside it.
    const std::wstring path(data, data + size);
    PlaceFilesBeside(path);
    const std::wstring_view ini(IniFileName), log(LogFileName), iniName(kIniFileBareName),
        logName(kLogFileBareName);
    REQUIRE(ini.size() >= iniName.size() && ini.substr(ini.size() - iniName.size()) == iniName);
    REQUIRE(log.size() >= logName.size() && log.substr(log.size() - logName.size()) == logName);
    const std::wstring_view iniDirectory = ini.substr(0, ini.size() - iniName.size());
    const std::wstring_view logDirectory = log.substr(0, log.size() - logName.size());
    REQUIRE(iniDirectory == logDirectory);
    // The directory is the path's own beginning up to its last delimiter, with
    // one backslash added only where that delimiter is not one already.
    const std::size_t cut = path.find_last_of(L"\\:");
    std::wstring expected(cut == std::wstring::npos ? L"" : path.substr(0, cut + 1));
    if (!expected.empty() && expected.back() != L'\\') expected += L'\\';
    REQUIRE(iniDirectory == expected);
    return 0;
}

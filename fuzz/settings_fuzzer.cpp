// The interval read from the settings file and the placing of both files.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

    // The same text taken as the executable's path places both files beside it.
    PlaceFilesBeside(text);
    REQUIRE(EndsWith(IniFileName, kIniFileBareName));
    REQUIRE(EndsWith(LogFileName, kLogFileBareName));
    const std::string_view iniDirectory(IniFileName.data(),
                                        IniFileName.size() - std::strlen(kIniFileBareName));
    const std::string_view logDirectory(LogFileName.data(),
                                        LogFileName.size() - std::strlen(kLogFileBareName));
    REQUIRE(iniDirectory == logDirectory);
    // The directory is the path's own beginning up to its last delimiter, with
    // one backslash added only where that delimiter is not one already.
    const std::size_t cut = text.find_last_of("\\:");
    std::string expected(cut == std::string_view::npos ? "" : text.substr(0, cut + 1));
    if (!expected.empty() && expected.back() != '\\') expected += '\\';
    REQUIRE(iniDirectory == expected);
    return 0;
}

// The log line and its time of day, for any regional time format and any
// moment of a day: the line is taken apart again and each piece checked.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "watch/logline.h"

namespace {

// Regional strings are short in practice; longer ones add nothing here.
constexpr std::size_t kMaxRegionalText = 8;
constexpr std::size_t kMaxDateText = 16;

std::string ShortText(FuzzedDataProvider& input, std::size_t maxLength) {
    return input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, maxLength));
}

bool IsDigits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return !text.empty();
}

std::string TwoDigitText(int value) {
    return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

void CheckTimeText(const TimeOfDay& time, const TimeFormat& format) {
    std::string clock = FormatTimeText(time, format);

    if (format.twelveHour) {
        const std::string& designator = time.hour < 12 ? format.amDesignator : format.pmDesignator;
        if (!designator.empty()) {
            const std::string before = designator + " ";
            const std::string after = " " + designator;
            if (format.designatorFirst) {
                REQUIRE(StartsWith(clock, before));
                clock.erase(0, before.size());
            } else {
                REQUIRE(EndsWith(clock, after));
                clock.erase(clock.size() - after.size());
            }
        }
    }

    // What is left is hours, separator, two-digit minutes, separator and
    // two-digit seconds; the hours take whatever length remains.
    const std::string tail =
        format.separator + TwoDigitText(time.minute) + format.separator + TwoDigitText(time.second);
    REQUIRE(EndsWith(clock, tail));
    const std::string hours = clock.substr(0, clock.size() - tail.size());
    REQUIRE(IsDigits(hours) && hours.size() <= 2);
    REQUIRE((hours.size() == 2) == (format.leadingZeroHours || std::stoi(hours) >= 10));
    const int shown = std::stoi(hours);
    if (format.twelveHour) {
        REQUIRE(shown >= 1 && shown <= 12);
        REQUIRE(shown % 12 == time.hour % 12);
    } else {
        REQUIRE(shown == time.hour);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    TimeOfDay time;
    time.hour = input.ConsumeIntegralInRange(0, 23);
    time.minute = input.ConsumeIntegralInRange(0, 59);
    time.second = input.ConsumeIntegralInRange(0, 59);
    TimeFormat format;
    format.leadingZeroHours = input.ConsumeBool();
    format.twelveHour = input.ConsumeBool();
    format.designatorFirst = input.ConsumeBool();
    format.separator = ShortText(input, kMaxRegionalText);
    format.amDesignator = ShortText(input, kMaxRegionalText);
    format.pmDesignator = ShortText(input, kMaxRegionalText);
    const std::string date = ShortText(input, kMaxDateText);
    const std::string message = input.ConsumeRemainingBytesAsString();

    CheckTimeText(time, format);

    const std::string line = BuildLogLine(date, time, format, message);
    const std::string tail = " **** " + message + "\r\n";
    REQUIRE(StartsWith(line, date));
    REQUIRE(EndsWith(line, tail));
    REQUIRE(line.size() >= date.size() + tail.size());
    const std::string middle = line.substr(date.size(), line.size() - date.size() - tail.size());
    // The first second of a day shows as the date alone; every other moment
    // carries its time after one blank.
    const bool midnight = time.hour == 0 && time.minute == 0 && time.second == 0;
    if (midnight) {
        REQUIRE(middle.empty());
    } else {
        REQUIRE(middle == " " + FormatTimeText(time, format));
    }
    return 0;
}

#include "watch/settings.h"

#include <gtest/gtest.h>

#include <string>

TEST(IntervalFromSettings, DefaultsAndClamps) {
    // The bounds and their neighbours outside, as the product defines them.
    const std::string min = std::to_string(kMinInterval);
    const std::string max = std::to_string(kMaxInterval);
    const std::string belowMin = std::to_string(kMinInterval - 1);
    const std::string aboveMax = std::to_string(kMaxInterval + 1);
    struct Case {
        std::string text;
        std::int32_t interval;
    } cases[] = {
        {"5", kMinInterval},
        {"1000", kMaxInterval},
        {"abc", kDefaultInterval},
        {"0x3C", 0x3C},
        {"", kDefaultInterval},
        {min, kMinInterval},
        {max, kMaxInterval},
        {belowMin, kMinInterval},
        {aboveMax, kMaxInterval},
        {"-5", kMinInterval},
        {"$3C", 0x3C},
        {"0X258", 0x258},
        {"0x", kDefaultInterval},
        {"60 ", kDefaultInterval},
        {" 120", 120},
        {"2147483648", kDefaultInterval},
        {"$FFFFFFFF", kMinInterval},
    };
    for (const auto& c : cases) EXPECT_EQ(IntervalFromSettings(c.text), c.interval) << c.text;
}

TEST(PlaceFilesBeside, PutsBothFilesInTheExecutablesDirectory) {
    struct Case {
        const wchar_t* executable;
        const wchar_t* directory;
    } cases[] = {
        {L"C:\\Program Files\\Quorvial\\quorvial.exe", L"C:\\Program Files\\Quorvial\\"},
        {L"D:\\quorvial.exe", L"D:\\"},  // a drive root keeps one backslash
        {L"quorvial.exe", L""},
        // A folder whose name no ANSI code page but the Cyrillic ones can spell.
        {L"C:\\Users\\\u0418\u0432\u0430\u043d\\Desktop\\Quorvial\\quorvial.exe",
         L"C:\\Users\\\u0418\u0432\u0430\u043d\\Desktop\\Quorvial\\"},
    };
    for (const Case& c : cases) {
        PlaceFilesBeside(c.executable);
        EXPECT_EQ(IniFileName, std::wstring(c.directory) + L"quorvial.ini");
        EXPECT_EQ(LogFileName, std::wstring(c.directory) + L"quorvial.log");
    }
}

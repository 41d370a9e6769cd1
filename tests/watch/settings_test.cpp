/*
 * Checks how a settings text becomes a bounded interval, and how the executable's path decides
 * where the ini and log files go. The path test reads its results from the globals IniFileName and
 * LogFileName, which keep the last case's values afterwards.
 */
#include "watch/settings.h"

#include <gtest/gtest.h>

TEST(IntervalFromSettings, DefaultsAndClamps) {
    // Numbers are held to 10..600 and unreadable text gives 60. As 0x3C is also 60, it is 0X258,
    // or 600, that shows hex is really read.
    struct Case {
        const char* text;
        std::int32_t interval;
    } cases[] = {
        {"5", 10},          {"1000", 600},     {"abc", 60}, {"0x3C", 60}, {"", 60},
        {"10", 10},         {"600", 600},      {"9", 10},   {"601", 600}, {"-5", 10},
        {"$3C", 60},        {"0X258", 600},    {"0x", 60},  {"60 ", 60},  {" 120", 120},
        {"2147483648", 60}, {"$FFFFFFFF", 10},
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

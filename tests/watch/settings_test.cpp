#include "watch/settings.h"

#include <gtest/gtest.h>

TEST(IntervalFromSettings, DefaultsAndClamps) {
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
    PlaceFilesBeside("C:\\Program Files\\Quorvial\\quorvial.exe");
    EXPECT_EQ(IniFileName, "C:\\Program Files\\Quorvial\\quorvial.ini");
    EXPECT_EQ(LogFileName, "C:\\Program Files\\Quorvial\\quorvial.log");

    PlaceFilesBeside("D:\\quorvial.exe");  // a drive root keeps one backslash
    EXPECT_EQ(IniFileName, "D:\\quorvial.ini");
    EXPECT_EQ(LogFileName, "D:\\quorvial.log");

    PlaceFilesBeside("quorvial.exe");
    EXPECT_EQ(IniFileName, "quorvial.ini");
    EXPECT_EQ(LogFileName, "quorvial.log");
}

#include "watch/logline.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(LogMessages, AreWindows1251Bytes) {
    EXPECT_EQ(std::strlen(kStopMessage), 19u);
    EXPECT_EQ(std::strlen(kStartMessage), 16u);
    EXPECT_EQ(static_cast<unsigned char>(kStopMessage[0]), 0xCE);   // 'О'
    EXPECT_EQ(static_cast<unsigned char>(kStartMessage[0]), 0xC7);  // 'З'
    EXPECT_EQ(kStopMessage[18], ' ');
    EXPECT_EQ(kStartMessage[15], ' ');
}

TEST(FormatTimeText, FollowsTheRegionalSettings) {
    TimeFormat h24;  // ":" without leading zeros on hours
    TimeFormat h24zero;
    h24zero.leadingZeroHours = true;
    h24zero.separator = ".";
    TimeFormat h12;
    h12.twelveHour = true;
    h12.amDesignator = "AM";
    h12.pmDesignator = "PM";
    TimeFormat h12first = h12;
    h12first.designatorFirst = true;
    h12first.leadingZeroHours = true;
    TimeFormat h12none;
    h12none.twelveHour = true;

    struct Case {
        const TimeFormat* format;
        TimeOfDay time;
        const char* text;
    } cases[] = {
        {&h24, {14, 5, 9}, "14:05:09"},        {&h24, {7, 0, 0}, "7:00:00"},
        {&h24zero, {7, 3, 4}, "07.03.04"},     {&h12, {0, 0, 1}, "12:00:01 AM"},
        {&h12, {11, 59, 59}, "11:59:59 AM"},   {&h12, {12, 0, 0}, "12:00:00 PM"},
        {&h12, {13, 1, 2}, "1:01:02 PM"},      {&h12first, {23, 1, 2}, "PM 11:01:02"},
        {&h12first, {9, 1, 2}, "AM 09:01:02"}, {&h12none, {15, 0, 0}, "3:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatTimeText(c.time, *c.format), c.text) << c.text;
    }
}

TEST(BuildLogLine, JoinsDateTimeSeparatorMessageAndCrLf) {
    TimeFormat format;
    const std::string message = std::string(kStartMessage) + "C:\\Apps\\Tool.exe";
    EXPECT_EQ(BuildLogLine("03.03.2024", {14, 5, 9}, format, message),
              "03.03.2024 14:05:09 **** " + message + "\r\n");
}

TEST(BuildLogLine, WritesTheDateAloneDuringTheFirstSecondOfADay) {
    TimeFormat format;
    EXPECT_EQ(BuildLogLine("03.03.2024", {0, 0, 0}, format, "m"), "03.03.2024 **** m\r\n");
    EXPECT_EQ(BuildLogLine("03.03.2024", {0, 0, 1}, format, "m"), "03.03.2024 0:00:01 **** m\r\n");
}

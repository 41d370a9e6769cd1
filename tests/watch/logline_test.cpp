#include "watch/logline.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Bytes as hex pairs, so the expected text cannot share an encoding slip
// with the constants under test.
std::string FromHex(const char* pairs) {
    std::string bytes;
    for (const char* p = pairs; *p != '\0'; ++p) {
        if (*p == ' ') continue;
        // Two digits make one byte: "C7" parses to 199, which the cast stores as a single char.
        // The step below and the loop's own move p past both digits, so digits must come in
        // complete pairs; a lone last one would carry p beyond the terminator.
        bytes += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
        ++p;
    }
    return bytes;
}

}  // namespace

TEST(LogMessages, AreTheirWindows1251Bytes) {
    struct Case {
        const char* text;  // for the failure message only
        const char* actual;
        const char* windows1251;
    } cases[] = {
        {"Запуск процесса ", kStartMessage, "C7 E0 EF F3 F1 EA 20 EF F0 EE F6 E5 F1 F1 E0 20"},
        {"Остановка процесса ", kStopMessage,
         "CE F1 F2 E0 ED EE E2 EA E0 20 EF F0 EE F6 E5 F1 F1 E0 20"},
        {"Ошибка остановки процесса ", kStopFailedMessage,
         "CE F8 E8 E1 EA E0 20 EE F1 F2 E0 ED EE E2 EA E8 20 EF F0 EE F6 E5 F1 F1 E0 20"},
        {"Ошибка запуска процесса ", kStartFailedMessage,
         "CE F8 E8 E1 EA E0 20 E7 E0 EF F3 F1 EA E0 20 EF F0 EE F6 E5 F1 F1 E0 20"},
        {"Ошибка чтения списка процессов", kListFailedMessage,
         "CE F8 E8 E1 EA E0 20 F7 F2 E5 ED E8 FF 20 F1 EF E8 F1 EA E0 20 EF F0 EE F6 E5 F1 F1 EE "
         "E2"},
        {"Список процессов снова прочитан", kListReadAgainMessage,
         "D1 EF E8 F1 EE EA 20 EF F0 EE F6 E5 F1 F1 EE E2 20 F1 ED EE E2 E0 20 EF F0 EE F7 E8 F2 "
         "E0 "
         "ED"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(c.actual), FromHex(c.windows1251)) << c.text;
    }
}

TEST(CodeText, IsTheWordAndTheCodeInBrackets) {
    EXPECT_EQ(CodeText(740), FromHex("20 28 EA EE E4 20 37 34 30 29"));  // " (код 740)"
    EXPECT_EQ(CodeText(0), FromHex("20 28 EA EE E4 20 30 29"));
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

    // On the 12-hour clock hour 0 reads 12 AM, 12 reads 12 PM and 13 reads 1 PM. With no
    // designator set, 15:00:00 becomes 3:00:00 without a stray space.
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
    // Midnight drops the time together with its space; one second later 0:00:01 appears.
    EXPECT_EQ(BuildLogLine("03.03.2024", {0, 0, 0}, format, "m"), "03.03.2024 **** m\r\n");
    EXPECT_EQ(BuildLogLine("03.03.2024", {0, 0, 1}, format, "m"), "03.03.2024 0:00:01 **** m\r\n");
}

// Under Wine these run under a Western locale (code page 1252) and again under
// a Russian one (code page 1251), and QV_EXPECT_ACP names the code page the
// run is meant to have; on Windows they run under the machine's own.
#include <gtest/gtest.h>

#include "tests/helpers/code_page.h"
#include "tests/watch_win/test_support.h"
#include "watch/logfile_win.h"
#include "watch/logline.h"
#include "watch/processes_win.h"
#include "watch/settings_win.h"

namespace {

std::string LocaleInfo(LCTYPE type) {
    char text[128] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, type, text, sizeof text);
    return text;
}

// The line as the locale API itself formats the moment: the short date, and
// the user's own time pattern, which under the locales tested here shows the
// seconds as the log always does.
std::string ExpectedLine(const SYSTEMTIME& moment, const std::string& message) {
    char date[128] = {};
    GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &moment, nullptr, date, sizeof date);
    std::string line = date;
    if (moment.wHour != 0 || moment.wMinute != 0 || moment.wSecond != 0) {
        char time[128] = {};
        GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &moment, nullptr, time, sizeof time);
        line += std::string(" ") + time;
    }
    return line + " **** " + message + "\r\n";
}

SYSTEMTIME Moment(WORD hour, WORD minute, WORD second) {
    SYSTEMTIME moment{};
    moment.wYear = 2024;
    moment.wMonth = 3;
    moment.wDay = 3;
    moment.wDayOfWeek = 0;
    moment.wHour = hour;
    moment.wMinute = minute;
    moment.wSecond = second;
    moment.wMilliseconds = 500;
    return moment;
}

}  // namespace

TEST(Locale, IsTheOneThisRunIsMeantFor) {
    EXPECT_EQ(GetACP(), CodePageOfTheRun());
    std::printf("code page %u, short date %s, time %s\n", GetACP(),
                LocaleInfo(LOCALE_SSHORTDATE).c_str(), LocaleInfo(LOCALE_STIMEFORMAT).c_str());
}

TEST(ImageName, UpperCasesWithTheSystemsAnsiRules) {
    EXPECT_EQ(ImageName(" \tC:\\Apps\\Tool.exe "), "TOOL.EXE");
    EXPECT_EQ(ImageName("C:\\Apps\\"), "");
    // 0xFF and 0xB8 are different letters in the two code pages.
    if (GetACP() == 1251) {
        EXPECT_EQ(ImageName("c:\\\xff\xb8.exe"), "\xdf\xa8.EXE");  // "яё" -> "ЯЁ"
    } else if (GetACP() == 1252) {
        EXPECT_EQ(ImageName("c:\\\xff\xb8.exe"), "\x9f\xb8.EXE");  // y-diaeresis; cedilla stays
    }
}

TEST(LogMessageAt, WritesTheMomentAsTheRegionalSettingsFormatIt) {
    ASSERT_NE(LocaleInfo(LOCALE_STIMEFORMAT).find("ss"), std::string::npos);
    const std::string message = std::string(kStartMessage) + "C:\\Apps\\Tool.exe";
    // Midnight's first second shows the date alone; the others cover both
    // halves of a 12-hour clock, noon, and single-digit hours.
    const SYSTEMTIME moments[] = {Moment(0, 0, 0),   Moment(0, 0, 1),   Moment(9, 5, 3),
                                  Moment(12, 30, 0), Moment(13, 0, 59), Moment(23, 59, 59)};
    for (const auto& moment : moments) {
        TempFiles files;
        LogMessageAt(message, moment);
        EXPECT_EQ(files.Log(), ExpectedLine(moment, message))
            << moment.wHour << ":" << moment.wMinute << ":" << moment.wSecond;
    }
}

TEST(LogMessage, CreatesTheLogAndAppendsLinesStampedNow) {
    TempFiles files;
    SYSTEMTIME before;
    GetLocalTime(&before);
    LogMessage(kStopMessage + std::string("TOOL.EXE"));
    LogMessage(kStartMessage + std::string(" C:\\Apps\\Tool.exe "));
    SYSTEMTIME after;
    GetLocalTime(&after);

    const auto lines = Lines(files.Log());
    ASSERT_EQ(lines.size(), 2u);
    const std::string stop = kStopMessage + std::string("TOOL.EXE");
    EXPECT_TRUE(lines[0] == ExpectedLine(before, stop) || lines[0] == ExpectedLine(after, stop))
        << lines[0];
    EXPECT_EQ(MessageOf(lines[1]), kStartMessage + std::string(" C:\\Apps\\Tool.exe "));
}

TEST(LogMessage, AppendsBesideAViewerOfTheLogAndDropsTheLineSilentlyBesideAWriter) {
    for (const LogHolder& holder : kLogHolders) {
        SCOPED_TRACE(holder.name);
        TempFiles files;
        LogMessage("first");
        {
            const auto held = HoldLog(holder);
            ASSERT_NE(held.get(), INVALID_HANDLE_VALUE);
            LogMessage("second");
        }
        const auto lines = Lines(files.Log());
        ASSERT_EQ(lines.size(), holder.lineKept ? 2u : 1u);
        if (holder.lineKept) {
            EXPECT_EQ(MessageOf(lines[1]), "second");
        }
    }
}

TEST(LogMessage, DropsTheLineSilentlyWhenTheLogIsADirectory) {
    TempFiles files;
    // A log name that is a directory cannot be opened at all.
    LogFileName = WidePath(files.Path("folder"));
    CreateDirectoryW(LogFileName.c_str(), nullptr);
    LogMessage("lost");
    EXPECT_EQ(GetFileAttributesW(LogFileName.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/inifile.h"
#include "tests/watch_win/test_support.h"
#include "watch/logfile_win.h"
#include "watch/processes_win.h"
#include "watch/settings_win.h"

namespace {

std::string ProfileValue(const std::string& key) {
    std::string value(8192, '\0');
    value.resize(GetPrivateProfileStringA("Process", key.c_str(), "", value.data(),
                                          static_cast<DWORD>(value.size()), IniFileName.c_str()));
    return value;
}

}  // namespace

TEST(PlaceFiles, PutsBothFilesBesideTheExecutable) {
    const std::string saved[] = {IniFileName, LogFileName};
    const std::string executable = ExecutablePath();
    ASSERT_GT(executable.size(), std::string("watch_win_tests.exe").size());
    EXPECT_EQ(executable.substr(executable.rfind('\\') + 1), "watch_win_tests.exe");
    EXPECT_EQ(GetFileAttributesA(executable.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);

    PlaceFiles();
    const std::string directory = executable.substr(0, executable.rfind('\\') + 1);
    EXPECT_EQ(IniFileName, directory + "quorvial.ini");
    EXPECT_EQ(LogFileName, directory + "quorvial.log");
    IniFileName = saved[0];
    LogFileName = saved[1];
}

TEST(LoadSettings, AMissingFileGivesTheDefaults) {
    TempFiles files;
    const Settings settings = LoadSettings();
    EXPECT_EQ(settings.watchedPath, "");
    EXPECT_EQ(settings.companionPath, "");
    EXPECT_EQ(settings.interval, 60);
}

TEST(LoadSettings, BringsTheIntervalIntoRange) {
    struct Case {
        const char* line;
        std::int32_t interval;
    } cases[] = {
        {"TestInterval=5", 10},
        {"TestInterval=1000", 600},
        {"TestInterval=abc", 60},
        {"TestInterval=0x3C", 60},
        {"", 60},
        {"TestInterval=0x", 60},
        {"TestInterval=$258", 600},
        {"TestInterval=", 60},
        {"TestInterval=  45  ", 45},
    };
    for (const auto& c : cases) {
        TempFiles files;
        WriteFileBytes(IniFileName, std::string("[Process]\r\nProcess1=C:\\Apps\\Tool.exe\r\n") +
                                        c.line + "\r\n");
        const Settings settings = LoadSettings();
        EXPECT_EQ(settings.interval, c.interval) << c.line;
        EXPECT_EQ(settings.watchedPath, "C:\\Apps\\Tool.exe");
    }
}

TEST(LoadSettings, CutsAValueToItsFirst2047Characters) {
    TempFiles files;
    std::string longPath = "C:\\";
    while (longPath.size() < 3000) longPath += "abcdefghij";
    WriteFileBytes(IniFileName, "[Process]\r\nProcess2=" + longPath + "\r\n");
    EXPECT_EQ(LoadSettings().companionPath, longPath.substr(0, kProfileBufferSize - 1));
}

TEST(SaveSettings, WritesTheKeysInOrderAndTheLoadTakesWhatTheReaderReturns) {
    TempFiles files;
    WriteFileBytes(IniFileName, "[Other]\r\nKept=1\r\n");
    Settings saved;
    saved.watchedPath = "  C:\\Apps\\Tool.exe\t";
    // Control characters are blanks to the program's own trimming but text
    // to the profile functions: they show that nothing else trims.
    saved.companionPath = "\x01\"D:\\With Blanks\\Helper.exe\"\x01";
    saved.interval = 1000;  // not brought into range on save
    SaveSettings(saved);

    const std::string file = ReadFileBytes(IniFileName);
    EXPECT_NE(file.find("Kept=1"), std::string::npos);
    const std::size_t process1 = file.find("Process1=");
    const std::size_t process2 = file.find("Process2=");
    const std::size_t interval = file.find("TestInterval=1000\r\n");
    ASSERT_NE(interval, std::string::npos);
    EXPECT_LT(process1, process2);
    EXPECT_LT(process2, interval);

    const Settings loaded = LoadSettings();
    EXPECT_EQ(loaded.watchedPath, ProfileValue("Process1"));
    EXPECT_EQ(loaded.watchedPath, "C:\\Apps\\Tool.exe");  // the profile functions trim blanks
    EXPECT_EQ(loaded.companionPath, ProfileValue("Process2"));
    EXPECT_EQ(loaded.companionPath, saved.companionPath);
    EXPECT_EQ(loaded.interval, 600);
}

TEST(SaveSettings, StopsAtTheFirstKeyItCannotWrite) {
    TempFiles files;
    // Process1 already holds the value to be saved, which the profile
    // functions accept without touching the file; Process2 must be written.
    const std::string before = "[Process]\r\nProcess1=C:\\Apps\\Tool.exe\r\nProcess2=old\r\n";
    WriteFileBytes(IniFileName, before);
    // A reader that lets nobody write. (The read-only attribute would do on
    // Windows, but Wine running as root writes such a file all the same.)
    const HANDLE reader = CreateFileA(IniFileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);

    Settings settings;
    settings.watchedPath = "C:\\Apps\\Tool.exe";
    settings.companionPath = "C:\\Apps\\Helper.exe";
    settings.interval = 30;
    std::string message;
    try {
        SaveSettings(settings);
    } catch (const EIniFileException& error) {
        message = error.what();
    }
    CloseHandle(reader);
    EXPECT_EQ(message, "Unable to write to " + IniFileName);
    EXPECT_EQ(ReadFileBytes(IniFileName), before);
}

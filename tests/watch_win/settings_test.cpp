#include <gtest/gtest.h>

#include <optional>

#include "base/codepage.h"
#include "base/errors.h"
#include "base/handle.h"
#include "base/inifile.h"
#include "base/inifile_win.h"
#include "tests/helpers/code_page.h"
#include "tests/watch_win/test_support.h"
#include "watch/logfile_win.h"
#include "watch/processes_win.h"
#include "watch/settings_win.h"

namespace {

// The value as the ANSI profile functions read it from the (ASCII) path.
std::string ProfileValue(const std::string& iniFile, const std::string& key) {
    std::string value(8192, '\0');
    value.resize(GetPrivateProfileStringA("Process", key.c_str(), "", value.data(),
                                          static_cast<DWORD>(value.size()), iniFile.c_str()));
    return value;
}

// Every byte from the blank up, once: each one the code page has a letter for
// (and those it has none for) must leave the file as it came. A lead byte of
// a double-byte code page is half a letter, and is left out.
std::string EveryByteFromTheBlank() {
    std::string bytes;
    for (int c = ' '; c <= 0xFF; ++c) {
        if (!IsDBCSLeadByte(static_cast<BYTE>(c))) bytes += static_cast<char>(c);
    }
    return bytes;
}

// The text in the ANSI code page, or nothing when a letter of it has none
// there: no default letter, no look-alike. (A UTF-8 code page spells all.)
std::optional<std::string> SpelledInAnsi(const std::wstring& text) {
    const bool utf8 = GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    std::string bytes(text.size() * 4, '\0');
    BOOL lacking = FALSE;
    bytes.resize(static_cast<std::size_t>(
        WideCharToMultiByte(CP_ACP, flags, text.data(), static_cast<int>(text.size()), bytes.data(),
                            static_cast<int>(bytes.size()), nullptr, utf8 ? nullptr : &lacking)));
    if (lacking) return std::nullopt;
    return bytes;
}

// Letters beyond ASCII that this machine's code page spells: the first of
// these words that it spells whole, so that the tests of letters read the
// same on every Windows. The Cyrillic one comes first, for the Russian
// code page that the Wine runs have; none when the code page spells none.
std::wstring WordTheCodePageSpells() {
    for (const wchar_t* word : {
             L"\u0418\u0432\u0430\u043d",        // Cyrillic
             L"J\u00f6rg\u00e9",                 // Western
             L"\u0141\u00f3d\u017a",             // Central European
             L"\u03a9\u03bc\u03ad\u03b3\u03b1",  // Greek
             L"\u011f\u0130\u015f",              // Turkish
             L"\u65e5\u672c",                    // in every East Asian code page
         }) {
        if (SpelledInAnsi(word)) return word;
    }
    return {};
}

// The file's text in each encoding an operator's editor may give it.
std::string Ansi(const std::wstring& text) {
    std::string bytes(text.size() * 2, '\0');
    bytes.resize(static_cast<std::size_t>(
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                            static_cast<int>(bytes.size()), nullptr, nullptr)));
    return bytes;
}
std::string Utf8(const std::wstring& text) {
    std::string bytes(text.size() * 4, '\0');
    bytes.resize(static_cast<std::size_t>(
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                            static_cast<int>(bytes.size()), nullptr, nullptr)));
    return bytes;
}
std::string Utf8WithMark(const std::wstring& text) {
    return "\xEF\xBB\xBF" + Utf8(text);
}
std::string Utf16WithMark(const std::wstring& text) {
    const std::wstring marked = L"\uFEFF" + text;
    return std::string(reinterpret_cast<const char*>(marked.data()),
                       marked.size() * sizeof(wchar_t));
}
std::string Utf16BigEndianWithMark(const std::wstring& text) {
    std::string bytes;
    for (const wchar_t c : L"\uFEFF" + text) {
        bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c & 0xFF);
    }
    return bytes;
}

// A profile function called as Windows documents it: a file is UTF-16 behind
// its little-endian mark and ANSI otherwise, a UTF-8 or big-endian mark
// included. Wine's functions read those two marks, so a file that begins
// with one reaches them as Windows reads it, its bytes ANSI letters, and
// what the call writes goes into the file as Windows writes it, in ANSI.
template <typename Call>
auto AsWindows(LPCWSTR fileName, Call call) {
    const std::string bytes = fileName ? ReadFileBytes(std::wstring(fileName)) : "";
    if (bytes.rfind("\xEF\xBB\xBF", 0) != 0 && bytes.rfind("\xFE\xFF", 0) != 0) {
        return call(fileName);
    }
    static int views = 0;
    const std::wstring view = std::wstring(fileName) + L".as-windows-" + std::to_wstring(++views);
    const std::string before = Utf16WithMark(WidePath(bytes));
    WriteFileBytes(view, before);
    const auto result = call(view.c_str());
    const std::string after = ReadFileBytes(view);
    if (after != before) {
        const std::wstring text(reinterpret_cast<const wchar_t*>(after.data()) + 1,
                                after.size() / sizeof(wchar_t) - 1);
        WriteFileBytes(std::wstring(fileName), Ansi(text));
    }
    DeleteFileW(view.c_str());
    return result;
}

// While this lives, the program's profile functions are Windows' as above.
class ProfileFunctionsAsWindows {
    decltype(ProfileRead)::Scope read_ =
        ProfileRead.Replace([](LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                               DWORD size, LPCWSTR fileName) {
            return AsWindows(fileName, [&](LPCWSTR file) {
                return ProfileRead.Real(section, key, defaultValue, buffer, size, file);
            });
        });
    decltype(ProfileWrite)::Scope write_ =
        ProfileWrite.Replace([](LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName) {
            return AsWindows(fileName, [&](LPCWSTR file) {
                return ProfileWrite.Real(section, key, value, file);
            });
        });
};

// A folder in the temp folder named with letters of three scripts, so that
// no ANSI code page spells all of it; the program's files are placed in it
// while it lives.
class UnspellableFolder {
public:
    UnspellableFolder() {
        wchar_t base[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, base);
        directory_ = std::wstring(base) +
                     L"qv_\u0418\u0432\u0430\u043d_\u03a9\u03bc\u03ad\u03b3\u03b1_" +
                     L"\u65e5\u672c_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(directory_.c_str(), nullptr);
        IniFileName = Path(L"quorvial.ini");
        LogFileName = Path(L"quorvial.log");
    }
    ~UnspellableFolder() {
        IniFileName = savedIni_;
        LogFileName = savedLog_;
        RemoveTree(directory_);
    }
    const std::wstring& Directory() const { return directory_; }
    std::wstring Path(const std::wstring& name) const { return directory_ + L"\\" + name; }

private:
    std::wstring directory_;
    const std::wstring savedIni_ = IniFileName;
    const std::wstring savedLog_ = LogFileName;
};

}  // namespace

TEST(PlaceFiles, PutsBothFilesBesideTheExecutable) {
    const std::wstring saved[] = {IniFileName, LogFileName};
    const std::wstring executable = ExecutablePath();
    ASSERT_GT(executable.size(), std::wstring(L"watch_win_tests.exe").size());
    EXPECT_EQ(executable.substr(executable.rfind(L'\\') + 1), L"watch_win_tests.exe");
    EXPECT_EQ(GetFileAttributesW(executable.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);

    PlaceFiles();
    const std::wstring directory = executable.substr(0, executable.rfind(L'\\') + 1);
    EXPECT_EQ(IniFileName, directory + L"quorvial.ini");
    EXPECT_EQ(LogFileName, directory + L"quorvial.log");
    IniFileName = saved[0];
    LogFileName = saved[1];
}

TEST(LoadSettings, AMissingFileGivesTheDefaults) {
    TempFiles files;
    const Settings settings = LoadSettings();
    EXPECT_EQ(settings.watchedPath, "");
    EXPECT_EQ(settings.companionPath, "");
    EXPECT_EQ(settings.interval, kDefaultInterval);
}

TEST(LoadSettings, BringsTheIntervalIntoRange) {
    struct Case {
        const char* line;
        std::int32_t interval;
    } cases[] = {
        {"TestInterval=5", kMinInterval},
        {"TestInterval=1000", kMaxInterval},
        {"TestInterval=abc", kDefaultInterval},
        {"TestInterval=0x3C", 0x3C},
        {"", kDefaultInterval},
        {"TestInterval=0x", kDefaultInterval},
        {"TestInterval=$258", 0x258},
        {"TestInterval=", kDefaultInterval},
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
    const std::string iniFile = files.Path("quorvial.ini");
    EXPECT_EQ(loaded.watchedPath, ProfileValue(iniFile, "Process1"));
    EXPECT_EQ(loaded.watchedPath, "C:\\Apps\\Tool.exe");  // the profile functions trim blanks
    EXPECT_EQ(loaded.companionPath, ProfileValue(iniFile, "Process2"));
    EXPECT_EQ(loaded.companionPath, saved.companionPath);
    EXPECT_EQ(loaded.interval, kMaxInterval);
}

TEST(SaveSettings, StopsAtTheFirstKeyItCannotWrite) {
    TempFiles files;
    // Process1 already holds the value to be saved, which the profile
    // functions accept without touching the file; Process2 must be written.
    const std::string before = "[Process]\r\nProcess1=C:\\Apps\\Tool.exe\r\nProcess2=old\r\n";
    WriteFileBytes(IniFileName, before);
    // A reader that lets nobody write. (The read-only attribute would do on
    // Windows, but Wine running as root writes such a file all the same.)
    const HANDLE reader = CreateFileW(IniFileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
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
    EXPECT_EQ(message, "Unable to write to " + files.Path("quorvial.ini"));
    EXPECT_EQ(ReadFileBytes(IniFileName), before);
}

TEST(SaveSettings, GivesTheFileTheBytesTheAnsiProfileFunctionsGiveIt) {
    const std::string every = EveryByteFromTheBlank();
    const struct Case {
        const char* label;
        std::string before;  // the file before the save; none when empty
        std::string watched;
        std::string companion;
    } cases[] = {
        {"new file", "", "C:\\Apps\\Tool.exe", every},
        {"existing file", "[Other]\r\nKept=1\r\n[Process]\r\nProcess1=old\r\n", every,
         "C:\\Caf\xe9\\\xc8\xe2\xe0\xed.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempFiles files;
        const std::string reference = files.Path("reference.ini");
        if (!c.before.empty()) {
            WriteFileBytes(IniFileName, c.before);
            WriteFileBytes(reference, c.before);
        }
        SaveSettings({c.watched, c.companion, 42});
        // What the ANSI profile functions write for the same keys in the same order.
        WritePrivateProfileStringA("Process", "Process1", c.watched.c_str(), reference.c_str());
        WritePrivateProfileStringA("Process", "Process2", c.companion.c_str(), reference.c_str());
        WritePrivateProfileStringA("Process", "TestInterval", "42", reference.c_str());
        const std::string written = ReadFileBytes(IniFileName);
        EXPECT_EQ(written, ReadFileBytes(reference));
        EXPECT_NE(written.find("TestInterval=42\r\n"), std::string::npos);

        // And read back as the ANSI reader reads them.
        const Settings loaded = LoadSettings();
        EXPECT_EQ(loaded.watchedPath, ProfileValue(reference, "Process1"));
        EXPECT_EQ(loaded.companionPath, ProfileValue(reference, "Process2"));
    }
}

TEST(CodePage, IsTheOneThisRunIsMeantFor) {
    EXPECT_EQ(GetACP(), CodePageOfTheRun());
}

TEST(CodePage, ALetterTheCodePageLacksBecomesAQuestionMarkNotALookAlike) {
    // A full-width "t" and an "A" with a macron have look-alikes in the
    // Western and the Cyrillic code pages, a fraction slash a "/" in the
    // Western one: each would make the path name another file. A code page
    // that has the letter itself spells it.
    const auto letter = [](const wchar_t* letter) { return SpelledInAnsi(letter).value_or("?"); };
    EXPECT_EQ(WideToAnsi(L"C:\\Apps\\\uFF54\u0100sk.exe"),
              "C:\\Apps\\" + letter(L"\uFF54") + letter(L"\u0100") + "sk.exe");
    EXPECT_EQ(WideToAnsi(L"C:\\Apps\u2044Tool.exe"), "C:\\Apps" + letter(L"\u2044") + "Tool.exe");
    // What came from the code page goes back to it unchanged.
    const std::string every = EveryByteFromTheBlank();
    EXPECT_EQ(WideToAnsi(AnsiToWide(every)), every);
}

// Each row: a settings file as an editor saved it, read and saved again with
// one value changed, under the profile functions as Windows documents them.
TEST(Settings, AreReadAsTheFileWasWrittenAndSavedInItsOwnEncoding) {
    const std::wstring word = WordTheCodePageSpells();
    if (word.empty()) GTEST_SKIP() << "code page " << GetACP() << " spells none of the words";
    const std::wstring companion = L"D:\\" + word + L"\\Helper.exe";
    const auto file = [&](const std::wstring& watched, int interval) {
        // [Process] on the first line, where a UTF-8 mark would hide it.
        return L"[Process]\r\nProcess1=" + watched + L"\r\nProcess2=" + companion +
               L"\r\nTestInterval=" + std::to_wstring(interval) + L"\r\n[Other]\r\nKept=" + word +
               L"\r\n";
    };
    const std::wstring beyondAscii = L"C:\\" + word + L"\\Tool.exe";
    // Letters of no Cyrillic or Western code page, two of them with Latin
    // look-alikes. Each that this code page lacks is read as the code page's
    // default.
    const std::wstring lacking[] = {L"\uFF54", L"\u0100", L"\u03a9"};
    const std::wstring unspellable =
        L"C:\\Apps\\" + lacking[0] + lacking[1] + L"sk" + lacking[2] + L".exe";
    const auto ansiOrDefault = [](const std::wstring& letter) {
        return SpelledInAnsi(letter).value_or("?");
    };
    const std::string unspellableAnsi = "C:\\Apps\\" + ansiOrDefault(lacking[0]) +
                                        ansiOrDefault(lacking[1]) + "sk" +
                                        ansiOrDefault(lacking[2]) + ".exe";
    const std::wstring ascii = L"C:\\Apps\\Tool.exe";
    using Encode = std::string (*)(const std::wstring&);
    const struct Case {
        const char* label;
        Encode encode;
        std::wstring watched;
        std::string watchedLoaded;
    } cases[] = {
        {"ANSI", Ansi, beyondAscii, Ansi(beyondAscii)},
        {"UTF-16LE with its mark", Utf16WithMark, beyondAscii, Ansi(beyondAscii)},
        {"UTF-16BE with its mark", Utf16BigEndianWithMark, beyondAscii, Ansi(beyondAscii)},
        {"UTF-8 with its mark", Utf8WithMark, beyondAscii, Ansi(beyondAscii)},
        {"UTF-8 without a mark", Utf8, beyondAscii, Ansi(beyondAscii)},
        // The rest of the file keeps it beyond ASCII; the value alone is not.
        {"UTF-8 with its mark, an ASCII value", Utf8WithMark, ascii, "C:\\Apps\\Tool.exe"},
        // The program cannot use such a value; the file keeps its letters.
        {"UTF-8 with its mark, letters the code page lacks", Utf8WithMark, unspellable,
         unspellableAnsi},
        {"UTF-16LE, letters the code page lacks", Utf16WithMark, unspellable, unspellableAnsi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempFiles files;
        const ProfileFunctionsAsWindows windows;
        WriteFileBytes(IniFileName, c.encode(file(c.watched, 30)));

        const Settings loaded = LoadSettings();
        EXPECT_EQ(loaded.watchedPath, c.watchedLoaded);
        EXPECT_EQ(loaded.companionPath, Ansi(companion));
        EXPECT_EQ(loaded.interval, 30);

        SaveSettings({loaded.watchedPath, loaded.companionPath, 45});
        EXPECT_EQ(ReadFileBytes(IniFileName), c.encode(file(c.watched, 45)));
    }
}

TEST(Settings, AFileOfAsciiOnlyIsAnsiWithOrWithoutTheUtf8Mark) {
    const std::wstring word = WordTheCodePageSpells();
    if (word.empty()) GTEST_SKIP() << "code page " << GetACP() << " spells none of the words";
    const std::wstring typed = L"C:\\" + word + L"\\Tool.exe";
    const std::wstring text =
        L"[Process]\r\nProcess1=C:\\Apps\\Tool.exe\r\nProcess2=\r\nTestInterval=30\r\n";
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "with the mark" : "without a mark");
        TempFiles files;
        const ProfileFunctionsAsWindows windows;
        WriteFileBytes(IniFileName, marked ? Utf8WithMark(text) : Ansi(text));
        const Settings loaded = LoadSettings();
        EXPECT_EQ(loaded.watchedPath, "C:\\Apps\\Tool.exe");
        EXPECT_EQ(loaded.interval, 30);
        // A letter typed into the field now goes in as the file's encoding has it.
        SaveSettings({Ansi(typed), "", 30});
        const std::wstring saved =
            L"[Process]\r\nProcess1=" + typed + L"\r\nProcess2=\r\nTestInterval=30\r\n";
        EXPECT_EQ(ReadFileBytes(IniFileName), marked ? Utf8WithMark(saved) : Ansi(saved));
        EXPECT_EQ(LoadSettings().watchedPath, Ansi(typed));
    }
}

TEST(Settings, AnAnsiLineInAUtf8FileKeepsItsLettersAndBecomesUtf8) {
    const std::wstring word = WordTheCodePageSpells();
    if (word.empty()) GTEST_SKIP() << "code page " << GetACP() << " spells none of the words";
    const std::wstring watched = L"C:\\" + word + L".exe";
    const std::wstring companion = L"D:\\" + word + L"\\Helper.exe";
    TempFiles files;
    const ProfileFunctionsAsWindows windows;
    // As a tool that writes ANSI would append to a file saved as UTF-8.
    WriteFileBytes(IniFileName, Utf8WithMark(L"[Process]\r\nProcess1=" + watched + L"\r\n") +
                                    "Process2=" + Ansi(companion) + "\r\n");
    const Settings loaded = LoadSettings();
    EXPECT_EQ(loaded.watchedPath, Ansi(watched));
    EXPECT_EQ(loaded.companionPath, Ansi(companion));
    SaveSettings({loaded.watchedPath, loaded.companionPath, 20});
    EXPECT_EQ(ReadFileBytes(IniFileName),
              Utf8WithMark(L"[Process]\r\nProcess1=" + watched + L"\r\nProcess2=" + companion +
                           L"\r\nTestInterval=20\r\n"));
}

TEST(Settings, AUtf8FileThatCannotBeWrittenIsLeftAsItWas) {
    TempFiles files;
    const std::string before = Utf8WithMark(
        L"[Process]\r\nProcess1=C:\\\u0416.exe\r\nProcess2=old\r\nTestInterval=30\r\n");
    WriteFileBytes(IniFileName, before);
    const ScopedHandle reader(CreateFileW(IniFileName.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(reader);
    std::string message;
    try {
        SaveSettings({"C:\\\xc6.exe", "new", 30});
    } catch (const EIniFileException& error) {
        message = error.what();
    }
    EXPECT_EQ(message, "Unable to write to " + files.Path("quorvial.ini"));
    EXPECT_EQ(ReadFileBytes(IniFileName), before);
}

TEST(SettingsAndLog, AreFoundReadAndWrittenInAFolderTheCodePageCannotSpell) {
    const Settings saved{"C:\\Apps\\Tool.exe", EveryByteFromTheBlank(), 30};
    const SYSTEMTIME moment{2024, 3, 0, 3, 14, 5, 9, 0};
    std::string plainIni, plainLog;
    Settings plainLoaded;
    {
        TempFiles plain;
        SaveSettings(saved);
        LogMessageAt("Start", moment);
        plainIni = ReadFileBytes(IniFileName);
        plainLog = ReadFileBytes(LogFileName);
        plainLoaded = LoadSettings();
    }
    ASSERT_FALSE(plainIni.empty());
    ASSERT_FALSE(plainLog.empty());

    UnspellableFolder folder;
    ASSERT_NE(AnsiToWide(WideToAnsi(folder.Directory())), folder.Directory())
        << "code page " << GetACP() << " spells the folder's name";
    SaveSettings(saved);
    LogMessageAt("Start", moment);
    EXPECT_EQ(ReadFileBytes(folder.Path(L"quorvial.ini")), plainIni);
    EXPECT_EQ(ReadFileBytes(folder.Path(L"quorvial.log")), plainLog);
    const Settings loaded = LoadSettings();
    EXPECT_EQ(loaded.watchedPath, saved.watchedPath);
    EXPECT_EQ(loaded.companionPath, plainLoaded.companionPath);
    EXPECT_EQ(loaded.interval, saved.interval);

    // A save that fails names the real file in the text the operator reads.
    const ScopedHandle reader(CreateFileW(IniFileName.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(reader);
    try {
        SaveSettings({"C:\\Other.exe", "", 10});
        ADD_FAILURE() << "the save went through";
    } catch (const EIniFileException& error) {
        EXPECT_EQ(error.WideMessage(), L"Unable to write to " + folder.Path(L"quorvial.ini"));
        EXPECT_STREQ(error.what(), ("Unable to write to " + WideToAnsi(IniFileName)).c_str());
    }
}

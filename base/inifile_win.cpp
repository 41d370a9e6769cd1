#include "base/inifile_win.h"

#include <optional>
#include <vector>

#include "base/codepage.h"
#include "base/errors.h"
#include "base/handle.h"
#include "base/inifile.h"

// The wide profile functions keep a file in the ANSI code page unless it
// already holds UTF-16 (a byte-order mark), and create a new one in it; the
// ANSI ones convert through the same code page. Text that goes in from ANSI
// therefore leaves the same bytes, and comes back the same.
//
// A UTF-8 file, which Notepad writes by default since Windows 10 1903, is
// read as the operator wrote it rather than refused: a refused file would
// leave the fields empty, and the next close would write those empty values
// over the settings. The profile functions never see it: they work on a
// UTF-16LE copy of it, whose every change goes back into the file in its own
// encoding. So the rules of the format stay theirs, on Windows and under
// Wine alike. The same holds for UTF-16BE, which Notepad offers too.

Replaceable<DWORD(LPCWSTR, LPCWSTR, LPCWSTR, LPWSTR, DWORD, LPCWSTR)> ProfileRead(
    GetPrivateProfileStringW);
Replaceable<BOOL(LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR)> ProfileWrite(WritePrivateProfileStringW);

namespace {

// The whole file, or nothing when it cannot be opened.
std::optional<std::string> ReadWholeFile(const std::wstring& name) {
    const ScopedHandle file(CreateFileW(name.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    return bytes;
}

// Replaces the file's contents in place, so that it keeps its security and
// attributes; false when not all of them could be written.
bool WriteWholeFile(const std::wstring& name, const std::string& bytes) {
    const ScopedHandle file(CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    return WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) &&
           written == bytes.size() && SetEndOfFile(file.Get());
}

// A byte that is not UTF-8 in a file marked as UTF-8 (an ANSI line appended
// by some tool) is taken as the ANSI letter it is, so that no letter is lost:
// with the byte after it where it leads a letter of a double-byte code page
// and the two make one.
TAnsiLetterRead AnsiLetter(std::string_view bytes) {
    if (bytes.size() >= 2 && IsDBCSLeadByte(static_cast<BYTE>(bytes[0]))) {
        wchar_t letter = 0;
        if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), 2, &letter, 1) == 1) {
            return {std::u16string(1, static_cast<char16_t>(letter)), 2};
        }
    }
    const std::wstring letter = BytesToWide(CP_ACP, bytes.substr(0, 1));
    return {std::u16string(letter.begin(), letter.end()), 1};
}

std::wstring TemporaryFolder() {
    std::vector<wchar_t> folder(MAX_PATH + 1);
    const DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
    if (length == 0 || length >= folder.size()) return {};
    return folder.data();
}

// A new, empty file of our own in the folder; empty when none could be made.
std::wstring NewFileIn(const std::wstring& folder) {
    std::vector<wchar_t> name(MAX_PATH);
    if (!GetTempFileNameW(folder.c_str(), L"qvi", 0, name.data())) return {};
    return name.data();
}

[[noreturn]] void ThrowUnableToWrite(const std::wstring& fileName) {
    throw EIniFileException(WideToAnsi(fileName), fileName);
}

}  // namespace

TIniFile::TIniFile(std::wstring fileName) : fileName_(std::move(fileName)) {
    // A file that is missing or cannot be read is left to the profile
    // functions, which then create an ANSI one or fail as they do.
    const std::optional<std::string> bytes = ReadWholeFile(fileName_);
    if (!bytes) return;
    encoding_ = IniEncodingOf(*bytes);
    if (encoding_ == TIniEncoding::Ansi || encoding_ == TIniEncoding::Utf16) return;
    const std::string copy = IniWorkingCopy(*bytes, encoding_, AnsiLetter);
    bytes_ = *bytes;
    // The error names what could not be written: the temporary folder.
    const std::wstring folder = TemporaryFolder();
    workingCopy_ = NewFileIn(folder);
    if (workingCopy_.empty()) ThrowUnableToWrite(folder);
    if (!WriteWholeFile(workingCopy_, copy)) {
        // No destructor runs for a constructor that throws.
        const std::wstring failed = std::move(workingCopy_);
        DeleteFileW(failed.c_str());
        ThrowUnableToWrite(failed);
    }
}

TIniFile::~TIniFile() {
    if (!workingCopy_.empty()) DeleteFileW(workingCopy_.c_str());
}

const std::wstring& TIniFile::ProfileFile() const {
    return workingCopy_.empty() ? fileName_ : workingCopy_;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
    std::vector<wchar_t> buffer(kProfileBufferSize);
    const DWORD length = ProfileRead(AnsiToWide(section).c_str(), AnsiToWide(key).c_str(),
                                     AnsiToWide(defaultValue).c_str(), buffer.data(),
                                     static_cast<DWORD>(buffer.size()), ProfileFile().c_str());
    return WideToAnsi(std::wstring_view(buffer.data(), length));
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    const std::wstring wideSection = AnsiToWide(section);
    const std::wstring wideKey = AnsiToWide(key);
    const std::wstring wideValue = AnsiToWide(value);

    // A value with letters that the code page cannot spell (a UTF-8 or
    // UTF-16 file can hold any) reached the program with '?' in their place.
    // Written back unchanged, it keeps its letters instead.
    std::vector<wchar_t> buffer(kProfileBufferSize);
    const DWORD length = ProfileRead(wideSection.c_str(), wideKey.c_str(), L"", buffer.data(),
                                     static_cast<DWORD>(buffer.size()), ProfileFile().c_str());
    const std::wstring_view stored(buffer.data(), length);
    if (stored != wideValue && WideToAnsi(stored) == value) return;

    if (!ProfileWrite(wideSection.c_str(), wideKey.c_str(), wideValue.c_str(),
                      ProfileFile().c_str())) {
        ThrowUnableToWrite(fileName_);
    }
    if (!workingCopy_.empty()) WriteBack();
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key,
                            std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBack() {
    // All three names null flush what the profile functions may still hold.
    ProfileWrite(nullptr, nullptr, nullptr, workingCopy_.c_str());
    const std::optional<std::string> copy = ReadWholeFile(workingCopy_);
    if (!copy) ThrowUnableToWrite(fileName_);
    std::string bytes = IniFileBytes(*copy, encoding_);
    // Unchanged, the file is not touched, as the profile functions leave it.
    if (bytes == bytes_) return;
    if (!WriteWholeFile(fileName_, bytes)) ThrowUnableToWrite(fileName_);
    bytes_ = std::move(bytes);
}

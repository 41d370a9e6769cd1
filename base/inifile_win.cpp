#include <windows.h>

#include <vector>

#include "base/codepage.h"
#include "base/errors.h"
#include "base/inifile.h"

// The wide profile functions keep a file in the ANSI code page unless it
// already holds UTF-16 (a byte-order mark), and create a new one in it; the
// ANSI ones convert through the same code page. Text that goes in from ANSI
// therefore leaves the same bytes, and comes back the same.

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
    std::vector<wchar_t> buffer(kProfileBufferSize);
    const DWORD length = GetPrivateProfileStringW(
        AnsiToWide(section).c_str(), AnsiToWide(key).c_str(), AnsiToWide(defaultValue).c_str(),
        buffer.data(), static_cast<DWORD>(buffer.size()), fileName_.c_str());
    return WideToAnsi(std::wstring_view(buffer.data(), length));
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    if (!WritePrivateProfileStringW(AnsiToWide(section).c_str(), AnsiToWide(key).c_str(),
                                    AnsiToWide(value).c_str(), fileName_.c_str())) {
        throw EIniFileException(WideToAnsi(fileName_), fileName_);
    }
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key,
                            std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

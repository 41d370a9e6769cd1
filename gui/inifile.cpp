/*
 * Reads and writes the keys of an INI file through the Windows profile functions, as ANSI text.
 * Integers are stored as decimal text and go through the string methods, so both kinds share one
 * way to the file.
 */
#include "gui/inifile.h"

#include <windows.h>

#include <vector>

#include "watch/errors.h"
#include "watch/settings.h"
#include "watch/text.h"

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
    // A value that does not fit is cut to one character less than the buffer; the returned length
    // leaves out the terminator.
    std::vector<char> buffer(kProfileBufferSize);
    const DWORD length =
        GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(), buffer.data(),
                                 static_cast<DWORD>(buffer.size()), fileName_.c_str());
    return std::string(buffer.data(), length);
}

std::int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                                   std::int32_t defaultValue) const {
    const std::string text = ReadString(section, key, "");
    // "0x" and "0X" mark hexadecimal only when digits follow; the rest of the
    // text then goes through the integer rule behind the "$" prefix.
    constexpr std::size_t kHexPrefixLength = 2;
    // "0x1F" becomes "$1F" and reads as 31, while a bare "0x" fails the length test and is tried
    // unchanged below.
    if (text.size() > kHexPrefixLength && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        return TryStrToInt("$" + text.substr(kHexPrefixLength)).value_or(defaultValue);
    }
    return TryStrToInt(text).value_or(defaultValue);
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    // An empty value still writes the key, as only a null pointer would delete it.
    if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                                    fileName_.c_str())) {
        throw EIniFileException(fileName_);
    }
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key,
                            std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

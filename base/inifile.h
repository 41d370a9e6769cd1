// A settings file in the Windows INI format, read and written through the
// profile API, with the semantics the program relies on from its framework's
// INI class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

// Profile values are read through a buffer of this many characters.
inline constexpr std::size_t kProfileBufferSize = 2048;

// The file is named wide, so that it is found in a folder whose name the ANSI
// code page cannot spell; sections, keys and values are ANSI text, and the
// file keeps the bytes the ANSI profile functions would give it.
class TIniFile {
public:
    // fileName should be a full path: the profile API looks for a bare name
    // in the Windows directory, not in the current one.
    explicit TIniFile(std::wstring fileName) : fileName_(std::move(fileName)) {}

    const std::wstring& FileName() const { return fileName_; }

    // At most kProfileBufferSize - 1 characters of a value come back.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;

    // Throws EIniFileException when the file cannot be written.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    // The value in decimal.
    void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);

private:
    std::wstring fileName_;
};

// A settings file in the Windows INI format, read and written through the
// profile API: sections, keys and string values as the profile functions
// define them, in whichever encoding the file came.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Profile values are read through a buffer of this many characters.
inline constexpr std::size_t kProfileBufferSize = 2048;

// How a settings file's bytes are written. Windows documents two encodings
// for its profile functions: the ANSI code page, and UTF-16 (little-endian,
// as Windows writes it) behind its mark. UTF-8 is not one of them: Windows
// reads its mark as three letters of the first line (a [Process] there is
// then not found, and a write adds a second one) and its letters beyond
// ASCII as ANSI ones. Wine's functions know the UTF-8 and the big-endian
// marks, so the program must not leave either to them.
enum class TIniEncoding {
    Ansi,            // and whatever else the profile functions take as it is
    Utf16,           // begins with the UTF-16LE mark
    Utf16BigEndian,  // begins with the UTF-16BE mark
    Utf8,            // no mark; well-formed UTF-8 with letters beyond ASCII
    Utf8WithMark,    // begins with the UTF-8 mark
};

// Decided from the bytes alone, the same wherever the program runs.
TIniEncoding IniEncodingOf(std::string_view bytes);
// How many bytes at the start of bytes are whole, well-formed UTF-8.
std::size_t Utf8Prefix(std::string_view bytes);

// The letter of the ANSI code page at the front of bytes, where a file marked
// as UTF-8 is not UTF-8: its UTF-16 code units and how many bytes it takes.
// A double-byte code page's letter takes its lead byte and the byte after
// it, which may be ASCII; anything else takes one byte.
struct TAnsiLetterRead {
    std::u16string units;
    std::size_t length = 1;
};
using TAnsiLetter = TAnsiLetterRead (*)(std::string_view bytes);

// The bytes the profile functions are given for a file in encoding: the
// file itself where they read it alike everywhere (ANSI, UTF-16LE), else its
// UTF-16LE working copy with the mark. IniFileBytes turns such a copy back
// into the file's own encoding, where it then has every byte it had, its
// mark included. Two things do not come back: an odd last byte of a UTF-16BE
// file, which is half a character, and an ANSI letter that is not UTF-8 in
// a marked UTF-8 file, which comes back as that letter in UTF-8. A lone surrogate
// in a copy becomes U+FFFD in UTF-8, as Windows' converter makes it.
std::string IniWorkingCopy(std::string_view bytes, TIniEncoding encoding, TAnsiLetter ansiLetter);
std::string IniFileBytes(std::string_view workingCopy, TIniEncoding encoding);

// The file is named wide, so that it is found in a folder whose name the ANSI
// code page cannot spell; sections, keys and values are ANSI text. An ANSI
// or UTF-16LE file keeps the bytes the profile functions give it; a UTF-8 or
// UTF-16BE one is read as the operator wrote it and stays in its encoding,
// with its mark if it had one. One object serves one load or one save.
class TIniFile {
public:
    // fileName should be a full path: the profile API looks for a bare name
    // in the Windows directory, not in the current one. Throws
    // EIniFileException, naming the temporary folder or file, when the
    // working copy of a file in another encoding cannot be written there.
    explicit TIniFile(std::wstring fileName);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const std::wstring& FileName() const { return fileName_; }
    TIniEncoding Encoding() const { return encoding_; }

    // At most kProfileBufferSize - 1 characters of a value come back.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;

    // Throws EIniFileException when the file cannot be written.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    // The value in decimal.
    void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);

private:
    // The file the profile functions work on: the file itself, or for a
    // file in an encoding they do not read alike everywhere its UTF-16LE
    // working copy.
    const std::wstring& ProfileFile() const;
    void WriteBack();

    std::wstring fileName_;
    TIniEncoding encoding_ = TIniEncoding::Ansi;
    std::wstring workingCopy_;
    std::string bytes_;  // the file as last read or written, where it has a copy
};

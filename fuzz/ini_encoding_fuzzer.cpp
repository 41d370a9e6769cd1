// The settings file's encoding, as decided from the bytes an operator's
// editor wrote, and the round trip of a UTF-8 or UTF-16BE file through its
// UTF-16LE working copy. The oracle reads UTF-8 by the book, a sequence at a
// time from the count of the lead byte's high bits, not from the ranges of
// the second byte that the product checks, and says what each byte becomes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/inifile.h"
#include "fuzz/check.h"

namespace oracle {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr char32_t kMark = 0xFEFF;
constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

struct Sequence {
    char32_t point;
    std::size_t length;
};

// The sequence at the start of bytes, none where it is not well-formed UTF-8.
std::optional<Sequence> SequenceAt(std::string_view bytes) {
    const unsigned char lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    while (length < 8 && (lead & (0x80 >> length)) != 0) ++length;
    if (length == 0) return Sequence{lead, 1};
    if (length == 1 || length > 4 || bytes.size() < length) return std::nullopt;
    char32_t point = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte >> 6 != 0b10) return std::nullopt;
        point = (point << 6) | (byte & 0x3F);
    }
    // The least value that needs as many bytes: anything below is overlong.
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kLeast[length] || point > 0x10FFFF || IsSurrogate(point)) return std::nullopt;
    return Sequence{point, length};
}

// The fuzzer's ANSI code page: Latin-1, each byte the character of its value.
TAnsiLetterRead AnsiLetter(std::string_view bytes) {
    return {std::u16string(1, static_cast<char16_t>(static_cast<unsigned char>(bytes[0]))), 1};
}

struct Reading {
    std::vector<char32_t> points;  // a byte that is not UTF-8 as its ANSI letter
    std::size_t wellFormed = 0;    // bytes before the first that is not UTF-8
    bool whole = true;             // no byte was not UTF-8
};

Reading ReadUtf8(std::string_view bytes) {
    Reading reading;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::optional<Sequence> sequence = SequenceAt(bytes.substr(at));
        if (!sequence) {
            reading.whole = false;
            reading.points.push_back(AnsiLetter(bytes.substr(at)).units[0]);
            ++at;
            continue;
        }
        reading.points.push_back(sequence->point);
        at += sequence->length;
        if (reading.whole) reading.wellFormed = at;
    }
    return reading;
}

TIniEncoding EncodingOf(std::string_view bytes) {
    if (StartsWith(bytes, kUtf16LeMark)) return TIniEncoding::Utf16;
    if (StartsWith(bytes, kUtf16BeMark)) return TIniEncoding::Utf16BigEndian;
    if (StartsWith(bytes, kUtf8Mark)) return TIniEncoding::Utf8WithMark;
    bool ascii = true;
    for (const char byte : bytes) ascii = ascii && static_cast<unsigned char>(byte) < 0x80;
    if (!ascii && ReadUtf8(bytes).whole) return TIniEncoding::Utf8;
    return TIniEncoding::Ansi;
}

std::u16string Utf16(const std::vector<char32_t>& points) {
    std::u16string units;
    for (const char32_t point : points) {
        if (point < 0x10000) {
            units += static_cast<char16_t>(point);
        } else {
            units += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
        }
    }
    return units;
}

std::string Utf8(const std::vector<char32_t>& points) {
    // By the number of bytes a character needs: the marks of its lead byte.
    constexpr unsigned char kLeadMarks[] = {0, 0x00, 0xC0, 0xE0, 0xF0};
    std::string bytes;
    for (const char32_t point : points) {
        const std::size_t length = point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
        char sequence[4];
        char32_t rest = point;
        for (std::size_t i = length - 1; i > 0; --i) {
            sequence[i] = static_cast<char>(0x80 | (rest & 0x3F));
            rest >>= 6;
        }
        sequence[0] = static_cast<char>(kLeadMarks[length] | rest);
        bytes.append(sequence, length);
    }
    return bytes;
}

// Code units from pairs of bytes, low byte first; an odd last byte is none.
std::u16string UnitsLittleEndian(std::string_view bytes) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    return units;
}

std::u16string UnitsBigEndian(std::string_view bytes) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) << 8 |
                                       static_cast<unsigned char>(bytes[i + 1]));
    }
    return units;
}

// The characters of UTF-16 code units, a surrogate without its partner as
// U+FFFD, and without one mark at the front.
std::vector<char32_t> ReadUtf16(std::u16string_view units) {
    if (!units.empty() && units.front() == kMark) units.remove_prefix(1);
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        const char32_t next = i + 1 < units.size() ? units[i + 1] : 0;
        if (unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
            points.push_back(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
            ++i;
        } else {
            points.push_back(IsSurrogate(unit) ? kReplacement : unit);
        }
    }
    return points;
}

}  // namespace oracle

namespace {

// The file as the program reads it and writes it back after a change that
// the profile functions made to its copy, here none.
void CheckRoundTrip(std::string_view bytes) {
    const TIniEncoding encoding = IniEncodingOf(bytes);
    REQUIRE(encoding == oracle::EncodingOf(bytes));
    const std::string copy = IniWorkingCopy(bytes, encoding, oracle::AnsiLetter);
    const std::string back = IniFileBytes(copy, encoding);

    switch (encoding) {
        case TIniEncoding::Ansi:
        case TIniEncoding::Utf16:
            // The profile functions read these themselves.
            REQUIRE(copy == bytes);
            REQUIRE(back == bytes);
            return;
        case TIniEncoding::Utf16BigEndian:
            REQUIRE(StartsWith(copy, oracle::kUtf16LeMark));
            REQUIRE(oracle::UnitsLittleEndian(copy) == oracle::UnitsBigEndian(bytes));
            // All but an odd last byte, which is half a character.
            REQUIRE(back == bytes.substr(0, bytes.size() - bytes.size() % 2));
            return;
        case TIniEncoding::Utf8:
        case TIniEncoding::Utf8WithMark:
            break;
    }
    const bool marked = encoding == TIniEncoding::Utf8WithMark;
    const std::string_view text = bytes.substr(marked ? oracle::kUtf8Mark.size() : 0);
    const oracle::Reading reading = oracle::ReadUtf8(text);
    REQUIRE(marked || reading.whole);
    REQUIRE(StartsWith(copy, oracle::kUtf16LeMark));
    REQUIRE(oracle::UnitsLittleEndian(copy.substr(oracle::kUtf16LeMark.size())) ==
            oracle::Utf16(reading.points));
    if (reading.whole) {
        REQUIRE(back == bytes);
        return;
    }
    // A byte that is not UTF-8 comes back as its letter in UTF-8, and from
    // then on the file goes round unchanged.
    REQUIRE(back == std::string(oracle::kUtf8Mark) + oracle::Utf8(reading.points));
    REQUIRE(IniEncodingOf(back) == TIniEncoding::Utf8WithMark);
    REQUIRE(IniFileBytes(IniWorkingCopy(back, encoding, oracle::AnsiLetter), encoding) == back);
}

// The bytes taken as a working copy that the profile functions left, in any
// state: what goes back into a UTF-8 file is well-formed UTF-8 of its
// characters.
void CheckWriteBack(std::string_view copy) {
    const std::string expected = oracle::Utf8(oracle::ReadUtf16(oracle::UnitsLittleEndian(copy)));
    const std::string plain = IniFileBytes(copy, TIniEncoding::Utf8);
    REQUIRE(plain == expected);
    REQUIRE(oracle::ReadUtf8(plain).whole);
    REQUIRE(IniFileBytes(copy, TIniEncoding::Utf8WithMark) ==
            std::string(oracle::kUtf8Mark) + expected);
    const std::string bigEndian = IniFileBytes(copy, TIniEncoding::Utf16BigEndian);
    REQUIRE(oracle::UnitsBigEndian(bigEndian) == oracle::UnitsLittleEndian(copy));
    REQUIRE(bigEndian.size() % 2 == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    REQUIRE(Utf8Prefix(bytes) == oracle::ReadUtf8(bytes).wellFormed);
    CheckRoundTrip(bytes);
    CheckWriteBack(bytes);
    return 0;
}

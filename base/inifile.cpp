#include "base/inifile.h"

#include <algorithm>

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
// What Windows' converter writes in UTF-8 for a surrogate without its
// partner, since Vista; Wine's does the same.
constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kFirstBeyondBasicPlane = 0x10000;
constexpr char16_t kHighSurrogate = 0xD800, kLowSurrogate = 0xDC00, kSurrogateEnd = 0xE000;
constexpr int kSurrogateBits = 10;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at the start of bytes, 0 when
// there is none: no overlong forms, no surrogates, nothing above U+10FFFF,
// which is what Windows' and Wine's converters both accept.
std::size_t SequenceLength(std::string_view bytes) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (bytes.size() < length || at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!IsContinuation(at(i))) return 0;
    }
    return length;
}

// The code point of a sequence that SequenceLength found well-formed.
char32_t DecodeSequence(std::string_view bytes, std::size_t length) {
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t point = static_cast<unsigned char>(bytes[0]) & kLeadBits[length];
    for (std::size_t i = 1; i < length; ++i) {
        point = point << 6 | (static_cast<unsigned char>(bytes[i]) & 0x3F);
    }
    return point;
}

bool IsSurrogate(char32_t unit) {
    return unit >= kHighSurrogate && unit < kSurrogateEnd;
}

bool IsHighSurrogate(char32_t unit) {
    return unit >= kHighSurrogate && unit < kLowSurrogate;
}

bool IsLowSurrogate(char32_t unit) {
    return unit >= kLowSurrogate && unit < kSurrogateEnd;
}

void AppendUnit(std::string& bytes, char32_t unit) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
}

void AppendUtf16(std::string& bytes, char32_t point) {
    if (point < kFirstBeyondBasicPlane) {
        AppendUnit(bytes, point);
        return;
    }
    point -= kFirstBeyondBasicPlane;
    AppendUnit(bytes, kHighSurrogate + (point >> kSurrogateBits));
    AppendUnit(bytes, kLowSurrogate + (point & ((1u << kSurrogateBits) - 1)));
}

void AppendUtf8(std::string& bytes, char32_t point) {
    const auto continuation = [&](int shift) {
        bytes += static_cast<char>(0x80 | ((point >> shift) & 0x3F));
    };
    if (point < 0x80) {
        bytes += static_cast<char>(point);
    } else if (point < 0x800) {
        bytes += static_cast<char>(0xC0 | point >> 6);
        continuation(0);
    } else if (point < kFirstBeyondBasicPlane) {
        bytes += static_cast<char>(0xE0 | point >> 12);
        continuation(6);
        continuation(0);
    } else {
        bytes += static_cast<char>(0xF0 | point >> 18);
        continuation(12);
        continuation(6);
        continuation(0);
    }
}

// With the UTF-16LE mark in front.
std::string Utf8ToUtf16(std::string_view bytes, TAnsiLetter ansiLetter) {
    std::string units(kUtf16LeMark);
    while (!bytes.empty()) {
        const std::size_t length = SequenceLength(bytes);
        if (length == 0) {
            const TAnsiLetterRead letter = ansiLetter(bytes);
            for (const char16_t unit : letter.units) AppendUnit(units, unit);
            // At least the byte that is not UTF-8, at most what is left.
            bytes.remove_prefix(std::clamp<std::size_t>(letter.length, 1, bytes.size()));
            continue;
        }
        AppendUtf16(units, DecodeSequence(bytes, length));
        bytes.remove_prefix(length);
    }
    return units;
}

// Without the UTF-16LE mark, if the copy had one.
std::string Utf16ToUtf8(std::string_view units) {
    if (units.substr(0, kUtf16LeMark.size()) == kUtf16LeMark) {
        units.remove_prefix(kUtf16LeMark.size());
    }
    const std::size_t count = units.size() / 2;
    const auto unitAt = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(units[2 * i]) |
                                     static_cast<unsigned char>(units[2 * i + 1]) << 8);
    };
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        char32_t point = unitAt(i);
        if (IsHighSurrogate(point) && i + 1 < count && IsLowSurrogate(unitAt(i + 1))) {
            point = kFirstBeyondBasicPlane + ((point - kHighSurrogate) << kSurrogateBits) +
                    (unitAt(++i) - kLowSurrogate);
        } else if (IsSurrogate(point)) {
            point = kReplacement;
        }
        AppendUtf8(bytes, point);
    }
    return bytes;
}

// UTF-16 in the other byte order; an odd last byte, which no UTF-16 file
// has, is dropped.
std::string Swapped(std::string_view bytes) {
    std::string swapped(bytes.size() & ~std::size_t{1}, '\0');
    for (std::size_t i = 0; i < swapped.size(); i += 2) {
        swapped[i] = bytes[i + 1];
        swapped[i + 1] = bytes[i];
    }
    return swapped;
}

}  // namespace

std::size_t Utf8Prefix(std::string_view bytes) {
    std::size_t position = 0;
    while (position < bytes.size()) {
        const std::size_t length = SequenceLength(bytes.substr(position));
        if (length == 0) break;
        position += length;
    }
    return position;
}

TIniEncoding IniEncodingOf(std::string_view bytes) {
    if (bytes.substr(0, kUtf16LeMark.size()) == kUtf16LeMark) return TIniEncoding::Utf16;
    if (bytes.substr(0, kUtf16BeMark.size()) == kUtf16BeMark) return TIniEncoding::Utf16BigEndian;
    if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) return TIniEncoding::Utf8WithMark;
    bool beyondAscii = false;
    for (const char byte : bytes)
        beyondAscii = beyondAscii || static_cast<unsigned char>(byte) >= 0x80;
    // Text in an ANSI code page is almost never well-formed UTF-8 once it
    // leaves ASCII: each letter beyond it would have to be followed by just
    // the right bytes of the upper half ("\xC3\xA9" for a Western "e" with an
    // accent). Pure ASCII reads the same either way.
    if (beyondAscii && Utf8Prefix(bytes) == bytes.size()) return TIniEncoding::Utf8;
    return TIniEncoding::Ansi;
}

std::string IniWorkingCopy(std::string_view bytes, TIniEncoding encoding, TAnsiLetter ansiLetter) {
    switch (encoding) {
        case TIniEncoding::Utf16BigEndian:
            return Swapped(bytes);
        case TIniEncoding::Utf8:
            return Utf8ToUtf16(bytes, ansiLetter);
        case TIniEncoding::Utf8WithMark:
            return Utf8ToUtf16(bytes.substr(kUtf8Mark.size()), ansiLetter);
        case TIniEncoding::Ansi:
        case TIniEncoding::Utf16:
            break;
    }
    return std::string(bytes);
}

std::string IniFileBytes(std::string_view workingCopy, TIniEncoding encoding) {
    switch (encoding) {
        case TIniEncoding::Utf16BigEndian:
            return Swapped(workingCopy);
        case TIniEncoding::Utf8:
            return Utf16ToUtf8(workingCopy);
        case TIniEncoding::Utf8WithMark:
            return std::string(kUtf8Mark) + Utf16ToUtf8(workingCopy);
        case TIniEncoding::Ansi:
        case TIniEncoding::Utf16:
            break;
    }
    return std::string(workingCopy);
}

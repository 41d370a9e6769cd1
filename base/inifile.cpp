#include "base/inifile.h"

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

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

/*
 * Trims text, splits and joins paths, and reads integers, without calling the system. The path
 * rules are templates, so the ANSI and wide forms cannot drift apart. TryStrToInt skips blanks and
 * picks the base from the prefix, then ParseHex or ParseDecimal must accept the whole remainder.
 * Failure is an empty optional, so zero stays an ordinary result.
 */
#include "base/text.h"

#include <limits>

namespace {

bool IsTrimmed(char c) {
    // Without the cast, a letter above code 127 would be negative where char is signed, and would
    // be trimmed as a blank.
    return static_cast<unsigned char>(c) <= 32;
}

template <typename Char>
bool IsPathDelimiter(Char c) {
    return c == Char('\\') || c == Char(':');
}

// One rule for the program's ANSI paths and the wide ones of its own files.
template <typename Char>
std::basic_string<Char> DirectoryPartOf(std::basic_string_view<Char> path) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        // The last delimiter wins: "C:\a\b.exe" leaves end at 5 and gives "C:\a\".
        if (IsPathDelimiter(path[i])) end = i + 1;
    }
    return std::basic_string<Char>(path.substr(0, end));
}

template <typename Char>
std::basic_string<Char> JoinPathOf(std::basic_string_view<Char> directory,
                                   std::basic_string_view<Char> fileName) {
    std::basic_string<Char> result(directory);
    // Only a backslash counts as an ending here, so "C:" and "a" join as "C:\a".
    if (!result.empty() && result.back() != Char('\\')) result += Char('\\');
    result += fileName;
    return result;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<std::int32_t> ParseHex(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        int digit = HexDigitValue(c);
        if (digit < 0) return std::nullopt;
        // Leading zeros are not counted: "$000000001" has nine digits but reads as 1. Stopping at
        // the ninth significant digit keeps the 32-bit value from losing its top bits.
        if (significant > 0 || digit != 0) ++significant;
        if (significant > 8) return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    // A hexadecimal value is a 32-bit pattern: $FFFFFFFF reads as -1.
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ParseDecimal(std::string_view digits, bool negative) {
    if (digits.empty()) return std::nullopt;
    // Accumulate as a magnitude so that -2147483648 fits.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    std::uint64_t magnitude = 0;
    for (char c : digits) {
        if (!IsDecimalDigit(c)) return std::nullopt;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so the 64-bit magnitude cannot wrap however long the text is.
        // 2147483648 passes only with a minus sign.
        if (magnitude > limit) return std::nullopt;
    }
    const std::int64_t value =
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::string Trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsTrimmed(text[begin])) ++begin;
    while (end > begin && IsTrimmed(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

std::string CutImageName(std::string_view path) {
    const std::string trimmed = Trim(path);
    std::size_t start = 0;
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        if (IsPathDelimiter(trimmed[i])) start = i + 1;
    }
    // After a final delimiter start equals the size, which substr accepts and answers with an
    // empty string.
    return trimmed.substr(start);
}

std::string DirectoryPart(std::string_view path) {
    return DirectoryPartOf(path);
}

std::wstring DirectoryPart(std::wstring_view path) {
    return DirectoryPartOf(path);
}

std::string JoinPath(std::string_view directory, std::string_view fileName) {
    return JoinPathOf(directory, fileName);
}

std::wstring JoinPath(std::wstring_view directory, std::wstring_view fileName) {
    return JoinPathOf(directory, fileName);
}

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const std::string_view rest = text.substr(i);
    if (rest.empty()) return std::nullopt;

    const char first = rest[0];
    if (first == '$' || first == 'x' || first == 'X') return ParseHex(rest.substr(1));
    // Tested before the decimal case, which would refuse the 'x'. A lone "0" falls through and
    // reads as decimal zero.
    if (rest.size() >= 2 && first == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        return ParseHex(rest.substr(2));
    }
    // The sign is cut off first, so "-", "+-5" and "-$5" all fail in ParseDecimal.
    if (first == '+' || first == '-') return ParseDecimal(rest.substr(1), first == '-');
    return ParseDecimal(rest, false);
}

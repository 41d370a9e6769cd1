// A second reading of the integer text rule, built differently from the one in
// watch/text.cpp on purpose: a transition table over character classes and a
// 64-bit accumulator that saturates, so that a slip in one is unlikely to be
// repeated in the other.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace oracle {

enum CharClass {
    kBlank,
    kPlus,
    kMinus,
    kZero,
    kNonZeroDigit,
    kHexLetter,
    kLetterX,
    kDollar,
    kOther,
    kClassCount
};

enum State { kLead, kSigned, kLoneZero, kDecimal, kHexPrefix, kHex, kReject, kStateCount };

inline CharClass ClassOf(unsigned char c) {
    switch (c) {
        case ' ':
            return kBlank;
        case '+':
            return kPlus;
        case '-':
            return kMinus;
        case '0':
            return kZero;
        case 'x':
        case 'X':
            return kLetterX;
        case '$':
            return kDollar;
        default:
            break;
    }
    if (c >= '1' && c <= '9') return kNonZeroDigit;
    if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) return kHexLetter;
    return kOther;
}

// Rows are states, columns character classes.
// clang-format off
inline constexpr State kNext[kStateCount][kClassCount] = {
    //            blank    plus     minus    zero       digit     hexlet   x          $          other
    /*Lead*/     {kLead,   kSigned, kSigned, kLoneZero, kDecimal, kReject, kHexPrefix, kHexPrefix, kReject},
    /*Signed*/   {kReject, kReject, kReject, kDecimal,  kDecimal, kReject, kReject,    kReject,    kReject},
    /*LoneZero*/ {kReject, kReject, kReject, kDecimal,  kDecimal, kReject, kHexPrefix, kReject,    kReject},
    /*Decimal*/  {kReject, kReject, kReject, kDecimal,  kDecimal, kReject, kReject,    kReject,    kReject},
    /*HexPrefix*/{kReject, kReject, kReject, kHex,      kHex,     kHex,    kReject,    kReject,    kReject},
    /*Hex*/      {kReject, kReject, kReject, kHex,      kHex,     kHex,    kReject,    kReject,    kReject},
    /*Reject*/   {kReject, kReject, kReject, kReject,   kReject,  kReject, kReject,    kReject,    kReject},
};
// clang-format on

inline int DigitValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Any value above this is out of range for both bases; keeping the
// accumulator below it means it cannot overflow however long the text is.
inline constexpr std::int64_t kSaturated = std::int64_t{1} << 40;

inline std::optional<std::int32_t> IntegerText(std::string_view text) {
    State state = kLead;
    bool negative = false;
    std::int64_t value = 0;
    for (unsigned char c : text) {
        const State next = kNext[state][ClassOf(c)];
        if (next == kReject) return std::nullopt;
        if (next == kSigned) negative = c == '-';
        if (next == kDecimal || next == kLoneZero) value = value * 10 + DigitValue(c);
        if (next == kHex) value = value * 16 + DigitValue(c);
        if (value > kSaturated) value = kSaturated;
        state = next;
    }
    switch (state) {
        case kLoneZero:
            return 0;
        case kDecimal: {
            const std::int64_t signedValue = negative ? -value : value;
            if (signedValue < INT32_MIN || signedValue > INT32_MAX) return std::nullopt;
            return static_cast<std::int32_t>(signedValue);
        }
        case kHex:
            // At most eight significant digits; the bits are a two's complement pattern.
            if (value > 0xFFFFFFFFll) return std::nullopt;
            return static_cast<std::int32_t>(
                value >= (std::int64_t{1} << 31) ? value - (std::int64_t{1} << 32) : value);
        default:
            return std::nullopt;
    }
}

// The settings reader takes a value longer than two characters that begins
// with "0x" or "0X" as hexadecimal, and every other value by the rule above.
inline std::optional<std::int32_t> SettingsInteger(std::string_view text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        std::string_view digits = text.substr(2);
        std::int64_t value = 0;
        for (unsigned char c : digits) {
            if (ClassOf(c) != kZero && ClassOf(c) != kNonZeroDigit && ClassOf(c) != kHexLetter) {
                return std::nullopt;
            }
            value = value * 16 + DigitValue(c);
            if (value > kSaturated) value = kSaturated;
        }
        if (value > 0xFFFFFFFFll) return std::nullopt;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
    return IntegerText(text);
}

}  // namespace oracle

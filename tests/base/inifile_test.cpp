#include "base/inifile.h"

#include <gtest/gtest.h>

TEST(IniEncodingOf, TakesUtf8OnlyWhereAnsiTextCouldNotBe) {
    struct Case {
        const char* label;
        // A std::string, because the UTF-16 rows hold a zero byte and pass their length of 4; a
        // plain pointer would end there.
        std::string bytes;
        TIniEncoding encoding;
    } cases[] = {
        {"empty", "", TIniEncoding::Ansi},
        {"ASCII only", "[Process]\r\nProcess1=C:\\Tool.exe\r\n", TIniEncoding::Ansi},
        {"Windows-1251", "Process1=C:\\\xc8\xe2\xe0\xed\\a.exe", TIniEncoding::Ansi},
        {"Windows-1252", "Process1=C:\\Caf\xe9\\a.exe", TIniEncoding::Ansi},
        {"UTF-8", "Process1=C:\\\xd0\x98\xd0\xb2\\a.exe", TIniEncoding::Utf8},
        {"UTF-8, four bytes", "x=\xf0\x9f\x98\x80", TIniEncoding::Utf8},
        {"UTF-8 mark", "\xef\xbb\xbf[Process]", TIniEncoding::Utf8WithMark},
        {"UTF-8 mark alone", "\xef\xbb\xbf", TIniEncoding::Utf8WithMark},
        // The mark says so, even where an ANSI line was added to the file.
        {"UTF-8 mark, ANSI after", "\xef\xbb\xbfx=\xc8\xe2", TIniEncoding::Utf8WithMark},
        {"UTF-16LE mark", std::string("\xff\xfe[\0", 4), TIniEncoding::Utf16},
        {"UTF-16BE mark", std::string("\xfe\xff\0[", 4), TIniEncoding::Utf16BigEndian},
        {"cut sequence at the end", "x=\xd0", TIniEncoding::Ansi},
        {"continuation without a lead", "x=\x80", TIniEncoding::Ansi},
        {"overlong slash", "x=\xc0\xaf", TIniEncoding::Ansi},
        {"overlong three bytes", "x=\xe0\x80\xaf", TIniEncoding::Ansi},
        {"surrogate", "x=\xed\xa0\x80", TIniEncoding::Ansi},
        {"beyond U+10FFFF", "x=\xf4\x90\x80\x80", TIniEncoding::Ansi},
        {"lead of five bytes", "x=\xf8\x88\x80\x80\x80", TIniEncoding::Ansi},
    };
    for (const auto& c : cases) EXPECT_EQ(IniEncodingOf(c.bytes), c.encoding) << c.label;
}

TEST(Utf8Prefix, EndsBeforeTheFirstByteThatIsNotWholeUtf8) {
    EXPECT_EQ(Utf8Prefix(""), 0u);
    EXPECT_EQ(Utf8Prefix("ab\xd0\x98"), 4u);
    EXPECT_EQ(Utf8Prefix("ab\xd0"), 2u);
    // C8 opens a two-byte sequence but E2 cannot continue it, so the count stays at 2 although a
    // whole pair follows.
    EXPECT_EQ(Utf8Prefix("ab\xc8\xe2\xd0\x98"), 2u);
    EXPECT_EQ(Utf8Prefix("\xe2\x82\xac!"), 4u);
    // Two bytes of a three-byte sequence count for nothing.
    EXPECT_EQ(Utf8Prefix("\xe2\x82"), 0u);
}

namespace {

// A code page whose every letter beyond ASCII is the Cyrillic capital I.
TAnsiLetterRead CyrillicI(std::string_view) {
    return {u"\u0418", 1};
}

// A double-byte code page in small: a byte from 0x81 leads a letter with the
// byte after it, the capital I; any other byte is the small i alone.
TAnsiLetterRead DoubleByteI(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) >= 0x81) return {u"\u0418", 2};
    return {u"\u0438", 1};
}

}  // namespace

TEST(IniWorkingCopy, IsUtf16LeWithItsMarkAndGoesBackToTheSameBytes) {
    struct Case {
        const char* label;
        std::string bytes;
        std::string copy;
    } cases[] = {
        {"ANSI, read as it is", "x=\xc8", "x=\xc8"},
        {"UTF-16LE, read as it is", std::string("\xff\xfex\0", 4), std::string("\xff\xfex\0", 4)},
        {"UTF-16BE", std::string("\xfe\xff\0x\x04\x18", 6), std::string("\xff\xfex\0\x18\x04", 6)},
        {"UTF-8", "x\xd0\x98", std::string("\xff\xfex\0\x18\x04", 6)},
        {"UTF-8, four bytes", "\xf0\x9f\x98\x80", std::string("\xff\xfe\x3d\xd8\x00\xde", 6)},
        {"UTF-8 mark", "\xef\xbb\xbfx", std::string("\xff\xfex\0", 4)},
        {"UTF-8 mark twice", "\xef\xbb\xbf\xef\xbb\xbf", "\xff\xfe\xff\xfe"},
    };
    for (const auto& c : cases) {
        const TIniEncoding encoding = IniEncodingOf(c.bytes);
        const std::string copy = IniWorkingCopy(c.bytes, encoding, CyrillicI);
        EXPECT_EQ(copy, c.copy) << c.label;
        EXPECT_EQ(IniFileBytes(copy, encoding), c.bytes) << c.label;
    }
}

TEST(IniWorkingCopy, KeepsWhatIsNotUtf8InAMarkedFileAsItsAnsiLetter) {
    const std::string bytes = "\xef\xbb\xbfx=\xc8\xe2\x82";
    const std::string copy = IniWorkingCopy(bytes, TIniEncoding::Utf8WithMark, CyrillicI);
    EXPECT_EQ(copy, std::string("\xff\xfex\0=\0\x18\x04\x18\x04\x18\x04", 12));
    EXPECT_EQ(IniFileBytes(copy, TIniEncoding::Utf8WithMark),
              "\xef\xbb\xbfx=\xd0\x98\xd0\x98\xd0\x98");
}

TEST(IniWorkingCopy, TakesALetterOfTwoBytesWholeWhereItsSecondIsAscii) {
    // "x=" then a lead byte and "I", a lone upper byte, and a lead byte last,
    // which has no byte after it.
    const std::string bytes = "\xef\xbb\xbfx=\x84I\x80\xd0\x98\x84";
    const std::string copy = IniWorkingCopy(bytes, TIniEncoding::Utf8WithMark, DoubleByteI);
    EXPECT_EQ(copy, std::string("\xff\xfex\0=\0\x18\x04\x38\x04\x18\x04\x38\x04", 14));
    // A letter that the stand-in says takes more bytes than are left takes what is left.
    EXPECT_EQ(IniWorkingCopy("\xef\xbb\xbf\x90", TIniEncoding::Utf8WithMark,
                             [](std::string_view) {
                                 return TAnsiLetterRead{u"?", 5};
                             }),
              std::string("\xff\xfe?\0", 4));
}

TEST(IniFileBytes, WritesWhatNoUtf16FileHoldsAsWellFormedText) {
    // A surrogate without its partner, and half a character at the end.
    EXPECT_EQ(IniFileBytes(std::string("\xff\xfe\x00\xd8x\0!", 7), TIniEncoding::Utf8),
              "\xef\xbf\xbdx");
    EXPECT_EQ(IniFileBytes(std::string("\xff\xfex\0!", 5), TIniEncoding::Utf16BigEndian),
              std::string("\xfe\xff\0x", 4));
}

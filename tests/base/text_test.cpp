/*
 * Pins the text rules that paths, numbers and error messages go through. Paths are trimmed, split
 * at the last delimiter and joined again; numbers are parsed strictly, with an empty result for
 * failure; messages get their closing full stop by comparing character codes. Several rules are
 * checked in both narrow and wide form, which have to agree.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include "base/errors.h"

TEST(Trim, RemovesBlanksAndControlCharactersOnBothSides) {
    // Only the ends are trimmed; the blank inside the name stays.
    EXPECT_EQ(Trim(" \t\r\n C:\\a b.exe \x01\x1f "), "C:\\a b.exe");
    EXPECT_EQ(Trim(" \t "), "");
    EXPECT_EQ(Trim(""), "");
    // Bytes above 127 are text in the ANSI code page, not blanks.
    EXPECT_EQ(Trim("\xa0x\xff"), "\xa0x\xff");
}

// Backslash and colon both delimit, and outer blanks go first. A path that ends in a delimiter has
// an empty name, not the folder's.
TEST(CutImageName, KeepsThePartAfterTheLastDelimiter) {
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\Apps\\Tool.exe", "Tool.exe"},
        {"  \tC:\\Apps\\Tool.exe \t", "Tool.exe"},
        {"Tool.exe", "Tool.exe"},
        {"C:Tool.exe", "Tool.exe"},
        {"\\\\server\\share\\x.exe", "x.exe"},
        {"C:\\Apps\\", ""},
        {"C:", ""},
        {"   ", ""},
        {"", ""},
        {"a/b/c.exe", "a/b/c.exe"},  // '/' is not a delimiter of this rule
    };
    for (const auto& c : cases) EXPECT_EQ(CutImageName(c.path), c.name) << c.path;
}

TEST(DirectoryPart, KeepsUpToAndIncludingTheLastDelimiter) {
    EXPECT_EQ(DirectoryPart("C:\\Apps\\Tool.exe"), "C:\\Apps\\");
    EXPECT_EQ(DirectoryPart("C:Tool.exe"), "C:");
    EXPECT_EQ(DirectoryPart("C:\\Tool.exe"), "C:\\");
    // With no delimiter the folder is empty, and JoinPath with an empty folder returns the bare
    // name, so the two fit together.
    EXPECT_EQ(DirectoryPart("Tool.exe"), "");
    EXPECT_EQ(DirectoryPart(""), "");
}

TEST(JoinPath, PutsExactlyOneBackslashBetween) {
    EXPECT_EQ(JoinPath("", "quorvial.ini"), "quorvial.ini");
    EXPECT_EQ(JoinPath("C:\\", "quorvial.ini"), "C:\\quorvial.ini");
    EXPECT_EQ(JoinPath("C:\\Apps", "quorvial.ini"), "C:\\Apps\\quorvial.ini");
    // A bare drive gets the backslash too, so DirectoryPart and then JoinPath turn C:Tool.exe into
    // C:\Tool.exe, a path from the root.
    EXPECT_EQ(JoinPath("C:", "quorvial.ini"), "C:\\quorvial.ini");
}

TEST(JoinPath, TheWideFormsFollowTheSameRule) {
    const std::wstring folder = L"C:\\\u0418\u0432\u0430\u043d";
    EXPECT_EQ(DirectoryPart(folder + L"\\quorvial.exe"), folder + L"\\");
    EXPECT_EQ(DirectoryPart(std::wstring(L"quorvial.exe")), L"");
    EXPECT_EQ(JoinPath(folder, L"quorvial.ini"), folder + L"\\quorvial.ini");
    EXPECT_EQ(JoinPath(folder + L"\\", L"quorvial.ini"), folder + L"\\quorvial.ini");
    EXPECT_EQ(JoinPath(std::wstring(), L"quorvial.ini"), L"quorvial.ini");
}

// Decimal text must fit the signed range, while hexadecimal text is taken as a 32-bit pattern:
// $80000000 gives INT32_MIN, yet 2147483648 is refused. $100000000 needs a 33rd bit and fails. A
// sign and a hexadecimal prefix exclude each other.
TEST(TryStrToInt, FollowsTheIntegerTextRule) {
    struct Case {
        const char* text;
        // The optional keeps a failed parse apart from a valid 0.
        std::optional<std::int32_t> value;
    } cases[] = {
        {"60", 60},
        {"  60", 60},
        {"+60", 60},
        {"-60", -60},
        {"007", 7},  // a leading zero does not make it octal
        {"0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$3C", 60},
        {"x3c", 60},
        {"X3C", 60},
        {"0x3C", 60},
        {"0X3c", 60},
        {" $FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"$000000001", 1},  // leading zeros are not significant
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"x", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"$100000000", std::nullopt},
        {"-$10", std::nullopt},
        {"+0x10", std::nullopt},
        {"60 ", std::nullopt},   // nothing may follow the digits
        {"\t60", std::nullopt},  // only the blank is skipped
        {"6 0", std::nullopt},
        {"+ 6", std::nullopt},
        {"abc", std::nullopt},
        {"1e3", std::nullopt},
        {"$G", std::nullopt},
        {"0x-5", std::nullopt},
    };
    // The quotes in the failure message make leading and trailing blanks visible.
    for (const auto& c : cases) EXPECT_EQ(TryStrToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(Errors, CarryTheTextsTheOperatorSees) {
    EXPECT_STREQ(EConvertError("").what(), "'' is not a valid integer value");
    EXPECT_STREQ(EConvertError("1x").what(), "'1x' is not a valid integer value");
    EXPECT_STREQ(EIniFileException("C:\\q\\quorvial.ini").what(),
                 "Unable to write to C:\\q\\quorvial.ini");
    // Built from the narrow path alone, the error has no wide text, so emptiness tells a caller to
    // fall back on what().
    EXPECT_TRUE(EIniFileException("C:\\q\\quorvial.ini").WideMessage().empty());
    // A file the code page cannot spell: the wide text names it as it is.
    const EIniFileException unspelled("C:\\????\\quorvial.ini",
                                      L"C:\\\u0418\u0432\u0430\u043d\\quorvial.ini");
    EXPECT_STREQ(unspelled.what(), "Unable to write to C:\\????\\quorvial.ini");
    EXPECT_EQ(unspelled.WideMessage(),
              L"Unable to write to C:\\\u0418\u0432\u0430\u043d\\quorvial.ini");
}

// The last character's code is compared with that of '.', which is 46: '?' is 63 and gets a stop,
// '!' is 33 and does not. An equal code adds nothing, so a stop is never doubled.
TEST(MessageForDisplay, AppendsAFullStopAfterCharactersBeyondIt) {
    EXPECT_EQ(MessageForDisplay("'' is not a valid integer value"),
              "'' is not a valid integer value.");
    EXPECT_EQ(MessageForDisplay("Done."), "Done.");
    EXPECT_EQ(MessageForDisplay("What?"), "What?.");  // '?' sorts after '.'
    EXPECT_EQ(MessageForDisplay("Stop!"), "Stop!");   // '!' sorts before '.'
    EXPECT_EQ(MessageForDisplay("(x)"), "(x)");       // ')' sorts before '.'
    EXPECT_EQ(MessageForDisplay(""), "");
    // The byte must be compared as unsigned, 253; as a signed char it would be -3 and get no stop.
    EXPECT_EQ(MessageForDisplay("\xfd"), "\xfd.");  // high bytes count as above
    // The wide text follows the same rule.
    EXPECT_EQ(MessageForDisplay(L"Unable to write to C:\\q.ini"), L"Unable to write to C:\\q.ini.");
    EXPECT_EQ(MessageForDisplay(L"Done."), L"Done.");
    EXPECT_EQ(MessageForDisplay(L"Stop!"), L"Stop!");
    EXPECT_EQ(MessageForDisplay(L"\u0418"), L"\u0418.");
    // A default view has a null data pointer, so the length has to be checked before the last
    // character is read.
    EXPECT_EQ(MessageForDisplay(std::wstring_view()), L"");
}

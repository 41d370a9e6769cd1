#include "kit/manifest.h"

#include <gtest/gtest.h>

namespace {

using kit::KitTest;
using kit::Outcome;

kit::Manifest Parsed(std::string_view text) {
    const kit::ParsedManifest parsed = kit::ParseManifest(text);
    EXPECT_TRUE(parsed.manifest) << parsed.error;
    return parsed.manifest.value_or(kit::Manifest{});
}

}  // namespace

TEST(KitManifest, ReadsEveryKeyOfARecordWithEitherLineEnd) {
    for (const char* newline : {"\n", "\r\n"}) {
        std::string text;
        for (const char* line :
             {"# the kit's tests", "test Western.Captions.Read",
              "program bin\\quorvial_e2e_tests.exe",
              "arguments --gtest_filter=Captions.Read \"a b\"", "environment LANG=C",
              "environment QV_EXPECT_ACP=1252", "deadline 900", "skip-code 77",
              "skip-output [  SKIPPED ]", "admin", "windows-skip the code page comes from LANG", "",
              "test build.Layers", "host-only runs cmake on the build host"}) {
            text += std::string(line) + newline;
        }
        const kit::Manifest manifest = Parsed(text);
        ASSERT_EQ(manifest.tests.size(), 2u);
        const KitTest& first = manifest.tests[0];
        EXPECT_EQ(first.name, "Western.Captions.Read");
        EXPECT_EQ(first.program, "bin\\quorvial_e2e_tests.exe");
        EXPECT_EQ(first.arguments, "--gtest_filter=Captions.Read \"a b\"");
        EXPECT_EQ(first.environment, (std::vector<std::string>{"LANG=C", "QV_EXPECT_ACP=1252"}));
        EXPECT_EQ(first.deadlineSeconds, 900u);
        EXPECT_EQ(first.skipCode, 77ul);
        EXPECT_EQ(first.skipOutput, "[  SKIPPED ]");
        EXPECT_TRUE(first.needsAdministrator);
        EXPECT_EQ(first.windowsSkip, "the code page comes from LANG");
        EXPECT_EQ(first.hostOnly, "");
        const KitTest& second = manifest.tests[1];
        EXPECT_EQ(second.hostOnly, "runs cmake on the build host");
        EXPECT_EQ(second.deadlineSeconds, kit::kDefaultDeadlineSeconds);
        EXPECT_FALSE(second.skipCode);
        EXPECT_FALSE(second.needsAdministrator);
    }
}

TEST(KitManifest, RefusesWhatItCannotRunWithTheLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "the manifest lists no test"},
        {"# nothing\n\n", "the manifest lists no test"},
        {"program a.exe\n", "line 1: 'program' before any test"},
        {"test a\nprogram a.exe\ntest a\nprogram a.exe\n", "line 3: test a is listed twice"},
        {"test a\n\nprogram a.exe\nhang 5\n", "line 4: unknown key 'hang'"},
        {"test a\nprogram a.exe\ndeadline 0\n", "line 3: a deadline is a number of seconds"},
        {"test a\nprogram a.exe\ndeadline 5s\n", "line 3: a deadline is a number of seconds"},
        {"test a\nprogram a.exe\ndeadline 86401\n", "line 3: a deadline is a number of seconds"},
        {"test a\nprogram a.exe\ndeadline 99999999999\n", "line 3: a deadline is a number"},
        {"test a\nprogram a.exe\nskip-code -1\n", "line 3: a skip code is a number"},
        {"test a\nprogram a.exe\nenvironment LANG\n", "line 3: an environment entry is"},
        {"test a\nprogram a.exe\nenvironment =C:=C:\\\n", "line 3: an environment entry is"},
        {"test a\nprogram\n", "line 2: 'program' needs a value"},
        {"test\n", "line 1: a test needs a name"},
        {"test a\narguments x\ntest b\nprogram b.exe\n", "line 1: test a names no program"},
        {"test a\nprogram a.exe\n\ntest b\ndeadline 5\n", "line 4: test b names no program"},
    };
    for (const Case& c : cases) {
        const kit::ParsedManifest parsed = kit::ParseManifest(c.text);
        EXPECT_FALSE(parsed.manifest) << c.text;
        EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << c.text << " gave: " << parsed.error;
    }
}

TEST(KitRunner, SkipsWhatCannotRunHereAndSaysWhy) {
    KitTest plain, hostOnly, wineOnly, admin;
    hostOnly.hostOnly = "runs bash";
    wineOnly.windowsSkip = "clicks through xdotool";
    admin.needsAdministrator = true;
    struct Case {
        const KitTest& test;
        kit::Place place;
        const char* why;  // nullptr: it runs
    } cases[] = {
        {plain, {false, false}, nullptr},
        {plain, {true, false}, nullptr},
        {hostOnly, {true, true}, "host only: runs bash"},
        {hostOnly, {false, true}, "host only: runs bash"},
        {wineOnly, {true, false}, nullptr},
        {wineOnly, {false, true}, "not on Windows: clicks through xdotool"},
        {admin, {false, false}, "needs administrator rights: run the kit from an elevated prompt"},
        {admin, {true, false}, "needs administrator rights: run the kit from an elevated prompt"},
        {admin, {false, true}, nullptr},
    };
    for (const Case& c : cases) {
        const auto why = kit::WhySkipped(c.test, c.place);
        if (c.why) {
            EXPECT_EQ(why.value_or("(runs)"), c.why);
        } else {
            EXPECT_FALSE(why) << *why;
        }
    }
}

TEST(KitRunner, JudgesAnEndingAsCtestDoes) {
    KitTest gtest, script;
    gtest.skipOutput = "[  SKIPPED ]";
    script.skipCode = 77;
    struct Case {
        const KitTest& test;
        kit::Ending ending;
        Outcome outcome;
    } cases[] = {
        {gtest, {false, 0, false}, Outcome::Passed},
        {gtest, {false, 1, false}, Outcome::Failed},
        {gtest, {false, 0, true}, Outcome::Skipped},
        // A failure stays one, whatever the output says.
        {gtest, {false, 1, true}, Outcome::Failed},
        {gtest, {true, 0, true}, Outcome::Failed},
        {gtest, {false, 77, false}, Outcome::Failed},
        {script, {false, 77, false}, Outcome::Skipped},
        {script, {true, 77, false}, Outcome::Failed},
        // Without a skip text of its own, output is only output.
        {script, {false, 0, true}, Outcome::Passed},
        {script, {false, 0xC0000005, false}, Outcome::Failed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kit::Judge(c.test, c.ending), c.outcome)
            << c.ending.deadlinePassed << " " << c.ending.exitCode << " "
            << c.ending.outputSaysSkipped;
    }
}

TEST(KitRunner, PrintsALineATestAndTheClosingLine) {
    kit::Tally tally;
    EXPECT_EQ(kit::SummaryLine(tally), "0 passed, 0 failed, 0 skipped");
    for (Outcome outcome :
         {Outcome::Passed, Outcome::Failed, Outcome::Passed, Outcome::Skipped, Outcome::Passed}) {
        tally.Add(outcome);
    }
    EXPECT_EQ(kit::SummaryLine(tally), "3 passed, 1 failed, 1 skipped");

    EXPECT_EQ(kit::TestLine(7, 188, Outcome::Passed, "Form.Shows", "1.5 s"),
              "[  7/188] pass  Form.Shows  (1.5 s)");
    EXPECT_EQ(kit::TestLine(188, 188, Outcome::Failed, "A.B", "300.0 s, its deadline passed"),
              "[188/188] FAIL  A.B  (300.0 s, its deadline passed)");
    EXPECT_EQ(kit::TestLine(1, 9, Outcome::Skipped, "A.B", ""), "[1/9] skip  A.B");
}

TEST(KitRunner, TakesTheReasonATestGaveForSkippingItself) {
    const struct {
        const char* output;
        const char* reason;
    } cases[] = {
        {"[ RUN      ] A.B\r\nC:\\src\\a_test.cpp(12): Skipped\r\nno click reaches the icon\r\n\r\n"
         "[  SKIPPED ] A.B (3 ms)\r\n",
         "no click reaches the icon"},
        {"a.cpp:12: Skipped\nthe loader lacks the flags\n", "the loader lacks the flags"},
        {"a.cpp:12: Skipped\nlast line without an end", "last line without an end"},
        {"[  SKIPPED ] A.B (0 ms)\n", ""},
        {"a.cpp:12: Skipped\n", ""},
        {"Skipped: the word alone is no mark\nnot this\n", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(kit::SkipReason(c.output), c.reason) << c.output;
}

TEST(KitRunner, NamesResultFilesWindowsAccepts) {
    EXPECT_EQ(kit::ResultFileStem("ru_RU.LogMessage.Appends"), "ru_RU.LogMessage.Appends");
    EXPECT_EQ(kit::ResultFileStem("Sizes/IconTest.Draws/0"), "Sizes_IconTest.Draws_0");
    EXPECT_EQ(kit::ResultFileStem("a<b>c:d\"e\\f|g?h*i\tj"), "a_b_c_d_e_f_g_h_i_j");
}

TEST(KitRunner, ShardsTakeEveryTestOnce) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {{"1/1", true},  {"3/4", true},  {"4/4", true},   {"0/4", false},
                 {"5/4", false}, {"1/0", false}, {"1", false},    {"a/b", false},
                 {"/4", false},  {"1/", false},  {"-1/4", false}, {"1/1001", false}};
    for (const Case& c : cases) EXPECT_EQ(kit::ParseShard(c.text).has_value(), c.valid) << c.text;

    constexpr std::size_t kTests = 11, kShards = 4;
    std::vector<int> taken(kTests, 0);
    for (std::size_t index = 1; index <= kShards; ++index) {
        for (std::size_t position = 0; position < kTests; ++position) {
            if (kit::InShard(position, {index, kShards})) ++taken[position];
        }
    }
    EXPECT_EQ(taken, std::vector<int>(kTests, 1));
}

TEST(KitRunner, MatchesNamesAgainstAPattern) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*", "Any.Test", true},
        {"*", "", true},
        {"Form.*", "Form.Shows", true},
        {"Form.*", "FormTest.Shows", false},
        {"*Tray*", "ui.TrayIcon.X", true},
        {"*.Shows", "Form.Shows", true},
        {"*.Shows", "Form.ShowsNot", false},
        {"A?C", "ABC", true},
        {"A?C", "AC", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYcZ", false},
        {"Form.Shows", "Form.Shows", true},
        {"", "x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kit::MatchesPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
    }
}

TEST(KitRunner, GivesATestItsEnvironmentOnTopOfTheRunnersSorted) {
    using namespace std::string_literals;
    const std::vector<std::string> own{"Path=C:\\Windows", "=C:=C:\\kit", "lang=ru",
                                       "TEMP=C:\\Temp"};
    EXPECT_EQ(kit::EnvironmentBlock(own, {"LANG=C", "QV_EXPECT_ACP=1252"}),
              "=C:=C:\\kit\0LANG=C\0Path=C:\\Windows\0QV_EXPECT_ACP=1252\0TEMP=C:\\Temp\0\0"s);
    // Names compare without case and sort as their upper case does: '_'
    // after the letters.
    EXPECT_EQ(kit::EnvironmentBlock({"a_b=1", "AB=2", "aa=3"}, {}), "aa=3\0AB=2\0a_b=1\0\0"s);
    EXPECT_EQ(kit::EnvironmentBlock({}, {}), "\0\0"s);
}

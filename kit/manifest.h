// The test kit's list of tests and the runner's decisions about them. Pure:
// no Windows headers, so every rule is unit-tested natively; the runner's
// Windows side (runner_win.cpp) only starts, times and ends the programs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// A test that names no deadline gets the one the test command gives ctest.
inline constexpr unsigned kDefaultDeadlineSeconds = 300;
inline constexpr unsigned kMaxDeadlineSeconds = 24 * 60 * 60;

// One test of the kit, as ctest registered it.
struct KitTest {
    std::string name;
    // The program, relative to the kit's folder, with backslashes.
    std::string program;
    // The rest of its command line, as written (already quoted).
    std::string arguments;
    // NAME=VALUE assignments that the test's process gets on top of the
    // runner's own environment.
    std::vector<std::string> environment;
    unsigned deadlineSeconds = kDefaultDeadlineSeconds;
    // An exit code that means "skipped", as ctest's SKIP_RETURN_CODE.
    std::optional<unsigned long> skipCode;
    // Text in the output that means "skipped", as ctest's
    // SKIP_REGULAR_EXPRESSION (a plain text here).
    std::string skipOutput;
    bool needsAdministrator = false;
    // Why it runs only on the build host (never from the kit); empty when
    // the kit runs it.
    std::string hostOnly;
    // Why it cannot run on a real Windows as written; empty when it can.
    std::string windowsSkip;
};

struct Manifest {
    std::vector<KitTest> tests;
};

// The manifest, or the first thing wrong with it.
struct ParsedManifest {
    std::optional<Manifest> manifest;
    std::string error;
};

// Reads the manifest's text: records that each begin with a line
// "test NAME", then lines "KEY VALUE" (program, arguments, environment,
// deadline, skip-code, skip-output, host-only, windows-skip) or "admin".
// Blank lines and lines that start with '#' are ignored; CR LF and LF line
// ends alike. A duplicate name, an unknown key, a bad number or a test with
// no program that is not host-only is an error that names its line.
ParsedManifest ParseManifest(std::string_view text);

// Where the runner runs.
struct Place {
    bool onWine = false;
    bool elevated = false;
};

// Why the test is not run here, or nothing when it is.
std::optional<std::string> WhySkipped(const KitTest& test, const Place& place);

enum class Outcome { Passed, Failed, Skipped };

// How a test's process ended.
struct Ending {
    bool deadlinePassed = false;
    unsigned long exitCode = 0;
    bool outputSaysSkipped = false;
};

// A test that failed stays failed whatever its output says; one that ended
// by itself with its skip code, or cleanly with its skip text, is skipped.
Outcome Judge(const KitTest& test, const Ending& ending);

struct Tally {
    unsigned passed = 0;
    unsigned failed = 0;
    unsigned skipped = 0;
    void Add(Outcome outcome);
};

// Why a test that skipped itself did, as GoogleTest prints it: the line
// after the first one that ends in ": Skipped", without its line end; empty
// when the output gives none.
std::string SkipReason(std::string_view output);

// The closing line: "N passed, M failed, K skipped".
std::string SummaryLine(const Tally& tally);

// The line printed for a test: its number, its outcome, its name and a note
// (its time, or why it failed or was skipped).
std::string TestLine(std::size_t number, std::size_t count, Outcome outcome, std::string_view name,
                     std::string_view note);

// A file name for the test's output and XML: the test's name with every
// character that Windows refuses in a file name replaced by '_'.
std::string ResultFileStem(std::string_view testName);

// Shard I of N (1-based), for runs side by side, each in a Windows of its
// own: the tests whose position in the manifest, counted from 0, is I-1
// modulo N.
struct Shard {
    std::size_t index = 1;
    std::size_t count = 1;
};
std::optional<Shard> ParseShard(std::string_view text);  // "I/N"
bool InShard(std::size_t position, const Shard& shard);

// Whether a test's name matches a pattern in which '*' stands for any run
// of characters and '?' for any one.
bool MatchesPattern(std::string_view pattern, std::string_view name);

// The environment block of a test's process: the runner's own entries
// ("NAME=VALUE", as the system lists them) with the test's assignments
// replacing those of the same name, names compared without case, sorted by
// name without case as Windows wants it, each ended by '\0', the whole ended
// by one more. Entries that start with '=' (the system's per-drive folders)
// are kept.
std::string EnvironmentBlock(const std::vector<std::string>& own,
                             const std::vector<std::string>& assignments);

}  // namespace kit

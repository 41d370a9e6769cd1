/*
 * Turns the text of a test list into records and makes the decisions about them that need no
 * system call. The runner parses once, picks tests by InShard and MatchesPattern, and asks
 * WhySkipped before it starts one. After a run, Judge turns the process's ending into an outcome,
 * which goes to the Tally and, through TestLine, to the printed line. The functions share no
 * state: each works from its arguments, and errors come back as values, an empty optional or a
 * message.
 */
#include "kit/manifest.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace kit {
namespace {

// Decimal digits only, at most the given value.
std::optional<unsigned long> ParseNumber(std::string_view text, unsigned long most) {
    // Ten digits hold the largest 32-bit value, 4294967295, and keep the sum below far from
    // overflowing 64 bits, so comparing with the limit can wait until the end. Signs, spaces and a
    // "0x" prefix fail the digit test.
    if (text.empty() || text.size() > 10) return std::nullopt;
    unsigned long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > most) return std::nullopt;
    return static_cast<unsigned long>(value);
}

std::string Upper(std::string_view text) {
    std::string upper(text);
    // toupper is undefined for negative values other than EOF, so a byte above 127 must pass
    // through unsigned char first.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// The name of an environment entry, upper-cased: what Windows compares.
std::string EntryName(std::string_view entry) {
    // "=C:=C:\x": the system's per-drive folder, whose name starts with '='.
    const std::size_t equals = entry.find('=', 1);
    return Upper(entry.substr(0, equals));
}

}  // namespace

ParsedManifest ParseManifest(std::string_view text) {
    Manifest manifest;
    std::set<std::string> names;
    std::size_t lineNumber = 0;
    // Captures lineNumber by reference, so the message names whatever line it holds at the call.
    // The checks for an unfinished record rely on this: they set it back to the record's "test"
    // line first.
    const auto fail = [&](const std::string& why) {
        return ParsedManifest{std::nullopt, "line " + std::to_string(lineNumber) + ": " + why};
    };
    // A finished record must say what it runs.
    const auto complete = [](const KitTest& test) {
        return !test.program.empty() || !test.hostOnly.empty();
    };
    std::size_t recordLine = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line end leaves text empty, which ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        // Must come before the blank-line test, or an empty line ending in CR LF would be taken
        // for a key.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;

        // Only the first space separates, so a value keeps its own spaces: "arguments -a -b" gives
        // the key "arguments" and the value "-a -b".
        const std::size_t space = line.find(' ');
        const std::string_view key = line.substr(0, space);
        const std::string_view value =
            space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        if (key == "test") {
            if (value.empty()) return fail("a test needs a name");
            // A record has no end mark; it is checked when the next one begins, and the last one
            // after the loop.
            if (!manifest.tests.empty() && !complete(manifest.tests.back())) {
                lineNumber = recordLine;
                return fail("test " + manifest.tests.back().name + " names no program");
            }
            if (!names.insert(std::string(value)).second) {
                return fail("test " + std::string(value) + " is listed twice");
            }
            manifest.tests.emplace_back().name = value;
            recordLine = lineNumber;
            continue;
        }
        if (manifest.tests.empty()) return fail("'" + std::string(key) + "' before any test");
        KitTest& test = manifest.tests.back();
        // "admin" followed by a value does not match here and ends up as an unknown key.
        if (key == "admin" && value.empty()) {
            test.needsAdministrator = true;
            continue;
        }
        if (value.empty()) return fail("'" + std::string(key) + "' needs a value");
        if (key == "program") {
            test.program = value;
        } else if (key == "arguments") {
            test.arguments = value;
        } else if (key == "environment") {
            // The value is known not to be empty here, so front() is valid. The name before '='
            // must not be empty either, as EnvironmentBlock replaces entries by name.
            if (value.find('=') == std::string_view::npos || value.front() == '=') {
                return fail("an environment entry is NAME=VALUE, not " + std::string(value));
            }
            // Environment lines add up, while a repeated line of another key replaces the earlier
            // value.
            test.environment.emplace_back(value);
        } else if (key == "deadline") {
            const auto seconds = ParseNumber(value, kMaxDeadlineSeconds);
            // The upper limit, 86400 seconds, also keeps the runner's conversion to milliseconds
            // within 32 bits: 86,400,000.
            if (!seconds || *seconds == 0) {
                return fail("a deadline is a number of seconds from 1 to " +
                            std::to_string(kMaxDeadlineSeconds) + ", not " + std::string(value));
            }
            test.deadlineSeconds = static_cast<unsigned>(*seconds);
        } else if (key == "skip-code") {
            const auto code = ParseNumber(value, 0xFFFFFFFFul);
            if (!code) return fail("a skip code is a number, not " + std::string(value));
            test.skipCode = code;
        } else if (key == "skip-output") {
            test.skipOutput = value;
        } else if (key == "host-only") {
            test.hostOnly = value;
        } else if (key == "windows-skip") {
            test.windowsSkip = value;
        } else {
            return fail("unknown key '" + std::string(key) + "'");
        }
    }
    if (manifest.tests.empty()) return ParsedManifest{std::nullopt, "the manifest lists no test"};
    if (!complete(manifest.tests.back())) {
        lineNumber = recordLine;
        return fail("test " + manifest.tests.back().name + " names no program");
    }
    return ParsedManifest{std::move(manifest), {}};
}

std::optional<std::string> WhySkipped(const KitTest& test, const Place& place) {
    // Host-only comes first: such a test may have an empty program, so it must not reach the code
    // that starts one.
    if (!test.hostOnly.empty()) return "host only: " + test.hostOnly;
    if (!test.windowsSkip.empty() && !place.onWine) return "not on Windows: " + test.windowsSkip;
    if (test.needsAdministrator && !place.elevated) {
        return "needs administrator rights: run the kit from an elevated prompt";
    }
    return std::nullopt;
}

Outcome Judge(const KitTest& test, const Ending& ending) {
    // The order of these tests is the rule. A test ended at its deadline gets an exit code from
    // the runner, which must not be compared with the skip code.
    if (ending.deadlinePassed) return Outcome::Failed;
    // Comes before the check for nonzero codes, since a skip code is usually nonzero and would
    // otherwise count as a failure.
    if (test.skipCode && ending.exitCode == *test.skipCode) return Outcome::Skipped;
    if (ending.exitCode != 0) return Outcome::Failed;
    if (!test.skipOutput.empty() && ending.outputSaysSkipped) return Outcome::Skipped;
    return Outcome::Passed;
}

void Tally::Add(Outcome outcome) {
    switch (outcome) {
        case Outcome::Passed:
            ++passed;
            break;
        case Outcome::Failed:
            ++failed;
            break;
        case Outcome::Skipped:
            ++skipped;
            break;
    }
}

std::string SummaryLine(const Tally& tally) {
    return std::to_string(tally.passed) + " passed, " + std::to_string(tally.failed) + " failed, " +
           std::to_string(tally.skipped) + " skipped";
}

std::string SkipReason(std::string_view output) {
    constexpr std::string_view kSkipMark = ": Skipped";
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string_view::npos) end = output.size();
        std::string_view line = output.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = end + 1;
        if (line.size() < kSkipMark.size() ||
            line.substr(line.size() - kSkipMark.size()) != kSkipMark) {
            continue;
        }
        // The marked line was the last one. Without this return, start could lie beyond the end,
        // where substr throws.
        if (start >= output.size()) return {};
        end = output.find('\n', start);
        std::string_view reason = output.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!reason.empty() && reason.back() == '\r') reason.remove_suffix(1);
        return std::string(reason);
    }
    return {};
}

std::string TestLine(std::size_t number, std::size_t count, Outcome outcome, std::string_view name,
                     std::string_view note) {
    const std::string total = std::to_string(count);
    std::string position = std::to_string(number);
    // Pads the number to the width of the total so that the lines align: test 7 of 120 gives "[
    // 7/120]". The comparison keeps the unsigned subtraction from wrapping.
    position.insert(0, total.size() > position.size() ? total.size() - position.size() : 0, ' ');
    const char* word = outcome == Outcome::Passed   ? "pass"
                       : outcome == Outcome::Failed ? "FAIL"
                                                    : "skip";
    std::string line = "[" + position + "/" + total + "] " + word + "  " + std::string(name);
    if (!note.empty()) line += "  (" + std::string(note) + ")";
    return line;
}

std::string ResultFileStem(std::string_view testName) {
    std::string stem(testName);
    for (char& c : stem) {
        // Compared as unsigned, because where char is signed, bytes above 127 would be negative
        // and be replaced too.
        if (static_cast<unsigned char>(c) < 32 ||
            std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) {
            c = '_';
        }
    }
    return stem;
}

std::optional<Shard> ParseShard(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    constexpr unsigned long kMostShards = 1000;
    const auto index = ParseNumber(text.substr(0, slash), kMostShards);
    const auto count = ParseNumber(text.substr(slash + 1), kMostShards);
    // An index of at least 1 and no greater than count also rules out a count of 0, by which
    // InShard would divide.
    if (!index || !count || *index == 0 || *index > *count) return std::nullopt;
    return Shard{*index, *count};
}

bool InShard(std::size_t position, const Shard& shard) {
    // Shard 2/4 takes positions 1, 5, 9 and so on; the default 1/1 takes every position.
    return position % shard.count == shard.index - 1;
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
    // The last '*' seen and where in the name it stands for the rest: on a
    // mismatch it takes one more character.
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            // For "*ab" against "aab", the 'a' first matches at 0 and 'b' then fails at 1. The
            // star takes one character, matching resumes at 1, and "ab" fits.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string EnvironmentBlock(const std::vector<std::string>& own,
                             const std::vector<std::string>& assignments) {
    std::map<std::string, std::string> entries;
    // The upper-cased name is only the key; the entry keeps its spelling. With "Path=C:\a" here
    // and "PATH=C:\b" assigned, both have the key PATH and the later one stays. The map's order by
    // key also gives the block its sorting.
    for (const std::string& entry : own) entries[EntryName(entry)] = entry;
    for (const std::string& entry : assignments) entries[EntryName(entry)] = entry;
    std::string block;
    for (const auto& [name, entry] : entries) {
        block += entry;
        block += '\0';
    }
    // An empty block is still two NULs.
    if (block.empty()) block += '\0';
    block += '\0';
    return block;
}

}  // namespace kit

// What every fuzz target uses to report a broken property: the input is shown
// by libFuzzer itself, so only the property and the values involved are said.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

[[noreturn]] inline void FailProperty(const char* property, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, property);
    std::abort();
}

// Unlike assert(), stays on in optimised builds, which is how fuzzers are built.
#define REQUIRE(condition) \
    ((condition) ? static_cast<void>(0) : FailProperty(#condition, __FILE__, __LINE__))

inline bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

inline bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

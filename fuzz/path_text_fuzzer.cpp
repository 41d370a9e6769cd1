// Trimming, the image name, the directory part and JoinPath, each held to
// properties that say the rule another way.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"
#include "fuzz/check.h"

namespace {

bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= 32;
}
bool IsDelimiter(char c) {
    return c == '\\' || c == ':';
}

bool AllBlankOrControl(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsBlankOrControl);
}

void CheckTrim(std::string_view text) {
    const std::string trimmed = Trim(text);
    REQUIRE(trimmed.empty() ||
            (!IsBlankOrControl(trimmed.front()) && !IsBlankOrControl(trimmed.back())));
    // What was removed lies wholly on either side and is all blanks or controls.
    const std::size_t at = trimmed.empty() ? text.size() : text.find(trimmed);
    REQUIRE(at != std::string_view::npos);
    REQUIRE(AllBlankOrControl(text.substr(0, at)));
    REQUIRE(AllBlankOrControl(text.substr(std::min(text.size(), at + trimmed.size()))));
    REQUIRE(trimmed.empty() || !IsBlankOrControl(text[at]));
    REQUIRE(Trim(trimmed) == trimmed);
}

void CheckImageName(std::string_view path) {
    const std::string trimmed = Trim(path);
    const std::string name = CutImageName(path);
    REQUIRE(name.find_first_of("\\:") == std::string::npos);
    REQUIRE(EndsWith(trimmed, name));
    // The trimmed path falls apart into its directory and the image name.
    REQUIRE(DirectoryPart(trimmed) + name == trimmed);
    REQUIRE(name.empty() == (trimmed.empty() || IsDelimiter(trimmed.back())));
    REQUIRE(CutImageName(name) == Trim(name));
}

void CheckDirectoryPart(std::string_view path) {
    const std::string directory = DirectoryPart(path);
    REQUIRE(StartsWith(path, directory));
    REQUIRE(directory.empty() || IsDelimiter(directory.back()));
    REQUIRE(path.substr(directory.size()).find_first_of("\\:") == std::string_view::npos);
    REQUIRE(DirectoryPart(directory) == directory);
}

std::size_t Backslashes(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\\'));
}

void CheckJoinPath(std::string_view directory, std::string_view fileName) {
    const std::string joined = JoinPath(directory, fileName);
    REQUIRE(StartsWith(joined, directory));
    REQUIRE(EndsWith(joined, fileName));
    const bool addsBackslash = !directory.empty() && directory.back() != '\\';
    REQUIRE(joined.size() == directory.size() + fileName.size() + (addsBackslash ? 1 : 0));
    REQUIRE(Backslashes(joined) ==
            Backslashes(directory) + Backslashes(fileName) + (addsBackslash ? 1 : 0));
    // Unless the directory is empty, a backslash stands right before the file name.
    if (!directory.empty()) REQUIRE(joined[joined.size() - fileName.size() - 1] == '\\');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckTrim(text);
    CheckImageName(text);
    CheckDirectoryPart(text);

    // Windows texts end at a NUL, so one never occurs inside a real path:
    // here it splits the input into a directory and a file name.
    const std::size_t nul = text.find('\0');
    if (nul == std::string_view::npos) {
        CheckJoinPath(text, "quorvial.ini");
        CheckJoinPath("", text);
    } else {
        CheckJoinPath(text.substr(0, nul), text.substr(nul + 1));
    }
    return 0;
}

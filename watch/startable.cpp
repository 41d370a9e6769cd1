#include "watch/startable.h"

#include <cctype>
#include <string>

#include "base/text.h"

namespace {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view what,
                                  std::size_t from = 0) {
    for (std::size_t at = from; at + what.size() <= text.size(); ++at) {
        if (EqualsIgnoringAsciiCase(text.substr(at, what.size()), what)) return at;
    }
    return std::string_view::npos;
}

bool IsXmlBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The value of the attribute named name inside one element's text, which
// runs from after its name to its closing '>'.
std::string_view AttributeValue(std::string_view element, std::string_view name) {
    for (std::size_t at = FindIgnoringAsciiCase(element, name); at != std::string_view::npos;
         at = FindIgnoringAsciiCase(element, name, at + 1)) {
        // A whole attribute name: a blank before it, and "=" after it.
        if (at == 0 || !IsXmlBlank(element[at - 1])) continue;
        std::size_t i = at + name.size();
        while (i < element.size() && IsXmlBlank(element[i])) ++i;
        if (i >= element.size() || element[i] != '=') continue;
        ++i;
        while (i < element.size() && IsXmlBlank(element[i])) ++i;
        if (i >= element.size() || (element[i] != '"' && element[i] != '\'')) continue;
        const char quote = element[i];
        const std::size_t end = element.find(quote, i + 1);
        if (end == std::string_view::npos) return {};
        return element.substr(i + 1, end - i - 1);
    }
    return {};
}

}  // namespace

bool NamesAProgramFile(std::string_view path) {
    constexpr std::string_view kProgramExtension = ".exe";
    const std::string name = CutImageName(path);
    // A bare ".exe" names no file that the shell would start as itself.
    return name.size() > kProgramExtension.size() &&
           EqualsIgnoringAsciiCase(
               std::string_view(name).substr(name.size() - kProgramExtension.size()),
               kProgramExtension);
}

ExecutionLevel RequestedExecutionLevel(std::string_view manifest) {
    // The element may carry a namespace prefix ("ms_asmv3:"), so its name is
    // looked for on its own, as the end of an opening tag's name.
    constexpr std::string_view kElement = "requestedExecutionLevel";
    for (std::size_t at = FindIgnoringAsciiCase(manifest, kElement); at != std::string_view::npos;
         at = FindIgnoringAsciiCase(manifest, kElement, at + 1)) {
        const std::size_t end = at + kElement.size();
        if (end >= manifest.size() ||
            !(IsXmlBlank(manifest[end]) || manifest[end] == '/' || manifest[end] == '>')) {
            continue;
        }
        // Inside a tag: an opening '<', perhaps with a prefix, comes before it.
        std::size_t open = at;
        while (open > 0 && manifest[open - 1] != '<' && manifest[open - 1] != '>' &&
               !IsXmlBlank(manifest[open - 1])) {
            --open;
        }
        if (open == 0 || manifest[open - 1] != '<') continue;
        const std::size_t close = manifest.find('>', end);
        const std::string_view element = manifest.substr(
            end, close == std::string_view::npos ? std::string_view::npos : close - end);
        const std::string_view level = AttributeValue(element, "level");
        if (EqualsIgnoringAsciiCase(level, "requireAdministrator")) {
            return ExecutionLevel::kRequireAdministrator;
        }
        if (EqualsIgnoringAsciiCase(level, "highestAvailable")) {
            return ExecutionLevel::kHighestAvailable;
        }
        return ExecutionLevel::kAsInvoker;
    }
    return ExecutionLevel::kAsInvoker;
}

bool StartAsksForConsent(ExecutionLevel level, StarterRights rights) {
    switch (rights) {
        case StarterRights::kElevated:
            return false;
        case StarterRights::kLimitedAdministrator:
            return level != ExecutionLevel::kAsInvoker;
        case StarterRights::kStandardUser:
            // The highest rights a standard user has are the ones it runs with.
            return level == ExecutionLevel::kRequireAdministrator;
    }
    return true;
}

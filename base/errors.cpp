/*
 * Builds the error texts that name the value or file at fault, and ends a message with a stop for
 * display. The exceptions keep their text without the stop; MessageForDisplay adds it to a copy,
 * by one template for both character widths.
 */
#include "base/errors.h"

#include <type_traits>

namespace {

constexpr char kUnableToWrite[] = "Unable to write to ";
constexpr wchar_t kUnableToWriteWide[] = L"Unable to write to ";

template <typename Char>
std::basic_string<Char> WithStop(std::basic_string_view<Char> message) {
    using Unsigned = std::make_unsigned_t<Char>;
    std::basic_string<Char> shown(message);
    // Compared unsigned, so a letter above code 127 also gets the stop. "value" becomes "value.";
    // a final ')' (41) stays bare.
    if (!shown.empty() && static_cast<Unsigned>(shown.back()) > Unsigned('.')) shown += Char('.');
    return shown;
}

}  // namespace

EConvertError::EConvertError(std::string_view text)
    : Exception("'" + std::string(text) + "' is not a valid integer value") {}

EIniFileException::EIniFileException(std::string_view fileName)
    : Exception(kUnableToWrite + std::string(fileName)) {}

EIniFileException::EIniFileException(std::string_view ansiFileName, std::wstring_view fileName)
    : Exception(kUnableToWrite + std::string(ansiFileName),
                kUnableToWriteWide + std::wstring(fileName)) {}

std::string MessageForDisplay(std::string_view message) {
    return WithStop(message);
}

std::wstring MessageForDisplay(std::wstring_view message) {
    return WithStop(message);
}

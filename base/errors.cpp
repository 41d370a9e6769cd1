#include "base/errors.h"

EConvertError::EConvertError(std::string_view text)
    : Exception("'" + std::string(text) + "' is not a valid integer value") {}

EIniFileException::EIniFileException(std::string_view fileName)
    : Exception("Unable to write to " + std::string(fileName)) {}

std::string MessageForDisplay(std::string_view message) {
    std::string shown(message);
    if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') shown += '.';
    return shown;
}

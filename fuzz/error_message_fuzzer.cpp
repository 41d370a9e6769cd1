// The error box's text and the conversion error's message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view message(reinterpret_cast<const char*>(data), size);

    const std::string shown = MessageForDisplay(message);
    REQUIRE(StartsWith(shown, message));
    const bool wantsStop = !message.empty() && static_cast<unsigned char>(message.back()) > '.';
    REQUIRE(shown.size() == message.size() + (wantsStop ? 1 : 0));
    if (wantsStop) REQUIRE(shown.back() == '.');
    // A message shown once is shown unchanged again: '.' itself needs no stop.
    REQUIRE(MessageForDisplay(shown) == shown);

    // The conversion error quotes the text it could not read; a Windows text
    // ends at its first NUL, so only the part before one is quoted here.
    const std::string_view quoted = message.substr(0, message.find('\0'));
    const std::string expected = "'" + std::string(quoted) + "' is not a valid integer value";
    REQUIRE(EConvertError(quoted).what() == expected);
    return 0;
}

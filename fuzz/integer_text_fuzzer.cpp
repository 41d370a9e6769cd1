// TryStrToInt against the table-driven reading of the same rule.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"
#include "fuzz/check.h"
#include "fuzz/integer_oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::optional<std::int32_t> value = TryStrToInt(text);
    REQUIRE(value == oracle::IntegerText(text));
    if (!value) return 0;

    // Whatever converts reads back from its plain decimal spelling, with or
    // without the blanks that the rule skips.
    const std::string decimal = std::to_string(*value);
    REQUIRE(TryStrToInt(decimal) == value);
    REQUIRE(TryStrToInt("  " + decimal) == value);
    // Only blanks are skipped, and nothing may follow the number.
    REQUIRE(!TryStrToInt(std::string(text) + " "));
    REQUIRE(!TryStrToInt("\t" + std::string(text)));
    return 0;
}

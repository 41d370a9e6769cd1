// Conversions between the ANSI text the program keeps and the wide text the
// window captions use.
#pragma once

#include <string>
#include <string_view>

std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);

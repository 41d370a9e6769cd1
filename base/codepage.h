// Conversions between the ANSI text the program keeps and the wide text the
// window captions, the open dialog and the settings file's wide functions use.
#pragma once

#include <optional>
#include <string>
#include <string_view>

std::wstring AnsiToWide(std::string_view text);
// Text in any code page (a Windows code page number, such as CP_UTF8).
std::wstring BytesToWide(unsigned codePage, std::string_view bytes);
// A character that the ANSI code page has no letter for becomes '?' (the
// code page's default), never a look-alike letter.
std::string WideToAnsi(std::wstring_view text);
// The same, or nothing when a character has no letter in the ANSI code page:
// for a name that must match only what it spells.
std::optional<std::string> WideToAnsiExactly(std::wstring_view text);

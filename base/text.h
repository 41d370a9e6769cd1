// Text rules shared by the watch cycle, the process checks and the settings.
// Pure: no Windows headers, so every rule is unit-tested natively.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Removes every leading and trailing character whose code is 32 or less.
std::string Trim(std::string_view text);

// The executable's file name as configured: the trimmed path cut to the part
// after its last '\' or ':'. Not upper-cased; the Windows side does that with
// the system's ANSI rules. Empty for a blank path or one ending in '\' or ':'.
std::string CutImageName(std::string_view path);

// Everything up to and including the last '\' or ':'; empty when there is none.
// The wide forms serve the program's own files, whose folder may have a name
// that the ANSI code page cannot spell.
std::string DirectoryPart(std::string_view path);
std::wstring DirectoryPart(std::wstring_view path);

// Joins a directory and a file name, adding a backslash between them unless
// the directory is empty or already ends in one.
std::string JoinPath(std::string_view directory, std::string_view fileName);
std::wstring JoinPath(std::wstring_view directory, std::wstring_view fileName);

// The program's integer text: leading blanks (code 32 only), then either an
// optional sign directly followed by decimal digits that fit 32 bits, or
// hexadecimal digits behind "$", "x", "X", "0x" or "0X" (no sign, at most
// eight significant digits, taken as a 32-bit pattern). Nothing may follow.
std::optional<std::int32_t> TryStrToInt(std::string_view text);

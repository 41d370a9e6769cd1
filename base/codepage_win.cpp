#include <windows.h>

#include "base/codepage.h"

std::wstring AnsiToWide(std::string_view text) {
    return BytesToWide(CP_ACP, text);
}

std::wstring BytesToWide(unsigned codePage, std::string_view bytes) {
    if (bytes.empty()) return {};
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
    return wide;
}

namespace {

// Converts without best fit: a letter the code page lacks becomes a
// look-alike otherwise ("\u0100" an "A", a fraction slash a "/"), and a path
// can then name another program. The code page's default character, '?',
// takes its place, which is no letter of any file name. Text that came from
// the code page converts back exactly as before: the flag only touches
// characters that would not. Where the ANSI code page is UTF-8 (a Windows 10
// option) the function refuses both the flag and the question whether the
// default was used, and needs neither: every character converts exactly.
std::string ConvertToAnsi(std::wstring_view text, bool* inexact) {
    if (text.empty()) return {};
    const bool utf8 = GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* const askDefault = utf8 ? nullptr : &usedDefault;
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_ACP, flags, text.data(), size, nullptr, 0, nullptr, askDefault);
    std::string narrow(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
        WideCharToMultiByte(CP_ACP, flags, text.data(), size, narrow.data(), length, nullptr,
                            nullptr);
    }
    if (inexact) *inexact = length <= 0 || usedDefault;
    return narrow;
}

}  // namespace

std::string WideToAnsi(std::wstring_view text) {
    return ConvertToAnsi(text, nullptr);
}

std::optional<std::string> WideToAnsiExactly(std::wstring_view text) {
    bool inexact = false;
    std::string narrow = ConvertToAnsi(text, &inexact);
    if (inexact) return std::nullopt;
    return narrow;
}

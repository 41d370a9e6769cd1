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

std::string WideToAnsi(std::wstring_view text) {
    if (text.empty()) return {};
    // Without WC_NO_BEST_FIT_CHARS a letter the code page lacks becomes a
    // look-alike ("\u0100" an "A", a fraction slash a "/"), and a path can
    // then name another program. The code page's default character, '?', is
    // no letter of any file name. Text that came from the code page converts
    // back exactly as before: the flag only touches characters that would not.
    // Where the ANSI code page is UTF-8 (a Windows 10 option) the function
    // refuses the flag, and needs none: every character converts exactly.
    const DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_ACP, flags, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, flags, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

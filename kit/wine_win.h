// The one test of whether a program runs under Wine rather than on Windows,
// for the test kit's runner and for the tests that must take another way on
// each: Wine's ntdll exports its version, Windows' does not.
#pragma once

#include <windows.h>

// Wine's version, or nullptr on Windows.
inline const char* WineVersion() {
    using GetVersion = const char*(CDECL*)();
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    const auto get = ntdll ? reinterpret_cast<GetVersion>(
                                 reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")))
                           : nullptr;
    return get ? get() : nullptr;
}

// The profile functions beneath TIniFile, which a test may stand in for:
// Wine's read a UTF-8 mark that Windows' take for three letters, and a test
// shows what Windows makes of a file through a stand-in.
#pragma once

#include <windows.h>

#include "base/replaceable.h"

extern Replaceable<DWORD(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                         DWORD size, LPCWSTR fileName)>
    ProfileRead;
extern Replaceable<BOOL(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName)>
    ProfileWrite;

// The ANSI code page a test's run is meant to have. A Wine run is given one
// through LANG, which it is told of in QV_EXPECT_ACP; a run on Windows has
// the machine's own, whatever that is, and the tests compute what they
// expect from it.
#pragma once

#include <windows.h>

#include <cstdlib>

inline UINT CodePageOfTheRun() {
    const char* expected = std::getenv("QV_EXPECT_ACP");
    return expected ? static_cast<UINT>(std::atoi(expected)) : GetACP();
}

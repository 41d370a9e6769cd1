// Declared with the system's calling convention and passed without a cast.
#include <windows.h>

namespace {

BOOL CALLBACK Probe(HWND, LPARAM) {
    return FALSE;
}

}  // namespace

void Enumerate() {
    EnumThreadWindows(GetCurrentThreadId(), Probe, 0);
}

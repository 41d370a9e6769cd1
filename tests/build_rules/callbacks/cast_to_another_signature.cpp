// The system's convention, but a parameter short: the cast hides it.
#include <windows.h>

namespace {

BOOL CALLBACK Probe(HWND) {
    return FALSE;
}

}  // namespace

void Enumerate() {
    EnumThreadWindows(GetCurrentThreadId(), reinterpret_cast<WNDENUMPROC>(Probe), 0);
}

// The compiler's own convention, cast to the system's: the system would pop
// arguments that the callee already popped.
#include <windows.h>

namespace {

BOOL Probe(HWND, LPARAM) {
    return FALSE;
}

}  // namespace

void Enumerate() {
    EnumThreadWindows(GetCurrentThreadId(), reinterpret_cast<WNDENUMPROC>(Probe), 0);
}

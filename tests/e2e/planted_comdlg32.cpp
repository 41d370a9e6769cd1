// A DLL named like the common dialogs' own, as an intruder could leave it in
// the writable folder beside quorvial.exe; the tests also plant it under the
// names of other libraries of the system. Should its code ever run as the
// common dialogs, the open dialog reports a cancel without showing.
#include <windows.h>

extern "C" __declspec(dllexport) BOOL WINAPI GetOpenFileNameW(void*) {
    return FALSE;
}

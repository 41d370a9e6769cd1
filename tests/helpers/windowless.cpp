// qv_windowless.exe: no window at all, not even a console; it only waits.
#include <windows.h>

#include "tests/helpers/helper_options.h"

namespace {

using NtTerminateProcessFunction = LONG(NTAPI*)(HANDLE process, LONG exitStatus);

// Under Wine, NtTerminateProcess with no handle ends every other thread and
// leaves the given status on the calling one too, and a later
// TerminateProcess with exit code 0 does not replace it. The process then
// ends when terminated, yet its exit code reads STILL_ACTIVE: to anyone
// polling the exit code it never stops.
void ReportStillActiveAfterTermination() {
    const auto terminate = reinterpret_cast<NtTerminateProcessFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtTerminateProcess")));
    if (terminate) terminate(nullptr, STILL_ACTIVE);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const HelperOptions options = ParseHelperOptions();
    if (options.reportStillActive) ReportStillActiveAfterTermination();
    SignalReady();
    Sleep(options.lifetimeMs);
    return 0;
}

// qv_windowless.exe: no window at all, not even a console; it only waits.
#include <windows.h>
// This needs <windows.h> before it.
#include <aclapi.h>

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

// An empty DACL that inherits nothing grants no access to anyone: other
// processes can no longer open this one. Handles that exist keep theirs, so
// the test that started it can still end it.
void DenyOpening() {
    ACL empty;
    if (!InitializeAcl(&empty, sizeof empty, ACL_REVISION)) return;
    SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT,
                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                    nullptr, &empty, nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const HelperOptions options = ParseHelperOptions();
    if (options.reportStillActive) ReportStillActiveAfterTermination();
    if (options.denyOpen) DenyOpening();
    SignalReady();
    Sleep(options.lifetimeMs);
    return 0;
}

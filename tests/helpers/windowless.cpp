// qv_windowless.exe: no window at all, not even a console; it only waits.
#include <windows.h>
// This needs <windows.h> before it.
#include <aclapi.h>

#include <vector>

#include "base/handle.h"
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

// A DACL that grants the user this process runs as only the rights allowed,
// and refuses the rights denied outright: Windows refuses any right not
// granted, while Wine lets SYNCHRONIZE through unless an entry denies it.
void GrantOwnUserOnly(ACCESS_MASK allowed, ACCESS_MASK denied) {
    HANDLE opened = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) return;
    const ScopedHandle token(opened);
    DWORD size = 0;
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    if (!GetTokenInformation(token.Get(), TokenUser, user.data(), size, &size)) return;
    const PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;

    std::vector<BYTE> acl(sizeof(ACL) + sizeof(ACCESS_DENIED_ACE) + sizeof(ACCESS_ALLOWED_ACE) +
                          2 * GetLengthSid(sid));
    const auto dacl = reinterpret_cast<ACL*>(acl.data());
    if (!InitializeAcl(dacl, static_cast<DWORD>(acl.size()), ACL_REVISION)) return;
    if (!AddAccessDeniedAce(dacl, ACL_REVISION, denied, sid)) return;
    if (!AddAccessAllowedAce(dacl, ACL_REVISION, allowed, sid)) return;
    SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT,
                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                    nullptr, dacl, nullptr);
}

// All access is refused from then on, while an open with exactly the rights
// to stop it still succeeds; one that asks for SYNCHRONIZE too fails here as
// it would on Windows.
void AllowOnlyStopping() {
    GrantOwnUserOnly(kStopOnlyAccess, SYNCHRONIZE);
}

// What a program run as administrator grants a plain one: it may be queried
// and waited for, never ended.
void RefuseStopping() {
    GrantOwnUserOnly(kQueryOnlyAccess, PROCESS_TERMINATE);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const HelperOptions options = ParseHelperOptions();
    if (options.reportStillActive) ReportStillActiveAfterTermination();
    if (options.denyOpen) DenyOpening();
    if (options.allowOnlyStopping) AllowOnlyStopping();
    if (options.refuseStopping) RefuseStopping();
    SignalReady();
    Sleep(options.lifetimeMs);
    return 0;
}

#include "base/startup.h"

Replaceable<FARPROC(const char*)> Kernel32Function([](const char* name) -> FARPROC {
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    return kernel32 ? GetProcAddress(kernel32, name) : nullptr;
});

Replaceable<BOOL(DWORD)> LoaderSetDefaultDllDirectories([](DWORD flags) -> BOOL {
    using Function = BOOL(WINAPI*)(DWORD);
    const auto set = reinterpret_cast<Function>(
        reinterpret_cast<void*>(Kernel32Function("SetDefaultDllDirectories")));
    if (!set) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return set(flags);
});

Replaceable<BOOL(LPCWSTR)> LoaderSetDllDirectory(SetDllDirectoryW);
Replaceable<HRESULT(LPVOID, DWORD)> StartupCoInitializeEx(CoInitializeEx);
Replaceable<void()> StartupCoUninitialize(CoUninitialize);

bool LoaderKnowsSearchFlags() {
    return Kernel32Function("AddDllDirectory") != nullptr;
}

ProcessSetup::ProcessSetup() {
    // A library named without a path is otherwise looked for in the
    // program's folder first, then in the working folder: whoever may write
    // there could have the program, the file dialog or the shell load code of
    // theirs. With the flags only the system directory is searched. Without
    // them (a Windows 7 that lacks the update) the program's folder cannot be
    // taken out of the search: an empty DLL directory takes out the working
    // folder, and the folder's own rights must keep the rest out. Windows
    // hands that one on to the programs this one starts: they still search
    // their own folders, but not the working folder they inherit.
    if (!LoaderKnowsSearchFlags() || !LoaderSetDefaultDllDirectories(kDllSearch)) {
        LoaderSetDllDirectory(L"");
    }
    // Without COM the shell can still start a program file, which is all
    // the watch starts; what would need COM is a shell extension, and a start
    // that needs one fails with its own code in the log. Nothing else of the
    // program uses COM, so a refusal here is no reason to stop watching.
    const HRESULT result = StartupCoInitializeEx(nullptr, kComModel);
    // S_FALSE: already entered on this thread, which still counts one more use.
    inApartment_ = SUCCEEDED(result);
}

ProcessSetup::~ProcessSetup() {
    if (inApartment_) StartupCoUninitialize();
}

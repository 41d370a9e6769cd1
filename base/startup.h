// What the program sets up for its whole process before anything else runs:
// where libraries named without a path may come from, and COM's apartment
// for the one thread. Also the one answer to whether this Windows' loader
// knows the search flags, which the file dialog's load goes by as well.
#pragma once

#include <windows.h>
// objbase.h needs the types of windows.h first.
#include <objbase.h>

#include "base/replaceable.h"

// A function of kernel32 by its name, or nullptr where this Windows lacks
// it (GetProcAddress). Tests stand in for an older kernel32.
extern Replaceable<FARPROC(const char* name)> Kernel32Function;
// SetDefaultDllDirectories, looked up through Kernel32Function: a static
// import of it would keep the program from loading on a Windows 7 without
// the update that brings it.
extern Replaceable<BOOL(DWORD flags)> LoaderSetDefaultDllDirectories;
extern Replaceable<BOOL(LPCWSTR directory)> LoaderSetDllDirectory;
extern Replaceable<HRESULT(LPVOID reserved, DWORD model)> StartupCoInitializeEx;
extern Replaceable<void()> StartupCoUninitialize;

// Whether the loader takes the LOAD_LIBRARY_SEARCH_ flags: Windows 8 and
// later, and Windows 7 with update KB2533623. Microsoft's documented test is
// that kernel32 exports AddDllDirectory, which came with them.
bool LoaderKnowsSearchFlags();

// Held for the program's whole run, made before anything else. A failure of
// either step leaves the program running: see startup_win.cpp.
class ProcessSetup {
public:
    // The flags every later load by name is restricted to where the loader
    // knows them: the system directory, nothing else.
    static constexpr DWORD kDllSearch = LOAD_LIBRARY_SEARCH_SYSTEM32;
    // A single-threaded apartment, as the shell asks of a thread that calls
    // ShellExecuteEx; no OLE 1 DDE window to answer broadcasts.
    static constexpr DWORD kComModel = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE;

    ProcessSetup();
    ~ProcessSetup();
    ProcessSetup(const ProcessSetup&) = delete;
    ProcessSetup& operator=(const ProcessSetup&) = delete;

    // Whether the apartment was entered (and is left when this goes).
    bool InApartment() const { return inApartment_; }

private:
    bool inApartment_ = false;
};

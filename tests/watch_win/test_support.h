// Real files for the tests of the Windows side: a fresh directory per test
// that takes the log and the settings file.
#pragma once

#include <windows.h>
// This needs <windows.h> before it.
#include <winternl.h>

#include <memory>
#include <set>
#include <string>

#include "tests/helpers/files.h"
#include "watch/processes_win.h"
#include "watch/settings.h"

// A directory of its own for one test, with the log and the settings file
// placed in it; everything is removed (and the names restored) at the end.
class TempFiles {
public:
    TempFiles() {
        char base[MAX_PATH] = {};
        GetTempPathA(sizeof base, base);
        static int counter = 0;
        directory_ = std::string(base) + "qv_" + std::to_string(GetCurrentProcessId()) + "_" +
                     std::to_string(++counter);
        CreateDirectoryA(directory_.c_str(), nullptr);
        savedIni_ = IniFileName;
        savedLog_ = LogFileName;
        IniFileName = WidePath(Path("quorvial.ini"));
        LogFileName = WidePath(Path("quorvial.log"));
    }
    ~TempFiles() {
        IniFileName = savedIni_;
        LogFileName = savedLog_;
        RemoveTree(directory_);
    }
    std::string Path(const std::string& name) const { return directory_ + "\\" + name; }
    std::string Log() const { return ReadFileBytes(LogFileName); }

private:
    std::string directory_;
    std::wstring savedIni_;
    std::wstring savedLog_;
};

// Another program's handle on the log while a line is written. The program
// opens the log sharing reading only, so a viewer that only reads lets the
// line in; one that may write keeps it out, even when it shares everything:
// two writers at the end of one file would interleave their lines.
struct LogHolder {
    const char* name;
    DWORD access;
    DWORD share;
    bool lineKept;
};
inline constexpr LogHolder kLogHolders[] = {
    {"a viewer that shares reading and writing", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
     true},
    {"a writer that shares reading and writing", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
     false},
    {"a viewer that also opened it for writing", GENERIC_READ | GENERIC_WRITE,
     FILE_SHARE_READ | FILE_SHARE_WRITE, false},
};

// The log held open as holder holds it, created when missing, until the
// result goes; INVALID_HANDLE_VALUE when it could not be opened.
inline std::shared_ptr<void> HoldLog(const LogHolder& holder) {
    const HANDLE file = CreateFileW(LogFileName.c_str(), holder.access, holder.share, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return std::shared_ptr<void>(file, [](HANDLE h) {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    });
}

// Wine has one session only. While this lives, the lookups see the processes
// placed here in another session; every other process keeps its real one.
class SessionScene {
public:
    void PlaceInAnotherSession(DWORD processId) { elsewhere_.insert(processId); }

private:
    // The system's own list, with the placed processes one session further.
    LONG Query(void* buffer, ULONG size, ULONG* needed) const {
        const LONG status = ProcessListQuery.Real(buffer, size, needed);
        if (status < 0) return status;
        auto* bytes = static_cast<unsigned char*>(buffer);
        for (std::size_t offset = 0;;) {
            auto* record = reinterpret_cast<SYSTEM_PROCESS_INFORMATION*>(bytes + offset);
            const auto id =
                static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(record->UniqueProcessId));
            if (elsewhere_.count(id) != 0) ++record->SessionId;
            if (record->NextEntryOffset == 0) return status;
            offset += record->NextEntryOffset;
        }
    }

    std::set<DWORD> elsewhere_;
    decltype(ProcessListQuery)::Scope query_ = ProcessListQuery.Replace(
        [this](void* buffer, ULONG size, ULONG* needed) { return Query(buffer, size, needed); });
};

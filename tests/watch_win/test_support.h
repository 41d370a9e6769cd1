// Real files for the tests of the Windows side: a fresh directory per test
// that takes the log and the settings file.
#pragma once

#include <windows.h>

#include <map>
#include <optional>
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

// Wine has one session only. While this lives, the lookups see the processes
// placed here in another session, or cannot read their session at all; every
// other process keeps its real one.
class SessionScene {
public:
    SessionScene() { ProcessSessionLookup = Lookup; }
    ~SessionScene() {
        ProcessSessionLookup = ProcessIdToSessionId;
        Places().clear();
    }
    SessionScene(const SessionScene&) = delete;
    SessionScene& operator=(const SessionScene&) = delete;

    void PlaceInAnotherSession(DWORD processId) {
        DWORD own = 0;
        ProcessIdToSessionId(GetCurrentProcessId(), &own);
        Places()[processId] = own + 1;
    }
    void MakeUnreadable(DWORD processId) { Places()[processId] = std::nullopt; }

private:
    // The lookup is a plain function, so the placements live here.
    static std::map<DWORD, std::optional<DWORD>>& Places() {
        static std::map<DWORD, std::optional<DWORD>> places;
        return places;
    }
    static BOOL WINAPI Lookup(DWORD processId, DWORD* sessionId) {
        const auto place = Places().find(processId);
        if (place == Places().end()) return ProcessIdToSessionId(processId, sessionId);
        if (!place->second) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        *sessionId = *place->second;
        return TRUE;
    }
};

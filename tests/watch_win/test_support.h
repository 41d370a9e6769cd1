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
    void PlaceInAnotherSession(DWORD processId) {
        DWORD own = 0;
        ProcessSessionLookup.Real(GetCurrentProcessId(), &own);
        places_[processId] = own + 1;
    }
    void MakeUnreadable(DWORD processId) { places_[processId] = std::nullopt; }

private:
    BOOL Lookup(DWORD processId, DWORD* sessionId) const {
        const auto place = places_.find(processId);
        if (place == places_.end()) return ProcessSessionLookup.Real(processId, sessionId);
        if (!place->second) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        *sessionId = *place->second;
        return TRUE;
    }

    std::map<DWORD, std::optional<DWORD>> places_;
    decltype(ProcessSessionLookup)::Scope lookup_ = ProcessSessionLookup.Replace(
        [this](DWORD processId, DWORD* sessionId) { return Lookup(processId, sessionId); });
};

// Real files for the tests of the Windows side: a fresh directory per test
// that takes the log and the settings file.
#pragma once

#include <windows.h>

#include <string>

#include "tests/helpers/files.h"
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

// Real files for the tests of the Windows side: a fresh directory per test
// that takes the log and the settings file.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "watch/settings.h"

// Reads a whole file as bytes; empty when it cannot be opened.
inline std::string ReadFileBytes(const std::string& path) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    CloseHandle(file);
    return bytes;
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

inline bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Removes a directory with everything in it, read-only files included.
inline void RemoveTree(const std::string& directory) {
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((directory + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            const std::string path = directory + "\\" + name;
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(directory.c_str());
}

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
        IniFileName = Path("quorvial.ini");
        LogFileName = Path("quorvial.log");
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
    std::string savedIni_;
    std::string savedLog_;
};

// The lines of a log, each with its CR LF.
inline std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        end = end == std::string::npos ? bytes.size() : end + 2;
        lines.push_back(bytes.substr(start, end - start));
        start = end;
    }
    return lines;
}

// The message part of a log line: what follows " **** ", without CR LF.
inline std::string MessageOf(const std::string& line) {
    const std::size_t separator = line.find(" **** ");
    if (separator == std::string::npos) return {};
    std::string message = line.substr(separator + 6);
    if (message.size() >= 2 && message.compare(message.size() - 2, 2, "\r\n") == 0) {
        message.resize(message.size() - 2);
    }
    return message;
}

// Real files for tests and tools: reading and writing them whole, removing
// a folder, and taking the log file's lines apart.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Each takes a path as ANSI text or, for a folder whose name the code page
// cannot spell, as wide text; the ANSI forms go through the wide ones.
inline std::wstring WidePath(const std::string& path) {
    const int size = static_cast<int>(path.size());
    std::wstring wide(path.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_ACP, 0, path.data(), size, wide.data(), size)));
    return wide;
}

// Reads a whole file as bytes; empty when it cannot be opened.
inline std::string ReadFileBytes(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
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
inline std::string ReadFileBytes(const std::string& path) {
    return ReadFileBytes(WidePath(path));
}

// Replaces the file's contents; false when it cannot be written whole.
inline bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}
inline bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    return WriteFileBytes(WidePath(path), bytes);
}

inline bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
inline bool FileExists(const std::string& path) {
    return FileExists(WidePath(path));
}

// Removes a directory with everything in it, read-only files included.
inline void RemoveTree(const std::wstring& directory) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = directory + L"\\" + name;
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(directory.c_str());
}
inline void RemoveTree(const std::string& directory) {
    RemoveTree(WidePath(directory));
}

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

// The messages of all lines of a log, in order.
inline std::vector<std::string> MessagesOf(const std::string& bytes) {
    std::vector<std::string> messages;
    for (const std::string& line : Lines(bytes)) messages.push_back(MessageOf(line));
    return messages;
}

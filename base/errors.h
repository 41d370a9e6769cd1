// The errors an operator can see. Everything else that fails is a return
// value or silence; these travel as exceptions to the application's error box:
// the interval text that does not convert, the settings file that cannot be
// written, and the platform out of resources (a window or a timer that the
// program cannot do without and that the system refuses).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // message is the ANSI text of what(); wideMessage says the same where
    // the ANSI code page cannot spell all of it (a path in another script).
    Exception(const std::string& message, std::wstring wideMessage)
        : std::runtime_error(message), wideMessage_(std::move(wideMessage)) {}

    // Empty when what() says it all.
    const std::wstring& WideMessage() const { return wideMessage_; }

private:
    std::wstring wideMessage_;
};

// The interval text did not convert.
class EConvertError : public Exception {
public:
    explicit EConvertError(std::string_view text);
};

// A settings key could not be written.
class EIniFileException : public Exception {
public:
    explicit EIniFileException(std::string_view fileName);
    // The file's name as the ANSI code page spells it, and as it is.
    EIniFileException(std::string_view ansiFileName, std::wstring_view fileName);
};

// What the system refused to the program that it cannot work without: a
// window (the application's, a form's, a control's, a timer's, a hidden
// one) or a timer. It stops the object that asked for it, and the creation
// of a form with it, so that the program stops with the error shown instead
// of running on without what it needs.
class ESystemRefused : public Exception {
public:
    explicit ESystemRefused(const std::string& message) : Exception(message) {}
};

// The text shown in the error box: the message, with a '.' appended when it
// is not empty and its last character sorts after '.'.
std::string MessageForDisplay(std::string_view message);
std::wstring MessageForDisplay(std::wstring_view message);

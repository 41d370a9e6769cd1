// What the watch may start without somebody there to answer: pure rules over
// the path and the program's manifest, so they are tested natively.
#pragma once

#include <string_view>

// Whether a process could ever bear the path's image name, which is how a
// check tells that it runs: only a program file that Windows starts as
// itself. The shell completes a name without an extension, runs a batch file
// in cmd.exe, opens a shortcut's target and a document in its program: none
// of those processes bears the configured name, so every check would start
// one more copy.
bool NamesAProgramFile(std::string_view path);

// The level of rights that a program's manifest asks Windows for.
enum class ExecutionLevel { kAsInvoker, kHighestAvailable, kRequireAdministrator };

// The requestedExecutionLevel of a manifest's text; a manifest without one,
// or with one that cannot be read, runs the program as its invoker.
ExecutionLevel RequestedExecutionLevel(std::string_view manifest);

// The rights that the starting program holds.
enum class StarterRights {
    kElevated,              // run as administrator, or UAC is off
    kLimitedAdministrator,  // an administrator's filtered token (UAC's Admin Approval Mode)
    kStandardUser,
};

// Whether Windows would show UAC's prompt for such a start, and hold the
// start until somebody answers it.
bool StartAsksForConsent(ExecutionLevel level, StarterRights rights);

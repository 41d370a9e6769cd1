// Command-line options shared by the helper programs. Every helper ends by
// itself after --lifetime seconds, so a failed test leaves nothing behind.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/helpers/launch.h"

// A helper built to hang by itself (one that is started without arguments)
// defines this to its --hang-after default.
#ifndef QV_HELPER_HANG_AFTER_MS
#define QV_HELPER_HANG_AFTER_MS 0
#endif

struct HelperOptions {
    unsigned lifetimeMs = kDefaultHelperLifetimeS * 1000u;
    unsigned hangAfterMs = QV_HELPER_HANG_AFTER_MS;  // 0: only on kHangMessage
    LRESULT nullAnswer = 0;                          // what the window answers to WM_NULL
    unsigned busyOnNullMs = 0;  // how long the window is busy before it answers WM_NULL
    bool reportStillActive = false;
    bool denyOpen = false;
    bool allowOnlyStopping = false;
    bool refuseStopping = false;
};

inline HelperOptions ParseHelperOptions() {
    HelperOptions options;
    for (int i = 1; i + 1 < __argc; ++i) {
        const char* name = __argv[i];
        const unsigned long value = std::strtoul(__argv[i + 1], nullptr, 10);
        if (std::strcmp(name, "--lifetime") == 0) {
            options.lifetimeMs = static_cast<unsigned>(value) * 1000u;
        } else if (std::strcmp(name, "--hang-after") == 0) {
            options.hangAfterMs = static_cast<unsigned>(value);
        } else if (std::strcmp(name, "--null-answer") == 0) {
            options.nullAnswer = static_cast<LRESULT>(value);
        } else if (std::strcmp(name, "--busy-on-null") == 0) {
            options.busyOnNullMs = static_cast<unsigned>(value);
        } else {
            continue;
        }
        ++i;
    }
    for (int i = 1; i < __argc; ++i) {
        if (std::strcmp(__argv[i], "--report-still-active") == 0) options.reportStillActive = true;
        if (std::strcmp(__argv[i], "--deny-open") == 0) options.denyOpen = true;
        if (std::strcmp(__argv[i], "--allow-only-stopping") == 0) options.allowOnlyStopping = true;
        if (std::strcmp(__argv[i], "--refuse-stopping") == 0) options.refuseStopping = true;
    }
    return options;
}

inline void SignalEvent(const std::string& name) {
    const HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, name.c_str());
    if (!event) return;  // nobody waits
    SetEvent(event);
    CloseHandle(event);
}

// Tells a test that started this helper suspended that it is set up.
inline void SignalReady() {
    SignalEvent(HelperReadyEventName(GetCurrentProcessId()));
}

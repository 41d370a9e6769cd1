// A program with tray icons, for tests that need processes of their own:
//   tray_helper loaded NAME STEP...   each STEP: "r" a new component that
//                                     Loaded checks, "d" the same in design
//                                     mode, "again" Loaded on the last one
//   tray_helper hold NAME EVENT MS    one checked component, kept until the
//                                     named event is set
//   tray_helper click LOG MS          an active icon; appends its events to
//                                     LOG and ends at the first double click
//   tray_helper deny NAME MS          holds a marker of NAME that grants no
//                                     one any access, as an elevated instance's
//                                     does to a plain one, for MS; sets the
//                                     helpers' ready event once it holds it
// Exit codes: kSurvived when every step ran, kTimedOut when a wait ran out,
// kBadArguments; a single-instance check that ends the process gives 0.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gui/application.h"
#include "tests/helpers/launch.h"
#include "ui/Trayicon.h"

namespace {

constexpr int kSurvived = 7;
constexpr int kTimedOut = 8;
constexpr int kBadArguments = 9;

// Pumps messages until done() holds or timeoutMs passed; true when done.
template <typename Done>
bool PumpUntil(Done done, DWORD timeoutMs, HANDLE event = nullptr) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (!done()) {
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return false;
        const DWORD count = event ? 1 : 0;
        MsgWaitForMultipleObjects(count, &event, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        Application->ProcessMessages();
    }
    return true;
}

int Loaded(const std::string& name, int count, char** steps) {
    std::vector<std::unique_ptr<TTrayIcon>> icons;
    for (int i = 0; i < count; ++i) {
        const std::string step = steps[i];
        if (step == "r" || step == "d") {
            icons.push_back(std::make_unique<TTrayIcon>(nullptr));
            icons.back()->SetDesigning(step == "d");
            icons.back()->IDMessage = name;
        } else if (step != "again" || icons.empty()) {
            return kBadArguments;
        }
        icons.back()->Loaded();
    }
    return kSurvived;
}

int Hold(const std::string& name, const char* eventName, DWORD timeoutMs) {
    const ScopedHandle stop(OpenEventA(SYNCHRONIZE, FALSE, eventName));
    if (!stop) return kBadArguments;
    TTrayIcon icon(nullptr);
    icon.IDMessage = name;
    icon.Loaded();
    const bool stopped = PumpUntil(
        [&] { return WaitForSingleObject(stop.Get(), 0) == WAIT_OBJECT_0; }, timeoutMs, stop.Get());
    return stopped ? kSurvived : kTimedOut;
}

int Deny(const std::string& name, DWORD timeoutMs) {
    // An empty DACL grants nothing (a missing one would grant everything).
    ACL emptyAcl;
    SECURITY_DESCRIPTOR descriptor;
    if (!InitializeAcl(&emptyAcl, sizeof emptyAcl, ACL_REVISION) ||
        !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, &emptyAcl, FALSE)) {
        return kBadArguments;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
    const ScopedHandle marker(CreateFileMappingA(INVALID_HANDLE_VALUE, &attributes, PAGE_READONLY,
                                                 0, kInstanceMarkerSize, name.c_str()));
    if (!marker) return kBadArguments;
    const ScopedHandle ready(
        OpenEventA(EVENT_MODIFY_STATE, FALSE, HelperReadyEventName(GetCurrentProcessId()).c_str()));
    if (ready) SetEvent(ready.Get());
    Sleep(timeoutMs);
    return kSurvived;
}

void Append(const char* path, const char* line) {
    if (FILE* file = std::fopen(path, "ab")) {  // binary: plain \n lines for the script
        std::fprintf(file, "%s\n", line);
        std::fclose(file);
    }
}

int Click(const char* log, DWORD timeoutMs) {
    TIcon picture;
    picture.SetHandle(CopyIcon(LoadIconA(nullptr, IDI_APPLICATION)));
    TTrayIcon icon(nullptr);
    icon.SetIcon(&picture);
    icon.SetToolTip("Quorvial tray test");
    bool doubleClicked = false;
    icon.OnClick = [&](TComponent*) { Append(log, "Click"); };
    icon.OnDblClick = [&](TComponent*) {
        Append(log, "DblClick");
        doubleClicked = true;
    };
    icon.SetActive(true);
    Append(log, "Ready");
    return PumpUntil([&] { return doubleClicked; }, timeoutMs) ? 0 : kTimedOut;
}

}  // namespace

int main(int argc, char** argv) {
    TApplication application;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "loaded" && argc >= 3) return Loaded(argv[2], argc - 3, argv + 3);
    if (mode == "hold" && argc == 5)
        return Hold(argv[2], argv[3], std::strtoul(argv[4], nullptr, 10));
    if (mode == "deny" && argc == 4) return Deny(argv[2], std::strtoul(argv[3], nullptr, 10));
    if (mode == "click" && argc == 4) return Click(argv[2], std::strtoul(argv[3], nullptr, 10));
    return kBadArguments;
}

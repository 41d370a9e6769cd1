#include "base/startup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A Windows as the start-up sees it, and what the start-up asked of it.
struct StandInSystem {
    bool searchFlags = true;  // kernel32 exports AddDllDirectory
    BOOL defaultDirectoriesAnswer = TRUE;
    HRESULT comAnswer = S_OK;
    std::vector<std::string> calls;
};
StandInSystem g_system;

class ProcessSetupTest : public ::testing::Test {
protected:
    void SetUp() override { g_system = {}; }

    decltype(Kernel32Function)::Scope kernel32_ =
        Kernel32Function.Replace([](const char* name) -> FARPROC {
            if (!g_system.searchFlags && strcmp(name, "AddDllDirectory") == 0) return nullptr;
            return Kernel32Function.Real(name);
        });
    decltype(LoaderSetDefaultDllDirectories)::Scope defaultDirectories_ =
        LoaderSetDefaultDllDirectories.Replace([](DWORD flags) {
            g_system.calls.push_back("SetDefaultDllDirectories " + std::to_string(flags));
            return g_system.defaultDirectoriesAnswer;
        });
    decltype(LoaderSetDllDirectory)::Scope dllDirectory_ =
        LoaderSetDllDirectory.Replace([](LPCWSTR directory) {
            g_system.calls.push_back(std::string("SetDllDirectory ") +
                                     (directory && !*directory ? "empty" : "other"));
            return TRUE;
        });
};

}  // namespace

TEST_F(ProcessSetupTest, RestrictsTheLibrarySearchByWhatTheLoaderKnowsAndEntersTheApartment) {
    const std::string restrict =
        "SetDefaultDllDirectories " + std::to_string(LOAD_LIBRARY_SEARCH_SYSTEM32);
    const std::string enter =
        "CoInitializeEx " + std::to_string(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const struct {
        const char* name;
        bool searchFlags;
        BOOL defaultDirectoriesAnswer;
        HRESULT comAnswer;
        std::vector<std::string> calls;  // the setup's, then its end's
    } cases[] = {
        {"Windows 8 or later", true, TRUE, S_OK, {restrict, enter, "CoUninitialize"}},
        // As on a Windows 7 without update KB2533623: the working folder at least goes.
        {"no search flags", false, TRUE, S_OK, {"SetDllDirectory empty", enter, "CoUninitialize"}},
        {"the flags refused",
         true,
         FALSE,
         S_OK,
         {restrict, "SetDllDirectory empty", enter, "CoUninitialize"}},
        // Entered before on this thread: one more use, left again at the end.
        {"the apartment there already", true, TRUE, S_FALSE, {restrict, enter, "CoUninitialize"}},
        // Refused: nothing to leave, and the program runs on.
        {"another apartment there already", true, TRUE, RPC_E_CHANGED_MODE, {restrict, enter}},
        {"COM out of memory", true, TRUE, E_OUTOFMEMORY, {restrict, enter}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_system.searchFlags = c.searchFlags;
        g_system.defaultDirectoriesAnswer = c.defaultDirectoriesAnswer;
        g_system.comAnswer = c.comAnswer;
        g_system.calls.clear();
        EXPECT_EQ(LoaderKnowsSearchFlags(), c.searchFlags);
        {
            const auto enterScope = StartupCoInitializeEx.Replace([](LPVOID reserved, DWORD model) {
                g_system.calls.push_back(std::string("CoInitializeEx") +
                                         (reserved ? " reserved " : " ") + std::to_string(model));
                return g_system.comAnswer;
            });
            const auto leaveScope =
                StartupCoUninitialize.Replace([] { g_system.calls.push_back("CoUninitialize"); });
            const ProcessSetup setup;
            EXPECT_EQ(setup.InApartment(), SUCCEEDED(c.comAnswer));
        }
        EXPECT_EQ(g_system.calls, c.calls);
    }
}

// The loader's calls stand in as above; COM is the system's own.
TEST_F(ProcessSetupTest, TheThreadIsASingleThreadedApartmentWhileTheSetupLives) {
    {
        const ProcessSetup setup;
        ASSERT_TRUE(setup.InApartment());
        // The thread's apartment is fixed: a call for another kind is refused.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        // The same kind counts one more use.
        EXPECT_EQ(CoInitializeEx(nullptr, ProcessSetup::kComModel), S_FALSE);
        CoUninitialize();
    }
    // Left: the thread may take any apartment again.
    const HRESULT again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    EXPECT_EQ(again, S_OK);
    if (SUCCEEDED(again)) CoUninitialize();
}

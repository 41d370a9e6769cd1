// The real quorvial.exe started while another instance holds the marker in a
// way that refuses it any access, as an elevated instance does to a plain one
// started from the Startup folder.
#include <gtest/gtest.h>

#include "tests/e2e/quorvial_process.h"
#include "tests/helpers/files.h"
#include "tests/helpers/launch.h"
#include "ui/testu.h"

namespace {

constexpr DWORD kHolderLifetimeMs = 120000;
constexpr DWORD kExitTimeoutMs = 30000;

TEST(SecondInstance, EndsQuietlyWhenTheMarkerRefusesItAccess) {
    const ChildProcess holder(
        HelperPath("tray_helper.exe"),
        std::string("deny ") + kInstanceName + " " + std::to_string(kHolderLifetimeMs));
    ASSERT_TRUE(holder.Ready()) << holder.Failure();

    Sandbox sandbox;
    sandbox.WriteSettings(HelperPath(kHealthyHelper), "", "10");
    QuorvialProcess quorvial(sandbox);
    ASSERT_TRUE(quorvial.Started());
    bool shown = false;
    WaitFor(
        [&] {
            const HWND main = quorvial.MainWindow();
            const HWND application = quorvial.ApplicationWindow();
            shown = shown || (main && IsWindowVisible(main)) ||
                    (application && IsWindowVisible(application));
            return !quorvial.Running();
        },
        kExitTimeoutMs, 5);
    DWORD exitCode = 1;
    ASSERT_TRUE(quorvial.WaitForExit(0, &exitCode)) << "it runs as if it were alone";
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(FileExists(sandbox.Log())) << "it watched nothing";
    EXPECT_TRUE(ProcessesNamed(kHealthyHelper).empty());
    EXPECT_TRUE(holder.Running());
}

}  // namespace

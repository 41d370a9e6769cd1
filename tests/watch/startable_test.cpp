#include "watch/startable.h"

#include <gtest/gtest.h>

#include <string>

TEST(NamesAProgramFile, OnlyAProgramFileCanBeTheNameOfTheProcessItStarts) {
    const struct {
        const char* path;
        bool program;
    } cases[] = {
        {"C:\\Apps\\Tool.exe", true},
        {"C:\\Apps\\TOOL.EXE", true},
        {"c:\\apps\\tool.Exe", true},
        {" \tC:\\Apps\\Tool.exe \r\n", true},
        {"Tool.exe", true},
        {"D:Tool.exe", true},
        {"\\\\server\\share\\Tool.exe", true},
        // The shell completes it to Tool.exe, whose process bears that name.
        {"C:\\Apps\\Tool", false},
        // cmd.exe runs it, and ends when it does.
        {"C:\\Apps\\start.bat", false},
        {"C:\\Apps\\START.CMD", false},
        // The shell starts its target.
        {"C:\\Users\\kiosk\\Desktop\\Tool.lnk", false},
        // Opened in the program associated with it.
        {"C:\\Data\\report.txt", false},
        {"C:\\Data\\Tool.exe.txt", false},
        {"C:\\Apps\\Tool.exe\\", false},
        {"C:\\Apps\\.exe", false},
        {"C:\\Apps\\Tool.ex", false},
        {"C:\\Apps\\Tool.exe ", true},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(NamesAProgramFile(c.path), c.program) << c.path;
}

TEST(RequestedExecutionLevel, IsReadFromTheManifestsTrustInfo) {
    using L = ExecutionLevel;
    const auto trust = [](const std::string& element) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">"
               "<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\"><security>"
               "<requestedPrivileges>" +
               element + "</requestedPrivileges></security></trustInfo></assembly>";
    };
    const struct {
        const char* name;
        std::string manifest;
        ExecutionLevel level;
    } cases[] = {
        {"as invoker", trust("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
         L::kAsInvoker},
        {"administrator",
         trust("<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>"),
         L::kRequireAdministrator},
        {"highest available", trust("<requestedExecutionLevel level='highestAvailable'/>"),
         L::kHighestAvailable},
        {"attributes in another order, blanks around =",
         trust(
             "<requestedExecutionLevel\r\n uiAccess=\"false\"\r\n level = \"requireAdministrator\">"
             "</requestedExecutionLevel>"),
         L::kRequireAdministrator},
        {"a namespace prefix",
         trust("<ms_asmv3:requestedExecutionLevel level=\"requireAdministrator\"/>"),
         L::kRequireAdministrator},
        {"no execution level", trust(""), L::kAsInvoker},
        {"no manifest", "", L::kAsInvoker},
        {"another attribute that ends in level",
         trust("<requestedExecutionLevel xlevel=\"requireAdministrator\" level=\"asInvoker\"/>"),
         L::kAsInvoker},
        {"the name inside a comment's text only",
         "<!-- requestedExecutionLevel level=\"requireAdministrator\" -->", L::kAsInvoker},
        {"a tag cut short", "<requestedExecutionLevel level=\"requireAdministrator", L::kAsInvoker},
    };
    for (const auto& c : cases) EXPECT_EQ(RequestedExecutionLevel(c.manifest), c.level) << c.name;
}

TEST(StartAsksForConsent, WhereTheStarterLacksTheRightsTheProgramAsksFor) {
    using L = ExecutionLevel;
    using R = StarterRights;
    const struct {
        ExecutionLevel level;
        StarterRights rights;
        bool asks;
    } cases[] = {
        {L::kAsInvoker, R::kElevated, false},
        {L::kAsInvoker, R::kLimitedAdministrator, false},
        {L::kAsInvoker, R::kStandardUser, false},
        {L::kHighestAvailable, R::kElevated, false},
        {L::kHighestAvailable, R::kLimitedAdministrator, true},
        {L::kHighestAvailable, R::kStandardUser, false},
        {L::kRequireAdministrator, R::kElevated, false},
        {L::kRequireAdministrator, R::kLimitedAdministrator, true},
        {L::kRequireAdministrator, R::kStandardUser, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StartAsksForConsent(c.level, c.rights), c.asks)
            << static_cast<int>(c.level) << " " << static_cast<int>(c.rights);
    }
}

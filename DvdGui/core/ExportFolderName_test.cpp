#include "DvdGui/core/ExportFolderName.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(ExportFolderName, TitlesBecomeNamesAFileSystemHolds)
{
    const struct
    {
        const char* title;
        const char* name;
    } cases[] = {
        {"project1", "project1"},
        {"a.kxp", "a.kxp"},
        {"What? A \"disc\": 1/2 <cut>|*", "What_ A _disc__ 1_2 _cut___"},
        {"C:\\discs\\b.kxp", "C__discs_b.kxp"},
        {"tab\there", "tab_here"},
        {"ends with dots...", "ends with dots"},
        {"  spaced  ", "spaced"},
        {"", "project"},
        {". .", "project"},
        {"CON", "CON_"},
        {"nul.kxp", "nul.kxp_"},
        {"com7", "com7_"},
        {"COM0", "COM0"},
        {"CONSOLE", "CONSOLE"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(MakeExportFolderName(c.title, nullptr), c.name) << c.title;
}

TEST(ExportFolderName, ATakenNameIsNumberedFromTwo)
{
    std::set<std::string> taken = {"project1", "project1 (2)", "x"};
    const auto isTaken = [&](const CString& name) { return taken.count(static_cast<const char*>(name)) != 0; };
    EXPECT_STREQ(MakeExportFolderName("project1", isTaken), "project1 (3)");
    EXPECT_STREQ(MakeExportFolderName("x.", isTaken), "x (2)");
    EXPECT_STREQ(MakeExportFolderName("y", isTaken), "y");
}

// Two projects of one title in one Export All: the second folder made
// counts as taken for the next name.
TEST(ExportFolderName, NamesGivenInOneRunDoNotCollide)
{
    std::set<std::string> made;
    const auto isTaken = [&](const CString& name) { return made.count(static_cast<const char*>(name)) != 0; };
    for (int i = 0; i < 3; ++i)
        made.insert(static_cast<const char*>(MakeExportFolderName("disc", isTaken)));
    EXPECT_EQ(made, (std::set<std::string>{"disc", "disc (2)", "disc (3)"}));
}

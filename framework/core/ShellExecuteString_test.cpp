// The shell's open commands read from its DDE execute strings, and strings
// that are no open command refused whole.
#include "framework/core/ShellExecuteString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Converts the array to std::vector so EXPECT_EQ can compare whole lists and print them.
std::vector<std::string> Paths(const CStringArray& paths)
{
    std::vector<std::string> result;
    for (INT_PTR i = 0; i < paths.GetSize(); ++i)
        result.push_back(static_cast<LPCSTR>(paths[i]));
    return result;
}

TEST(ShellExecuteString, OpenCommandsGiveTheirPaths)
{
    // The cases cover a quoted path with a space, blanks and upper case, a plain path, doubled
    // quotes, brackets inside quotes, and two commands in a row.
    const struct
    {
        const char* command;
        std::vector<std::string> paths;
    } cases[] = {
        {"[open(\"C:\\discs\\a b.kxp\")]", {"C:\\discs\\a b.kxp"}},
        {" [ OPEN ( \"Z:\\x.kxp\" ) ] ", {"Z:\\x.kxp"}},
        {"[open(C:\\plain.kxp)]", {"C:\\plain.kxp"}},
        {"[open(\"C:\\say \"\"hi\"\".kxp\")]", {"C:\\say \"hi\".kxp"}},
        {"[open(\"C:\\(1)[2].kxp\")]", {"C:\\(1)[2].kxp"}},
        {"[open(\"C:\\a.kxp\")][open(\"D:\\VIDEO_TS\")]", {"C:\\a.kxp", "D:\\VIDEO_TS"}},
    };
    for (const auto& c : cases)
    {
        CStringArray paths;
        EXPECT_TRUE(ParseShellOpenCommands(c.command, paths)) << c.command;
        EXPECT_EQ(Paths(paths), c.paths) << c.command;
    }
}

TEST(ShellExecuteString, AnythingElseIsRefusedWhole)
{
    // The cases cover blank input, missing brackets or parentheses, other or lengthened opcodes,
    // empty or unterminated parameters, two parameters, trailing text, and a valid command
    // followed by an invalid one.
    const char* const refused[] = {
        "",
        "   ",
        "open(\"C:\\a.kxp\")",
        "[print(\"C:\\a.kxp\")]",
        "[opened(\"C:\\a.kxp\")]",
        "[open]",
        "[open()]",
        "[open(\"\")]",
        "[open(\"C:\\a.kxp\"",
        "[open(\"C:\\a.kxp)]",
        "[open(\"C:\\a.kxp\",\"C:\\b.kxp\")]",
        "[open(\"C:\\a.kxp\")]x",
        "[open(\"C:\\a.kxp\")][close()]",
    };
    for (const char* command : refused)
    {
        CStringArray paths;
        // The leftover entry checks that a refusal also clears what the array held before.
        paths.Add("left over");
        EXPECT_FALSE(ParseShellOpenCommands(command, paths)) << command;
        EXPECT_EQ(paths.GetSize(), 0) << command;
    }
    CStringArray paths;
    // A null string counts as empty and is refused.
    EXPECT_FALSE(ParseShellOpenCommands(nullptr, paths));
}

} // namespace

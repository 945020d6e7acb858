/*
 * Tests the navigation command model against four sources of 8-byte commands: a text table of
 * commands compiled by dvdauthor, the commands and buttons of fixture discs as libdvdread dumps
 * them, hand-written hex strings, and a sweep of random values. The helpers at the top turn bytes
 * into lowercase hex and a decoded command into one line of editor-style text, so each case
 * compares two strings. Round trips go through CNavCommand::FromBytes and Encode, and most cases
 * also check the decode flag. The later groups cover the instruction catalogue, the allowed-code
 * lists, system set kinds, operator tables, register masks and the raw-command helpers.
 */
#include "DVD/source/NavCommand.h"

#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

typedef std::vector<BYTE> Bytes;

// Reads two hex digits per byte from the left; a trailing odd digit is ignored, so "2001a" gives
// {0x20, 0x01}. A pair that is not hex makes std::stoul throw.
Bytes FromHex(const std::string& hex)
{
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back((BYTE)std::stoul(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Always reads NAV_COMMAND_SIZE bytes from p and writes each as two lowercase digits, which is the
// form every expected string in this file uses.
std::string ToHex(const BYTE* p)
{
    std::string s;
    char b[3];
    for (int i = 0; i < NAV_COMMAND_SIZE; i++)
    {
        // The buffer holds two digits and the terminator, the exact size "%02x" needs for one
        // byte.
        snprintf(b, sizeof(b), "%02x", p[i]);
        s += b;
    }
    return s;
}

// Decodes for DVDDOMAIN_ANY and encodes the result back, so a command that survives both steps
// returns the same text it was given. pbDecoded is passed straight through to FromBytes.
std::string Reencode(const std::string& hex, bool* pbDecoded = nullptr)
{
    const Bytes in = FromHex(hex);
    BYTE out[NAV_COMMAND_SIZE];
    CNavCommand::FromBytes(DVDDOMAIN_ANY, in.data(), pbDecoded).Encode(out);
    return ToHex(out);
}

// A command as the editor would show it: type, compare and set texts, the
// system set's kind and values, then the instruction with the parameters its
// catalogue row counts.
std::string Describe(const CNavCommand& command)
{
    // The type comes first as a number; the compare text carries its own trailing space, so no
    // separator is added after it.
    std::string s = std::to_string(command.GetType()) + " ";
    s += command.GetCompare().GetText().GetText();
    // Only a present set is shown. Its text has no trailing space, so one is added here. For
    // example "4 R[0] = 5 | " is the type, an empty compare, the set, the separator and an empty
    // instruction name.
    if (command.GetSet().IsPresent())
        s += std::string(command.GetSet().GetText().GetText()) + " ";
    // All three system set values are printed whatever the kind, and "i" marks the immediate form,
    // for example "sys6i(2048,0,0)".
    if (command.GetType() == NAV_TYPE_SYSTEM_SET)
    {
        const CNavSystemSet& sys = command.GetSystemSet();
        s += "sys" + std::to_string(sys.GetKind()) + (sys.IsImmediate() ? "i" : "") + "(" +
             std::to_string(sys.GetValue(0)) + "," + std::to_string(sys.GetValue(1)) + "," +
             std::to_string(sys.GetValue(2)) + ") ";
    }
    const CNavInstruction& instruction = command.GetInstruction();
    s += "| ";
    s += instruction.GetInstructionName();
    // The parameter count comes from the catalogue row, not from the instruction. A row with
    // nParams 0, such as the title menu jump, shows no list even where it names a parameter.
    const int nParams = GetInstructionInfo(instruction.GetCode()).nParams;
    for (int i = 0; i < nParams; i++)
        s += (i ? "," : "(") + std::to_string(instruction.GetParam(i)) + (i + 1 == nParams ? ")" : "");
    return s;
}

// ---- Commands compiled by dvdauthor --------------------------------------------------

struct CompiledCommand
{
    // The fixture's domain words; DomainOf also accepts "fp".
    std::string domain; // vmgm, vtsm, title
    std::string kind;   // pre, post, cell
    int index;
    std::string hex;
    std::string statement;
};

// Each line of the table holds, in order: domain, PGC number, kind, command index, the command's
// hex bytes and the statement text up to the end of the line. The PGC number is read only to get
// past it.
std::vector<CompiledCommand> ReadCommandList(const std::string& path)
{
    std::vector<CompiledCommand> list;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        // Empty lines and lines that start with '#' are skipped, so the table can carry comments.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        CompiledCommand c;
        int pgc;
        fields >> c.domain >> pgc >> c.kind >> c.index >> c.hex;
        // std::ws skips the spaces after the hex, so a statement is compared exactly as written,
        // spaces inside it included.
        std::getline(fields >> std::ws, c.statement);
        list.push_back(c);
    }
    return list;
}

// Any word other than "fp", "vmgm" or "vtsm" maps to the title domain, so "title" and any misspelt
// domain are handled alike.
BYTE DomainOf(const std::string& domain)
{
    if (domain == "fp")
        return DVDDOMAIN_FIRST_PLAY;
    if (domain == "vmgm")
        return DVDDOMAIN_VMG_MENU;
    if (domain == "vtsm")
        return DVDDOMAIN_VTS_MENU;
    return DVDDOMAIN_TITLE;
}

struct MeaningCase
{
    const char* domain;
    const char* statement;
    int index; // line of the statement's pre-commands
    const char* meaning;
    bool allowed; // in the pre-commands of that domain (instruction and system set)
};

// What each statement of the command table compiles to, line by line.
const MeaningCase g_meanings[] = {
    {"vmgm", "g0 = 5;", 1, "4 R[0] = 5 | ", true},
    {"vmgm", "g1 = g0;", 1, "4 R[1] = R[0] | ", true},
    {"vmgm", "g2 += 3;", 1, "4 R[2] += 3 | ", true},
    {"vmgm", "g3 = g3 + g2;", 1, "4 R[3] += R[2] | ", true},
    {"vmgm", "g4 = g4 - 1;", 1, "4 R[4] -= 1 | ", true},
    {"vmgm", "g5 = g5 * 2;", 1, "4 R[5] *= 2 | ", true},
    {"vmgm", "g6 = g6 / 2;", 1, "4 R[6] /= 2 | ", true},
    {"vmgm", "g7 = g7 % 3;", 1, "4 R[7] %= 3 | ", true},
    {"vmgm", "g8 = g8 & 255;", 1, "4 R[8] &= 255 | ", true},
    {"vmgm", "g9 = g9 | 16;", 1, "4 R[9] |= 16 | ", true},
    {"vmgm", "g10 = g10 ^ 1;", 1, "4 R[10] ^= 1 | ", true},
    {"vmgm", "g11 = random(6);", 1, "4 R[11] = random 6 | ", true},
    {"vmgm", "g12 = s8;", 1, "4 R[12] = highlighted_button | ", true},
    {"vmgm", "g0 = s1;", 1, "4 R[0] = audio | ", true},
    {"vmgm", "button = 2048;", 1, "3 sys6i(2048,0,0) | ", true},
    {"vmgm", "s8 = 3072;", 1, "3 sys6i(3072,0,0) | ", true},
    // Stream numbers are set in title sets only.
    {"vmgm", "audio = 1;", 1, "3 sys1i(129,0,0) | ", false},
    {"vmgm", "audio = g3;", 1, "3 sys1(131,0,0) | ", false},
    {"vmgm", "subtitle = 65;", 1, "3 sys1i(0,193,0) | ", false},
    {"vmgm", "angle = 1;", 1, "3 sys1i(0,0,129) | ", false},
    {"vmgm", "if (g0 == 1) g1 = 2;", 1, "4 if (R[0] == 1) R[1] = 2 | ", true},
    {"vmgm", "if (g0 != g1) g2 = 3;", 1, "4 if (R[0] != R[1]) R[2] = 3 | ", true},
    {"vmgm", "if (g0 ge 4) g3 = 1;", 1, "4 if (R[0] >= 4) R[3] = 1 | ", true},
    {"vmgm", "if (g0 gt g2) g3 = 2;", 1, "4 if (R[0] > R[2]) R[3] = 2 | ", true},
    {"vmgm", "if (g0 le 7) g4 = 1;", 1, "4 if (R[0] <= 7) R[4] = 1 | ", true},
    {"vmgm", "if (g0 lt g5) g4 = 2;", 1, "4 if (R[0] < R[5]) R[4] = 2 | ", true},
    {"vmgm", "if (g0 ge g1) g2 = 1; else g2 = 2;", 1, "0 if (R[0] < R[1]) | goto line(4)", true},
    {"vmgm", "if (g0 ge g1) g2 = 1; else g2 = 2;", 2, "4 R[2] = 1 | ", true},
    {"vmgm", "if (g0 ge g1) g2 = 1; else g2 = 2;", 3, "0 | goto line(5)", true},
    {"vmgm", "if (g0 ge g1) g2 = 1; else g2 = 2;", 4, "4 R[2] = 2 | ", true},
    {"vmgm", "if (g0 ge g1) g2 = 1; else g2 = 2;", 5, "0 | NOP", true},
    {"vmgm", "if (g0 lt 3 and g1 gt 2) g2 = 1;", 1, "0 if (R[0] >= 3) | goto line(3)", true},
    {"vmgm", "if (g0 lt 3 and g1 gt 2) g2 = 1;", 2, "4 if (R[1] > 2) R[2] = 1 | ", true},
    {"vmgm", "if (g0 == 0) goto skip; g1 = 1; skip: g2 = 2;", 1, "4 if (R[0] != 0) R[1] = 1 | ", true},
    {"vmgm", "if (g0 == 0) goto skip; g1 = 1; skip: g2 = 2;", 2, "4 R[2] = 2 | ", true},
    {"vmgm", "break;", 1, "0 | Break", true},
    {"vmgm", "exit;", 1, "2 | Exit", true},
    {"vmgm", "jump title 2;", 1, "2 | Jump VMG Title(2)", true},
    {"vmgm", "jump titleset 1 menu;", 1, "2 | Jump VTS Menu(1,3,1)", true},
    {"vmgm", "jump titleset 1 menu entry root;", 1, "2 | Jump VTS Menu(1,3,1)", true},
    {"vmgm", "jump menu 1;", 1, "2 | Jump VMG PGC(1)", true},
    {"vmgm", "jump vmgm menu 2;", 1, "2 | Jump VMG PGC(2)", true},
    {"vmgm", "jump pgc 3;", 1, "1 | Link PGC(3)", true},
    // PGC-level link sub-instructions belong to cell and button commands.
    {"vmgm", "jump pgc top;", 1, "1 | LinkTopPGC(0)", false},
    {"vmgm", "jump next pgc;", 1, "1 | LinkNextPGC(0)", false},
    {"vmgm", "jump prev pgc;", 1, "1 | LinkPrevPGC(0)", false},
    {"vmgm", "if (g0 != 1) jump menu 1;", 1, "0 if (R[0] == 1) | goto line(3)", true},
    {"vmgm", "if (g0 != 1) jump menu 1;", 2, "2 | Jump VMG PGC(1)", true},
    {"vmgm", "g0 = random(g3);", 1, "4 R[0] = random R[3] | ", true},
    {"vmgm", "g0 = 40000;", 1, "4 R[0] = 40000 | ", true},
    {"vmgm", "subtitle = g4;", 1, "3 sys1(0,132,0) | ", false},
    {"vmgm", "s8 = g2;", 1, "3 sys6(2,0,0) | ", true},
    {"vmgm", "if ((g0 & 4) != 0) g1 = 1;", 1, "4 R[13] = R[0] | ", true},
    {"vmgm", "if ((g0 & 4) != 0) g1 = 1;", 2, "4 R[13] &= 4 | ", true},
    {"vmgm", "if ((g0 & 4) != 0) g1 = 1;", 3, "4 if (R[13] != 0) R[1] = 1 | ", true},
    {"vmgm", "if (g0 gt 2 or g1 lt 3) g2 = 1;", 1, "0 if (R[0] > 2) | goto line(3)", true},
    {"vtsm", "resume;", 1, "1 | Resume(0)", true},
    {"vtsm", "jump title 1;", 1, "2 | Jump VTS Title(1)", true},
    {"vtsm", "jump vmgm menu 1;", 1, "2 | Jump VMG PGC(1)", true},
    {"vtsm", "jump vmgm menu entry title;", 1, "2 | Jump VMG \"title\" menu", true},
    {"vtsm", "jump menu 1;", 1, "1 | Link PGC(1)", true},
    {"vtsm", "jump pgc 2;", 1, "1 | Link PGC(2)", true},
    {"vtsm", "g0 = s7;", 1, "4 R[0] = chapter | ", true},
    {"title", "call vmgm menu 1;", 1, "2 | Call VMG PGC(1,1)", true},
    {"title", "call vmgm menu entry title;", 1, "2 | Call VMG \"title\" menu(1)", true},
    {"title", "call vmgm menu entry title resume 2;", 1, "2 | Call VMG \"title\" menu(2)", true},
    {"title", "call menu entry root resume 1;", 1, "2 | Call VTS Menu(3,1)", true},
    {"title", "jump chapter 1;", 1, "1 | Link Chapter(1,0)", true},
    {"title", "jump program 1;", 1, "1 | Link Program(1,0)", true},
    {"title", "jump cell 1;", 1, "1 | Link Cell(1,0)", true},
    {"title", "jump cell top;", 1, "1 | LinkTopCell(0)", false},
    {"title", "jump program top;", 1, "1 | LinkTopProgram(0)", false},
    {"title", "jump next program;", 1, "1 | LinkNextProgram(0)", false},
    {"title", "jump prev cell;", 1, "1 | LinkPrevCell(0)", false},
    {"title", "jump pgc tail;", 1, "1 | LinkTailPGC(0)", false},
    {"title", "jump title 2;", 1, "2 | Jump VTS Title(2)", true},
    {"title", "if (g1 == 2) jump chapter 1;", 1, "1 if (R[1] == 2) | Link Chapter(1,0)", true},
};

// For each row of g_meanings, finds the compiled pre-command at that index, decodes it in the
// row's domain, and checks the decode flag, the described meaning and whether the command may run
// in that domain.
TEST(NavCommandFixture, CompiledStatementsMeanWhatWasWritten)
{
    KX_REQUIRE_FIXTURE(dir, "cmdtable");
    const std::vector<CompiledCommand> list = ReadCommandList(kxtest::FixturePath("cmdtable", "commands.txt"));
    ASSERT_FALSE(list.empty());

    for (const MeaningCase& m : g_meanings)
    {
        SCOPED_TRACE(std::string(m.domain) + " " + m.statement + " line " + std::to_string(m.index));
        const CompiledCommand* found = nullptr;
        for (const CompiledCommand& c : list)
        {
            // Only pre-commands are matched. When several rows fit, the last one in the file wins,
            // because the loop does not stop at the first.
            if (c.domain == m.domain && c.statement == m.statement && c.kind == "pre" && c.index == m.index)
                found = &c;
        }
        // ASSERT stops this test at the first missing statement, because every later check would
        // dereference found.
        ASSERT_NE(nullptr, found);
        const Bytes bytes = FromHex(found->hex);
        bool bDecoded = false;
        const CNavCommand command = CNavCommand::FromBytes(DomainOf(m.domain), bytes.data(), &bDecoded);
        EXPECT_TRUE(bDecoded) << found->hex;
        EXPECT_EQ(m.meaning, Describe(command)) << found->hex;
        // A system set command is allowed only when both its instruction and its kind are allowed
        // in that domain; every other type is judged by its instruction alone.
        const bool bAllowed =
            command.GetInstruction().IsAllowed(DomainOf(m.domain)) &&
            (command.GetType() != NAV_TYPE_SYSTEM_SET || command.GetSystemSet().IsAllowed(DomainOf(m.domain)));
        EXPECT_EQ(m.allowed, bAllowed);
    }
}

// Every command in the compiled table, including post- and cell commands, must decode and encode
// back to the same bytes.
TEST(NavCommandFixture, CompiledCommandsRoundTrip)
{
    KX_REQUIRE_FIXTURE(dir, "cmdtable");
    const std::vector<CompiledCommand> list = ReadCommandList(kxtest::FixturePath("cmdtable", "commands.txt"));
    ASSERT_FALSE(list.empty());
    for (const CompiledCommand& c : list)
    {
        bool bDecoded = false;
        EXPECT_EQ(c.hex, Reencode(c.hex, &bDecoded)) << c.statement;
        EXPECT_TRUE(bDecoded) << c.hex << " " << c.statement;
    }
}

// Every pre-, post-, cell and button command of every fixture, as libdvdread
// reads them.
TEST(NavCommandFixture, EveryFixtureCommandRoundTrips)
{
    // The same round trip over the PGC commands and the button commands of four fixture discs; the
    // text built for each record is used only to label failures.
    KX_REQUIRE_IFODUMP();
    int nCommands = 0;
    int nButtons = 0;
    for (const char* name : {"pal1", "ntscmenu", "twovts", "cmdtable"})
    {
        KX_REQUIRE_FIXTURE(dir, name);
        std::vector<std::pair<std::string, std::string>> commands; // place, hex
        // Records of kind "cmd" carry the disc domain, PGC, command kind and index, and the
        // command bytes under "bytes".
        for (const kxtest::IfoRecord& r : kxtest::Select(kxtest::IfoDump(dir), "cmd"))
        {
            commands.push_back({std::string(name) + " " + r.Get("dom") + " pgc " + r.Get("pgc") + " " + r.Get("kind") +
                                    " " + r.Get("n"),
                                r.Get("bytes")});
            nCommands++;
        }
        // Button records come from a second dump called with true and carry the button's command
        // under "cmd".
        for (const kxtest::IfoRecord& r : kxtest::Select(kxtest::IfoDump(dir, true), "btn"))
        {
            commands.push_back(
                {std::string(name) + " " + r.Get("dom") + " vobu " + r.Get("n") + " button " + r.Get("b"),
                 r.Get("cmd")});
            nButtons++;
        }
        for (const auto& c : commands)
        {
            bool bDecoded = false;
            EXPECT_EQ(c.second, Reencode(c.second, &bDecoded)) << c.first;
            EXPECT_TRUE(bDecoded) << c.first << " " << c.second;
        }
    }
    // Both counts must be above zero, so an empty or unreadable dump fails the test instead of
    // passing with nothing checked.
    EXPECT_GT(nCommands, 0);
    EXPECT_GT(nButtons, 0);
}

// ---- Hand-made commands ---------------------------------------------------------------

struct DecodeCase
{
    const char* hex;
    bool decodes;
    const char* meaning;
};

TEST(NavCommand, DecodesEachLayout)
{
    // Each case gives raw bytes, whether the model should understand them completely, and the text
    // Describe should give. Failing cases still check the text, because Decode fills each part as
    // far as it was read.
    const DecodeCase cases[] = {
        {"0000000000000000", true, "0 | NOP"},
        // special: Set Parental Level 5, then line 2
        {"0003000000000502", true, "0 | Set Parental Level(5,2)"},
        {"0004000000000000", false, "0 | Unknown instruction"},
        // DVD type 1 is a link or, with its fourth bit, a jump or call
        {"2001000000000c01", true, "1 | LinkTopCell(3)"},
        {"2005000000000c07", true, "1 | Link Chapter(7,3)"},
        {"2006000000000c07", true, "1 | Link Program(7,3)"},
        {"2007000000000c07", true, "1 | Link Cell(7,3)"},
        {"2002000000000000", false, "1 | Unknown instruction"},
        {"2001000000000004", false, "1 | Unknown instruction"}, // unnamed sub-instruction
        {"3005000400030000", true, "2 | Jump VTS Title Chapter(3,4)"},
        {"3006000000000000", true, "2 | Jump FirstPlay"},
        {"3006000000420000", true, "2 | Jump VMG \"title\" menu"},
        {"3006000005870000", true, "2 | Jump VTS Menu(5,7,0)"},
        {"3008000005000000", true, "2 | Call FirstPlay(5)"},
        {"3008000007830000", true, "2 | Call VTS Menu(3,7)"},
        {"3008000407c00000", true, "2 | Call VMG PGC(4,7)"},
        {"3004000000000000", false, "2 | Unknown instruction"},
        // a compare of two registers: bytes 6 and 7
        {"3011000000000384", true, "2 if (R[3] & vmg_title) | Exit"},
        // system sets: navigation timer, counter mode, karaoke mode, button
        {"5200001e00030000", true, "3 sys2i(30,3,0) | "},
        {"4200000500030000", true, "3 sys2(5,3,0) | "},
        {"5300006400840000", true, "3 sys3i(4,100,1) | "},
        {"4300008d00020000", true, "3 sys3(2,141,0) | "},
        {"5400000000050000", true, "3 sys4i(5,0,0) | "},
        {"4400000000850000", true, "3 sys4(133,0,0) | "},
        {"4600000000030000", true, "3 sys6(3,0,0) | "},
        {"5604000008000003", true, "3 sys6i(2048,0,0) | Link PGC(3)"},
        {"5000000000000000", false, "3 sys0i(0,0,0) | "},
        {"5500000000000000", false, "3 sys5i(0,0,0) | "},
        // set with a link in place of the compare
        {"7101000f0001000d", true, "4 R[15] = 1 | LinkTailPGC(0)"},
        {"7103000f00010000", false, "4 R[15] = 1 | Unknown instruction"},
        // set, then compare the set register and link
        {"91a3000500070801", true, "5 if (R[3] == 7) R[3] = 5 | LinkTopCell(2)"},
        {"8000000000000005", true, "5 | LinkTopProgram(0)"},
        // compare, then set: an immediate set moves the compare to bytes 4-5
        {"b132000901840010", true, "6 if (R[1] != vmg_title) R[2] = 9 | Resume(0)"},
        {"c2c5060701000000", true, "7 if (R[7] >= 256) R[5] <-> R[6] | LinkNoLink(0)"},
        {"c000000000000009", true, "7 | LinkTopPGC(0)"},
        {"e000000000000000", false, "0 | "}, // DVD type 7 does not exist
    };
    for (const DecodeCase& c : cases)
    {
        const Bytes bytes = FromHex(c.hex);
        CNavCommand command;
        EXPECT_EQ(c.decodes, command.Decode(bytes.data())) << c.hex;
        EXPECT_EQ(c.meaning, Describe(command)) << c.hex;
        // Only commands that decode are encoded again. A failing command may hold stray bits,
        // which Encode drops, so its bytes would not match.
        if (c.decodes)
        {
            BYTE out[NAV_COMMAND_SIZE];
            command.Encode(out);
            EXPECT_EQ(c.hex, ToHex(out));
        }
    }
}

TEST(NavCommand, StrayBitsFailButKeepTheFields)
{
    // LinkTopPGC with a bit set in byte 2, which no field of a link reads.
    const Bytes bytes = FromHex("2001040000000009");
    // Starts as true, so the expectation below only passes if FromBytes clears the flag.
    bool bDecoded = true;
    const CNavCommand command =
        CNavCommand::FromBytes(DVDDOMAIN_COMMAND_GROUP | DVDDOMAIN_TITLE, bytes.data(), &bDecoded);
    EXPECT_FALSE(bDecoded);
    EXPECT_EQ(NAV_TYPE_LINK, command.GetType());
    EXPECT_EQ(NAV_LINK_TOP_PGC, command.GetInstruction().GetCode());
    BYTE out[NAV_COMMAND_SIZE];
    command.Encode(out);
    // The bit in byte 2 is gone, but the type, the instruction and its operand survive, as the two
    // checks above show.
    EXPECT_EQ("2001000000000009", ToHex(out));
}

// The fields of an absent compare or set are read with their layout, so bits
// there are no stray bits; the encode drops them with the part.
TEST(NavCommand, AbsentPartsReadTheirFields)
{
    // Each pair is raw bytes and their encoding. The second column clears only the bits that
    // belong to an absent compare or set, and each input still counts as decoded.
    const struct
    {
        const char* pszBytes;
        const char* pszEncoded;
    } cases[] = {
        {"2001000500000009", "2001000000000009"}, // link without compare, left operand 5
        {"2081000000070009", "2001000000000009"}, // immediate flag and right operand
        {"7001000000000009", "6001000000000009"}, // set without operator, immediate flag
        {"6001000312340009", "6001000000000009"}, // set without operator, operands
    };
    for (const auto& c : cases)
    {
        bool bDecoded = false;
        EXPECT_EQ(c.pszEncoded, Reencode(c.pszBytes, &bDecoded)) << c.pszBytes;
        EXPECT_TRUE(bDecoded) << c.pszBytes;
    }
    const Bytes bytes = FromHex("2001000500000009");
    const CNavCommand command = CNavCommand::FromBytes(DVDDOMAIN_ANY, bytes.data());
    EXPECT_FALSE(command.GetCompare().IsPresent());
    // The register masks come from present parts only, so the left operand of a compare without an
    // operator adds no bit.
    EXPECT_EQ(0, command.GetGeneralRegisters()); // R[5] of the absent compare is not used
}

// A compare-then-set command without a set still writes the set's immediate
// flag: it tells where the compare lies (two registers further on when set),
// and dropping it would read R0 against 0x0304 on the way back.
TEST(NavCommand, AnAbsentSetKeepsTheLayoutOfItsCompare)
{
    bool bDecoded = false;
    // Byte 0 of a type-6 command keeps its set-immediate bit even though no set operator is
    // present.
    EXPECT_EQ("b020000003040001", Reencode("b020000003040001", &bDecoded));
    EXPECT_TRUE(bDecoded);
    const Bytes bytes = FromHex("b020000003040001");
    const CNavCommand command = CNavCommand::FromBytes(DVDDOMAIN_ANY, bytes.data());
    EXPECT_FALSE(command.GetSet().IsPresent());
    // The compare reads two registers, 3 and 4, because the set's immediate flag moves it into the
    // register layout.
    EXPECT_EQ(3, command.GetCompare().GetLeft());
    EXPECT_EQ(4, command.GetCompare().GetRight());
    EXPECT_FALSE(command.GetCompare().IsImmediate());
}

TEST(NavCommand, TitleMenuJumpsAlwaysNameTheTitleMenu)
{
    bool bDecoded = false;
    // Only the low four bits of byte 5 change, from 5 or 7 to 2, the title menu number in the
    // catalogue's parameter text; the decode flag stays true, so these values are accepted rather
    // than treated as stray.
    EXPECT_EQ("3006000000420000", Reencode("3006000000450000", &bDecoded));
    EXPECT_TRUE(bDecoded);
    EXPECT_EQ("3008000003420000", Reencode("3008000003470000", &bDecoded));
    EXPECT_TRUE(bDecoded);
}

TEST(NavCommand, EncodeCutsValuesToTheirFields)
{
    CNavCommand command(DVDDOMAIN_TITLE);
    command.SetType(NAV_TYPE_LINK);
    command.GetInstruction().SetCode(NAV_LINK_CELL);
    command.GetInstruction().SetParam1(0x1FF); // 8-bit cell number
    command.GetInstruction().SetParam2(0x41);  // 6-bit button
    BYTE out[NAV_COMMAND_SIZE];
    command.Encode(out);
    // 0x1FF cut to 8 bits gives 0xff in byte 7. 0x41 cut to 6 bits gives 1, which shows in byte 6
    // as 0x04 because the button field sits two bits up.
    EXPECT_EQ("20070000000004ff", ToHex(out));
}

// The operands of an absent part carry nothing.
bool SameOperation(const CNavOperation& a, const CNavOperation& b)
{
    // Operator and rules must always match; left, right and the immediate form count only when the
    // operation is present.
    if (a.GetOperator() != b.GetOperator() || a.GetRules() != b.GetRules())
        return false;
    return !a.IsPresent() ||
           (a.GetLeft() == b.GetLeft() && a.GetRight() == b.GetRight() && a.IsImmediate() == b.IsImmediate());
}

// Two decoded commands match when their type, both operations, system set kind, form and values,
// and instruction code, group and parameters are equal. Domain is not compared.
bool SameFields(const CNavCommand& a, const CNavCommand& b)
{
    const CNavSystemSet& sa = a.GetSystemSet();
    const CNavSystemSet& sb = b.GetSystemSet();
    const CNavInstruction& ia = a.GetInstruction();
    const CNavInstruction& ib = b.GetInstruction();
    bool bSame = a.GetType() == b.GetType() && SameOperation(a.GetCompare(), b.GetCompare()) &&
                 SameOperation(a.GetSet(), b.GetSet()) && sa.GetKind() == sb.GetKind() &&
                 sa.IsImmediate() == sb.IsImmediate() && ia.GetCode() == ib.GetCode() && ia.GetGroup() == ib.GetGroup();
    for (int i = 0; i < 3; i++)
        bSame = bSame && sa.GetValue(i) == sb.GetValue(i) && ia.GetParam(i) == ib.GetParam(i);
    return bSame;
}

// Over a million 8-byte values: a command that decodes encodes to the same
// bytes, less the operands of its absent parts; one that fails only because
// of bits no field reads encodes without exactly those bits.
TEST(NavCommand, RandomSweep)
{
    // A fixed seed makes every run sweep the same million values, so a failure can be reproduced
    // from the hex in its message.
    std::mt19937_64 rng(0x4b5844564443ull);
    std::set<int> typesDecoded;
    int nDecoded = 0;
    int nStray = 0;
    int nAbsentOperands = 0;
    for (int i = 0; i < 1000000; i++)
    {
        // Sparser values, which decode far more often, in three of four.
        uint64_t value = rng();
        // Each extra AND halves the share of set bits. With i % 4 equal to 0, 1, 2 and 3, a bit is
        // set with chance 1/2, 1/4, 1/8 and 1/16.
        for (int k = 0; k < i % 4; k++)
            value &= rng();
        BYTE x[NAV_COMMAND_SIZE];
        // Byte 0 takes the top 8 bits of the value, so the bytes are laid out big-endian as on the
        // disc.
        for (int b = 0; b < NAV_COMMAND_SIZE; b++)
            x[b] = (BYTE)(value >> (56 - 8 * b));

        bool bDecoded = false;
        const CNavCommand command = CNavCommand::FromBytes(DVDDOMAIN_ANY, x, &bDecoded);
        BYTE y[NAV_COMMAND_SIZE];
        command.Encode(y);

        // The title menu jumps and calls always write the title menu type.
        BYTE expected[NAV_COMMAND_SIZE];
        // The expected bytes are the input, except that a title menu jump or call has its menu
        // type field rewritten as Encode writes it, so that field alone cannot count as a
        // difference.
        memcpy(expected, x, sizeof(expected));
        const BYTE nCode = command.GetInstruction().GetCode();
        if (nCode == NAV_JUMP_VMG_TITLE_MENU || nCode == NAV_CALL_VMG_TITLE_MENU)
            SetBits(expected, 5, 4, 4, 2);

        if (bDecoded)
        {
            typesDecoded.insert(command.GetType());
            nDecoded++;
            // An exact round trip needs nothing more. Any difference must come from the operands
            // of absent parts, and the checks below prove this.
            if (memcmp(expected, y, sizeof(y)) == 0)
                continue;
            // Each dropped bit was read, and on its own changes no field of a
            // present part.
            nAbsentOperands++;
            bool bAgainDecodes = false;
            const CNavCommand again = CNavCommand::FromBytes(DVDDOMAIN_ANY, y, &bAgainDecodes);
            // The shorter encoding must itself decode, to the same fields, so the dropped operands
            // held no meaning.
            ASSERT_TRUE(bAgainDecodes && SameFields(command, again)) << "decoded " << ToHex(x);
            for (int bit = 0; bit < 64; bit++)
            {
                // Bit 0 is the top bit of byte 0. For example, bit 13 is byte 1 with mask 0x04.
                const BYTE mask = (BYTE)(0x80 >> (bit & 7));
                // Encode may clear bits of the input but never set one the input lacked.
                ASSERT_FALSE(y[bit >> 3] & mask & ~expected[bit >> 3]) << "encoding added bits to " << ToHex(x);
                // Only bits that the input had and the encoding dropped are tried again, one at a
                // time.
                if (!(expected[bit >> 3] & mask) || (y[bit >> 3] & mask))
                    continue;
                BYTE one[NAV_COMMAND_SIZE];
                memcpy(one, y, sizeof(one));
                one[bit >> 3] |= mask;
                bool bOneDecodes = false;
                const CNavCommand withBit = CNavCommand::FromBytes(DVDDOMAIN_ANY, one, &bOneDecodes);
                // Putting any one dropped bit back must still decode and change no field, which
                // shows that it belonged to an absent part.
                ASSERT_TRUE(bOneDecodes && SameFields(again, withBit)) << "bit " << bit << " of " << ToHex(x);
            }
            continue;
        }

        // A failure on unread bits alone leaves fields that encode to bytes
        // which decode to the same fields; any other failure (an undefined
        // type, sub-code or kind) does not.
        bool bEncodedDecodes = false;
        const CNavCommand again = CNavCommand::FromBytes(DVDDOMAIN_ANY, y, &bEncodedDecodes);
        // A failure that does not round trip to the same decodable fields comes from an undefined
        // type, sub-code or kind, not from stray bits, and is left out.
        if (!bEncodedDecodes || !SameFields(command, again))
            continue;
        nStray++;
        for (int b = 0; b < NAV_COMMAND_SIZE; b++)
            ASSERT_EQ(0, y[b] & ~expected[b]) << "encoding added bits to " << ToHex(x);
        // Each dropped bit on its own changes no field of a present part: it
        // was not read, and makes the command fail, or it is an operand of an
        // absent part. At least one was not read.
        bool bUnreadBit = false;
        for (int bit = 0; bit < 64; bit++)
        {
            const BYTE mask = (BYTE)(0x80 >> (bit & 7));
            if (!(expected[bit >> 3] & mask) || (y[bit >> 3] & mask))
                continue;
            BYTE one[NAV_COMMAND_SIZE];
            memcpy(one, y, sizeof(one));
            one[bit >> 3] |= mask;
            // Starts as true, so only a decode that reports failure marks the bit as unread.
            bool bOneDecodes = true;
            const CNavCommand withBit = CNavCommand::FromBytes(DVDDOMAIN_ANY, one, &bOneDecodes);
            bUnreadBit = bUnreadBit || !bOneDecodes;
            // Even a bit that makes the decode fail must leave every field as it was, because
            // stray bits are never read into a field.
            ASSERT_TRUE(SameFields(again, withBit)) << "bit " << bit << " of " << ToHex(x);
        }
        // A command that failed although every dropped bit was read, or belonged to an absent
        // part, would show a check that fails without cause.
        ASSERT_TRUE(bUnreadBit) << ToHex(x) << " failed with every bit read";
    }
    // The sweep must reach all eight command types and each of the three outcomes counted above;
    // otherwise the random values covered too little.
    EXPECT_EQ(8u, typesDecoded.size());
    EXPECT_GT(nDecoded, 0);
    EXPECT_GT(nStray, 0);
    EXPECT_GT(nAbsentOperands, 0);
}

// ---- Types and their defaults ------------------------------------------------------

TEST(NavCommand, SetTypeKeepsOperandFormsTheTypeAllows)
{
    // The type changes below run in order, each starting from the forms the previous type left
    // behind.
    CNavCommand command(DVDDOMAIN_TITLE);
    command.SetType(NAV_TYPE_LINK);
    command.GetCompare().SetImmediate(true);
    command.GetSet().SetImmediate(false);
    command.GetInstruction().SetCode(NAV_LINK_PGC);
    command.GetInstruction().SetParam1(4);

    // The link-type command becomes a set command: its instruction group widens to the link
    // sub-instructions and links, and the operand forms chosen above survive.
    command.SetType(NAV_TYPE_SET);
    EXPECT_EQ(NAV_GROUP_LINK_SUB | NAV_GROUP_LINK, command.GetInstruction().GetGroup());
    EXPECT_EQ(0, command.GetInstruction().GetParam1()); // a new group clears the parameters
    EXPECT_TRUE(command.GetCompare().IsImmediate());
    EXPECT_FALSE(command.GetSet().IsImmediate());
    // 7 is RULE_IMMEDIATE + RULE_REGISTER + RULE_GENERAL_LEFT (1 + 2 + 4): a set in this type
    // takes either form of right operand.
    EXPECT_EQ(7, command.GetSet().GetRules());

    // Jumps compare two registers.
    command.SetType(NAV_TYPE_JUMP);
    EXPECT_EQ(NAV_GROUP_JUMP, command.GetInstruction().GetGroup());
    EXPECT_FALSE(command.GetCompare().IsImmediate());
    EXPECT_FALSE(command.GetCompare().AllowsImmediate());

    // Back to a type with immediates: the compare stays on registers.
    command.SetType(NAV_TYPE_LINK);
    EXPECT_FALSE(command.GetCompare().IsImmediate());
    EXPECT_TRUE(command.GetCompare().AllowsImmediate());

    command.GetSet().SetImmediate(true);
    // In compare-then-set, the set keeps its immediate form; the compare stays on registers, the
    // form the jump type left it in.
    command.SetType(NAV_TYPE_COMPARE_SET_LINK);
    EXPECT_EQ(NAV_GROUP_LINK_SUB, command.GetInstruction().GetGroup());
    EXPECT_TRUE(command.GetSet().IsImmediate());
    EXPECT_FALSE(command.GetCompare().IsImmediate());

    command.SetType(NAV_TYPE_SPECIAL);
    EXPECT_EQ(NAV_GROUP_SPECIAL, command.GetInstruction().GetGroup());

    // A compare-then-set command with a register set keeps an immediate
    // compare, which its layout writes with its flag.
    command.GetCompare().SetImmediate(true);
    command.GetSet().SetImmediate(false);
    // A register set leaves the compare's immediate in place; the encode-decode below shows that
    // the layout chosen by the set flag still carries the compare's 16-bit immediate.
    command.SetType(NAV_TYPE_COMPARE_SET_LINK);
    EXPECT_TRUE(command.GetCompare().IsImmediate());
    EXPECT_EQ(7, command.GetCompare().GetRules());
    EXPECT_FALSE(command.GetSet().IsImmediate());
    command.GetCompare().SetOperator(2);
    command.GetCompare().SetLeft(3);
    command.GetCompare().SetRight(0x1234);
    command.GetSet().SetOperator(1);
    command.GetSet().SetLeft(1);
    command.GetSet().SetRight(2);
    BYTE out[NAV_COMMAND_SIZE];
    command.Encode(out);
    bool bDecoded = false;
    // The decode runs in the title domain; the flags and right operands of both parts must come
    // back as they were set.
    const CNavCommand decoded = CNavCommand::FromBytes(DVDDOMAIN_TITLE, out, &bDecoded);
    EXPECT_TRUE(bDecoded) << ToHex(out);
    EXPECT_TRUE(decoded.GetCompare().IsImmediate());
    EXPECT_EQ(0x1234, decoded.GetCompare().GetRight());
    EXPECT_FALSE(decoded.GetSet().IsImmediate());
    EXPECT_EQ(2, decoded.GetSet().GetRight());
}

TEST(NavCommand, BuildsACommandFromParts)
{
    // if (R[2] >= 10) R[2] = 0, then LinkNoLink with button 1, in a cell.
    CNavCommand command(DVDDOMAIN_TITLE | DVDDOMAIN_COMMAND_GROUP);
    // In this type the set runs first and the compare follows. Describe still prints the compare
    // before the set, because it always appends the compare text first.
    command.SetType(NAV_TYPE_SET_COMPARE_LINK);
    command.GetSet().SetOperator(1);
    command.GetSet().SetImmediate(true);
    command.GetSet().SetLeft(2);
    command.GetSet().SetRight(0);
    // Compare operator 4 is ">=" in the compare table, and set operator 1 is "=".
    command.GetCompare().SetOperator(4);
    command.GetCompare().SetImmediate(true);
    command.GetCompare().SetLeft(2);
    command.GetCompare().SetRight(10);
    command.GetInstruction().SetCode(NAV_LINK_NO_LINK);
    // LinkNoLink is a link sub-instruction, so SetButton accepts it and stores button 1 in its
    // first parameter.
    EXPECT_TRUE(command.GetInstruction().SetButton(1));
    BYTE out[NAV_COMMAND_SIZE];
    command.Encode(out);
    EXPECT_EQ("91c20000000a0400", ToHex(out));
    EXPECT_EQ("5 if (R[2] >= 10) R[2] = 0 | LinkNoLink(1)", Describe(CNavCommand::FromBytes(DVDDOMAIN_ANY, out)));
}

// ---- Instructions -----------------------------------------------------------------------

TEST(NavInstruction, CatalogueNames)
{
    // Indexed by code. Codes 4, 8, 14 and 15 have no name, and code 38, no instruction, has an
    // empty name.
    const char* const names[NAV_INSTRUCTION_COUNT] = {
        "LinkNoLink",
        "LinkTopCell",
        "LinkNextCell",
        "LinkPrevCell",
        "",
        "LinkTopProgram",
        "LinkNextProgram",
        "LinkPrevProgram",
        "",
        "LinkTopPGC",
        "LinkNextPGC",
        "LinkPrevPGC",
        "LinkGoUpPGC",
        "LinkTailPGC",
        "",
        "",
        "Resume",
        "Link PGC",
        "Link Chapter",
        "Link Program",
        "Link Cell",
        "Exit",
        "Jump VMG Title",
        "Jump VTS Title",
        "Jump VTS Title Chapter",
        "Jump FirstPlay",
        "Jump VMG \"title\" menu",
        "Jump VTS Menu",
        "Jump VMG PGC",
        "Call FirstPlay",
        "Call VMG \"title\" menu",
        "Call VTS Menu",
        "Call VMG PGC",
        "NOP",
        "goto line",
        "Break",
        "Set Parental Level",
        "Unknown instruction",
        "",
    };
    CNavInstruction instruction;
    for (int code = 0; code < NAV_INSTRUCTION_COUNT; code++)
    {
        EXPECT_STREQ(names[code], instruction.GetInstructionName(code)) << code;
        // Code 38 counts as named although its name is empty; only the four undefined link
        // sub-instructions fail here.
        EXPECT_EQ(code != 4 && code != 8 && code != 14 && code != 15, IsNamedInstruction(code)) << code;
    }
    // 39 lies beyond the catalogue, so it gets the unknown instruction's row and name but is not a
    // named code.
    EXPECT_STREQ("Unknown instruction", instruction.GetInstructionName(39));
    EXPECT_FALSE(IsNamedInstruction(39));
    // A new instruction has a code whose catalogue name is empty.
    EXPECT_STREQ("", instruction.GetInstructionName()); // no instruction yet
    instruction.SetCode(NAV_BREAK);
    EXPECT_STREQ("Break", instruction.GetInstructionName());
    EXPECT_STREQ("Exit", instruction.GetInstructionName(NAV_EXIT));
}

TEST(NavInstruction, CatalogueTexts)
{
    // An undefined link sub-instruction has null name and description texts, so any caller that
    // prints them must check for null first.
    const NavInstructionInfo& unnamed = GetInstructionInfo(8);
    EXPECT_EQ(nullptr, unnamed.pszName);
    EXPECT_EQ(nullptr, unnamed.pszDescription);
    EXPECT_EQ(0, unnamed.nParams);

    const NavInstructionInfo& menu = GetInstructionInfo(NAV_JUMP_VTS_MENU);
    EXPECT_STREQ("Start VTS menu of given type. Menu types: 3 - Root, 4 - SubPicture, 5 - Audio, 6 - Angle, "
                 "7 - Chapter. Set titleset# to 0 to jump to menu in the same VTS.",
                 menu.pszDescription);
    EXPECT_EQ(3, menu.nParams);
    EXPECT_STREQ("titleset #", menu.pszParamNames[0]);
    EXPECT_STREQ("menu type #", menu.pszParamNames[1]);
    EXPECT_STREQ("title #", menu.pszParamNames[2]);
    EXPECT_STREQ("Set to 0 to jump in the same VTS", menu.pszParamDescriptions[0]);
    EXPECT_EQ(nullptr, menu.pszParamDescriptions[2]);

    // The row names a parameter but counts none, so the menu type is fixed rather than edited.
    const NavInstructionInfo& titleMenu = GetInstructionInfo(NAV_JUMP_VMG_TITLE_MENU);
    EXPECT_EQ(0, titleMenu.nParams);
    EXPECT_STREQ("menu type #", titleMenu.pszParamNames[0]);
    EXPECT_STREQ("2 - title menu", titleMenu.pszParamDescriptions[0]);

    const NavInstructionInfo& next = GetInstructionInfo(NAV_LINK_NEXT_PGC);
    EXPECT_STREQ("Start the PGC pointed to by the \"next\" link", next.pszDescription);
    EXPECT_STREQ("highlight button #", next.pszParamNames[0]);
    EXPECT_STREQ("Optional. Specifies highlighted button.", next.pszParamDescriptions[0]);

    const NavInstructionInfo& call = GetInstructionInfo(NAV_CALL_VMG_PGC);
    EXPECT_EQ(nullptr, call.pszParamDescriptions[0]);
    EXPECT_STREQ("Optional. Specify a different resume cell.", call.pszParamDescriptions[1]);

    EXPECT_STREQ("Ask for confirmation to set new Parental Level. On success go to given line in this group of "
                 "commands.",
                 GetInstructionInfo(NAV_SET_PARENTAL_LEVEL).pszDescription);
    EXPECT_STREQ("Parental Management Level", GetInstructionInfo(NAV_SET_PARENTAL_LEVEL).pszParamDescriptions[0]);
    // The unknown instruction has an empty description, not a null one.
    EXPECT_STREQ("", GetInstructionInfo(NAV_UNKNOWN_INSTRUCTION).pszDescription);
}

struct AllowedListCase
{
    BYTE domain;
    BYTE group;
    std::vector<BYTE> codes;
};

TEST(NavInstruction, AllowedListsByDomainAndGroup)
{
    // The 13 defined link sub-instructions: 0-16 without 4, 8, 14 and 15.
    const std::vector<BYTE> allLinkSubs = {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 12, 13, 16};
    // The menu domains also drop 10, 11 and 12, the next, previous and go-up PGC links.
    const std::vector<BYTE> menuLinkSubs = {0, 1, 2, 3, 5, 6, 7, 9, 13, 16};
    // Lists come in menu order: the special instructions (33-36), then the link sub-instructions,
    // the links and the jumps and calls. Within the command group, cell and button commands may
    // use the link sub-instructions that PGC commands may not.
    const AllowedListCase cases[] = {
        {DVDDOMAIN_TITLE, NAV_GROUP_LINK_SUB, {16}},
        {DVDDOMAIN_TITLE | DVDDOMAIN_COMMAND_GROUP, NAV_GROUP_LINK_SUB, allLinkSubs},
        {DVDDOMAIN_VMG_MENU | DVDDOMAIN_COMMAND_GROUP, NAV_GROUP_LINK_SUB, menuLinkSubs},
        {DVDDOMAIN_TITLE, NAV_GROUP_ALL, {33, 34, 35, 16, 17, 18, 19, 20, 21, 23, 24, 29, 30, 31, 32}},
        // Resume is the one link sub-instruction a PGC command may use.
        {DVDDOMAIN_FIRST_PLAY, NAV_GROUP_ALL, {33, 34, 35, 16, 21, 22, 26, 27, 28}},
        {DVDDOMAIN_VMG_MENU, NAV_GROUP_ALL, {33, 34, 35, 36, 16, 17, 19, 20, 21, 22, 25, 26, 27, 28}},
        {DVDDOMAIN_VTS_MENU, NAV_GROUP_ALL, {33, 34, 35, 16, 17, 19, 20, 21, 23, 24, 25, 26, 27, 28}},
        {DVDDOMAIN_VTS_MENU | DVDDOMAIN_COMMAND_GROUP, NAV_GROUP_SPECIAL, {33, 34}},
        {DVDDOMAIN_VTS_MENU, NAV_GROUP_LINK_SUB | NAV_GROUP_LINK, {16, 17, 19, 20}},
        {DVDDOMAIN_TITLE, NAV_GROUP_JUMP, {21, 23, 24, 29, 30, 31, 32}},
        {DVDDOMAIN_ANY, NAV_GROUP_ALL, {33, 34, 36, 0,  1,  2,  3,  5,  6,  7,  9,  13, 16, 17, 18,
                                        19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32}},
    };
    for (const AllowedListCase& c : cases)
    {
        CNavInstruction instruction(c.domain, c.group);
        EXPECT_EQ(c.codes, instruction.GetAllowedCodes()) << (int)c.domain << "/" << (int)c.group;

        // The same list whichever was set last.
        CNavInstruction rebuilt;
        // Group first and then domain must give the same list as the constructor, which takes
        // domain then group, because each setter rebuilds the list from both.
        rebuilt.SetGroup(c.group);
        rebuilt.SetDomain(c.domain);
        EXPECT_EQ(c.codes, rebuilt.GetAllowedCodes()) << (int)c.domain << "/" << (int)c.group;
    }
}

struct AllowedCase
{
    BYTE code;
    BYTE domain;
    bool allowed;
};

TEST(NavInstruction, IsAllowed)
{
    // CELL adds DVDDOMAIN_COMMAND_GROUP to a domain, the flag that separates cell and button
    // commands from PGC commands in these tables.
    const BYTE FP = DVDDOMAIN_FIRST_PLAY, TT = DVDDOMAIN_TITLE, VMGM = DVDDOMAIN_VMG_MENU, VTSM = DVDDOMAIN_VTS_MENU,
               CELL = DVDDOMAIN_COMMAND_GROUP;
    const AllowedCase cases[] = {
        {NAV_SET_PARENTAL_LEVEL, VMGM, true},
        {NAV_SET_PARENTAL_LEVEL, FP, false},
        {NAV_SET_PARENTAL_LEVEL, TT, false},
        {NAV_SET_PARENTAL_LEVEL, VTSM, false},
        {NAV_BREAK, TT, true},
        {NAV_BREAK, TT | CELL, false},
        {NAV_LINK_NO_LINK, TT, false},
        {NAV_LINK_TOP_CELL, TT, false},
        {NAV_LINK_TOP_CELL, TT | CELL, true},
        {NAV_LINK_TAIL_PGC, VMGM | CELL, true},
        {NAV_RESUME, TT, true},
        {NAV_LINK_NEXT_PGC, TT | CELL, true},
        {NAV_LINK_NEXT_PGC, VMGM | CELL, false},
        {NAV_LINK_GO_UP_PGC, VTSM | CELL, false},
        {NAV_LINK_PGC, FP, false},
        {NAV_LINK_PGC, VMGM, true},
        {NAV_LINK_CHAPTER, TT, true},
        {NAV_LINK_CHAPTER, VMGM, false},
        {NAV_LINK_CHAPTER, VTSM, false},
        {NAV_LINK_CHAPTER, FP, false},
        {NAV_JUMP_VMG_TITLE, VMGM, true},
        {NAV_JUMP_VMG_TITLE, TT, false},
        {NAV_JUMP_VMG_TITLE, VTSM, false},
        {NAV_JUMP_VTS_TITLE, VTSM, true},
        {NAV_JUMP_VTS_TITLE, VMGM, false},
        {NAV_JUMP_VTS_TITLE_CHAPTER, FP, false},
        {NAV_JUMP_FIRST_PLAY, FP, false},
        {NAV_JUMP_FIRST_PLAY, VMGM, true},
        {NAV_JUMP_FIRST_PLAY, TT, false},
        {NAV_JUMP_VMG_TITLE_MENU, FP, true},
        {NAV_JUMP_VTS_MENU, TT, false},
        {NAV_JUMP_VMG_PGC, VTSM | CELL, true},
        {NAV_CALL_FIRST_PLAY, TT, true},
        {NAV_CALL_VMG_PGC, VTSM, false},
        {NAV_CALL_VTS_MENU, FP, false},
        {NAV_EXIT, FP, true},
        {NAV_NOP, TT | CELL, true},
        {NAV_NO_INSTRUCTION, FP, true},
    };
    for (const AllowedCase& c : cases)
    {
        CNavInstruction instruction;
        // A new instruction built with the default domain and group is enough, because IsAllowed
        // takes the domain to check as its argument.
        instruction.SetCode(c.code);
        EXPECT_EQ(c.allowed, instruction.IsAllowed(c.domain)) << (int)c.code << " in " << (int)c.domain;
    }
}

TEST(NavInstruction, SetButton)
{
    CNavInstruction instruction;
    for (int code = 0; code < NAV_INSTRUCTION_COUNT; code++)
    {
        // Reset clears the parameters that SetButton wrote for the previous code, so each code is
        // checked from zeros.
        instruction.Reset();
        instruction.SetCode((BYTE)code);
        // The link codes are 0-16 and 18-20. Link PGC (17) takes no button, so SetButton fails for
        // it and for every jump, call and special.
        const bool bLink = code <= NAV_RESUME || (code >= NAV_LINK_CHAPTER && code <= NAV_LINK_CELL);
        EXPECT_EQ(bLink, instruction.SetButton(5)) << code;
        // Sub-instructions keep the button in parameter 0; Link Chapter, Program and Cell keep it
        // in parameter 1 after their number. For failures, -1 matches no index, so all three
        // parameters must stay 0.
        const int nParam = code <= NAV_RESUME ? 0 : bLink ? 1 : -1;
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(i == nParam ? 5 : 0, instruction.GetParam(i)) << code << " param " << i;
    }
}

// ---- System sets ------------------------------------------------------------------------

TEST(NavSystemSet, AllowedKinds)
{
    struct Case
    {
        BYTE domain;
        std::vector<BYTE> kinds;
    };
    // Stream numbers (1) are set only in title sets, and the navigation timer (2) only in titles.
    // Kinds 0 and 5 are never offered.
    const Case cases[] = {
        {DVDDOMAIN_TITLE, {1, 2, 3, 4, 6}}, {DVDDOMAIN_TITLE | DVDDOMAIN_COMMAND_GROUP, {1, 2, 3, 4, 6}},
        {DVDDOMAIN_VTS_MENU, {1, 3, 4, 6}}, {DVDDOMAIN_VMG_MENU, {3, 4, 6}},
        {DVDDOMAIN_FIRST_PLAY, {3, 4, 6}},
    };
    for (const Case& c : cases)
    {
        CNavSystemSet systemSet(c.domain);
        EXPECT_EQ(c.kinds, systemSet.GetAllowedKinds()) << (int)c.domain;
        // Every kind from 0 to 15 is tried, so IsAllowed must agree with the offered list for
        // unlisted kinds as well.
        for (int kind = 0; kind < 16; kind++)
        {
            systemSet.SetKind((BYTE)kind);
            const bool bListed = std::find(c.kinds.begin(), c.kinds.end(), kind) != c.kinds.end();
            EXPECT_EQ(bListed, systemSet.IsAllowed(c.domain)) << kind << " in " << (int)c.domain;
        }
    }
}

// ---- Operators and texts -------------------------------------------------------------------

TEST(NavOperation, OperatorTables)
{
    const CNavCompare compare;
    // The count includes code 0, which has the empty symbol, so seven operators give 8.
    ASSERT_EQ(8, compare.GetOperatorCount());
    const char* const compareSymbols[] = {"", "&", "==", "!=", ">=", ">", "<=", "<"};
    for (int i = 0; i < 8; i++)
        EXPECT_STREQ(compareSymbols[i], compare.GetOperatorSymbol(i));
    EXPECT_STREQ("If left opearnd is greater than the right operand the condition is true",
                 compare.GetOperatorDescription(5));
    EXPECT_STREQ("Bitwise compare, the two operands are anded, if the result is non-zero the condition is true",
                 compare.GetOperatorDescription(1));

    const CNavSetOperation set;
    // Eleven set operators plus code 0 give 12.
    ASSERT_EQ(12, set.GetOperatorCount());
    const char* const setSymbols[] = {"", "=", "<->", "+=", "-=", "*=", "/=", "%=", "= random", "&=", "|=", "^="};
    for (int i = 0; i < 12; i++)
        EXPECT_STREQ(setSymbols[i], set.GetOperatorSymbol(i));
    EXPECT_STREQ("set destination register to a random value between 1 and the source value",
                 set.GetOperatorDescription(8));
    EXPECT_STREQ("bitwise XOR destination register with source value", set.GetOperatorDescription(11));

    // The set operator field holds 4 bits; codes 12-15 have no text.
    EXPECT_STREQ("", set.GetOperatorSymbol(12));
    EXPECT_STREQ("", set.GetOperatorDescription(15));
    EXPECT_STREQ("", compare.GetOperatorSymbol(-1));
}

TEST(NavOperation, RulesAndReset)
{
    // Without immediates the compare gets rules 6, which is RULE_REGISTER + RULE_GENERAL_LEFT, and
    // starts in register form.
    const CNavCompare registersOnly(false);
    EXPECT_EQ(6, registersOnly.GetRules());
    EXPECT_FALSE(registersOnly.IsImmediate());
    // Without register sources the set gets rules 5, which is RULE_IMMEDIATE + RULE_GENERAL_LEFT.
    const CNavSetOperation immediatesOnly(false);
    EXPECT_EQ(5, immediatesOnly.GetRules());

    CNavSetOperation set;
    set.SetOperator(3);
    set.SetLeft(4);
    set.SetRight(9);
    set.SetImmediate(false);
    set.SetRules(5);
    set.Reset();
    EXPECT_EQ(0, set.GetOperator());
    EXPECT_EQ(0, set.GetLeft());
    EXPECT_EQ(0, set.GetRight());
    // Reset returns to the immediate form and clears the rules as well, so the owner must set them
    // again.
    EXPECT_TRUE(set.IsImmediate());
    EXPECT_EQ(0, set.GetRules());

    // A decode resets both operations to rules 7 before a type narrows them.
    const BYTE setLink[NAV_COMMAND_SIZE] = {0x70, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09};
    // The type-4 bytes have no set operator here, yet both parts come back with rules 7.
    const CNavCommand decoded = CNavCommand::FromBytes(DVDDOMAIN_TITLE, setLink);
    EXPECT_EQ(7, decoded.GetSet().GetRules());
    EXPECT_EQ(7, decoded.GetCompare().GetRules());
}

TEST(NavOperation, Texts)
{
    CNavCompare compare;
    EXPECT_STREQ("", compare.GetText().GetText());
    compare.SetOperator(2);
    compare.SetLeft(0x90); // preferred audio language
    compare.SetRight(0x656E);
    // 0x656E is 25966 in decimal; the text shows the value and then, in quotes, its two bytes as
    // characters.
    EXPECT_STREQ("if (preferred_audio_language == 25966 (\"en\")) ", compare.GetText().GetText());

    CNavSetOperation set;
    EXPECT_STREQ("", set.GetText().GetText());
    set.SetOperator(2);
    // 40 names no register, so the left side prints as "bad register" while the right register
    // still prints normally.
    set.SetLeft(40); // not a register
    set.SetImmediate(false);
    set.SetRight(7);
    EXPECT_STREQ("bad register <-> R[7]", set.GetText().GetText());
}

// ---- Registers used ------------------------------------------------------------------------

struct RegisterUseCase
{
    const char* hex;
    WORD general;
    DWORD system;
};

TEST(NavCommand, RegistersUsed)
{
    // Bit r of the general mask is register r, so g12 gives 0x1000 and g15 gives 0x8000. The
    // system mask works the same way: s8 gives 0x100, s1-s3 give 0xE, and s5, s9 and s10 give
    // 0x620. In these rows a stream value uses its top bit, as in 0x81 and 0x83, to mark that it
    // is set; 0x03 alone sets nothing.
    const RegisterUseCase cases[] = {
        {"0000000000000000", 0, 0},
        {"6100000c00880000", 0x1000, 0x100}, // g12 = s8
        {"71a0000100020001", 0x0003, 0},     // if (g0 == 1) g1 = 2
        {"0071000000010004", 0x0003, 0},     // if (g0 < g1) goto 4
        {"3011000000000384", 0x0008, 0x10},  // if (g3 & s4) exit
        {"91a3000500070801", 0x0008, 0},     // set, compare on g3
        {"b132000901840010", 0x0006, 0x10},  // compare g1 with s4, set g2
        {"c2c5060701000000", 0x00E0, 0},     // compare g7, swap g5 and g6
        {"5100008100000000", 0, 0x2},        // audio = 1
        {"4100008300000000", 0x0008, 0x2},   // audio = g3
        {"41000083c1820000", 0x000C, 0xE},   // all three streams from g3, 65, g2
        {"4100000300000000", 0, 0},          // a stream without its set bit
        {"5600000008000000", 0, 0x100},      // button = 2048
        {"4600000000030000", 0x0008, 0x100}, // button = g3
        {"4200008500030000", 0, 0x620},      // timer from s5
        {"5200001e00030000", 0, 0x600},
        {"5300006400840000", 0x0010, 0},      // g4 counter = 100
        {"4300008d00020000", 0x0004, 0x2000}, // g2 counter = s13
        {"5400000000050000", 0, 0x800},
        {"4400000000850000", 0, 0x820},
        {"7101000f0001000d", 0x8000, 0}, // g15 = 1, link
        // A register operand is all 16 bits: 0x188 and 0x10c name no
        // register, though their low bytes do.
        {"6100000c01880000", 0x1000, 0},
        {"6100000c010c0000", 0x1000, 0},
    };
    for (const RegisterUseCase& c : cases)
    {
        const Bytes bytes = FromHex(c.hex);
        // The raw-byte functions decode for any domain, so these masks agree with what a decoded
        // CNavCommand reports.
        EXPECT_EQ(c.general, GetCommandGeneralRegisters(bytes.data())) << c.hex;
        EXPECT_EQ(c.system, GetCommandSystemRegisters(bytes.data())) << c.hex;
    }
}

// ---- Raw commands ---------------------------------------------------------------------------

TEST(RawCommand, IsNavigationCommand)
{
    // Codes 1-32 count as navigation. LinkNoLink (0), the specials, a set alone and an undefined
    // sub-instruction do not. A stray bit does not stop a link from counting.
    const struct
    {
        const char* hex;
        bool navigates;
    } cases[] = {
        {"2001000000000000", false}, // LinkNoLink
        {"0000000000000000", false}, // NOP
        {"0001000000000003", false}, // goto line
        {"0002000000000000", false}, // Break
        {"0003000000000302", false}, // Set Parental Level
        {"2001000000000001", true},  // LinkTopCell
        {"2004000000000003", true},  // Link PGC
        {"3001000000000000", true},  // Exit
        {"3008000407c00000", true},  // Call VMG PGC
        {"7100000000050000", false}, // a set alone
        {"2001000400000001", true},  // LinkTopCell with a stray bit still counts
        {"2001000000000004", false}, // unknown sub-instruction
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.navigates, IsNavigationCommand(FromHex(c.hex).data())) << c.hex;
}

TEST(RawCommand, LinkTopCellAndClear)
{
    std::array<BYTE, NAV_COMMAND_SIZE> link = MakeLinkTopCellCommand(3);
    // The button sits two bits up in byte 6: 3 << 2 is 0x0c, and below, 36 << 2 is 0x90; byte 7
    // holds LinkTopCell's code 1.
    EXPECT_EQ("2001000000000c01", ToHex(link.data()));
    BYTE command[NAV_COMMAND_SIZE];
    link = MakeLinkTopCellCommand(36);
    memcpy(command, link.data(), link.size());
    EXPECT_EQ("2001000000009001", ToHex(command));
    EXPECT_TRUE(CommandsEqual(command, FromHex("2001000000009001").data()));
    // The two commands differ only in their last byte, so CommandsEqual must compare all eight
    // bytes.
    EXPECT_FALSE(CommandsEqual(command, FromHex("2001000000009000").data()));

    // The command was filled above, so the all-zero result shows ClearCommand wrote every byte.
    ClearCommand(command);
    EXPECT_EQ("0000000000000000", ToHex(command));
}

} // namespace

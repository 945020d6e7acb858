/*
 * Checks the operations that renumber and rewrite 8-byte navigation commands, PGC links and title
 * categories, the merge and parental-level rewrites, operand checks, the resolution of a command
 * to its target, and the bypass of hidden cells. Every command a test builds goes through Encode,
 * which first checks that the bytes decode, so an expected value is compared byte for byte with
 * what an operation left behind. The TitlePgc fixture holds a two-PGC title table and Bypass adds
 * blocks and cell entries to it. DiscTargets builds one small disc for target resolution. The
 * tests over generated fixture discs depend on the KX_REQUIRE macros and the ifo dump helpers.
 */
#include "DVD/source/NavRetarget.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/DVD.h"
#include "DVD/source/Menu.h"
#include "DVD/source/PGC.h"
#include "DVD/source/PgcTable.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VMG.h"
#include "DVD/source/VTS.h"
#include "DVD/source/button.h"
#include "DVD/source/title.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PgcTestSupport.h"
#include "tests/support/RecordTestSupport.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Eight bytes as a std::array, so == and EXPECT_EQ compare every byte of two commands and a
// failure prints both.
typedef std::array<BYTE, 8> CommandBytes;

// A command of one type carrying one instruction.
struct Instr
{
    // Command type passed to SetType; the retarget table uses raw numbers here (0 for the goto and
    // parental lines, 1 for links, 2 for jumps and calls, 4 for a set command carrying a link).
    BYTE type = 0;
    // NAV_NO_INSTRUCTION by default, so a command built without a code carries no instruction.
    BYTE code = NAV_NO_INSTRUCTION;
    // p1 to p3 become parameters 0, 1 and 2 of the instruction; what each one means depends on the
    // code, e.g. title then chapter for NAV_JUMP_VTS_TITLE_CHAPTER.
    WORD p1 = 0;
    WORD p2 = 0;
    WORD p3 = 0;
};

// Encodes the command and decodes it again for any domain. Bytes that do not decode would be left
// alone by every operation under test, so a case could pass or fail for the wrong reason; the
// expectation reports such a builder error, and the bytes are returned anyway.
CommandBytes Encode(const CNavCommand& command)
{
    CommandBytes bytes;
    command.Encode(bytes.data());
    bool bDecoded = false;
    CNavCommand::FromBytes(DVDDOMAIN_ANY, bytes.data(), &bDecoded);
    EXPECT_TRUE(bDecoded) << "the test built a command that does not decode";
    return bytes;
}

// Builds a command of one type and one instruction with its three parameters, all through Encode.
CommandBytes Make(const Instr& in)
{
    CNavCommand command;
    command.SetType(in.type);
    command.GetInstruction().SetCode(in.code);
    command.GetInstruction().SetParam(0, in.p1);
    command.GetInstruction().SetParam(1, in.p2);
    command.GetInstruction().SetParam(2, in.p3);
    return Encode(command);
}

// The timer set with its PGC: SetNVTMR 30 s, then PGC nPgc.
CommandBytes MakeTimer(WORD wPgc)
{
    // System set of the navigation timer with an immediate value: value 0 is the 30 seconds and
    // value 1 the PGC that the retarget tests renumber.
    CNavCommand command;
    command.SetType(NAV_TYPE_SYSTEM_SET);
    command.GetSystemSet().SetKind(NAV_SET_NVTMR);
    command.GetSystemSet().SetImmediate(true);
    command.GetSystemSet().SetValue(0, 30);
    command.GetSystemSet().SetValue(1, wPgc);
    return Encode(command);
}

// A set: left op right, the right an immediate or a register.
CommandBytes MakeSet(BYTE nLeft, BYTE nOperator, WORD wRight, bool bImmediate)
{
    // A plain set command; bImmediate chooses whether wRight is a value or a register number,
    // which is what the merge, parental and operand tests turn on.
    CNavCommand command;
    command.SetType(NAV_TYPE_SET);
    command.GetSet().SetOperator(nOperator);
    command.GetSet().SetLeft(nLeft);
    command.GetSet().SetImmediate(bImmediate);
    command.GetSet().SetRight(wRight);
    return Encode(command);
}

// if (left op right) goto line nLine.
CommandBytes MakeCompareGoto(BYTE nLeft, BYTE nOperator, WORD wRight, bool bImmediate, WORD wLine)
{
    // A special-type command whose compare guards a NAV_GOTO_LINE to wLine, so both the compare
    // operands and the line number can be retargeted.
    CNavCommand command;
    command.SetType(NAV_TYPE_SPECIAL);
    command.GetCompare().SetOperator(nOperator);
    command.GetCompare().SetLeft(nLeft);
    command.GetCompare().SetImmediate(bImmediate);
    command.GetCompare().SetRight(wRight);
    command.GetInstruction().SetCode(NAV_GOTO_LINE);
    command.GetInstruction().SetParam1(wLine);
    return Encode(command);
}

// A block of one ILVU per angle, each one VOBU of 10 sectors, appended to
// the domain.
CAngleBlock* AddBlock(CAngleBlockList& domain, int nAngles, BYTE nFirstCellId)
{
    // The first ILVU is added through the domain, which answers the new block; every later ILVU is
    // parented to that block and added to it. Cell IDs run on from nFirstCellId and each cell
    // covers ten sectors from ten times its ID, e.g. ID 3 gives sectors 30 to 39 with one VOBU at
    // 30.
    CAngleBlock* pBlock = nullptr;
    for (int a = 0; a < nAngles; ++a)
    {
        CCellAddress address;
        address.m_wVobId = 1;
        address.m_nCellId = BYTE(nFirstCellId + a);
        address.m_dwFirstSector = 10 * DWORD(address.m_nCellId);
        address.m_dwLastSector = address.m_dwFirstSector + 9;
        CVobuAddressList vobus;
        vobus.Add(address.m_dwFirstSector);
        CVobCell* pIlvu = new CVobCell(nullptr, address, vobus, nullptr);
        if (!pBlock)
        {
            pBlock = domain.AddCell(pIlvu, nullptr);
            continue;
        }
        pIlvu->SetParent(pBlock);
        EXPECT_TRUE(pBlock->AddCell(pIlvu, nullptr));
    }
    return pBlock;
}

// Decodes for any domain, as Encode checked, to read back a command's fields.
CNavCommand Decode(const CommandBytes& bytes)
{
    return CNavCommand::FromBytes(DVDDOMAIN_ANY, bytes.data());
}

// Register operands the tests place in commands, named for the title, chapter and parental
// registers; a general register such as 5 is what the merge puts in their place.
const WORD SPRM_TITLE = 0x84;
const WORD SPRM_CHAPTER = 0x87;
const WORD SPRM_PARENTAL = 0x8D;

// ---- Retargeting one command --------------------------------------------------------

struct RetargetCase
{
    // Label shown by SCOPED_TRACE when a case fails.
    const char* what;
    Instr before;
    // The kind is a raw number; the group comments of the table below say which references each
    // number moves.
    int kind;
    int start;
    int delta;
    int limit;
    Instr after;
};

// Each case builds the command before and after, runs one retarget on the first and compares it
// with the second. Deleting PGCs 3 and 4 is start 3, delta -2: 3 and 4 become 0, 7 becomes 5, 2
// stays and 9 stays when the limit is 8.
TEST(RetargetCommand, RenumbersTheParameterOfItsKind)
{
    // No limit, so every number from the start upward moves.
    const int ANY = RETARGET_NO_LIMIT;
    const RetargetCase cases[] = {
        // PGCs 3 and 4 deleted.
        {"link pgc 3 deleted", {1, NAV_LINK_PGC, 3}, 4, 3, -2, ANY, {1, NAV_LINK_PGC, 0}},
        {"link pgc 4 deleted", {1, NAV_LINK_PGC, 4}, 4, 3, -2, ANY, {1, NAV_LINK_PGC, 0}},
        {"link pgc 7 moves down", {1, NAV_LINK_PGC, 7}, 4, 3, -2, ANY, {1, NAV_LINK_PGC, 5}},
        {"link pgc 2 before the range", {1, NAV_LINK_PGC, 2}, 4, 3, -2, ANY, {1, NAV_LINK_PGC, 2}},
        {"link pgc beyond the limit", {1, NAV_LINK_PGC, 9}, 4, 3, -2, 8, {1, NAV_LINK_PGC, 9}},
        {"VMG PGC kind leaves link pgc", {1, NAV_LINK_PGC, 7}, 5, 3, -2, ANY, {1, NAV_LINK_PGC, 7}},
        {"jump vmg pgc", {2, NAV_JUMP_VMG_PGC, 7}, 5, 3, -2, ANY, {2, NAV_JUMP_VMG_PGC, 5}},
        {"call vmg pgc keeps its resume cell", {2, NAV_CALL_VMG_PGC, 4, 4}, 5, 3, -2, ANY, {2, NAV_CALL_VMG_PGC, 0, 4}},
        // Lines.
        {"goto line after an inserted line", {0, NAV_GOTO_LINE, 3}, 1, 2, 1, ANY, {0, NAV_GOTO_LINE, 4}},
        {"goto line before it", {0, NAV_GOTO_LINE, 1}, 1, 2, 1, ANY, {0, NAV_GOTO_LINE, 1}},
        {"parental level line", {0, NAV_SET_PARENTAL_LEVEL, 5, 3}, 1, 2, 1, ANY, {0, NAV_SET_PARENTAL_LEVEL, 5, 4}},
        // IFO cells, also the resume cell of the calls.
        {"link cell", {1, NAV_LINK_CELL, 4, 2}, 2, 3, 1, ANY, {1, NAV_LINK_CELL, 5, 2}},
        {"link cell deleted", {1, NAV_LINK_CELL, 3, 2}, 2, 3, -1, ANY, {1, NAV_LINK_CELL, 0, 2}},
        {"call first play resume", {2, NAV_CALL_FIRST_PLAY, 4}, 2, 3, 1, ANY, {2, NAV_CALL_FIRST_PLAY, 5}},
        {"call title menu resume", {2, NAV_CALL_VMG_TITLE_MENU, 4}, 2, 3, 1, ANY, {2, NAV_CALL_VMG_TITLE_MENU, 5}},
        {"call vts menu resume", {2, NAV_CALL_VTS_MENU, 3, 4}, 2, 3, 1, ANY, {2, NAV_CALL_VTS_MENU, 3, 5}},
        {"call vmg pgc resume", {2, NAV_CALL_VMG_PGC, 2, 4}, 2, 3, 1, ANY, {2, NAV_CALL_VMG_PGC, 2, 5}},
        {"call without a resume cell", {2, NAV_CALL_VTS_MENU, 3, 0}, 2, 0, 1, ANY, {2, NAV_CALL_VTS_MENU, 3, 0}},
        {"link program", {1, NAV_LINK_PROGRAM, 6}, 3, 2, -1, ANY, {1, NAV_LINK_PROGRAM, 5}},
        {"link chapter", {1, NAV_LINK_CHAPTER, 6}, 6, 2, 2, ANY, {1, NAV_LINK_CHAPTER, 8}},
        // Chapters of one title: the limit names the title.
        {"chapter of the named title",
         {2, NAV_JUMP_VTS_TITLE_CHAPTER, 2, 5},
         7,
         3,
         1,
         2,
         {2, NAV_JUMP_VTS_TITLE_CHAPTER, 2, 6}},
        {"chapter of another title",
         {2, NAV_JUMP_VTS_TITLE_CHAPTER, 1, 5},
         7,
         3,
         1,
         2,
         {2, NAV_JUMP_VTS_TITLE_CHAPTER, 1, 5}},
        {"chapter above the title number",
         {2, NAV_JUMP_VTS_TITLE_CHAPTER, 2, 90},
         7,
         3,
         -1,
         2,
         {2, NAV_JUMP_VTS_TITLE_CHAPTER, 2, 89}},
        {"deleted chapter", {2, NAV_JUMP_VTS_TITLE_CHAPTER, 2, 3}, 7, 3, -1, 2, {2, NAV_JUMP_VTS_TITLE_CHAPTER, 2, 0}},
        // Titles: no upper bound whatever the limit.
        {"vts title", {2, NAV_JUMP_VTS_TITLE, 5}, 8, 2, 1, 3, {2, NAV_JUMP_VTS_TITLE, 6}},
        {"title of jump to chapter",
         {2, NAV_JUMP_VTS_TITLE_CHAPTER, 5, 3},
         8,
         2,
         -1,
         3,
         {2, NAV_JUMP_VTS_TITLE_CHAPTER, 4, 3}},
        {"vmg title", {2, NAV_JUMP_VMG_TITLE, 5}, 9, 1, 3, ANY, {2, NAV_JUMP_VMG_TITLE, 8}},
        // Title sets: 0 is the own set, 255 none.
        {"title set moves", {2, NAV_JUMP_VTS_MENU, 2, 3, 1}, 10, 2, 1, ANY, {2, NAV_JUMP_VTS_MENU, 3, 3, 1}},
        {"own title set kept", {2, NAV_JUMP_VTS_MENU, 0, 3, 1}, 10, 0, 1, ANY, {2, NAV_JUMP_VTS_MENU, 0, 3, 1}},
        {"title set 255 kept", {2, NAV_JUMP_VTS_MENU, 255, 3, 1}, 10, 2, -1, ANY, {2, NAV_JUMP_VTS_MENU, 255, 3, 1}},
        {"deleted title set becomes 255",
         {2, NAV_JUMP_VTS_MENU, 2, 3, 1},
         10,
         2,
         -1,
         ANY,
         {2, NAV_JUMP_VTS_MENU, 255, 3, 1}},
        // A link carried by a set command moves too.
        {"link of a set command", {4, NAV_LINK_PGC, 7}, 4, 3, -2, ANY, {4, NAV_LINK_PGC, 5}},
    };
    for (const RetargetCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Built fresh for each case, so no case sees another's result.
        CommandBytes bytes = Make(c.before);
        const CommandBytes expected = Make(c.after);
        const bool bChanged = RetargetCommand(bytes.data(), c.kind, c.start, c.delta, c.limit);
        EXPECT_EQ(expected, bytes);
        // The changed flag must match exactly whether the expected bytes differ from the original:
        // an operation that rewrites nothing yet answers true fails here, as does one that changes
        // bytes and answers false.
        EXPECT_EQ(Make(c.before) != expected, bChanged);
    }
}

// The timer's PGC ignores the limit: with limit 3 the deleted PGC 4 still becomes 0 and PGC 9
// still moves down to 7.
TEST(RetargetCommand, TimerPgcHasNoUpperLimit)
{
    CommandBytes deleted = MakeTimer(4);
    EXPECT_TRUE(RetargetCommand(deleted.data(), RETARGET_PGC, 3, -2, 3));
    EXPECT_EQ(MakeTimer(0), deleted);

    CommandBytes moved = MakeTimer(9);
    EXPECT_TRUE(RetargetCommand(moved.data(), RETARGET_PGC, 3, -2, 3));
    EXPECT_EQ(MakeTimer(7), moved);

    CommandBytes other = MakeTimer(9);
    // The VMG PGC kind leaves the timer's PGC number as it is.
    EXPECT_FALSE(RetargetCommand(other.data(), RETARGET_VMG_PGC, 3, -2, RETARGET_NO_LIMIT));
    EXPECT_EQ(MakeTimer(9), other);
}

// The cell number counts only when it lies in [first, last], the kind matches and the number is
// not 0; the resume cell of a call counts too.
TEST(CommandRefersTo, NumbersOfTheKindInsideTheRange)
{
    struct Case
    {
        Instr command;
        int kind, first, last;
        bool refers;
    };
    // Link Cell 4 is inside 3..5 but outside 5..9 and 1..3; a program retarget ignores a cell
    // number; Link Next Cell holds no number at all.
    const Case cases[] = {
        {{1, NAV_LINK_CELL, 4, 1}, RETARGET_IFO_CELL, 3, 5, true},
        {{1, NAV_LINK_CELL, 4, 1}, RETARGET_IFO_CELL, 5, 9, false},
        {{1, NAV_LINK_CELL, 4, 1}, RETARGET_IFO_CELL, 1, 3, false},
        {{1, NAV_LINK_CELL, 4, 1}, RETARGET_PROGRAM, 1, 9, false},
        {{1, NAV_LINK_CELL, 0, 1}, RETARGET_IFO_CELL, 0, 9, false},    // no cell
        {{2, NAV_CALL_VTS_MENU, 3, 4}, RETARGET_IFO_CELL, 4, 4, true}, // the resume cell
        {{1, NAV_LINK_NEXT_CELL}, RETARGET_IFO_CELL, 1, 9, false},
    };
    for (const Case& c : cases)
    {
        const CommandBytes bytes = Make(c.command);
        // The instruction name and range in the message identify the failing case.
        EXPECT_EQ(c.refers, CommandRefersTo(bytes.data(), c.kind, c.first, c.last))
            << GetInstructionInfo(c.command.code).pszName << " " << c.first << ".." << c.last;
    }
}

TEST(RetargetCommand, CommandThatDoesNotDecodeIsLeftAlone)
{
    // Link PGC 3 with a stray bit in byte 2, which no field of a link reads.
    CommandBytes bytes = Make({1, NAV_LINK_PGC, 3});
    // Setting this bit makes the command fail to decode, so none of the three operations may touch
    // it.
    bytes[2] |= 0x01;
    const CommandBytes original = bytes;
    // All three answer false and, checked below, the bytes stay exactly as built.
    EXPECT_FALSE(RetargetCommand(bytes.data(), RETARGET_PGC, 3, -2, RETARGET_NO_LIMIT));
    EXPECT_FALSE(RemoveParentalLevelChange(bytes.data()));
    CCommandOperation operation;
    operation.nOperation = COMMANDOP_FIRST_PLAY_TO_PGC;
    EXPECT_FALSE(AdjustCommandForMerge(bytes.data(), operation, 1, 2));
    EXPECT_EQ(original, bytes);
}

TEST(RetargetCommand, OperandsOfAnAbsentCompareAreDropped)
{
    // Link PGC 3 without a compare, but with a left operand in byte 3.
    CommandBytes bytes = Make({1, NAV_LINK_PGC, 3});
    // The command still decodes and is renumbered, 3 becoming 2 with start 2 and delta -1;
    // encoding writes only the parts that are present, so the stray operand in byte 3 comes back
    // as 0.
    bytes[3] = 0x05;
    EXPECT_TRUE(RetargetCommand(bytes.data(), RETARGET_PGC, 2, -1, RETARGET_NO_LIMIT));
    EXPECT_EQ(Make({1, NAV_LINK_PGC, 2}), bytes);
    EXPECT_EQ(0, bytes[3]);
}

// Inserting number s and deleting it again gives every command of the
// fixtures back byte for byte, whatever it refers to.
TEST(RetargetCommand, InsertThenDeleteRestoresFixtureCommands)
{
    // Needs the ifo dump tool; the macro governs whether the test goes on without it.
    KX_REQUIRE_IFODUMP();
    int nMoved = 0;
    for (const char* name : {"pal1", "ntscmenu", "twovts", "cmdtable"})
    {
        KX_REQUIRE_FIXTURE(dir, name);
        // Gathers the raw commands of the PGC tables and, from the second dump, the commands of
        // the buttons.
        std::vector<std::string> hexes;
        for (const kxtest::IfoRecord& r : kxtest::Select(kxtest::IfoDump(dir), "cmd"))
            hexes.push_back(r.Get("bytes"));
        for (const kxtest::IfoRecord& r : kxtest::Select(kxtest::IfoDump(dir, true), "btn"))
            hexes.push_back(r.Get("cmd"));
        for (const std::string& hex : hexes)
        {
            CommandBytes original = {};
            // Eight bytes as sixteen hex digits, two per byte.
            ASSERT_EQ(16u, hex.size());
            for (size_t i = 0; i < 8; ++i)
                original[i] = BYTE(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
            // Runs every kind from RETARGET_LINE to RETARGET_TITLE_SET, each on a fresh copy of
            // the original.
            for (int kind = RETARGET_LINE; kind <= RETARGET_TITLE_SET; ++kind)
            {
                SCOPED_TRACE(std::string(name) + " " + hex + " kind " + std::to_string(kind));
                const CNavCommand decoded = Decode(original);
                // For the chapter kind the limit names the title, so the command's own first
                // parameter is taken as that title and its chapters are the ones that move.
                const int limit =
                    kind == RETARGET_TITLE_CHAPTER ? decoded.GetInstruction().GetParam1() : RETARGET_NO_LIMIT;
                CommandBytes bytes = original;
                // Inserting one number at 1 moves every nonzero number n to n + 1; deleting it
                // again with delta -1 must bring n + 1 back to n and report a change.
                if (RetargetCommand(bytes.data(), kind, 1, 1, limit))
                {
                    nMoved++;
                    EXPECT_NE(original, bytes);
                    EXPECT_TRUE(RetargetCommand(bytes.data(), kind, 1, -1, limit));
                }
                // Holds whether or not the command moved: a command that does not move must be
                // left byte for byte.
                EXPECT_EQ(original, bytes);
            }
        }
    }
    // At least one command must have moved, or the test would have checked nothing.
    EXPECT_GT(nMoved, 0);
}

// ---- PGC links and categories --------------------------------------------------------

TEST(RetargetPgcLink, DeletedTargetsBecomeTheDeletedMark)
{
    struct Case
    {
        WORD link;
        int start, delta, limit;
        WORD expected;
    };
    // PGC_LINK_DELETED stays even on an insert, 0 stays whatever the start, 9 stays above limit 8,
    // and 5 becomes 6 when one PGC is inserted at 2.
    const Case cases[] = {
        {4, 3, -2, RETARGET_NO_LIMIT, PGC_LINK_DELETED},
        {3, 3, -2, RETARGET_NO_LIMIT, PGC_LINK_DELETED},
        {7, 3, -2, RETARGET_NO_LIMIT, 5},
        {2, 3, -2, RETARGET_NO_LIMIT, 2},
        {0, 0, 1, RETARGET_NO_LIMIT, 0},
        {PGC_LINK_DELETED, 3, -2, RETARGET_NO_LIMIT, PGC_LINK_DELETED},
        {PGC_LINK_DELETED, 1, 1, RETARGET_NO_LIMIT, PGC_LINK_DELETED},
        {9, 3, -2, 8, 9},
        {5, 2, 1, RETARGET_NO_LIMIT, 6},
    };
    for (const Case& c : cases)
    {
        WORD link = c.link;
        // The changed answer must equal whether the link was expected to differ.
        EXPECT_EQ(c.link != c.expected, RetargetPgcLink(link, c.start, c.delta, c.limit)) << c.link;
        EXPECT_EQ(c.expected, link) << c.link;
    }
}

TEST(RetargetTitleCategory, KeepsTheEntryBit)
{
    struct Case
    {
        BYTE category;
        int start, delta;
        BYTE expected;
    };
    // 0x83 with title 3 deleted keeps the high bit and becomes 0x80; 0x85 drops to 0x84; 0x02 lies
    // before the range; 0x05 with two titles inserted at 3 becomes 0x07; 0x7F plus one wraps to 0
    // inside the low seven bits and the clear high bit stays clear.
    const Case cases[] = {
        {0x83, 3, -1, 0x80}, // title 3 deleted
        {0x85, 3, -1, 0x84}, {0x02, 3, -1, 0x02},
        {0x05, 3, 2, 0x07},  {0x7F, 1, 1, 0x00}, // the number stays within its 7 bits
    };
    for (const Case& c : cases)
    {
        BYTE category = c.category;
        EXPECT_EQ(c.category != c.expected, RetargetTitleCategory(category, c.start, c.delta)) << int(c.category);
        EXPECT_EQ(c.expected, category) << int(c.category);
    }
}

// ---- Tables and PGCs ---------------------------------------------------------------

// A title table of two PGCs, the second one the PGC under test.
struct TitlePgc : public ::testing::Test
{
    // Title table; the first PGC added in SetUp makes the PGC under test number 2.
    CPgcTable table{0, nullptr};
    CPgc* pPgc = nullptr;

    void SetUp() override
    {
        // Filler PGC, so the PGC under test is the second of the table.
        table.AddPgc(new CPgc(0, nullptr));
        pPgc = new CPgc(0, nullptr);
        table.AddPgc(pPgc);
    }

    // Appends each command to the table in list order, so list index i becomes line i.
    static void Fill(CPgcCommands& commands, const std::vector<CommandBytes>& list)
    {
        for (const CommandBytes& b : list)
            commands.Add(b.data());
    }

    // Copies line i, counted from 0, into comparable bytes.
    static CommandBytes At(const CPgcCommands& commands, uint32_t i)
    {
        CommandBytes bytes;
        memcpy(bytes.data(), commands.GetCommand(i), 8);
        return bytes;
    }
};

TEST_F(TitlePgc, DeletingPgcsRenumbersCommandsLinksAndKeepsOtherKinds)
{
    Fill(pPgc->m_preCommands, {Make({1, NAV_LINK_PGC, 3}), Make({1, NAV_LINK_PGC, 7})});
    Fill(pPgc->m_postCommands, {Make({1, NAV_LINK_PGC, 2})});
    Fill(pPgc->m_cellCommands, {MakeTimer(4)});
    pPgc->m_wNextPgc = 4;
    pPgc->m_wPrevPgc = 7;
    pPgc->m_wGoUpPgc = 1;
    pPgc->m_nCategory = 0x83;
    // Starts clear, so the flags checked below come only from the retargets.
    table.ClearModified();

    // A VMG PGC retarget finds nothing in a title PGC: the links stay, the commands stay and the
    // PGC is not marked modified.
    EXPECT_FALSE(pPgc->RetargetReferences(RETARGET_VMG_PGC, 3, -2, RETARGET_NO_LIMIT));
    EXPECT_EQ(4, pPgc->m_wNextPgc);
    EXPECT_FALSE(pPgc->IsModified());

    // Deleting PGCs 3 and 4 through the table renumbers this PGC's commands, the timer of its cell
    // command and its links: NextPGC 4 becomes the deleted mark, PrevPGC 7 becomes 5, GoUpPGC 1
    // stays.
    EXPECT_TRUE(table.RetargetReferences(RETARGET_PGC, 3, -2, RETARGET_NO_LIMIT));
    EXPECT_EQ(Make({1, NAV_LINK_PGC, 0}), At(pPgc->m_preCommands, 0));
    EXPECT_EQ(Make({1, NAV_LINK_PGC, 5}), At(pPgc->m_preCommands, 1));
    EXPECT_EQ(Make({1, NAV_LINK_PGC, 2}), At(pPgc->m_postCommands, 0));
    EXPECT_EQ(MakeTimer(0), At(pPgc->m_cellCommands, 0));
    EXPECT_EQ(PGC_LINK_DELETED, pPgc->m_wNextPgc);
    EXPECT_EQ(5, pPgc->m_wPrevPgc);
    EXPECT_EQ(1, pPgc->m_wGoUpPgc);
    EXPECT_EQ(0x83, pPgc->m_nCategory); // titles are another kind
    EXPECT_TRUE(pPgc->m_preCommands.IsModified());
    EXPECT_FALSE(pPgc->m_postCommands.IsModified());
    EXPECT_TRUE(pPgc->IsModified());

    // A VTS title retarget deleting title 3 turns category 0x83 into 0x80.
    EXPECT_TRUE(pPgc->RetargetReferences(RETARGET_VTS_TITLE, 3, -1, RETARGET_NO_LIMIT));
    EXPECT_EQ(0x80, pPgc->m_nCategory);
}

TEST_F(TitlePgc, MenuPgcKeepsItsCategory)
{
    // A nonzero menu value makes the PGC a menu, whose category holds no title number to renumber.
    pPgc->m_nMenu = 1;
    pPgc->m_nCategory = 0x83;
    EXPECT_FALSE(pPgc->RetargetReferences(RETARGET_VTS_TITLE, 3, -1, RETARGET_NO_LIMIT));
    EXPECT_EQ(0x83, pPgc->m_nCategory);
}

TEST_F(TitlePgc, RetargetsOneCommandOfATable)
{
    Fill(pPgc->m_preCommands, {Make({0, NAV_GOTO_LINE, 2}), Make({0, NAV_GOTO_LINE, 2})});
    table.ClearModified();
    // Index 2 lies past the two lines, so nothing changes and the table stays unmodified.
    EXPECT_FALSE(pPgc->m_preCommands.Retarget(2, RETARGET_LINE, 1, 1, RETARGET_NO_LIMIT));
    EXPECT_FALSE(pPgc->m_preCommands.IsModified());
    EXPECT_TRUE(pPgc->m_preCommands.Retarget(1, RETARGET_LINE, 1, 1, RETARGET_NO_LIMIT));
    EXPECT_EQ(Make({0, NAV_GOTO_LINE, 2}), At(pPgc->m_preCommands, 0));
    EXPECT_EQ(Make({0, NAV_GOTO_LINE, 3}), At(pPgc->m_preCommands, 1));
    EXPECT_TRUE(pPgc->m_preCommands.IsModified());
}

// ---- Merge adjustments --------------------------------------------------------------

CCommandOperation TitleRegister(uint32_t nTitles, uint32_t nRegister)
{
    // a is the number the subtract line takes from the title register and b the general register
    // that receives it, as MakeTitleRegisterCommands shows below.
    CCommandOperation operation;
    operation.nOperation = COMMANDOP_TITLE_REGISTER;
    operation.a = nTitles;
    operation.b = nRegister;
    return operation;
}

TEST(AdjustCommandForMerge, TitleNumberReadsGoThroughTheRegister)
{
    const CCommandOperation operation = TitleRegister(3, 5);
    struct Case
    {
        const char* what;
        CommandBytes before;
        CommandBytes after;
    };
    // The title register becomes register 5 as a compare's left operand, as a compare's right
    // register and as a set's source; an immediate 132 is a value, not a register, and a read of
    // another system register stays.
    const Case cases[] = {
        {"compare left", MakeCompareGoto(BYTE(SPRM_TITLE), 2, 1, true, 4), MakeCompareGoto(5, 2, 1, true, 4)},
        {"compare right register", MakeCompareGoto(2, 2, SPRM_TITLE, false, 4), MakeCompareGoto(2, 2, 5, false, 4)},
        {"compare right immediate 132", MakeCompareGoto(2, 2, SPRM_TITLE, true, 4),
         MakeCompareGoto(2, 2, SPRM_TITLE, true, 4)},
        {"set source", MakeSet(1, 1, SPRM_TITLE, false), MakeSet(1, 1, 5, false)},
        {"other system register", MakeSet(1, 1, SPRM_CHAPTER, false), MakeSet(1, 1, SPRM_CHAPTER, false)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CommandBytes bytes = c.before;
        // Adjusts with the arguments 3 and 5; the result must equal the expected bytes and the
        // answer must say whether they differ.
        EXPECT_EQ(c.before != c.after, AdjustCommandForMerge(bytes.data(), operation, 3, 5));
        EXPECT_EQ(c.after, bytes);
    }
    EXPECT_TRUE(CanAdjustCommandForMerge(cases[0].before.data(), operation, 3, 5));
    // Register 16 as the argument is refused, since only r[0] to r[15] are general registers.
    EXPECT_FALSE(CanAdjustCommandForMerge(cases[0].before.data(), operation, 3, 16));
    // The values beside the record are the ones that count.
    EXPECT_TRUE(CanAdjustCommandForMerge(cases[0].before.data(), TitleRegister(3, 16), 3, 5));
    CommandBytes bytes = cases[0].before;
    // The adjusted command reads register 5 from the arguments, not 9 from the operation.
    EXPECT_TRUE(AdjustCommandForMerge(bytes.data(), TitleRegister(3, 9), 3, 5));
    EXPECT_EQ(cases[0].after, bytes);
}

TEST(AdjustCommandForMerge, FirstPlayAndTitleMenuBecomeVmgPgc)
{
    CCommandOperation operation;
    operation.nOperation = COMMANDOP_FIRST_PLAY_TO_PGC;
    struct Case
    {
        // The second argument, 4 in every case, is the VMG PGC the jump or call is turned into.
        uint32_t a; // 1 First Play, 2 the VMG title menu
        Instr before;
        Instr after;
    };
    // A jump loses its target kind and gains PGC 4; a call keeps its resume cell as the second
    // parameter, so call First Play with resume 3 becomes call VMG PGC 4 with resume 3. Commands
    // of the other kind stay.
    const Case cases[] = {
        {1, {2, NAV_JUMP_FIRST_PLAY}, {2, NAV_JUMP_VMG_PGC, 4}},
        {1, {2, NAV_CALL_FIRST_PLAY, 3}, {2, NAV_CALL_VMG_PGC, 4, 3}},
        {1, {2, NAV_JUMP_VMG_TITLE_MENU}, {2, NAV_JUMP_VMG_TITLE_MENU}},
        {2, {2, NAV_JUMP_VMG_TITLE_MENU}, {2, NAV_JUMP_VMG_PGC, 4}},
        {2, {2, NAV_CALL_VMG_TITLE_MENU, 2}, {2, NAV_CALL_VMG_PGC, 4, 2}},
        {2, {2, NAV_CALL_FIRST_PLAY, 3}, {2, NAV_CALL_FIRST_PLAY, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(GetInstructionInfo(c.before.code).pszName);
        CommandBytes bytes = Make(c.before);
        EXPECT_EQ(Make(c.before) != Make(c.after), AdjustCommandForMerge(bytes.data(), operation, c.a, 4));
        EXPECT_EQ(Make(c.after), bytes);
        // After the change the command can still be adjusted, so running the merge again is
        // accepted.
        EXPECT_TRUE(CanAdjustCommandForMerge(bytes.data(), operation, c.a, 4));
    }
    CCommandOperation bypass;
    bypass.nOperation = COMMANDOP_BYPASS;
    // The bypass operation accepts no per-command merge adjustment, even of a First Play jump.
    EXPECT_FALSE(CanAdjustCommandForMerge(Make({2, NAV_JUMP_FIRST_PLAY}).data(), bypass, 1, 4));
}

// A PGC of nTotal commands whose pre- and post-commands read the current
// title number (when asked) and whose cell commands are NOPs.
void FillForMerge(CPgc& pgc, uint32_t nTotal, bool bPreReads, bool bPostReads, bool bCellReads)
{
    const CommandBytes reads = MakeCompareGoto(BYTE(SPRM_TITLE), 2, 1, true, 2);
    const CommandBytes nop = Make({0, NAV_NOP});
    // The pre-commands get two lines and the post- and cell commands one each; cell NOPs then fill
    // up to nTotal, so nTotal must be at least 4.
    pgc.m_preCommands.Add((bPreReads ? reads : nop).data());
    pgc.m_preCommands.Add(nop.data());
    pgc.m_postCommands.Add((bPostReads ? reads : nop).data());
    pgc.m_cellCommands.Add((bCellReads ? reads : nop).data());
    while (pgc.GetCommandCount() < nTotal)
        pgc.m_cellCommands.Add(nop.data());
}

TEST_F(TitlePgc, MergeRefusesWhatWouldExceed128Commands)
{
    // 125 commands with the pre- and post-commands both reading the title: two lines for each
    // table give 129, above 128, so both the PGC and the table refuse.
    FillForMerge(*pPgc, 125, true, true, false);
    EXPECT_FALSE(pPgc->CanAdjustForMerge(TitleRegister(3, 5)));
    EXPECT_FALSE(table.CanAdjustForMerge(TitleRegister(3, 5)));
}

TEST_F(TitlePgc, MergeGrowsBothTablesByTwoLinesTo128)
{
    // 124 plus two lines for each reading table is exactly 128, which is accepted.
    FillForMerge(*pPgc, 124, true, true, false);
    ASSERT_TRUE(pPgc->CanAdjustForMerge(TitleRegister(3, 5)));
    // The record's own values give way to the two beside it.
    ASSERT_TRUE(table.RetargetCommands(TitleRegister(0, 16), 3, 5));
    EXPECT_EQ(128u, pPgc->GetCommandCount());

    CommandBytes load;
    CommandBytes subtract;
    MakeTitleRegisterCommands(TitleRegister(3, 5), load.data(), subtract.data());
    // The load is r[5] = title register and the subtract r[5] -= 3, the two lines every reading
    // table now starts with.
    EXPECT_EQ(MakeSet(5, 1, SPRM_TITLE, false), load);
    EXPECT_EQ(MakeSet(5, 4, 3, true), subtract);
    for (const CPgcCommands* pTable : {&pPgc->m_preCommands, &pPgc->m_postCommands})
    {
        EXPECT_EQ(load, At(*pTable, 0));
        EXPECT_EQ(subtract, At(*pTable, 1));
        // The former first line, now third, reads r[5] and its goto moved by
        // the two inserted lines.
        EXPECT_EQ(MakeCompareGoto(5, 2, 1, true, 4), At(*pTable, 2));
    }
    EXPECT_EQ(4u, pPgc->m_preCommands.GetCount());
    // Pre-commands grow from 2 to 4 lines and post-commands from 1 to 3.
    EXPECT_EQ(3u, pPgc->m_postCommands.GetCount());
}

TEST_F(TitlePgc, MergeChecksOfTheTitleRegister)
{
    struct Case
    {
        const char* what;
        bool pre, post, cell;
        uint32_t nRegister;
        bool accepted;
    };
    // A PGC that never reads the title passes even with register 16; a reading cell command is
    // refused even with a free register; a reading pre- or post-command table needs a general
    // register.
    const Case cases[] = {
        {"nothing reads the title", false, false, false, 16, true},
        {"a cell command reads it", false, false, true, 5, false},
        {"pre-commands with a general register", true, false, false, 5, true},
        {"pre-commands without a free register", true, false, false, 16, false},
        {"post-commands without a free register", false, true, false, 16, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CPgc pgc(0, nullptr);
        FillForMerge(pgc, 10, c.pre, c.post, c.cell);
        EXPECT_EQ(c.accepted, pgc.CanAdjustForMerge(TitleRegister(2, c.nRegister)));
    }
    CCommandOperation bypass;
    bypass.nOperation = COMMANDOP_BYPASS;
    CPgc pgc(0, nullptr);
    // With every table reading the title, the bypass is still accepted: it does not rewrite the
    // title register.
    FillForMerge(pgc, 10, true, true, true);
    EXPECT_TRUE(pgc.CanAdjustForMerge(bypass));
}

TEST_F(TitlePgc, TitleRegisterLeavesCellCommandsAndUnreadTables)
{
    // Six commands, with only the pre-commands reading the title, so only they gain the two lines.
    FillForMerge(*pPgc, 6, true, false, false);
    pPgc->m_cellCommands.Add(MakeCompareGoto(BYTE(SPRM_TITLE), 2, 1, true, 2).data());
    table.ClearModified();
    EXPECT_TRUE(pPgc->RetargetCommands(TitleRegister(1, 7), 1, 7));
    EXPECT_EQ(4u, pPgc->m_preCommands.GetCount());
    EXPECT_EQ(1u, pPgc->m_postCommands.GetCount());
    // The post-commands do not read the title and stay as they were, unmodified.
    EXPECT_FALSE(pPgc->m_postCommands.IsModified());
    // The reading cell command appended last keeps the title register.
    EXPECT_EQ(MakeCompareGoto(BYTE(SPRM_TITLE), 2, 1, true, 2),
              At(pPgc->m_cellCommands, pPgc->m_cellCommands.GetCount() - 1));
}

// A title set's merge pass and its check take the values beside the record,
// down to the title PGCs, the menu PGCs and the checks of each table.
TEST_F(TitlePgc, TitleSetMergePassUsesTheValuesBesideTheRecord)
{
    // A title set with one title PGC whose pre-command jumps to First Play and one menu PGC, in a
    // language unit, whose post-command reads the title.
    CVts vts(nullptr);
    CPgc* pTitle = new CPgc(0, &vts.GetPgcTable());
    pTitle->m_preCommands.Add(Make({2, NAV_JUMP_FIRST_PLAY}).data());
    vts.GetPgcTable().AddPgc(pTitle);
    CLanguageUnit* pUnit = vts.GetLanguageUnits().AddUnit();
    CPgc* pMenu = new CPgc(1, pUnit);
    pMenu->m_postCommands.Add(MakeCompareGoto(BYTE(SPRM_TITLE), 2, 1, true, 1).data());
    pUnit->AddPgc(pMenu);

    // The record says First Play to PGC 9 and a register of 16; the values
    // beside it say PGC 4 and register 5.
    CCommandOperation firstPlay;
    firstPlay.nOperation = COMMANDOP_FIRST_PLAY_TO_PGC;
    firstPlay.a = 2;
    firstPlay.b = 9;
    // The operation says 2 and 9 but the arguments 1 and 4 count, so the First Play jump, not a
    // title-menu jump, becomes VMG PGC 4.
    ASSERT_TRUE(vts.CheckCommands(firstPlay, 1, 4));
    EXPECT_TRUE(vts.RetargetCommands(firstPlay, 1, 4));
    EXPECT_EQ(Make({2, NAV_JUMP_VMG_PGC, 4}), At(pTitle->m_preCommands, 0));

    // The check refuses argument register 16 even though the operation says register 5.
    EXPECT_FALSE(vts.CheckCommands(TitleRegister(1, 5), 1, 16));
    ASSERT_TRUE(vts.CheckCommands(TitleRegister(1, 16), 1, 5));
    EXPECT_TRUE(vts.RetargetCommands(TitleRegister(1, 16), 1, 5));
    EXPECT_EQ(MakeSet(5, 1, SPRM_TITLE, false), At(pMenu->m_postCommands, 0));
    EXPECT_EQ(MakeSet(5, 4, 1, true), At(pMenu->m_postCommands, 1));
    EXPECT_EQ(MakeCompareGoto(5, 2, 1, true, 3), At(pMenu->m_postCommands, 2));
}

// ---- Parental levels ----------------------------------------------------------------

TEST(RemoveParentalLevelChange, BecomesGotoAndReadsLevel15)
{
    struct Case
    {
        const char* what;
        CommandBytes before;
        CommandBytes after;
    };
    // Type 6: if (R[2] == 7) R[1] = parental level, link sub-instruction.
    CNavCommand compareFirst;
    compareFirst.SetType(NAV_TYPE_COMPARE_SET_LINK);
    compareFirst.GetCompare().SetOperator(2);
    compareFirst.GetCompare().SetLeft(2);
    compareFirst.GetCompare().SetImmediate(true);
    compareFirst.GetCompare().SetRight(7);
    compareFirst.GetSet().SetOperator(1);
    compareFirst.GetSet().SetLeft(1);
    compareFirst.GetSet().SetImmediate(false);
    compareFirst.GetSet().SetRight(SPRM_PARENTAL);
    compareFirst.GetInstruction().SetCode(NAV_LINK_NO_LINK);
    const CommandBytes compareFirstBytes = Encode(compareFirst);

    const Case cases[] = {
        {"set parental level", Make({0, NAV_SET_PARENTAL_LEVEL, 5, 3}), Make({0, NAV_GOTO_LINE, 3})},
        {"set reads the level", MakeSet(1, 1, SPRM_PARENTAL, false), MakeSet(1, 1, 15, true)},
        {"set reads another register", MakeSet(1, 1, SPRM_CHAPTER, false), MakeSet(1, 1, SPRM_CHAPTER, false)},
        {"immediate 141", MakeSet(1, 1, SPRM_PARENTAL, true), MakeSet(1, 1, SPRM_PARENTAL, true)},
        // An immediate source would leave no room for the compare's
        // immediate operand: the command stays as it is.
        {"compare first with an immediate", compareFirstBytes, compareFirstBytes},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CommandBytes bytes = c.before;
        // The answer must say whether the bytes changed, so the unchanged cases must answer false.
        EXPECT_EQ(c.before != c.after, RemoveParentalLevelChange(bytes.data()));
        EXPECT_EQ(c.after, bytes);
    }
}

TEST_F(TitlePgc, ParentalLevelRemovalMarksOnlyChangedTables)
{
    Fill(pPgc->m_preCommands, {Make({0, NAV_NOP}), Make({0, NAV_SET_PARENTAL_LEVEL, 4, 1})});
    Fill(pPgc->m_postCommands, {Make({0, NAV_NOP})});
    table.ClearModified();
    // Only the table that changed answers true and is marked modified; the post-command table
    // holds only a NOP.
    EXPECT_TRUE(pPgc->m_preCommands.RemoveParentalLevelChanges());
    EXPECT_FALSE(pPgc->m_postCommands.RemoveParentalLevelChanges());
    EXPECT_EQ(Make({0, NAV_GOTO_LINE, 1}), At(pPgc->m_preCommands, 1));
    EXPECT_TRUE(pPgc->m_preCommands.IsModified());
    EXPECT_FALSE(pPgc->m_postCommands.IsModified());
}

// ---- Operand checks ---------------------------------------------------------------

// The check of each present part, through the operation's own slot.
bool CheckParts(const CommandBytes& bytes, CString& strError)
{
    // Checks the compare first and then the set, with && stopping at the first failure, so
    // strError holds the error of the part that failed first.
    const CNavCommand command = Decode(bytes);
    const CNavOperation& compare = command.GetCompare();
    const CNavOperation& set = command.GetSet();
    return compare.Check(strError) && set.Check(strError);
}

TEST(OperandCheck, RegistersAndSetOperators)
{
    struct Case
    {
        const char* what;
        CommandBytes command;
        const char* error; // null: passes
    };
    // The destination must be r[0] to r[15]; a source register must exist; swap (operator 2) needs
    // a register source; a system register source allows only =, &=, |= and ^=, so add (3), random
    // (8) and swap fail. A compare may read a system register on its left, and an immediate 200 on
    // its right is only a value.
    const Case cases[] = {
        {"general registers", MakeSet(3, 3, 4, false), nullptr},
        {"immediate source", MakeSet(3, 1, 40000, true), nullptr},
        {"system register source", MakeSet(0, 1, SPRM_CHAPTER, false), nullptr},
        {"and with a system register", MakeSet(0, 9, SPRM_CHAPTER, false), nullptr},
        {"xor with a system register", MakeSet(0, 11, SPRM_CHAPTER, false), nullptr},
        {"destination beyond the general registers", MakeSet(20, 1, 1, true),
         "Only general registers can be used (r[0] - r[15])"},
        {"system register destination", MakeSet(BYTE(SPRM_CHAPTER), 1, 1, true),
         "Only general registers can be used (r[0] - r[15])"},
        {"source register 20", MakeSet(1, 1, 20, false), "Incorrect register index for right operand"},
        {"source past the system registers", MakeSet(1, 1, 0x97, false), "Incorrect register index for right operand"},
        {"swap with an immediate", MakeSet(1, 2, 5, true),
         "SET: swap operation can only be used with register right operand"},
        {"swap registers", MakeSet(1, 2, 5, false), nullptr},
        {"add a system register", MakeSet(1, 3, SPRM_CHAPTER, false),
         "SET: only =, &=, |=, ^= operations can be used if source is system register"},
        {"random of a system register", MakeSet(1, 8, SPRM_CHAPTER, false),
         "SET: only =, &=, |=, ^= operations can be used if source is system register"},
        {"swap with a system register", MakeSet(1, 2, SPRM_CHAPTER, false),
         "SET: only =, &=, |=, ^= operations can be used if source is system register"},
        {"compare of a system register", MakeCompareGoto(BYTE(SPRM_TITLE), 2, 1, true, 1), nullptr},
        {"compare left 151", MakeCompareGoto(0x97, 2, 1, true, 1), "Incorrect register index for left operand"},
        {"compare left 16", MakeCompareGoto(16, 2, 1, true, 1), "Incorrect register index for left operand"},
        {"compare right register 200", MakeCompareGoto(1, 2, 200, false, 1),
         "Incorrect register index for right operand"},
        {"compare right immediate 200", MakeCompareGoto(1, 2, 200, true, 1), nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CString strError;
        EXPECT_EQ(c.error == nullptr, CheckParts(c.command, strError));
        // A passing case must leave strError empty, so a check may not leave a message behind on
        // success.
        EXPECT_STREQ(c.error ? c.error : "", (LPCSTR)strError);
    }
}

// The set destination rule comes from the operand rules that decoding sets.
TEST(OperandCheck, RegisterRulesOfTheOperation)
{
    // Built by hand: the rules given here, not any decoding, decide what the left operand may be.
    CNavSetOperation set;
    set.SetOperator(1);
    set.SetLeft(BYTE(SPRM_CHAPTER));
    // With these rules a system register destination such as the chapter register passes, while
    // 0x97 lies outside every register and fails.
    set.SetRules(CNavOperation::RULE_IMMEDIATE | CNavOperation::RULE_REGISTER);
    CString strError;
    EXPECT_TRUE(set.CheckRegisters(strError)) << (LPCSTR)strError;
    set.SetLeft(0x97);
    EXPECT_FALSE(set.CheckRegisters(strError));
    EXPECT_STREQ("Incorrect register index for left operand", (LPCSTR)strError);
}

// Every command of the generated discs was written by an authoring tool that
// only uses registers the player has.
TEST(OperandCheck, FixtureCommandsPass)
{
    // Needs the ifo dump tool; the macro governs whether the test goes on without it.
    KX_REQUIRE_IFODUMP();
    int nChecked = 0;
    for (const char* name : {"pal1", "ntscmenu", "twovts", "cmdtable"})
    {
        KX_REQUIRE_FIXTURE(dir, name);
        std::vector<std::string> hexes;
        for (const kxtest::IfoRecord& r : kxtest::Select(kxtest::IfoDump(dir), "cmd"))
            hexes.push_back(r.Get("bytes"));
        for (const kxtest::IfoRecord& r : kxtest::Select(kxtest::IfoDump(dir, true), "btn"))
            hexes.push_back(r.Get("cmd"));
        for (const std::string& hex : hexes)
        {
            CommandBytes bytes = {};
            // Parses at most eight bytes and stops early on a short hex string; the bytes not read
            // stay 0.
            for (size_t i = 0; i < 8 && 2 * i + 1 < hex.size(); ++i)
                bytes[i] = BYTE(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
            CString strError;
            // Every command of every fixture must pass both part checks, with the fixture, the hex
            // and the error in the message.
            EXPECT_TRUE(CheckParts(bytes, strError)) << name << " " << hex << ": " << (LPCSTR)strError;
            nChecked++;
        }
    }
    // At least one command was checked, or the test would prove nothing.
    EXPECT_GT(nChecked, 0);
}

// ---- Targets -------------------------------------------------------------------------

// A disc of one title set: title PGCs 1-3 (PGC 1 has three cell entries, the
// second of two angles, and programs from entries 1 and 3), titles 1 (two
// chapters in PGC 1) and 2 (PGC 2), VTS menus in English and French (only
// English has a root menu) and two VMG menu PGCs in English with the first
// as title menu.
class DiscTargets : public ::testing::Test
{
protected:
    // Entries of PGC 1 list 1, 2 and 1 angles, so its IFO cells number 1, 2-3 and 4; programs
    // start at entries 0 and 2. Its cell command 1 links to the next cell and 2 to the top cell,
    // and only entry 2 runs command 1.
    void SetUp() override
    {
        pVts = dvd.GetVts(0);
        CAngleBlockList& domain = pVts->GetTitleDomain();
        CPgcTable& table = pVts->GetPgcTable();
        pPgc = AddPgc(table, domain, {1, 2, 1});
        pPgc->AddProgram(0);
        pPgc->AddProgram(2);
        AddPgc(table, domain, {1});
        AddPgc(table, domain, {1});
        pPgc->m_preCommands.Add(Make({0, NAV_NOP}).data());
        pPgc->m_preCommands.Add(Make({0, NAV_NOP}).data());
        pPgc->m_cellCommands.Add(Make({1, NAV_LINK_NEXT_CELL}).data());
        pPgc->m_cellCommands.Add(Make({1, NAV_LINK_TOP_CELL}).data());
        pPgc->GetCell(2)->m_nCellCommand = 1;

        // Title 1 gets a second chapter; title 2 is added after it.
        pVts->GetTitles().AddTitle(CChapterEntry{0, 0});
        pVts->GetTitles().GetTitle(0)->AddChapter(CChapterEntry{0, 1});
        pVts->GetTitles().AddTitle(CChapterEntry{1, 0});

        CLanguageUnit* pEnglish = AddUnit(pVts->GetLanguageUnits(), "en");
        pRoot = AddPgc(*pEnglish, pVts->GetMenuDomain(), {1}, 1);
        // Menu type 3 marks the English root menu; the French unit gets none, which the call and
        // jump cases report.
        pEnglish->SetMenuType(pRoot, 3);
        AddPgc(*AddUnit(pVts->GetLanguageUnits(), "fr"), pVts->GetMenuDomain(), {1}, 1);

        CVmg& vmg = dvd.GetVmg();
        CLanguageUnit* pVmgUnit = AddUnit(vmg.GetLanguageUnits(), "en");
        pTitleMenu = AddPgc(*pVmgUnit, vmg.GetMenuDomain(), {1}, 1);
        // Menu type 2 makes the first VMG menu PGC the title menu; the second VMG PGC stays a
        // plain menu PGC.
        pVmgUnit->SetMenuType(pTitleMenu, 2);
        pVmgPgc2 = AddPgc(*pVmgUnit, vmg.GetMenuDomain(), {1}, 1);
        vmg.GetTitles().AddEntry(CVmgTitleEntry{0, 0});
    }

    static CLanguageUnit* AddUnit(CLanguageUnits& units, const char* pszCode)
    {
        CLanguageUnit* pUnit = units.AddUnit();
        // The two-letter code the error messages later show as "English", "French" or "German".
        pUnit->SetLanguageBytes(reinterpret_cast<const BYTE*>(pszCode));
        return pUnit;
    }

    // A PGC whose cell entries list the given numbers of angles, each entry
    // playing a block of its own.
    static CPgc* AddPgc(CPgcTable& table, CAngleBlockList& domain, const std::vector<int>& angles, BYTE nMenu = 0)
    {
        // Each entry gets an empty block of its own appended to the domain, an angle list 0 to n -
        // 1 and cell command 0, so no entry runs a command until a test sets one.
        CPgc* pNew = new CPgc(nMenu, nullptr);
        table.AddPgc(pNew);
        for (int n : angles)
        {
            CAngleBlock* pBlock = new CAngleBlock(nullptr, nullptr, &domain);
            domain.AddBlock(pBlock);
            CGrowArray<BYTE> list;
            for (int a = 0; a < n; ++a)
                list.Add(BYTE(a));
            pNew->AddCell(new CPgcCell(1, 0, 0, 0, pBlock, list, pNew));
        }
        return pNew;
    }

    // n is the 1-based PGC number as commands use it.
    CPgc* Pgc(uint32_t n) const { return pVts->GetPgcTable().GetPgc(n - 1); }
    static CDvdReference Start(CPgc* pStart) { return pgctest::CommandAt(pStart->m_preCommands, 0); }

    CDvd dvd;
    CVts* pVts = nullptr;
    CPgc* pPgc = nullptr;
    CPgc* pRoot = nullptr;
    CPgc* pTitleMenu = nullptr;
    CPgc* pVmgPgc2 = nullptr;
};

struct TargetCase
{
    const char* what;
    CommandBytes command;
    CDvdReference from;
    CDvdReference target;
    const char* error;
};

// Resolves each command from its own reference and demands both the exact target and the exact
// error, "" meaning none.
void CheckTargets(const std::vector<TargetCase>& cases)
{
    for (const TargetCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CString strError;
        const CDvdReference target = ResolveCommandTarget(c.command.data(), c.from, strError);
        // On failure the node, field and index of the reference actually returned are printed.
        EXPECT_TRUE(c.target == target) << "node " << target.pNode << " field " << int(target.nField) << " index "
                                        << target.nIndex;
        EXPECT_STREQ(c.error, (LPCSTR)strError);
    }
}

TEST_F(DiscTargets, TitlePgcCommands)
{
    const CDvdReference pre = pgctest::CommandAt(pPgc->m_preCommands, 0);
    const CVtsTitles& titles = pVts->GetTitles();
    CheckTargets({
        {"link pgc", Make({1, NAV_LINK_PGC, 2}), pre, Start(Pgc(2)), ""},
        {"link pgc 0", Make({1, NAV_LINK_PGC, 0}), pre, {}, "Reference to invalid PGC. Was it deleted?"},
        {"link pgc beyond",
         Make({1, NAV_LINK_PGC, 9}),
         pre,
         {},
         "Reference to PGC 9 while there are only 3 Program Chain(s) available."},
        {"timer pgc", MakeTimer(3), pre, Start(Pgc(3)), ""},
        {"link program", Make({1, NAV_LINK_PROGRAM, 2}), pre, CDvdReference(pPgc, PGCFIELD_PROGRAM, 1), ""},
        {"link program beyond",
         Make({1, NAV_LINK_PROGRAM, 5}),
         pre,
         {},
         "Reference to program 5 while there are only 2 program(s) available."},
        {"link cell of the second angle", Make({1, NAV_LINK_CELL, 3}), pre, CDvdReference(pPgc->GetCell(1), 0, 0), ""},
        {"link cell beyond",
         Make({1, NAV_LINK_CELL, 5}),
         pre,
         {},
         "Reference to block 0 while there are only 3 block(s) available."},
        {"link chapter", Make({1, NAV_LINK_CHAPTER, 2}), pre, titles.GetTitle(0)->GetChapterReference(1), ""},
        {"link chapter beyond",
         Make({1, NAV_LINK_CHAPTER, 3}),
         pre,
         {},
         "Reference to Chapter 3 while there are only 2 Chapter(s) available in Title 1."},
        {"jump title", Make({2, NAV_JUMP_VTS_TITLE, 2}), pre, CDvdReference(titles.GetTitle(1), 0, 0), ""},
        {"jump title beyond",
         Make({2, NAV_JUMP_VTS_TITLE, 3}),
         pre,
         {},
         "Reference to Title 3 while there are only 2 Title(s) available in the VTS."},
        {"jump chapter", Make({2, NAV_JUMP_VTS_TITLE_CHAPTER, 1, 2}), pre, titles.GetTitle(0)->GetChapterReference(1),
         ""},
        {"jump chapter 0",
         Make({2, NAV_JUMP_VTS_TITLE_CHAPTER, 2, 0}),
         pre,
         {},
         "Reference to invalid chapter. Was it deleted?"},
        {"goto line", Make({0, NAV_GOTO_LINE, 2}), pre, pgctest::CommandAt(pPgc->m_preCommands, 1), ""},
        {"goto line beyond",
         Make({0, NAV_GOTO_LINE, 5}),
         pre,
         {},
         "Reference to line 5 while there are only 2 command(s) available in this group."},
        {"goto line 0", Make({0, NAV_GOTO_LINE, 0}), pre, {}, "Reference to invalid command line. Was it deleted?"},
        {"call root menu",
         Make({2, NAV_CALL_VTS_MENU, 3, 1}),
         pre,
         {},
         "There is no \"root\" menu in \"French\" Language Unit"},
        {"call vmg pgc", Make({2, NAV_CALL_VMG_PGC, 2, 1}), pre, Start(pVmgPgc2), ""},
        {"call vmg pgc beyond",
         Make({2, NAV_CALL_VMG_PGC, 3, 1}),
         pre,
         {},
         "Reference to VMG PGC 3 while there are only 2 Program Chains available in the VMG \"English\" LU."},
        {"call title menu", Make({2, NAV_CALL_VMG_TITLE_MENU, 1}), pre, Start(pTitleMenu), ""},
        {"call first play", Make({2, NAV_CALL_FIRST_PLAY, 1}), pre, {}, "No First Play PGC in the VMG"},
        {"exit", Make({2, NAV_EXIT}), pre, {}, ""},
        {"cell link in pre-commands",
         Make({1, NAV_LINK_TOP_CELL}),
         pre,
         {},
         "Invalid command format or command is not allowed in this domain"},
    });
}

TEST_F(DiscTargets, CellCommands)
{
    // Command 1 is run by entry 2, the last; command 2 is run by no entry.
    const CDvdReference first = pgctest::CommandAt(pPgc->m_cellCommands, 0);
    const CDvdReference unused = pgctest::CommandAt(pPgc->m_cellCommands, 1);
    // From the last entry, next cell and next program lead past the end and NextPGC is 0; previous
    // cell is entry 1, top cell and top program are entry 2 itself, previous program starts at
    // entry 0.
    CheckTargets({
        {"next cell after the last", Make({1, NAV_LINK_NEXT_CELL}), first, {}, "NextPGC is not set"},
        {"previous cell", Make({1, NAV_LINK_PREV_CELL}), first, CDvdReference(pPgc->GetCell(1), 0, 0), ""},
        {"top cell", Make({1, NAV_LINK_TOP_CELL}), first, CDvdReference(pPgc->GetCell(2), 0, 0), ""},
        {"top program", Make({1, NAV_LINK_TOP_PROGRAM}), first, CDvdReference(pPgc->GetCell(2), 0, 0), ""},
        {"previous program", Make({1, NAV_LINK_PREV_PROGRAM}), first, CDvdReference(pPgc->GetCell(0), 0, 0), ""},
        {"next program after the last", Make({1, NAV_LINK_NEXT_PROGRAM}), first, {}, "NextPGC is not set"},
        {"tail of the pgc", Make({1, NAV_LINK_TAIL_PGC}), first, Start(pPgc), ""},
        {"no link", Make({1, NAV_LINK_NO_LINK}), first, {}, ""},
        {"go up without a link", Make({1, NAV_LINK_GO_UP_PGC}), first, {}, "GoUpPGC is not set"},
        {"command no cell uses",
         Make({1, NAV_LINK_TOP_CELL}),
         unused,
         {},
         "Cell command is not assigned to any PGC cell."},
        // A goto on its own line names itself; the validator reports the loop.
        {"goto its own line", Make({0, NAV_GOTO_LINE, 1}), first, first, ""},
    });
}

// A link whose PGC link field names a PGC it may not reach leads nowhere:
// the command is told its link is not set, and the wrong destination is
// named on the PGC's own field.
// A PGC outside any disc has no domain (63), which is not the first-play
// domain: its cell links resolve.
TEST(CommandTargets, OutsideAnyDomain)
{
    CAngleBlockList domain(nullptr);
    CAngleBlock* pBlock = new CAngleBlock(nullptr, nullptr, &domain);
    domain.AddBlock(pBlock);
    CPgc pgc(0, nullptr);
    CGrowArray<BYTE> one;
    one.Add(0);
    pgc.AddCell(new CPgcCell(1, 0, 0, 0, pBlock, one, &pgc));
    // The only entry runs cell command 1, so the top-cell link has an entry to start from.
    pgc.GetCell(0)->m_nCellCommand = 1;
    pgc.m_cellCommands.Add(Make({1, NAV_LINK_TOP_CELL}).data());
    // The PGC belongs to no disc, so its commands carry DVDDOMAIN_ANY.
    ASSERT_EQ(DVDDOMAIN_ANY, pgc.m_cellCommands.GetDomainCode());
    const CDvdReference cell = pgctest::CommandAt(pgc.m_cellCommands, 0);
    CheckTargets({
        {"top cell", Make({1, NAV_LINK_TOP_CELL}), cell, CDvdReference(pgc.GetCell(0), 0, 0), ""},
        {"next cell after the last", Make({1, NAV_LINK_NEXT_CELL}), cell, {}, "NextPGC is not set"},
    });
}

TEST_F(DiscTargets, WrongLinkDestinationsAreNotSetForTheCommand)
{
    const CDvdReference first = pgctest::CommandAt(pPgc->m_cellCommands, 0);
    // Category 0x81 puts PGC 1 in title 1; PGCs 2 and 3 are in title 2.
    pPgc->m_nCategory = 0x81;
    Pgc(2)->m_nCategory = 0x82;
    Pgc(3)->m_nCategory = 0x82;

    // NextPGC 9 lies past the three PGCs and GoUpPGC 2 is a PGC of another title.
    pPgc->m_wNextPgc = 9;
    pPgc->m_wGoUpPgc = 2;
    // A command link that would go through these fields is told only that the field is not set.
    CheckTargets({
        {"next pgc beyond the table", Make({1, NAV_LINK_NEXT_PGC}), first, {}, "NextPGC is not set"},
        {"next cell after the last", Make({1, NAV_LINK_NEXT_CELL}), first, {}, "NextPGC is not set"},
        {"go up into another title", Make({1, NAV_LINK_GO_UP_PGC}), first, {}, "GoUpPGC is not set"},
    });
    CString strError;
    // The PGC's own field names the bad destination.
    EXPECT_TRUE(pgctest::LinkTargetOf(*pPgc, PGCFIELD_NEXT, strError).pNode == nullptr);
    EXPECT_STREQ("Invalid NextPGC destination", (LPCSTR)strError);
    EXPECT_TRUE(pgctest::LinkTargetOf(*pPgc, PGCFIELD_GOUP, strError).pNode == nullptr);
    EXPECT_STREQ("Invalid GoUpPGC destination", (LPCSTR)strError);

    // A menu PGC whose PrevPGC names another menu PGC of its unit.
    pTitleMenu->m_wPrevPgc = 2;
    pTitleMenu->m_cellCommands.Add(Make({1, NAV_LINK_PREV_CELL}).data());
    pTitleMenu->GetCell(0)->m_nCellCommand = 1;
    CheckTargets({
        {"previous cell before the first of a menu",
         Make({1, NAV_LINK_PREV_CELL}),
         pgctest::CommandAt(pTitleMenu->m_cellCommands, 0),
         {},
         "PrevPGC is not set"},
    });
    EXPECT_TRUE(pgctest::LinkTargetOf(*pTitleMenu, PGCFIELD_PREV, strError).pNode == nullptr);
    EXPECT_STREQ("PrevPGC link can't be used in menu domain", (LPCSTR)strError);
}

// Units English, French and German, walked from the last: the first unit
// met that fails is the one named, German here, though English fails too.
TEST_F(DiscTargets, TheLastFailingLanguageUnitIsNamed)
{
    // The English VMG unit keeps its two PGCs but loses its title menu; French gets three PGCs
    // with a title menu; German gets one PGC and none.
    CLanguageUnits& vmgUnits = dvd.GetVmg().GetLanguageUnits();
    CLanguageUnit* pEnglish = vmgUnits.GetUnit(0);
    pEnglish->SetMenuType(pTitleMenu, 0); // English: 2 PGCs, no title menu
    CLanguageUnit* pFrench = AddUnit(vmgUnits, "fr");
    for (int i = 0; i < 3; ++i)
        AddPgc(*pFrench, dvd.GetVmg().GetMenuDomain(), {1}, 1);
    pFrench->SetMenuType(pFrench->GetPgc(0), 2);
    AddPgc(*AddUnit(vmgUnits, "de"), dvd.GetVmg().GetMenuDomain(), {1}, 1); // German: 1 PGC, no title menu

    // In the VTS only French keeps a root menu, so English and German both lack one.
    CLanguageUnits& vtsUnits = pVts->GetLanguageUnits();
    vtsUnits.GetUnit(0)->SetMenuType(pRoot, 0); // English: no root menu
    CLanguageUnit* pVtsFrench = vtsUnits.GetUnit(1);
    pVtsFrench->SetMenuType(pVtsFrench->GetPgc(0), 3);
    AddPgc(*AddUnit(vtsUnits, "de"), pVts->GetMenuDomain(), {1}, 1); // German: no root menu

    const CDvdReference pre = pgctest::CommandAt(pTitleMenu->m_preCommands, 0);
    // Each error names German, the last unit: the units are walked from the end and the first
    // failing one met is reported.
    CheckTargets({
        {"title menu",
         Make({2, NAV_JUMP_VMG_TITLE_MENU}),
         pre,
         {},
         "There is no \"title\" menu in \"German\" Language Unit"},
        {"vmg pgc",
         Make({2, NAV_JUMP_VMG_PGC, 3}),
         pre,
         {},
         "Reference to VMG PGC 3 while there are only 1 Program Chains available in the VMG \"German\" LU."},
        {"vts root menu",
         Make({2, NAV_JUMP_VTS_MENU, 1, 3, 1}),
         pre,
         {},
         "There is no \"root\" menu in \"German\" Language Unit"},
    });
}

// A disc's program map may start its first program after the first cell:
// the entries before it belong to no program.
TEST_F(DiscTargets, AnEntryBeforeTheFirstProgramIsInNone)
{
    // The fourth PGC of the table, whose only program starts at entry 1.
    CPgc* pLate = AddPgc(pVts->GetPgcTable(), pVts->GetTitleDomain(), {1, 1, 1});
    pLate->AddProgram(1);
    pLate->m_cellCommands.Add(Make({1, NAV_LINK_TOP_PROGRAM}).data());
    const CDvdReference command = pgctest::CommandAt(pLate->m_cellCommands, 0);
    // Entry 0 runs the command, and as it belongs to no program its top program is invalid.
    pLate->GetCell(0)->m_nCellCommand = 1;
    CheckTargets(
        {{"top program of entry 0", Make({1, NAV_LINK_TOP_PROGRAM}), command, {}, "Reference to invalid program."}});
    pLate->GetCell(0)->m_nCellCommand = 0;
    // Run from entry 2 instead, the top program is the one starting at entry 1.
    pLate->GetCell(2)->m_nCellCommand = 1;
    CheckTargets({{"top program of entry 2", Make({1, NAV_LINK_TOP_PROGRAM}), command,
                   CDvdReference(pLate->GetCell(1), 0, 0), ""}});
}

TEST_F(DiscTargets, VmgMenuCommands)
{
    const CDvdReference pre = pgctest::CommandAt(pTitleMenu->m_preCommands, 0);
    const CVmgTitles& titles = dvd.GetVmg().GetTitles();
    // VTS 0 means the own set, which a VMG command has none of; VTS 2 is past the only set; menu 2
    // is not a VTS menu category here; French lacks a root menu; VMG title 1 is title reference 0;
    // Link PGC 2 is the second PGC of the unit.
    CheckTargets({
        {"own title set from the VMG",
         Make({2, NAV_JUMP_VTS_MENU, 0, 3, 1}),
         pre,
         {},
         "Can't \"Jump to same VTS\" from VMG."},
        {"title set beyond",
         Make({2, NAV_JUMP_VTS_MENU, 2, 3, 1}),
         pre,
         {},
         "Reference to VTS 2 while there are only 1 Video Title Sets available."},
        {"unknown menu", Make({2, NAV_JUMP_VTS_MENU, 1, 2, 1}), pre, {}, "Unknown menu category"},
        {"root menu lacking in a unit",
         Make({2, NAV_JUMP_VTS_MENU, 1, 3, 1}),
         pre,
         {},
         "There is no \"root\" menu in \"French\" Language Unit"},
        {"jump vmg title", Make({2, NAV_JUMP_VMG_TITLE, 1}), pre, titles.GetTitleReference(0), ""},
        {"jump vmg title beyond",
         Make({2, NAV_JUMP_VMG_TITLE, 2}),
         pre,
         {},
         "Reference to VMG Title 2 while there are only 1 Title(s) available in the VMG."},
        {"link pgc in the unit", Make({1, NAV_LINK_PGC, 2}), pre, Start(pVmgPgc2), ""},
        {"jump title menu", Make({2, NAV_JUMP_VMG_TITLE_MENU}), pre, Start(pTitleMenu), ""},
    });
}

TEST_F(DiscTargets, VtsMenuOfAnotherUnitSet)
{
    // With a root menu in every unit the jump lands on the first unit's.
    CLanguageUnit* pFrench = pVts->GetLanguageUnits().GetUnit(1);
    // Giving French a root menu as well removes the only failing unit.
    pFrench->SetMenuType(pFrench->GetPgc(0), 3);
    CString strError;
    const CommandBytes command = Make({2, NAV_JUMP_VTS_MENU, 1, 3, 1});
    // With every unit holding a root menu, the jump lands on the first unit's.
    EXPECT_TRUE(Start(pRoot) ==
                ResolveCommandTarget(command.data(), pgctest::CommandAt(pTitleMenu->m_preCommands, 0), strError));
    EXPECT_STREQ("", (LPCSTR)strError);
}

// ---- Bypass of hidden cells -----------------------------------------------------------

struct EntryShape
{
    // Whether the entry's first ILVU is blank.
    bool hidden;
    int angles;
    // 0 for none, otherwise the 1-based cell command line.
    BYTE command; // cell command number
};

// A title PGC whose entries play blocks of their own; a hidden entry's block
// holds a blank ILVU.
class Bypass : public TitlePgc
{
protected:
    // Each entry plays a block of its own with cell IDs running on from nextCellId, so the IFO
    // cells of the PGC number 1, 2, ... in entry order. A hidden entry's first ILVU is marked
    // blank through SetStock.
    void Build(const std::vector<EntryShape>& entries)
    {
        for (const EntryShape& e : entries)
        {
            CAngleBlock* pBlock = AddBlock(domain, e.angles, BYTE(nextCellId));
            nextCellId += e.angles;
            pBlock->GetIlvu(0)->SetStock(e.hidden);
            CGrowArray<BYTE> list;
            for (int a = 0; a < e.angles; ++a)
                list.Add(BYTE(a));
            pPgc->AddCell(new CPgcCell(1, 0, 0, e.command, pBlock, list, pPgc));
        }
    }

    // The cell command number of each entry in order, 0 where none runs.
    std::vector<int> CellCommands() const
    {
        std::vector<int> numbers;
        for (uint32_t i = 0; i < pPgc->GetCellCount(); ++i)
            numbers.push_back(pPgc->GetCell(i)->m_nCellCommand);
        return numbers;
    }

    bool RunBypass()
    {
        CCommandOperation bypass;
        bypass.nOperation = COMMANDOP_BYPASS;
        // The bypass goes through the table's merge pass with both arguments 0.
        return table.RetargetCommands(bypass, 0, 0);
    }

    // Holds the blocks of these entries; it is separate from the PGC table.
    CAngleBlockList domain{nullptr};
    // Next cell ID; grows by each entry's angle count.
    int nextCellId = 1;
};

// A (two angles), hidden B, hidden C, D: one Link Cell to D's first IFO
// cell, which is the fifth.
TEST_F(Bypass, HiddenRunBetweenVisibleEntries)
{
    // Cell IDs: A 1 and 2, B 3, C 4, D 5.
    Build({{false, 2, 0}, {true, 1, 0}, {true, 1, 0}, {false, 1, 0}});
    // The pass answers false here even though it adds a cell command; the change shows in the
    // entry's modified flag checked below.
    EXPECT_FALSE(RunBypass());
    ASSERT_EQ(1u, pPgc->m_cellCommands.GetCount());
    EXPECT_EQ(Make({1, NAV_LINK_CELL, 5}), At(pPgc->m_cellCommands, 0));
    // A and B run the new command 1; C, the last hidden entry, runs none.
    EXPECT_EQ((std::vector<int>{1, 1, 0, 0}), CellCommands());
    EXPECT_TRUE(pPgc->GetCell(1)->IsModified());
}

TEST_F(Bypass, TrailingHiddenEntriesLinkToTheTail)
{
    Build({{false, 1, 0}, {false, 1, 0}, {true, 1, 0}, {true, 1, 0}});
    // Entries 1 and 2 run the tail link; entry 3, the last hidden, runs none.
    RunBypass();
    ASSERT_EQ(1u, pPgc->m_cellCommands.GetCount());
    EXPECT_EQ(Make({1, NAV_LINK_TAIL_PGC}), At(pPgc->m_cellCommands, 0));
    EXPECT_EQ((std::vector<int>{0, 1, 1, 0}), CellCommands());
}

TEST_F(Bypass, NothingHiddenAddsNothing)
{
    Build({{false, 1, 0}, {false, 1, 0}});
    pPgc->m_postCommands.Add(Make({2, NAV_EXIT}).data());
    table.ClearModified();
    // With nothing hidden no cell command is added and the PGC stays unmodified.
    RunBypass();
    EXPECT_EQ(0u, pPgc->m_cellCommands.GetCount());
    EXPECT_FALSE(pPgc->IsModified());
}

// A visible entry that already runs a cell command keeps it; the hidden
// entries after it still skip ahead.
TEST_F(Bypass, OwnCellCommandIsKept)
{
    // Cell command 1, which entry 0 already runs.
    pPgc->m_cellCommands.Add(Make({1, NAV_LINK_TOP_CELL}).data());
    Build({{false, 1, 1}, {true, 1, 0}, {true, 1, 0}, {true, 1, 0}, {false, 1, 0}});
    RunBypass();
    // The bypass link is appended as command 2 after the kept command; entries 1 and 2 run it,
    // entry 3, the last hidden, does not.
    ASSERT_EQ(2u, pPgc->m_cellCommands.GetCount());
    // Cell IDs 1 to 5 in entry order make the visible entry E cell 5.
    EXPECT_EQ(Make({1, NAV_LINK_CELL, 5}), At(pPgc->m_cellCommands, 1));
    EXPECT_EQ((std::vector<int>{1, 2, 2, 0, 0}), CellCommands());
}

// A blank entry with a cell command of its own is not hidden.
TEST_F(Bypass, BlankEntryWithCellCommandPlays)
{
    pPgc->m_cellCommands.Add(Make({1, NAV_LINK_TOP_CELL}).data());
    // The blank middle entry runs command 1 of its own, so it is not hidden and nothing is added.
    Build({{false, 1, 0}, {true, 1, 1}, {false, 1, 0}});
    RunBypass();
    EXPECT_EQ(1u, pPgc->m_cellCommands.GetCount());
    EXPECT_EQ((std::vector<int>{0, 1, 0}), CellCommands());
}

// Nothing visible: the Breaks of the pre-commands lead to a copy of the
// post-commands, whose goto lines follow them.
TEST_F(Bypass, AllHiddenRunsThePostCommandsFromThePreCommands)
{
    Build({{true, 1, 0}, {true, 1, 0}});
    Fill(pPgc->m_preCommands, {Make({0, NAV_BREAK}), Make({0, NAV_NOP})});
    Fill(pPgc->m_postCommands, {Make({0, NAV_GOTO_LINE, 2}), Make({2, NAV_EXIT})});
    RunBypass();
    ASSERT_EQ(4u, pPgc->m_preCommands.GetCount());
    // The Break becomes goto 3, the first line of the copy appended after the two pre-commands.
    EXPECT_EQ(Make({0, NAV_GOTO_LINE, 3}), At(pPgc->m_preCommands, 0));
    EXPECT_EQ(Make({0, NAV_NOP}), At(pPgc->m_preCommands, 1));
    // The copied goto 2 becomes goto 4, moved by the two pre-command lines in front of it.
    EXPECT_EQ(Make({0, NAV_GOTO_LINE, 4}), At(pPgc->m_preCommands, 2));
    EXPECT_EQ(Make({2, NAV_EXIT}), At(pPgc->m_preCommands, 3));
    // The post-commands themselves stay at two lines.
    EXPECT_EQ(2u, pPgc->m_postCommands.GetCount());
    // Entry 0 runs a tail link and entry 1, the last hidden, runs none.
    EXPECT_EQ(Make({1, NAV_LINK_TAIL_PGC}), At(pPgc->m_cellCommands, 0));
    EXPECT_EQ((std::vector<int>{1, 0}), CellCommands());
}

// A PGC of no cells runs its post-commands right after its pre-commands:
// a copy in front of them would run them twice.
TEST_F(Bypass, NoCellsLeavesThePostCommands)
{
    // No cell is built: the PGC has none.
    Fill(pPgc->m_preCommands, {Make({0, NAV_BREAK})});
    Fill(pPgc->m_postCommands, {Make({2, NAV_EXIT})});
    RunBypass();
    // Nothing is copied or rewritten, since the post-commands already run right after the
    // pre-commands.
    ASSERT_EQ(1u, pPgc->m_preCommands.GetCount());
    EXPECT_EQ(Make({0, NAV_BREAK}), At(pPgc->m_preCommands, 0));
    EXPECT_EQ(1u, pPgc->m_postCommands.GetCount());
    EXPECT_EQ(0u, pPgc->m_cellCommands.GetCount());
}

// Without room for a copy of the post-commands the Breaks lead to a NOP at
// the end of the pre-commands, after which the post-commands run as usual.
TEST_F(Bypass, AllHiddenWithoutRoomForACopy)
{
    Build({{true, 1, 0}});
    Fill(pPgc->m_preCommands, {Make({0, NAV_BREAK})});
    // Seventy post-command lines leave no room for a copy of them in the pre-commands.
    for (int i = 0; i < 70; ++i)
        pPgc->m_postCommands.Add(Make({0, NAV_NOP}).data());
    RunBypass();
    ASSERT_EQ(2u, pPgc->m_preCommands.GetCount());
    EXPECT_EQ(Make({0, NAV_GOTO_LINE, 2}), At(pPgc->m_preCommands, 0));
    EXPECT_EQ(Make({0, NAV_NOP}), At(pPgc->m_preCommands, 1));
}

// Every rewrite of a pre-command table keeps the marks its lines were
// stored with; the lines it appends start with clear marks.
TEST_F(Bypass, CommandMarksSurviveEveryRewrite)
{
    CCommandOperation firstPlay;
    firstPlay.nOperation = COMMANDOP_FIRST_PLAY_TO_PGC;
    struct Case
    {
        const char* what;
        std::vector<CommandBytes> pre;
        std::function<bool()> run;
        uint32_t nChanged; // the line that is rewritten
        CommandBytes after;
    };
    const Case cases[] = {
        {"retarget of one command",
         {Make({0, NAV_NOP}), Make({1, NAV_LINK_PGC, 5}), Make({0, NAV_NOP})},
         [this]() { return pPgc->m_preCommands.Retarget(1, RETARGET_PGC, 3, -1, RETARGET_NO_LIMIT); },
         1,
         Make({1, NAV_LINK_PGC, 4})},
        {"retarget of the PGC",
         {Make({0, NAV_NOP}), Make({1, NAV_LINK_PGC, 5}), Make({0, NAV_NOP})},
         [this]() { return pPgc->RetargetReferences(RETARGET_PGC, 3, -1, RETARGET_NO_LIMIT); },
         1,
         Make({1, NAV_LINK_PGC, 4})},
        {"merge adjustment",
         {Make({0, NAV_NOP}), Make({0, NAV_NOP}), Make({2, NAV_JUMP_FIRST_PLAY})},
         [this, &firstPlay]() { return pPgc->RetargetCommands(firstPlay, 1, 4); },
         2,
         Make({2, NAV_JUMP_VMG_PGC, 4})},
        {"parental-level removal",
         {Make({0, NAV_SET_PARENTAL_LEVEL, 4, 3}), Make({0, NAV_NOP}), Make({0, NAV_NOP})},
         [this]() { return pPgc->m_preCommands.RemoveParentalLevelChanges(); },
         0,
         Make({0, NAV_GOTO_LINE, 3})},
        {"bypass of a PGC of hidden entries",
         {Make({0, NAV_NOP}), Make({0, NAV_BREAK}), Make({0, NAV_NOP})},
         [this]()
         {
             Build({{true, 1, 0}, {true, 1, 0}});
             pPgc->m_postCommands.Add(Make({2, NAV_EXIT}).data());
             RunBypass();
             return true;
         },
         1,
         Make({0, NAV_GOTO_LINE, 4})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        pPgc->Clear();
        kxtest::RecordBytes record;
        // A stored command table: a two-byte header, the line count, then each command's eight
        // bytes followed by its mark, i + 1 for line i.
        record.U8(2).U8(0).U16(uint32_t(c.pre.size()));
        for (size_t i = 0; i < c.pre.size(); ++i)
            record.Raw({c.pre[i].begin(), c.pre[i].end()}).U8(uint8_t(i + 1));
        auto reader = kxtest::ReaderOf(record);
        kxtest::RecordingLog log;
        // Loads the table so every line carries its stored mark, 1 to 3.
        ASSERT_TRUE(pPgc->m_preCommands.Load(reader, log));
        table.ClearModified();

        // Each case must rewrite exactly line nChanged into the expected bytes and mark the table
        // modified.
        EXPECT_TRUE(c.run());
        EXPECT_EQ(c.after, At(pPgc->m_preCommands, c.nChanged));
        EXPECT_TRUE(pPgc->m_preCommands.IsModified());
        // The first three lines keep marks 1, 2 and 3 whatever was rewritten.
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(i + 1, pPgc->m_preCommands.GetMark(i)) << "line " << i + 1;
        // Lines the bypass appended, the copy of the post-commands, carry mark 0.
        for (uint32_t i = 3; i < pPgc->m_preCommands.GetCount(); ++i)
            EXPECT_EQ(0, pPgc->m_preCommands.GetMark(i)) << "appended line " << i + 1;
    }
}

// ---- Targets on the generated discs -----------------------------------------------------

// Every command of the disc's PGCs with its reference.
void ForEachPgcCommand(CPgc& pgc, std::vector<std::pair<CDvdReference, CommandBytes>>& commands)
{
    // Pre-, post- and cell commands in that order, each paired with the reference it is resolved
    // from.
    for (CPgcCommands* pTable : {&pgc.m_preCommands, &pgc.m_postCommands, &pgc.m_cellCommands})
    {
        for (uint32_t i = 0; i < pTable->GetCount(); ++i)
        {
            CommandBytes bytes;
            memcpy(bytes.data(), pTable->GetCommand(i), 8);
            commands.push_back({pgctest::CommandAt(*pTable, i), bytes});
        }
    }
}

// Every PGC of the table or language unit, in table order.
void ForEachTableCommand(CPgcTable& table, std::vector<std::pair<CDvdReference, CommandBytes>>& commands)
{
    for (uint32_t p = 0; p < table.GetPgcCount(); ++p)
        ForEachPgcCommand(*table.GetPgc(p), commands);
}

void ForEachUnitCommand(CLanguageUnits& units, std::vector<std::pair<CDvdReference, CommandBytes>>& commands)
{
    for (uint32_t u = 0; u < units.GetUnitCount(); ++u)
        ForEachTableCommand(*units.GetUnit(u), commands);
}

// The discs were made by an authoring tool: every command of their PGCs
// names something that is there. The command table disc also holds
// statements compiled for a domain that does not allow them.
TEST(CommandTargetFixture, AuthoredCommandsResolve)
{
    // Counts the commands that resolved to a node, over all fixtures.
    int nTargets = 0;
    for (const char* name : {"pal1", "ntscmenu", "twovts", "cmdtable"})
    {
        // The fixture gates the test; the disc is read from its VIDEO_TS folder and its log is
        // printed on failure.
        KX_REQUIRE_FIXTURE(dir, name);
        kxtest::RecordingLog log;
        CDvd dvd;
        ASSERT_TRUE(dvd.Read(log, kxtest::FixturePath(name, "VIDEO_TS").c_str(), nullptr)) << log.Dump();
        std::vector<std::pair<CDvdReference, CommandBytes>> commands;
        // The First Play PGC, the VMG menus and then each title set's menus and titles.
        if (dvd.GetVmg().GetFirstPlayPgc())
            ForEachPgcCommand(*dvd.GetVmg().GetFirstPlayPgc(), commands);
        ForEachUnitCommand(dvd.GetVmg().GetLanguageUnits(), commands);
        for (uint32_t v = 0; v < dvd.GetVtsCount(); ++v)
        {
            ForEachUnitCommand(dvd.GetVts(v)->GetLanguageUnits(), commands);
            ForEachTableCommand(dvd.GetVts(v)->GetPgcTable(), commands);
        }
        ASSERT_FALSE(commands.empty()) << name;
        const bool bTable = std::string(name) == "cmdtable";
        for (const auto& c : commands)
        {
            CString strError;
            const CDvdReference target = ResolveCommandTarget(c.second.data(), c.first, strError);
            const BYTE nCode = Decode(c.second).GetInstruction().GetCode();
            SCOPED_TRACE(std::string(name) + " " + GetInstructionInfo(nCode).pszName);
            // Only the command table disc may hold statements its domain does not allow; they are
            // skipped.
            if (bTable && strError == "Invalid command format or command is not allowed in this domain")
                continue;
            EXPECT_STREQ("", (LPCSTR)strError);
            // Exit, resume and no link are navigation commands that need no target.
            const bool bGoesNowhere = nCode == NAV_EXIT || nCode == NAV_RESUME || nCode == NAV_LINK_NO_LINK;
            // Any other navigation command must resolve to a node.
            if (IsNavigationCommand(c.second.data()) && !bGoesNowhere)
            {
                EXPECT_NE(nullptr, target.pNode);
            }
            nTargets += target.pNode != nullptr;
        }
    }
    EXPECT_GT(nTargets, 0);
}

// A button runs in the PGC that plays its block, with that PGC's cell
// commands as its command group.
TEST_F(DiscTargets, ButtonCommands)
{
    CAngleBlockList& menus = pVts->GetMenuDomain();
    // The block pRoot's only cell plays; the second block is played by no PGC.
    CAngleBlock* pPlayed = AddBlock(menus, 1, 1);
    pRoot->GetCell(0)->SetBlock(pPlayed);
    CAngleBlock* pUnplayed = AddBlock(menus, 1, 2);

    const PciPacket hli;
    // Each button lies in a segment on the first ILVU of its block.
    std::unique_ptr<CButtonSegment> pSegment(new CButtonSegment(0, hli, 0, pPlayed->GetIlvu(0)));
    std::unique_ptr<CDvdButton> pButton(new CDvdButton(pSegment.get()));
    std::unique_ptr<CButtonSegment> pLoneSegment(new CButtonSegment(0, hli, 0, pUnplayed->GetIlvu(0)));
    std::unique_ptr<CDvdButton> pLoneButton(new CDvdButton(pLoneSegment.get()));
    const CDvdReference button(pButton.get(), BTNREF_COMMAND, 0);
    const CDvdReference lone(pLoneButton.get(), BTNREF_COMMAND, 0);

    CheckTargets({
        {"top cell", Make({1, NAV_LINK_TOP_CELL, 1}), button, CDvdReference(pRoot->GetCell(0), 0, 0), ""},
        {"next cell after the only one", Make({1, NAV_LINK_NEXT_CELL, 1}), button, {}, "NextPGC is not set"},
        {"link pgc of the unit", Make({1, NAV_LINK_PGC, 1}), button, Start(pRoot), ""},
        {"goto a cell command line",
         Make({0, NAV_GOTO_LINE, 1}),
         button,
         {},
         "Reference to line 1 while there are only 0 command(s) available in this group."},
        {"exit", Make({2, NAV_EXIT}), button, {}, ""},
        {"top cell of a block no PGC plays", Make({1, NAV_LINK_TOP_CELL, 1}), lone, {}, "Cell is not defined."},
        {"goto line of a button no PGC plays", Make({0, NAV_GOTO_LINE, 1}), lone, {}, "Button not used in any PGC."},
    });
}

// PGC links name PGCs of their own domain: VMG menu links move with the VMG
// PGC numbers, VTS menu links with the PGC numbers of the title set.
TEST_F(DiscTargets, LinksFollowTheNumbersOfTheirDomain)
{
    // NextPGC 4 in a VMG menu PGC and in a VTS menu PGC.
    pTitleMenu->m_wNextPgc = 4;
    pRoot->m_wNextPgc = 4;
    // The VMG menu link moves only with the VMG PGC kind; deleting 3 and 4 turns it into the
    // deleted mark.
    EXPECT_FALSE(pTitleMenu->RetargetReferences(RETARGET_PGC, 3, -2, RETARGET_NO_LIMIT));
    EXPECT_TRUE(pTitleMenu->RetargetReferences(RETARGET_VMG_PGC, 3, -2, RETARGET_NO_LIMIT));
    EXPECT_EQ(PGC_LINK_DELETED, pTitleMenu->m_wNextPgc);

    // The VTS menu link moves only with the title set's PGC kind; inserting one PGC at 3 makes 4
    // into 5.
    EXPECT_FALSE(pRoot->RetargetReferences(RETARGET_VMG_PGC, 3, 1, RETARGET_NO_LIMIT));
    EXPECT_TRUE(pRoot->RetargetReferences(RETARGET_PGC, 3, 1, RETARGET_NO_LIMIT));
    EXPECT_EQ(5, pRoot->m_wNextPgc);
}

} // namespace

/*
 * Checks how CPgc reads a program chain image built by the pgctest helpers, writes it back, and
 * changes it through edits and notices. Reading matches each IFO cell to an ILVU of the given
 * angle block list, folds runs of one interleaved block into one entry, substitutes blank blocks
 * for cells it cannot find, and repairs damaged commands, program maps and cell commands with a
 * warning. Writing recomputes the counts, the offsets, the padding, the seamless and discontinuity
 * bits and the playback time from the entries. Notices such as angle count changes, block splits
 * and separations rewrite entries, link commands and program maps together. Tests that use stock
 * blank cells create them first and release them at the end, and the fixture tests read a disc
 * from a named fixture directory.
 */
#include "DVD/source/PGC.h"
#include "DVD/source/StockCells.h"
#include "DVD/source/StreamSet.h"

#include "tests/support/PgcTestSupport.h"
#include "DVD/source/NavCommand.h"
#include "DVD/source/NavRetarget.h"
#include "DVD/source/RefCollector.h"
#include "DVD/source/VMG.h"
#include "DVD/source/Validator.h"
#include "DVD/source/DVD.h"
#include "DVD/source/Menu.h"
#include "DVD/source/VTS.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/VobData.h"
#include "tests/support/Fixtures.h"
#include "tests/support/HexBytes.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace
{

// A domain of three plain blocks (vob 1 cells 1-3) and one block of two
// interleaved angles (vob 2 cells 1-2).
class PgcRead : public ::testing::Test
{
protected:
    // Blocks are added in a fixed order, so blocks 0 to 2 are the plain cells 1 to 3 and block 3
    // is the two-angle block. Tests that compare against domain.GetBlock(3), or expect a new blank
    // to become block 4, depend on this order.
    void SetUp() override
    {
        for (BYTE c = 1; c <= 3; ++c)
        {
            pgctest::IlvuRecipe recipe;
            recipe.nCellId = c;
            // Gives sectors 0, 100 and 200 to cells 1 to 3; the angle cells start at 300 and 310,
            // so no two blocks share a first sector.
            recipe.dwFirstSector = 100 * (c - 1);
            pgctest::AddBlock(domain, {recipe});
        }
        pgctest::IlvuRecipe angle1;
        angle1.wVobId = 2;
        angle1.nCellId = 1;
        angle1.dwFirstSector = 300;
        angle1.nAngles = 2;
        angle1.bIlvu = true;
        // The copy keeps vob id 2, the angle count and the interleaved flag, so both recipes
        // differ only in cell id and first sector.
        pgctest::IlvuRecipe angle2 = angle1;
        angle2.nCellId = 2;
        angle2.dwFirstSector = 310;
        // Passing both recipes to one AddBlock call makes a single block holding two ILVUs, rather
        // than two blocks.
        pgctest::AddBlock(domain, {angle1, angle2});
    }

    // Keeps the built image in the member bytes, then reads it with a default category against the
    // shared domain; the result is ReadIfo's own, and every message lands in log for the
    // assertions.
    bool Read(const pgctest::PgciRecipe& recipe)
    {
        bytes = pgctest::BuildPgci(recipe);
        return pgc.ReadIfo(log, CPgcCategory(), &domain, pgctest::View(bytes));
    }

    // Both the domain and the chain have no parent, so nothing outside the fixture takes part in
    // the read.
    CAngleBlockList domain{nullptr};
    CPgc pgc{0, nullptr};
    kxtest::RecordingLog log;
    std::vector<BYTE> bytes;
};

// Names an IFO cell only by the vob and cell id of the ILVU it plays; all other cell recipe fields
// keep their defaults.
pgctest::CellRecipe Cell(WORD wVobId, BYTE nCellId)
{
    pgctest::CellRecipe c;
    c.wVobId = wVobId;
    c.nCellId = nCellId;
    return c;
}

// Every general-information field read is checked against a value planted at its offset in the
// built image, and the command groups keep their counts and order.
TEST_F(PgcRead, GeneralInformationAndCommands)
{
    pgctest::PgciRecipe recipe;
    recipe.pre = {pgctest::MakeCommand(0x71, 1), pgctest::MakeCommand(0x71, 2)};
    recipe.post = {pgctest::MakeCommand(0x30, 3)};
    recipe.cell = {pgctest::MakeCommand(0x20, 4)};
    recipe.programs = {1};
    recipe.cells = {Cell(1, 1)};
    bytes = pgctest::BuildPgci(recipe);
    // Bytes 8 to 11 hold the 32-bit mask that m_uops gives back through ToBytes.
    PutBE32(&bytes[8], 0x01020304);
    bytes[12] = 0x83; // audio 0: enabled, stream 3
    bytes[28] = 0x85; // sub-picture 0: enabled, streams 5, 6, 7, 8
    bytes[29] = 6;
    bytes[30] = 0x27;
    bytes[31] = 8;
    // Offsets 156, 158 and 160 are read into the next, previous and go-up PGC numbers, in that
    // order.
    PutBE16(&bytes[156], 2);
    PutBE16(&bytes[158], 3);
    PutBE16(&bytes[160], 4);
    // Byte 162 is read as the playback mode and byte 163 as the still time.
    bytes[162] = 0x81;
    bytes[163] = 10;
    // Colour entries are 4 bytes each from offset 164, so byte 1 of entry 15 is at 164 + 60 + 1 =
    // 225.
    bytes[164 + 4 * 15 + 1] = 0xEB;
    // Menu, category and parental mask come from the caller's CPgcCategory, not from the image
    // bytes.
    CPgcCategory category;
    category.nMenu = 1;
    category.nCategory = 0x83;
    category.wParentalMask = 0x1234;
    ASSERT_TRUE(pgc.ReadIfo(log, category, &domain, pgctest::View(bytes))) << log.Dump();
    EXPECT_EQ(1, pgc.m_nMenu);
    EXPECT_EQ(0x83, pgc.m_nCategory);
    EXPECT_EQ(0x1234, pgc.m_wParentalMask);
    BYTE uops[4] = {};
    pgc.m_uops.ToBytes(uops);
    EXPECT_EQ(0x01020304u, GetBE32(uops));
    EXPECT_EQ(3, pgc.m_audio[0].nStream);
    EXPECT_EQ(1, pgc.m_audio[0].bEnabled);
    EXPECT_EQ(0, pgc.m_audio[1].bEnabled);
    EXPECT_EQ(5, pgc.m_subpictures[0].nStreams[0]);
    EXPECT_EQ(7, pgc.m_subpictures[0].nStreams[2]);
    EXPECT_EQ(1, pgc.m_subpictures[0].bEnabled);
    EXPECT_EQ(2, pgc.m_wNextPgc);
    EXPECT_EQ(3, pgc.m_wPrevPgc);
    EXPECT_EQ(4, pgc.m_wGoUpPgc);
    EXPECT_EQ(0x81, pgc.m_nPlaybackMode);
    EXPECT_EQ(10, pgc.m_nStillTime);
    EXPECT_EQ(0xEB, pgc.m_colours.colours[15][1]);
    // MakeCommand's second argument lands in byte 7 of the command, so byte 7 of pre-command 1
    // being 2 shows the table kept its order.
    ASSERT_EQ(2u, pgc.m_preCommands.GetCount());
    EXPECT_EQ(2, pgc.m_preCommands.GetCommand(1)[7]);
    ASSERT_EQ(1u, pgc.m_postCommands.GetCount());
    EXPECT_EQ(3, pgc.m_postCommands.GetCommand(0)[7]);
    ASSERT_EQ(1u, pgc.m_cellCommands.GetCount());
    EXPECT_EQ(PGC_GROUP_CELL, pgc.m_cellCommands.GetGroup());
    // A well-formed image reads without any message.
    EXPECT_TRUE(log.lines.empty()) << log.Dump();
}

TEST_F(PgcRead, CommandTableWarningsKeepTheCommands)
{
    pgctest::PgciRecipe recipe;
    recipe.pre = std::vector<pgctest::Command>(130, pgctest::MakeCommand(0x71));
    // One less than 8 x 130 + 7, the end address the 8,191-command case below gives as the form of
    // a correct one, so the size check fires on a table that is otherwise sound.
    recipe.nCommandEndOverride = 8 * 130 + 6;
    ASSERT_TRUE(Read(recipe)) << log.Dump();
    EXPECT_TRUE(log.Has('W', "PGC Commands Table size is incorrect."));
    EXPECT_TRUE(log.Has('W', "Too many commands in PGC (130)"));
    // Both conditions are only warnings: all 130 commands are kept and no error is logged.
    EXPECT_EQ(130u, pgc.m_preCommands.GetCount());
    EXPECT_EQ(0, log.Count('E'));
}

// The end address is only 16 bits wide: a table of 8,191 commands cannot
// state its size there, whatever the address says.
TEST_F(PgcRead, CommandTableTooLargeForItsEndAddressIsReported)
{
    // The table is read with two warnings, yet every one of the 8,191 commands stays in the pre
    // group.
    pgctest::PgciRecipe recipe;
    recipe.pre = std::vector<pgctest::Command>(8191, pgctest::MakeCommand(0x71));
    recipe.nCommandEndOverride = 0xFFFF; // 8 x 8,191 + 7, cut to 16 bits
    ASSERT_TRUE(Read(recipe)) << log.Dump();
    EXPECT_TRUE(log.Has('W', "PGC Commands Table size is incorrect."));
    EXPECT_TRUE(log.Has('W', "Too many commands in PGC (8191)"));
    EXPECT_EQ(8191u, pgc.m_preCommands.GetCount());
}

// A goto or Set Parental Level to a line its group does not have (a damaged
// source; lines count from 1) is read as what players make of it, its
// compare kept: at line 0 they go on with the next command, past the group
// they leave it. A line inside the group stays.
TEST_F(PgcRead, LinesOutsideTheirGroupAreReadAsPlayersTakeThem)
{
    // Parses 16 hex digits into the 8 command bytes, two digits per byte, so commands can be
    // written out in full.
    const auto command = [](const std::string& hex)
    {
        pgctest::Command c = {};
        for (size_t i = 0; i < c.size(); ++i)
            c[i] = BYTE(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
        return c;
    };
    pgctest::PgciRecipe recipe;
    // if (g14 == 1) goto 0; if (g14 == 1) goto 4; goto 2
    recipe.pre = {command("00a1000e00010000"), command("00a1000e00010004"), command("0001000000000002")};
    // Set Parental Level 5, then line 2
    recipe.post = {command("0003000000000502")};
    recipe.cell = {command("0001000000000001")};
    // The pre group has 3 lines and the post group 1, which decide which gotos fall outside their
    // group.
    ASSERT_TRUE(Read(recipe)) << log.Dump();
    // Renders a stored command as lowercase hex so whole commands compare at once.
    const auto hex = [](const CPgcCommands& group, uint32_t i)
    { return kxtest::HexBytes(group.GetCommand(i), PGC_COMMAND_SIZE); };
    ASSERT_EQ(3u, pgc.m_preCommands.GetCount());
    EXPECT_EQ("00a0000e00010000", hex(pgc.m_preCommands, 0));
    EXPECT_EQ("00a2000e00010000", hex(pgc.m_preCommands, 1));
    EXPECT_EQ("0001000000000002", hex(pgc.m_preCommands, 2));
    ASSERT_EQ(1u, pgc.m_postCommands.GetCount());
    // The Set Parental Level command becomes the bare break form: its level 5 is not kept.
    EXPECT_EQ("0002000000000000", hex(pgc.m_postCommands, 0));
    ASSERT_EQ(1u, pgc.m_cellCommands.GetCount());
    EXPECT_EQ("0001000000000001", hex(pgc.m_cellCommands, 0));
    // Exactly one warning per rewritten command, three in all.
    EXPECT_EQ(3, log.Count('W')) << log.Dump();
    EXPECT_TRUE(log.Has('W', "Pre command 1 of a PGC goes to line 0 of 3: read as a command that does nothing, as "
                             "players take it"));
    EXPECT_TRUE(log.Has('W', "Pre command 2 of a PGC goes to line 4 of 3: read as a break, which leaves the "
                             "commands there as players do"));
    EXPECT_TRUE(log.Has('W', "Post command 1 of a PGC goes to line 2 of 1: read as a break"));
}

TEST_F(PgcRead, FoldsAngleCellsIntoEntries)
{
    // The two-angle block played twice in a row: angles 1, 2, 1, 2.
    pgctest::PgciRecipe recipe;
    // Program starts are 1-based IFO cells, so 1 and 3 start each repeat of the block.
    recipe.programs = {1, 3};
    recipe.cells = {Cell(2, 1), Cell(2, 2), Cell(2, 1), Cell(2, 2)};
    ASSERT_TRUE(Read(recipe)) << log.Dump();
    // Four IFO cells fold into two entries because each run of angles 1 and 2 of one interleaved
    // block becomes a single entry.
    ASSERT_EQ(2u, pgc.GetCellCount());
    EXPECT_EQ(4u, pgc.GetIfoCellCount());
    for (uint32_t i = 0; i < 2; ++i)
    {
        ASSERT_EQ(2, pgc.GetCell(i)->GetAngleCount());
        EXPECT_EQ(0, pgc.GetCell(i)->GetAngle(0));
        EXPECT_EQ(1, pgc.GetCell(i)->GetAngle(1));
        // Both entries play the fixture's angle block, block 3.
        EXPECT_EQ(domain.GetBlock(3), pgc.GetCell(i)->GetBlock());
    }
    ASSERT_EQ(2, pgc.GetProgramCount());
    EXPECT_EQ(0, pgc.GetProgramStart(0));
    // Program 2, which started at IFO cell 3, now starts at entry 1, the second folded entry.
    EXPECT_EQ(1, pgc.GetProgramStart(1));

    // Writing unfolds each entry back into one IFO cell per angle, so the write is 4 cells again.
    std::vector<BYTE> out(pgc.GetIfoSize());
    ASSERT_TRUE(pgc.WriteIfo(log, out.data())) << log.Dump();
    // The 16-bit field at 232 gives the cell playback table's offset; each playback entry is 24
    // bytes.
    const size_t nPlayback = GetBE16(&out[232]);
    // Each folded entry writes the same high nibbles for its first and second angle cell, so the
    // pattern repeats per entry.
    const BYTE expected[4] = {0x50, 0xD0, 0x50, 0xD0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], out[nPlayback + 24 * i] & 0xF0) << i;
    // Byte 3 is the IFO cell count as written.
    EXPECT_EQ(4, out[3]);
    // The field at 230 gives the program map's offset; its entries are 1-based IFO cells, 1 and 3
    // as they were read.
    const size_t nMap = GetBE16(&out[230]);
    EXPECT_EQ(1, out[nMap]);
    EXPECT_EQ(3, out[nMap + 1]);
}

TEST_F(PgcRead, AngleDifferencesAreWarnedAndIgnored)
{
    pgctest::PgciRecipe recipe;
    // One cell command exists, so the second angle's command 1 is in range and only its difference
    // from the first angle is reported.
    recipe.cell = {pgctest::MakeCommand(0x20)};
    recipe.programs = {1};
    pgctest::CellRecipe second = Cell(2, 2);
    second.nRestricted = 1;
    second.nStill = 5;
    second.nCommand = 1;
    recipe.cells = {Cell(2, 1), second};
    ASSERT_TRUE(Read(recipe)) << log.Dump();
    // Both angle cells still fold into one entry despite their different fields.
    ASSERT_EQ(1u, pgc.GetCellCount());
    // The entry takes its values from the first angle cell, whose fields are all 0, and drops the
    // second's 1, 5 and 1.
    EXPECT_EQ(0, pgc.GetCell(0)->m_bRestricted);
    EXPECT_EQ(0, pgc.GetCell(0)->m_nStillTime);
    EXPECT_EQ(0, pgc.GetCell(0)->m_nCellCommand);
    // One warning per differing field, each naming the second IFO cell by its vob and cell id.
    EXPECT_TRUE(log.Has('W', "Cell #2 (vobID=2, cellID=2) restricted flag is different"));
    EXPECT_TRUE(log.Has('W', "Cell #2 (vobID=2, cellID=2) still time is different"));
    EXPECT_TRUE(log.Has('W', "Cell #2 (vobID=2, cellID=2) command id is different"));
}

// The cells of an angle block may disagree about seamless playback from
// the cell before: each is written back as it was read.
TEST_F(PgcRead, EachAngleCellKeepsItsSeamlessFlag)
{
    // The four cases set and clear the 0x08 bit of the first and second angle cell in every
    // combination; the layout test further on shows 0x08 as the seamless bit of a written cell.
    const struct
    {
        BYTE first;
        BYTE last;
    } cases[] = {{0x58, 0xD0}, {0x50, 0xD8}, {0x58, 0xD8}, {0x50, 0xD0}};
    for (const auto& c : cases)
    {
        // Combines both category bytes into one number so a failure names its case.
        SCOPED_TRACE(int(c.first) * 256 + c.last);
        // The fixture's chain is reused across cases, so it is emptied before each read.
        pgc.Clear();
        pgctest::PgciRecipe recipe;
        recipe.programs = {1};
        pgctest::CellRecipe first = Cell(2, 1);
        first.nCategory = c.first;
        pgctest::CellRecipe last = Cell(2, 2);
        last.nCategory = c.last;
        // A plain cell comes first so the angle entry has a previous cell and its seamless flag is
        // not forced off.
        recipe.cells = {Cell(1, 1), first, last};
        ASSERT_TRUE(Read(recipe)) << log.Dump();
        ASSERT_EQ(2u, pgc.GetCellCount());
        ASSERT_EQ(2, pgc.GetCell(1)->GetAngleCount());

        std::vector<BYTE> out(pgc.GetIfoSize());
        ASSERT_TRUE(pgc.WriteIfo(log, out.data())) << log.Dump();
        const size_t nPlayback = GetBE16(&out[232]);
        // Playback entry 1, at 24 bytes, is the first angle cell and entry 2, at 48, the second;
        // only the top five bits are compared.
        EXPECT_EQ(c.first & 0xF8, out[nPlayback + 24] & 0xF8);
        EXPECT_EQ(c.last & 0xF8, out[nPlayback + 48] & 0xF8);

        // A copy writes the same.
        CPgc copy(pgc, nullptr, nullptr);
        std::vector<BYTE> copied(copy.GetIfoSize());
        ASSERT_TRUE(copy.WriteIfo(log, copied.data())) << log.Dump();
        EXPECT_EQ(out, copied);
    }
}

// A block whose angles change to one angle drops what its later angle
// cells said: the one cell says what the entry says.
TEST_F(PgcRead, AnEntryPlayingOneAngleTakesTheEntrysSeamlessFlag)
{
    pgctest::PgciRecipe recipe;
    recipe.programs = {1};
    pgctest::CellRecipe first = Cell(2, 1);
    // As in the cases above, 0x58 sets the seamless bit for the first angle cell and 0xD0 leaves
    // it clear for the second.
    first.nCategory = 0x58;
    pgctest::CellRecipe last = Cell(2, 2);
    last.nCategory = 0xD0;
    recipe.cells = {Cell(1, 1), first, last};
    ASSERT_TRUE(Read(recipe)) << log.Dump();
    CPgcCell* pCell = pgc.GetCell(1);
    // While the entry plays both angles, angle 1 reports the 0 its own cell was read with.
    EXPECT_EQ(0, pCell->GetSeamlessFlag(1));
    // Setting the same block again and adding only angle 1 leaves the entry playing one angle; it
    // then reports 1, the flag the entry read from its first angle cell.
    ASSERT_TRUE(pCell->SetBlock(domain.GetBlock(3)));
    pCell->AddAngle(1);
    EXPECT_EQ(1, pCell->GetSeamlessFlag(1));
}

TEST_F(PgcRead, MissingCellsBecomeOneBlankBlock)
{
    pgctest::PgciRecipe recipe;
    recipe.programs = {1};
    // The missing cell appears twice, at IFO cells 1 and 3, around a cell that exists.
    recipe.cells = {Cell(7, 3), Cell(1, 1), Cell(7, 3)};
    ASSERT_TRUE(Read(recipe)) << log.Dump();
    // Only one warning: the second use of the same missing ids reuses the blank made for the
    // first.
    EXPECT_EQ(1, log.Count('W'));
    EXPECT_TRUE(log.Has('W', "Cell #1 uses vobus (vobID=7, cellID=3) not pressent in vob file. Substituting "
                             "blank cell instead."));
    // The blank is appended as block 4, after the fixture's four blocks.
    ASSERT_EQ(5u, domain.GetBlockCount());
    CAngleBlock* pBlank = domain.GetBlock(4);
    EXPECT_TRUE(pBlank->GetIlvu(0)->IsBlank());
    // The blank keeps the vob id of the cell it replaces.
    EXPECT_EQ(7, pBlank->GetIlvu(0)->GetVobId());
    EXPECT_EQ(pBlank, pgc.GetCell(0)->GetBlock());
    EXPECT_EQ(pBlank, pgc.GetCell(2)->GetBlock());
}

TEST_F(PgcRead, CellCommandBeyondTheTableBecomesZero)
{
    pgctest::PgciRecipe recipe;
    recipe.cell = {pgctest::MakeCommand(0x20)};
    recipe.programs = {1};
    pgctest::CellRecipe cell = Cell(1, 1);
    // Cell command 3 names a table of one command, so it is out of range.
    cell.nCommand = 3;
    recipe.cells = {cell};
    ASSERT_TRUE(Read(recipe));
    // An out-of-range cell command is read as 0, which here stands for no command.
    EXPECT_EQ(0, pgc.GetCell(0)->m_nCellCommand);
    EXPECT_TRUE(log.Has('W', "Cell #1 has cell command #3 yet there is only 1 commands awailable in cells command "
                             "table. Substituting with 0."));
}

TEST_F(PgcRead, ProgramMapRepairsAndErrors)
{
    struct Case
    {
        std::vector<BYTE> programs;
        std::vector<pgctest::CellRecipe> cells;
        bool bOk;
        int nPrograms;
        const char* pszMessage;
    };
    // Cases, in order: a trailing 0 start is dropped; a lone 0 start is an error; a start past the
    // cells drops it and every program after it; a lone start past the cells is an error; a start
    // on the second angle of a block is an error; a map that skips the folded angle pair correctly
    // reads with no message.
    const Case cases[] = {
        {{1, 2, 0},
         {Cell(1, 1), Cell(1, 2), Cell(1, 3)},
         true,
         2,
         "W:Last program points to cell with 0 index. Ignore."},
        {{0}, {Cell(1, 1)}, false, 1, "E:Can't ignore the only program in PGC"},
        {{1, 9, 2},
         {Cell(1, 1), Cell(1, 2)},
         true,
         1,
         "W:Program 2 points to non nonexistent cell (9). Ignore rest of the programs."},
        {{5}, {Cell(1, 1)}, false, 1, "E:Can't ignore the only program in PGC"},
        {{1, 3},
         {Cell(1, 1), Cell(2, 1), Cell(2, 2)},
         false,
         2,
         "E:Cell should not start in the middle of angle group"},
        {{1, 2, 4}, {Cell(1, 1), Cell(2, 1), Cell(2, 2), Cell(1, 2)}, true, 3, nullptr},
    };
    for (const Case& c : cases)
    {
        // A fresh chain and log per case keep counts and messages from carrying over; only the
        // domain is shared, and no case here adds a blank block to it.
        CPgc fresh(0, nullptr);
        kxtest::RecordingLog caseLog;
        pgctest::PgciRecipe recipe;
        recipe.programs = c.programs;
        recipe.cells = c.cells;
        std::vector<BYTE> image = pgctest::BuildPgci(recipe);
        EXPECT_EQ(c.bOk, fresh.ReadIfo(caseLog, CPgcCategory(), &domain, pgctest::View(image))) << caseLog.Dump();
        // Even the failing reads leave the program count expected here, one or two.
        EXPECT_EQ(c.nPrograms, fresh.GetProgramCount());
        if (c.pszMessage)
        {
            // Log lines are stored with a level letter and a colon before the text, which is how
            // the case messages are written.
            EXPECT_NE(caseLog.lines.end(), std::find(caseLog.lines.begin(), caseLog.lines.end(), c.pszMessage))
                << caseLog.Dump();
        }
        else
        {
            // A case without a message must read with an empty log.
            EXPECT_TRUE(caseLog.lines.empty()) << caseLog.Dump();
        }
    }
    // Programs starting at entries 0, 1 and 3 (IFO cells 1, 2 and 4).
    CPgc pgc3(0, nullptr);
    pgctest::PgciRecipe recipe;
    // IFO cells 2 and 3 are one folded entry, so IFO cell 4 is entry 2.
    recipe.programs = {1, 2, 4};
    recipe.cells = {Cell(1, 1), Cell(2, 1), Cell(2, 2), Cell(1, 2)};
    std::vector<BYTE> image = pgctest::BuildPgci(recipe);
    ASSERT_TRUE(pgc3.ReadIfo(log, CPgcCategory(), &domain, pgctest::View(image)));
    EXPECT_EQ(2, pgc3.GetProgramStart(2));

    // One program from the second IFO cell: the first entry is in none.
    CPgc late(0, nullptr);
    // Starting the only program at IFO cell 2 leaves entry 0 before any program.
    recipe.programs = {2};
    recipe.cells = {Cell(1, 1), Cell(1, 2), Cell(1, 3)};
    image = pgctest::BuildPgci(recipe);
    ASSERT_TRUE(late.ReadIfo(log, CPgcCategory(), &domain, pgctest::View(image)));
    EXPECT_EQ(1, late.GetProgramStart(0));
    // Entry 0 belongs to no program and gets -1; entries 1 and 2 belong to program 0.
    const int programs[] = {-1, 0, 0};
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(programs[i], late.FindProgramOfCell(i)) << i;
}

TEST_F(PgcRead, MissingTablesAreErrors)
{
    pgctest::PgciRecipe recipe;
    recipe.programs = {1};
    recipe.cells = {Cell(1, 1)};
    std::vector<BYTE> image = pgctest::BuildPgci(recipe);
    std::vector<BYTE> noPositions = image;
    // The field at 234 is the cell position table's offset; 0 means no table, so no cells can be
    // found.
    PutBE16(&noPositions[234], 0);
    CPgc a(0, nullptr);
    EXPECT_FALSE(a.ReadIfo(log, CPgcCategory(), &domain, pgctest::View(noPositions)));
    EXPECT_TRUE(log.Has('E', "No cells found"));

    std::vector<BYTE> noMap = image;
    // Zeroing the program map's offset at 230 fails the read with its own error.
    PutBE16(&noMap[230], 0);
    CPgc b(0, nullptr);
    EXPECT_FALSE(b.ReadIfo(log, CPgcCategory(), &domain, pgctest::View(noMap)));
    EXPECT_TRUE(log.Has('E', "No programs found"));

    // Without cells or programs, tables that point nowhere are not read.
    std::vector<BYTE> empty = pgctest::BuildPgci(pgctest::PgciRecipe());
    // Offsets 230, 232 and 234 are pointed at 0xFFF0, past the image; with zero counts none is
    // followed, so the read still succeeds.
    for (size_t nField : {230, 232, 234})
        PutBE16(&empty[nField], 0xFFF0);
    CPgc c(0, nullptr);
    kxtest::RecordingLog emptyLog;
    EXPECT_TRUE(c.ReadIfo(emptyLog, CPgcCategory(), &domain, pgctest::View(empty))) << emptyLog.Dump();
}

// Truncated and randomly damaged images must either read or fail with an error, never read past
// the bytes given.
TEST_F(PgcRead, DamagedBytesNeverReadOutside)
{
    pgctest::PgciRecipe recipe;
    recipe.pre = {pgctest::MakeCommand(0x71), pgctest::MakeCommand(0x71)};
    recipe.cell = {pgctest::MakeCommand(0x20)};
    recipe.programs = {1, 2};
    recipe.cells = {Cell(1, 1), Cell(2, 1), Cell(2, 2), Cell(1, 3)};
    const std::vector<BYTE> image = pgctest::BuildPgci(recipe);

    // Every truncation reads from a copy of exactly that many bytes, so a
    // read past them is an ASan error.
    for (size_t n = 0; n < image.size(); ++n)
    {
        // Every prefix shorter than the whole image, including the empty one, must fail and log at
        // least one error.
        std::vector<BYTE> cut(image.begin(), image.begin() + n);
        CPgc damaged(0, nullptr);
        kxtest::RecordingLog cutLog;
        EXPECT_FALSE(damaged.ReadIfo(cutLog, CPgcCategory(), &domain, pgctest::View(cut))) << n;
        EXPECT_GT(cutLog.Count('E'), 0) << n;
    }
    // The whole image reads, so the failures above come from the cut alone.
    EXPECT_TRUE(pgc.ReadIfo(log, CPgcCategory(), &domain, pgctest::View(image))) << log.Dump();

    // A fixed seed makes the 2,000 damaged images the same on every run.
    std::mt19937 random(4711);
    for (int round = 0; round < 2000; ++round)
    {
        std::vector<BYTE> flipped = image;
        for (int k = 0; k < 4; ++k)
            flipped[random() % flipped.size()] = BYTE(random());
        // Offsets and counts are the fields that matter most.
        const size_t nField = 228 + 2 * (random() % 4);
        // One of the four offsets at 228, 230, 232 and 234 gets a random value.
        PutBE16(&flipped[nField], WORD(random()));
        // Bytes 2 and 3, the program and IFO cell counts, are also damaged.
        flipped[2 + random() % 2] = BYTE(random());
        CPgc damaged(0, nullptr);
        kxtest::RecordingLog flipLog;
        // A damaged read may succeed; only a failure is required to log an error.
        if (!damaged.ReadIfo(flipLog, CPgcCategory(), &domain, pgctest::View(flipped)))
        {
            EXPECT_GT(flipLog.Count('E'), 0);
        }
    }
}

TEST(PgcGeometry, CellsProgramsAndAngles)
{
    CAngleBlockList domain(nullptr);
    pgctest::IlvuRecipe a1, a2, a3, plain;
    a2.nCellId = 2;
    a3.nCellId = 3;
    plain.nCellId = 4;
    CAngleBlock* pThree = pgctest::AddBlock(domain, {a1, a2, a3});
    CAngleBlock* pOne = pgctest::AddBlock(domain, {plain});
    CPgc pgc(0, nullptr);
    CGrowArray<BYTE> three;
    three.Add(0);
    three.Add(1);
    three.Add(2);
    CGrowArray<BYTE> one;
    one.Add(0);
    // One entry with three angles counts as three IFO cells, 0 to 2.
    pgc.AddCell(new CPgcCell(1, 0, 0, 0, pThree, three, &pgc));
    EXPECT_EQ(3u, pgc.GetIfoCellCount());
    // IFO cell 2 is the last angle of entry 0, while IFO cell 3 does not exist yet.
    EXPECT_EQ(0, pgc.FindCellOfIfoCell(2));
    EXPECT_EQ(-1, pgc.FindCellOfIfoCell(3));
    // With no programs, no entry belongs to one.
    EXPECT_EQ(-1, pgc.FindProgramOfCell(0));
    for (int i = 0; i < 4; ++i)
        pgc.AddCell(new CPgcCell(1, 0, 0, 0, pOne, one, &pgc));
    // Entry 1 starts at IFO cell 3 because entry 0 takes three; entries 1 to 4 cover IFO cells 3
    // to 6, so cell 6 is entry 4.
    EXPECT_EQ(3u, pgc.GetFirstIfoCell(1));
    EXPECT_EQ(4, pgc.FindCellOfIfoCell(6));
    EXPECT_EQ(3, pgc.GetMaxAngleCount());
    pgc.AddProgram(0);
    pgc.AddProgram(3);
    // Programs start at entries 0 and 3, so entries 0 to 2 belong to program 0 and 3 to 4 to
    // program 1.
    const int expected[] = {0, 0, 0, 1, 1};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], pgc.FindProgramOfCell(i)) << i;
    // Programs starting at entry 2 or later move by one: the start 3 becomes 4 while 0 stays.
    pgc.ShiftProgramMap(2, 1);
    EXPECT_EQ(4, pgc.GetProgramStart(1));
    EXPECT_EQ(0, pgc.GetProgramStart(0));
    // Beyond the IFO's one-byte numbers the model keeps counting.
    pgc.AddProgram(255);
    // The start 255 is past entry 100, so it moves to 256.
    pgc.ShiftProgramMap(100, 1);
    EXPECT_EQ(256, pgc.GetProgramStart(2));
}

TEST(PgcWrite, SeamlessFlagFollowsThePreviousCell)
{
    CAngleBlockList domain(nullptr);
    pgctest::IlvuRecipe recipe;
    CAngleBlock* pBlock = pgctest::AddBlock(domain, {recipe});
    CPgc pgc(0, nullptr);
    CGrowArray<BYTE> one;
    one.Add(0);
    for (int i = 0; i < 5; ++i)
        pgc.AddCell(new CPgcCell(1, 0, 0, 0, pBlock, one, &pgc));
    pgc.GetCell(1)->m_nStillTime = 3;
    pgc.GetCell(3)->m_nCellCommand = 1;
    // Entry 0 has no previous cell; entry 1 follows a plain entry; entry 2 follows entry 1's
    // still; entry 3 follows a plain entry again; entry 4 follows entry 3's cell command. A still
    // or cell command on the previous entry clears the flag.
    const BYTE expected[] = {0, 1, 0, 1, 0};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], pgc.GetCell(i)->GetSeamlessFlag()) << i;

    CPgc afterBlank(0, nullptr);
    // Makes a blank block for vob 5, cell 1 in the same domain.
    CAngleBlock* pBlank = CPgc::CreateBlankBlock(&domain, 5, 1, nullptr);
    afterBlank.AddCell(new CPgcCell(1, 0, 0, 0, pBlank, one, &afterBlank));
    afterBlank.AddCell(new CPgcCell(1, 0, 0, 0, pBlock, one, &afterBlank));
    // An entry following a blank entry is not seamless.
    EXPECT_EQ(0, afterBlank.GetCell(1)->GetSeamlessFlag());
}

// A blank block is a copy of the stock blank cell of the domain's standard
// with the ids asked for.
TEST(PgcBlank, BlankBlockCopiesTheStockCell)
{
    // Releasing first makes the test start without stock cells; the assertion also passes when
    // creation fails but the stock cells already exist.
    ReleaseStockCells();
    ASSERT_TRUE(CreateStockCells() || GetStockCell(STOCK_EMPTY_PAL) != nullptr);
    for (bool pal : {true, false})
    {
        SCOPED_TRACE(pal);
        CStreamSet streams(nullptr, false);
        BYTE block[STREAM_BLOCK_SIZE] = {};
        // Byte 0 of the stream block chooses the standard here: 0x50 for PAL, 0x40 for NTSC.
        block[0] = pal ? 0x50 : 0x40;
        ASSERT_TRUE(streams.ReadIfo(block, false));
        CAngleBlockList domain(streams, nullptr);
        CAngleBlock* pBlank = CPgc::CreateBlankBlock(&domain, 7, 2, nullptr);
        // In an empty domain the blank is block 0.
        ASSERT_EQ(domain.GetBlockIndex(pBlank), 0);
        const CVobCell* pIlvu = pBlank->GetIlvu(0);
        const CVobCell* pStock = GetStockCell(pal ? STOCK_EMPTY_PAL : STOCK_EMPTY_NTSC);
        EXPECT_TRUE(pIlvu->IsStock());
        // The blank shares the stock cell's vob data, so the two pointers are equal, and has as
        // many VOBUs.
        EXPECT_EQ(pIlvu->GetVobData(), pStock->GetVobData());
        EXPECT_EQ(pIlvu->GetVobuCount(), pStock->GetVobuCount());
        EXPECT_EQ(pIlvu->GetVobId(), 7);
        EXPECT_EQ(pIlvu->GetCellId(), 2);
        EXPECT_EQ(pIlvu->GetParent(), pBlank);
    }
    // Release is expected to succeed once every domain holding a blank has gone out of scope.
    EXPECT_TRUE(ReleaseStockCells());
}

// A blank is a change of the disc only where it takes other ids than the
// stock cell's own.
TEST(PgcBlank, BlankBlockIsModifiedOnlyWhenItsIdsChange)
{
    ReleaseStockCells();
    ASSERT_TRUE(CreateStockCells() || GetStockCell(STOCK_EMPTY_PAL) != nullptr);
    const CVobCell* pStock = GetStockCell(STOCK_EMPTY_NTSC);
    ASSERT_NE(pStock, nullptr);
    ASSERT_FALSE(pStock->IsModified());
    struct Case
    {
        WORD wVobId;
        BYTE nCellId;
        bool bModified;
    };
    // Each case keeps both stock ids, or changes the vob id or the cell id by one.
    for (const Case& c : {Case{pStock->GetVobId(), pStock->GetCellId(), false},
                          Case{WORD(pStock->GetVobId() + 1), pStock->GetCellId(), true},
                          Case{pStock->GetVobId(), BYTE(pStock->GetCellId() + 1), true}})
    {
        SCOPED_TRACE(testing::Message() << c.wVobId << "/" << int(c.nCellId));
        CAngleBlockList domain(nullptr);
        CAngleBlock* pBlank = CPgc::CreateBlankBlock(&domain, c.wVobId, c.nCellId, nullptr);
        // The ILVU and its block agree: both are modified exactly when an id differs from the
        // stock cell's.
        EXPECT_EQ(pBlank->GetIlvu(0)->IsModified(), c.bModified);
        EXPECT_EQ(pBlank->IsModified(), c.bModified);
    }
    EXPECT_TRUE(ReleaseStockCells());
}

// A domain whose streams state no video (the menus of a title set without
// menus) makes its blank cells in the disc's standard: on a PAL disc a PAL
// blank, which plays at the disc's frame rate.
TEST(PgcBlank, ADomainWithoutVideoAttributesTakesTheDiscsStandard)
{
    KX_REQUIRE_FIXTURE(dir, "pal1");
    ReleaseStockCells();
    ASSERT_TRUE(CreateStockCells() || GetStockCell(STOCK_EMPTY_PAL) != nullptr);
    {
        kxtest::RecordingLog log;
        CDvd dvd;
        ASSERT_TRUE(dvd.Read(log, kxtest::FixturePath("pal1", "VIDEO_TS").c_str(), nullptr)) << log.Dump();
        ASSERT_TRUE(dvd.IsPal());
        CAngleBlockList& menus = dvd.GetVts(0)->GetMenuDomain();
        // A stream set that states no video makes the menu domain report non-PAL, even though the
        // disc is PAL.
        menus.SetStreams(CStreamSet(nullptr, true));
        ASSERT_FALSE(menus.IsPal());
        const CAngleBlock* pBlank = CPgc::CreateBlankBlock(&menus, 1, 1, nullptr);
        EXPECT_EQ(pBlank->GetIlvu(0)->GetVobData(), GetStockCell(STOCK_EMPTY_PAL)->GetVobData());
        // The blank copies the PAL stock data and plays at 25 frames per second.
        EXPECT_EQ(pBlank->GetIlvu(0)->GetFrameRate(), 25);

        // A domain that states its standard keeps it, whatever the disc's.
        CStreamSet ntsc(nullptr, true);
        BYTE block[STREAM_BLOCK_SIZE] = {};
        block[0] = 0x40;
        // Byte 0 set to 0x40 states NTSC, as in the stock cell test.
        ASSERT_TRUE(ntsc.ReadIfo(block, true));
        menus.SetStreams(ntsc);
        pBlank = CPgc::CreateBlankBlock(&menus, 2, 1, nullptr);
        EXPECT_EQ(pBlank->GetIlvu(0)->GetVobData(), GetStockCell(STOCK_EMPTY_NTSC)->GetVobData());
    }
    // The disc is gone once the scope closes; the purge follows, and only then is the release
    // expected to succeed.
    PurgeUnusedVobData();
    EXPECT_TRUE(ReleaseStockCells());
}

TEST(PgcWrite, LayoutPaddingAndCellPlayback)
{
    // The time comes from the frame rate of the title set's title domain.
    CVts vts(nullptr);
    CAngleBlockList& domain = vts.GetTitleDomain();
    pgctest::IlvuRecipe first;
    first.dwFirstSector = 0;
    // Three VOBUs from sector 0 spanning 2 x 90,000 ticks, two seconds; the second cell has the
    // same span from sector 30.
    first.nVobus = 3;
    first.dwStartPtm = 1000;
    first.dwEndPtm = 1000 + 2 * 90000;
    pgctest::IlvuRecipe second = first;
    second.nCellId = 2;
    second.dwFirstSector = 30;
    CAngleBlock* pFirst = pgctest::AddBlock(domain, {first});
    CAngleBlock* pSecond = pgctest::AddBlock(domain, {second});
    CPgc& pgc = *new CPgc(0, &vts.GetPgcTable());
    vts.GetPgcTable().AddPgc(&pgc);
    CGrowArray<BYTE> one;
    one.Add(0);
    // Only the first entry sets its second constructor value, and the written first cell's byte 1
    // is 0x20 where the others leave it 0.
    pgc.AddCell(new CPgcCell(1, 1, 0, 0, pFirst, one, &pgc));
    pgc.AddCell(new CPgcCell(1, 0, 0, 0, pSecond, one, &pgc));
    pgc.AddCell(new CPgcCell(1, 0, 0, 0, pSecond, one, &pgc));
    pgc.AddProgram(0);
    pgc.AddProgram(1);
    pgc.AddProgram(2);
    // One pre-command gives a command table of an 8-byte header plus 8 bytes.
    pgc.m_preCommands.Add(pgctest::MakeCommand(0x71).data());

    // 236 bytes of general information, 16 of commands, 3 program bytes and 1 byte of padding,
    // then 24 playback and 4 position bytes per cell.
    ASSERT_EQ(size_t(236 + 8 + 8 + 3 + 1 + 28 * 3), pgc.GetIfoSize());
    std::vector<BYTE> out(pgc.GetIfoSize());
    kxtest::RecordingLog log;
    ASSERT_TRUE(pgc.WriteIfo(log, out.data())) << log.Dump();
    // Byte 2 is the program count and byte 3 the IFO cell count, 3 each.
    EXPECT_EQ(3, out[2]);
    EXPECT_EQ(3, out[3]);
    EXPECT_EQ(236, GetBE16(&out[228]));
    // The map follows the command table at 236 + 16 = 252; its three bytes end at 255, padded to
    // 256.
    EXPECT_EQ(252, GetBE16(&out[230]));
    EXPECT_EQ(256, GetBE16(&out[232])); // one byte of padding after 3 programs
    // Three playback entries of 24 bytes put the position table at 256 + 72 = 328.
    EXPECT_EQ(256 + 72, GetBE16(&out[234]));
    EXPECT_EQ(1, out[252]);
    EXPECT_EQ(2, out[253]);
    EXPECT_EQ(3, out[254]);
    // 6 seconds at 25 fps.
    const BYTE time[4] = {0, 0, 0x06, 0x40};
    // Three cells of two seconds give six seconds; the fourth byte holds the frame part.
    EXPECT_EQ(0, memcmp(time, &out[4], 4));

    const BYTE* pCell = &out[256];
    // First cell: no seamless, restricted, STC discontinuity (no previous cell).
    EXPECT_EQ(0x02, pCell[0]);
    EXPECT_EQ(0x20, pCell[1]);
    const BYTE cellTime[4] = {0, 0, 0x02, 0x40};
    // Each cell alone plays two seconds.
    EXPECT_EQ(0, memcmp(cellTime, pCell + 4, 4));
    // The first sector is at offset 8 of the entry; the values at 16 and 20 come from the helper's
    // layout of three VOBUs.
    EXPECT_EQ(0u, GetBE32(pCell + 8));
    EXPECT_EQ(20u, GetBE32(pCell + 16));
    EXPECT_EQ(29u, GetBE32(pCell + 20));
    // Second cell continues the first: seamless and no discontinuity.
    EXPECT_EQ(0x08, pCell[24]);
    // The second cell starts at sector 30, right after the first cell's last sector 29, so it is
    // seamless.
    EXPECT_EQ(30u, GetBE32(pCell + 24 + 8));
    // Third cell starts again at sector 30: a discontinuity.
    EXPECT_EQ(0x0A, pCell[48]);
    // Cell positions.
    EXPECT_EQ(1, GetBE16(&out[328 + 4]));
    EXPECT_EQ(2, out[328 + 4 + 3]);
    EXPECT_TRUE(log.lines.empty()) << log.Dump();
}

TEST(PgcWrite, CellCommandBeyondTheTableIsWrittenWithAWarningPerAngle)
{
    CAngleBlockList domain(nullptr);
    pgctest::IlvuRecipe recipe;
    recipe.nAngles = 2;
    recipe.bIlvu = true;
    pgctest::IlvuRecipe recipe2 = recipe;
    recipe2.nCellId = 2;
    CAngleBlock* pBlock = pgctest::AddBlock(domain, {recipe, recipe2});
    CPgc pgc(0, nullptr);
    CGrowArray<BYTE> angles;
    angles.Add(0);
    angles.Add(1);
    // One entry playing both angles with cell command 5, while the table gets only 3 commands.
    pgc.AddCell(new CPgcCell(0, 0, 0, 5, pBlock, angles, &pgc));
    for (int i = 0; i < 3; ++i)
        pgc.m_cellCommands.Add(pgctest::MakeCommand(0x20).data());
    std::vector<BYTE> out(pgc.GetIfoSize());
    kxtest::RecordingLog log;
    ASSERT_TRUE(pgc.WriteIfo(log, out.data()));
    // Two warnings, one for each angle's IFO cell.
    EXPECT_EQ(2, log.Count('W'));
    EXPECT_TRUE(log.Has('W', "Command# 5 for block 0 is large then amount of cell commands (3) in this PGC. Ignore "
                             "it. Disk may not play right."));
    const size_t nPlayback = GetBE16(&out[232]);
    // The out-of-range number is written unchanged in byte 3 of both playback entries.
    EXPECT_EQ(5, out[nPlayback + 3]);
    EXPECT_EQ(5, out[nPlayback + 24 + 3]);

    // One IFO cell's entry is written without a log: the warning is the
    // PGC's.
    BYTE playback[24] = {};
    WORD wPrevVobId = 0xFFFF;
    // All-ones previous vob id and end sector are passed here in place of a previous cell.
    DWORD dwPrevEnd = 0xFFFFFFFF;
    // Writes only angle 1 of the entry; the call takes no log, so no warning is raised.
    pgc.GetCell(0)->WriteCellPlayback(playback, 1, wPrevVobId, dwPrevEnd);
    EXPECT_EQ(5, playback[3]);
    // Angle 1 is the last angle cell, written with the 0xD0 high nibble the fold test shows for
    // second angles.
    EXPECT_EQ(0xD0, playback[0] & 0xF0);
}

// What a damaged source leaves in fields the format reserves is written as
// 0: the stream numbers of a control that selects no stream, and the
// playback mode and still time of a chain without programs. As many
// commands as a player reads are written.
TEST(PgcWrite, ReservedValuesOfADamagedChainAreWrittenAsZero)
{
    CPgc pgc(0, nullptr);
    pgc.m_audio[2].bEnabled = 0;
    pgc.m_audio[2].nStream = 5;
    pgc.m_audio[3].bEnabled = 1;
    pgc.m_audio[3].nStream = 1;
    pgc.m_subpictures[4].bEnabled = 0;
    pgc.m_subpictures[4].nStreams[1] = 2;
    pgc.m_subpictures[5].bEnabled = 1;
    pgc.m_subpictures[5].nStreams[1] = 3;
    pgc.m_nPlaybackMode = 0x85;
    pgc.m_nStillTime = 10;
    // 255 pre-commands is the most a player reads.
    for (int i = 0; i < 255; ++i)
        pgc.m_preCommands.Add(pgctest::MakeCommand(0x71).data());
    // Filling with 0xEE shows that every zero checked was written, not left over.
    std::vector<BYTE> out(pgc.GetIfoSize(), 0xEE);
    kxtest::RecordingLog log;
    ASSERT_TRUE(pgc.WriteIfo(log, out.data())) << log.Dump();
    const size_t kAudio = 0x0C, kSubpictures = 0x1C;
    EXPECT_EQ(0, out[kAudio + 2 * 2]);
    // An enabled control writes 0x80 with its stream number, so stream 1 gives 0x81; the disabled
    // one writes 0 despite its stream 5.
    EXPECT_EQ(0x81, out[kAudio + 2 * 3]);
    const BYTE none[4] = {0, 0, 0, 0};
    const BYTE wide3[4] = {0x80, 3, 0, 0};
    EXPECT_EQ(0, memcmp(&out[kSubpictures + 4 * 4], none, 4));
    // The enabled sub-picture control writes 0x80 and its second stream number in byte 1; the
    // disabled one writes four zeros.
    EXPECT_EQ(0, memcmp(&out[kSubpictures + 4 * 5], wide3, 4));
    // With no cells and no programs, mode 0x85 and still 10 are written as 0.
    EXPECT_EQ(0, out[162]); // playback mode
    EXPECT_EQ(0, out[163]); // still time
    EXPECT_TRUE(log.lines.empty()) << log.Dump();
    // The command table's offset is at 228; its first 16 bits hold the pre-command count, all 255.
    EXPECT_EQ(255, GetBE16(&out[GetBE16(&out[228])]));
}

// A part the chain lacks gets offset 0 in PGC_GI, whatever the buffer held
// there; the parts it has get their places.
TEST(PgcWrite, OffsetsOfAbsentPartsAreZeroInAFilledBuffer)
{
    CAngleBlockList domain(nullptr);
    pgctest::IlvuRecipe recipe;
    CAngleBlock* pBlock = pgctest::AddBlock(domain, {recipe});
    CGrowArray<BYTE> one;
    one.Add(0);
    struct Case
    {
        const char* pszName;
        int nPreCommands;
        int nCells;
        // Offsets in order for the fields at 228, 230, 232 and 234.
        WORD offsets[4]; // commands, program map, cell playback, cell position
    };
    const Case cases[] = {
        {"nothing", 0, 0, {0, 0, 0, 0}},
        {"pre-commands only", 2, 0, {236, 0, 0, 0}},
        {"cells without commands", 0, 2, {0, 236, 238, 238 + 2 * 24}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CPgc pgc(0, nullptr);
        for (int i = 0; i < c.nPreCommands; ++i)
            pgc.m_preCommands.Add(pgctest::MakeCommand(0x71).data());
        for (int i = 0; i < c.nCells; ++i)
            pgc.AddCell(new CPgcCell(0, 0, 0, 0, pBlock, one, &pgc));
        // Cells need a program; the chain with only commands gets none.
        if (c.nCells > 0)
            pgc.AddProgram(0);
        std::vector<BYTE> out(pgc.GetIfoSize(), 0xEE);
        kxtest::RecordingLog log;
        ASSERT_TRUE(pgc.WriteIfo(log, out.data())) << log.Dump();
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(c.offsets[k], GetBE16(&out[228 + 2 * k])) << "offset at " << 228 + 2 * k;
        if (c.nPreCommands > 0)
        {
            // The command table header at 236 starts with the pre-command count.
            EXPECT_EQ(c.nPreCommands, GetBE16(&out[236]));
        }
        if (c.nCells > 0)
        {
            // Without commands, the map sits at 236 and its first byte is 1-based.
            EXPECT_EQ(1, out[236]); // the program starts at IFO cell 1
        }
    }
}

TEST(PgcWrite, RefusesChainsBeyondTheOneByteCounts)
{
    struct Case
    {
        int nCells;
        int nPrograms;
        int nCommands;
        bool bOk;
        const char* pszError;
    };
    const Case cases[] = {
        {255, 255, 255, true, nullptr},
        {256, 1, 0, false, "Too many cells in PGC (256)"},
        {256, 256, 0, false, "Too many programs in PGC (256)"},
        // A damaged source's command table: no reader takes it.
        {1, 1, 256, false, "PGC with 256 commands; players read at most 255"},
    };
    CAngleBlockList domain(nullptr);
    pgctest::IlvuRecipe recipe;
    CAngleBlock* pBlock = pgctest::AddBlock(domain, {recipe});
    CGrowArray<BYTE> one;
    one.Add(0);
    for (const Case& c : cases)
    {
        CPgc pgc(0, nullptr);
        for (int i = 0; i < c.nCells; ++i)
            pgc.AddCell(new CPgcCell(0, 0, 0, 0, pBlock, one, &pgc));
        for (int p = 0; p < c.nPrograms; ++p)
            pgc.AddProgram(BYTE(p));
        for (int k = 0; k < c.nCommands; ++k)
            (k % 2 ? pgc.m_postCommands : pgc.m_cellCommands).Add(pgctest::MakeCommand(0x71).data());
        std::vector<BYTE> out(pgc.GetIfoSize());
        kxtest::RecordingLog log;
        EXPECT_EQ(c.bOk, pgc.WriteIfo(log, out.data())) << c.nCells;
        if (c.pszError)
        {
            EXPECT_TRUE(log.Has('E', c.pszError)) << log.Dump();
        }
        else
        {
            EXPECT_EQ(255, out[3]);
        }
    }
}

// A damaged source's program map that goes back or past the cells is
// written in ascending order inside the cells, with a warning; a sound one
// as it is.
TEST(PgcWrite, AProgramMapOutOfOrderIsWrittenInOrder)
{
    struct Case
    {
        std::vector<BYTE> programs; // first cells, 0-based
        std::vector<BYTE> written;  // 1-based, as in the IFO
        bool bWarned;
    };
    // Three cells per case: {0, 2} is sound and written as it stands; {2, 1, 2} and {0, 0, 1} go
    // back or repeat and become 1, 2, 3; {1, 7} points past the cells and becomes 2, 3.
    const Case cases[] = {
        {{0, 2}, {1, 3}, false},
        {{2, 1, 2}, {1, 2, 3}, true},
        {{0, 0, 1}, {1, 2, 3}, true},
        {{1, 7}, {2, 3}, true},
    };
    CAngleBlockList domain(nullptr);
    pgctest::IlvuRecipe recipe;
    CAngleBlock* pBlock = pgctest::AddBlock(domain, {recipe});
    CGrowArray<BYTE> one;
    one.Add(0);
    for (const Case& c : cases)
    {
        CPgc pgc(0, nullptr);
        for (int i = 0; i < 3; ++i)
            pgc.AddCell(new CPgcCell(0, 0, 0, 0, pBlock, one, &pgc));
        for (BYTE p : c.programs)
            pgc.AddProgram(p);
        std::vector<BYTE> out(pgc.GetIfoSize());
        kxtest::RecordingLog log;
        ASSERT_TRUE(pgc.WriteIfo(log, out.data())) << log.Dump();
        const size_t nMap = GetBE16(&out[230]);
        // Compares the written map with the case's 1-based bytes.
        EXPECT_EQ(std::vector<BYTE>(out.begin() + long(nMap), out.begin() + long(nMap + c.written.size())), c.written);
        EXPECT_EQ(log.Has('W', "The program map of a PGC goes back or past its cells"), c.bWarned) << log.Dump();
    }
}

TEST(PgcCommands, EmptyAndMarks)
{
    CPgc pgc(0, nullptr);
    pgc.m_postCommands.Add(pgctest::MakeCommand(0x30).data());
    pgc.m_cellCommands.Add(pgctest::MakeCommand(0x20).data());
    // Clears the modified marks so the notice shows which groups it changed.
    pgc.ClearModified();
    pgc.Notify(nullptr, DVDNOTICE_CLEAR_COMMANDS, 0, 0);
    EXPECT_EQ(0u, pgc.GetCommandCount());
    // Only groups that held commands become modified; the pre group was already empty and stays
    // unmarked.
    EXPECT_TRUE(pgc.m_postCommands.IsModified());
    EXPECT_FALSE(pgc.m_preCommands.IsModified());
    // With no commands and no cells, only the 236 bytes of general information remain.
    EXPECT_EQ(236u, pgc.GetIfoSize());
    // The helper's reference names the post group by its group code and keeps index 4, though the
    // group is now empty.
    CDvdReference ref = pgctest::CommandAt(pgc.m_postCommands, 4);
    EXPECT_EQ(&pgc.m_postCommands, ref.pNode);
    EXPECT_EQ(PGC_GROUP_POST, ref.nField);
    EXPECT_EQ(4u, ref.nIndex);
}

TEST(PgcCopy, KeepsIdsAndMapsBlocks)
{
    CAngleBlockList domain(nullptr);
    pgctest::IlvuRecipe recipe;
    CAngleBlock* pBlock = pgctest::AddBlock(domain, {recipe});
    CAngleBlock* pOther = pgctest::AddBlock(domain, {recipe});
    CPgc pgc(1, nullptr);
    CGrowArray<BYTE> one;
    one.Add(0);
    pgc.AddCell(new CPgcCell(1, 1, 7, 1, pBlock, one, &pgc));
    pgc.AddProgram(0);
    pgc.m_cellCommands.Add(pgctest::MakeCommand(0x20, 9).data());
    pgc.m_nCategory = 0x83;

    CBlockMap map;
    // The map redirects entries that play pBlock to pOther in the copy.
    map.Add(CBlockMapEntry{pBlock, pOther});
    CPgc copy(pgc, &map, nullptr);
    EXPECT_EQ(pgc.GetId(), copy.GetId());
    EXPECT_EQ(pgc.GetCell(0)->GetId(), copy.GetCell(0)->GetId());
    EXPECT_EQ(pOther, copy.GetCell(0)->GetBlock());
    EXPECT_EQ(7, copy.GetCell(0)->m_nStillTime);
    EXPECT_EQ(0x83, copy.m_nCategory);
    EXPECT_EQ(1, copy.GetProgramCount());
    EXPECT_EQ(9, copy.m_cellCommands.GetCommand(0)[7]);
    // The copy's entries point back at the copy, not at the source chain.
    EXPECT_EQ(&copy, copy.GetCell(0)->GetParent());
}

TEST(PgcNotices, CollectHideAndClearMarks)
{
    CAngleBlockList domain(nullptr);
    pgctest::IlvuRecipe recipe;
    CAngleBlock* pBlock = pgctest::AddBlock(domain, {recipe});
    recipe.nCellId = 2;
    CAngleBlock* pOther = pgctest::AddBlock(domain, {recipe});
    CPgc pgc(0, nullptr);
    CGrowArray<BYTE> one;
    one.Add(0);
    // Three entries with still 5; the first and third play the same block.
    pgc.AddCell(new CPgcCell(0, 0, 5, 0, pBlock, one, &pgc));
    pgc.AddCell(new CPgcCell(0, 0, 5, 0, pOther, one, &pgc));
    pgc.AddCell(new CPgcCell(0, 0, 5, 0, pBlock, one, &pgc));

    CPgcCellArray cells;
    pgc.Notify(pBlock, DVDNOTICE_COLLECT_CELLS, reinterpret_cast<intptr_t>(&cells), 0);
    // Collecting twice into the same array does not add the cells again, so only entries 0 and 2
    // are in it.
    pgc.Notify(pBlock, DVDNOTICE_COLLECT_CELLS, reinterpret_cast<intptr_t>(&cells), 0);
    ASSERT_EQ(2, cells.GetSize());
    EXPECT_EQ(pgc.GetCell(0), cells[0]);
    EXPECT_EQ(pgc.GetCell(2), cells[1]);

    // Hiding a block clears the still time of every entry that plays it; entry 1 plays another
    // block and keeps 5.
    pgc.Notify(pBlock, DVDNOTICE_BLOCK_HIDDEN, 0, 0);
    EXPECT_EQ(0, pgc.GetCell(0)->m_nStillTime);
    EXPECT_EQ(5, pgc.GetCell(1)->m_nStillTime);
    EXPECT_EQ(0, pgc.GetCell(2)->m_nStillTime);

    pgc.SetFlags(pgc.GetFlags() | DVDFLAG_MARK);
    pgc.m_preCommands.SetFlags(DVDFLAG_MARK);
    pgc.GetCell(1)->SetFlags(DVDFLAG_MARK);
    // One notice clears the mark on the chain, its command groups and its entries.
    pgc.Notify(nullptr, DVDNOTICE_CLEAR_MARKS, 0, 0);
    EXPECT_EQ(0, pgc.GetFlags() & DVDFLAG_MARK);
    EXPECT_EQ(0, pgc.m_preCommands.GetFlags() & DVDFLAG_MARK);
    EXPECT_EQ(0, pgc.GetCell(1)->GetFlags() & DVDFLAG_MARK);
}

// Records every reference it is shown; reports the ones it is told to.
class RecordingValidator : public CDvdValidator
{
public:
    // Records every reference it is shown, then reports only when the node's kind is nReportKind.
    bool Check(const CDvdReference& reference, CDvdValidationMessages& messages) override
    {
        seen.push_back(reference);
        return reference.pNode && reference.pNode->GetKind() == nReportKind;
    }

    std::vector<CDvdReference> seen;
    uint8_t nReportKind = 0;
};

TEST(PgcValidate, VisitsTheNodesAndFieldsInOrder)
{
    CAngleBlockList domain(nullptr);
    pgctest::IlvuRecipe recipe;
    CAngleBlock* pBlock = pgctest::AddBlock(domain, {recipe});
    CPgc pgc(0, nullptr);
    CGrowArray<BYTE> one;
    one.Add(0);
    pgc.AddCell(new CPgcCell(0, 0, 0, 0, pBlock, one, &pgc));
    pgc.AddProgram(0);
    pgc.AddProgram(0);
    pgc.m_cellCommands.Add(pgctest::MakeCommand(0x20).data());

    RecordingValidator validator;
    CDvdValidationMessages messages;
    // With nReportKind left at 0, no reference reports and Validate returns false.
    EXPECT_FALSE(pgc.Validate(validator, messages));
    const std::vector<CDvdReference>& seen = validator.seen;
    // 73 references: the chain, the pre group, the cell group and its one command, the post group,
    // the block list, the entry and its ILVU; then 8 audio, 32 sub-picture, 5 link and playback
    // fields, 16 colours, 2 programs, the category and the user operations.
    ASSERT_EQ(size_t(1 + 1 + 2 + 1 + 1 + 1 + 1 + 8 + 32 + 5 + 16 + 2 + 2), seen.size());
    EXPECT_EQ(CDvdReference(&pgc, 0, 0), seen[0]);
    EXPECT_EQ(CDvdReference(&pgc.m_preCommands, 0, 0), seen[1]);
    EXPECT_EQ(CDvdReference(&pgc.m_cellCommands, 0, 0), seen[2]);
    EXPECT_EQ(CDvdReference(&pgc.m_cellCommands, PGC_GROUP_CELL, 0), seen[3]);
    EXPECT_EQ(CDvdReference(&pgc.m_postCommands, 0, 0), seen[4]);
    EXPECT_EQ(CDvdReference(&pgc.m_blockList, 0, 0), seen[5]);
    EXPECT_EQ(CDvdReference(pgc.GetCell(0), 0, 0), seen[6]);
    EXPECT_EQ(CDvdReference(pBlock->GetIlvu(0), 0, 0), seen[7]);
    // The field indices follow: audio at 8 to 15, sub-pictures at 16 to 47, next at 48, still time
    // at 51, playback mode at 52, colours at 53 to 68, programs at 69 and 70, category at 71 and
    // user operations at 72.
    EXPECT_EQ(CDvdReference(&pgc, PGCFIELD_AUDIO, 0), seen[8]);
    EXPECT_EQ(CDvdReference(&pgc, PGCFIELD_SUBPICTURE, 31), seen[47]);
    EXPECT_EQ(CDvdReference(&pgc, PGCFIELD_NEXT, 0), seen[48]);
    EXPECT_EQ(CDvdReference(&pgc, PGCFIELD_STILL_TIME, 0), seen[51]);
    EXPECT_EQ(CDvdReference(&pgc, PGCFIELD_PLAYBACK_MODE, 0), seen[52]);
    EXPECT_EQ(CDvdReference(&pgc, PGCFIELD_COLOUR, 15), seen[68]);
    EXPECT_EQ(CDvdReference(&pgc, PGCFIELD_PROGRAM, 1), seen[70]);
    EXPECT_EQ(CDvdReference(&pgc, PGCFIELD_CATEGORY, 0), seen[71]);
    EXPECT_EQ(CDvdReference(&pgc, PGCFIELD_UOPS, 0), seen[72]);

    // A report anywhere below makes the whole PGC report, and the walk goes on.
    validator.seen.clear();
    validator.nReportKind = DVDNODE_VOB_CELL;
    // The ILVU's report makes the whole chain report, and the walk still visits all 73 references.
    EXPECT_TRUE(pgc.Validate(validator, messages));
    EXPECT_EQ(73u, validator.seen.size());
}

// Builds the test's Link Cell command with the target IFO cell in byte 7.
pgctest::Command LinkCell(BYTE nCell)
{
    pgctest::Command c = {0x20, 0x07, 0, 0, 0, 0, 0, nCell};
    return c;
}

// Builds a goto command with its line in byte 7.
pgctest::Command GotoLine(BYTE nLine)
{
    pgctest::Command c = {0x00, 0x01, 0, 0, 0, 0, 0, nLine};
    return c;
}

TEST(PgcNotices, AngleCountChangeRelinksCells)
{
    // The link commands decode as the model's Link Cell.
    CNavCommand decoded = CNavCommand::FromBytes(DVDDOMAIN_ANY, LinkCell(3).data());
    ASSERT_EQ(NAV_LINK_CELL, decoded.GetInstruction().GetCode());

    CAngleBlockList domain(nullptr);
    pgctest::IlvuRecipe a1, a2, a3, plain;
    a2.nCellId = 2;
    a3.nCellId = 3;
    plain.nCellId = 4;
    CAngleBlock* pThree = pgctest::AddBlock(domain, {a1, a2, a3});
    CAngleBlock* pOne = pgctest::AddBlock(domain, {plain});
    CPgc pgc(0, nullptr);
    CGrowArray<BYTE> three;
    for (BYTE a = 0; a < 3; ++a)
        three.Add(a);
    CGrowArray<BYTE> one;
    one.Add(0);
    // Entry 0 covers IFO cells 1 to 3, one per angle, and entry 1 is IFO cell 4.
    pgc.AddCell(new CPgcCell(0, 0, 0, 0, pThree, three, &pgc));
    pgc.AddCell(new CPgcCell(0, 0, 0, 0, pOne, one, &pgc));
    for (BYTE n = 1; n <= 4; ++n)
        pgc.m_cellCommands.Add(LinkCell(n).data());
    pgc.ClearModified();

    // Notifies that the three-angle block now has one angle.
    pgc.Notify(pThree, DVDNOTICE_ANGLE_COUNT, 1, 0);
    // Link 1 stays; links 2 and 3 named the dropped angles and become 0; link 4 moves to 2 because
    // two IFO cells went.
    const BYTE expected[] = {1, 0, 0, 2};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], pgc.m_cellCommands.GetCommand(i)[7]) << i;
    EXPECT_EQ(1, pgc.GetCell(0)->GetAngleCount());
    EXPECT_EQ(2u, pgc.GetIfoCellCount());
    EXPECT_TRUE(pgc.GetCell(0)->IsModified());
    // Only the entry playing the changed block is marked modified.
    EXPECT_FALSE(pgc.GetCell(1)->IsModified());
}

TEST(PgcCommands, InsertAtRenumbersCellCommandsAndGotoLines)
{
    CAngleBlockList domain(nullptr);
    pgctest::IlvuRecipe recipe;
    CAngleBlock* pBlock = pgctest::AddBlock(domain, {recipe});
    CPgc pgc(0, nullptr);
    CGrowArray<BYTE> one;
    one.Add(0);
    for (BYTE n : {0, 1, 2})
        pgc.AddCell(new CPgcCell(0, 0, 0, n, pBlock, one, &pgc));
    pgc.m_cellCommands.Add(GotoLine(2).data());
    pgc.m_cellCommands.Add(LinkCell(1).data());
    pgc.m_preCommands.Add(GotoLine(1).data());

    const pgctest::Command inserted = GotoLine(1);
    // Inserting at 0 returns the new command's index.
    EXPECT_EQ(0u, pgc.m_cellCommands.InsertAt(0, inserted.data()));
    ASSERT_EQ(3u, pgc.m_cellCommands.GetCount());
    // Goto lines move by one because every later line moved down, the inserted goto included: 1
    // becomes 2 and 2 becomes 3.
    EXPECT_EQ(2, pgc.m_cellCommands.GetCommand(0)[7]); // the new goto 1 now names line 2
    EXPECT_EQ(3, pgc.m_cellCommands.GetCommand(1)[7]);
    EXPECT_EQ(1, pgc.m_cellCommands.GetCommand(2)[7]); // Link Cell is no line
    EXPECT_EQ(0, pgc.GetCell(0)->m_nCellCommand);
    // Entries naming cell commands 1 and 2 move to 2 and 3; 0, for no command, stays.
    EXPECT_EQ(2, pgc.GetCell(1)->m_nCellCommand);
    EXPECT_EQ(3, pgc.GetCell(2)->m_nCellCommand);
    // Another table leaves the cells alone.
    pgc.m_preCommands.InsertAt(5, LinkCell(9).data());
    EXPECT_EQ(2u, pgc.m_preCommands.GetCount());
    EXPECT_EQ(1, pgc.m_preCommands.GetCommand(0)[7]);
    EXPECT_EQ(2, pgc.GetCell(1)->m_nCellCommand);
}

TEST(PgcCells, InsertCellMovesReferencesProgramsAndBlocks)
{
    // Blank entries take their blocks from the title set's title domain.
    CVts vts(nullptr);
    CAngleBlockList& domain = vts.GetTitleDomain();
    pgctest::IlvuRecipe a, b;
    b.nCellId = 2;
    CAngleBlock* pA = pgctest::AddBlock(domain, {a});
    CAngleBlock* pB = pgctest::AddBlock(domain, {b});
    CPgc& pgc = *new CPgc(0, &vts.GetPgcTable());
    vts.GetPgcTable().AddPgc(&pgc);
    CGrowArray<BYTE> one;
    one.Add(0);
    pgc.AddCell(new CPgcCell(0, 0, 0, 0, pA, one, &pgc));
    pgc.AddCell(new CPgcCell(0, 0, 0, 0, pB, one, &pgc));
    pgc.AddProgram(0);
    pgc.AddProgram(1);
    for (BYTE n = 1; n <= 2; ++n)
        pgc.m_postCommands.Add(LinkCell(n).data());

    // A blank entry before entry 1: it takes a block just before B's.
    EXPECT_EQ(1u, pgc.InsertCell(1, true, nullptr));
    ASSERT_EQ(3u, pgc.GetCellCount());
    // The blank block is placed in the domain just before B, which moves to index 2.
    ASSERT_EQ(3u, domain.GetBlockCount());
    EXPECT_EQ(domain.GetBlock(1), pgc.GetCell(1)->GetBlock());
    EXPECT_TRUE(pgc.GetCell(1)->GetIlvu(0)->IsBlank());
    EXPECT_EQ(pB, domain.GetBlock(2));
    EXPECT_EQ(pB, pgc.GetCell(2)->GetBlock());
    EXPECT_EQ(1, pgc.m_postCommands.GetCommand(0)[7]);
    // Post links to IFO cell 2 move to 3; the link to 1 stays.
    EXPECT_EQ(3, pgc.m_postCommands.GetCommand(1)[7]);
    EXPECT_EQ(0, pgc.GetProgramStart(0));
    // Program 1 still starts at entry 1, now the blank, so the blank joins the program B started.
    EXPECT_EQ(1, pgc.GetProgramStart(1));

    // A given block after the last entry.
    EXPECT_EQ(3u, pgc.InsertCell(2, false, pA));
    EXPECT_EQ(pA, pgc.GetCell(3)->GetBlock());
    // The link to IFO cell 3 is before the new entry and keeps its number.
    EXPECT_EQ(3, pgc.m_postCommands.GetCommand(1)[7]);

    // A blank program adds a blank entry and its block at the end, starting program 2 at entry 4.
    EXPECT_EQ(2, pgc.AddBlankProgram());
    EXPECT_EQ(4, pgc.GetProgramStart(2));
    EXPECT_EQ(5u, pgc.GetCellCount());
    EXPECT_EQ(4u, domain.GetBlockCount());
}

TEST(PgcNotices, SplitBlockInsertsTheSecondPart)
{
    CAngleBlockList domain(nullptr);
    pgctest::IlvuRecipe a, second;
    second.nCellId = 2;
    CAngleBlock* pA = pgctest::AddBlock(domain, {a});
    CAngleBlock* pSecond = pgctest::AddBlock(domain, {second});
    CPgc pgc(0, nullptr);
    CGrowArray<BYTE> one;
    one.Add(0);
    pgc.m_cellCommands.Add(LinkCell(1).data());
    // The first entry has still 10 and cell command 1; both entries play pA.
    pgc.AddCell(new CPgcCell(0, 0, 10, 1, pA, one, &pgc));
    pgc.AddCell(new CPgcCell(0, 0, 0, 0, pA, one, &pgc));
    pgc.ClearModified();
    pgc.Notify(pA, DVDNOTICE_BLOCK_SPLIT, reinterpret_cast<intptr_t>(pSecond), 0);
    // Each entry that plays pA gets an entry that plays pSecond after it, making four.
    ASSERT_EQ(4u, pgc.GetCellCount());
    EXPECT_EQ(pA, pgc.GetCell(0)->GetBlock());
    EXPECT_EQ(pSecond, pgc.GetCell(1)->GetBlock());
    EXPECT_EQ(pA, pgc.GetCell(2)->GetBlock());
    EXPECT_EQ(pSecond, pgc.GetCell(3)->GetBlock());
    // The still and the command that came at the end of the split cell
    // come at the end of its second part.
    EXPECT_EQ(0, pgc.GetCell(0)->m_nCellCommand);
    EXPECT_EQ(0, pgc.GetCell(0)->m_nStillTime);
    EXPECT_TRUE(pgc.GetCell(0)->IsModified());
    EXPECT_EQ(1, pgc.GetCell(1)->m_nCellCommand);
    EXPECT_EQ(10, pgc.GetCell(1)->m_nStillTime);
    EXPECT_TRUE(pgc.GetCell(1)->IsModified());
    EXPECT_EQ(0, pgc.GetCell(2)->m_nCellCommand);
    EXPECT_EQ(0, pgc.GetCell(3)->m_nCellCommand);
    EXPECT_EQ(0, pgc.GetCell(2)->m_nStillTime);
}

TEST(PgcNotices, SplitAndAngleNoticesReportMovedCells)
{
    CAngleBlockList domain(nullptr);
    pgctest::IlvuRecipe a, b, c;
    b.nCellId = 2;
    c.nCellId = 3;
    CAngleBlock* pA = pgctest::AddBlock(domain, {a});
    CAngleBlock* pB = pgctest::AddBlock(domain, {b, c});
    CPgc pgc(0, nullptr);
    CGrowArray<BYTE> one;
    one.Add(0);
    CGrowArray<BYTE> two;
    two.Add(0);
    two.Add(1);
    pgc.AddCell(new CPgcCell(0, 0, 0, 0, pB, two, &pgc)); // entry 1
    pgc.AddCell(new CPgcCell(0, 0, 0, 0, pA, one, &pgc)); // entry 2
    pgc.AddCell(new CPgcCell(0, 0, 0, 0, pB, two, &pgc)); // entry 3
    pgc.AddCell(new CPgcCell(0, 0, 0, 0, pA, one, &pgc)); // entry 4

    // Split of B: each entry of the PGC learns that the IFO cells after
    // entry 1 move by one up to entry 3 (IFO cells 3 to 5), and after entry
    // 3 by two (IFO cell 6): links count the IFO cells of both angles.
    CReferenceCollector split(RETARGET_IFO_CELL);
    pgc.Notify(pB, DVDNOTICE_COLLECT_SPLIT_REFS, reinterpret_cast<intptr_t>(&split), 0);
    const CReferenceList* pListA = split.FindList(pA);
    ASSERT_NE(nullptr, pListA);
    ASSERT_EQ(4u, pListA->records.GetSize());
    EXPECT_EQ(3, pListA->records[0]->wFirst);
    EXPECT_EQ(5, pListA->records[0]->wLast);
    EXPECT_EQ(1, pListA->records[0]->nShift);
    EXPECT_EQ(6, pListA->records[1]->wFirst);
    EXPECT_EQ(6, pListA->records[1]->wLast);
    EXPECT_EQ(2, pListA->records[1]->nShift);
    ASSERT_NE(nullptr, split.FindList(pB));
    EXPECT_EQ(4u, split.FindList(pB)->records.GetSize());

    // B down to one angle: only the cells playing other blocks report.
    CReferenceCollector angles(RETARGET_IFO_CELL);
    pgc.Notify(pB, DVDNOTICE_COLLECT_ANGLE_REFS, 1, reinterpret_cast<intptr_t>(&angles));
    // B's own entries keep their IFO cell positions until the first of them, so B gets no list.
    EXPECT_EQ(nullptr, angles.FindList(pB));
    ASSERT_NE(nullptr, angles.FindList(pA));
    ASSERT_EQ(4u, angles.FindList(pA)->records.GetSize());
    // Each range starts as far below its cells as it moves: on the IFO cell
    // entry 1 loses (2), then on cells 4 (vacated by the first range) and 5
    // (lost by entry 3), which the first range leaves out.
    EXPECT_EQ(2, angles.FindList(pA)->records[0]->wFirst);
    EXPECT_EQ(4, angles.FindList(pA)->records[0]->wLast);
    EXPECT_EQ(-1, angles.FindList(pA)->records[0]->nShift);
    EXPECT_EQ(4, angles.FindList(pA)->records[1]->wFirst);
    EXPECT_EQ(6, angles.FindList(pA)->records[1]->wLast);
    EXPECT_EQ(-2, angles.FindList(pA)->records[1]->nShift);

    // No change of the angle count: nothing moves.
    CReferenceCollector same(RETARGET_IFO_CELL);
    pgc.Notify(pB, DVDNOTICE_COLLECT_ANGLE_REFS, 2, reinterpret_cast<intptr_t>(&same));
    // Without a change of angle count, no list is made at all.
    EXPECT_EQ(0u, same.GetListCount());
}

TEST(PgcDomain, FirstPlayPlaysTheVmgMenuDomain)
{
    CVmg vmg(nullptr);
    BYTE attributes[STREAM_BLOCK_SIZE] = {};
    attributes[0] = 0x5D; // MPEG-2, 625/50
    ASSERT_TRUE(vmg.GetMenuDomain().GetStreams().ReadIfo(attributes, true));
    // Id 1 under the VMG gives the First Play chain, which plays the VMG menu domain.
    CPgc firstPlay(1, &vmg);
    EXPECT_EQ(&vmg.GetMenuDomain(), firstPlay.GetDomain());
    EXPECT_EQ(DVDDOMAIN_FIRST_PLAY, firstPlay.GetDomainCode());
    // Without cells the playback time is zero at the domain's frame rate.
    EXPECT_EQ(DVDTIME_RATE_25, firstPlay.GetPlaybackTime().frames);
}

TEST(PgcDomain, MenuPgcsPlayTheMenuDomainOfTheirOwner)
{
    CVmg vmg(nullptr);
    // A language unit's chain plays the menu domain of the VMG or title set that holds it; the
    // title set's table plays its title domain.
    EXPECT_EQ(&vmg.GetMenuDomain(), vmg.GetLanguageUnits().AddUnit()->GetDomain());
    CVts vts(nullptr);
    EXPECT_EQ(&vts.GetMenuDomain(), vts.GetLanguageUnits().AddUnit()->GetDomain());
    EXPECT_EQ(&vts.GetTitleDomain(), vts.GetPgcTable().GetDomain());
    // The units of a copy play the copy's menus.
    CVts copy(vts, nullptr);
    EXPECT_EQ(&copy.GetMenuDomain(), copy.GetLanguageUnits().GetUnit(0)->GetDomain());
    // A unit outside a VMG or title set has no domain.
    CLanguageUnits loose(nullptr);
    EXPECT_EQ(nullptr, loose.AddUnit()->GetDomain());
    // The domain is the owner's, never that of the blocks the cells play.
    CAngleBlockList blocks(nullptr);
    CGrowArray<BYTE> one;
    one.Add(0);
    // Neither a chain without a table nor one in a loose unit gains a domain from the blocks its
    // cells play.
    for (CPgcTable* pTable : {static_cast<CPgcTable*>(nullptr), static_cast<CPgcTable*>(loose.GetUnit(0))})
    {
        CPgc pgc(0, pTable);
        pgc.AddCell(new CPgcCell(0, 0, 0, 0, pgctest::AddBlock(blocks, {pgctest::IlvuRecipe()}), one, &pgc));
        EXPECT_EQ(nullptr, pgc.GetDomain());
    }
    CPgc title(0, &vts.GetPgcTable());
    title.AddCell(new CPgcCell(0, 0, 0, 0, pgctest::AddBlock(blocks, {pgctest::IlvuRecipe()}), one, &title));
    EXPECT_EQ(&vts.GetTitleDomain(), title.GetDomain());
}

TEST(PgcNotices, SeparatedAnglesGiveEachEntryItsBlock)
{
    CAngleBlockList domain(nullptr);
    pgctest::IlvuRecipe a1, a2, p1, p2;
    a2.nCellId = 2;
    p1.nCellId = 3;
    p2.nCellId = 4;
    CAngleBlock* pAngles = pgctest::AddBlock(domain, {a1, a2});
    CAngleBlock* pFirst = pgctest::AddBlock(domain, {p1});
    CAngleBlock* pSecond = pgctest::AddBlock(domain, {p2});
    CPgc pgc(0, nullptr);
    CGrowArray<BYTE> both;
    both.Add(0);
    both.Add(1);
    CGrowArray<BYTE> second;
    second.Add(1);
    // Entry 0 plays both angles, entry 1 only angle 1.
    pgc.AddCell(new CPgcCell(0, 0, 0, 0, pAngles, both, &pgc));
    pgc.AddCell(new CPgcCell(0, 0, 0, 0, pAngles, second, &pgc));
    CGrowArray<CAngleBlock*> blocks;
    blocks.Add(pFirst);
    blocks.Add(pSecond);
    // Hands over the new blocks in angle order: pFirst for angle 0, pSecond for angle 1.
    pgc.Notify(pAngles, DVDNOTICE_ANGLES_SEPARATED, reinterpret_cast<intptr_t>(&blocks), 0);
    EXPECT_EQ(pFirst, pgc.GetCell(0)->GetBlock());
    // An entry that played both angles takes the first angle's block and then plays one angle.
    EXPECT_EQ(1, pgc.GetCell(0)->GetAngleCount());
    EXPECT_EQ(pSecond, pgc.GetCell(1)->GetBlock());
    // The entry that played angle 1 takes that angle's block, where it plays angle 0, the only
    // one.
    EXPECT_EQ(0, pgc.GetCell(1)->GetAngle(0));
}

// The VMG menu of ntscmenu has buttons that link to titles; its titles have
// none.
TEST(PgcButtons, MenuPgcsHaveNavigatingButtonsTitlesNone)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    CDvd dvd;
    kxtest::RecordingLog log;
    ASSERT_TRUE(dvd.Read(log, kxtest::FixturePath("ntscmenu", "VIDEO_TS").c_str(), nullptr)) << log.Dump();
    const CLanguageUnits& units = dvd.GetVmg().GetLanguageUnits();
    ASSERT_GT(units.GetUnitCount(), 0u);
    bool menuButtons = false;
    for (uint32_t i = 0; i < units.GetUnit(0)->GetPgcCount(); ++i)
    {
        const CPgc* pgc = units.GetUnit(0)->GetPgc(i);
        // Only chains with buttons are checked; each must also have navigating buttons and at
        // least one cell with buttons.
        if (!pgc->HasButtons())
            continue;
        menuButtons = true;
        EXPECT_TRUE(pgc->HasNavigatingButtons());
        bool cellButtons = false;
        for (uint32_t c = 0; c < pgc->GetCellCount(); ++c)
            cellButtons = cellButtons || pgc->GetCell(c)->HasButtons();
        EXPECT_TRUE(cellButtons);
    }
    // At least one menu chain must have had buttons, so the loop checked something.
    EXPECT_TRUE(menuButtons);
    const CPgcTable& titles = dvd.GetVts(0)->GetPgcTable();
    for (uint32_t i = 0; i < titles.GetPgcCount(); ++i)
    {
        // No title chain of the first title set has any buttons.
        EXPECT_FALSE(titles.GetPgc(i)->HasButtons()) << i;
        EXPECT_FALSE(titles.GetPgc(i)->HasNavigatingButtons()) << i;
    }
}

} // namespace

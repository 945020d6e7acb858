/*
 * Tests that PGC records, their command tables and cell lists, whole PGC tables and language units
 * survive a store and load unchanged, that older record versions load with the defaults they lack,
 * and that cut, damaged, newer or oversized records are refused with a logged message. IlvuDomain
 * builds a three-block domain whose block index every store and load in a test must share, because
 * loaded cells are compared to the source's blocks by pointer. FillPgc and Table build sources,
 * ExpectSamePgc compares every field, and OldPgc writes older layouts byte by byte so each version
 * branch of the loader is reached directly.
 */
#include "DVD/source/AngleBlock.h"
#include "DVD/source/Menu.h"
#include "DVD/source/PGC.h"
#include "DVD/source/PgcTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "DVD/source/VobCell.h"
#include "tests/support/PgcTestSupport.h"
#include "tests/support/RecordTestSupport.h"
#include "tests/support/TestSinks.h"

using kxtest::RecordBytes;

namespace
{

using pgctest::Command;
using pgctest::MakeCommand;

CVobCell* MakeIlvu(WORD vobId, BYTE cellId)
{
    return pgctest::MakeBareIlvu(vobId, cellId);
}

// A domain of three blocks, the second with two angles.
struct IlvuDomain
{
    // Blocks are created in order 0, 1, 2. The second AddCell returns the block it made, and a
    // cell of VOB 2 is parented to that block and added as its second angle. GetBlocks then fills
    // the index, so blocks[1] is the two-angle block that OldPgc's entries (block number 1) and
    // FillPgc's second cell use.
    IlvuDomain()
    {
        domain.AddCell(MakeIlvu(1, 1), nullptr);
        CAngleBlock* second = domain.AddCell(MakeIlvu(1, 2), nullptr);
        CVobCell* angle = MakeIlvu(2, 2);
        angle->SetParent(second);
        EXPECT_TRUE(second->AddCell(angle, nullptr));
        domain.AddCell(MakeIlvu(1, 3), nullptr);
        domain.GetBlocks(blocks);
    }
    // blocks is filled once from this list in the constructor; tests pass it to both Store and
    // Load.
    CAngleBlockList domain{nullptr};
    CBlockIndex blocks;
};

// Fills every field of a PGC with values of its own, playing the domain.
void FillPgc(CPgc& pgc, const IlvuDomain& d, BYTE seed)
{
    // Most values depend on seed, so PGCs filled with seeds 1 and 2 differ and a swapped or
    // dropped field shows in ExpectSamePgc. For seed 1 the category is 0x81, the parental mask
    // 0x0102 and the UOP mask 0x01020301.
    pgc.m_nCategory = BYTE(0x80 | seed);
    pgc.m_wParentalMask = WORD(0x0102 * seed);
    pgc.m_uops.SetMask(0x01020300u + seed);
    // Masking with 7 keeps each stream number within 0..7 whatever the seed; the enable flag
    // alternates by index.
    for (int i = 0; i < PGC_AUDIO_CONTROLS; ++i)
        pgc.m_audio[i] = {BYTE((i + seed) & 7), BYTE(i & 1)};
    for (int i = 0; i < PGC_SUBPICTURE_CONTROLS; ++i)
        pgc.m_subpictures[i] = {{BYTE(i), BYTE(i + 1), BYTE(i + 2), BYTE(seed)}, BYTE((i + 1) & 1)};
    pgc.m_wNextPgc = 2;
    pgc.m_wPrevPgc = 3;
    pgc.m_wGoUpPgc = 4;
    pgc.m_nPlaybackMode = 0x81;
    pgc.m_nStillTime = seed;
    for (int i = 0; i < PGC_COLOURS; ++i)
        for (int k = 0; k < 4; ++k)
            pgc.m_colours.colours[i][k] = BYTE(i * 4 + k + seed);
    // The tables get 1, 2 and 1 commands, so loading one table's record into another changes a
    // count.
    pgc.m_preCommands.Add(MakeCommand(0x30, seed).data());
    pgc.m_postCommands.Add(MakeCommand(0x20, seed).data());
    pgc.m_postCommands.Add(MakeCommand(0x21, seed).data());
    pgc.m_cellCommands.Add(MakeCommand(0x22, seed).data());
    // Angle lists: the first cell plays angle 0 of the one-angle block 2, the second plays block
    // 1's angles as 1 then 0, so an order lost in the record would show.
    CGrowArray<BYTE> one;
    one.Add(0);
    CGrowArray<BYTE> two;
    two.Add(1);
    two.Add(0);
    pgc.AddCell(new CPgcCell(1, 0, 5, 1, d.blocks[2], one, &pgc));
    pgc.AddCell(new CPgcCell(0, 1, 0, 0, d.blocks[1], two, &pgc));
    // A nonzero exception mask makes the cell list store as version 5 rather than 4, as
    // AnglesDisagreeingAboutSeamlessPlaybackAreKept checks.
    pgc.GetCell(1)->m_wSeamlessExceptions = 0x0002;
    // Programs start at cells 0 and 1, one cell each.
    pgc.AddProgram(0);
    pgc.AddProgram(1);
}

void ExpectSameCommands(const CPgcCommands& a, const CPgcCommands& b)
{
    // An ASSERT here returns only from this helper, so the caller goes on to compare the remaining
    // tables.
    ASSERT_EQ(a.GetCount(), b.GetCount());
    EXPECT_EQ(a.GetFlags(), b.GetFlags());
    for (uint32_t i = 0; i < a.GetCount(); ++i)
    {
        EXPECT_EQ(0, memcmp(a.GetCommand(i), b.GetCommand(i), PGC_COMMAND_SIZE));
        EXPECT_EQ(a.GetMark(i), b.GetMark(i));
    }
}

// Cells are compared by block pointer, so both PGCs must refer to blocks of the same index;
// m_nMenu comes from the constructor, not FillPgc.
void ExpectSamePgc(const CPgc& a, const CPgc& b)
{
    EXPECT_EQ(a.GetFlags(), b.GetFlags());
    EXPECT_EQ(a.m_nMenu, b.m_nMenu);
    EXPECT_EQ(a.m_nCategory, b.m_nCategory);
    EXPECT_EQ(a.m_wParentalMask, b.m_wParentalMask);
    EXPECT_EQ(a.m_uops.GetMask(), b.m_uops.GetMask());
    for (int i = 0; i < PGC_AUDIO_CONTROLS; ++i)
    {
        EXPECT_EQ(a.m_audio[i].nStream, b.m_audio[i].nStream);
        EXPECT_EQ(a.m_audio[i].bEnabled, b.m_audio[i].bEnabled);
    }
    for (int i = 0; i < PGC_SUBPICTURE_CONTROLS; ++i)
    {
        EXPECT_EQ(0, memcmp(a.m_subpictures[i].nStreams, b.m_subpictures[i].nStreams, 4));
        EXPECT_EQ(a.m_subpictures[i].bEnabled, b.m_subpictures[i].bEnabled);
    }
    EXPECT_EQ(a.m_wNextPgc, b.m_wNextPgc);
    EXPECT_EQ(a.m_wPrevPgc, b.m_wPrevPgc);
    EXPECT_EQ(a.m_wGoUpPgc, b.m_wGoUpPgc);
    EXPECT_EQ(a.m_nPlaybackMode, b.m_nPlaybackMode);
    EXPECT_EQ(a.m_nStillTime, b.m_nStillTime);
    EXPECT_EQ(0, memcmp(a.m_colours.colours, b.m_colours.colours, sizeof(a.m_colours.colours)));
    ExpectSameCommands(a.m_preCommands, b.m_preCommands);
    ExpectSameCommands(a.m_postCommands, b.m_postCommands);
    ExpectSameCommands(a.m_cellCommands, b.m_cellCommands);
    EXPECT_EQ(a.m_blockList.GetFlags(), b.m_blockList.GetFlags());
    ASSERT_EQ(a.GetCellCount(), b.GetCellCount());
    for (uint32_t i = 0; i < a.GetCellCount(); ++i)
    {
        const CPgcCell* ca = a.GetCell(i);
        const CPgcCell* cb = b.GetCell(i);
        EXPECT_EQ(ca->GetBlock(), cb->GetBlock());
        EXPECT_EQ(ca->m_bRestricted, cb->m_bRestricted);
        EXPECT_EQ(ca->m_nStillTime, cb->m_nStillTime);
        EXPECT_EQ(ca->m_bSeamless, cb->m_bSeamless);
        EXPECT_EQ(ca->m_wSeamlessExceptions, cb->m_wSeamlessExceptions);
        EXPECT_EQ(ca->m_nCellCommand, cb->m_nCellCommand);
        ASSERT_EQ(ca->GetAngleCount(), cb->GetAngleCount());
        for (int k = 0; k < ca->GetAngleCount(); ++k)
            EXPECT_EQ(ca->GetAngle(k), cb->GetAngle(k));
    }
    ASSERT_EQ(a.GetProgramCount(), b.GetProgramCount());
    for (int i = 0; i < a.GetProgramCount(); ++i)
        EXPECT_EQ(a.GetProgramStart(i), b.GetProgramStart(i));
}

// EXPECT rather than ASSERT, since gtest's ASSERT cannot return from a function with a value; a
// failed store still returns what was written, with the log attached.
std::vector<uint8_t> StoreTable(const CPgcTable& table, const IlvuDomain& d)
{
    kxtest::MemoryProjectWriter writer;
    kxtest::RecordingLog log;
    EXPECT_TRUE(table.Store(writer, log, d.blocks)) << log.Dump();
    return writer.bytes;
}

// A table of two filled PGCs, its flags and the PGCs' own varied.
struct Table
{
    // Each PGC is created with the table as parent before it is added. PGC flags become 0x18 and
    // 0x28 (0x08 with the seed shifted into the high nibble) and the table's 0x48, so flags at
    // both levels differ.
    explicit Table(const IlvuDomain& d)
    {
        for (BYTE seed = 1; seed <= 2; ++seed)
        {
            CPgc* pgc = new CPgc(1, &table);
            table.AddPgc(pgc);
            FillPgc(*pgc, d, seed);
            pgc->SetFlags(BYTE(0x08 | (seed << 4)));
        }
        table.SetFlags(0x48);
    }
    CPgcTable table{1, nullptr};
};

// Beyond field equality this checks that the reader consumed every byte, that progress reached the
// end and that each loaded PGC's parent is the loaded table.
TEST(PgcRecord, TableRoundTripsFieldByField)
{
    IlvuDomain d;
    Table source(d);
    const std::vector<uint8_t> bytes = StoreTable(source.table, d);

    // Built with 0, so the check below that GetMenuFlag is 1 shows the flag comes from the record.
    CPgcTable loaded(0, nullptr);
    kxtest::MemoryProjectReader reader(bytes);
    kxtest::RecordingLog log;
    kxtest::RecordingProgress progress;
    ASSERT_TRUE(loaded.Load(reader, log, d.blocks, &progress)) << log.Dump();
    EXPECT_EQ(reader.GetTransferred(), bytes.size());
    EXPECT_EQ(progress.position, bytes.size());
    EXPECT_EQ(loaded.GetFlags(), source.table.GetFlags());
    EXPECT_EQ(loaded.GetMenuFlag(), 1);
    ASSERT_EQ(loaded.GetPgcCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded.GetPgc(i)->GetParent(), &loaded);
        ExpectSamePgc(*source.table.GetPgc(i), *loaded.GetPgc(i));
    }
    // Stored again, the loaded table gives the same bytes.
    EXPECT_EQ(StoreTable(loaded, d), bytes);
}

// The pre-existing command is replaced, not appended to: the count after Load is 2.
TEST(PgcRecord, CommandMarksSurviveTheRecord)
{
    CPgc pgc(0, nullptr);
    pgc.m_preCommands.Add(MakeCommand(0x30).data());
    RecordBytes record;
    // Table layout: version 2, flags 0x02, a 16-bit count, then per command its 8 bytes followed
    // by a mark byte.
    record.U8(2).U8(0x02).U16(2);
    const Command c1 = MakeCommand(0x30, 1), c2 = MakeCommand(0x31, 2);
    record.Raw({c1.begin(), c1.end()}).U8(1).Raw({c2.begin(), c2.end()}).U8(0);
    auto reader = kxtest::ReaderOf(record);
    kxtest::RecordingLog log;
    ASSERT_TRUE(pgc.m_preCommands.Load(reader, log));
    ASSERT_EQ(pgc.m_preCommands.GetCount(), 2u);
    EXPECT_EQ(pgc.m_preCommands.GetMark(0), 1);
    EXPECT_EQ(pgc.m_preCommands.GetMark(1), 0);
    EXPECT_EQ(pgc.m_preCommands.GetFlags(), 0x02);
    EXPECT_EQ(0, memcmp(pgc.m_preCommands.GetCommand(1), c2.data(), 8));

    kxtest::MemoryProjectWriter writer;
    ASSERT_TRUE(pgc.m_preCommands.Store(writer));
    // Storing gives the input bytes back, so Store writes version 2 with marks and keeps the
    // flags.
    EXPECT_EQ(writer.bytes, record.bytes);
}

TEST(PgcRecord, CommandTableVersionsAndCounts)
{
    struct Case
    {
        uint8_t version;
        uint32_t count;
        bool loads;
    };
    // Version 1 entries carry no mark byte, and their marks load as 0.
    const Case cases[] = {
        {1, 3, true},    // no mark bytes
        {2, 128, true},  // the most a table holds
        {2, 129, false}, // one more is refused
        {3, 0, false},   // a newer record
    };
    for (const Case& c : cases)
    {
        // Trace key is version times 1000 plus count, e.g. 2129 for version 2 with 129 commands.
        SCOPED_TRACE(int(c.version) * 1000 + int(c.count));
        RecordBytes record;
        record.U8(c.version).U8(0).U16(c.count);
        for (uint32_t i = 0; i < c.count; ++i)
        {
            // Each command is 0x30, six zero bytes and the low byte of its index: 8 bytes, plus a
            // mark of 1 from version 2 on.
            record.U8(0x30).Fill(6).U8(i & 0xFF);
            if (c.version >= 2)
                record.U8(1);
        }
        CPgc pgc(0, nullptr);
        auto reader = kxtest::ReaderOf(record);
        kxtest::RecordingLog log;
        EXPECT_EQ(pgc.m_postCommands.Load(reader, log), c.loads);
        if (c.loads)
        {
            EXPECT_EQ(pgc.m_postCommands.GetCount(), c.count);
            EXPECT_EQ(reader.GetTransferred(), record.Size());
            if (c.count > 0)
            {
                EXPECT_EQ(pgc.m_postCommands.GetMark(c.count - 1), c.version >= 2 ? 1 : 0);
            }
        }
        else
        {
            // A refusal logs exactly one error line and nothing else.
            EXPECT_EQ(log.lines, std::vector<std::string>{"E:Unexpected archive content"});
        }
    }
}

// The PGC record as the older versions wrote it, with cell entries in a
// cell list of the given version, all in one program.
RecordBytes OldPgc(uint8_t version, BYTE menu, BYTE category, uint8_t cellVersion, uint32_t angles, uint16_t cells = 1)
{
    // Fields are written in the loader's order, so each version test below drives one branch: the
    // header with menu and category, stream controls, links, the optional still time, a 64-byte
    // block, command tables, the cell list, then the program list.
    RecordBytes record;
    record.U8(version).U8(0).U8(25).U8(menu).U8(category).U16(0x0004).U32(0x10);
    // From version 2 the full audio and subpicture control arrays follow, each entry ending in its
    // enable byte; older records instead give a 16-bit count and only the listed streams.
    if (version >= 2)
    {
        for (int i = 0; i < PGC_AUDIO_CONTROLS; ++i)
            record.U8(i).U8(i == 0);
        for (int i = 0; i < PGC_SUBPICTURE_CONTROLS; ++i)
            record.U8(i).U8(1).U8(2).U8(3).U8(i == 1);
    }
    else
    {
        record.U16(2).U8(3).U8(4);
        record.U16(1).U8(5).U8(6).U8(7).U8(8);
    }
    record.U16(1).U16(2).U16(3).U8(0);
    // The still-time byte exists from version 4 on; tests expect 7 then, and 0 for older records.
    if (version >= 4)
        record.U8(7);
    record.Fill(64, 0x11);
    // Cell commands start at version 3, so older records carry only pre- and post-command tables,
    // each a version 1 table of one command ending in t + 1.
    const int tables = version >= 3 ? 3 : 2;
    for (int t = 0; t < tables; ++t)
        record.U8(1).U8(0).U16(1).U8(0x20).Fill(6).U8(t + 1);
    // Entry sizes by cell list version: three bytes, a fourth from version 4, the 16-bit block
    // number 1, from version 3 an angle count with alternating 0/1 angle bytes, and from version 5
    // a 16-bit exception mask of 0xFFFF.
    record.U8(cellVersion).U8(0).U16(cells);
    for (uint16_t c = 0; c < cells; ++c)
    {
        record.U8(0).U8(0).U8(0);
        if (cellVersion >= 4)
            record.U8(1);
        record.U16(1);
        if (cellVersion >= 3)
        {
            record.U8(angles);
            for (uint32_t a = 0; a < angles; ++a)
                record.U8(a % 2);
        }
        if (cellVersion >= 5)
            record.U16(0xFFFF);
    }
    // One program, starting at cell 0.
    record.U16(1).U8(0);
    return record;
}

// Loads a record into pgc, which must take it to its last byte.
void LoadWholeRecord(CPgc& pgc, const RecordBytes& record, const IlvuDomain& d)
{
    // The ASSERT ends only this helper; callers wrap it in ASSERT_NO_FATAL_FAILURE so the test
    // stops as well.
    auto reader = kxtest::ReaderOf(record);
    kxtest::RecordingLog log;
    ASSERT_TRUE(pgc.Load(reader, log, d.blocks, nullptr)) << log.Dump();
    EXPECT_EQ(reader.GetTransferred(), record.Size());
}

TEST(PgcRecord, OlderPgcVersionsLoad)
{
    IlvuDomain d;
    struct Case
    {
        uint8_t version;
        BYTE menu;
        BYTE category;
        BYTE loadedCategory;
    };
    // Only version 4 with a menu PGC changes the category: 0x03 loads as 0x83, while category 0,
    // menu 0 or version 5 keep the stored byte.
    const Case cases[] = {
        {4, 1, 0x03, 0x83}, // a menu PGC of a menu type gets the entry bit
        {4, 1, 0x00, 0x00},
        {4, 0, 0x03, 0x03}, // not a menu PGC
        {5, 1, 0x03, 0x03}, // the current version keeps what it stored
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.version) * 1000 + c.category);
        const RecordBytes record = OldPgc(c.version, c.menu, c.category, 4, 2);
        CPgc pgc(1, nullptr);
        ASSERT_NO_FATAL_FAILURE(LoadWholeRecord(pgc, record, d));
        EXPECT_EQ(pgc.m_nCategory, c.loadedCategory);
        EXPECT_EQ(pgc.m_nStillTime, 7);
    }
}

TEST(PgcRecord, Version2HasNoCellCommandsAndNoStillTime)
{
    IlvuDomain d;
    // Version 2 with a version 2 cell list and no angles; the cell commands and still time set
    // beforehand must not survive the load.
    const RecordBytes record = OldPgc(2, 1, 0x02, 2, 0);
    CPgc pgc(1, nullptr);
    pgc.m_cellCommands.Add(MakeCommand(0x20).data());
    pgc.m_nStillTime = 9;
    ASSERT_NO_FATAL_FAILURE(LoadWholeRecord(pgc, record, d));
    EXPECT_EQ(pgc.m_cellCommands.GetCount(), 0u);
    EXPECT_EQ(pgc.m_preCommands.GetCount(), 1u);
    EXPECT_EQ(pgc.m_nStillTime, 0);
    // Category 0x02 of a menu PGC loads as 0x82, as in the version 4 case.
    EXPECT_EQ(pgc.m_nCategory, 0x82);
    // A cell list before angles plays every angle of its block, seamless.
    ASSERT_EQ(pgc.GetCellCount(), 1u);
    EXPECT_EQ(pgc.GetCell(0)->GetBlock(), d.blocks[1]);
    EXPECT_EQ(pgc.GetCell(0)->GetAngleCount(), 2);
    EXPECT_EQ(pgc.GetCell(0)->m_bSeamless, 1);
}

TEST(PgcRecord, OldCellListsOfMoreCellsThanProgramsLoadAtTheEndOfTheStream)
{
    // Entries before angle counts are five bytes: four cells in one program,
    // with nothing after the record, are the whole of a valid older file.
    for (uint8_t cellVersion : {1, 2})
    {
        SCOPED_TRACE(int(cellVersion));
        IlvuDomain d;
        // Four five-byte entries followed by the three-byte program list end the stream exactly;
        // each entry names block 1 and gets both its angles.
        const RecordBytes record = OldPgc(2, 1, 0x02, cellVersion, 0, 4);
        CPgc pgc(1, nullptr);
        ASSERT_NO_FATAL_FAILURE(LoadWholeRecord(pgc, record, d));
        ASSERT_EQ(pgc.GetCellCount(), 4u);
        for (uint32_t c = 0; c < 4; ++c)
        {
            EXPECT_EQ(pgc.GetCell(c)->GetBlock(), d.blocks[1]);
            EXPECT_EQ(pgc.GetCell(c)->GetAngleCount(), 2);
        }
    }
}

TEST(PgcRecord, Version1KeepsOnlyTheEnabledControls)
{
    IlvuDomain d;
    // Version 1 lists audio streams 3 and 4 and one subpicture entry of streams 5 to 8; they fill
    // the first slots as enabled and the rest stay disabled.
    const RecordBytes record = OldPgc(1, 0, 0, 3, 1);
    CPgc pgc(0, nullptr);
    ASSERT_NO_FATAL_FAILURE(LoadWholeRecord(pgc, record, d));
    EXPECT_EQ(pgc.m_audio[0].nStream, 3);
    EXPECT_EQ(pgc.m_audio[1].nStream, 4);
    EXPECT_EQ(pgc.m_audio[1].bEnabled, 1);
    EXPECT_EQ(pgc.m_audio[2].bEnabled, 0);
    EXPECT_EQ(pgc.m_subpictures[0].nStreams[3], 8);
    EXPECT_EQ(pgc.m_subpictures[0].bEnabled, 1);
    EXPECT_EQ(pgc.m_subpictures[1].bEnabled, 0);
}

TEST(PgcRecord, RefusedPgcRecords)
{
    IlvuDomain d;
    struct Case
    {
        const char* name;
        RecordBytes record;
    };
    RecordBytes tooManyAudio;
    // Version 1 with an audio count of 9, followed by 200 spare bytes, so the refusal comes from
    // the count itself and not from running out of stream.
    tooManyAudio.U8(1).U8(0).U8(25).U8(0).U8(0).U16(0).U32(0).U16(9).Fill(200);
    RecordBytes blockOutside = OldPgc(5, 0, 0, 4, 1);
    blockOutside.bytes[blockOutside.Size() - 7] = 3; // block number 3 of 3 blocks
    // The two version cases start as valid version 5 records and get their first byte patched in
    // the loop; ten angles is refused where nine load, and cell list version 6 is newer than any
    // known.
    const Case cases[] = {
        {"version 6", OldPgc(5, 0, 0, 4, 1)},   {"version 0", OldPgc(5, 0, 0, 4, 1)},
        {"ten angles", OldPgc(5, 0, 0, 4, 10)}, {"cell list version 6", OldPgc(5, 0, 0, 6, 1)},
        {"nine audio streams", tooManyAudio},   {"block outside the domain", blockOutside},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordBytes record = c.record;
        if (std::string(c.name) == "version 6")
            record.bytes[0] = 6;
        if (std::string(c.name) == "version 0")
            record.bytes[0] = 0;
        CPgc pgc(0, nullptr);
        auto reader = kxtest::ReaderOf(record);
        kxtest::RecordingLog log;
        EXPECT_FALSE(pgc.Load(reader, log, d.blocks, nullptr));
        // Has is used because a refused PGC may log more than the one error line.
        EXPECT_TRUE(log.Has('E', "Unexpected archive content")) << log.Dump();
    }
}

// A read replaces what was there: a record refused at its version byte
// leaves an empty chain or command table, not the one it was to replace.
TEST(PgcRecord, ARefusedRecordLeavesNothingOfWhatWasThere)
{
    IlvuDomain d;
    CPgc pgc(1, nullptr);
    FillPgc(pgc, d, 3);
    // Cleared so that the values checked below can only come from the failed load resetting them.
    pgc.ClearModified();
    RecordBytes newer = OldPgc(5, 0, 0, 4, 1);
    newer.bytes[0] = 6;
    auto reader = kxtest::ReaderOf(newer);
    kxtest::RecordingLog log;
    EXPECT_FALSE(pgc.Load(reader, log, d.blocks, nullptr));
    EXPECT_TRUE(log.Has('E', "Unexpected archive content")) << log.Dump();
    EXPECT_EQ(pgc.GetCellCount(), 0u);
    EXPECT_EQ(pgc.GetProgramCount(), 0);
    EXPECT_EQ(pgc.m_nCategory, 0);
    EXPECT_EQ(pgc.m_uops.GetMask(), 0u);
    EXPECT_EQ(pgc.m_preCommands.GetCount() + pgc.m_postCommands.GetCount() + pgc.m_cellCommands.GetCount(), 0u);

    CPgc holder(0, nullptr);
    holder.m_postCommands.Add(MakeCommand(0x30).data());
    // With the flag cleared first, IsModified afterwards shows the refused load emptied the table
    // and marked it changed.
    holder.m_postCommands.ClearModified();
    RecordBytes table;
    table.U8(3).U8(0).U16(0);
    auto tableReader = kxtest::ReaderOf(table);
    kxtest::RecordingLog tableLog;
    EXPECT_FALSE(holder.m_postCommands.Load(tableReader, tableLog));
    EXPECT_EQ(holder.m_postCommands.GetCount(), 0u);
    EXPECT_TRUE(holder.m_postCommands.IsModified());
}

TEST(PgcRecord, NineAnglesLoad)
{
    IlvuDomain d;
    // Nine angles, each with an angle byte, is the largest count that loads.
    const RecordBytes record = OldPgc(5, 0, 0, 4, 9);
    CPgc pgc(0, nullptr);
    ASSERT_NO_FATAL_FAILURE(LoadWholeRecord(pgc, record, d));
    EXPECT_EQ(pgc.GetCell(0)->GetAngleCount(), 9);
}

// The cells of an angle block that disagree about seamless playback are
// kept by a newer cell list; one whose angles agree stays readable by the
// versions before it.
TEST(PgcRecord, AnglesDisagreeingAboutSeamlessPlaybackAreKept)
{
    IlvuDomain d;
    // Zero exceptions store the cell list as version 4, which older readers take; a nonzero mask
    // needs version 5. Either way the mask loads back unchanged.
    for (const WORD exceptions : {0x0000, 0x0002})
    {
        SCOPED_TRACE(exceptions);
        CPgc pgc(0, nullptr);
        FillPgc(pgc, d, 1);
        pgc.GetCell(1)->m_wSeamlessExceptions = exceptions;
        kxtest::MemoryProjectWriter writer;
        kxtest::RecordingLog log;
        // Block list Store takes the log before the writer, unlike CPgcTable::Store.
        ASSERT_TRUE(pgc.m_blockList.Store(log, writer, d.blocks)) << log.Dump();
        ASSERT_FALSE(writer.bytes.empty());
        EXPECT_EQ(writer.bytes[0], exceptions != 0 ? 5 : 4);

        CPgc loaded(0, nullptr);
        kxtest::MemoryProjectReader reader(writer.bytes);
        ASSERT_TRUE(loaded.m_blockList.Load(reader, log, d.blocks)) << log.Dump();
        EXPECT_EQ(reader.GetTransferred(), writer.bytes.size());
        ASSERT_EQ(loaded.GetCellCount(), 2u);
        EXPECT_EQ(loaded.GetCell(1)->m_wSeamlessExceptions, exceptions);
    }
    // Only the angles after the first that an entry plays can differ.
    const RecordBytes record = OldPgc(5, 0, 0, 5, 3);
    CPgc pgc(0, nullptr);
    ASSERT_NO_FATAL_FAILURE(LoadWholeRecord(pgc, record, d));
    EXPECT_EQ(pgc.GetCell(0)->m_wSeamlessExceptions, 0x0006);
}

TEST(PgcRecord, AFailingPgcNamesItselfInTheTable)
{
    IlvuDomain d;
    Table source(d);
    std::vector<uint8_t> bytes = StoreTable(source.table, d);
    // Dropping the last three bytes leaves the first PGC whole and cuts into the second, which the
    // log names by its number counted from 1.
    bytes.resize(bytes.size() - 3);
    CPgcTable loaded(1, nullptr);
    kxtest::MemoryProjectReader reader(bytes);
    kxtest::RecordingLog log;
    EXPECT_FALSE(loaded.Load(reader, log, d.blocks, nullptr));
    EXPECT_TRUE(log.Has('I', "Can't read PGC (2)")) << log.Dump();
}

TEST(PgcRecord, CutAndDamagedTablesFailCleanly)
{
    IlvuDomain d;
    Table source(d);
    const std::vector<uint8_t> bytes = StoreTable(source.table, d);
    // Every prefix, from empty to one byte short, must be refused.
    for (size_t keep = 0; keep < bytes.size(); ++keep)
    {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + keep);
        CPgcTable loaded(1, nullptr);
        kxtest::MemoryProjectReader reader(cut);
        kxtest::RecordingLog log;
        EXPECT_FALSE(loaded.Load(reader, log, d.blocks, nullptr)) << keep;
    }
    // Every byte set to 0xFF in turn: the load may succeed or fail, but reads
    // nothing beyond the stream and takes no count on trust.
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        std::vector<uint8_t> damaged = bytes;
        damaged[i] = 0xFF;
        CPgcTable loaded(1, nullptr);
        kxtest::MemoryProjectReader reader(damaged);
        kxtest::RecordingLog log;
        // The result is ignored; only the bound on bytes read is checked.
        loaded.Load(reader, log, d.blocks, nullptr);
        EXPECT_LE(reader.GetTransferred(), damaged.size());
    }
}

TEST(PgcRecord, StoreRefusesBlocksOutsideTheIndexAndWideProgramStarts)
{
    IlvuDomain d;
    // A second domain has blocks of its own, so d's cells are found in neither of other's index
    // entries and the first PGC already fails.
    IlvuDomain other;
    {
        Table source(d);
        kxtest::MemoryProjectWriter writer;
        kxtest::RecordingLog log;
        EXPECT_FALSE(source.table.Store(writer, log, other.blocks));
        EXPECT_TRUE(log.Has('E', "Unexpected archive content"));
        EXPECT_TRUE(log.Has('I', "Can't write PGC (1)"));
    }
    {
        Table source(d);
        // With programs at cells 0 and 1 this is program 3, and the message counts both program
        // and cell from 1, so 300 is reported as cell 301.
        source.table.GetPgc(1)->AddProgram(300);
        kxtest::MemoryProjectWriter writer;
        kxtest::RecordingLog log;
        EXPECT_FALSE(source.table.Store(writer, log, d.blocks));
        EXPECT_TRUE(log.Has('E', "Program 3 starts at cell 301, beyond what a project holds.")) << log.Dump();
        EXPECT_TRUE(log.Has('I', "Can't write PGC (2)")) << log.Dump();
    }
}

// A PGC read from a damaged disc may hold more commands in a table than a
// project takes (the loader refuses more than 128): the store fails with
// its message rather than write a project that would not open again; a
// table of 128 is stored and loads again whole.
TEST(PgcRecord, CommandTablesBeyondWhatAProjectTakesAreNotStored)
{
    struct Case
    {
        size_t pre, post, cell;
        const char* error; // none when the PGC is stored
    };
    const Case cases[] = {
        {128, 0, 0, nullptr},
        {130, 0, 0, "The pre-command table of a PGC holds 130 commands, beyond the 128 a project holds."},
        {1, 129, 0, "The post-command table of a PGC holds 129 commands, beyond the 128 a project holds."},
        {0, 0, 255, "The cell-command table of a PGC holds 255 commands, beyond the 128 a project holds."},
    };
    for (const Case& c : cases)
    {
        // Trace key gives the three table sizes, e.g. 130/0/0.
        SCOPED_TRACE(std::to_string(c.pre) + "/" + std::to_string(c.post) + "/" + std::to_string(c.cell));
        pgctest::PgciRecipe recipe;
        recipe.pre = std::vector<Command>(c.pre, MakeCommand(0x71));
        recipe.post = std::vector<Command>(c.post, MakeCommand(0x30, 1));
        recipe.cell = std::vector<Command>(c.cell, MakeCommand(0x20, 2));
        // The PGC is read through ReadIfo from built IFO bytes, so tables larger than Load accepts
        // can exist in memory.
        const std::vector<BYTE> ifo = pgctest::BuildPgci(recipe);
        CAngleBlockList domain(nullptr);
        CPgcTable table(0, nullptr);
        CPgc* pgc = new CPgc(0, &table);
        table.AddPgc(pgc);
        kxtest::RecordingLog log;
        ASSERT_TRUE(pgc->ReadIfo(log, CPgcCategory(), &domain, pgctest::View(ifo))) << log.Dump();
        ASSERT_EQ(pgc->GetCommandCount(), c.pre + c.post + c.cell);

        kxtest::MemoryProjectWriter writer;
        // An empty index is passed to both store and load.
        const CBlockIndex blocks;
        const bool bStored = table.Store(writer, log, blocks);
        if (c.error != nullptr)
        {
            EXPECT_FALSE(bStored);
            EXPECT_TRUE(log.Has('E', c.error)) << log.Dump();
            EXPECT_TRUE(log.Has('I', "Can't write PGC (1)")) << log.Dump();
            // A refused table fails the whole PGC store, logged with the PGC's number from 1.
            continue;
        }
        ASSERT_TRUE(bStored) << log.Dump();
        CPgcTable loaded(0, nullptr);
        kxtest::MemoryProjectReader reader(writer.bytes);
        ASSERT_TRUE(loaded.Load(reader, log, blocks, nullptr)) << log.Dump();
        ASSERT_EQ(loaded.GetPgcCount(), 1u);
        ExpectSamePgc(*pgc, *loaded.GetPgc(0));
    }
}

TEST(PgcRecord, LanguageUnitsRoundTrip)
{
    IlvuDomain d;
    CLanguageUnits units(nullptr);
    // Seeds come from the first letter's low nibble: 'e' gives 5 and 'f' gives 6.
    for (const char* code : {"en", "fr"})
    {
        CLanguageUnit* unit = units.AddUnit();
        unit->SetLanguageBytes(reinterpret_cast<const BYTE*>(code));
        CPgc* pgc = new CPgc(1, unit);
        unit->AddPgc(pgc);
        FillPgc(*pgc, d, BYTE(code[0] & 0x0F));
    }
    units.SetFlags(0x08);
    kxtest::MemoryProjectWriter writer;
    kxtest::RecordingLog log;
    // Like the block list, CLanguageUnits::Store and Load take the log first.
    ASSERT_TRUE(units.Store(log, writer, d.blocks));

    CLanguageUnits loaded(nullptr);
    // The extra unit is replaced by the load: the count afterwards is 2, not 3.
    loaded.AddUnit();
    kxtest::MemoryProjectReader reader(writer.bytes);
    ASSERT_TRUE(loaded.Load(log, reader, d.blocks, nullptr)) << log.Dump();
    ASSERT_EQ(loaded.GetUnitCount(), 2u);
    EXPECT_EQ(loaded.GetFlags(), 0x08);
    for (uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(loaded.GetUnit(i)->GetLanguageCode(), units.GetUnit(i)->GetLanguageCode());
        ASSERT_EQ(loaded.GetUnit(i)->GetPgcCount(), 1u);
        ExpectSamePgc(*units.GetUnit(i)->GetPgc(0), *loaded.GetUnit(i)->GetPgc(0));
    }

    std::vector<uint8_t> newer = writer.bytes;
    // Setting the record's first byte to 2 makes it refused with exactly one error line.
    newer[0] = 2;
    kxtest::MemoryProjectReader refused(newer);
    kxtest::RecordingLog refusedLog;
    EXPECT_FALSE(loaded.Load(refusedLog, refused, d.blocks, nullptr));
    EXPECT_EQ(refusedLog.lines, std::vector<std::string>{"E:Unexpected archive content"});
}

} // namespace

/*
 * Tests of a title set's chapter table, VTS_PTT_SRPT: reading it from bytes and writing the same
 * bytes back, refusing chapter lists that fall outside the table, storing and loading the project
 * record, copying, and the calls that tie titles to title PGCs. The IFO tests use a CVtsTitles
 * with no parent. The PGC tests build a CVts so that chapters can name PGCs and programs that
 * exist. Each test keeps its own log and checks what reached it.
 */
#include "DVD/source/title.h"

#include "DVD/source/PgcTable.h"
#include "DVD/source/VTS.h"

#include "tests/support/MemoryProjectStream.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Two titles of 2 and 3 chapters, laid out as the IFO holds them.
std::vector<BYTE> TwoTitles()
{
    return {0, 2, 0, 0, 0, 0, 0, 35, 0, 0, 0, 16, 0, 0, 0, 24, 0, 1, 0, 1, 0, 1, 0, 2, // title 1
            0, 2, 0, 1, 0, 2, 0, 2,  0, 0, 0, 3};                                      // title 2, a chapter with PGC 0
}

} // namespace

TEST(VtsTitles, ReadsAndWritesTheChapterTable)
{
    const std::vector<BYTE> table = TwoTitles();
    // No title set stands behind this table, so only the reading and writing of bytes is
    // exercised.
    CVtsTitles titles(nullptr);
    kxtest::RecordingLog log;
    ASSERT_TRUE(titles.ReadIfo(log, CIfoView(table.data(), table.size())));
    ASSERT_EQ(2u, titles.GetTitleCount());
    EXPECT_EQ(2u, titles.GetTitle(0)->GetChapterCount());
    ASSERT_EQ(3u, titles.GetTitle(1)->GetChapterCount());
    // Indices are kept 0-based, as CChapterEntry describes; a PGC number stored as 0 reads back as
    // INVALID_CHAPTER_INDEX while its program index is kept.
    EXPECT_EQ(1, titles.GetTitle(1)->GetChapter(0)->m_wPgc);
    EXPECT_EQ(1, titles.GetTitle(1)->GetChapter(1)->m_wProgram);
    EXPECT_EQ(INVALID_CHAPTER_INDEX, titles.GetTitle(1)->GetChapter(2)->m_wPgc);
    EXPECT_EQ(2, titles.GetTitle(1)->GetChapter(2)->m_wProgram);

    // GetIfoSize counts the header and every title's chapter list, and must match the source's
    // size for the byte comparison below to hold.
    ASSERT_EQ(36u, titles.GetIfoSize());
    std::vector<BYTE> out(titles.GetIfoSize());
    ASSERT_TRUE(titles.WriteIfo(log, out.data()));
    // The round trip gives back every byte, including the chapter with no PGC, and logs nothing at
    // all.
    EXPECT_EQ(table, out);
    EXPECT_TRUE(log.lines.empty()) << log.Dump();
}

TEST(VtsTitles, EmptyTable)
{
    const BYTE table[8] = {0, 0, 0, 0, 0, 0, 0, 7};
    CVtsTitles titles(nullptr);
    kxtest::RecordingLog log;
    // A table of no titles reads without error, and writing it gives back the same 8 bytes.
    ASSERT_TRUE(titles.ReadIfo(log, CIfoView(table, sizeof(table))));
    EXPECT_EQ(0u, titles.GetTitleCount());
    BYTE out[8] = {};
    ASSERT_TRUE(titles.WriteIfo(log, out));
    EXPECT_EQ(0, memcmp(table, out, 8));
}

TEST(VtsTitles, ChapterListsOutsideTheTableAreRefused)
{
    struct Case
    {
        size_t nField; // offset of a 32-bit field to change
        DWORD dwValue;
        size_t nBytes; // bytes of the image given to the reader
    };
    const Case cases[] = {
        {4, 1000, 36},      // end address beyond the bytes
        {4, 3, 36},         // end address inside the offset table
        {8, 28, 36},        // offsets decreasing: title 1 ends before it starts
        {12, 40, 36},       // title 2 starts past the end
        {4, 35, 30},        // bytes cut short
        {0, 0xFFFF0000, 36} // 65535 titles
    };
    // Each case starts from a fresh copy of the good table, so only one field is wrong at a time.
    for (const Case& c : cases)
    {
        std::vector<BYTE> table = TwoTitles();
        // The value is written big-endian over the 32 bits at nField, the byte order of the IFO
        // table.
        PutBE32(&table[c.nField], c.dwValue);
        // Resizing to 36 leaves the image whole; only the case given 30 bytes loses its tail.
        table.resize(c.nBytes);
        CVtsTitles titles(nullptr);
        kxtest::RecordingLog log;
        EXPECT_FALSE(titles.ReadIfo(log, CIfoView(table.data(), table.size()))) << c.nField << " " << c.dwValue;
        // A refused table logs exactly one error, not one for each check that fails.
        EXPECT_EQ(1, log.Count('E')) << log.Dump();
    }
}

// Offsets and the end address are read as they stand, chapter counts cut to
// 16 bits, as long as every chapter lies inside the image.
TEST(VtsTitles, ChapterListsAreReadWhereTheyPoint)
{
    struct Case
    {
        size_t nField; // offset of a 32-bit field to change
        DWORD dwValue;
        std::vector<WORD> chapters; // of each title
        WORD firstProgram;          // program index of title 1's first chapter
    };
    // In the last case the term 0x40004 is 65537 chapters of 4 bytes each; the reader keeps only
    // the count's low 16 bits, so title 2 gets 1 chapter and the table is still accepted.
    const Case cases[] = {
        {8, 8, {4, 3}, 7},                // title 1 starts on the offsets: they are its chapters
        {8, 4, {5, 3}, 34},               // ... or on the end address
        {4, 24 + 0x40004 - 1, {2, 1}, 0}, // title 2's count, 65537, cut to 16 bits
    };
    for (const Case& c : cases)
    {
        std::vector<BYTE> table = TwoTitles();
        PutBE32(&table[c.nField], c.dwValue);
        CVtsTitles titles(nullptr);
        kxtest::RecordingLog log;
        ASSERT_TRUE(titles.ReadIfo(log, CIfoView(table.data(), table.size()))) << c.nField << " " << log.Dump();
        ASSERT_EQ(titles.GetTitleCount(), c.chapters.size());
        for (uint32_t t = 0; t < titles.GetTitleCount(); ++t)
            EXPECT_EQ(titles.GetTitle(t)->GetChapterCount(), c.chapters[t]) << c.nField << " title " << t;
        EXPECT_EQ(titles.GetTitle(0)->GetChapter(0)->m_wProgram, c.firstProgram) << c.nField;
    }

    // No titles: the end address does not matter.
    const BYTE none[8] = {};
    CVtsTitles titles(nullptr);
    kxtest::RecordingLog log;
    // With a title count of zero no chapter list is read, so an end address of zero is accepted.
    EXPECT_TRUE(titles.ReadIfo(log, CIfoView(none, sizeof(none)))) << log.Dump();
    EXPECT_EQ(titles.GetTitleCount(), 0u);
}

TEST(VtsTitles, StoreAndLoad)
{
    const std::vector<BYTE> table = TwoTitles();
    CVtsTitles titles(nullptr);
    kxtest::RecordingLog log;
    ASSERT_TRUE(titles.ReadIfo(log, CIfoView(table.data(), table.size())));
    kxtest::MemoryProjectWriter writer;
    ASSERT_TRUE(titles.Store(log, writer));
    // version, flags, count; per title version, flags, count and 4 bytes a chapter
    ASSERT_EQ(size_t(4 + 4 + 8 + 4 + 12), writer.bytes.size());

    CVtsTitles loaded(nullptr);
    kxtest::MemoryProjectReader reader(writer.bytes);
    kxtest::RecordingProgress progress;
    // Loading reports to a progress sink, so that the position it reaches can be checked against
    // the stored bytes.
    ASSERT_TRUE(loaded.Load(log, reader, &progress)) << log.Dump();
    ASSERT_EQ(2u, loaded.GetTitleCount());
    std::vector<BYTE> out(loaded.GetIfoSize());
    ASSERT_TRUE(loaded.WriteIfo(log, out.data()));
    EXPECT_EQ(table, out);
    // The progress stops on the stream's last byte: every stored byte was reported as consumed.
    EXPECT_EQ(writer.bytes.size(), progress.position);
    // The object's flags travel in the record too.
    EXPECT_EQ(titles.GetFlags(), loaded.GetFlags());

    // A newer record, and records cut short anywhere, are refused.
    std::vector<BYTE> newer = writer.bytes;
    // The record's first byte holds its version; 2 is beyond what this build reads.
    newer[0] = 2;
    kxtest::MemoryProjectReader newerReader(newer);
    EXPECT_FALSE(loaded.Load(log, newerReader, nullptr));
    EXPECT_TRUE(log.Has('E', "Unexpected archive content"));
    // Every prefix, the empty one included, must fail: no part of the record may be left off its
    // end.
    for (size_t n = 0; n < writer.bytes.size(); ++n)
    {
        std::vector<BYTE> cut(writer.bytes.begin(), writer.bytes.begin() + n);
        kxtest::MemoryProjectReader cutReader(cut);
        kxtest::RecordingLog cutLog;
        EXPECT_FALSE(loaded.Load(cutLog, cutReader, nullptr)) << n;
    }
}

TEST(VtsTitles, AFailingTitleRecordIsNamed)
{
    const std::vector<BYTE> table = TwoTitles();
    CVtsTitles titles(nullptr);
    kxtest::RecordingLog log;
    ASSERT_TRUE(titles.ReadIfo(log, CIfoView(table.data(), table.size())));
    kxtest::MemoryProjectWriter writer;
    ASSERT_TRUE(titles.Store(log, writer));

    // The second title's record claims a version this build does not know.
    std::vector<BYTE> bytes = writer.bytes;
    // The offset is 8 bytes plus 4 for each chapter of the first title; the assertion below checks
    // that it lands on a version byte of 1 before that byte is raised.
    const size_t second = 4 + 4 + 4 * titles.GetTitle(0)->GetChapterCount();
    ASSERT_EQ(bytes[second], 1);
    bytes[second] = 2;
    CVtsTitles loaded(nullptr);
    kxtest::MemoryProjectReader reader(bytes);
    kxtest::RecordingLog loadLog;
    EXPECT_FALSE(loaded.Load(loadLog, reader, nullptr));
    // The error comes from the failing record, and the line after it names the title, counted from
    // 1, that could not be read; nothing else is logged.
    EXPECT_EQ(loadLog.lines, (std::vector<std::string>{"E:Unexpected archive content", "I:Can't read Title (2)"}));
}

TEST(VtsTitles, CopyKeepsIds)
{
    const std::vector<BYTE> table = TwoTitles();
    CVtsTitles titles(nullptr);
    kxtest::RecordingLog log;
    ASSERT_TRUE(titles.ReadIfo(log, CIfoView(table.data(), table.size())));
    CVtsTitles copy(nullptr);
    // Assignment copies every title into copy and keeps each object's id.
    copy = titles;
    EXPECT_EQ(titles.GetId(), copy.GetId());
    ASSERT_EQ(2u, copy.GetTitleCount());
    EXPECT_EQ(titles.GetTitle(1)->GetId(), copy.GetTitle(1)->GetId());
    // The copied titles are children of the copy, so a title of the source has no index in it.
    EXPECT_EQ(&copy, copy.GetTitle(1)->GetParent());
    EXPECT_EQ(1, copy.GetChildIndex(copy.GetTitle(1)));
    EXPECT_EQ(-1, copy.GetChildIndex(titles.GetTitle(1)));
}

namespace
{

// A title set of nPgcs title PGCs of two programs each.
struct PgcsTitleSet
{
    // The body runs after vts, pgcs and titles are initialised, so pgcs already names the title
    // set's table; vts must stay declared before the two references.
    explicit PgcsTitleSet(int nPgcs)
    {
        for (int i = 0; i < nPgcs; ++i)
        {
            // Each PGC gets two programs, so program indices 0 and 1 are valid and 2 is not.
            CPgc* pPgc = new CPgc(0, &pgcs);
            pPgc->AddProgram(0);
            pPgc->AddProgram(0);
            pgcs.AddPgc(pPgc);
        }
    }

    CVts vts{nullptr};
    CPgcTable& pgcs = vts.GetPgcTable();
    CVtsTitles& titles = vts.GetTitles();
};

// Builds a chapter as AddTitle and AddChapter take it, both indices 0-based.
CChapterEntry Chapter(WORD wPgc, WORD wProgram)
{
    CChapterEntry chapter;
    chapter.m_wPgc = wPgc;
    chapter.m_wProgram = wProgram;
    return chapter;
}

} // namespace

TEST(VtsTitles, AddTitleNumbersItsPgc)
{
    PgcsTitleSet set(4);
    // Category 0x05 gives PGC 3 a title number already, so adding a title on it must leave it
    // alone.
    set.pgcs.GetPgc(3)->m_nCategory = 0x05;
    EXPECT_EQ(0u, set.titles.AddTitle(Chapter(0, 0)));
    EXPECT_EQ(1u, set.titles.AddTitle(Chapter(1, 0)));
    EXPECT_EQ(2u, set.titles.AddTitle(Chapter(2, 0)));
    // Title index 2 is title number 3; as the first chapter of a new title its PGC is also marked
    // as entry, which gives 0x80 together with 3.
    EXPECT_EQ(0x83, set.pgcs.GetPgc(2)->m_nCategory);
    // A PGC that already plays a title keeps its number.
    EXPECT_EQ(3u, set.titles.AddTitle(Chapter(3, 0)));
    EXPECT_EQ(0x05, set.pgcs.GetPgc(3)->m_nCategory);
    // A second chapter is no entry.
    set.pgcs.GetPgc(1)->m_nCategory = 0;
    set.titles.GetTitle(2)->AddChapter(Chapter(1, 1));
    // Added as a later chapter, PGC 1 gets title number 3 without the entry flag.
    EXPECT_EQ(0x03, set.pgcs.GetPgc(1)->m_nCategory);
    // With bForce set, the number already on PGC 3 is overwritten, and bEntry adds the entry flag.
    EXPECT_TRUE(set.titles.GetTitle(2)->UpdatePgcTitleNumber(3, true, true));
    EXPECT_EQ(0x83, set.pgcs.GetPgc(3)->m_nCategory);
    // The set holds PGCs 0 to 3 only.
    EXPECT_FALSE(set.titles.GetTitle(2)->UpdatePgcTitleNumber(4, true, true));
}

TEST(VtsTitles, ResolveChapter)
{
    PgcsTitleSet set(2);
    set.titles.AddTitle(Chapter(0, 0));
    CVtsTitle* pTitle = set.titles.GetTitle(0);
    // Chapter 1 is sound; chapters 2 to 5 each name a missing PGC or program, either by
    // INVALID_CHAPTER_INDEX or by an index past the end.
    pTitle->AddChapter(Chapter(1, 1));
    pTitle->AddChapter(Chapter(INVALID_CHAPTER_INDEX, 0));
    pTitle->AddChapter(Chapter(5, 0));
    pTitle->AddChapter(Chapter(1, INVALID_CHAPTER_INDEX));
    pTitle->AddChapter(Chapter(1, 2));
    struct Case
    {
        uint32_t nChapter;
        CDvdObject* pNode;
        const char* pszMessage;
    };
    // The messages count from 1: PGC index 5 reads as PGC 6, program index 2 of PGC index 1 as
    // Program 3 of PGC 2, and chapter index 6 as Chapter 7 of 6.
    const Case cases[] = {
        {1, set.pgcs.GetPgc(1), ""},
        {2, nullptr, "Reference to invalid PGC. Was it deleted?"},
        {3, nullptr, "Reference to PGC 6 while there are only 2 PGC(s) available in the VTS."},
        {4, nullptr, "Reference to invalid Program. Was it deleted?"},
        {5, nullptr, "Reference to Program 3 while there are only 2 Program(s) available in PGC 2."},
        {6, nullptr, "Chapter 7 is requested while there are only 6 Chapters in the Title."},
    };
    for (const Case& c : cases)
    {
        CString strMessage;
        const CDvdReference ref = pTitle->ResolveChapter(c.nChapter, strMessage);
        EXPECT_EQ(c.pNode, ref.pNode) << c.nChapter;
        EXPECT_STREQ(c.pszMessage, strMessage) << c.nChapter;
    }
    CString strMessage;
    const CDvdReference ref = pTitle->ResolveChapter(1, strMessage);
    // A resolved chapter points at the program field of its PGC, with the program's 0-based index.
    EXPECT_EQ(PGCFIELD_PROGRAM, ref.nField);
    EXPECT_EQ(1u, ref.nIndex);
    // For any chapter index in range GetChapterReference names the title itself, even when that
    // chapter's program is missing; past the end it names nothing.
    EXPECT_EQ(nullptr, pTitle->GetChapterReference(6).pNode);
    EXPECT_EQ(pTitle, pTitle->GetChapterReference(5).pNode);
}

TEST(VtsTitles, EntryPgc)
{
    PgcsTitleSet set(3);
    set.titles.AddTitle(Chapter(0, 0));
    set.titles.AddTitle(Chapter(1, 0));
    // Set before the third title is added: PGC 2 now claims title 2 alongside PGC 1.
    set.pgcs.GetPgc(2)->m_nCategory = 0x82; // a second entry PGC of title 2
    // PGC 0 already carries title 1's number, so this third title numbers no PGC and is left with
    // no entry PGC.
    set.titles.AddTitle(Chapter(0, 0));
    set.pgcs.GetPgc(0)->m_nCategory = 0x81;
    CString strMessage;
    EXPECT_EQ(set.pgcs.GetPgc(0), set.titles.GetEntryPgc(0, strMessage).pNode);
    EXPECT_STREQ("", strMessage);
    EXPECT_EQ(nullptr, set.titles.GetEntryPgc(1, strMessage).pNode);
    EXPECT_STREQ("Title 2 has more than one entry PGC.", strMessage);
    EXPECT_EQ(nullptr, set.titles.GetEntryPgc(2, strMessage).pNode);
    EXPECT_STREQ("Title 3 has no entry PGC set.", strMessage);
    // An index past the last title is reported counted from 1, like the other messages.
    EXPECT_EQ(nullptr, set.titles.GetEntryPgc(3, strMessage).pNode);
    EXPECT_STREQ("Title 4 is requested while there are only 3 Titles in the VTS.", strMessage);
}

#include "DvdGui/core/StructureCheck.h"

#include "DVD/source/DVD.h"
#include "DVD/source/PGC.h"
#include "DVD/source/PgcTable.h"
#include "DVD/source/VobData.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<CString> Lines(std::initializer_list<const char*> texts)
{
    std::vector<CString> lines;
    for (const char* text : texts)
        lines.emplace_back(text);
    return lines;
}

std::vector<std::string> Strings(const std::vector<CString>& lines)
{
    std::vector<std::string> strings;
    for (const CString& line : lines)
        strings.emplace_back(static_cast<const char*>(line));
    return strings;
}

} // namespace

TEST(StructureCheck, NewLinesAreThoseThePreviousRunDidNotHave)
{
    const struct
    {
        std::vector<CString> previous, current;
        std::vector<std::string> added;
    } cases[] = {
        {{}, {}, {}},
        {{}, Lines({"b", "a"}), {"b", "a"}},
        {Lines({"a", "b"}), Lines({"b", "a"}), {}},
        {Lines({"a", "b"}), {}, {}},
        {Lines({"a", "c"}), Lines({"c", "b", "a", "d"}), {"b", "d"}},
        // a line held twice now and once before is new once
        {Lines({"x"}), Lines({"x", "y", "x"}), {"y", "x"}},
        {Lines({"x", "x"}), Lines({"x"}), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Strings(NewMessageLines(c.previous, c.current)), c.added);
}

// A clean import says nothing; a link to a PGC that is gone says the
// validator's line once, as information that no summary counts as a
// problem; its repair and the break again say it again.
TEST(StructureCheck, OnlyTheMessagesAChangeBringsReachTheLog)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    kxtest::RecordingLog log;
    {
        CDvd dvd;
        ASSERT_TRUE(dvd.Read(log, kxtest::FixturePath("ntscmenu", "VIDEO_TS").c_str(), nullptr)) << log.Dump();
        log.lines.clear();
        log.locations.clear();
        CStructureCheck check;
        EXPECT_TRUE(check.Run(dvd, log).empty());
        EXPECT_TRUE(log.lines.empty());

        CPgc& pgc = *dvd.GetVts(0)->GetPgcTable().GetPgc(0);
        const WORD wNext = pgc.m_wNextPgc;
        pgc.m_wNextPgc = 9;
        const std::string kLine = "VTS 1/PGCs/PGC 1:NextPgc >> Invalid NextPGC destination";
        EXPECT_EQ(Strings(check.Run(dvd, log)), std::vector<std::string>{kLine});
        EXPECT_EQ(log.lines, std::vector<std::string>{"I:" + kLine});
        EXPECT_FALSE(log.HasWarning());
        EXPECT_FALSE(log.HasError());
        EXPECT_EQ(log.locations, std::vector<std::string>{""});
        EXPECT_TRUE(check.Run(dvd, log).empty()) << "the same message again";

        pgc.m_wNextPgc = wNext;
        EXPECT_TRUE(check.Run(dvd, log).empty());
        pgc.m_wNextPgc = 9;
        EXPECT_EQ(Strings(check.Run(dvd, log)), std::vector<std::string>{kLine});
        check.Forget();
        EXPECT_EQ(Strings(check.Run(dvd, log)), std::vector<std::string>{kLine});
        EXPECT_EQ(log.Count('I'), 3);
        EXPECT_EQ(log.Count('W'), 0);
    }
    PurgeUnusedVobData();
}

// Many new messages at once are one text of at most 20 lines, " ... "
// standing for the rest; the answer still holds every new line.
TEST(StructureCheck, ManyMessagesShowTwentyLinesAndThenDots)
{
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    kxtest::RecordingLog log;
    {
        CDvd dvd;
        ASSERT_TRUE(dvd.Read(log, kxtest::FixturePath("ntscmenu", "VIDEO_TS").c_str(), nullptr)) << log.Dump();
        log.lines.clear();
        CPgcTable& pgcs = dvd.GetVts(0)->GetPgcTable();
        for (uint32_t i = 0; i < pgcs.GetPgcCount(); ++i)
        {
            CPgc& pgc = *pgcs.GetPgc(i);
            // every sub-picture stream on, where the domain has fewer
            for (CSubpictureControl& control : pgc.m_subpictures)
                control.bEnabled = true;
        }
        CStructureCheck check;
        const std::vector<CString> added = check.Run(dvd, log);
        ASSERT_GT(added.size(), 20u) << "the disc gives too few messages to reach the limit";
        ASSERT_EQ(log.lines.size(), 1u);
        std::string expected = "I:";
        for (size_t i = 0; i < 20; ++i)
            expected += (i ? "\n" : "") + std::string(static_cast<const char*>(added[i]));
        EXPECT_EQ(log.lines[0], expected + " ... ");
    }
    PurgeUnusedVobData();
}

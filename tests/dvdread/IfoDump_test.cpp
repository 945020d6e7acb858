// Checks the generated fixtures through kx_ifodump: what each recipe asked
// dvdauthor and spumux for must be on the disc, and the tool must read it.
#include "tests/support/FileBytes.h"
#include "tests/support/Fixtures.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using kxtest::IfoDump;
using kxtest::IfoRecord;
using kxtest::Select;

// Bits of the stored attribute bytes ("raw=" hex) that the fixtures vary.
unsigned RawByte(const IfoRecord& attr, int i)
{
    // The raw value holds two lower-case hex digits per stored byte, so byte i is the substring at
    // 2*i. For example, raw=5c00 gives 0x5c for byte 0. If the record has too few digits, substr
    // or stoul throws, and the test fails with an exception instead of an assertion.
    return unsigned(std::stoul(attr.Get("raw").substr(2 * i, 2), nullptr, 16));
}
unsigned VideoStandard(const IfoRecord& video)
{
    // Worked example: byte 0x5c is 0101 1100. Shifting right by 4 gives 0101, and masking with 3
    // gives 1. VideoAspect shifts the same byte right by 2 to get 010111, and masking with 3 gives
    // 3.
    return (RawByte(video, 0) >> 4) & 3;
} // 0 NTSC, 1 PAL
unsigned VideoAspect(const IfoRecord& video)
{
    return (RawByte(video, 0) >> 2) & 3;
} // 0 4:3, 3 16:9
unsigned AudioCoding(const IfoRecord& audio)
{
    // The coding is the top three bits of byte 0. For example, 0x40 >> 5 is 2.
    return RawByte(audio, 0) >> 5;
} // 0 AC-3, 2 MPEG-1, 4 LPCM

// If nothing matches, One returns an empty record after recording the failure, so the test goes
// on. If several records match, it takes the first one.
IfoRecord One(const std::vector<IfoRecord>& recs, const std::string& kind,
              const std::vector<std::pair<std::string, std::string>>& match)
{
    std::vector<IfoRecord> found = Select(recs, kind, match);
    EXPECT_EQ(found.size(), 1u) << kind;
    return found.empty() ? IfoRecord() : found[0];
}

// chaptersPerTitle has one entry per title, in title-table order. Its size is the expected title
// count.
struct DiscFacts
{
    const char* fixture;
    int titleSets;
    std::vector<int> chaptersPerTitle;
};

class FixtureLayout : public ::testing::TestWithParam<DiscFacts>
{
};

TEST_P(FixtureLayout, TitleTableMatchesRecipe)
{
    const DiscFacts& facts = GetParam();
    KX_REQUIRE_IFODUMP();
    KX_REQUIRE_FIXTURE(dir, facts.fixture);
    // The loops below pair records by position. They rely on the tool's fixed order: title records
    // follow the title table, and vtshdr and vtsatrt records follow the title-set number.
    std::vector<IfoRecord> recs = IfoDump(dir);
    IfoRecord vmg = One(recs, "vmg", {});
    EXPECT_EQ(vmg.Num("vts_count"), facts.titleSets);
    EXPECT_EQ(vmg.Num("titles"), long(facts.chaptersPerTitle.size()));
    std::vector<IfoRecord> titles = Select(recs, "title");
    // This is an ASSERT rather than an EXPECT because the loop indexes chaptersPerTitle by
    // position in titles.
    ASSERT_EQ(titles.size(), facts.chaptersPerTitle.size());
    for (size_t i = 0; i < titles.size(); ++i)
    {
        EXPECT_EQ(titles[i].Num("chapters"), facts.chaptersPerTitle[i]) << "title " << i + 1;
        EXPECT_EQ(titles[i].Num("angles"), 1);
        // Every chapter of the title table has its entry in the title set.
        std::string vts = titles[i].Get("vts"), ttn = titles[i].Get("ttn");
        // For example, a title with two chapters in title set 1, ttn 2, needs exactly two ptt
        // records carrying vts=1 and ttn=2.
        EXPECT_EQ(Select(recs, "ptt", {{"vts", vts}, {"ttn", ttn}}).size(), size_t(facts.chaptersPerTitle[i]));
    }
    std::vector<IfoRecord> headers = Select(recs, "vtshdr");
    std::vector<IfoRecord> copies = Select(recs, "vtsatrt");
    // headers come from each readable VTS IFO, and copies come from the VMG's attribute table.
    // Both are indexed together below, so a count mismatch stops the test.
    ASSERT_EQ(headers.size(), size_t(facts.titleSets));
    ASSERT_EQ(copies.size(), size_t(facts.titleSets));
    // The VMG keeps a copy of each title set's attributes.
    for (size_t i = 0; i < headers.size(); ++i)
    {
        // The tool prints last_byte+1-8 bytes of the VMG copy, which can be fewer than the 0x300
        // header bytes. Only that prefix of the header's attrs is compared.
        std::string copy = copies[i].Get("attrs");
        // An empty copy would make the prefix comparison pass with nothing checked.
        ASSERT_FALSE(copy.empty());
        EXPECT_EQ(copy, headers[i].Get("attrs").substr(0, copy.size())) << "title set " << i + 1;
    }
}

// The fixture string names each instance, so fixture names must be unique and usable as test
// names. cmdtable has fourteen titles of one chapter each.
INSTANTIATE_TEST_SUITE_P(
    AllFixtures, FixtureLayout,
    ::testing::Values(DiscFacts{"pal1", 1, {3}}, DiscFacts{"ntscmenu", 1, {2, 2}}, DiscFacts{"twovts", 2, {2, 1}},
                      DiscFacts{"cmdtable", 1, std::vector<int>(14, 1)}, DiscFacts{"pal1split", 1, {3}}),
    [](const ::testing::TestParamInfo<DiscFacts>& info) { return std::string(info.param.fixture); });

TEST(Pal1, HasTwoAudioStreamsAndASubPictureStreamInThreeChapters)
{
    KX_REQUIRE_IFODUMP();
    KX_REQUIRE_FIXTURE(dir, "pal1");
    std::vector<IfoRecord> recs = IfoDump(dir);
    IfoRecord streams = One(recs, "streams", {{"dom", "vts"}, {"vts", "1"}});
    EXPECT_EQ(streams.Num("audio"), 2);
    EXPECT_EQ(streams.Num("subp"), 1);
    IfoRecord video = One(recs, "attr", {{"dom", "vts"}, {"kind", "video"}});
    // pal1 is expected to be PAL and 4:3. Its audio streams are expected to be AC-3 and MPEG-1,
    // using the codes listed beside the helpers.
    EXPECT_EQ(VideoStandard(video), 1u);
    EXPECT_EQ(VideoAspect(video), 0u);
    EXPECT_EQ(AudioCoding(One(recs, "attr", {{"dom", "vts"}, {"kind", "audio"}, {"index", "0"}})), 0u);
    EXPECT_EQ(AudioCoding(One(recs, "attr", {{"dom", "vts"}, {"kind", "audio"}, {"index", "1"}})), 2u);
    IfoRecord pgc = One(recs, "pgc", {{"dom", "vts"}, {"pgc", "1"}});
    EXPECT_EQ(pgc.Num("programs"), 3);
    // The map lists one number per program, comma-separated. Three programs give three entries.
    EXPECT_EQ(pgc.Get("program_map"), "1,2,3");
    // Cells follow each other without gaps in the title VOB set.
    std::vector<IfoRecord> cells = Select(recs, "cell", {{"dom", "vts"}, {"pgc", "1"}});
    // Worked example: cell 1 starts at sector 0 of the title VOB set. If it ends at 120, cell 2
    // must start at 121.
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].Num("first"), 0);
    for (size_t i = 1; i < cells.size(); ++i)
        EXPECT_EQ(cells[i].Num("first"), cells[i - 1].Num("last") + 1);
}

TEST(NtscMenu, MenusHaveTheirButtonsAndTitlesReturnToTheMenu)
{
    KX_REQUIRE_IFODUMP();
    KX_REQUIRE_FIXTURE(dir, "ntscmenu");
    std::vector<IfoRecord> recs = IfoDump(dir);
    // The entry byte is compared as the tool prints it: 0x followed by two lower-case hex digits.
    EXPECT_EQ(One(recs, "pgc", {{"dom", "vmgm"}, {"lu", "1"}, {"pgc", "1"}}).Get("entry"), "0x82");
    // The tool prints lang as two letters only when both bytes are lower-case ASCII; otherwise it
    // prints 0x and four hex digits.
    std::vector<IfoRecord> units = Select(recs, "lu", {{"dom", "vtsm"}});
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].Get("lang"), "en");
    EXPECT_EQ(units[1].Get("lang"), "fr");
    for (const char* lu : {"1", "2"})
        EXPECT_EQ(One(recs, "pgc", {{"dom", "vtsm"}, {"lu", lu}, {"pgc", "1"}}).Get("entry"), "0x83") << lu;
    // Every title PGC must carry at least one post command.
    for (const IfoRecord& title : Select(recs, "pgc", {{"dom", "vts"}}))
        EXPECT_GT(title.Num("post"), 0) << "title pgc " << title.Get("pgc");
    // Exactly one cell command is expected across all title PGCs.
    EXPECT_EQ(Select(recs, "cmd", {{"dom", "vts"}, {"kind", "cell"}}).size(), 1u);

    // The second dump uses --nav. hli and btn records appear only for packs whose highlight status
    // is not 0.
    std::vector<IfoRecord> nav = IfoDump(dir, true);
    struct Button
    {
        const char* dom;
        int b, x0, y0, up, down, left, right;
    };
    // Each row gives a domain, a button number, the top-left corner, and the buttons reached by
    // up, down, left and right. For example, vmgm button 1 at (252,112) goes up to 3 and down to
    // 2.
    const Button buttons[] = {{"vmgm", 1, 252, 112, 3, 2, 1, 3},
                              {"vmgm", 2, 252, 212, 1, 3, 2, 2},
                              {"vmgm", 3, 252, 312, 2, 1, 1, 3},
                              {"vtsm", 1, 132, 192, 1, 1, 2, 2},
                              {"vtsm", 2, 392, 192, 2, 2, 1, 1}};
    EXPECT_EQ(One(nav, "hli", {{"dom", "vmgm"}, {"n", "1"}}).Num("buttons"), 3);
    EXPECT_EQ(One(nav, "hli", {{"dom", "vtsm"}, {"n", "1"}}).Num("buttons"), 2);
    for (const Button& e : buttons)
    {
        // n=1 picks the domain's first VOBU, so only the first navigation pack's buttons are
        // checked. The match leaves vts out, so One fails if more than one title set had such a
        // pack.
        IfoRecord b = One(nav, "btn", {{"dom", e.dom}, {"n", "1"}, {"b", std::to_string(e.b)}});
        EXPECT_EQ(b.Num("x0"), e.x0) << e.dom << " button " << e.b;
        EXPECT_EQ(b.Num("y0"), e.y0) << e.dom << " button " << e.b;
        EXPECT_EQ(b.Num("up"), e.up) << e.dom << " button " << e.b;
        EXPECT_EQ(b.Num("down"), e.down) << e.dom << " button " << e.b;
        EXPECT_EQ(b.Num("left"), e.left) << e.dom << " button " << e.b;
        EXPECT_EQ(b.Num("right"), e.right) << e.dom << " button " << e.b;
    }
}

TEST(TwoVts, TitleSetsDifferInStandardAspectAndAudio)
{
    KX_REQUIRE_IFODUMP();
    KX_REQUIRE_FIXTURE(dir, "twovts");
    std::vector<IfoRecord> recs = IfoDump(dir);
    IfoRecord v1 = One(recs, "attr", {{"dom", "vts"}, {"vts", "1"}, {"kind", "video"}});
    IfoRecord v2 = One(recs, "attr", {{"dom", "vts"}, {"vts", "2"}, {"kind", "video"}});
    // Title set 1 is expected to be PAL 4:3, and title set 2 NTSC 16:9.
    EXPECT_EQ(VideoStandard(v1), 1u);
    EXPECT_EQ(VideoAspect(v1), 0u);
    EXPECT_EQ(VideoStandard(v2), 0u);
    EXPECT_EQ(VideoAspect(v2), 3u);
    EXPECT_EQ(One(recs, "streams", {{"dom", "vts"}, {"vts", "1"}}).Num("audio"), 1);
    EXPECT_EQ(One(recs, "streams", {{"dom", "vts"}, {"vts", "2"}}).Num("audio"), 2);
    EXPECT_EQ(AudioCoding(One(recs, "attr", {{"dom", "vts"}, {"vts", "1"}, {"kind", "audio"}, {"index", "0"}})), 0u);
    // Audio streams 0 and 1 of title set 2 are expected to be LPCM and MPEG-1.
    EXPECT_EQ(AudioCoding(One(recs, "attr", {{"dom", "vts"}, {"vts", "2"}, {"kind", "audio"}, {"index", "0"}})), 4u);
    EXPECT_EQ(AudioCoding(One(recs, "attr", {{"dom", "vts"}, {"vts", "2"}, {"kind", "audio"}, {"index", "1"}})), 2u);
    // One sub-picture stream whose widescreen form is stream 0 and letterbox form stream 1.
    EXPECT_EQ(One(recs, "streams", {{"dom", "vts"}, {"vts", "2"}}).Num("subp"), 1);
    IfoRecord pgc = One(recs, "pgc", {{"dom", "vts"}, {"vts", "2"}, {"pgc", "1"}});
    // subp_ctl lists 32 comma-separated entries of eight hex digits each. The first eight
    // characters are therefore the control word of stream index 0 alone.
    EXPECT_EQ(pgc.Get("subp_ctl").substr(0, 8), "80000100");
    EXPECT_EQ(pgc.Num("still"), 2);
}

class NavPacks : public ::testing::TestWithParam<const char*>
{
};

// Every VOBU the address map names starts with a navigation pack that knows
// its own sector and ends before the next VOBU.
TEST_P(NavPacks, EveryMappedVobuStartsWithItsNavigationPack)
{
    KX_REQUIRE_IFODUMP();
    KX_REQUIRE_FIXTURE(dir, GetParam());
    std::vector<IfoRecord> ifo = IfoDump(dir);
    std::vector<IfoRecord> nav = IfoDump(dir, true);
    // The tool prints navbad when a mapped sector cannot be read or lacks the pack header or the
    // two private-stream-2 marks.
    EXPECT_TRUE(Select(nav, "navbad").empty());
    size_t mapped = Select(ifo, "vobu").size();
    std::vector<IfoRecord> packs = Select(nav, "nav");
    // Every mapped VOBU gives either a nav or a navbad record, so with no navbad the counts must
    // agree. The ASSERT_GT stops an empty map from passing vacuously.
    EXPECT_EQ(packs.size(), mapped);
    ASSERT_GT(mapped, 0u);
    for (size_t i = 0; i < packs.size(); ++i)
    {
        const IfoRecord& p = packs[i];
        // lbn comes from the DSI and pci_lbn from the PCI. Each must equal the sector that the
        // address map gave.
        EXPECT_EQ(p.Num("lbn"), p.Num("sector"));
        EXPECT_EQ(p.Num("pci_lbn"), p.Num("sector"));
        EXPECT_GT(p.Num("vobu_ea"), 0);
        // Sector numbers restart in each VOB set, so only neighbours in the same domain and title
        // set are compared. Example: a pack at sector 0 with vobu_ea 99 requires the next VOBU to
        // start at 100 or later.
        bool nextInDomain =
            i + 1 < packs.size() && packs[i + 1].Get("dom") == p.Get("dom") && packs[i + 1].Get("vts") == p.Get("vts");
        if (nextInDomain)
        {
            EXPECT_LT(p.Num("sector") + p.Num("vobu_ea"), packs[i + 1].Num("sector"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllFixtures, NavPacks,
                         ::testing::Values("pal1", "ntscmenu", "twovts", "cmdtable", "pal1split"));

// The VOB set cut into three files reads exactly like the one-file original.
TEST(Pal1Split, ReadsLikePal1)
{
    KX_REQUIRE_IFODUMP();
    KX_REQUIRE_FIXTURE(whole, "pal1");
    KX_REQUIRE_FIXTURE(split, "pal1split");
    for (bool nav : {false, true})
    {
        std::vector<IfoRecord> a = IfoDump(whole, nav), b = IfoDump(split, nav);
        // Both vectors are indexed together below, so a size mismatch stops this pass.
        ASSERT_EQ(a.size(), b.size()) << (nav ? "--nav" : "ifo");
        for (size_t i = 0; i < a.size(); ++i)
        {
            EXPECT_EQ(a[i].kind, b[i].kind);
            // The whole field maps are compared, sector numbers included. Cutting the VOB set into
            // files must leave every address unchanged.
            EXPECT_EQ(a[i].fields, b[i].fields) << a[i].kind << " #" << i;
        }
    }
}

// commands.txt, written by the maker from the IFO bytes, agrees with
// libdvdread, and every statement of the list has its program chain.
TEST(CmdTable, CommandListMatchesTheProgramChains)
{
    KX_REQUIRE_IFODUMP();
    KX_REQUIRE_FIXTURE(dir, "cmdtable");
    std::vector<IfoRecord> recs = IfoDump(dir);
    std::ifstream list(kxtest::FixturePath("cmdtable", "commands.txt"));
    ASSERT_TRUE(list.is_open());
    std::string line;
    std::set<std::string> statements;
    size_t commands = 0;
    while (std::getline(list, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string dom, pgc, kind, n, bytes, statement;
        in >> dom >> pgc >> kind >> n >> bytes;
        std::getline(in, statement);
        // vmgm commands belong to title set 0, and all others to title set 1, the only title set
        // of this fixture.
        const std::string vts = dom == "vmgm" ? "0" : "1";
        // The file calls the title domain "title", while the tool calls it "vts".
        const std::string recDom = dom == "title" ? "vts" : dom;
        std::vector<std::pair<std::string, std::string>> where = {
            {"dom", recDom}, {"vts", vts}, {"pgc", pgc}, {"kind", kind}, {"n", n}};
        // Menu domains carry a language unit, and every listed menu command is looked up in unit
        // 1.
        if (recDom != "vts")
            where.push_back({"lu", "1"});
        EXPECT_EQ(One(recs, "cmd", where).Get("bytes"), bytes) << line;
        // Several commands of one PGC collapse into one entry, so the set counts distinct program
        // chains.
        statements.insert(dom + " " + pgc);
        ++commands;
    }
    EXPECT_GT(commands, 0u);

    const char* source = std::getenv("KX_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    // The statement list comes from the source tree, not the generated fixture folder, so
    // KX_SOURCE_DIR must be set.
    std::ifstream stmts(std::string(source) + "/tests/fixtures/cmdtable_statements.txt");
    ASSERT_TRUE(stmts.is_open());
    size_t listed = 0;
    while (std::getline(stmts, line))
        if (!line.empty() && line[0] != '#')
            ++listed;
    // Every non-comment line of the statement list must correspond to exactly one distinct program
    // chain that has commands.
    EXPECT_EQ(statements.size(), listed);
}

TEST(IfoDumpTool, FailsOnAFolderWithoutADisc)
{
    KX_REQUIRE_IFODUMP();
    int code = 0;
    // Opening the folder fails, so the tool exits with 1 before printing any record.
    std::vector<IfoRecord> recs = IfoDump("/nonexistent-kx-folder", false, &code);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(recs.empty());
}

// A title set whose IFO is gone: the VMG is still dumped, and the tool says
// that something could not be read.
TEST(IfoDumpTool, ReportsAnUnreadableTitleSetAfterDumpingTheRest)
{
    KX_REQUIRE_IFODUMP();
    KX_REQUIRE_FIXTURE(dir, "twovts");
    // mkdtemp rewrites the XXXXXX in place, which is why the template is a writable char array.
    char tmpl[] = "/tmp/kx-ifodump-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string copy = tmpl;
    // Both the IFO and its BUP copy are removed, so title set 2 cannot be read from either.
    ASSERT_EQ(std::system(("cp -r '" + dir + "/VIDEO_TS' '" + copy + "/' && rm '" + copy + "/VIDEO_TS/VTS_02_0.IFO' '" +
                           copy + "/VIDEO_TS/VTS_02_0.BUP'")
                              .c_str()),
              0);
    int code = 0;
    std::vector<IfoRecord> recs = IfoDump(copy, false, &code);
    EXPECT_EQ(code, 1);
    // The VMG still reports two title sets, but only title set 1 gives a vtshdr record.
    EXPECT_EQ(One(recs, "vmg", {}).Num("vts_count"), 2);
    EXPECT_EQ(Select(recs, "vtshdr").size(), 1u);
    EXPECT_EQ(std::system(("rm -rf '" + copy + "'").c_str()), 0);
}

// ---- The validity check (--check) ---------------------------------------------------

std::set<std::string> InvalidCauses(const std::vector<IfoRecord>& recs)
{
    // A set keeps each cause once, so a fault reported several times still counts as 1 below.
    std::set<std::string> causes;
    for (const IfoRecord& r : recs)
        if (r.kind == "invalid")
            causes.insert(r.Get("cause"));
    return causes;
}

class ValidFixture : public ::testing::TestWithParam<const char*>
{
};

// What the public authoring tools make is valid as the check sees it.
TEST_P(ValidFixture, HasNothingInvalid)
{
    KX_REQUIRE_IFODUMP();
    KX_REQUIRE_FIXTURE(dir, GetParam());
    const std::vector<IfoRecord> recs = kxtest::IfoCheck(dir);
    // The streamed message, including recs[0], is evaluated only when the expectation fails, which
    // is when recs is not empty.
    EXPECT_TRUE(recs.empty()) << recs.size() << " lines, the first " << recs[0].kind << " " << recs[0].Get("cause");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ValidFixture,
                         ::testing::Values("pal1", "pal1split", "ntscmenu", "twovts", "cmdtable"));

uint32_t Be32(const std::vector<uint8_t>& b, size_t at)
{
    // This is a big-endian read. For example, bytes 00 00 01 02 give 258.
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// The byte offset of title PGC 1 in VTS_01_0.IFO: the PGC table's sector,
// then the offset its first search pointer gives.
size_t FirstTitlePgc(const std::vector<uint8_t>& ifo)
{
    // Worked example: a table at sector 5 starts at byte 10240, and the offset read from byte
    // 10252 is added to it.
    const size_t table = size_t(Be32(ifo, 0xcc)) * 2048;
    return table + Be32(ifo, table + 8 + 4);
}

// One damage of a copy of pal1 each, and the cause the check names for it.
TEST(IfoDumpCheck, NamesEachDamage)
{
    KX_REQUIRE_IFODUMP();
    KX_REQUIRE_FIXTURE(dir, "pal1");
    struct Case
    {
        const char* cause;
        const char* file;
        // Each damage edits the in-memory bytes of the copied file before they are written back
        // over it.
        void (*damage)(std::vector<uint8_t>& bytes);
    } cases[] = {
        // a sector of video data that is no pack any more
        {"pack", "VTS_01_1.VOB", [](std::vector<uint8_t>& b) { std::fill(b.begin() + 2048, b.begin() + 4096, 0xaa); }},
        // the first navigation pack gone
        {"navmap", "VTS_01_1.VOB", [](std::vector<uint8_t>& b) { std::fill(b.begin(), b.begin() + 2048, 0); }},
        // the seventh byte of the first title audio entry
        {"reserved", "VTS_01_0.IFO", [](std::vector<uint8_t>& b) { b[0x204 + 6] = 0x5a; }},
        // sub-picture stream 32 of a domain of one
        {"stream", "VTS_01_0.IFO", [](std::vector<uint8_t>& b) { b[FirstTitlePgc(b) + 0x1c + 4 * 31] |= 0x80; }},
        // libdvdread's own check: a sub-picture control that selects no
        // stream holds stream numbers
        {"libdvdread", "VTS_01_0.IFO", [](std::vector<uint8_t>& b) { b[FirstTitlePgc(b) + 0x1c + 4 * 30 + 1] = 2; }},
        // the next PGC 9 of a table of fewer
        {"link", "VTS_01_0.IFO", [](std::vector<uint8_t>& b) { b[FirstTitlePgc(b) + 0x9d] = 9; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cause);
        char tmpl[] = "/tmp/kx-ifocheck-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        const std::string copy = tmpl;
        ASSERT_EQ(std::system(("cp -r '" + dir + "/VIDEO_TS' '" + copy + "/'").c_str()), 0);
        const std::string path = copy + "/VIDEO_TS/" + c.file;
        std::vector<uint8_t> bytes = kxtest::ReadWholeFile(path);
        // More than two sectors are needed because the pack case overwrites bytes 2048 to 4095.
        ASSERT_GT(bytes.size(), 4096u);
        c.damage(bytes);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        // Only the named cause must be present; other causes the same damage triggers are allowed.
        const std::set<std::string> causes = InvalidCauses(kxtest::IfoCheck(copy));
        EXPECT_EQ(causes.count(c.cause), 1u);
        // Each case gets its own fresh copy, so the damages never add up across cases.
        EXPECT_EQ(std::system(("rm -rf '" + copy + "'").c_str()), 0);
    }
}

} // namespace

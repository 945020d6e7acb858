/*
 * Exercises the validator's message list, the base dispatch and the structure checks, from single
 * references up to whole fixture discs. Small models built in memory are checked one reference at
 * a time through MessagesOf. DiscMessages runs CheckDisc over a disc and collects its lines. Tests
 * that load a fixture disc skip when it was not generated. The report tests compare
 * ReportStructureMessages's log entries with the validator's own lines.
 */
#include "DVD/source/Validator.h"

#include "DVD/source/AngleBlock.h"
#include "DVD/source/DVD.h"
#include "DVD/source/Menu.h"
#include "DVD/source/NavPack.h"
#include "DVD/source/PGC.h"
#include "DVD/source/PgcTable.h"
#include "DVD/source/StockCells.h"
#include "DVD/source/VobCell.h"
#include "DVD/source/button.h"
#include "DVD/source/title.h"
#include "Shared/source/DvdFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FixtureDisc.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PgcTestSupport.h"
#include "tests/support/TestNodes.h"
#include "tests/support/TestSinks.h"

using kxtest::TestNode;

namespace
{

// Reports the same text for every reference of field 1 and nothing else.
class FieldOneChecker : public CDvdValidator
{
public:
    // Each visit is counted, so a test can tell visits from listed messages. A new message is made
    // on every call, which leaves the list to drop repeats.
    CDvdValidationMessage* Visit(const CDvdReference& reference) override
    {
        ++visits;
        return reference.nField == 1 ? new CDvdValidationMessage(reference, "bad field") : nullptr;
    }
    int visits = 0;
};

} // namespace

TEST(Validator, MessagesAreKeptWithoutDuplicates)
{
    TestNode a(DVDNODE_PGC, nullptr);
    TestNode b(DVDNODE_PGC, nullptr);
    CDvdValidationMessages messages;
    // Five messages and a null go in. The list keeps four of them in insertion order, dropping
    // only the exact repeat and the null.
    messages.Add(new CDvdValidationMessage(CDvdReference(&a, 1, 0), "one"));
    messages.Add(new CDvdValidationMessage(CDvdReference(&a, 1, 0), "one")); // same: dropped
    messages.Add(new CDvdValidationMessage(CDvdReference(&a, 1, 0), "One")); // text differs in case
    messages.Add(new CDvdValidationMessage(CDvdReference(&a, 1, 1), "one")); // index differs
    messages.Add(new CDvdValidationMessage(CDvdReference(&b, 1, 0), "one")); // node differs
    messages.Add(nullptr);
    // Index 1 is the case variant and index 3 the one on node b, so both survived and order is
    // kept.
    ASSERT_EQ(messages.GetSize(), 4u);
    EXPECT_STREQ(messages[1]->GetText(), "One");
    EXPECT_EQ(messages[3]->GetReference().pNode, &b);
}

TEST(Validator, CheckListsWhatTheVisitFinds)
{
    TestNode node(DVDNODE_PGC, nullptr);
    FieldOneChecker checker;
    CDvdValidationMessages messages;
    // Field 0 gives nothing and field 1 gives a message each time. The third Check still returns
    // true although the list stays at one entry.
    EXPECT_FALSE(checker.Check(CDvdReference(&node, 0, 0), messages));
    EXPECT_TRUE(checker.Check(CDvdReference(&node, 1, 0), messages));
    EXPECT_TRUE(checker.Check(CDvdReference(&node, 1, 0), messages)); // reported again, listed once
    EXPECT_EQ(checker.visits, 3);
    EXPECT_EQ(messages.GetSize(), 1u);

    // The plain base finds nothing for any reference, so it leaves the list as it was.
    CDvdValidator base;
    EXPECT_FALSE(base.Check(CDvdReference(&node, 1, 0), messages));
    EXPECT_EQ(messages.GetSize(), 1u);
}

// ---- The editor's checks ----------------------------------------------------------------

namespace
{

// The texts the validator finds for one reference.
std::vector<std::string> MessagesOf(const CDvdReference& reference)
{
    // A new validator is made per call and Check runs once, so at most one text comes back.
    CDvdStructureValidator validator;
    CDvdValidationMessages messages;
    validator.Check(reference, messages);
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < messages.GetSize(); ++i)
        texts.push_back(static_cast<const char*>(messages[i]->GetText()));
    return texts;
}

// Every message of a whole disc, in the chain form, one string per line.
std::vector<std::string> DiscMessages(CDvd& dvd)
{
    std::vector<std::string> lines;
    for (const CString& line : CDvdStructureValidator::CheckDisc(dvd))
        lines.push_back(static_cast<const char*>(line));
    return lines;
}

const BYTE kNop[8] = {0, 0, 0, 0, 0, 0, 0, 0};

void GotoLine(BYTE* pCommand, BYTE nLine)
{
    // Writes the eight command bytes with nLine as the last byte; the loop test below uses it as a
    // jump to that line.
    const BYTE bytes[8] = {0x00, 0x01, 0, 0, 0, 0, 0, nLine};
    memcpy(pCommand, bytes, 8);
}

// The disc holds nothing but this many empty title sets.
void GiveEmptyTitleSets(CDvd& dvd, unsigned nTitleSets)
{
    // Clear runs first so the count is exact; each title set is a copy of a blank CVts.
    dvd.Clear();
    for (unsigned i = 0; i < nTitleSets; ++i)
        dvd.AddVtsCopy(CVts(nullptr));
}

// The location of a report made in DVD.cpp: "<line>:DVD.cpp".
bool IsDvdCppLocation(const std::string& location)
{
    // Returns true only when a non-empty run of digits comes right before the first colon and the
    // rest is ":DVD.cpp". For example, "812:DVD.cpp" passes, while ":DVD.cpp" and "12:Title.cpp"
    // fail.
    const size_t colon = location.find(':');
    return colon != std::string::npos && colon > 0 && location.find_first_not_of("0123456789") == colon &&
           location.substr(colon) == ":DVD.cpp";
}

// A title set whose title table holds one title PGC of title 1.
CPgc* AddTitlePgc(CVts& vts)
{
    // The PGC is made with menu flag 0 for the set's PGC table and added to it. Category 0x81 ties
    // it to title 1, as the title test below shows 0x82 tying it to title 2.
    CPgc* pPgc = new CPgc(0, &vts.GetPgcTable());
    vts.GetPgcTable().AddPgc(pPgc);
    pPgc->m_nCategory = 0x81;
    return pPgc;
}

} // namespace

TEST(StructureValidator, DiscTitleSetLimit)
{
    struct Case
    {
        unsigned titleSets;
        const char* message;
    } cases[] = {{99, nullptr}, {100, "Too many Title Sets (max 99)"}};
    // 99 sits on the limit and gives no text; 100 is one over and gives exactly the one message.
    for (const Case& c : cases)
    {
        CDvd dvd;
        GiveEmptyTitleSets(dvd, c.titleSets);
        const std::vector<std::string> texts = MessagesOf(CDvdReference(&dvd, 0, 0));
        if (c.message == nullptr)
            EXPECT_TRUE(texts.empty()) << c.titleSets;
        else
            EXPECT_EQ(texts, std::vector<std::string>{c.message}) << c.titleSets;
    }
}

// A plain log collects each message as a warning behind its path, with the
// place in the engine that reported it.
TEST(StructureValidator, ReportOnAPlainLogGivesEachWarningALocation)
{
    CDvd dvd;
    GiveEmptyTitleSets(dvd, 100);
    CDvdLog log;
    // The report returns the number of messages and logs each one as an entry. Only the tail of
    // the text is fixed, because the path in front of it comes from the model.
    EXPECT_EQ(dvd.ReportStructureMessages(log), 1u);
    ASSERT_EQ(log.GetEntries().GetSize(), 1u);
    const CDvdLogEntry& entry = *log.GetEntries()[0];
    EXPECT_EQ(entry.GetKind(), 2u);
    const std::string text = entry.GetText() != nullptr ? entry.GetText() : "";
    const std::string message = " >> Too many Title Sets (max 99)";
    // The text must be longer than the message and end with it.
    EXPECT_TRUE(text.size() > message.size() &&
                text.compare(text.size() - message.size(), message.size(), message) == 0)
        << text;
    // The entry's location must be a line of DVD.cpp, in the form IsDvdCppLocation accepts.
    ASSERT_NE(entry.GetLocation(), nullptr);
    EXPECT_TRUE(IsDvdCppLocation(entry.GetLocation())) << entry.GetLocation();
    EXPECT_TRUE(log.HasWarning());
}

TEST(StructureValidator, TooManyCellsIsReportedBeforeTooManyPrograms)
{
    CreateStockCells();
    CDvd dvd;
    CPgc* pPgc = AddTitlePgc(*dvd.GetVts(0));
    for (int i = 0; i < 120; ++i)
        pPgc->AddBlankProgram();
    for (int i = 0; i < 136; ++i)
        pPgc->AddBlankCell();
    // 120 programs and 136 added cells must come to 256 IFO cells, one past the cell limit, while
    // 120 programs are also past the program limit. Only the cell message is expected.
    ASSERT_EQ(pPgc->GetIfoCellCount(), 256u);
    EXPECT_EQ(MessagesOf(CDvdReference(pPgc, 0, 0)), std::vector<std::string>{"Too many cells in the PGC (max 255)"});
    // Without the extra cells the programs are what is wrong.
    CPgc* pShort = AddTitlePgc(*dvd.GetVts(0));
    for (int i = 0; i < 120; ++i)
        pShort->AddBlankProgram();
    EXPECT_EQ(MessagesOf(CDvdReference(pShort, 0, 0)),
              std::vector<std::string>{"Too many programs in the PGC (max 99)"});
}

TEST(StructureValidator, TitlePgcWithoutOrBeyondItsTitle)
{
    CDvd dvd;
    CVts& vts = *dvd.GetVts(0);
    CPgc* pPgc = AddTitlePgc(vts);
    // Category 0 gives title number 0, the unassigned case. Then 0x82 with one title added asks
    // for title 2, past the count.
    pPgc->m_nCategory = 0;
    EXPECT_EQ(MessagesOf(CDvdReference(pPgc, 0, 0)), std::vector<std::string>{"PGC is not assigned to any title"});
    pPgc->m_nCategory = 0x82;
    vts.GetTitles().AddTitle(CChapterEntry());
    EXPECT_EQ(MessagesOf(CDvdReference(pPgc, 0, 0)),
              std::vector<std::string>{"PGC is assigned to title 2 while there are only 1 titles in VTS"});
}

TEST(StructureValidator, GotoItsOwnLineIsALoop)
{
    CDvd dvd;
    CPgc* pPgc = AddTitlePgc(*dvd.GetVts(0));
    BYTE gotoTwo[8];
    GotoLine(gotoTwo, 2);
    pPgc->m_preCommands.Add(gotoTwo);
    pPgc->m_preCommands.Add(gotoTwo);
    // Line 1 jumps on to line 2; line 2 jumps to itself.
    EXPECT_TRUE(MessagesOf(pgctest::CommandAt(pPgc->m_preCommands, 0)).empty());
    EXPECT_EQ(MessagesOf(pgctest::CommandAt(pPgc->m_preCommands, 1)),
              std::vector<std::string>{"Infinite loop. Command points to itself."});
}

// A PGC of a language unit is a menu PGC by its domain, whatever its menu
// flag says (a stored record or a copied First Play can carry 0).
TEST(StructureValidator, MenuEntryPgcWithPrevLink)
{
    for (const int nMenuFlag : {1, 0})
    {
        SCOPED_TRACE(nMenuFlag);
        // Each pass builds a fresh disc with one language unit, so the two flag values share no
        // state.
        CDvd dvd;
        CLanguageUnit* pUnit = dvd.GetVts(0)->GetLanguageUnits().AddUnit();
        CPgc* pMenu = new CPgc(nMenuFlag, pUnit);
        pUnit->AddPgc(pMenu);
        // Category 0x83 is read as an entry and 0x03 below as not, with the same nonzero Prev link
        // in both.
        pMenu->m_nCategory = 0x83;
        pMenu->m_wPrevPgc = 1;
        EXPECT_EQ(MessagesOf(CDvdReference(pMenu, PGCFIELD_PREV, 0)),
                  std::vector<std::string>{"Entry PGC in menu domain can't have Prev PGC link"});
        pMenu->m_nCategory = 0x03; // not an entry
        EXPECT_TRUE(MessagesOf(CDvdReference(pMenu, PGCFIELD_PREV, 0)).empty());
    }
}

TEST(StructureValidator, DuplicateVisitsAndTheCapOfTheChain)
{
    CDvd dvd;
    GiveEmptyTitleSets(dvd, 100);
    CDvdStructureValidator validator;
    CDvdValidationMessages messages;
    // The same disc reference checked twice returns true both times but lists one message.
    EXPECT_TRUE(validator.Check(CDvdReference(&dvd, 0, 0), messages));
    EXPECT_TRUE(validator.Check(CDvdReference(&dvd, 0, 0), messages));
    EXPECT_EQ(messages.GetSize(), 1u);

    CDvdValidationMessages many;
    for (uint32_t i = 0; i < 25; ++i)
        many.Add(new CDvdValidationMessage(CDvdReference(&dvd, 0, i), FormatString("m%u", i)));
    const std::string chain = static_cast<const char*>(many.FormatReferenceChain(20));
    // Lines are counted as newlines plus one, since the marker adds no newline of its own.
    size_t lines = 1;
    for (char ch : chain)
        lines += ch == '\n';
    EXPECT_EQ(lines, 20u);
    EXPECT_EQ(chain.substr(chain.size() - 12), " >> m19 ... ");
}

TEST(StructureValidator, CommandDomainTable)
{
    struct Case
    {
        BYTE bytes[8];
        uint8_t domain;
        const char* error;
    } cases[] = {
        {{0x00, 0x00, 0, 0, 0, 0, 0, 0}, DVDDOMAIN_VMG_MENU, ""},         // NOP
        {{0xE0, 0, 0, 0, 0, 0, 0, 0}, DVDDOMAIN_VMG_MENU, "Bad command"}, // type 7
        {{0x52, 0x00, 0x00, 0x0A, 0x00, 0x01, 0, 0},
         DVDDOMAIN_VMG_MENU,
         "Command is not allowed in this domain"}, // SetNVTMR
        {{0x52, 0x00, 0x00, 0x0A, 0x00, 0x01, 0, 0}, DVDDOMAIN_TITLE, ""},
        {{0x20, 0x01, 0, 0, 0, 0, 0, 0x0D}, DVDDOMAIN_VTS_MENU, "Command is not allowed in this domain"}, // LinkTailPGC
        {{0x20, 0x01, 0, 0, 0, 0, 0, 0x0D}, DVDDOMAIN_VTS_MENU | DVDDOMAIN_COMMAND_GROUP, ""},
    };
    // An empty expected text is the pass case. The last four entries pair a command refused in one
    // domain with the same bytes accepted in another domain or mask.
    for (const Case& c : cases)
        EXPECT_STREQ(CheckCommandDomain(c.bytes, c.domain), c.error) << int(c.bytes[0]) << " in " << int(c.domain);
}

TEST(StructureValidator, FixtureDiscsValidateClean)
{
    for (const char* fixture : {"pal1", "pal1split", "ntscmenu", "twovts"})
    {
        kxtest::FixtureDisc disc(fixture);
        // GTEST_SKIP leaves the whole test, so a missing fixture also skips those after it in the
        // list.
        if (!disc.ok)
            GTEST_SKIP() << "fixture " << fixture << " not generated";
        // Each fixture must give no lines at all.
        EXPECT_EQ(DiscMessages(disc.dvd), std::vector<std::string>()) << fixture;
    }
}

// The cmdtable disc compiles every statement dvdauthor knows, also those the
// DVD-Video standard does not allow where the fixture puts them: stream
// selections in the VMG menus (statements 17-20, 45 and 47) and link
// sub-instructions in pre-commands, which only cell and button commands may
// use (VMG menu PGCs 38-40 and title PGCs 7-11).
TEST(StructureValidator, CmdtableMessagesAreThoseOfItsStatements)
{
    kxtest::FixtureDisc disc("cmdtable");
    if (!disc.ok)
        GTEST_SKIP() << "fixture cmdtable not generated";
    // The expected order is that of the walk: the VMG menu PGCs first, then the title set's PGCs,
    // each flagged on its first pre-command.
    const std::string kText = " >> Invalid command format or command is not allowed in this domain";
    std::vector<std::string> expected;
    for (int pgc : {17, 18, 19, 20, 38, 39, 40, 45, 47})
        expected.push_back("VMG/LUs/Menu en/PGC " + std::to_string(pgc) + "/pre cmd 1" + kText);
    for (int pgc : {7, 8, 9, 10, 11})
        expected.push_back("VTS 1/PGCs/PGC " + std::to_string(pgc) + "/pre cmd 1" + kText);
    EXPECT_EQ(DiscMessages(disc.dvd), expected);
}

TEST(StructureValidator, ReportGivesEveryLineAsAWarningWithItsLocation)
{
    kxtest::FixtureDisc disc("cmdtable");
    if (!disc.ok)
        GTEST_SKIP() << "fixture cmdtable not generated";
    kxtest::RecordingLog log;
    const std::vector<std::string> lines = DiscMessages(disc.dvd);
    ASSERT_FALSE(lines.empty());
    // The report returns the same count as the validator's lines. Each line is logged with a "W:"
    // prefix and a DVD.cpp location, and no entry is an error.
    EXPECT_EQ(disc.dvd.ReportStructureMessages(log), lines.size());
    std::vector<std::string> reported;
    for (size_t i = 0; i < log.lines.size(); ++i)
    {
        EXPECT_TRUE(IsDvdCppLocation(log.locations[i])) << log.lines[i] << " @" << log.locations[i];
        reported.push_back(log.lines[i]);
    }
    std::vector<std::string> expected;
    for (const std::string& line : lines)
        expected.push_back("W:" + line);
    EXPECT_EQ(reported, expected);
    EXPECT_TRUE(log.HasWarning());
    EXPECT_FALSE(log.HasError());
}

// References broken on purpose through the model: each gives one message,
// on the reference that holds the broken number.
TEST(StructureValidator, BrokenReferencesOfTheModel)
{
    struct Case
    {
        const char* name;
        void (*breakIt)(CDvd& dvd);
        const char* line;
    } cases[] = {
        {"link to a PGC that is gone", [](CDvd& dvd) { dvd.GetVts(0)->GetPgcTable().GetPgc(0)->m_wNextPgc = 9; },
         "VTS 1/PGCs/PGC 1:NextPgc >> Invalid NextPGC destination"},
        {"button neighbour past the last button",
         [](CDvd& dvd)
         {
             // Neighbour 5 is past the three buttons of the first segment and is shown 1-based as
             // Button 6.
             CDvdButton* pButton = dvd.GetVmg().GetMenuDomain().GetBlock(0)->GetIlvu(0)->GetSegment(0)->GetButton(0);
             pButton->GetGroup(0).neighbours[BTNDIR_DOWN] = 5;
         },
         "VMG/menu blocks/menu block 1/BTN SEG 1/BTN 1:GRP 1: link down >> Reference to Button 6 while there are only "
         "3 "
         "Button(s) in this menu."},
        {"force-select button past the count",
         [](CDvd& dvd)
         {
             // The segment is reloaded from a packet declaring 3 buttons with forced select 5.
             PciPacket hli;
             hli.SetBtnNs(3);
             hli.SetFoslBtnn(5);
             dvd.GetVmg().GetMenuDomain().GetBlock(0)->GetIlvu(0)->GetSegment(0)->SetFromHli(hli, 0);
         },
         "VMG/menu blocks/menu block 1/BTN SEG 1:force select button >> Force select button is 5 while there are only "
         "3 "
         "Button(s) in this menu."},
        {"audio control beyond the streams",
         [](CDvd& dvd) { dvd.GetVts(0)->GetPgcTable().GetPgc(0)->m_audio[6].bEnabled = 1; },
         "VTS 1/PGCs/PGC 1:audio 7 >> There are only 1 audio tracks defined in this domain"},
        {"sub-picture control beyond the streams",
         [](CDvd& dvd) { dvd.GetVts(0)->GetPgcTable().GetPgc(0)->m_subpictures[9].bEnabled = 1; },
         "VTS 1/PGCs/PGC 1:subs 10 >> There are only 0 sub-picture tracks defined in this domain"},
        {"cell command past the count",
         [](CDvd& dvd) { dvd.GetVts(0)->GetPgcTable().GetPgc(1)->GetCell(0)->m_nCellCommand = 4; },
         "VTS 1/PGCs/PGC 2/ c1 >> Reference to Cell Command 4 while there are only 1 Cell Commands(s)."},
        {"chapter past the title's programs",
         [](CDvd& dvd)
         {
             // A chapter pointing at program 7 is added to title 1, whose PGC has 2 programs; the
             // expected line shows it as Program 8.
             CChapterEntry chapter;
             chapter.m_wProgram = 7;
             dvd.GetVts(0)->GetTitles().GetTitle(0)->AddChapter(chapter);
         },
         "VTS 1/Titles/Title 1:chapter 3 >> Reference to Program 8 while there are only 2 Program(s) available in PGC "
         "1."},
        {"command not allowed in its domain",
         [](CDvd& dvd)
         {
             const BYTE setTimer[8] = {0x52, 0x00, 0x00, 0x0A, 0x00, 0x01, 0x00, 0x00};
             // The command is appended after the PGC's existing pre-commands, which is why the
             // expected line names pre cmd 3.
             dvd.GetVmg().GetLanguageUnits().GetUnit(0)->GetPgc(0)->m_preCommands.Add(setTimer);
         },
         "VMG/LUs/Menu en/PGC 1/pre cmd 3 >> Invalid command format or command is not allowed in this domain"},
        {"jump to a title set the disc does not have",
         [](CDvd& dvd)
         {
             const BYTE jumpVts5[8] = {0x30, 0x06, 0x00, 0x01, 0x05, 0x83, 0x00, 0x00};
             dvd.GetVmg().GetLanguageUnits().GetUnit(0)->GetPgc(0)->m_preCommands.Add(jumpVts5);
         },
         "VMG/LUs/Menu en/PGC 1/pre cmd 3 >> Reference to VTS 5 while there are only 1 Video Title Sets available."},
    };
    for (const Case& c : cases)
    {
        // Each case loads its own copy of the fixture so one break never adds to the next. Each
        // case must give exactly one line, naming the broken reference.
        kxtest::FixtureDisc disc("ntscmenu");
        if (!disc.ok)
            GTEST_SKIP() << "fixture ntscmenu not generated";
        c.breakIt(disc.dvd);
        EXPECT_EQ(DiscMessages(disc.dvd), std::vector<std::string>{c.line}) << c.name;
    }
}

// An export names every dangling reference before it writes: one warning per
// validator message, in the validator's own line form.
TEST(StructureValidator, ReportLogsEveryMessageAsAWarning)
{
    kxtest::FixtureDisc disc("ntscmenu");
    if (!disc.ok)
        GTEST_SKIP() << "fixture ntscmenu not generated";
    kxtest::RecordingLog clean;
    // The untouched fixture reports nothing, so the two messages below come only from the breaks.
    EXPECT_EQ(disc.dvd.ReportStructureMessages(clean), 0u);
    EXPECT_TRUE(clean.lines.empty());

    CPgc* pPgc = disc.dvd.GetVts(0)->GetPgcTable().GetPgc(0);
    // Two independent breaks on one PGC give two messages, logged in the same order as CheckDisc
    // gives its lines.
    pPgc->m_wNextPgc = 9;
    pPgc->m_subpictures[9].bEnabled = 1;
    kxtest::RecordingLog log;
    EXPECT_EQ(disc.dvd.ReportStructureMessages(log), 2u);
    std::vector<std::string> expected;
    for (const std::string& line : DiscMessages(disc.dvd))
        expected.push_back("W:" + line);
    EXPECT_EQ(log.lines, expected);
    EXPECT_FALSE(log.HasError());
}

// The Video Manager node: its children and their names, the notices it
// passes down and what a copy keeps.
#include "DVD/source/DVD.h"
#include "DVD/source/VMG.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// memcpy keeps the two characters in text order in memory, whatever the host's byte order.
WORD Code(const char* text)
{
    WORD code = 0;
    memcpy(&code, text, 2);
    return code;
}

// A VMG with two menu language units ("fr" and one whose code is no pair of
// letters) and a title table of two entries.
void FillVmg(CVmg& vmg)
{
    vmg.GetLanguageUnits().AddUnit()->SetLanguageCode(Code("fr"));
    // "1a" is not a pair of letters, so its child name lacks the code.
    vmg.GetLanguageUnits().AddUnit()->SetLanguageCode(Code("1a"));
    vmg.GetTitles().AddEntry(CVmgTitleEntry{0, 0});
    vmg.GetTitles().AddEntry(CVmgTitleEntry{0, 1});
}

TEST(VmgNode, ChildrenWithAndWithoutFirstPlay)
{
    CDvd dvd;
    CVmg& vmg = dvd.GetVmg();
    FillVmg(vmg);
    // Two units plus the title table; the menu domain is not a child.
    ASSERT_EQ(vmg.GetChildCount(), 3u);
    EXPECT_EQ(vmg.GetChild(0), vmg.GetLanguageUnits().GetUnit(0));
    EXPECT_EQ(vmg.GetChild(1), vmg.GetLanguageUnits().GetUnit(1));
    EXPECT_EQ(vmg.GetChild(2), &vmg.GetTitles());
    // An index one past the last child yields null, and an empty name at 721.
    EXPECT_EQ(vmg.GetChild(3), nullptr);
    EXPECT_STREQ((const char*)vmg.GetChildName(0), "Menus fr");
    EXPECT_STREQ((const char*)vmg.GetChildName(1), "Menus ");
    EXPECT_STREQ((const char*)vmg.GetChildName(2), "VMG Titles");
    EXPECT_STREQ((const char*)vmg.GetChildName(3), "");

    // Adding a first play shifts every other child up by one index.
    vmg.CreateFirstPlayPgc();
    ASSERT_EQ(vmg.GetChildCount(), 4u);
    EXPECT_EQ(vmg.GetChild(0), vmg.GetFirstPlayPgc());
    EXPECT_STREQ((const char*)vmg.GetChildName(0), "First Play");
    EXPECT_EQ(vmg.GetChild(1), vmg.GetLanguageUnits().GetUnit(0));
    EXPECT_STREQ((const char*)vmg.GetChildName(2), "Menus ");
    EXPECT_EQ(vmg.GetChild(3), &vmg.GetTitles());
    EXPECT_EQ(vmg.GetChild(4), nullptr);
}

TEST(VmgNode, ClearingMarksReachesEverythingBelowAndTheTitleFlags)
{
    CDvd dvd;
    CVmg& vmg = dvd.GetVmg();
    FillVmg(vmg);
    vmg.CreateFirstPlayPgc();
    vmg.GetTitles().SetFlag(0, 1);
    vmg.GetTitles().SetFlag(1, 0x80);
    // Marks are set on nodes at several depths, including the unit and the PGC that the VMG
    // reaches only by forwarding.
    CDvdObject* marked[] = {&vmg, &vmg.GetLanguageUnits(), vmg.GetLanguageUnits().GetUnit(1), vmg.GetFirstPlayPgc()};
    for (CDvdObject* node : marked)
        node->SetFlags(DVDFLAG_MARK | DVDFLAG_MODIFIED);

    // The sender is the disc rather than the VMG, so the notice is forwarded rather than answered
    // as an is-in-tree query.
    vmg.Notify(&dvd, DVDNOTICE_CLEAR_MARKS, 0, 0);
    for (CDvdObject* node : marked)
        EXPECT_EQ(node->GetFlags(), DVDFLAG_MODIFIED) << int(node->GetKind());
    // Both flag bytes are zeroed whatever value they held.
    EXPECT_EQ(vmg.GetTitles().GetFlag(0), 0);
    EXPECT_EQ(vmg.GetTitles().GetFlag(1), 0);
}

TEST(VmgNode, ACopyKeepsTheIdentitiesOfTheVmgAndItsTables)
{
    CDvd dvd;
    CVmg& source = dvd.GetVmg();
    FillVmg(source);
    // A non-zero flag shows that the flag bytes are copied along with the entries.
    source.GetTitles().SetFlag(1, 5);

    CDvd other;
    CVmg& copy = other.GetVmg();
    copy = source;
    EXPECT_EQ(copy.GetId(), source.GetId());
    // The identity is copied but the parent stays the other disc.
    EXPECT_EQ(copy.GetParent(), &other);
    EXPECT_EQ(copy.GetTitles().GetId(), source.GetTitles().GetId());
    ASSERT_EQ(copy.GetTitles().GetEntryCount(), 2u);
    EXPECT_EQ(copy.GetTitles().GetEntry(1)->nTitle, 1);
    EXPECT_EQ(copy.GetTitles().GetFlag(1), 5);
    EXPECT_EQ(copy.GetLanguageUnits().GetId(), source.GetLanguageUnits().GetId());
    ASSERT_EQ(copy.GetLanguageUnits().GetUnitCount(), 2u);
    for (uint32_t u = 0; u < 2; ++u)
    {
        EXPECT_EQ(copy.GetLanguageUnits().GetUnit(u)->GetId(), source.GetLanguageUnits().GetUnit(u)->GetId());
        // Same ids, but the units are new objects, not shared ones.
        EXPECT_NE(copy.GetLanguageUnits().GetUnit(u), source.GetLanguageUnits().GetUnit(u));
    }

    // Assigning the VMG to itself changes nothing.
    source.ClearModified();
    const CLanguageUnit* pUnit = source.GetLanguageUnits().GetUnit(0);
    CVmg& same = source;
    source = same;
    // Without the self-assignment guard, Clear would empty the VMG and mark it modified.
    EXPECT_FALSE(source.IsModified());
    // The very same unit object remains, so nothing was rebuilt.
    EXPECT_EQ(source.GetLanguageUnits().GetUnit(0), pUnit);
    EXPECT_EQ(source.GetTitles().GetEntryCount(), 2u);
    EXPECT_EQ(source.GetTitles().GetFlag(1), 5);
}

} // namespace

/*
 * Table-driven checks of the domain rows. They cover the over-target tip below, at and above a
 * 4486 Mb target and with zero or negative targets. They also cover the delete-menus label for
 * letter and non-letter codes, and the format, display and conversion rows built from two video
 * attribute bytes.
 */
#include "DvdGui/core/DomainRows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace
{

TEST(DomainRows, ADiscOverTheTargetSizeSaysByHowMuch)
{
    // The cases sit one byte below, at, one byte above and 1.5 Mb above this size.
    const uint64_t kTarget = uint64_t(4486) * 1048576;
    // A target of -1 adds 1 Mb to the size, so 1048576 bytes read 2.00 Mb over, and 0 bytes
    // against -3 read 3.00 Mb.
    const struct
    {
        uint64_t size;
        int targetMb;
        const char* tip;
    } cases[] = {
        {kTarget - 1, 4486, ""},
        {kTarget, 4486, ""},
        {kTarget + 1, 4486, "Disk is 0.00 Mb larger than specified target size."},
        {kTarget + 3 * 1048576 / 2, 4486, "Disk is 1.50 Mb larger than specified target size."},
        {1, 0, "Disk is 0.00 Mb larger than specified target size."},
        {0, 0, ""},
        {1048576, -1, "Disk is 2.00 Mb larger than specified target size."},
        {0, -3, "Disk is 3.00 Mb larger than specified target size."},
    };
    // The CString tip is compared as a C string, so a tip within the target must equal "".
    for (const auto& c : cases)
        EXPECT_STREQ(GetOverTargetTip(c.size, c.targetMb), c.tip) << c.size;
}

// Packs two characters into a WORD in memory order, the same order GetDeleteMenusText reads them
// back.
WORD Code(const char* text)
{
    WORD w;
    memcpy(&w, text, 2);
    return w;
}

TEST(DomainRows, TheDeleteEntryNamesTheLanguageOnlyWhenItIsLetters)
{
    EXPECT_STREQ(GetDeleteMenusText(Code("en")), "&Delete en menus");
    // A code containing a digit, or a zero code, gives an empty language and leaves two spaces in
    // the label.
    EXPECT_STREQ(GetDeleteMenusText(Code("d1")), "&Delete  menus");
    EXPECT_STREQ(GetDeleteMenusText(0), "&Delete  menus");
}

TEST(DomainRows, VideoAttributesGiveFormatDisplayAndConversions)
{
    // byte 0: standard in bits 5-4, aspect in 3-2, pan-scan and letterbox
    // refused in bits 1 and 0; byte 1: picture size in bits 3-2,
    // letterboxed in bit 1
    const struct
    {
        // Holds the two attribute bytes under test and the expected field and value of each row,
        // in order.
        BYTE b0, b1;
        std::vector<std::pair<const char*, const char*>> rows;
    } cases[] = {
        {0x1C,
         0x00,
         {{" Format ", " PAL (720x576)"},
          {" Display ", " Wide (16:9)"},
          {" Conversion to 4:3 ", " letterbox,  pan/scan"}}},
        {0x1F, 0x00, {{" Format ", " PAL (720x576)"}, {" Display ", " Wide (16:9)"}, {" Conversion to 4:3 ", " none"}}},
        {0x0D,
         0x00,
         {{" Format ", " NTSC (720x480)"}, {" Display ", " Wide (16:9)"}, {" Conversion to 4:3 ", " pan/scan"}}},
        {0x0E,
         0x00,
         {{" Format ", " NTSC (720x480)"}, {" Display ", " Wide (16:9)"}, {" Conversion to 4:3 ", " letterbox"}}},
        {0x00, 0x02, {{" Format ", " NTSC (720x480)"}, {" Display ", " Normal (4:3), letterboxed"}}},
        {0x10, 0x18, {{" Format ", " PAL (352x288)"}, {" Display ", " Normal (4:3)"}}},
        // standards 2 and 3 read as 525/60
        {0x20, 0x00, {{" Format ", " NTSC (720x480)"}, {" Display ", " Normal (4:3)"}}},
        {0x30, 0x08, {{" Format ", " NTSC (704x480)"}, {" Display ", " Normal (4:3)"}}},
    };
    for (const auto& c : cases)
    {
        CVideoAttributes video{{c.b0, c.b1}};
        const std::vector<CVideoInfoRow> rows = GetVideoInfoRows(video);
        // ASSERT stops a case whose row count differs before the loop can index past the shorter
        // list.
        ASSERT_EQ(rows.size(), c.rows.size()) << int(c.b0);
        for (size_t i = 0; i < rows.size(); ++i)
        {
            EXPECT_STREQ(rows[i].strField, c.rows[i].first);
            // Both bytes are printed on failure so the failing case can be identified.
            EXPECT_STREQ(rows[i].strValue, c.rows[i].second) << int(c.b0) << " " << int(c.b1);
        }
    }
}

} // namespace

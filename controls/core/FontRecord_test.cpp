// The option font's text form: the default line, the round trip, growing, and
// damaged registry texts read back field by field.
#include "controls/core/FontRecord.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace
{

// Equal up to the face name's terminator; what lies behind it is no part of the font.
void ExpectSameFont(const FONT_RECORD& a, const FONT_RECORD& b)
{
    EXPECT_EQ(std::memcmp(&a, &b, offsetof(FONT_RECORD, lfFaceName)), 0);
    EXPECT_STREQ(a.lfFaceName, b.lfFaceName);
}

const char kDefaultText[] = "-12,0,0,0,400,0,0,0,0,0,0,2,18,Times New Roman,0";

TEST(FontRecord, DefaultFontHasItsKnownText)
{
    EXPECT_STREQ(FontRecordToString(DefaultFontRecord(), 0), kDefaultText);
}

TEST(FontRecord, TextGivesBackTheFontAndItsColour)
{
    FONT_RECORD lf = DefaultFontRecord();
    lf.lfHeight = 17;
    lf.lfEscapement = -900;
    lf.lfWeight = 700;
    lf.lfItalic = 1;
    lf.lfCharSet = 238;
    lf.lfPitchAndFamily = 49;
    std::strcpy(lf.lfFaceName, "Courier New");
    const CString text = FontRecordToString(lf, 0x00FF8040u);

    FONT_RECORD back{};
    uint32_t color = 0;
    ASSERT_TRUE(FontRecordFromString(text, back, color));
    ExpectSameFont(back, lf);
    EXPECT_EQ(color, 0x00FF8040u);

    ASSERT_TRUE(FontRecordFromString(kDefaultText, back, color));
    const FONT_RECORD def = DefaultFontRecord();
    ExpectSameFont(back, def);
    EXPECT_EQ(color, 0u);
}

TEST(FontRecord, LongFaceNameIsCutTo31Characters)
{
    const std::string face(100, 'F');
    const std::string text = "-12,0,0,0,400,0,0,0,0,0,0,2,18," + face + ",255";
    FONT_RECORD lf{};
    std::memset(&lf, 0x55, sizeof lf);
    uint32_t color = 0;
    ASSERT_TRUE(FontRecordFromString(text.c_str(), lf, color));
    EXPECT_EQ(std::string(lf.lfFaceName), std::string(31, 'F'));
    EXPECT_EQ(color, 255u);
}

// Registry texts written by hand or by older builds are read the forgiving
// way: numbers as far as they go, bytes cut to 8 bits, the colour from all
// that follows the face name.
TEST(FontRecord, DamagedFieldsAreReadAsFarAsTheyGo)
{
    const struct
    {
        const char* text;
        const char* read;
    } cases[] = {
        {"-12,0,0,0,400,0,0,0,300,0,0,2,18,Arial,0", "-12,0,0,0,400,0,0,0,44,0,0,2,18,Arial,0"},
        {"-12,0,0,0,400,0,0,0,-1,0,0,2,18,Arial,0", "-12,0,0,0,400,0,0,0,255,0,0,2,18,Arial,0"},
        {"-12,0,0,0,400,0,0,0,0,0,0,2,18,Ar,ial,0", "-12,0,0,0,400,0,0,0,0,0,0,2,18,Ar,0"},
        {"-12,0,0,0,400,0,0,0,0,0,0,2,18,Ar,7,0", "-12,0,0,0,400,0,0,0,0,0,0,2,18,Ar,7"},
        {"-12,0,0,0,bold,0,0,0,0,0,0,2,18,Arial,0", "-12,0,0,0,0,0,0,0,0,0,0,2,18,Arial,0"},
        {"-12,0,0,0,700x,0,0,0,0,0,0,2,18,Arial,0", "-12,0,0,0,700,0,0,0,0,0,0,2,18,Arial,0"},
        {" -12,,0,0, +400,0,0,0,0,0,0,2,18,Arial,0", "-12,0,0,0,400,0,0,0,0,0,0,2,18,Arial,0"},
        {"-12,0,0,0,400,0,0,0,0,0,0,2,18,Arial,", "-12,0,0,0,400,0,0,0,0,0,0,2,18,Arial,0"},
        {"-12,0,0,0,400,0,0,0,0,0,0,2,18,Arial", "-12,0,0,0,400,0,0,0,0,0,0,2,18,Arial,0"},
        {"-12,0,0,0,400,0,0,0,0,0,0,2,18,Arial,12x", "-12,0,0,0,400,0,0,0,0,0,0,2,18,Arial,12"},
        {"-12,0,0,0,400,0,0,0,0,0,0,2,18,Arial,-5", "-12,0,0,0,400,0,0,0,0,0,0,2,18,Arial,4294967291"},
        {"99999999999,0,0,0,400,0,0,0,0,0,0,2,18,,0", "1215752191,0,0,0,400,0,0,0,0,0,0,2,18,,0"},
    };
    for (const auto& c : cases)
    {
        FONT_RECORD lf = DefaultFontRecord();
        uint32_t color = 77;
        EXPECT_TRUE(FontRecordFromString(c.text, lf, color)) << c.text;
        EXPECT_STREQ(FontRecordToString(lf, color), c.read) << c.text;
    }
}

TEST(FontRecord, TextOfFewerThanFourteenFieldsLeavesTheRecordAlone)
{
    const char* const texts[] = {"", "-12,0,0,0,400", "-12,0,0,0,400,0,0,0,0,0,0,2,Arial", nullptr};
    for (const char* text : texts)
    {
        FONT_RECORD lf = DefaultFontRecord();
        uint32_t color = 77;
        EXPECT_FALSE(FontRecordFromString(text, lf, color)) << (text != nullptr ? text : "(null)");
        EXPECT_STREQ(FontRecordToString(lf, color), "-12,0,0,0,400,0,0,0,0,0,0,2,18,Times New Roman,77");
    }
}

TEST(FontRecord, GrowKeepsTheSign)
{
    const struct
    {
        int32_t height;
        int n;
        int32_t grown;
    } cases[] = {{-12, -2, -10},           {-12, 3, -15}, {12, 2, 14}, {0, 2, 2}, {INT32_MIN, 5, INT32_MIN},
                 {INT32_MAX, 1, INT32_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(GrowFontHeight(c.height, c.n), c.grown) << c.height << " " << c.n;
}

} // namespace

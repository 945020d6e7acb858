/*
 * Tests the project stream: numbers in little-endian order, a false result once a transfer comes
 * up short, count checks against the bytes left, and strings. StoredText builds the stored form of
 * a string by hand, so a read can be given any length field. WriteString stores a 4-byte length
 * that counts the NUL, then the text and the NUL. The buffer form of ReadString returns a count
 * and always leaves a terminated text. The CString form refuses damaged texts. BoastingReader
 * reports moving more bytes than it was asked for.
 */
#include "DVD/source/ProjectStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/MemoryProjectStream.h"

using kxtest::MemoryProjectReader;
using kxtest::MemoryProjectWriter;

namespace
{

// Keeps only the low 8 bits of each value.
std::vector<uint8_t> StreamBytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> bytes;
    for (int v : values)
        bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}

// A stored text as WriteString lays it out, with a length field of choice.
std::vector<uint8_t> StoredText(uint32_t storedLength, const std::string& body)
{
    // The length goes least significant byte first, so 11 becomes 0B 00 00 00.
    std::vector<uint8_t> bytes = {uint8_t(storedLength), uint8_t(storedLength >> 8), uint8_t(storedLength >> 16),
                                  uint8_t(storedLength >> 24)};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// A reader that claims to have moved more than it was asked.
class BoastingReader : public CProjectReader
{
public:
    // Claims one byte more than asked. The test below expects ReadByte to refuse this and leave
    // the transferred count at 0.
    uint32_t Read(void*, uint32_t count) override { return count + 1; }
    uint64_t GetSize() const override { return 100; }
};

} // namespace

TEST(ProjectStream, NumbersAreLittleEndianInTheirOwnWidth)
{
    MemoryProjectWriter writer;
    EXPECT_TRUE(WriteByte(writer, 0x12));
    EXPECT_TRUE(WriteWord(writer, 0x3456));
    EXPECT_TRUE(WriteDword(writer, 0x789ABCDE));
    EXPECT_TRUE(WriteQword(writer, 0x0102030405060708ull));
    // Each value is stored in its own width, low byte first: 0x3456 becomes 56 34, and 1 + 2 + 4 +
    // 8 = 15 bytes in all.
    EXPECT_EQ(writer.bytes, StreamBytes({0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(writer.GetTransferred(), 15u);
    EXPECT_TRUE(writer.IsOk());

    MemoryProjectReader reader(writer.bytes);
    uint8_t b = 0;
    uint16_t w = 0;
    uint32_t d = 0;
    uint64_t q = 0;
    EXPECT_TRUE(ReadByte(reader, b));
    EXPECT_TRUE(ReadWord(reader, w));
    EXPECT_TRUE(ReadDword(reader, d));
    EXPECT_TRUE(ReadQword(reader, q));
    EXPECT_EQ(b, 0x12);
    EXPECT_EQ(w, 0x3456);
    EXPECT_EQ(d, 0x789ABCDEu);
    EXPECT_EQ(q, 0x0102030405060708ull);
    EXPECT_EQ(reader.GetBytesLeft(), 0u);
    EXPECT_TRUE(reader.IsOk());
}

TEST(ProjectStream, ShortTransfersClearOk)
{
    MemoryProjectReader reader(StreamBytes({1, 2, 3}));
    uint16_t w = 0;
    EXPECT_TRUE(ReadWord(reader, w));
    uint32_t d = 0xFFFFFFFF;
    // One byte is left for a 4-byte read. The read fails, sets d to 0, and still takes that byte,
    // so 3 bytes in all are transferred.
    EXPECT_FALSE(ReadDword(reader, d));
    EXPECT_EQ(d, 0u);
    EXPECT_FALSE(reader.IsOk());
    EXPECT_EQ(reader.GetTransferred(), 3u);
    EXPECT_EQ(reader.GetBytesLeft(), 0u);

    // Room for 5 bytes: the dword takes 4, and the word fails with 1 byte of room left, which
    // still counts as transferred.
    MemoryProjectWriter writer(5);
    EXPECT_TRUE(WriteDword(writer, 1));
    EXPECT_FALSE(WriteWord(writer, 2));
    EXPECT_FALSE(writer.IsOk());
    EXPECT_EQ(writer.GetTransferred(), 5u);

    BoastingReader boaster;
    uint8_t byte = 0;
    EXPECT_FALSE(ReadByte(boaster, byte));
    EXPECT_EQ(boaster.GetTransferred(), 0u);
}

TEST(ProjectStream, CountsAreCheckedAgainstTheBytesLeft)
{
    MemoryProjectReader reader(std::vector<uint8_t>(40));
    uint32_t skip = 0;
    ASSERT_TRUE(ReadDword(reader, skip));
    EXPECT_EQ(reader.GetBytesLeft(), 36u);
    // CanHold(count, size) holds when count * size fits in the 36 bytes left. 2 * 18 = 36 fits and
    // 3 * 18 = 54 does not. A count of 37 fails even at size 0, UINT64_MAX fails without
    // overflowing, and a count of 0 always fits.
    EXPECT_TRUE(reader.CanHold(2, 18));
    EXPECT_FALSE(reader.CanHold(3, 18));
    EXPECT_TRUE(reader.CanHold(36, 1));
    EXPECT_FALSE(reader.CanHold(37, 0));
    EXPECT_FALSE(reader.CanHold(UINT64_MAX, 1));
    EXPECT_TRUE(reader.CanHold(0, 1000));
}

TEST(ProjectStream, WriteStringStoresLengthTextAndNul)
{
    MemoryProjectWriter writer;
    writer.WriteString("abc");
    writer.WriteString("");
    // "abc" is stored with length 4, and the empty string with length 1 and just its NUL.
    EXPECT_EQ(writer.bytes, StreamBytes({4, 0, 0, 0, 'a', 'b', 'c', 0, 1, 0, 0, 0, 0}));
}

TEST(ProjectStream, ReadStringAlwaysLeavesATerminatedText)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> stored;
        uint32_t capacity;
        uint32_t result;
        std::string text;
        uint64_t left;
    };
    const std::string ten = "0123456789";
    // The result is the part of the stored length not taken. Longer than the buffer: 11 - 8 = 3,
    // and those 3 bytes stay in the stream. Cut short: 11 - 4 = 7. Huge length: 0xFFFFFFFF - 2. A
    // missing NUL or missing length gives 1.
    const Case cases[] = {
        {"whole", StoredText(11, ten + '\0'), 11, 0, ten, 0},
        {"roomy buffer", StoredText(11, ten + '\0'), 64, 0, ten, 0},
        {"longer than the buffer", StoredText(11, ten + '\0'), 8, 3, "0123456", 3},
        {"no NUL", StoredText(3, "abc"), 10, 1, "abc", 0},
        {"no NUL, buffer just fits", StoredText(3, "abc"), 3, 1, "ab", 0},
        {"zero length", StoredText(0, ""), 4, 1, "", 0},
        {"cut short", StoredText(11, "0123"), 64, 7, "0123", 0},
        {"no length", StreamBytes({5, 0}), 8, 1, "", 0},
        {"huge length", StoredText(0xFFFFFFFF, "ab"), 16, 0xFFFFFFFD, "ab", 0},
    };
    for (const Case& c : cases)
    {
        MemoryProjectReader reader(c.stored);
        // The buffer is filled with 'x', so the text reads as expected only if ReadString wrote
        // the terminating NUL itself.
        std::vector<char> buffer(c.capacity, 'x');
        EXPECT_EQ(reader.ReadString(buffer.data(), c.capacity), c.result) << c.name;
        EXPECT_EQ(std::string(buffer.data()), c.text) << c.name;
        EXPECT_EQ(reader.GetBytesLeft(), c.left) << c.name;
    }
}

TEST(ProjectStream, ReadStringIntoCStringRefusesDamage)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> stored;
        uint32_t maxLength;
        bool ok;
        const char* text;
    };
    // maxLength counts characters without the NUL, so a stored length of 4 passes with 3 and fails
    // with 2.
    const Case cases[] = {
        {"whole", StoredText(4, std::string("abc") + '\0'), 3, true, "abc"},
        {"empty", StoredText(1, std::string(1, '\0')), 0, true, ""},
        {"too long", StoredText(4, std::string("abc") + '\0'), 2, false, ""},
        {"no NUL", StoredText(4, "abcd"), 10, false, ""},
        {"NUL inside", StoredText(4, std::string("a\0c\0", 4)), 10, false, ""},
        {"zero length", StoredText(0, ""), 10, false, ""},
        {"beyond the stream", StoredText(0x7FFFFFF0, "abc"), 0x7FFFFFFF, false, ""},
    };
    for (const Case& c : cases)
    {
        MemoryProjectReader reader(c.stored);
        // Starts as "old", so each case shows that a refused read leaves the text empty rather
        // than keeping the old one.
        CString text("old");
        EXPECT_EQ(reader.ReadString(text, c.maxLength), c.ok) << c.name;
        EXPECT_STREQ(text, c.text) << c.name;
    }
}

// Layout files as written, the files the reader must refuse without reading
// past their end, and the ones it reads without a state to apply.
#include "DvdGui/core/LayoutFile.h"

#include "framework/core/CMemFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

using Bytes = std::vector<uint8_t>;

const char kProfile[] = "CFRMPRGR0";

Bytes Contents(CMemFile& file)
{
    Bytes bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

Bytes WriteFile(const char* pszProfile, const Bytes* pState)
{
    CMemFile file;
    WriteLayoutSignature(file);
    EXPECT_TRUE(WriteLayoutHeader(file, pszProfile));
    WriteLayoutState(file, pState);
    return Contents(file);
}

// Signature and body read as the program does; the state is kept in *pState.
bool ReadFile(const Bytes& bytes, const char* pszProfile = kProfile, Bytes* pState = nullptr)
{
    if (pState)
        pState->clear();
    CMemFile file(bytes.data(), UINT(bytes.size()));
    if (!ReadLayoutSignature(file))
        return false;
    Bytes state = {0xEE};
    const bool bRead = ReadLayoutBody(file, pszProfile, state);
    if (!bRead)
    {
        EXPECT_TRUE(state.empty()) << "a refused state is dropped";
    }
    if (pState)
        *pState = state;
    return bRead;
}

void PutUInt32(Bytes& bytes, size_t nOffset, uint32_t nValue)
{
    for (int i = 0; i < 4; ++i)
        bytes[nOffset + i] = uint8_t(nValue >> (8 * i));
}

const Bytes kState = {'b', 'a', 'r', 's', 0, 1, 2};
// Where the fields of a file with kProfile stand.
const size_t kNameLengthAt = 8;
const size_t kNameAt = 12;
const size_t kFlagAt = kNameAt + sizeof(kProfile);
const size_t kStateLengthAt = kFlagAt + 1;
const size_t kStateAt = kStateLengthAt + 4;

TEST(LayoutFile, TheFileHoldsSignatureTagNameFlagAndState)
{
    const Bytes bytes = WriteFile(kProfile, &kState);
    const Bytes expected = {0x00, 0x66, 0x00, 0x00, 101, 0, 0, 0, 10, 0, 0,   0,   'C', 'F', 'R', 'M', 'P',
                            'R',  'G',  'R',  '0',  0,   1, 7, 0, 0,  0, 'b', 'a', 'r', 's', 0,   1,   2};
    EXPECT_EQ(bytes, expected);
    Bytes state;
    EXPECT_TRUE(ReadFile(bytes, kProfile, &state));
    EXPECT_EQ(state, kState);
}

TEST(LayoutFile, OnlyTheSecondByteOfTheSignatureCounts)
{
    const struct
    {
        Bytes bytes;
        bool bAccepted;
    } cases[] = {
        {{}, false},
        {{0x00}, false},
        {{0x00, 0x66}, true},
        {{0x00, 0x66, 0x00}, true},
        {{0x00, 0x67, 0x00, 0x00}, false},
        {{0x66, 0x00, 0x00, 0x00}, false},
        {{0x00, 0x66, 0x00, 0x00}, true},
        {{'A', 'f', 'B', 'C'}, true},
    };
    for (const auto& c : cases)
    {
        CMemFile file(c.bytes.data(), UINT(c.bytes.size()));
        EXPECT_EQ(ReadLayoutSignature(file), c.bAccepted) << c.bytes.size();
    }
    // a file that ends within the signature passes it and fails in its body
    for (const Bytes& bytes : {Bytes{0x00, 0x66}, Bytes{0x00, 0x66, 0x00}})
        EXPECT_FALSE(ReadFile(bytes)) << bytes.size();
}

TEST(LayoutFile, DamagedBodiesAreRefusedOrReadWithoutState)
{
    const Bytes good = WriteFile(kProfile, &kState);
    const struct
    {
        const char* what;
        size_t nOffset;
        uint32_t nValue;
        bool bByte; // only the byte at the offset
        bool bRead; // read, with no state to apply
    } cases[] = {
        {"tag", 4, 102, false, false},
        {"name length 0", kNameLengthAt, 0, false, false},
        {"name length above 256", kNameLengthAt, 257, false, false},
        {"name length far beyond the file", kNameLengthAt, 0xFFFFFFFF, false, false},
        {"name length one short", kNameLengthAt, 9, false, false},
        {"name length one long", kNameLengthAt, 11, false, false},
        {"name without its zero", kFlagAt - 1, 'X', true, false},
        {"zero inside the name", kNameAt + 3, 0, true, false},
        {"another profile", kNameAt + 8, '1', true, false},
        {"unknown flag", kFlagAt, 2, true, true},
        {"flag with its high bit", kFlagAt, 0x81, true, true},
        {"state one beyond the end", kStateLengthAt, uint32_t(kState.size() + 1), false, true},
        {"state far beyond the end", kStateLengthAt, 0xFFFFFFFF, false, true},
    };
    for (const auto& c : cases)
    {
        Bytes bytes = good;
        if (c.bByte)
            bytes[c.nOffset] = uint8_t(c.nValue);
        else
            PutUInt32(bytes, c.nOffset, c.nValue);
        Bytes state = {0xEE};
        EXPECT_EQ(ReadFile(bytes, kProfile, &state), c.bRead) << c.what;
        EXPECT_TRUE(state.empty()) << c.what;
    }
}

// A file that ends before its flag or the state's length is refused; one
// that ends inside its state is read without it.
TEST(LayoutFile, TruncatedFilesAreRefusedOrReadWithoutState)
{
    const Bytes good = WriteFile(kProfile, &kState);
    for (size_t nLength = 0; nLength < good.size(); ++nLength)
    {
        Bytes state = {0xEE};
        EXPECT_EQ(ReadFile(Bytes(good.begin(), good.begin() + nLength), kProfile, &state), nLength >= kStateAt)
            << nLength;
        EXPECT_TRUE(state.empty()) << nLength;
    }
}

TEST(LayoutFile, BytesAfterTheStateAreLeftUnread)
{
    Bytes bytes = WriteFile(kProfile, &kState);
    bytes.insert(bytes.end(), {9, 9, 9});
    Bytes state;
    EXPECT_TRUE(ReadFile(bytes, kProfile, &state));
    EXPECT_EQ(state, kState);
}

// A file saved when the layout could not be taken has no state: it is read
// as such, with nothing to apply, and so is one whose state is empty.
TEST(LayoutFile, AFileWithoutStateIsReadWithoutState)
{
    const Bytes bytes = WriteFile(kProfile, nullptr);
    ASSERT_EQ(bytes.size(), kStateLengthAt);
    EXPECT_EQ(bytes[kFlagAt], 0);
    const Bytes none;
    const Bytes empty = WriteFile(kProfile, &none);
    ASSERT_EQ(empty.size(), kStateAt);
    for (const Bytes& file : {bytes, empty})
    {
        Bytes state = {0xEE};
        EXPECT_TRUE(ReadFile(file, kProfile, &state));
        EXPECT_TRUE(state.empty());
    }
    // flag 0 with bytes behind it: they are not a state
    Bytes trailing = bytes;
    trailing.insert(trailing.end(), {7, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7});
    Bytes state;
    EXPECT_TRUE(ReadFile(trailing, kProfile, &state));
    EXPECT_TRUE(state.empty());
}

TEST(LayoutFile, NamesUpTo255CharactersGoBothWays)
{
    const struct
    {
        size_t nLength;
        bool bWritten;
    } cases[] = {{0, false}, {1, true}, {255, true}, {256, false}};
    for (const auto& c : cases)
    {
        const std::string name(c.nLength, 'N');
        CMemFile file;
        EXPECT_EQ(WriteLayoutHeader(file, name.c_str()), c.bWritten) << c.nLength;
        if (!c.bWritten)
        {
            EXPECT_EQ(file.GetLength(), 0u);
            continue;
        }
        WriteLayoutState(file, &kState);
        file.SeekToBegin();
        Bytes state;
        EXPECT_TRUE(ReadLayoutBody(file, name.c_str(), state)) << c.nLength;
        EXPECT_EQ(state, kState);
    }
}

} // namespace

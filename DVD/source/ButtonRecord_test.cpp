/*
 * Checks the button segment record against byte images built field by field: a full load followed
 * by a byte-exact store, a version 1 record, refusals that must each log one error, and every
 * truncation of a valid record. Each helper derives its values from a seed or index, so single
 * fields can be checked at known positions.
 */
#include "DVD/source/button.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/RecordTestSupport.h"
#include "tests/support/TestSinks.h"

using kxtest::RecordBytes;

namespace
{

// A button record whose values follow from its seed.
void AddButton(RecordBytes& record, uint32_t seed, uint32_t groups = 2)
{
    // The header holds version 1, flags 0x08 and the group count. Three entries always follow,
    // whatever the count, because Load reads that many.
    record.U8(1).U8(0x08).U32(groups);
    for (uint32_t g = 0; g < 3; ++g)
    {
        // For the second button (seed 2), group 2 gives display type 4, X start 12, Y end 122,
        // command bytes 0x71, 2, five fill bytes and 2, auto action 0 and colour table 0. These
        // are the values the first test checks.
        record.U8(g + seed).Fill(3);
        record.U32(uint32_t(-1)).U32(seed).U32(g).U32(seed + 1);
        record.U32(10 + g).U32(20 + g).U32(110 + g).U32(120 + seed);
        // The command is eight bytes and ends where the auto action byte sits at offset 44; each
        // entry totals 52 bytes.
        record.U8(0x71).U8(seed).Fill(5).U8(g);
        record.U8(g & 1).Fill(3).U32((seed + g) & 3);
    }
}

// The flags byte is added from version 3 on and the seven trailing values from version 2 on,
// matching what the constructor reads for each version.
RecordBytes Segment(uint8_t version, uint32_t buttons)
{
    RecordBytes record;
    record.U8(version);
    if (version >= 3)
        record.U8(0x0A);
    record.U32(13).U32(4).U32(6).U16(buttons);
    for (uint32_t b = 0; b < buttons; ++b)
        AddButton(record, b + 1);
    for (int i = 0; i < 24; ++i)
        record.U8(0x30 + i);
    if (version >= 2)
        record.U32(100).U32(200).U32(150).U32(1).U32(2).U32(1).U32(uint32_t(-1));
    return record;
}

std::unique_ptr<CButtonSegment> LoadSegment(const RecordBytes& record, kxtest::RecordingLog& log,
                                            uint64_t* transferred = nullptr)
{
    auto reader = kxtest::ReaderOf(record);
    // A null parent is enough here. The transferred count lets tests confirm where the reader
    // stopped.
    std::unique_ptr<CButtonSegment> segment(CButtonSegment::Load(log, reader, nullptr));
    if (transferred != nullptr)
        *transferred = reader.GetTransferred();
    return segment;
}

TEST(ButtonRecord, SegmentLoadsEveryFieldAndStoresTheSameBytes)
{
    const RecordBytes record = Segment(3, 2);
    kxtest::RecordingLog log;
    uint64_t transferred = 0;
    auto segment = LoadSegment(record, log, &transferred);
    ASSERT_NE(segment, nullptr) << log.Dump();
    EXPECT_EQ(transferred, record.Size());
    EXPECT_EQ(segment->GetFlags(), 0x0A);
    EXPECT_EQ(segment->GetFirstVobu(), 4u);
    EXPECT_EQ(segment->GetVobuCount(), 6u);
    EXPECT_EQ(segment->GetColorTable()[23], 0x30 + 23);
    EXPECT_EQ(segment->GetHliStartPtm(), 100u);
    EXPECT_EQ(segment->GetHliEndPtm(), 200u);
    EXPECT_EQ(segment->GetSelectEndPtm(), 150u);
    EXPECT_EQ(segment->GetButtonOffset(), 1u);
    EXPECT_EQ(segment->GetNumericCount(), 2u);
    EXPECT_EQ(segment->GetForcedSelect(), 1);
    EXPECT_EQ(segment->GetForcedAction(), -1);
    ASSERT_EQ(segment->GetButtonCount(), 2u);
    // Index 1 is the button built with seed 2.
    const CDvdButton* button = segment->GetButton(1);
    EXPECT_EQ(button->GetParent(), segment.get());
    EXPECT_EQ(button->GetFlags(), 0x08);
    EXPECT_EQ(button->GetGroupCount(), 2u);
    const CButtonGroupEntry& group = button->GetGroup(2);
    EXPECT_EQ(group.nDisplayType, 4);
    EXPECT_EQ(group.neighbours[BTNDIR_LEFT], -1);
    EXPECT_EQ(group.neighbours[BTNDIR_RIGHT], 2);
    EXPECT_EQ(group.neighbours[BTNDIR_DOWN], 3);
    EXPECT_EQ(group.dwXStart, 12u);
    EXPECT_EQ(group.dwYEnd, 122u);
    EXPECT_EQ(group.command[0], 0x71);
    EXPECT_EQ(group.command[7], 2);
    EXPECT_EQ(group.bAutoAction, 0);
    EXPECT_EQ(group.nColorTable, 0u);

    kxtest::MemoryProjectWriter writer;
    ASSERT_TRUE(segment->Store(log, writer));
    // Store must reproduce the input byte for byte, including the unused third group of each
    // button.
    EXPECT_EQ(writer.bytes, record.bytes);
}

TEST(ButtonRecord, Version1SegmentHasNoFlagsTimesOrForcedButtons)
{
    const RecordBytes record = Segment(1, 1);
    kxtest::RecordingLog log;
    uint64_t transferred = 0;
    auto segment = LoadSegment(record, log, &transferred);
    ASSERT_NE(segment, nullptr) << log.Dump();
    EXPECT_EQ(transferred, record.Size());
    // Version 1 has no flags byte, so the flags stay 0. It has no timing values either, so those
    // fields keep their prior values, 0 and -1 for the forced buttons.
    EXPECT_EQ(segment->GetFlags(), 0);
    EXPECT_EQ(segment->GetHliEndPtm(), 0u);
    EXPECT_EQ(segment->GetForcedSelect(), -1);
    EXPECT_EQ(segment->GetForcedAction(), -1);
    EXPECT_EQ(segment->GetButtonCount(), 1u);
}

TEST(ButtonRecord, RefusedSegments)
{
    struct Case
    {
        const char* name;
        RecordBytes record;
        const char* message;
    };
    RecordBytes tooManyGroups = Segment(3, 0);
    tooManyGroups.bytes[1 + 1 + 12] = 1; // one button announced...
    RecordBytes withButton;
    withButton.U8(3).U8(0).U32(13).U32(0).U32(1).U16(1);
    AddButton(withButton, 1, 4); // ...with four groups
    withButton.Fill(24);
    RecordBytes noGroups;
    noGroups.U8(3).U8(0).U32(13).U32(0).U32(1).U16(1);
    AddButton(noGroups, 1, 0);
    noGroups.Fill(24);
    RecordBytes buttonVersion = Segment(3, 1);
    // Offset 16 falls just after the segment header (1 + 1 + 12 + 2 bytes), on the first button's
    // version byte.
    buttonVersion.bytes[2 + 12 + 2] = 2;
    RecordBytes newer = Segment(3, 0);
    newer.bytes[0] = 4;
    // Each case must log exactly one line, so the check that refuses it must run before any other
    // check that could also report. Here the button count limit lies between 36 and 37.
    const Case cases[] = {
        {"37 buttons", Segment(3, 37), "E:Too many buttons (37)."},
        {"four groups", withButton, "E:Unexpected archive content"},
        {"no group", noGroups, "E:Unexpected archive content"},
        {"button version 2", buttonVersion, "E:Unexpected archive content"},
        {"segment version 4", newer, "E:Unexpected archive content"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        kxtest::RecordingLog log;
        EXPECT_EQ(LoadSegment(c.record, log), nullptr);
        EXPECT_EQ(log.lines, std::vector<std::string>{c.message});
    }
    // 36 buttons are the most a segment holds.
    kxtest::RecordingLog log;
    auto segment = LoadSegment(Segment(3, 36), log);
    ASSERT_NE(segment, nullptr) << log.Dump();
    EXPECT_EQ(segment->GetButtonCount(), 36u);
}

TEST(ButtonRecord, CutSegmentsFailWithoutReadingOn)
{
    const RecordBytes record = Segment(3, 3);
    // Every prefix, from empty to one byte short, must fail, and the reader may never report more
    // bytes than the prefix held. The full record is 554 bytes: a 16-byte header, three buttons of
    // 162, 24 colour bytes and 28 bytes of timing values.
    for (size_t keep = 0; keep < record.Size(); ++keep)
    {
        RecordBytes cut = record;
        cut.bytes.resize(keep);
        kxtest::RecordingLog log;
        uint64_t transferred = 0;
        EXPECT_EQ(LoadSegment(cut, log, &transferred), nullptr) << keep;
        EXPECT_LE(transferred, keep);
    }
}

} // namespace
